#pragma once
// Host screen protocol and screen model.

// Parses the GUI-mode token in worktext into the screen model.
void guiemulator();
// Disables the input fields and moves them out of sight.
void HideInputFields();
