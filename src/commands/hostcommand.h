#pragma once
// The pieces of a host command (ESC "H" EOT letter ...) that every command reads the
// same way. Positions count from 1 over the whole token: 1 ESC, 2 "H", 3 EOT, 4 the
// letter, 5 the sub-letter, 6 on the arguments.
#include <QByteArray>
#include <QList>
#include <cstdint>

inline constexpr char EOTChar = 4;

// The command's text argument from position start (6, or 5 for J): up to the first EOT
// at or after start; when there is none, or it stands right at start, up to the end of
// the token less its last character. A token that ends before start has no argument:
// AppError 5.
QByteArray commandText(const QByteArray& token, int start = 6);

// A field read as a number: its leading decimal number (blanks ignored), 0 when there
// is none, as a 16-bit integer with halves to the even neighbour (AppError 6 beyond).
int16_t fieldNumber(const QByteArray& field);

// The single character at position pos read as a digit; anything else (nothing at all
// included) is a type mismatch (AppError 13).
int commandDigit(const QByteArray& token, int pos);

// Where the host puts a panel: four 3-character fields from position 6, in character
// cells of the application window.
struct PanelPlacement {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
};
PanelPlacement panelPlacement(const QByteArray& token);

// The help text of a C (from 18) or H (from 6) command: the token from start to its
// end, a last EOT dropped and the rest trimmed of blanks.
QByteArray helpText(const QByteArray& token, int start);
// The context-help rule: lines end at LF; a line is the text before the LF less its
// last two characters; a LF at positions 1 to 4 adds nothing; the text behind each LF
// is cut to 999 characters; text after the last LF is not shown.
QList<QByteArray> contextHelpLines(QByteArray text);
// The help-window rule: every LF ends an entry of the text before it less two
// characters (an empty entry for a LF at position 3). A LF at position 1 or 2 has no
// such text and gives an empty entry; a text without any LF is one entry as it stands.
QList<QByteArray> helpWindowLines(QByteArray text);
