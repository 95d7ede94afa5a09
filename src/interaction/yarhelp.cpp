// The host help window and its answers.
#include "interaction/yarhelp.h"

#include "core/errors.h"
#include "core/ui.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {
// QPointer becomes null when the window is destroyed after closing, so the next yarHelpForm()
// starts with a new window whose answered flag is false.
QPointer<YarHelp>& instance() {
    static QPointer<YarHelp> p;
    return p;
}
constexpr double ListTop = 120;
// The list height or width, in twips, that resizeEvent() falls back to when the window has shrunk
// by more than the whole list.
constexpr double MinimumList = 100;
}  // namespace

YarHelp::YarHelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("YarHelp"));
    setWindowTitle(QStringLiteral("GENERAL HELP"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    HELPBOX = new QListWidget(this);
    HELPBOX->setObjectName(QStringLiteral("HELPBOX"));
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSizeF(9);
    HELPBOX->setFont(fixed);
    QPalette tip = HELPBOX->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    HELPBOX->setPalette(tip);
    setTwipsGeometry(HELPBOX, {0, ListTop, 8775, 2760});

    auto button = [this](const char* name, const char* caption, double top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        setTwipsGeometry(b, {8880, top, 910, 345});
        // Only inquiry answers differently; End Help and Cancel both abort. The comparison runs at
        // click time, when the member inquiry is set, although this connection is made before that
        // assignment.
        connect(b, &QPushButton::clicked, this, [this, b] { answer(b == inquiry ? reply::Inquiry : reply::Abort); });
        return b;
    };
    endhelp = button("endhelp", "End Help", 120);
    inquiry = button("inquiry", "Inquiry", 600);
    cancelbutton = button("cancelbutton", "Cancel", 1080);

    // The window sees its controls' keys first.
    hookKeys(HELPBOX, [this](int key, int) { return keyDown(key, false); });
    for (QPushButton* b : {endhelp, inquiry, cancelbutton})
        hookKeys(b, [this, b](int key, int) { return keyDown(key, b == endhelp); });

    // The buttons are as wide as the widest caption needs in this system's font.
    double buttonWidth = 910;
    // 910 is the lower limit. If the widest button needs 1000 twips, all three become 1000 wide
    // and the window 8880 + 1000 + 120 = 10000.
    for (QPushButton* b : {endhelp, inquiry, cancelbutton})
        buttonWidth = std::max(buttonWidth, pixelsToTwips(b->sizeHint().width()));
    for (QPushButton* b : {endhelp, inquiry, cancelbutton}) {
        QRectF r = twipsGeometry(b);
        r.setWidth(buttonWidth);
        setTwipsGeometry(b, r);
    }
    resize(twipsToPixels(8880 + buttonWidth + 120), twipsToPixels(ListTop + 2760 + 120));
    // These are the baseline that resizeEvent() measures from, so they must be taken after the
    // resize above. The size is read back from pixels to carry the same rounding as later
    // readings.
    innerSize = {pixelsToTwips(width()), pixelsToTwips(height())};
    listSize = {8775, 2760};
    cancelLeft = 8880;
}

// Only the first answer counts. The flag is set before close() because closeEvent() would
// otherwise send "ABORT" after the real answer.
void YarHelp::answer(const QByteArray& reply) {
    if (answered) return;
    answered = true;
    senddata(reply);
    close();
}

// The result says whether the key is used up, not whether an answer went out: Enter away from End
// Help returns true without answering. Unlisted keys return false, so the list can still use its
// arrow keys.
bool YarHelp::keyDown(int keyCode, bool onEndHelp) {
    Operation op(onEndHelp ? QStringLiteral("yarENDHELP_Keydown") : QStringLiteral("yarhelpbox_Keydown"));
    bool taken = true;
    op.step([&] {
        switch (keyCode) {
        case vk::F2:
        case vk::F8:
            answer(reply::Abort);
            break;
        case vk::F3:
            answer(reply::Insert);
            break;
        case vk::F7:
            answer(reply::Inquiry);
            break;
        case vk::Enter:
            // Enter ends the help on End Help and does nothing elsewhere.
            if (onEndHelp) answer(reply::Abort);
            break;
        default:
            taken = false;
            break;
        }
    });
    return taken;
}

// Focus goes to End Help each time the window becomes active, so a plain Enter ends the help. The
// same event also reports deactivation, which is skipped.
void YarHelp::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) endhelp->setFocus();
}

void YarHelp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // dh and dw are how much the window has shrunk since it was made, and negative when it has
    // grown. 600 twips lower makes the list 2760 - 600 = 2160 high; 600 higher makes it 3360.
    double dh = innerSize.height() - pixelsToTwips(height());
    // Without this the list height would turn negative. A shrink of more than 2760 is replaced by
    // 2660, which leaves the list 100 high.
    if (dh > listSize.height()) dh = listSize.height() - MinimumList;
    double dw = innerSize.width() - pixelsToTwips(width());
    if (dw > listSize.width()) dw = listSize.width() - MinimumList;
    // Worked out from the remembered sizes, not the current ones, so rounding does not build up
    // over many resizes.
    setTwipsGeometry(HELPBOX, {0, ListTop, listSize.width() - dw, listSize.height() - dh});
    for (QPushButton* b : {endhelp, inquiry, cancelbutton}) {
        QRectF r = twipsGeometry(b);
        // The buttons follow the right edge of the list and keep their height position: 1000 twips
        // narrower moves them from 8880 to 7880.
        r.moveLeft(cancelLeft - dw);
        setTwipsGeometry(b, r);
    }
}

void YarHelp::keyPressEvent(QKeyEvent* event) {
    if (!takeDialogKey(event)) QDialog::keyPressEvent(event);
}

// The operator's close answers "ABORT" once; after an answer the window just goes.
void YarHelp::closeEvent(QCloseEvent* event) {
    if (!answered) {
        // Set before sending, so that another close or key during the send cannot answer again.
        answered = true;
        senddata(reply::Abort);
    }
    event->accept();
}

// The window has no parent and deletes itself on close, so callers should fetch it again rather
// than keep the pointer.
YarHelp* yarHelpForm() {
    if (!instance()) instance() = new YarHelp();
    return instance();
}
// Never creates; null when no help window exists.
YarHelp* yarHelpFormIfLoaded() { return instance(); }
