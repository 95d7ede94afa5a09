// The task editor.
#include "dashboard/taskedit.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/tasks.h"
#include "platform/odbc/odbcworker.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// The QPointer turns null by itself when the dialog is destroyed, so taskeditForm then builds a
// new one instead of returning a dangling pointer.
QPointer<taskedit>& instance() {
    static QPointer<taskedit> p;
    return p;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
    auto* l = place(new QLabel(QString::fromLatin1(text), parent), name, left, top, width, 375);
    l->setFont(taskFont());
    return l;
}
}  // namespace

taskedit::taskedit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("taskedit"));
    setWindowTitle(QStringLiteral("Edit Task"));
    setModal(false);
    setFixedSize(twipsToPixels(9390), twipsToPixels(2730));

    Label1 = label(this, "Label1", "Description:", 120, 240, 1335);
    tasktext = place(new QLineEdit(this), "tasktext", 1440, 240, 5415, 375);
    Label2 = label(this, "Label2", "Date:", 120, 720, 975);
    taskdate = makeTaskDateBox(this, QStringLiteral("taskdate"));
    place(taskdate, "taskdate", 1440, 720, 1695, 375);
    Label3 = label(this, "Label3", "Time:", 120, 1200, 975);
    tasktime = place(new QComboBox(this), "tasktime", 1440, 1200, 1695, 315);
    tasktime->setEditable(true);
    tasksave = place(new QPushButton(QStringLiteral("OK"), this), "tasksave", 120, 2040, 855, 375);
    taskcancel = place(new QPushButton(QStringLiteral("Cancel"), this), "taskcancel", 1080, 2040, 855, 375);

    // The time list: 12 then 1 to 11 in the morning, 1 to 12 in the afternoon, so noon
    // and half past noon stand last.
    QStringList times;
    for (const char* half : {"am", "pm"}) {
        const bool am = half[0] == 'a';
        for (int i = 0; i < 12; ++i) {
            const int h = am ? (i == 0 ? 12 : i) : i + 1;
            // Two halves of 12 hours with two entries each make 48 texts. The first is " 12:00am",
            // the last " 12:30pm". The leading blank does no harm later, as both readTaskTime and
            // keyPart skip it.
            for (const char* m : {":00", ":30"})
                times << QStringLiteral(" %1%2%3").arg(h).arg(QLatin1String(m), QLatin1String(half));
        }
    }
    tasktime->addItems(times);
    // Filling an empty combo box selects its first entry, so the selection is taken back and the
    // field starts out blank.
    tasktime->setCurrentIndex(-1);
    tasktime->setEditText(QString());

    connect(tasksave, &QPushButton::clicked, this, [this] { tasksave_Click(); });
    connect(taskcancel, &QPushButton::clicked, this, [this] { taskcancel_Click(); });
}

void taskedit::openOn(const QString& number) {
    // An empty number stands for a new task, and tasksave_Click decides between insert and update
    // by it. The description, date and time boxes are left untouched here.
    taskNumber = number;
    // The buttons take the dialog buttons' look; where its font needs more room than
    // the designed width, they grow, Cancel staying clear of OK.
    for (QPushButton* b : {tasksave, taskcancel})
        if (b->sizeHint().width() > b->width()) b->resize(b->sizeHint().width(), b->height());
    const int gap = twipsToPixels(105);
    // Measured after the buttons have grown. Cancel moves only if it is too close, so opening the
    // dialog again does not push it further right.
    if (taskcancel->x() < tasksave->geometry().right() + gap)
        taskcancel->move(tasksave->geometry().right() + gap, taskcancel->y());
    show();
    raise();
    activateWindow();
}

// The dialog is hidden and not destroyed, so the instance and its field contents remain for the
// next opening.
void taskedit::taskcancel_Click() { hide(); }

void taskedit::tasksave_Click() {
    // Taken once at the start, so the list, the key and the table all receive the same texts, even
    // though the fields are cleared further down.
    const QString D = dateBoxText(taskdate), T = tasktime->currentText(), X = tasktext->text();
    ReportList* list = dataform().dashtasklist;
    Operation op(QStringLiteral("tasksave_Click"));
    OdbcConnection c;
    // A working copy: a new task's number is kept here and not written back to the member.
    QString number = taskNumber;
    const bool isNew = number.isEmpty();
    int record = -1;
    bool past = false;
    bool refused = false;

    if (!op.steps({
            [&] { c.open(DashConnectionString()); },
            [&] { past = taskStampPast(TaskStamp(D, T), taskNow()); },
            [&] {
                if (isNew) {
                    // The number is drawn before the record is built because the record carries
                    // it. takeTaskNumber commits its own transaction, so the number stays used
                    // even if the insert below fails.
                    number = taskNumberText(takeTaskNumber(c));
                    list->records().records.push_back(
                        makeTaskRecord(TaskSource::Editor, number, D, T, X, past ? QStringLiteral("Past") : QString()));
                    record = int(list->records().records.size()) - 1;
                    return;
                }
                // Searched again at saving time, because the dialog is not modal and the list can
                // change while it is open.
                record = findTaskRecord(*list, number);
                if (record < 0) {
                    // The return leaves only this lambda and the step still counts as done, so the
                    // flag carries the refusal to the test after the steps.
                    refused = true;
                    return;
                }
                ReportRecord& r = list->records().records[size_t(record)];
                r.item(TaskItem::Date).value = D;
                r.item(TaskItem::Time).value = T;
                r.item(TaskItem::Text).value = X;
                r.item(TaskItem::Key).value = TaskTimeKey(D, T);
            },
        }))
        return;
    if (refused) {
        // The steps that would normally close the connection are not reached on this path, so it
        // is closed here.
        c.close();
        MsgBox(QStringLiteral("Task %1 is no longer in your task list; nothing was saved.").arg(number));
        return;
    }
    if (!op.steps({
            [&] {
                // Runs for new and edited tasks alike, but only sets the colour. A past date is
                // accepted, and the record is still saved.
                if (past && record >= 0) list->records().records[size_t(record)].item(TaskItem::Status).back =
                                             taskPastColor();
            },
            [&] {
                const QString oper = emul().operatorcode;
                if (isNew) insertTask(c, number, X, D, T, oper);
                else updateTask(c, number, X, D, T, oper);
            },
            [&] {
                c.close();
                list->populate();
            },
            [&] {
                // The fields are emptied only once the table has been written, so after a failed
                // save the user's entries are still in the dialog.
                tasktext->clear();
                tasktime->setEditText(QString());
                setDateBoxText(taskdate, QString());
            },
            [&] { dashSetup(); },
            [&] { hide(); },
        }))
        return;
}

taskedit* taskeditForm() {
    // Created without a parent on first use and shared by all later callers, so no other window's
    // destruction takes it along.
    if (!instance()) instance() = new taskedit();
    return instance();
}
// Never creates the dialog: the result is null before the first taskeditForm call and after the
// dialog was destroyed.
taskedit* taskeditFormIfLoaded() { return instance(); }
