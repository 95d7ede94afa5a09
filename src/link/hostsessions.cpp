/*
 * Lists the operator's host sessions in a dashboard pane and starts, resumes or removes them from
 * there. sessionload asks the host for the names and rebuilds the rows, with the entry for a new
 * session first; each row keeps the name's raw bytes beside the shown text. A mouse release is
 * hit-tested and passed to chooseSession, which reads those bytes back and either has openSession
 * send the attach command or calls killsession. openSession checks a name before it goes into a
 * command. Row numbers passed between these functions count from 1, while the list itself counts
 * from 0.
 */
#include "link/hostsessions.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/dashpanes.h"
#include "dashboard/sessionpane.h"
#include "hostdb/hostdb.h"
#include "link/linkui.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QApplication>
#include <QLabel>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

namespace {

// An empty function means the system clock; setSessionClock puts another in its place.
std::function<QDateTime()>& sessionClockFn() {
    static std::function<QDateTime()> c;
    return c;
}

QDateTime now() { return sessionClockFn() ? sessionClockFn()() : QDateTime::currentDateTime(); }

// A load lets the message loop run; a load asked for meanwhile (a session ended from
// the list, the host asking again) is left to the running one, which asks the host
// after that point, so the list never gets its rows twice.
bool loading = false;

// Fits the list whenever its container changes size.
class ResizeWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) dashsession_Resize();
        // The base class returns false, so the box still gets its own resize event.
        return QObject::eventFilter(o, e);
    }
};

QWidget* sessionBox() {
    sessionManagerPane();  // the pane exists before its box is filled
    return dataform().dashsession;
}

void addRow(ReportList* list, const QString& name, const QString& detail, const QString& third, int icon,
            const QString& tooltip, const QByteArray& bytes) {
    using namespace sessionlist;
    ReportRecord& rec = list->addRecord();
    rec.item(NameColumn).value = name;
    rec.item(DetailColumn).value = detail;
    ReportItem& remove = rec.item(RemoveColumn);
    remove.value = third;
    remove.icon = icon;
    remove.tooltip = tooltip;
    remove.back = backColor(yarSettings().ActiveDashcoloralt);
    // Commands are built from these bytes, not from the shown text, so the name goes back to the
    // host exactly as it came.
    rec.item(NameBytesItem).value = bytes;
}

// The text of the host's answer as it is shown.
QString answerText(const HostCall& r) {
    switch (r.status) {
    case HostCallStatus::Ok: return win1252ToString(r.value);
    case HostCallStatus::ConnectFailed:
    case HostCallStatus::NoObject: return r.message;
    // Other failures give no text: sessionload then lists no sessions, and chooseSession shows an
    // empty message.
    default: return QString();
    }
}

void setSessionCaption() { linkui::setSessionCaption({emul().hostsession}); }

// Starts (resume false) or resumes a detached session; false when the name was refused.
bool openSession(const QByteArray& name, bool resume) {
    // Checked before any state changes, so a refusal leaves hostsession and the pane as they were.
    // The empty name that sessionName returns for an unusable row is also stopped here.
    if (!safeSessionName(name)) {
        MsgBox(QStringLiteral("The session name \"") + win1252ToString(name) +
                   QStringLiteral("\" cannot be used on the host: a session name may not be empty, \".\" or \"..\", "
                                  "nor hold a quote, \"/\" or a control character. Nothing was sent."),
               vbOKOnly | vbExclamation);
        return false;
    }
    EMULMAIN& e = emul();
    // Must be set before setSessionCaption, which reads it.
    e.hostsession = win1252ToString(name);
    senddata(SessionCommand(name));
    if (resume) {
        // Lets the message loop run between the attach command and the resume message, which must
        // follow it.
        DoEvents();
        senddata(ResumeMessage);
    }
    setSessionCaption();
    hidePane(SessionManagerPaneId);
    return true;
}

}  // namespace

// ---- the list -----------------------------------------------------------------------------

QByteArray sessionName(int n) {
    // Row 1 is the entry for a new session and has no name, so it gives an empty result like a row
    // out of range. Row 2 is the first real session and is read from list index 1.
    ReportList* list = dashSessionList();
    if (n <= 1 || n > list->rowCount()) return QByteArray();
    const ReportItem* it = list->itemAt(n - 1, sessionlist::NameBytesItem);
    return it ? it->value.toByteArray() : QByteArray();
}

ReportList* dashSessionList() {
    QWidget* box = sessionBox();
    ReportList* list = dataform().DashSessionList;
    // The mark sits on the widget itself, so the set-up runs once per list and a newly created
    // list gets its own.
    if (!list->property("sessionListReady").toBool()) {
        list->setProperty("sessionListReady", true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setRowHeightHook([](int) { return sessionlist::RowHeight; });
        QObject::connect(list, &ReportList::mouseUp, list, [](Qt::MouseButton, QPoint pos) { dashsessionlist_MouseUp(pos); });
        // The list owns the watcher, and Qt drops a deleted event filter, so neither outlives the
        // list.
        box->installEventFilter(new ResizeWatch(list));
        // The watcher sees later size changes only, so the first fit is made by hand.
        dashsession_Resize();
        list->show();
    }
    return list;
}

// The box is measured in twips but the list is placed in pixels. A box 4000 twips high gives a
// list of 3150 twips, converted; at 850 or less the list keeps its present pixel height.
void dashsession_Resize() {
    QWidget* box = sessionBox();
    ReportList* list = dataform().DashSessionList;
    if (!list) return;
    const double w = widthTwips(box);
    const double h = heightTwips(box);
    int height = list->height();
    if (h > 850) height = twipsToPixels(h - 850);
    list->setGeometry(0, twipsToPixels(360), qMax(0, twipsToPixels(w - 5)), height);
}

// ---- loading ------------------------------------------------------------------------------

void sessionload() {
    if (loading) return;
    loading = true;
    // Clears the flag on every way out; left set, it would block all later loads.
    struct Done {
        ~Done() { loading = false; }
    } done;

    ReportList* list = nullptr;
    QByteArray text;
    Operation op(QStringLiteral("sessionload"));
    op.steps({
        [&] {
            list = dashSessionList();
            list->clearRecords();
        },
        [&] { TimingLog(" Session Load started. "); },
        [&] { kez().setMessage(QStringLiteral("Loading Sessions...")); },
        [&] { DoEvents(); },
        [&] {
            // A failure text of the host database is listed like a session name.
            const HostCall r = getsessions(stringToWin1252(emul().hostuser));
            text = r.ok() ? r.value : answerText(r).toLatin1();
        },
        [&] {
            addRow(list, QStringLiteral("Click here for a New Session"), QStringLiteral(" "), QStringLiteral(" "),
                   sessionlist::NewSessionIcon, QString(), QByteArray());
        },
        [&] {
            // Splitting an empty text would still yield one empty entry, and so a blank row.
            if (text.isEmpty()) return;
            for (const QByteArray& entry : text.split('|')) {
                // The added tab guarantees a second part: "ab" splits into "ab" and "", so
                // parts.at(1) exists even for an entry without a detail.
                const QList<QByteArray> parts = QByteArray(entry + '\t').split('\t');
                const QString shown = win1252ToString(parts.at(0));
                addRow(list, shown, win1252ToString(parts.at(1)), shown, sessionlist::RemoveSessionIcon,
                       QStringLiteral("Remove Session"), parts.at(0));
            }
        },
        [&] {
            list->populate();
            TimingLog(" Session Load completed. ");
            kez().setMessage(QString());
        },
    });
}

// ---- choosing -----------------------------------------------------------------------------

void dashsessionlist_MouseUp(const QPoint& pos) {
    const ReportList::Hit hit = dashSessionList()->hitTest(pos);
    // A release outside the rows or columns does nothing.
    if (hit.row < 0 || hit.itemIndex < 0) return;
    chooseSession(hit.row + 1, hit.itemIndex);
}

void chooseSession(int row, int column) {
    Operation op(QStringLiteral("dashsessionlist_MouseUp"));
    op.step([&] {
        using namespace sessionlist;
        ReportList* list = dashSessionList();
        if (row < 1 || row > list->rowCount()) return;
        // The first row has nothing to remove, so a click in its remove column starts a new
        // session too. Columns other than these two do nothing.
        if (row == 1 && column == RemoveColumn) column = NameColumn;
        if (column == NameColumn) {
            if (row == 1)
                openSession(stringToWin1252(newSessionName(now())), false);
            else
                openSession(sessionName(row), true);
        } else if (column == RemoveColumn) {
            // Copied out first, because killsession reloads the list and the row is gone
            // afterwards.
            const QByteArray name = sessionName(row);
            linkui::setDataformBusyPointer(true);
            const HostCall r = killsession(name);  // reloads the list
            // Restored before the message box, which waits for the operator.
            linkui::setDataformBusyPointer(false);
            MsgBox(answerText(r), vbOKOnly);
        }
    });
}

// ---- names and commands -------------------------------------------------------------------

QString newSessionName(const QDateTime& at) {
    // User ab on March 5 at 2:07:09 pm gets a name that begins ab-0305 and ends -14:07:09. Names
    // made within the same second are equal.
    return emul().hostuser + u'-' + at.toString(QStringLiteral("MMddyyyy")) + u'-' +
           at.toString(QStringLiteral("HH:mm:ss"));
}

bool safeSessionName(const QByteArray& name) {
    // The name goes out single-quoted: everything but a quote is carried as it is. "/"
    // would leave KEZSESSIONS, and control characters would act on the host's line.
    if (name.isEmpty() || name == "." || name == "..") return false;
    // char may be signed: without the cast an accented letter such as byte 0xE9 would be negative,
    // count as below 32 and be refused.
    for (const char c : name)
        if (c == '\'' || c == '/' || uchar(c) < 32 || uchar(c) == 127) return false;
    return true;
}

// A shell cannot escape a quote inside single quotes, so each one closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
QByteArray shellQuoted(const QByteArray& text) {
    QByteArray q = text;
    q.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + q + '\'';
}

// dtach -A attaches to the named session or creates it when there is none, so one command serves
// both starting and resuming. The name is quoted but not checked here; the caller does that first.
// The closing CR enters the line on the host.
QByteArray SessionCommand(const QByteArray& name) {
    return QByteArrayLiteral("dtach -A ./KEZSESSIONS/") + shellQuoted(name) +
           QByteArrayLiteral(" -r none /u1/uv/bin/uvdls\r");
}

// Passing an empty function brings back the system clock.
void setSessionClock(std::function<QDateTime()> c) { sessionClockFn() = std::move(c); }
