#pragma once
// Drawing host screens on Dataform, and the display set-up.

// Draws the current host screen (every caller passes 0).
void DisplayDataForm(int flag);
// Hides every control of the host screen.
void ClearDataform();
// Empties the current slot's lists and counts and hides its boxes, input fields, error
// panel, panels and popup frame.
void ClearDataScreen();
// Applies the display set-up (fonts, colours, character cell, terminal rows).
void YarSetup();
