/*
 * Number and text rules shared by byte arrays and QString: templates in the unnamed namespace do
 * the work and the public overloads pick the type. Val reads as far as a number goes and falls
 * back to 0, while IsNumeric and CDblChecked demand that the whole text fits the grammar of
 * decimalForm. The checked conversions round first and test the range afterwards.
 */
#include "core/vb.h"

#include "core/apperror.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// 99 lies above both bases, so one test d < base ends the digits at a letter, at the end of the
// text (-1) and at an 8 in an octal number.
int hexDigit(int c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Reads the characters of a text one at a time, skipping what Val skips. Characters
// outside ASCII read as 0x80, which ends any number.
template <typename S>
class ValScanner {
public:
    // Skipping here and after each step keeps pos on a character that counts or at the end, so
    // peek never has to skip.
    explicit ValScanner(const S& s) : text(s) { skip(); }
    int peek() const { return pos < text.size() ? code(text[pos]) : -1; }
    // Looks one character further without moving, so "& H1F" is recognised as hex before anything
    // is consumed.
    int peekAfter() const {
        qsizetype p = pos + 1;
        while (p < text.size() && skippable(code(text[p]))) ++p;
        return p < text.size() ? code(text[p]) : -1;
    }
    void next() {
        ++pos;
        skip();
    }

private:
    // The cast keeps bytes from 128 up from turning negative where char is signed, which could be
    // mistaken for the -1 that peek gives at the end.
    static int code(char c) { return static_cast<unsigned char>(c) < 128 ? int(c) : 0x80; }
    static int code(QChar c) { return c.unicode() < 128 ? int(c.unicode()) : 0x80; }
    static bool skippable(int c) { return c == ' ' || c == '\t' || c == '\n'; }
    void skip() {
        while (pos < text.size() && skippable(code(text[pos]))) ++pos;
    }
    // Only a reference: the text must outlive the scanner.
    const S& text;
    qsizetype pos = 0;
};

// Collects the accepted characters in num and lets strtod convert them. As the scanner drops
// blanks, "- 1 2.5" is collected as "-12.5".
template <typename S>
double valOf(const S& s) {
    ValScanner<S> in(s);
    if (in.peek() == '&') {
        const int kind = in.peekAfter();
        const int base = (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
        if (base == 0) return 0;
        in.next();
        in.next();
        // Up to eight digits; four or fewer are a 16-bit value, more a 32-bit one,
        // both read as signed (&HFFFF is -1).
        long long v = 0;
        int digits = 0;
        for (int d = hexDigit(in.peek()); d < base && digits < 11; d = hexDigit(in.peek())) {
            v = v * base + d;
            ++digits;
            in.next();
        }
        // &H8000 has four digits, so 32768 becomes -32768; &H00008000 has eight and stays 32768.
        // &HFFFFFFFF becomes -1 through the second branch.
        if (base == 16 && digits <= 4 && v > 0x7FFF) v -= 0x10000;
        else if (v > 0x7FFFFFFFLL && v <= 0xFFFFFFFFLL) v -= 0x100000000LL;
        return double(v);
    }
    std::string num;
    if (in.peek() == '+' || in.peek() == '-') {
        num.push_back(char(in.peek()));
        in.next();
    }
    bool digits = false;
    for (; isDigit(in.peek()); in.next()) num.push_back(char(in.peek())), digits = true;
    if (in.peek() == '.') {
        num.push_back('.');
        in.next();
        for (; isDigit(in.peek()); in.next()) num.push_back(char(in.peek())), digits = true;
    }
    // A lone sign or point ends here, so strtod gets at least one digit.
    if (!digits) return 0;
    const int e = in.peek();
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        in.next();
        // The exponent is built apart with "e" for any of the four letters, since strtod does not
        // know D. It joins num only when it has a digit: "12e+" is 12, "1D3" is 1000.
        std::string ex = "e";
        if (in.peek() == '+' || in.peek() == '-') {
            ex.push_back(char(in.peek()));
            in.next();
        }
        bool exdigits = false;
        for (; isDigit(in.peek()) && ex.size() < 12; in.next()) ex.push_back(char(in.peek())), exdigits = true;
        if (exdigits) num += ex;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// The decimal grammar of IsNumeric on an already trimmed text.
bool decimalForm(const QString& t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Reading past the end gives 0, which matches no test below, so the steps need no length
    // checks of their own.
    auto at = [&](qsizetype k) { return k < n ? t[k].unicode() : char16_t(0); };
    if (at(i) == u'+' || at(i) == u'-') ++i;
    bool digits = false;
    while (isDigit(at(i))) ++i, digits = true;
    if (at(i) == u'.') {
        ++i;
        while (isDigit(at(i))) ++i, digits = true;
    }
    if (!digits) return false;
    if (at(i) == u'e' || at(i) == u'E' || at(i) == u'd' || at(i) == u'D') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-') ++i;
        if (!isDigit(at(i))) return false;
        while (isDigit(at(i))) ++i;
    }
    // Anything left over fails the text: "1,000" stops at the comma with i = 1 and n = 5.
    return i == n;
}

template <typename S>
S midOf(const S& s, int start, int length) {
    if (start < 1) throw AppError(errnum::InvalidArgument);
    const qsizetype from = start - 1;
    // A start beyond the text gives an empty result, not an error; only a start below 1 throws.
    if (from >= s.size()) return S();
    return length < 0 ? s.mid(from) : s.mid(from, length);
}

template <typename S>
int instrOf(int start, const S& s, const S& find) {
    if (start < 1) throw AppError(errnum::InvalidArgument);
    // Comes before the test for an empty find, so an empty s gives 0 even when find is empty too.
    if (s.isEmpty() || start > s.size()) return 0;
    if (find.isEmpty()) return start;
    // Qt counts from 0, hence the shift both ways: looking for "b" in "abab" from 3 searches from
    // index 2, hits index 3 and returns 4.
    const qsizetype at = s.indexOf(find, start - 1);
    return at < 0 ? 0 : int(at + 1);
}

template <typename S>
S trimBlanksOf(const S& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
}
}  // namespace

double Val(const QByteArray& s) { return valOf(s); }
double Val(const QString& s) { return valOf(s); }

namespace {
// The value of an already trimmed decimal text; nullopt when it is not one, infinity
// when it lies beyond the double range.
std::optional<double> decimalValue(const QString& t) {
    if (!decimalForm(t)) return std::nullopt;
    // Nothing is lost in Latin-1, as decimalForm lets only ASCII through.
    QByteArray ascii = t.toLatin1();
    for (char& c : ascii)
        if (c == 'd' || c == 'D') c = 'e';
    return std::strtod(ascii.constData(), nullptr);
}
}  // namespace

bool IsNumeric(const QString& s) {
    // trimmed() removes tabs and line ends too, unlike TrimBlanks, which takes off spaces alone.
    const auto v = decimalValue(s.trimmed());
    return v && std::isfinite(*v);
}

double CDblChecked(const QString& s) {
    const auto v = decimalValue(s.trimmed());
    if (!v) throw AppError(errnum::TypeMismatch);
    if (!std::isfinite(*v)) throw AppError(errnum::Overflow);
    return *v;
}

// Works from the floor, so negative values need no case of their own: -2.5 has low -3 and diff
// 0.5; -3 is odd, so the result is -2.
double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    const double low = std::floor(v);
    const double diff = v - low;
    if (diff < 0.5) return low;
    if (diff > 0.5) return low + 1;
    return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

int16_t CIntChecked(double v) {
    const double r = RoundHalfEven(v);
    // The negated test also rejects NaN, which RoundHalfEven passes through. Rounding comes first,
    // so -32768.5 gives -32768 and is accepted, while 32767.5 gives 32768 and overflows.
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
QByteArray TrimBlanks(const QByteArray& s) { return trimBlanksOf(s); }
QString TrimBlanks(const QString& s) { return trimBlanksOf(s); }

QString DateText(const QDateTime& t) { return t.toString(QStringLiteral("M/d/yyyy")); }
QString TimeText(const QDateTime& t) { return t.toString(QStringLiteral("h:mm:ss AP")); }

// Pieces 0 to 8 exist for any text, so a caller can index them without checking. "a,b" gives ten
// pieces, the last eight empty.
QList<QByteArray> SplitFields(const QByteArray& text) { return QByteArray(text + ",,,,,,,,").split(','); }
