#pragma once
// What a lookup grid cell holds: a currency number (fixed point, four decimals) or
// text, and its tag "name|scale|code|customer".
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Fixed point with four decimal places: 12.5 is 125000.
using Currency = int64_t;
inline constexpr Currency CurrencyUnit = 10000;

// The text's leading decimal number (blanks skipped, "." the decimal point, an
// exponent taken), rounded half to even to four decimals; 0 when it does not begin
// with a number. Beyond the currency range: AppError 6.
Currency currencyOf(std::string_view text);
// The number's own text: "-12.5", "0.5", "120".
std::string currencyText(Currency v);
// currencyOf without the throw: nullopt beyond the currency range.
std::optional<Currency> currencyInRange(std::string_view text);
// The number with exactly `decimals` places, a leading zero and the locale's digit
// grouping and negative form (whatever characters the locale writes them with).
QString currencyCaption(Currency v, int decimals);

// ODBC's date types (SQL_TYPE_DATE, SQL_DATE): the field is date-typed.
bool isDateType(int sqlType);
// The text read as a date: M/d/yyyy (leading zeros allowed) or ISO yyyy-mm-dd, either
// followed by a time hh:mm[:ss] after a blank (or "T" in ISO). The serial day number:
// whole days since 30 December 1899, the time as a fraction. nullopt: no date.
std::optional<Currency> dateSerial(std::string_view text);
// A date-typed field's value as the grids show it: M/d/yyyy (the time, when not
// midnight, after a blank as h:mm:ss AM/PM); a text that is no date stays as it is.
QByteArray dateCellText(std::string_view text);

// A cell's tag.
struct LookupItemTag {
    QByteArray name;
    QByteArray scale;  // blanks trimmed
    QByteArray code;
    QByteArray customer;
    static LookupItemTag parse(const QByteArray& tag);
    // Computed cells' form: name|scale|code|customer.
    QByteArray computedText() const;
};
// The tag of an ordinary cell: name, "|", a blank and the scale digit.
QByteArray ordinaryTag(const QByteArray& name, int scale);

// The field names of the computed cells and the catalogue marker.
bool isComputedName(std::string_view name);
inline constexpr char CalcPrice[] = "CalcPrice";
inline constexpr char CalcGP[] = "CalcGP";
inline constexpr char CustItem[] = "CustItem";
inline constexpr char ProductCatalog[] = "ProductCatalog";
inline constexpr char Unpriced[] = "****";
inline constexpr char ClickForPrice[] = "Click for Price";
