// The Key Indicators pane: drill-down from a row, the "Settings" command, row height
// and the list's size.
#include "dashboard/dashboard.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashinternal.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "hostdb/hostdb.h"
#include "link/kezlogin.h"
#include "link/senddata.h"
#include "platform/commandbars/commandbars.h"
#include "platform/editbox/editbox.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTextEdit>

#include <cmath>

void dashkeylist_MouseUp(int button, int x, int y) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    ReportList* list = d.dashkeylist;
    // 1 to 3
    const dash::ListClick hit = dash::listClick(list, QPoint(x, y), true);
    if (!hit) return;
    Operation op(QStringLiteral("dashkeylist_MouseUp"));
    // 4
    if (button != 1) return;
    // 5
    QString drill;
    if (!op.step([&] { drill = list->text(hit.row, 5); })) return;
    if (drill.isEmpty()) return;
    // 6. a host command
    if (drill.size() == 6 || drill.contains(QLatin1Char(';'))) {
        if (!op.step([] { DashboardHide(); })) return;
        if (!op.step([&] { senddata(stringToWin1252(drill) + '\r'); })) return;
        if (e.MENUSON) {
            if (d.datainput && d.datainput->isEnabled() && !op.step([&] { d.datainput->setFocus(); })) return;
            if (d.dateinput && d.dateinput->isEnabled() && !op.step([&] { d.dateinput->setFocus(); })) return;
            if (d.wpdatainput && d.wpdatainput->isEnabled() && !op.step([&] { d.wpdatainput->setFocus(); })) return;
        }
        return;
    }
    // 7. a report: its folder's ODBC set-up first, when it names one
    int check = 1;
    const qsizetype slash = drill.lastIndexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        e.reportsfolder = drill.left(slash);
        if (!op.step([&] { check = Checkodbc(e.reportsfolder); })) return;
    }
    if (check != 1) return;
    d.setCursor(Qt::WaitCursor);
    op.step([&] { dash::openReport(drill, win1252ToString(e.commandarg)); });
}

void dashkeybar_Execute(CommandBarControl* control) {
    if (!control || control->caption() != QLatin1String("Settings")) return;
    if (emul().MENUSON) {
        DashboardHide();
        senddata(QByteArrayLiteral("001825\r"));
        const QString code = kezLogin().txtoperatorcode->text();
        if (!code.isEmpty()) senddata(stringToWin1252(code) + '\r');
        return;
    }
    MsgBox(QStringLiteral("You must be at the menu to change settings."));
}

namespace {

// The indicators' names give the figures beside them the room they can spare, down to
// the widest name and never wider than designed: the figures show without scrolling
// wherever the pane has room for them. The column keeps its designed width; only what
// the list shows narrows.
void fitIndicatorNames(ReportList* list) {
    const ReportColumn* names = list->column(0);
    const int pos = list->columnPosition(0);
    if (!names || pos < 0 || !names->visible) return;
    QHeaderView* header = list->header();
    int figures = 0;
    for (int i = 0; i < header->count(); ++i)
        if (i != pos && !list->isColumnHidden(i)) figures += header->sectionSize(i);
    // Read from the rows themselves: the view may not have laid out a fresh load yet.
    const QFontMetrics m(list->font());
    int widest = header->sectionSizeHint(pos);
    for (int row = 0; row < list->rowCount(); ++row) widest = qMax(widest, m.horizontalAdvance(list->text(row, 0)) + 12);
    const int designed = int(std::lround(names->width * list->widthScale()));
    const int width = qMin(designed, qMax(widest, list->viewport()->width() - figures));
    if (header->sectionSize(pos) != width) header->resizeSection(pos, width);
}

}  // namespace

void dash::dashkeyResize() {
    if (!dataformLoaded()) return;
    Dataform& d = dataform();
    if (!d.dashkey || !d.dashkeylist) return;
    const double h = pixelsToTwips(d.dashkey->height());
    const int height = h > 400 ? twipsToPixels(h - 400) : d.dashkeylist->height();
    ReportList* list = d.dashkeylist;
    list->resize(d.dashkey->width(), height);
    // New names come with every load, and the load sets the columns' designed widths
    // again once they are in.
    if (!list->property("fitsNames").toBool()) {
        list->setProperty("fitsNames", true);
        QObject::connect(list->reportModel(), &QAbstractItemModel::modelReset, list,
                         [list] { QMetaObject::invokeMethod(list, [list] { fitIndicatorNames(list); }, Qt::QueuedConnection); });
    }
    fitIndicatorNames(list);
}
