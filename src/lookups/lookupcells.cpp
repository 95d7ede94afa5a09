/*
 * Converts between the text of field values and what the lookup grids compare and show. Amounts
 * are read digit by digit into Currency integers, so plain decimals never pass through a double;
 * only a text with an exponent does. An amount beyond the range throws AppError 6, which
 * currencyInRange turns into an empty result. Both date functions rest on one strict reader,
 * readDate, so a text that gets a serial number is also one that is shown reformatted. Tags are
 * built and taken apart here as well; no state is kept between calls.
 */
#include "lookups/lookupcells.h"

#include "core/apperror.h"
#include "core/vb.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace {
constexpr Currency CurrencyMax = INT64_MAX;

[[noreturn]] void overflow() { throw AppError(6, QStringLiteral("Overflow")); }
}  // namespace

Currency currencyOf(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < t.size() && t[i] == '.') {
        fracStart = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        fracEnd = i;
    }
    // No digit on either side of the point, as in "-", "." or "abc", counts as zero and not as an
    // error.
    if (intEnd == intStart && fracEnd == fracStart) return 0;
    // An exponent: through a double (the text is then no exact decimal anyway).
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        // Without a digit after the "e" there is no exponent: "12e" or "12ex" falls through and
        // reads as plain 12.
        if (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
            const double d = std::strtod(std::string(t.substr(intStart, j - intStart)).c_str(), nullptr) * 1e4;
            // The limit lies just under INT64_MAX (about 9.223e18), so the cast below cannot
            // overflow. "1e15" becomes 1e19 ten-thousandths and throws, as does an exponent that
            // gives infinity.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) overflow();
            const Currency v = Currency(RoundHalfEven(d));
            return negative ? -v : v;
        }
    }
    Currency v = 0;
    for (size_t k = intStart; k < intEnd; ++k) {
        // Tested before multiplying, because signed overflow is undefined: up to this bound v * 10
        // + 9 still fits.
        if (v > (CurrencyMax - 9) / 10) overflow();
        v = v * 10 + (t[k] - '0');
    }
    if (v > CurrencyMax / CurrencyUnit) overflow();
    v *= CurrencyUnit;
    Currency frac = 0;
    size_t k = fracStart;
    // Missing places count as zeros: ".5" gives 5000, ".05" gives 500.
    for (int place = 0; place < 4; ++place) frac = frac * 10 + (k < fracEnd ? t[k++] - '0' : 0);
    // Half to even on what is beyond the fourth place.
    if (k < fracEnd) {
        const int next = t[k] - '0';
        bool rest = false;
        for (size_t m = k + 1; m < fracEnd; ++m) rest |= t[m] != '0';
        // A tie goes to the even neighbour: 0.00005 gives 0, 0.00015 gives 2, but 0.000051 gives 1
        // because of the digit after the 5. From 0.99995 frac becomes 10000, and the addition
        // below carries it into the whole part as 1.
        if (next > 5 || (next == 5 && (rest || (frac % 2) == 1))) ++frac;
    }
    // The whole part alone may fit and the sum not: the largest amount is 922337203685477.5807.
    if (v > CurrencyMax - frac) overflow();
    v += frac;
    return negative ? -v : v;
}

std::string currencyText(Currency v) {
    const bool negative = v < 0;
    // Negated as unsigned, since the smallest int64_t has no positive counterpart.
    const uint64_t a = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    std::string s = std::to_string(a / CurrencyUnit);
    uint64_t frac = a % CurrencyUnit;
    if (frac) {
        // Adding 10000 keeps the leading zeros: 500 becomes "10500", then "0500", and "05" once
        // the trailing zeros go.
        std::string f = std::to_string(frac + CurrencyUnit).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += '.';
        s += f;
    }
    return negative ? '-' + s : s;
}

std::optional<Currency> currencyInRange(std::string_view text) {
    try {
        return currencyOf(text);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

QString currencyCaption(Currency v, int decimals) {
    // A double carries 15 to 17 significant digits, so a very large amount may show rounded last
    // places.
    const double d = double(v) / double(CurrencyUnit);
    return QLocale().toString(d, 'f', decimals);
}

LookupItemTag LookupItemTag::parse(const QByteArray& tag) {
    LookupItemTag t;
    // value() gives an empty array for a part that is not there, so a short tag parses without a
    // check.
    const QList<QByteArray> parts = tag.split('|');
    t.name = parts.value(0);
    t.scale = TrimBlanks(parts.value(1));
    t.code = parts.value(2);
    // The customer is the rest, bars included.
    int bars = 0;
    qsizetype i = 0;
    for (; i < tag.size() && bars < 3; ++i)
        if (tag[i] == '|') ++bars;
    // i now stands just past the third bar: "CalcPrice|2|A|X|Y" gives the customer "X|Y".
    t.customer = bars == 3 ? tag.mid(i) : QByteArray();
    return t;
}

QByteArray LookupItemTag::computedText() const { return name + '|' + scale + '|' + code + '|' + customer; }

// parse trims the blank again, so "Price| 2" gives the scale "2" with code and customer empty.
QByteArray ordinaryTag(const QByteArray& name, int scale) { return name + "| " + QByteArray::number(scale); }

bool isComputedName(std::string_view n) { return n == CalcPrice || n == CalcGP || n == CustItem; }

bool isDateType(int sqlType) { return sqlType == 91 || sqlType == 9; }

namespace {
// Reads 1 to maxDigits digits at i.
bool digits(std::string_view t, size_t& i, size_t maxDigits, int& out) {
    // i stays put when no digit is found. Callers ask for at most nine digits, which an int holds.
    const size_t start = i;
    out = 0;
    while (i < t.size() && i - start < maxDigits && t[i] >= '0' && t[i] <= '9') out = out * 10 + (t[i++] - '0');
    return i > start;
}

struct DateParts {
    QDate date;
    int seconds = 0;  // since midnight
};

std::optional<DateParts> readDate(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    int a = 0, b = 0, c = 0;
    const size_t start = i;
    if (!digits(t, i, 4, a)) return std::nullopt;
    // Exactly four digits and a "-" choose the ISO order; otherwise the first number is the month.
    const bool iso = i - start == 4 && i < t.size() && t[i] == '-';
    const char sep = iso ? '-' : '/';
    if (i >= t.size() || t[i] != sep) return std::nullopt;
    ++i;
    if (!digits(t, i, 2, b) || i >= t.size() || t[i] != sep) return std::nullopt;
    ++i;
    const size_t yearStart = i;
    // The slash form needs a four-digit year: "1/5/24" is no date.
    if (!digits(t, i, iso ? 2 : 4, c) || (!iso && i - yearStart != 4)) return std::nullopt;
    DateParts p;
    p.date = iso ? QDate(a, b, c) : QDate(c, a, b);
    if (!p.date.isValid()) return std::nullopt;
    // The time is tried on a copy of the position. If it does not parse, i stays at the blank and
    // the check for leftovers decides, so a trailing blank is accepted.
    if (i < t.size() && (t[i] == ' ' || (iso && t[i] == 'T'))) {
        size_t j = i + 1;
        int h = 0, m = 0, sec = 0;
        if (digits(t, j, 2, h) && j < t.size() && t[j] == ':' && digits(t, ++j, 2, m)) {
            if (j < t.size() && t[j] == ':' && !digits(t, ++j, 2, sec)) return std::nullopt;
            // Fractions of a second are dropped.
            if (j < t.size() && t[j] == '.') {
                int ignored = 0;
                ++j;
                digits(t, j, 9, ignored);
            }
            if (h > 23 || m > 59 || sec > 59) return std::nullopt;
            p.seconds = h * 3600 + m * 60 + sec;
            i = j;
        }
    }
    while (i < t.size() && t[i] == ' ') ++i;
    // Anything left over rejects the whole text, an AM or PM mark included.
    if (i != t.size()) return std::nullopt;
    return p;
}
}  // namespace

std::optional<Currency> dateSerial(std::string_view text) {
    const std::optional<DateParts> p = readDate(text);
    if (!p) return std::nullopt;
    static const QDate epoch(1899, 12, 30);
    // The time of day in ten-thousandths of a day, half to even.
    const Currency fraction = Currency(RoundHalfEven(double(p->seconds) * double(CurrencyUnit) / 86400.0));
    // "1/1/1900 12:00" is day 2 plus 43200 seconds, so 20000 + 5000 = 25000, or 2.5. One unit is
    // 8.64 seconds; times closer together than that can share a serial.
    return Currency(epoch.daysTo(p->date)) * CurrencyUnit + fraction;
}

QByteArray dateCellText(std::string_view text) {
    const std::optional<DateParts> p = readDate(text);
    if (!p) return QByteArray(text.data(), qsizetype(text.size()));
    QString s = p->date.toString(QStringLiteral("M/d/yyyy"));
    // 13:05:09 is written as "1:05:09 PM".
    if (p->seconds) s += u' ' + QTime(0, 0).addSecs(p->seconds).toString(QStringLiteral("h:mm:ss AP"));
    return s.toLatin1();
}
