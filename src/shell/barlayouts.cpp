/*
 * Builds the fixed control sets of the pane bars. buildPaneDesign gets one design's controls from
 * paneControls as a list of plain records and passes that list to fill twice, so the docked and
 * the floating bar hold separate controls with the same ids in the same order. An id has meaning
 * only within its design: 1021 is Search in one, Chart Two in another and a filter label in three
 * more.
 */
#include "shell/barlayouts.h"

#include "platform/commandbars/commandbars.h"

namespace {

struct PaneCtl {
    PaneCtl(BarControlType t, int i, QString c, QString tip = {}, int s = 0, int w = 0)
        : type(t), id(i), caption(std::move(c)), tooltip(std::move(tip)), style(s), width(w) {}
    BarControlType type;
    int id;
    QString caption;
    QString tooltip;  // empty: the caption
    int style;
    // 0 leaves the width the bar gives the control.
    int width;
};

// The switch has no default: a design added to the enum without a case here yields an empty list,
// and so two bars without controls.
QVector<PaneCtl> paneControls(PaneDesign d) {
    using T = BarControlType;
    QVector<PaneCtl> v;
    switch (d) {
    case PaneDesign::Menubar:
        v = {{T::Button, 1033, QStringLiteral("Home"), {}, 3},
             {T::Button, 1034, QStringLiteral("Back"), {}, 3},
             {T::Button, 1022, QStringLiteral("Help"), {}, 3}};
        break;
    case PaneDesign::Findbar:
        v = {{T::Button, 1021, QStringLiteral("Search"), QStringLiteral("Click to Search for an Application")}};
        break;
    case PaneDesign::chartbar:
        v = {{T::Button, 1020, QStringLiteral("Chart One"), QStringLiteral("Click to View Chart 1"), 3},
             {T::Button, 1021, QStringLiteral("Chart Two"), QStringLiteral("Click to View Chart 2"), 3}};
        break;
    case PaneDesign::dashkeybar: v = {{T::Button, 1020, QStringLiteral("Settings"), QStringLiteral("KPI Settings")}}; break;
    case PaneDesign::YarCustBar:
    case PaneDesign::yarvendbar:
    case PaneDesign::YarProdBar: {
        const bool prod = d == PaneDesign::YarProdBar;
        // Each edit id is its label's id plus one. The seventh pair skips 1033, which Clear uses:
        // i = 6 gives Filter7 the ids 1034 and 1035.
        static constexpr int labelIds[7] = {1021, 1023, 1025, 1027, 1029, 1031, 1034};
        static constexpr int editIds[7] = {1022, 1024, 1026, 1028, 1030, 1032, 1035};
        v.push_back({T::Button, 1033, QStringLiteral("Clear")});
        for (int i = 0; i < 7; ++i) {
            v.push_back({T::Label, labelIds[i], QStringLiteral("Filter%1").arg(i + 1)});
            v.push_back({T::Edit, editIds[i], QStringLiteral("FilterEdit%1").arg(i + 1), {}, 0,
                         prod ? 65 : (i == 6 ? 100 : 75)});
        }
        if (prod) {
            // From here the ids differ between the designs: 1038 is Price here but Save Layout in
            // the other branch, and 1040 is the size buttons here but Filter there.
            v.push_back({T::Label, 1036, QStringLiteral("Cust"), QStringLiteral("Customer")});
            v.push_back({T::Edit, 1020, QStringLiteral("Customer"), {}, 0, 65});
            v.push_back({T::Button, 1037, QStringLiteral("Reload")});
            v.push_back({T::CheckBox, 1038, QStringLiteral("Price"), QStringLiteral("Pricing")});
            v.push_back({T::CheckBox, 1042, QStringLiteral("Filter")});
            v.push_back({T::Button, 1039, QStringLiteral("Save Layout")});
            // The three size buttons share one id and have no caption, so only the tooltip and
            // their order tell them apart.
            for (const char* t : {"Small Pane Size", "Medium Pane Size", "Large Pane Size"})
                v.push_back({T::RadioButton, 1040, QString(), QString::fromLatin1(t)});
        } else {
            v.push_back({T::Button, 1037, QStringLiteral("Reload")});
            v.push_back({T::CheckBox, 1040, QStringLiteral("Filter")});
            v.push_back({T::Button, 1038, QStringLiteral("Save Layout")});
            for (const char* t : {"Size 1", "Size 2", "Size 3"})
                v.push_back({T::RadioButton, 1039, QString(), QString::fromLatin1(t)});
        }
        break;
    }
    }
    return v;
}

void fill(CommandBar* bar, const QVector<PaneCtl>& ctls) {
    for (const PaneCtl& p : ctls) {
        auto* c = bar->addControl(p.type, p.id, p.caption);
        c->setTooltip(p.tooltip.isEmpty() ? p.caption : p.tooltip);
        c->setStyle(p.style);
        if (p.width) c->setWidth(p.width);
    }
}

}  // namespace

void buildPaneDesign(CommandBars& bars, PaneDesign design) {
    const QVector<PaneCtl> ctls = paneControls(design);
    CommandBar* main = bars.add(QStringLiteral("Menu Bar"), BarTop);
    main->setBarId(1);
    fill(main, ctls);
    CommandBar* floating = bars.add(QStringLiteral("Controls"), BarFloating);
    floating->setBarId(2);
    fill(floating, ctls);
}
