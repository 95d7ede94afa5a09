/*
 * Works out the order in which stored rows appear when sorted by one field, without moving the
 * rows: the result is a list of row numbers. sortedRows parses the sort text, finds the field,
 * builds one key per row according to the field's SQL type and stable-sorts the row numbers by
 * those keys. The keys are made once up front, so comparisons never parse a cell again.
 */
#include "lookups/lookupsort.h"

#include "core/apperror.h"
#include "core/text8bit.h"
#include "lookups/lookupcells.h"
#include "lookups/lookupfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

namespace {

// ODBC SQL types.
constexpr int SqlNumeric = 2, SqlDecimal = 3, SqlInteger = 4, SqlSmallInt = 5, SqlFloat = 6, SqlReal = 7,
              SqlDouble = 8, SqlBigInt = -5, SqlTinyInt = -6, SqlBit = -7;
constexpr int SqlDate = 9, SqlTimestampOld = 11, SqlTypeDate = 91, SqlTypeTimestamp = 93;

// Where a sort text names its field: the name and the direction.
struct SortSpec {
    QString field;
    bool descending = false;
};

// The direction comes off before the brackets: "[Cust No] desc" gives the field Cust No,
// descending. The suffix includes its blank, so a field called just DESC is not taken for a
// direction.
SortSpec parseSortText(const QByteArray& sortText) {
    QByteArray t = sortText.trimmed();
    SortSpec s;
    const QByteArray upper = t.toUpper();
    if (upper.endsWith(" DESC")) {
        s.descending = true;
        t.chop(5);
    } else if (upper.endsWith(" ASC")) {
        t.chop(4);
    }
    t = t.trimmed();
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']')) t = t.mid(1, t.size() - 2);
    s.field = win1252ToString(t);
    return s;
}

}  // namespace

SortKind sortKindOf(int sqlType) {
    switch (sqlType) {
    case SqlNumeric:
    case SqlDecimal:
    case SqlInteger:
    case SqlSmallInt:
    case SqlFloat:
    case SqlReal:
    case SqlDouble:
    case SqlBigInt:
    case SqlTinyInt:
    case SqlBit: return SortKind::Number;
    case SqlDate:
    case SqlTimestampOld:
    case SqlTypeDate:
    case SqlTypeTimestamp: return SortKind::Date;
    default: return SortKind::Text;
    }
}

std::vector<int> storedOrder(int count) {
    std::vector<int> order(size_t(qMax(0, count)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<int> sortedRows(const RowStore& rows, const QVector<OdbcColumn>& fields, int count,
                            const QByteArray& sortText) {
    // Keeps the row numbers within the fetched rows whatever count the caller passes.
    count = qBound(0, count, rows.rowCount());
    std::vector<int> order = storedOrder(count);
    if (sortText.trimmed().isEmpty()) return order;
    const SortSpec wanted = parseSortText(sortText);
    int field = -1;
    // When two fields share a name, the first one is used.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(wanted.field, Qt::CaseInsensitive) == 0) {
            field = i;
            break;
        }
    if (field < 0)
        throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                            "name or ordinal."));
    // One key per row: nulls (and values that are not of the field's kind) before all others.
    std::vector<char> present(size_t(count), 0);
    const SortKind kind = sortKindOf(fields[field].sqlType);
    std::vector<double> numbers;
    std::vector<std::string> texts;
    if (kind == SortKind::Text) texts.resize(size_t(count));
    else numbers.resize(size_t(count));
    // strtod needs a terminating zero, which a cell's view does not promise, so the bytes are
    // copied here first.
    std::string scratch;
    for (int r = 0; r < count; ++r) {
        if (rows.isNull(r, field)) continue;
        const QByteArrayView cell = rows.cell(r, field);
        if (kind == SortKind::Text) {
            texts[size_t(r)].assign(cell.data(), size_t(cell.size()));
            upperCase1252(texts[size_t(r)]);
            present[size_t(r)] = 1;
        } else if (kind == SortKind::Number) {
            scratch.assign(cell.data(), size_t(cell.size()));
            char* end = nullptr;
            const double v = std::strtod(scratch.c_str(), &end);
            // No progress by strtod means no number. NaN is kept out because it would break the
            // ordering the sort relies on.
            if (end != scratch.c_str() && std::isfinite(v)) {
                numbers[size_t(r)] = v;
                present[size_t(r)] = 1;
            }
        } else if (const std::optional<Currency> d = dateSerial(std::string_view(cell.data(), size_t(cell.size())))) {
            numbers[size_t(r)] = double(*d);
            present[size_t(r)] = 1;
        }
    }
    auto less = [&](int x, int y) {
        const char px = present[size_t(x)], py = present[size_t(y)];
        // A missing key sorts before a present one, and two missing keys count as equal.
        if (!px || !py) return px < py;
        if (kind == SortKind::Text) return texts[size_t(x)] < texts[size_t(y)];
        return numbers[size_t(x)] < numbers[size_t(y)];
    };
    // Swapping the arguments, rather than reversing the result, keeps equal rows in stored order;
    // missing keys then come last.
    if (wanted.descending) std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return less(y, x); });
    else std::stable_sort(order.begin(), order.end(), less);
    return order;
}
