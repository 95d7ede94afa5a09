#pragma once
// The catalogued subroutines of the test host: handlers over the account's data.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kezhost::gateway {

class Account;

enum class CallResult { Ok, NotCatalogued, ArgCount, Failed };

// Runs the subroutine on args (as many as the caller sent; the handler fills the
// result arguments). *message says why on Failed.
CallResult callSubroutine(const Account& account, const QByteArray& name, QList<QByteArray>& args,
                          QString* message);

} // namespace kezhost::gateway
