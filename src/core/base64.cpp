/*
 * Turns 8-bit text into Base64 and back. Encoding packs three bytes into a 24-bit number and cuts
 * it into four 6-bit digits; decoding first drops blanks and line ends, then rebuilds the number
 * from four digits and reports bad input by throwing AppError. BytesToBase64 leaves the work to
 * Qt.
 */
#include "core/base64.h"

#include "core/apperror.h"

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // No digit has a negative value, so the decoder can test for less than 0.
    return -1;
}
}  // namespace

// The cast keeps bytes above 127 positive. Base64Encode relies on the 0 for empty text when it
// reads past the end of the last group.
int AscOrZero(const QByteArray& text) { return text.isEmpty() ? 0 : static_cast<unsigned char>(text[0]); }

QByteArray Base64Encode(const QByteArray& text) {
    QByteArray out;
    out.reserve((text.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const unsigned n = unsigned(static_cast<unsigned char>(text[i])) << 16 |
                           unsigned(AscOrZero(text.mid(i + 1, 1))) << 8 | unsigned(AscOrZero(text.mid(i + 2, 1)));
        for (int shift = 18; shift >= 0; shift -= 6) out.append(alphabet[(n >> shift) & 63]);
    }
    // Missing bytes were encoded as zeros, so their digits are overwritten here: "M" first gives
    // "TQAA", then "TQ==".
    switch (text.size() % 3) {
    case 1: out[out.size() - 2] = '='; out[out.size() - 1] = '='; break;
    case 2: out[out.size() - 1] = '='; break;
    default: break;
    }
    return out;
}

QByteArray Base64Decode(const QByteArray& text) {
    // Drop CR LF pairs, tabs and blanks; a lone CR or LF stays and is then invalid.
    QByteArray s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\t' || c == ' ') continue;
        s.append(c);
    }
    // Checked after the blanks are gone, so they don't count towards the length. Empty text passes
    // and decodes to empty.
    if (s.size() % 4 != 0)
        throw AppError(errnum::BadBase64Length, QStringLiteral("Bad Base64 string."), QStringLiteral("Base64Decode"));
    QByteArray out;
    out.reserve(s.size() / 4 * 3);
    for (qsizetype g = 0; g < s.size(); g += 4) {
        int count = 3;
        unsigned n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[g + k];
            int v = 0;
            if (c == '=') {
                // Each "=" adds a zero digit and takes one byte off the output: "TQ==" gives n =
                // 0x4D0000 and count 1, so just "M" is appended. Four of them bring count to -1.
                --count;
            } else {
                v = valueOf(c);
                if (v < 0)
                    throw AppError(errnum::BadBase64Char, QStringLiteral("Bad character In Base64 string."),
                                   QStringLiteral("Base64Decode"));
            }
            n = n * 64 + unsigned(v);
        }
        if (count < 0) throw AppError(errnum::InvalidArgument, {}, QStringLiteral("Base64Decode"));
        const char bytes[3] = {char((n >> 16) & 0xFF), char((n >> 8) & 0xFF), char(n & 0xFF)};
        out.append(bytes, count);
    }
    return out;
}

QByteArray BytesToBase64(const QByteArray& bytes) { return bytes.toBase64(); }
