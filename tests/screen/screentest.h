#pragma once
// Shared helpers of the screen tests: a fresh state block in GUI mode with session 1
// linked over loopback to a socket that plays the host, tokens through the parser, and
// the bytes that reached the host.
#include "core/emulmain.h"
#include "support/fixtures.h"
#include "support/loopbackhost.h"

#include <QByteArray>

namespace bytes {
inline const QByteArray ESC("\x1b");
inline const QByteArray SUB("\x1a");
inline const QByteArray EOT("\x04");
inline const QByteArray FMK("\xfe");  // the field mark
inline const QByteArray CRLF("\r\n");
// The Wyse cursor address of a 1-based GUI row and column.
inline QByteArray at(int row, int col) { return ESC + '=' + char(row + 31) + char(col + 31); }
// A host command ESC "H" EOT letter, then the rest.
inline QByteArray cmd(char letter, const QByteArray& rest = {}) { return ESC + "H" + EOT + letter + rest; }
}  // namespace bytes

class ScreenTest : public QorbinTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs one token through guiemulator and returns what it left in worktext.
    QByteArray feed(const QByteArray& token);
    // Runs a token through QPTEvaluations and returns what it left.
    QByteArray command(const QByteArray& token);
    // The bytes that reached the host since the last call (a marker sent after them
    // shows that everything before it has arrived).
    QByteArray sent() { return host.sent(); }
    void clearSent() { host.clearSent(); }
    // Stores one item at row, col of the current slot under mode.
    void store(int mode, int row, int col, const QByteArray& text);

    LoopbackHost host;
};
