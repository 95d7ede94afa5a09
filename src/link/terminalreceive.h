#pragma once
// The receive pipeline: processes the host text waiting in receivebuffer.
#include <QByteArray>

void terminalreceive();

// The grid-cell store gridcells: the most cells it holds, and the one way cells get
// into it (the pipeline's ESC "HL" and the screen model's "L" items). A cell already
// there is always replaced; a new one is refused (false) when the store is full. The
// store is emptied with the host screen it belongs to (clearGridCells).
inline constexpr qsizetype MaxGridCells = 200000;
bool storeGridCell(const QByteArray& key, const QByteArray& text);
void clearGridCells();
// The number of the pipeline call now running (each call counts one more), 0 while
// none runs. Lets a step tell whether two events fall in the same hand-over.
unsigned long long receiveCallNumber();
