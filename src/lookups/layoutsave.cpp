// The layout save: the grid's columns go to LOOKUP.LAYOUT.SAVE014 (host level 14, with
// the pane size) or LOOKUP.LAYOUT.SAVE012, over a host session of the save's own style.
#include "lookups/layoutsave.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "hostdb/hostdb.h"
#include "platform/reportlist/reportlist.h"
#include "shell/dataform.h"

#include <QHeaderView>

namespace {

// A number as the host lists carry it: a blank where a minus sign would go.
QByteArray signedText(int n) {
    // QByteArray::number writes a sign only for negatives, so the blank is put in by hand: 5 gives
    // " 5", 0 gives " 0" and -3 stays "-3".
    const QByteArray digits = QByteArray::number(n);
    return n < 0 ? digits : ' ' + digits;
}

// Turns a missing grid into an AppError within the running step, before anything reads through the
// null pointer.
ReportList* need(ReportList* g) {
    if (!g) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    return g;
}

struct GridSave {
    ReportList* grid = nullptr;
    QByteArray kind;
    int paneWidth = 0;
    int paneHeight = 0;
    bool withPane = true;  // host level 14 takes the pane's size
};

}  // namespace

// One pass fills the three lists in step, so the nth item of each describes the same column. Two
// columns tagged A and B, 100 and 50 pixels wide, give "A,B", " 0, 1" and " 1500, 750".
LayoutLists layoutLists(const ReportList& g) {
    LayoutLists l;
    const auto& columns = g.reportModel()->columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ReportColumn& c = columns[i];
        // The width the operator left the column at; a hidden column keeps its own.
        const int pos = int(i);
        // Qt's header reports size 0 for a hidden section, so asking it there would save the
        // column with no width.
        const int pixels = g.isColumnHidden(pos) ? c.width : g.header()->sectionSize(pos);
        // At 15 twips to the pixel, 2184 pixels make 32760 and still fit 16 bits; 2185 make 32775
        // and throw.
        const int16_t twips = CIntChecked(double(pixels) * 15);
        if (i > 0) {
            l.names += ',';
            l.positions += ',';
            l.widths += ',';
        }
        l.names += stringToWin1252(c.tag.isEmpty() ? c.caption : c.tag);
        l.positions += signedText(pos);
        l.widths += signedText(twips);
    }
    l.columns = int(columns.size());
    return l;
}

QString SaveLookupLayout(const QString& kind) {
    Operation op(QStringLiteral("SaveLookupLayout"));
    const EMULMAIN& e = emul();
    UvConnection c;
    if (!op.step([&] { c = uvconnect(UvStyle::LayoutSave); })) return {};
    if (!c.session || c.outcome == UvOutcome::Cancelled) return {};
    if (c.outcome == UvOutcome::Failed) return QStringLiteral("0");

    const QByteArray oper = stringToWin1252(e.operatorcode);
    // One grid: nothing is sent for fewer than two columns (result left as it was).
    auto save = [&](const GridSave& g, QByteArray& result) -> bool {
        // Declared outside the steps because the first one fills the lists and the second one
        // sends them.
        LayoutLists l;
        std::unique_ptr<UniSubroutine> sub;
        const bool v14 = g.withPane && e.hostversion == 14;
        return op.steps({
            [&] { l = layoutLists(*need(g.grid)); },
            [&] {
                if (l.columns < 2) return;
                // Set ahead of the host call, so an error on the way cannot leave a "1" behind.
                result = "0";
                // The count includes the reply's slot at the end: kind, three lists, pane width,
                // pane height, operator and reply make 8; without the pane size it is 6.
                sub = c.session->Subroutine(v14 ? "LOOKUP.LAYOUT.SAVE014" : "LOOKUP.LAYOUT.SAVE012", v14 ? 8 : 6);
                if (!sub) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
                sub->SetArg(0, g.kind);
                sub->SetArg(1, l.names);
                sub->SetArg(2, l.positions);
                sub->SetArg(3, l.widths);
                if (v14) {
                    sub->SetArg(4, int(int16_t(g.paneWidth)));
                    sub->SetArg(5, int(int16_t(g.paneHeight)));
                    sub->SetArg(6, oper);
                } else {
                    sub->SetArg(4, oper);
                }
                sub->Call();
                result = sub->GetArg(v14 ? 7 : 5);
            },
        });
    };

    Dataform& d = dataform();
    if (kind == QLatin1String("P")) {
        // These starting values stand when a grid has fewer than two columns and is not sent: a
        // skipped product grid then counts as not saved, while a skipped sales grid does not spoil
        // the outcome.
        QByteArray prod = "0", sales = "1";
        if (!save({d.prodgrid, "P", e.prodpanewidth, e.prodpaneheight, true}, prod)) return {};
        // The sales history always goes the six-argument way.
        if (!save({d.Sales4Grid, "S", 0, 0, false}, sales)) return {};
        op.step([&] {
            MsgBox(prod == "1" && sales == "1" ? QStringLiteral("Product Lookup Layout has been Saved to your Profile.")
                                               : QStringLiteral("The Product Lookup Layout could not be saved."),
                   vbOKOnly);
        });
        return {};
    }
    const bool cust = kind == QLatin1String("C");
    if (!cust && kind != QLatin1String("V")) return {};
    const QString name = cust ? QStringLiteral("Customer") : QStringLiteral("Vendor");
    QByteArray result;
    const GridSave g = cust ? GridSave{d.custgrid, "C", e.custpanewidth, e.custpaneheight, true}
                            : GridSave{d.vendgrid, "V", e.vendpanewidth, e.vendpaneheight, true};
    int columns = 0;
    // Counted before the save because a grid with fewer than two columns is skipped without an
    // error and leaves result empty; without the count the operator would be told of a failed
    // save.
    if (!op.step([&] { columns = need(g.grid)->columnCount(); })) return {};
    if (!save(g, result)) return {};
    if (columns >= 2)
        op.step([&] {
            const QString text = result == "1" ? QString(name + QStringLiteral(" Lookup Layout has been Saved to your Profile."))
                                               : QString(QStringLiteral("The ") + name +
                                                         QStringLiteral(" Lookup Layout could not be saved."));
            MsgBox(text, vbOKOnly);
        });
    return {};
}
