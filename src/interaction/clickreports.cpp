// Click reports on host-screen items: display and dim labels, link and image buttons,
// grids and the image panel.
#include "interaction/clickreports.h"

#include "commands/loadtype.h"
#include "commands/scanbox.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "interaction/fieldkeys.h"
#include "interaction/hover.h"
#include "interaction/yarlist.h"
#include "link/senddata.h"
#include "platform/editbox/editbox.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QApplication>

namespace {

// Turns mouse clicks on host-screen controls into short reports and sends them to the host. One
// event filter watches the controls, reads pool and index from the object name and calls that
// pool's handler. The handler checks the shared flags in emul(), chooses a code letter, works out
// a column and row and passes the finished report to senddata. The skip flags work once: a handler
// that finds one set clears it and drops the click. Image labels and image buttons can take a
// detour through a small panel, a file choice or the scan box before a report goes out.
constexpr char STX = '\x02';
constexpr int LeftButton = 1;
// These are values of the shared imagesource. The values 1 and 2 both lead to the choice of an
// existing file in ImageButton.
constexpr int ImageFromScanner = 0;
constexpr int ImageCancelled = 3;

// Offsets of a control: the popup frame's Left and Top when it stands inside the frame.
QPointF offsetsOf(const QWidget* control) {
    Dataform& d = dataform();
    // A control inside the popup frame has geometry relative to that frame, so the frame's corner
    // must be added to get a position on the screen. Other controls, and a null one, get a zero
    // offset.
    if (control && control->parentWidget() == d.popupframe) return cellGeometry(d.popupframe).topLeft();
    return {};
}

QByteArray number(int n) { return QByteArray::number(n); }

QByteArray position(int column, int row) { return number(column) + '.' + number(row); }

// The display label of an index (an error when it does not exist).
QLabel* displayLabel(int index) {
    QLabel* l = dataform().normaldisplay.get<QLabel>(index);
    // Throwing here lets callers use the label without a null test; the number and text are passed
    // to the error handling of the calling step.
    if (!l) throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    return l;
}

// Field 4 of the label's item is 1.
bool isImageLabel(const QLabel* label) {
    // The label's Tag is the key of its item, and the attributes are the part before the first
    // '|'. An unknown key means no image, and an item without a bar has an empty attribute list.
    const QByteArray key = label->property("Tag").toString().toLatin1();
    const auto it = emul().displayitems.constFind(key);
    if (it == emul().displayitems.constEnd()) return false;
    const qsizetype bar = it->indexOf('|');
    const QByteArray attributes = bar < 0 ? QByteArray() : it->left(bar);
    return Val(SplitFields(attributes).at(4)) == 1;
}

void openImagePanel(int index, QLabel* label, QPointF offset) {
    QGroupBox* panel = imagePanel();
    // The index is kept in the panel's Tag because the report is sent later, when one of its
    // buttons is clicked; imagePanelReport reads it back.
    panel->setProperty("Tag", QString::number(index));
    const QRectF l = cellGeometry(label);
    QRectF r = cellGeometry(panel);
    // The panel goes directly under the label and one cell to the right. With no offset, a label
    // at left 10, top 5 and height 1 puts it at left 11, top 6.
    r.moveTop(offset.y() + l.top() + l.height());
    r.moveLeft(offset.x() + l.left() + 1);
    setCellGeometry(panel, r);
    panel->setVisible(true);
    panel->raise();
    // Pending events run here and may change the stacking or visibility, so the panel is raised
    // and shown once more afterwards.
    DoEvents();
    panel->raise();
    panel->setVisible(true);
}

// The display label's report of the image panel's buttons.
void imagePanelReport(char code) {
    QGroupBox* panel = imagePanel();
    const int index = panel->property("Tag").toString().toInt();
    // The position is worked out again from the label at the moment of the button click. A label
    // that no longer exists raises error 340 before anything is sent.
    QLabel* label = displayLabel(index);
    const QPointF at = offsetsOf(label) + cellGeometry(label).topLeft();
    const QByteArray text = fieldTextRule();
    senddata(clickReport(code, position(displayColumn(at.x()), displayRow(at.y())), &text));
    panel->hide();
}

}  // namespace

// Adding 0.5 rounds to the nearest cell before 1 is taken off: 10.4 gives 9 and 10.6 gives 10.
// linkColumn just cuts the fraction and gives 10 for both, so the two are not interchangeable.
int displayColumn(double x) { return int(std::trunc(x + 0.5)) - 1; }
// The 0.1 lifts a top edge that lies slightly under a whole row: with rowoffset 0, 5.95 becomes
// 6.05, is cut to 6 and gives row 5.
int displayRow(double y) { return int(std::trunc(y + 0.1)) - emul().rowoffset - 1; }
int linkColumn(double x) { return int(std::trunc(x)); }

// The layout is STX, code, carriage return, position, optionally '.' and the field text, then a
// carriage return. Position "12.5" with text "AB" gives "12.5.AB". A null pointer leaves the dot
// out, while an empty text still adds it, giving "12.5.".
QByteArray clickReport(char code, const QByteArray& pos, const QByteArray* fieldText) {
    QByteArray out;
    out.reserve(pos.size() + (fieldText ? fieldText->size() : 0) + 6);
    out += STX;
    out += code;
    out += '\r';
    out += pos;
    if (fieldText) out += '.' + *fieldText;
    out += '\r';
    return out;
}

QByteArray fieldTextRule() {
    Dataform& d = dataform();
    // The first enabled input box supplies the text, in the order data, date, multi-line; with
    // none enabled the text is empty. The display rule runs before the data box is read, so the
    // report carries the text as it stands afterwards.
    if (d.datainput->isEnabled()) {
        datainputDisplayTextRule();
        return stringToWin1252(d.datainput->text());
    }
    if (d.dateinput->isEnabled()) {
        const QByteArray date = stringToWin1252(d.dateinput->shownText());
        // A date box that shows its empty pattern counts as having no text.
        return date == EditBox::EmptyDate ? QByteArray() : date;
    }
    if (d.wpdatainput->isEnabled()) return stringToWin1252(d.wpdatainput->toPlainText());
    return {};
}

void Normal(int index, int button, int, double, double) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("Normal"));
    // Steps that decide to drop the click still succeed, so this flag carries the decision out.
    // Later steps in a list run even after it is set, which is why they combine their test with
    // its earlier value.
    bool stop = false;
    QLabel* label = nullptr;
    QPointF offset;
    // A plain left click reports 'p'; the other buttons, and a left click where a link button is
    // shown, report 'q'.
    char code = 'p';
    // These tests come before the skip flag is looked at, so a click dropped because a panel or
    // list is showing does not use the flag up.
    if (!op.steps({
            [&] { stop = shown(dataform().wppanel); },
            [&] { stop = stop || shown(yarList(false)); },
        }) ||
        stop)
        return;
    if (!op.steps({
            [&] {
                label = displayLabel(index);
                offset = offsetsOf(label);
            },
            [&] {
                // The flag drops one click and is cleared at once, so the following click is
                // reported again.
                if (e.skiplistclick != 1) return;
                e.skiplistclick = 0;
                stop = true;
            },
            [&] { stop = stop || e.listactive == -1; },
        }) ||
        stop)
        return;
    if (!op.step([&] {
            // A click with another button on an image label opens the panel and sends nothing yet;
            // the report follows from the panel's buttons. On an ordinary label it goes on as 'q'.
            if (button == LeftButton) return;
            code = 'q';
            if (!isImageLabel(label)) return;
            openImagePanel(index, label, offset);
            stop = true;
        }) ||
        stop)
        return;
    QByteArray text;
    op.steps({
        [&] {
            // A link with the same index must be both recorded as loaded and visible before it
            // changes the code.
            if (e.linkloaded.contains(index) && shown(dataform().LINKBUTTON.made(index))) code = 'q';
        },
        [&] { text = fieldTextRule(); },
        [&] {
            const QPointF at = offset + cellGeometry(label).topLeft();
            senddata(clickReport(code, position(displayColumn(at.x()), displayRow(at.y())), &text));
        },
    });
}

void DIMDISPLAY_MOUSEUP(int index, int, int, double, double) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("DIMDISPLAY_MOUSEUP"));
    op.step([&] {
        // The active list is tested before the skip flags, so a click dropped for it leaves both
        // flags set for a later one.
        if (e.listactive == -1) return;
        if (e.skipimageclick == 1) {
            e.skipimageclick = 0;
            return;
        }
        if (e.skiplistclick == 1) {
            e.skiplistclick = 0;
            return;
        }
        QLabel* label = dataform().dimdisplay.get<QLabel>(index);
        if (!label) throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
        // The tag holds the column and row as the renderer wrote them, blanks and all.
        const QByteArray tag = stringToWin1252(label->property("Tag").toString());
        const qsizetype comma = tag.indexOf(',');
        // A tag without a comma gives no position, so nothing is sent.
        if (comma < 0) return;
        const QByteArray text = fieldTextRule();
        // The position is taken from the tag and not computed from geometry, so rowoffset plays no
        // part: the tag "12,5" becomes "12.5". At most 99 bytes are taken after the comma.
        senddata(clickReport('s', tag.left(comma) + '.' + tag.mid(comma + 1, 99), &text));
    });
}

// Despite its name, this runs on a button release: the event filter calls it for the LINKBUTTON
// pool. The button pressed makes no difference, and the code is 'q' each time.
void LINKBUTTON_MOUSEMOVE(int index, int, int, double, double) {
    Operation op(QStringLiteral("LINKBUTTON_MOUSEMOVE"));
    op.step([&] {
        const QPointF offset = offsetsOf(dataform().LINKBUTTON.get(index));
        if (emul().listactive == -1) return;
        // The offset comes from the link button but the cell from the display label of the same
        // index, so that label must exist.
        const QPointF at = offset + cellGeometry(displayLabel(index)).topLeft();
        senddata(clickReport('q', position(linkColumn(at.x()), displayRow(at.y())), nullptr));
    });
}

void IGRID_MOUSEUP(int, int button, int, double, double) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("IGRID_MOUSEUP"));
    op.step([&] {
        // The image flag is cleared even when the word-processing panel would have dropped the
        // click anyway, since that test comes second.
        if (e.skipimageclick == 1) {
            e.skipimageclick = 0;
            return;
        }
        if (shown(dataform().wppanel)) return;
        if (e.skiplistclick == 1) {
            e.skiplistclick = 0;
            return;
        }
        if (e.listactive == -1) return;
        const QByteArray text = fieldTextRule();
        // The position is the fixed text "F0.0", so the report tells the host the button and the
        // field text but not which grid or cell was clicked.
        senddata(clickReport(button == LeftButton ? 'p' : 'q', "F0.0", &text));
    });
}

void ImageButton(int index, int button, int, double, double) {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("ImageButton"));
    QPointF offset;
    double x = 0;
    char code = 'q';
    bool stop = false;
    if (!op.steps({
            [&] { offset = offsetsOf(dataform().IMAGEBUTTON.get(index)); },
            [&] { stop = e.listactive == -1; },
        }) ||
        stop)
        return;
    // Without the left button the column comes from the image button itself; the left-button
    // branch takes it from the display label. The row comes from the label in both cases.
    if (button != LeftButton) {
        if (!op.step([&] {
                QWidget* b = dataform().IMAGEBUTTON.get(index);
                if (!b) throw AppError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
                x = offset.x() + cellGeometry(b).left();
            }))
            return;
    } else {
        // The skip flag is set before the source is chosen, so that the next release on a dim
        // label or grid is dropped. Their handlers clear it.
        if (!op.steps({
                [&] { e.skipimageclick = 1; },
                [&] { chooseImageSource(); },
                [&] {
                    if (e.imagesource != ImageCancelled) return;
                    MsgBox(QStringLiteral("Operation Cancelled"));
                    stop = true;
                },
            }) ||
            stop)
            return;
        if (e.imagesource == 1 || e.imagesource == 2) {
            // An existing file only (the upload reads it); a cancelled choice ends the click
            // without a word.
            const std::optional<QString> file = OpenFileBox(QString(), QString(), QString());
            if (!file) return;
            // The path is stored before the report is sent, so it is in place when the host
            // answers.
            e.imagefile = *file;
        }
        code = 'r';
        if (!op.step([&] { x = offset.x() + cellGeometry(displayLabel(index)).left(); })) return;
    }
    op.step([&] {
        const double y = offset.y() + cellGeometry(displayLabel(index)).top();
        const QByteArray report = clickReport(code, position(linkColumn(x), displayRow(y)), nullptr);
        // A scan's report waits in the scan box until the scanned picture is saved.
        if (code == 'r' && e.imagesource == ImageFromScanner) openScanBox(report);
        else senddata(report);
    });
}

QGroupBox* imagePanel() {
    Dataform& d = dataform();
    // The panel is created on first use and found by its object name afterwards, so its two
    // buttons are connected once.
    if (auto* panel = d.AppWind->findChild<QGroupBox*>(QStringLiteral("ImagePanel"), Qt::FindDirectChildrenOnly))
        return panel;
    auto* panel = new QGroupBox(d.AppWind);
    panel->setObjectName(QStringLiteral("ImagePanel"));
    panel->hide();
    auto* display = new QPushButton(QStringLiteral("Display"), panel);
    display->setObjectName(QStringLiteral("ImageDisplay"));
    auto* history = new QPushButton(QStringLiteral("History"), panel);
    history->setObjectName(QStringLiteral("ImageHistory"));
    // 2055 by 495 twips: the two buttons one above the other.
    const int w = twipsToPixels(2055);
    const int h = twipsToPixels(495);
    // Each button gets half the height less a small margin: with h at 33 pixels, both are 14 high
    // and start at 2 and 16.
    display->setGeometry(2, 2, w - 4, h / 2 - 2);
    history->setGeometry(2, h / 2, w - 4, h / 2 - 2);
    // A unit of zero or less is replaced by 1, because the pixel size is divided by it to get the
    // size in cells.
    const double ux = d.AppWind->unitX() > 0 ? d.AppWind->unitX() : 1;
    const double uy = d.AppWind->unitY() > 0 ? d.AppWind->unitY() : 1;
    setCellGeometry(panel, QRectF(0, 0, w / ux, h / uy));
    panel->setFixedSize(w, h);
    QObject::connect(display, &QPushButton::clicked, panel, [] { ImageDisplay_Click(); });
    QObject::connect(history, &QPushButton::clicked, panel, [] { ImageHistory_Click(); });
    return panel;
}

// The two panel buttons differ just in the code they report for the same label.
void ImageDisplay_Click() { imagePanelReport('s'); }
void ImageHistory_Click() { imagePanelReport('q'); }

// ---- the controls' mouse events

namespace {

// The left value must agree with the LeftButton constant that the handlers compare with. Other
// buttons give 0, and the event filter does not pass those on.
int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The modifiers are added as bits, so Shift with Ctrl gives 3.
int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// A control of a pool: its pool's name and index, from its objectName ("igrid_2"); a
// grid's viewport stands for its grid.
bool poolMember(QObject* o, QString* pool, int* index) {
    QObject* control = o;
    // An object without a parent is fine here: the cast of a null pointer gives null and the
    // object itself is used.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(o->parent()); area && area->viewport() == o) control = area;
    const QString name = control->objectName();
    // The last underscore separates the index, so a pool name may contain underscores itself. A
    // name with no underscore, or with one at the very start, is not a pool member.
    const qsizetype bar = name.lastIndexOf(QLatin1Char('_'));
    if (bar <= 0) return false;
    bool ok = false;
    *index = name.mid(bar + 1).toInt(&ok);
    *pool = name.left(bar);
    // Index 0 is refused, so "igrid_0" is not treated as a member while "igrid_2" gives pool
    // "igrid" and index 2. The outputs may have been written even when this returns false.
    return ok && *index > 0;
}

class HostScreenMouse : public QObject {
public:
    using QObject::QObject;
    // Each path ends in the base filter, which does not consume the event, so the control still
    // receives it after the handler has run.
    bool eventFilter(QObject* o, QEvent* ev) override {
        const QEvent::Type t = ev->type();
        if (t != QEvent::MouseButtonRelease && t != QEvent::MouseMove) return QObject::eventFilter(o, ev);
        const auto* m = static_cast<QMouseEvent*>(ev);
        if (o->objectName() == QLatin1String("AppWind")) {
            if (t == QEvent::MouseMove) Form_MouseMove();
            return QObject::eventFilter(o, ev);
        }
        QString pool;
        int index = 0;
        if (!poolMember(o, &pool, &index)) return QObject::eventFilter(o, ev);
        if (t == QEvent::MouseMove) {
            // Moves with a button held down are drags and do not count as hovering.
            if (m->buttons() == Qt::NoButton) {
                if (pool == QLatin1String("normaldisplay")) normaldisplay_MouseMove(index);
                else if (pool == QLatin1String("dimdisplay")) DIMDISPLAY_MOUSEMOVE(index);
            }
            return QObject::eventFilter(o, ev);
        }
        const int b = buttonCode(m->button());
        const int s = shiftCode(m->modifiers());
        const QPointF p = m->position();
        using Handler = void (*)(int, int, int, double, double);
        Handler h = nullptr;
        if (pool == QLatin1String("normaldisplay")) h = Normal;
        else if (pool == QLatin1String("dimdisplay")) h = DIMDISPLAY_MOUSEUP;
        else if (pool == QLatin1String("LINKBUTTON")) h = LINKBUTTON_MOUSEMOVE;
        else if (pool == QLatin1String("IMAGEBUTTON")) h = ImageButton;
        else if (pool == QLatin1String("igrid")) h = IGRID_MOUSEUP;
        // A pool without a click handler leaves h null and the release is passed on unreported.
        // The position is relative to the widget that received the event, which for a grid is its
        // viewport.
        if (h && b != 0) h(index, b, s, p.x(), p.y());
        return QObject::eventFilter(o, ev);
    }
};

HostScreenMouse* mouseFilter() {
    // One filter serves all watched controls and belongs to the application object, so the
    // application must exist before the first call. Installing it again on the same control does
    // not make it run twice.
    static HostScreenMouse* filter = new HostScreenMouse(qApp);
    return filter;
}

}  // namespace

void watchHostScreenMouse(QWidget* control) {
    control->installEventFilter(mouseFilter());
    // Qt sends moves without a pressed button only to widgets with mouse tracking on, and the
    // hover handling for labels depends on those moves.
    if (qobject_cast<QLabel*>(control)) control->setMouseTracking(true);
    // A scroll area receives its mouse events through its viewport, so the filter is needed there
    // too; poolMember then maps the viewport back to its grid.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) area->viewport()->installEventFilter(mouseFilter());
}

void connectHostScreenMouse(Dataform& form) {
    form.AppWind->setMouseTracking(true);
    form.AppWind->installEventFilter(mouseFilter());
    form.droptimer->setSingleShot(true);
    // Meant to run once per form: a second call would add another connection and the timer's
    // handler would run twice per timeout.
    QObject::connect(form.droptimer, &QTimer::timeout, form.droptimer, [] { droptimer_Timer(); });
}
