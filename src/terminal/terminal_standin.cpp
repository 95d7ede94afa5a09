// Stand-in until the terminal is built.
#include "terminal/terminal.h"

void wy60emulator() {}
void DisplayTerm(const QByteArray&) {}
void GetTerm(QByteArray& text) { text.clear(); }
void FunctionKeyPressed(int) {}
