// Minimal operator prompt until host dialogs are built: its named controls and the
// answers the host expects of it.
#include "interaction/oper.h"

#include "app/emulmain.h"
#include "app/prompter.h"
#include "app/text8bit.h"
#include "link/senddata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// QPointer turns null when the dialog is destroyed, so after a closed prompt deletes itself the
// next operForm() builds a new one instead of returning a dangling pointer.
QPointer<oper>& instance() {
    static QPointer<oper> p;
    return p;
}
}  // namespace

oper::oper(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("oper"));
    setWindowTitle(QStringLiteral("Operator"));
    // accept() and reject() also delete the dialog because of this attribute, so a pointer from
    // operForm() must not be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    operbox = new QLineEdit(this);
    operbox->setObjectName(QStringLiteral("operbox"));
    passbox = new QLineEdit(this);
    passbox->setObjectName(QStringLiteral("passbox"));
    passbox->setEchoMode(QLineEdit::Password);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setDefault(true);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setObjectName(QStringLiteral("cancel_button"));

    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("Initials:"), this));
    row->addWidget(operbox);
    row->addWidget(new QLabel(QStringLiteral("Password:"), this));
    row->addWidget(passbox);
    row->addWidget(ok_button);
    row->addWidget(cancel_button);

    connect(ok_button, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancelClick(); });
}

// The opener must enable or disable operbox before showing the window, because the focus is chosen
// here: the first box that still needs typing gets it.
void oper::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (operbox->isEnabled()) operbox->setFocus();
    else passbox->setFocus();
}

// The code goes out before the password, each as its own answer: "AB" and "xyz" send "AB" CR, then
// "xyz" CR. An enabled but empty operbox stops everything before the first send and leaves the
// prompt open; a disabled one is skipped.
void oper::okClick() {
    if (operbox->isEnabled()) {
        if (operbox->text().isEmpty()) {
            MsgBox(QStringLiteral("Operator must be entered"));
            return;
        }
        senddata(stringToWin1252(operbox->text()) + '\r');
    }
    // An empty password sends nothing and leaves operatorsent unchanged, yet the prompt still
    // closes.
    if (!passbox->text().isEmpty()) {
        senddata(stringToWin1252(passbox->text()) + '\r', true);
        emul().operatorsent = 1;
    }
    accept();
}

// Cancel tells the host "END" before closing, so the host gets an answer from this button too.
void oper::cancelClick() {
    senddata(QByteArrayLiteral("END\r"));
    reject();
}

oper* operForm() {
    if (!instance()) instance() = new oper();
    return instance();
}

// Null before the first prompt and again once a closed one has been destroyed.
oper* operFormIfLoaded() { return instance(); }
