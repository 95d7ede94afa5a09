#pragma once
// Helpers shared by the terminal's own sources.
#include <QByteArray>
#include <QFont>

#include "core/ui.h"

class QWidget;
struct FontSpec;

namespace terminal_p {
// A window or control of the program found by its objectName (nullptr when absent).
// The terminal reaches Dataform's members this way so it never has to create them.
QWidget* findNamed(const QString& name);
// The terminal font of a font description (one helper for the whole program).
using ::fontOf;
// Sets the terminal's colours to a style of attrpalette (0 normal, 1 dim, 2 underline,
// 3 reverse): back colour first, then fore colour.
void setStyleColours(int style);
// The text of row r of the screen, cells from column, count characters.
QByteArray rowSpan(int row, int column, int count);
}  // namespace terminal_p
