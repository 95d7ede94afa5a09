#include "lookups/lookuprecordset.h"

#include "app/apperror.h"

namespace {
LookupRecordSetFactory& factory() {
    static LookupRecordSetFactory f;
    return f;
}
}  // namespace

std::unique_ptr<LookupRecordSet> newLookupRecordSet() {
    if (factory()) return factory()();
    throw AppError(91, QStringLiteral("No ODBC record set"));
}

void setLookupRecordSetFactory(LookupRecordSetFactory f) { factory() = std::move(f); }
