// Stand-in until the find pane is built: the find list's records in a plain list.
#include "dashboard/dashpanes.h"

#include "app/text8bit.h"
#include "shell/dataform.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>

namespace {
struct Panes {
    QList<FindRecord> findRecords;
};
// The single list lives in a static that is built on first use, so clear, add, populate and the
// copy returned below work on the same records.
Panes& panes() {
    static Panes p;
    return p;
}

}  // namespace

void dashfindlistClear() { panes().findRecords.clear(); }
void dashfindlistAdd(const FindRecord& record) { panes().findRecords.append(record); }

void dashfindlistPopulate() {
    // Without Dataform the call only returns; the records stay in the list for a later populate.
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    QWidget* host = d.paneClient(d.dashfind) ? d.paneClient(d.dashfind) : d.dashfind;
    // The object name is the key to reuse: the first call creates the tree as a child of host,
    // which owns it, and later calls find it and refill it.
    auto* list = host->findChild<QTreeWidget*>(QStringLiteral("dashfindlist"));
    if (!list) {
        list = new QTreeWidget(host);
        list->setObjectName(QStringLiteral("dashfindlist"));
        list->setColumnCount(3);
        list->setHeaderHidden(true);
    }
    list->clear();
    for (const FindRecord& r : std::as_const(panes().findRecords)) {
        auto* row = new QTreeWidgetItem(list);
        for (int i = 0; i < 3; ++i) {
            row->setText(i, win1252ToString(r[size_t(i)].text));
            row->setToolTip(i, win1252ToString(r[size_t(i)].tooltip));
        }
    }
}

QList<FindRecord> dashfindlistRecords() { return panes().findRecords; }
