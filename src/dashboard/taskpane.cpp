// The Tasks pane: the entry row, new tasks, and the list's clicks (delete, calendar
// export, the host's task maintenance, the editor).
#include "dashboard/dashinternal.h"
#include "dashboard/tasks.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/taskedit.h"
#include "link/senddata.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>

namespace {

// Turns events of the entry row into the pane's handlers: a release on the date box's
// text is its click; losing the focus re-checks the "+" button.
class EntryEvents : public QObject {
public:
    using QObject::QObject;
    // Watches the date box's inner line edit, the description and the time box. A date box
    // delivers clicks on its text to that inner line edit, so the release is compared with the
    // child and not with the box itself. Focus loss on a watched control leads to taskaddEnable().
    bool eventFilter(QObject* o, QEvent* e) override {
        const TaskPane& p = taskPane();
        if (e->type() == QEvent::MouseButtonRelease && p.taskcalendar && o == p.taskcalendar->findChild<QLineEdit*>())
            taskcalendar_Click();
        else if (e->type() == QEvent::FocusOut)
            taskaddEnable();
        // The base filter returns false, so the control still handles the event after the handler
        // has run; returning true would swallow clicks and focus changes.
        return QObject::eventFilter(o, e);
    }
};

// The date box's empty value: the earliest date, shown as a blank.
const QDate emptyDate(1752, 9, 14);
}  // namespace

// ---- controls

QFont taskFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

void placeTwips(QWidget* w, const QString& name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QDateEdit* makeTaskDateBox(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(emptyDate);
    // Qt shows this text in place of the minimum date. It has to be a space, because an empty
    // string would switch the feature off and both the display and dateBoxText() would then treat
    // the minimum as a real date.
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(QDate::currentDate());
    return box;
}

QString dateBoxText(const QDateEdit* box) {
    // The minimum date means "no date" only on a box with a special value text; on other boxes it
    // is returned like any date.
    if (box->date() == box->minimumDate() && !box->specialValueText().isEmpty()) return {};
    return box->date().toString(QStringLiteral("MM/dd/yyyy"));
}

void setDateBoxText(QDateEdit* box, const QString& text) {
    const QDate d = readTaskDate(text);
    // Empty or unreadable text selects the minimum date, which a box from makeTaskDateBox() shows
    // as blank and dateBoxText() reads back as "".
    box->setDate(d.isValid() ? d : box->minimumDate());
}

// ---- the pane

TaskPane& taskPane() { return emul().taskpane; }

int& taskrow() { return emul().taskrow; }

void buildTaskPane(Dataform& d) {
    QWidget* box = d.dashtaskframe;
    box->setFont(taskFont());
    TaskPane& p = taskPane();
    p.taskadd = place(new QPushButton(QStringLiteral("+"), box), QStringLiteral("taskadd"), 0, 0, 375, 375);
    p.taskadd->setToolTip(QStringLiteral("Enter a Task Description and Press Here to Create a Task"));
    p.taskcalendar = makeTaskDateBox(box, QStringLiteral("taskcalendar"));
    place(p.taskcalendar, QStringLiteral("taskcalendar"), 480, 0, 1455, 375);
    p.taskcalendar->setToolTip(QStringLiteral("Click Calendar to Set the Task Date"));
    p.tasktime = place(new QComboBox(box), QStringLiteral("tasktime"), 2040, 0, 1215, 375);
    p.tasktime->setEditable(true);
    p.tasktime->setFont(taskFont());
    p.tasktime->setToolTip(QStringLiteral("Choose the Time for the Task"));
    QStringList times;
    // Builds 48 half-hour entries in clock order. Hour 12 leads each half because 12:00 am is
    // midnight and 12:00 pm is noon: "12:00 am", "12:30 am", "01:00 am" and so on up to "11:30
    // pm".
    for (const char* half : {"am", "pm"})
        for (int h : {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            for (int m : {0, 30})
                times << QStringLiteral("%1:%2 %3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(half));
    p.tasktime->addItems(times);
    p.tasktime->setEditText(QStringLiteral("8:00 am"));
    p.tasktext = place(new QLineEdit(box), QStringLiteral("tasktext"), 3240, 0, 5415, 375);
    p.tasktext->setFont(taskFont());
    p.tasktext->setToolTip(
        QStringLiteral("Enter the Task Description and then Press the \"+\" button to add the Task."));

    // The filter and the signals are attached only after the button, time box and description
    // exist, since taskaddEnable() checks just the button for null before it uses the other two.
    // The filter object belongs to the box and goes with it.
    auto* events = new EntryEvents(box);
    p.taskcalendar->findChild<QLineEdit*>()->installEventFilter(events);
    p.tasktext->installEventFilter(events);
    p.tasktime->installEventFilter(events);
    if (p.tasktime->lineEdit()) p.tasktime->lineEdit()->installEventFilter(events);
    // Editing the description updates the "+" button at once. The time box has no such connection,
    // so a changed time counts at the next focus loss or description edit.
    QObject::connect(p.tasktext, &QLineEdit::textChanged, box, [] { taskaddEnable(); });
    QObject::connect(p.taskadd, &QPushButton::clicked, box, [] { taskadd_Click(); });
    taskaddEnable();

    ReportList* list = d.dashtasklist;
    QObject::connect(list, &ReportList::mouseUp, list, [](Qt::MouseButton, QPoint pos) {
        dashtasklist_MouseUp(pos.x(), pos.y());
    });
    // A "Past" item is drawn on the past colour, also on records added during the run.
    list->drawItem = [list](QPainter* painter, const QStyleOptionViewItem& option, int row, int itemIndex) {
        const ReportItem* it = list->itemAt(row, itemIndex);
        // Goes by the exact cell text, whatever the column. False means that nothing was painted
        // here.
        if (!it || it->value.toString() != QLatin1String("Past")) return false;
        painter->fillRect(option.rect, taskPastColor());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, it->value.toString());
        return true;
    };
}

void taskaddEnable() {
    const TaskPane& p = taskPane();
    if (!p.taskadd) return;
    p.taskadd->setEnabled(!p.tasktime->currentText().isEmpty() && !p.tasktext->text().isEmpty());
}

void dashtaskframeResize() {
    Dataform& d = dataform();
    ReportList* list = d.dashtasklist;
    const double h = heightTwips(d.dashtaskframe);
    // Keeps 350 twips of the frame's height out of the list: a frame of 3350 leaves 3000. At 350
    // or less the subtraction would give zero or a negative height, so the list keeps the height
    // it has.
    list->resize(d.dashtaskframe->width(), h > 350 ? twipsToPixels(h - 350) : list->height());
}

void taskadd_Click() {
    TaskPane& p = taskPane();
    // The three texts are read once, so the list record and the inserted row carry the same values
    // even though the entry boxes are cleared further down.
    const QString D = dateBoxText(p.taskcalendar), T = p.tasktime->currentText(), X = p.tasktext->text();
    ReportList* list = dataform().dashtasklist;
    Operation op(QStringLiteral("taskadd_Click"));
    OdbcConnection c;
    bool past = false;
    QString number;
    // The order matters: the counter needs the open connection, and both the record and the insert
    // need the number taken from it. With the date 03/05/2024 and "8:00 am" the stamp is
    // 20240305080000, so at 9:30 that day the task is "Past". A blank date gives zeros for its
    // part and therefore also counts as past.
    op.steps({
        [&] { c.open(DashConnectionString()); },
        [&] { past = taskStampPast(TaskStamp(D, T), taskNow()); },
        [&] { number = taskNumberText(takeTaskNumber(c)); },
        [&] {
            list->records().records.push_back(
                makeTaskRecord(TaskSource::Pane, number, D, T, X, past ? QStringLiteral("Past") : QString()));
        },
        [&] { insertTask(c, number, X, D, T, emul().operatorcode); },
        [&] {
            c.close();
            list->populate();
        },
        [&] {
            // Both boxes end up empty, so the "+" button stays disabled until a time and a
            // description are entered again. The time does not return to its first value of 8:00
            // am.
            p.tasktext->clear();
            p.tasktime->setEditText(QString());
            taskaddEnable();
        },
        [&] { dashSetup(); },
    });
}

void taskcalendar_Click() {
    taskrow() = 999;
    taskedit* f = taskeditForm();
    f->tasktime->setEditText(QStringLiteral("8:00am"));
    // The date travels as text, so a blank date in the pane arrives as a blank in the editor.
    setDateBoxText(f->taskdate, dateBoxText(taskPane().taskcalendar));
    f->openOn(QString());
}

void dashtasklist_MouseUp(int x, int y) {
    ReportList* list = dataform().dashtasklist;
    const dash::ListClick hit = dash::listClick(list, QPoint(x, y), false);
    if (!hit) return;
    const int record = list->recordOfRow(hit.row);
    // Reads the list at the moment of the call, by shown row, whereas the erase below goes by
    // record index. Texts needed after the list changes must be copied first.
    const auto item = [&](int i) { return list->text(hit.row, i); };

    Operation op(QStringLiteral("dashtasklist_MouseUp"));
    switch (hit.itemIndex) {
    case TaskItem::Export: {
        const QString tdate = item(TaskItem::Date), ttime = item(TaskItem::Time), ttext = item(TaskItem::Text);
        op.step([&] { dashtaskoutlook(tdate, ttime, ttext); });
        return;
    }
    case TaskItem::Number: {
        if (!emul().MENUSON) {
            MsgBox(QStringLiteral("You must be at the menu to maintain tasks in Kez."));
            return;
        }
        // The number is copied before the dashboard is hidden. It is sent on its own, ended by a
        // carriage return, after the first entry; a row without a number sends only that first
        // entry.
        const QString number = item(TaskItem::Number);
        op.steps({
            [&] { DashboardHide(); },
            [&] { senddata(QByteArrayLiteral("001865\r")); },
            [&] {
                if (!number.isEmpty()) senddata(number.toLatin1() + '\r');
            },
        });
        return;
    }
    case TaskItem::Remove: {
        // Must be read before the erase and populate(), after which hit.row may show a different
        // task or none. The delete statement and the closing message both use this copy.
        const QString number = item(TaskItem::Number);
        auto& recs = list->records().records;
        // The bounds check covers a row with no record behind it; erasing at such an index would
        // be undefined behaviour.
        if (record >= 0 && record < int(recs.size())) recs.erase(recs.begin() + record);
        list->populate();  // the shown rows never point past the records while the delete runs
        OdbcConnection c;
        op.steps({
            [&] { c.open(DashConnectionString()); },
            [&] { deleteTask(c, number); },
            [&] { c.close(); },
            [&] { list->populate(); },
            [&] { MsgBox(QStringLiteral("Task %1 has been deleted.").arg(number)); },
        });
        return;
    }
    default: {
        // A click on a column without its own case, such as the date or the status, opens the
        // editor. Its fields are filled from the row before openOn() gets the number, and
        // taskrow() holds the shown row instead of the 999 set for a new task.
        taskedit* f = taskeditForm();
        setDateBoxText(f->taskdate, item(TaskItem::Date));
        f->tasktime->setEditText(item(TaskItem::Time));
        f->tasktext->setText(item(TaskItem::Text));
        taskrow() = hit.row;
        f->openOn(item(TaskItem::Number));
        return;
    }
    }
}
