#pragma once
// Terminal emulation: the Wyse 60 interpreter and the only ways the rest of the
// program writes and reads the terminal.
#include <QByteArray>

// Interprets the token in worktext and writes it to the terminal control.
void wy60emulator();
// Writes text (with ANSI sequences) at the terminal's cursor.
void DisplayTerm(const QByteArray& text);
// The terminal's whole screen text, rows padded to full width and joined with CR LF.
void GetTerm(QByteArray& text);
// Sends the string of function key n (1..24).
void FunctionKeyPressed(int n);
