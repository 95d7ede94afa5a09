#pragma once
// The stored bar designs of Dataform's eight bar managers: the built-in layout and
// action table of FKEYBAR (what it shows until a layout is loaded) and the seven pane
// designs (bar 1 "Menu Bar" docked at the top, and a floating "Controls" bar that
// repeats its controls).
class CommandBars;

// Resets FKEYBAR and gives it the built-in actions and layout: bar 1 the function
// keys (id 1), bar 2 the shifted keys (id 1030), bar 3 the menu (id 1038).
void loadBuiltinFkeyLayout(CommandBars& bars);
void addBuiltinFkeyActions(CommandBars& bars);

enum class PaneDesign { Menubar, Findbar, chartbar, dashkeybar, YarCustBar, yarvendbar, YarProdBar };
void buildPaneDesign(CommandBars& bars, PaneDesign design);

// Bar ids of the built-in layout.
inline constexpr int FunctionKeyBarId = 1;
inline constexpr int ShiftedBarId = 1030;  // IDR_SHIFTED
inline constexpr int MenuBarId = 1038;     // IDR_MENU
