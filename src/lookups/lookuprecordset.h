#pragma once
// One lookup query whose rows arrive in the background: open() returns after the
// first pass, the rest comes in batches, and fetchComplete is raised once on the UI
// thread when the result is in. Dropping the object drops its pending batches and
// completion. Tests hand in record sets of their own through the factory.
#include "lookups/lookuprows.h"

#include <QByteArray>
#include <functional>
#include <memory>

struct AppError;

class LookupRecordSet {
public:
    virtual ~LookupRecordSet() = default;
    // Starts the query (on a connection of its own through the file DSN) and waits
    // for its first batch, its completion or its failure. Throws AppError when the
    // connection or the query fails before any row came.
    virtual void open(const QByteArray& sql) = 0;

    LookupRows rows;
    bool complete = false;
    // Raised once, later, through the event loop: error is null for a whole result.
    std::function<void(const AppError* error)> fetchComplete;
};

using LookupRecordSetFactory = std::function<std::unique_ptr<LookupRecordSet>()>;
// A new record set: the factory's, else one over ODBC.
std::unique_ptr<LookupRecordSet> newLookupRecordSet();
// Tests' seam; nullptr restores the ODBC record sets.
void setLookupRecordSetFactory(LookupRecordSetFactory factory);
