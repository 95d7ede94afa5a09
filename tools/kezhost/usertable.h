#pragma once
// The host's users, Kez accounts and operators, read from <data>/users.txt:
//   user NAME PASSWORD                        operating-system login
//   account NAME code|password                how the account asks for the operator
//   operator ACCOUNT CODE PASSWORD NAME...    an operator of an account ("-" = no password)
//   hangup ACCOUNT CODE                       the host drops the link right after this
//                                             operator's first login of the host's run
// Names compare without case, passwords exactly.

#include <QString>
#include <QStringList>
#include <QVector>

namespace kezhost {

struct HostOperator {
    QString account, code, password, name;
};

class UserTable {
public:
    bool load(const QString& dataDir, QString* error);

    bool checkUser(const QString& user, const QString& password) const;
    bool hasAccount(const QString& account) const;
    // True when the account asks "ENTER PASSWORD" rather than "OPERATOR CODE".
    bool passwordOnly(const QString& account) const;
    const HostOperator* findOperator(const QString& account, const QString& code) const;
    const HostOperator* findByPassword(const QString& account, const QString& password) const;
    // True when the host hangs up after this operator's login (a "hangup" line).
    bool hangsUp(const QString& account, const QString& code) const;

private:
    struct User { QString name, password; };
    struct Account { QString name; bool passwordOnly = false; };
    QVector<User> m_users;
    QVector<Account> m_accounts;
    QVector<HostOperator> m_operators;
    QVector<QStringList> m_hangups;   // {account, code}
};

} // namespace kezhost
