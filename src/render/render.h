#pragma once
// Drawing host screens on Dataform, and the display set-up.

// Draws the current host screen slot on the application window: in full, or in place
// when the slot is the one on show (every caller passes 0).
void DisplayDataForm(int flag);
// The in-place update of the slot on show (run by DisplayDataForm).
void UpdateDataForm();
// Finds the boxes of the current slot's line drawing, records them and shows the first
// 50 as shapes behind the labels.
void drawtheboxes();
// The scan of drawtheboxes alone: records slot s's boxes (boxcount, boxused, boxtop,
// boxleft, boxwidth, boxheight); the walks move cursorcol and cursorrow.
void scanBoxes(int s);
// Hides every control of the host screen and puts the input fields out of use.
void ClearDataform();
// Empties the current slot's lists and counts and hides its boxes, input fields, error
// panel, panels and popup frame.
void ClearDataScreen();
// Applies the display set-up (fonts, colours, character cell, terminal rows).
void YarSetup();

// The host screen at the scale in force. The font step: the points taken off the
// samples' sizes (labels, prompts, reverse fields, input fields) at which every shown
// text control shows its whole text in its cells, down to the smallest size.
double hostScreenFontStep();
// Sets fontstep to that step and gives every member of the text pools its font.
void fitHostScreenFont();
// After the application window changed size: every control placed in its cells takes
// its place at the new size, and the font step is fitted again.
void followScreenScale();
