// The Find and History panes: the host's find answer in dashfindlist, the clicks on
// found and history entries, Findbar's "Search", and the lists' resize rules.
#include "dashboard/dashboard.h"
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"
#include "dashboard/findpane.h"
#include "dashboard/menupane.h"

#include "core/controls.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "link/senddata.h"
#include "platform/commandbars/commandbars.h"
#include "platform/editbox/editbox.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QEvent>

namespace {

// Fills the Find list from the host's stored answer and turns clicks on found or history entries
// into host commands. The records gather in emul().findrecords and reach the list only when
// dashfindlistPopulate rebuilds it. A click passes through clickedEntry to runEntry, which sends
// the entry's key, hides the dashboard and returns the focus to the host's fields. buildFindPanes
// must run first, as it creates both lists, attaches their resize rules and connects the signals.
enum EntryItem { KeyItem = 0, TextItem = 1 };

// Runs the entry on the clicked row: its key and CR, the dashboard hidden, the focus
// back on the host's fields.
void runEntry(const QString& operation, ReportList* list, int row) {
    Operation op(operation);
    // The key is sent before the dashboard is hidden; if either step fails, the focus stays where
    // it is.
    if (!op.steps({
            [&] { senddata(stringToWin1252(list->text(row, KeyItem)) + '\r'); },
            [] { DashboardHide(); },
        }))
        return;
    focusHostFields(op);
}

// The clicked row of a list, or -1 when the click does not count.
int clickedEntry(ReportList* list, QPoint pos) {
    const dash::ListClick hit = dash::listClick(list, pos, true);
    if (!hit) return -1;
    // A hit on a row outside the text column gives -2 rather than -1, so dashfindlist_MouseUp can
    // tell it from a miss. A click on the text of row 3 gives 3, on its key column -2.
    return hit.itemIndex == TextItem ? hit.row : -2;
}

// A box's resize handler: its list takes the size rule gives it.
class ResizeRule : public QObject {
public:
    using Rule = QSizeF (*)(QSizeF box, QSizeF list);
    // The list is the parent, so the filter is deleted with it and never outlives the list pointer
    // it holds.
    ResizeRule(QWidget* box, ReportList* list, Rule rule) : QObject(list), list(list), rule(rule) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            // The cast holds because the constructor installs this filter on a QWidget and nothing
            // else here installs it.
            auto* box = static_cast<QWidget*>(o);
            const QSizeF t = rule(QSizeF(widthTwips(box), heightTwips(box)), QSizeF(widthTwips(list), heightTwips(list)));
            // A rule may return a negative size for a very small box, so both sides are held at 0
            // or above.
            list->resize(std::max(0, twipsToPixels(t.width())), std::max(0, twipsToPixels(t.height())));
        }
        // The event is passed on, so the box still handles its own resize.
        return QObject::eventFilter(o, e);
    }

private:
    ReportList* list;
    Rule rule;
};

}  // namespace

// --- the host's find answer ---------------------------------------------------------------

void dashfindlistClear() { emul().findrecords.clear(); }
void dashfindlistAdd(const FindRecord& record) { emul().findrecords.append(record); }
QList<FindRecord> dashfindlistRecords() { return emul().findrecords; }

// Rebuilds every row from the stored records, so calling it again does not duplicate entries.
void dashfindlistPopulate() {
    if (!dataformLoaded()) return;
    ReportList* list = dataform().dashfindlist;
    list->clearRecords();
    for (const FindRecord& r : std::as_const(emul().findrecords)) {
        ReportRecord& rec = list->addRecord();
        for (int i = 0; i < 3; ++i) {
            ReportItem& it = rec.item(i);
            it.value = win1252ToString(r[size_t(i)].text);
            it.tooltip = win1252ToString(r[size_t(i)].tooltip);
            // Icon numbers of 0 or less become -1; a 4 stays 4.
            it.icon = r[size_t(i)].icon > 0 ? r[size_t(i)].icon : -1;
        }
    }
    list->populate();
}

// --- clicks -------------------------------------------------------------------------------

void dashfindlist_MouseUp(Qt::MouseButton, QPoint pos) {
    if (!dataformLoaded()) return;
    ReportList* list = dataform().dashfindlist;
    const int row = clickedEntry(list, pos);
    if (row == -1) return;
    // A pick from a host list has just been sent: this click belongs to it.
    EMULMAIN& e = emul();
    // The flag swallows one click on a row, whichever column it hits. A click that misses the rows
    // has returned above and leaves the flag set for the next one.
    if (e.skiplistclick == 1) {
        e.skiplistclick = 0;
        return;
    }
    if (row >= 0) runEntry(QStringLiteral("dashfindlist_MouseUp"), list, row);
}

void dashhistlist_MouseUp(Qt::MouseButton, QPoint pos) {
    if (!dataformLoaded()) return;
    ReportList* list = dataform().dashhistlist;
    const int row = clickedEntry(list, pos);
    if (row >= 0) runEntry(QStringLiteral("dashhistlist_MouseUp"), list, row);
}

void Findbar_Execute(const QString& caption) {
    if (caption != QLatin1String("Search") || !dataformLoaded()) return;
    DashboardHide();
    senddata("FIND_MENU\r");
    EditBox* box = dataform().findinput;
    // An empty box sends FIND_MENU alone. Otherwise the text follows as a second line, and the box
    // is cleared for the next search.
    if (box && !box->text().isEmpty()) {
        senddata(stringToWin1252(box->text()) + '\r');
        box->clear();
    }
}

// --- sizes --------------------------------------------------------------------------------

QSizeF findListResize(QSizeF box, QSizeF) {
    // A box 1000 twips high gives a list of 800; one of 150 is below the limit and gives 150.
    return {box.width(), box.height() >= 200 ? box.height() - 200 : box.height()};
}

QSizeF histListResize(QSizeF box, QSizeF list) {
    // A box 1000 twips high gives 350; at 650 or less the list keeps its present height. The width
    // is always 5 less than the box's.
    return {box.width() - 5, box.height() > 650 ? box.height() - 650 : list.height()};
}

void buildFindPanes(Dataform& d) {
    d.dashfindlist = named<ReportList>(dash::listParent(d.dashfind), QStringLiteral("dashfindlist"));
    d.dashhistlist = named<ReportList>(dash::listParent(d.dashhist), QStringLiteral("dashhistlist"));
    new ResizeRule(d.dashfind, d.dashfindlist, findListResize);
    new ResizeRule(d.dashhist, d.dashhistlist, histListResize);
    QObject::connect(d.dashfindlist, &ReportList::mouseUp, d.dashfindlist,
                     [](Qt::MouseButton b, QPoint p) { dashfindlist_MouseUp(b, p); });
    QObject::connect(d.dashhistlist, &ReportList::mouseUp, d.dashhistlist,
                     [](Qt::MouseButton b, QPoint p) { dashhistlist_MouseUp(b, p); });
    // Findbar may be absent. A null control is passed on as an empty caption, which
    // Findbar_Execute ignores.
    if (d.Findbar)
        QObject::connect(d.Findbar, &CommandBars::execute, d.Findbar,
                         [](CommandBarControl* c) { Findbar_Execute(c ? c->caption() : QString()); });
}
