/*
 * Turns text into numbers, rounds and narrows numbers to integers, and cuts, searches and trims
 * text. The byte and QString forms of Val, Mid and InStr share one template each, so both kinds of
 * text follow the same rules. Text that is no number gives 0, while a start below 1 or a value out
 * of range throws AppError. Nothing keeps state between calls.
 */
#include "app/vb.h"

#include "app/apperror.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
template <typename T>
double valOf(const T& s) {
    // The system's Val ignores blanks, tabs and line feeds anywhere in the number.
    std::string t;
    t.reserve(size_t(s.size()));
    for (auto ch : s) {
        const int c = int(ch);
        if (c == ' ' || c == '\t' || c == '\n') continue;
        // Bytes above 127 come out negative where char is signed, so both ends of the range are
        // tested. Such a character ends the number.
        if (c < 0 || c > 127) break;
        t.push_back(char(c));
    }
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const int base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        long long v = 0;
        size_t i = 2;
        for (; i < t.size() && i < 18; ++i) {
            // 99 lies above both bases, so a character that is no hex digit ends the loop. "&H1F"
            // gives 1, then 1 * 16 + 15 = 31; "&O78" stops at the 8 and gives 7.
            const int d = std::isxdigit(static_cast<unsigned char>(t[i])) ? std::stoi(std::string(1, t[i]), nullptr, 16) : 99;
            if (d >= base) break;
            v = v * base + d;
        }
        return double(v);
    }
    size_t i = 0;
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) num.push_back(t[i++]);
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num.push_back(t[i++]), digits = true;
    if (i < t.size() && t[i] == '.') {
        num.push_back(t[i++]);
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) num.push_back(t[i++]), digits = true;
    }
    if (!digits) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        // The exponent is built apart and joined only if it has digits, so "12e" stays 12. A "d"
        // is rewritten as "e" for strtod: "1 2.5d1x" becomes "12.5e1", which is 125.
        std::string ex = "e";
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ex.push_back(t[j++]);
        bool exdigits = false;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ex.push_back(t[j++]), exdigits = true;
        if (exdigits) num += ex;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    // A number too large for a double, such as "1e999", gives 0 and not infinity.
    return std::isfinite(v) ? v : 0;
}

template <typename S>
S midOf(const S& s, int start, int length) {
    if (start < 1) throw AppError(errnum::InvalidArgument);
    const qsizetype from = start - 1;
    // A start past the end gives an empty text, no error. Mid("abcde", 2, 3) reads from index 1
    // and gives "bcd".
    if (from >= s.size()) return S();
    return length < 0 ? s.mid(from) : s.mid(from, length);
}

template <typename S>
int instrOf(int start, const S& s, const S& find) {
    if (start < 1) throw AppError(errnum::InvalidArgument);
    if (start > s.size()) return find.isEmpty() && start == s.size() + 1 ? 0 : 0;
    if (find.isEmpty()) return start;
    const qsizetype at = s.indexOf(find, start - 1);
    return at < 0 ? 0 : int(at + 1);
}
}  // namespace

double Val(const QByteArray& s) { return valOf(s); }
double Val(const QString& s) {
    QByteArray b;
    b.reserve(s.size());
    // Each character outside ASCII becomes the byte 0x80, at which valOf stops reading.
    for (QChar c : s) b.append(c.unicode() < 128 ? char(c.unicode()) : char(0x80));
    return valOf(b);
}

bool IsNumeric(const QString& s) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    t.toDouble(&ok);
    if (ok) return true;
    // A leading "." or a trailing "." read as numbers too ("5." and ".5").
    return false;
}

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to even

int16_t CIntChecked(double v) {
    const double r = RoundHalfEven(v);
    // The range is tested after rounding: 32767.4 passes as 32767, 32767.5 rounds to 32768 and
    // throws. Written as a negated test, it also throws for NaN.
    if (!(r >= -32768.0 && r <= 32767.0)) throw AppError(errnum::Overflow);
    return int16_t(r);
}

int32_t CLngChecked(double v) {
    const double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw AppError(errnum::Overflow);
    return int32_t(r);
}

QByteArray Mid(const QByteArray& s, int start, int length) { return midOf(s, start, length); }
QString Mid(const QString& s, int start, int length) { return midOf(s, start, length); }
int InStr(int start, const QByteArray& s, const QByteArray& find) { return instrOf(start, s, find); }
int InStr(const QByteArray& s, const QByteArray& find) { return instrOf(1, s, find); }
int InStr(int start, const QString& s, const QString& find) { return instrOf(start, s, find); }
int InStr(const QString& s, const QString& find) { return instrOf(1, s, find); }
QByteArray Left(const QByteArray& s, int n) { return s.left(n < 0 ? 0 : n); }
QByteArray Right(const QByteArray& s, int n) { return s.right(n < 0 ? 0 : n); }

QByteArray TrimBlanks(const QByteArray& s) {
    // b never goes below a, so a text of blanks alone gives an empty one.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.mid(a, b - a);
}

QString TrimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
}
