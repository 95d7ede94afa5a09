// Stand-in until the find and web panes are built: the find list's records in a plain
// list, and the browser control in the web pane's box.
#include "dashboard/dashpanes.h"

#include "app/text8bit.h"
#include "platform/browser/browser.h"
#include "shell/dataform.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
struct Panes {
    QList<FindRecord> findRecords;
};
Panes& panes() {
    static Panes p;
    return p;
}

}  // namespace

void dashfindlistClear() { panes().findRecords.clear(); }
void dashfindlistAdd(const FindRecord& record) { panes().findRecords.append(record); }

void dashfindlistPopulate() {
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    QWidget* host = d.paneClient(d.dashfind) ? d.paneClient(d.dashfind) : d.dashfind;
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

Browser& dashBrowser() {
    static QPointer<Browser> b;
    if (!b) {
        Dataform& d = dataform();
        b = new Browser(d.dashweb);
        if (!d.dashweb->layout()) new QVBoxLayout(d.dashweb);
        d.dashweb->layout()->addWidget(b);
    }
    return *b;
}
