#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct TerminalState {
    // 1 while Wyse line-drawing graphics are on (ESC "H" STX .. ESC "H" ETX).
    int graphicsmode = 0;
    // The terminal cursor when the right-button selection began; put back after each
    // repaint of the selection and by the Copy command.
    int savedcol = 0;
    int savedrow = 0;
    // The pass-through print capture (printing/printtransparent are in AppState).
    QByteArray printbuffer;
    // The last path or address the host asked to open.
    QByteArray commandarg;
};
