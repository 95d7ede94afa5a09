#pragma once
// The terminal control termwind inside Dataform's terminal box termwindbox.
class QWidget;

// Puts the terminal control (the one instance of termwind(), objectName "termwind")
// into box and returns it. Its properties "Columns" and "Rows" are the column mode
// (80, 100 or 132) and the row count; "FontCharset" is the character set of its font
// (255: the OEM set, drawn through CP437). Setting its font sets the character cell.
QWidget* createTermwind(QWidget* box);
