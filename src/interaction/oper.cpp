// The operator prompt and its answers to the host's code and password prompts.
#include "interaction/oper.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// The pointer turns null when the dialog is deleted, which lets operForm make a fresh one next
// time.
QPointer<oper>& instance() {
    static QPointer<oper> p;
    return p;
}


QByteArray answer(const QLineEdit* box) { return stringToWin1252(box->text()) + '\r'; }
}  // namespace

oper::oper(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("oper"));
    setWindowTitle(QStringLiteral("Operator"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The design size; the parser gives it the main frame's width.
    resize(twipsToPixels(11730), twipsToPixels(1080));

    auto label = [this](const char* name, const char* text, const QRectF& place) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QLatin1String(name));
        setTwipsGeometry(l, place);
        return l;
    };
    auto box = [this](const char* name, const QRectF& place) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setFrame(false);
        setTwipsGeometry(b, place);
        // Enter in either box is taken here and does not reach the line edit or the dialog; other
        // keys go on to the box.
        hookKeys(b, [this, b](int key, int) {
            if (key != vk::Enter) return false;
            enterStep(b);
            return true;
        });
        return b;
    };
    auto button = [this](const char* name, const char* text, const QRectF& place) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one.
        b->setAutoDefault(false);
        setTwipsGeometry(b, place);
        return b;
    };
    oplabel = label("oplabel", "Enter Kez Operator Code:", {360, 120, 2775, 255});
    operbox = box("operbox", {3240, 120, 2055, 375});
    Label1 = label("Label1", "Enter Operator Password:", {360, 600, 2775, 255});
    passbox = box("passbox", {3240, 600, 2055, 375});
    passbox->setEchoMode(QLineEdit::Password);
    ok_button = button("ok_button", "OK", {5640, 120, 975, 360});
    cancel_button = button("cancel_button", "Cancel", {6720, 120, 975, 360});
    connect(ok_button, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancelClick(); });
}

// A disabled operbox means only the password is asked for, so the focus goes to passbox.
void oper::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (operbox->isEnabled()) operbox->setFocus();
    else passbox->setFocus();
}

void oper::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event also comes when the window loses activation; only gaining it moves the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (operbox->isEnabled()) operbox->setFocus();
        else passbox->setFocus();
    }
}

// Enter is the boxes' own; the window has no default button and no Escape answer.
void oper::keyPressEvent(QKeyEvent* event) {
    if (!takeDialogKey(event)) QDialog::keyPressEvent(event);
}

// The window has no close box: only its own answers close it.
void oper::closeEvent(QCloseEvent* event) {
    if (unloading) event->accept();
    else event->ignore();
}

void oper::unload() {
    // Must be set before close(), because closeEvent runs inside that call and ignores the close
    // without it. Closing then deletes the dialog through WA_DeleteOnClose; Qt defers that
    // deletion, so the calling handler can still finish.
    unloading = true;
    close();
}

void oper::okClick() {
    Operation op(QStringLiteral("oper_ok_button_click"));
    bool refused = false;
    // A return inside the lambda leaves only that step, so refused carries the result out and
    // stops the send. An empty code is accepted when operbox is disabled.
    if (!op.steps({
            [&] {
                if (operbox->isEnabled() && operbox->text().isEmpty()) {
                    MsgBox(QStringLiteral("Operator must be entered"));
                    refused = true;
                }
            },
        }) ||
        refused)
        return;
    // The code and the password are both kept out of the debug log.
    if (!passbox->text().isEmpty()) {
        // The code goes before the password: AB and xy are sent as AB and CR, then xy and CR. With
        // operbox disabled only the password goes. When steps reports failure the dialog stays
        // open.
        if (!op.steps({
                [&] {
                    if (operbox->isEnabled()) senddata(answer(operbox), true);
                },
                [&] { senddata(answer(passbox), true); },
                [] { emul().operatorsent = 1; },
            }))
            return;
    } else if (!op.step([&] { senddata(answer(operbox), true); })) {
        return;
    }
    op.step([&] { unload(); });
}

void oper::cancelClick() {
    senddata(reply::End);
    unload();
}

// END typed in either box, in capitals and with nothing else, answers like Cancel but only hides
// the dialog. It is not deleted, so operForm returns this same one afterwards.
void oper::enterStep(QLineEdit* box) {
    if (box->text() == QLatin1String("END")) {
        senddata(reply::End);
        hide();
        return;
    }
    okClick();
}

// The dialog has no parent to delete it; it lives until unload closes it.
oper* operForm() {
    if (!instance()) instance() = new oper();
    return instance();
}

// Null when no dialog exists; unlike operForm it never creates one.
oper* operFormIfLoaded() { return instance(); }
