/*
 * Reads users.txt into four lists, one for each kind of line, and answers lookups by scanning them
 * in file order. load() has to run first; on an empty table every lookup finds nothing. Where two
 * lines share a name, the first one decides. The find methods return pointers into the operator
 * list, which hold only while the table exists and load() is not called again.
 */
#include "usertable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kezhost {

// Appends to the lists and stops at the first line it cannot read; entries from earlier lines stay
// in the table.
bool UserTable::load(const QString& dataDir, QString* error) {
    QFile f(QDir(dataDir).absoluteFilePath(QStringLiteral("users.txt")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    if (f.size() > (1 << 20)) {
        *error = QStringLiteral("%1 is too large").arg(f.fileName());
        return false;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int ln = 0;
    while (!f.atEnd()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++ln;
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList w = line.split(blanks);
        auto bad = [&] {
            *error = QStringLiteral("%1:%2: cannot read this line").arg(f.fileName()).arg(ln);
            return false;
        };
        if (w[0] == QLatin1String("user") && w.size() == 3) {
            m_users.append({w[1], w[2]});
        } else if (w[0] == QLatin1String("account") && w.size() == 3 &&
                   (w[2] == QLatin1String("code") || w[2] == QLatin1String("password"))) {
            m_accounts.append({w[1], w[2] == QLatin1String("password")});
        } else if (w[0] == QLatin1String("operator") && w.size() >= 4) {
            // Example: "operator SALES 07 - Front Desk" gives account SALES, code 07, an empty
            // password and the name "Front Desk", its words joined again by single spaces.
            const QString pw = w[3] == QLatin1String("-") ? QString() : w[3];
            m_operators.append({w[1], w[2], pw, w.mid(4).join(u' ')});
        } else if (w[0] == QLatin1String("hangup") && w.size() == 3) {
            m_hangups.append({w[1], w[2]});
        } else {
            return bad();
        }
    }
    return true;
}

bool UserTable::checkUser(const QString& user, const QString& password) const {
    for (const User& u : m_users)
        if (u.name.compare(user, Qt::CaseInsensitive) == 0) return u.password == password;
    return false;
}

bool UserTable::hasAccount(const QString& account) const {
    for (const Account& a : m_accounts)
        if (a.name.compare(account, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// False for an unknown account too; hasAccount() tells the two cases apart.
bool UserTable::passwordOnly(const QString& account) const {
    for (const Account& a : m_accounts)
        if (a.name.compare(account, Qt::CaseInsensitive) == 0) return a.passwordOnly;
    return false;
}

const HostOperator* UserTable::findOperator(const QString& account, const QString& code) const {
    for (const HostOperator& o : m_operators)
        if (o.account.compare(account, Qt::CaseInsensitive) == 0 && o.code.compare(code, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Operators without a password are passed over, so an empty entry does not match the first of
// them.
const HostOperator* UserTable::findByPassword(const QString& account, const QString& password) const {
    for (const HostOperator& o : m_operators)
        if (o.account.compare(account, Qt::CaseInsensitive) == 0 && !o.password.isEmpty() && o.password == password)
            return &o;
    return nullptr;
}

// Keeps no count of logins: the answer is the same at every call.
bool UserTable::hangsUp(const QString& account, const QString& code) const {
    for (const QStringList& h : m_hangups)
        if (h[0].compare(account, Qt::CaseInsensitive) == 0 && h[1].compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace kezhost
