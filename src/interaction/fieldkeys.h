#pragma once
// The keys of the host input fields: each key of the field editor datainput, the date
// field dateinput, the dashboard input box dashinput, the find box findinput and the
// host grids igrid becomes one answer to the host with exact bytes.
//
// Key codes are Windows virtual-key codes; shift is the state Shift 1, Ctrl 2, Alt 4.
// Character codes are Windows-1252, passed by reference: 0 drops the character, a
// changed code is inserted in its place.
#include <QByteArray>

// datainput
void Datainput_Keydown(int keyCode, int shift);
void DataInput_KeyPress(int& charCode);
void datainput_LostFocus();
void datainput_MouseMove(int button, int shift, int x, int y);
void datainput_MouseUp(int button, int shift, int x, int y);

// The display-text rule on the field editor: an untouched display text is cleared.
void datainputDisplayTextRule();

// dateinput
void Dateinput_Keydown(int keyCode, int shift);
void Dateinput_Keypress(int& charCode);
void Dateinput_Caldateselect();
void dateinput_LostFocus();
void dateinput_MouseMove(int button, int shift, int x, int y);
void dateinput_MouseUp(int button, int shift, int x, int y);

// dashinput and findinput
void Dashinput_Keydown(int keyCode, int shift);
void dashinput_Keypress(int& charCode);
void Findinput_Keydown(int keyCode, int shift);
void findinput_Keypress(int& charCode);

// igrid(index)
void IGRID_Keydown(int index, int keyCode, int shift);
void igrid_Keypress(int index, int& charCode);
void igrid_leavecell(int index);
// The selection event: the grid's current row changed to row (counted from 1).
void igrid_selection(int index, int row);
// The grid's answer text: the current cell's text as the grid shows it (the cell
// editor's text while editing); empty with no current cell.
QByteArray gridAnswerText(int index);

// A picked date as the host takes it: a four-digit year after the first "/" from the
// fourth character on is cut to its last two digits ("12/31/2024" -> "12/31/24").
QByteArray dateYearCut(const QByteArray& date);

// Gives Dataform's four input fields their handlers.
class Dataform;
void connectInputFields(Dataform& form);
