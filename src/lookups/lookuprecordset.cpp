/*
 * Makes the record sets the lookups query through: from an installed factory if there is one,
 * otherwise a wrapper around AsyncRecordSet. The wrapper converts the query and its parameters
 * from Windows-1252, takes the login from the shared state at each open, and turns the worker's
 * status into one fetchComplete call.
 */
#include "lookups/lookuprecordset.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/text8bit.h"

namespace {

LookupRecordSetFactory& factory() {
    static LookupRecordSetFactory f;
    return f;
}

// A query over the file DSN with the database user, on the ODBC worker.
class OdbcLookupRecordSet : public LookupRecordSet {
public:
    OdbcLookupRecordSet() {
        QObject::connect(&rs, &AsyncRecordSet::fetchComplete, &rs,
                         [this](int status, int number, const QString& text) {
                             // The callback is optional, and calling an empty std::function would
                             // throw.
                             if (!fetchComplete) return;
                             if (status == AsyncRecordSet::StatusOK) {
                                 fetchComplete(nullptr);
                             } else {
                                 // The error lives on this stack frame, so a handler that needs it
                                 // later must copy it.
                                 const AppError error(number, text);
                                 fetchComplete(&error);
                             }
                         });
    }
    void open(const QByteArray& sql, const QList<QByteArray>& params) override {
        const EMULMAIN& e = emul();
        QVariantList bound;
        for (const QByteArray& p : params) bound << win1252ToString(p);
        rs.open(OdbcLogin{e.dsnfile, e.odbcuser, e.odbcpassword}, win1252ToString(sql), bound);
    }
    const RowStore& rows() const override { return rs.rows(); }
    const QVector<OdbcColumn>& fields() const override { return rs.columns(); }

private:
    AsyncRecordSet rs;
};

}  // namespace

std::unique_ptr<LookupRecordSet> newLookupRecordSet() {
    if (factory()) return factory()();
    return std::make_unique<OdbcLookupRecordSet>();
}

void setLookupRecordSetFactory(LookupRecordSetFactory f) { factory() = std::move(f); }
