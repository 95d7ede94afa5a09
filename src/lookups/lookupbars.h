#pragma once
// The lookup panes' command bars: their commands (clear, reload, toggles, layout save,
// size presets), keys (Tab between search boxes, Enter in the product bar's customer
// box), search-box changes (the row filters) and the boxes' resizes (the grids' fit).
class CommandBar;
class CommandBarControl;
class Dataform;

void YarProdBar_Execute(CommandBarControl* control);
void YarCustBar_Execute(CommandBarControl* control);
void yarvendbar_Execute(CommandBarControl* control);

// keyCode: the Windows key code (left as it is); shift is not used.
void YarProdBar_KeyDown(CommandBar* bar, int& keyCode, int shift);
void YarCustBar_KeyDown(CommandBar* bar, int& keyCode, int shift);
void yarvendbar_KeyDown(CommandBar* bar, int& keyCode, int shift);

// code: the control's notification code; only an edit box's change (768) is acted on.
void yarprodbar_controlnotify(CommandBarControl* control, int code);
void dataform_yarcustbar_controlnotify(CommandBarControl* control, int code);
void yarvendbar_controlnotify(CommandBarControl* control, int code);

void YarProdBox_Resize();
void yarcustbox_Resize();
void yarvendbox_Resize();

// Connects the three bars' events and the three boxes' resizes of the window.
void connectLookupBars(Dataform& d);
