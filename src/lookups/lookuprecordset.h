#pragma once
// One lookup query whose rows arrive in the background: open() returns after the
// first pass, the rest comes in batches, and fetchComplete is raised once, later,
// through the event loop. Dropping the object drops its pending batches and its
// completion. Tests hand in record sets of their own through the factory.
#include "platform/odbc/asyncrecordset.h"

#include <QByteArray>
#include <QList>
#include <QVector>
#include <functional>
#include <memory>

struct AppError;

class LookupRecordSet {
public:
    virtual ~LookupRecordSet() = default;
    // Starts the query (on a connection of its own through the file DSN) and waits
    // for its first batch, its completion or its failure. Throws AppError when the
    // connection or the query fails before any row came. params are bound in order to
    // the query's `?` markers (Windows-1252 texts).
    virtual void open(const QByteArray& sql, const QList<QByteArray>& params = {}) = 0;
    // The rows fetched so far (Windows-1252 cells with null flags) and the fields as
    // the driver described them.
    virtual const RowStore& rows() const = 0;
    virtual const QVector<OdbcColumn>& fields() const = 0;
    int recordCount() const { return rows().rowCount(); }

    // Raised once, later, through the event loop: error is null for a whole result.
    std::function<void(const AppError* error)> fetchComplete;
};

using LookupRecordSetFactory = std::function<std::unique_ptr<LookupRecordSet>()>;
// A new record set: the factory's, else one over ODBC.
std::unique_ptr<LookupRecordSet> newLookupRecordSet();
// Tests' seam; nullptr restores the ODBC record sets.
void setLookupRecordSetFactory(LookupRecordSetFactory factory);
