#pragma once
// The sort order of a lookup record set: a stable permutation of its stored rows by one
// field's typed value (numbers by value, dates by day, text without regard to case;
// nulls first), as a record set's sort text names it.
#include "platform/odbc/asyncrecordset.h"

#include <QByteArray>
#include <QVector>
#include <vector>

// The kind of value a field's ODBC SQL type holds.
enum class SortKind { Text, Number, Date };
SortKind sortKindOf(int sqlType);

// The first `count` rows in the order sortText asks for: "Field", "Field ASC" or
// "Field DESC" (the field named without case, brackets allowed). Rows that compare
// equal keep their stored order. An empty sort text keeps the stored order. A field
// the set lacks is AppError 3265.
std::vector<int> sortedRows(const RowStore& rows, const QVector<OdbcColumn>& fields, int count,
                            const QByteArray& sortText);
// 0 .. count-1.
std::vector<int> storedOrder(int count);
