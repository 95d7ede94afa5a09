#pragma once
// Check marks of FKEYBAR's option commands. An option keeps its state in the check mark
// of its menu item: the first control with the command's id on the third bar (the menu)
// or in its popups, in bar order. Every reader and writer of those marks goes through here.
class CommandBars;
class CommandBarControl;
class QCheckBox;

// The main child window's FKEYBAR (found by name), nullptr while there is none.
CommandBars* fkeybar();

// The option item with the id on the third bar of `bars` or its popups; nullptr when none.
CommandBarControl* menuCommand(const CommandBars& bars, int id);
// The same on FKEYBAR; nullptr without the bar or the item.
CommandBarControl* menuCommand(int id);
// The same as menuCommand(bars, id), raising AppError 91 when the item is missing.
CommandBarControl* requireMenuCommand(const CommandBars& bars, int id);

// The item's check mark; false without the bar or the item.
bool commandChecked(int id);
// Sets the item's check mark; false (nothing set) without the bar or the item.
bool setCommandChecked(int id, bool on);

// A settings check box takes 0 (off), 1 (on) or 2 (greyed); any other value raises
// AppError 380 and a missing box AppError 91.
void setCheckValue(QCheckBox* box, int value);
