#pragma once
// The stored bar designs of the seven pane bar managers of Dataform (bar 1 "Menu Bar"
// docked at the top, and a floating "Controls" bar that repeats its controls). FKEYBAR's
// built-in layout is the command bar's own (commandbar/loadmenubars.h).
class CommandBars;

enum class PaneDesign { Menubar, Findbar, chartbar, dashkeybar, YarCustBar, yarvendbar, YarProdBar };
void buildPaneDesign(CommandBars& bars, PaneDesign design);

