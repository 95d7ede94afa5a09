/*
 * Answers subroutine calls by name, using the files of an account as the data. callSubroutine()
 * checks the name and argument count against the account's CATALOG and then picks a handler from a
 * fixed table. A handler reads its inputs from args and writes its reply into the same list, at
 * positions set by the subroutine. It returns false with *message when the call itself fails;
 * refusals that belong to the protocol of a subroutine go into the reply with true. Handlers index
 * args without checking its size, so the count in CATALOG has to fit the positions they use.
 */
#include "gateway/subroutines.h"
#include "gateway/account.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <functional>

namespace kezhost::gateway {

namespace {

// AM separates the attributes of a record and VM the values inside one attribute. The casts give
// them the element type of QByteArray, so searching and splitting work whether char is signed or
// not.
constexpr char AM = char(254);
constexpr char VM = char(253);

using Handler = std::function<bool(const Account&, QList<QByteArray>&, QString*)>;

// Keeps only the first attribute, without surrounding white space.
QByteArray trimmedLine(const QByteArray& dyn) {
    const qsizetype am = dyn.indexOf(AM);
    return (am < 0 ? dyn : dyn.left(am)).trimmed();
}

// n counts from 1, and a position outside the record gives an empty result. Empty attributes keep
// their place in the split, so a gap does not shift the ones after it.
QByteArray attribute(const QByteArray& dyn, int n) {
    const QList<QByteArray> parts = dyn.split(AM);
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QByteArray();
}

bool getVersion(const Account& a, QList<QByteArray>& args, QString*) {
    args[0] = trimmedLine(a.readDynamic("KEZ.CONTROL", "VERSION"));
    return true;
}

bool getRelease(const Account& a, QList<QByteArray>& args, QString*) {
    args[0] = trimmedLine(a.readDynamic("KEZ.CONTROL", "RELEASE"));
    return true;
}

// args[0] names a record in SESSIONS and args[1] receives its non-empty entries joined by "|". An
// invalid name gives an empty reply, not a failure.
bool getSessions(const Account& a, QList<QByteArray>& args, QString*) {
    QByteArray reply;
    if (validRecordId(args[0])) {
        for (const QByteArray& entry : a.readDynamic("SESSIONS", args[0]).split(AM)) {
            if (entry.isEmpty()) continue;
            if (!reply.isEmpty()) reply += '|';
            reply += entry;
        }
    }
    args[1] = reply;
    return true;
}

// Goes through the SESSIONS records until one contains the session named in args[0], removes each
// line with that name from it and stops there. Records without a match are not rewritten.
bool killSession(const Account& a, QList<QByteArray>& args, QString* message) {
    const QByteArray name = args[0];
    const QString dir = a.existingFile("SESSIONS");
    if (dir.isEmpty()) {
        *message = QStringLiteral("SESSIONS file missing");
        return false;
    }
    bool found = false;
    const QStringList users = QDir(dir).entryList(QDir::Files);
    for (const QString& user : users) {
        // The listing yields file names, while readRaw() and writeRaw() are called with record
        // ids.
        const QByteArray id = recordIdOf(user);
        QByteArray raw;
        if (!a.readRaw(dir, id, &raw)) continue;
        QByteArray kept;
        for (const QByteArray& line : raw.split('\n')) {
            if (line.isEmpty()) continue;
            // The name is the first tab-separated field of a line. An empty name matches nothing,
            // so the reply is "not found".
            if (!name.isEmpty() && line.split('\t').value(0) == name) {
                found = true;
                continue;
            }
            kept += line + '\n';
        }
        if (found && !a.writeRaw(dir, id, kept)) {
            *message = QStringLiteral("cannot update SESSIONS");
            return false;
        }
        if (found) break;
    }
    args[1] = "Session " + name + (found ? " ended." : " not found.");
    return true;
}

// Takes the product in args[0] and the customer in args[1], and replies in args[4]; args[3] is
// left alone.
bool pricingCall(const Account& a, QList<QByteArray>& args, QString* message) {
    if (args[2] != "1") {
        *message = QStringLiteral("PRICING.CALL: argument 3 must be 1");
        return false;
    }
    const QByteArray product = args[0];
    const QByteArray customer = args[1];
    const QByteArray rec = validRecordId(product) ? a.readDynamic("PRICES", product) : QByteArray();
    // A record whose attribute 6 is RAW answers attribute 5 as it stands (odd replies).
    if (attribute(rec, 6) == "RAW") {
        args[4] = attribute(rec, 5);
        return true;
    }
    QByteArray price = attribute(rec, 1);
    QByteArray gp = attribute(rec, 2);
    // An unknown product or an invalid id still succeeds, with the reply "$0.00|0|".
    if (rec.isEmpty()) {
        price = "0.00";
        gp = "0";
    }
    QByteArray item;
    // Attributes 3 and 4 are parallel lists. With customers A and B and items X and Y, customer B
    // gets Y. If a customer is listed twice the last entry counts, and value() gives an empty item
    // when the second list is shorter.
    const QList<QByteArray> customers = attribute(rec, 3).split(VM);
    const QList<QByteArray> items = attribute(rec, 4).split(VM);
    for (qsizetype i = 0; i < customers.size(); ++i)
        if (!customer.isEmpty() && customers[i] == customer) item = items.value(i);
    args[4] = "$" + price + "|" + gp + "|" + item;
    return true;
}

bool webEventLogger(const Account& a, QList<QByteArray>& args, QString* message) {
    const QString dir = a.existingFile("WEB.EVENTS");
    if (dir.isEmpty() || !a.appendRaw(dir, "LOG", args[1] + "|" + args[0] + "\n")) {
        *message = QStringLiteral("cannot write WEB.EVENTS");
        return false;
    }
    args[2] = "OK";
    return true;
}

// Decodes the Base64 record args[1] into the record args[2] of the same folder. Problems are
// reported as text in args[3] while the call itself succeeds.
bool imageDecoder(const Account& a, QList<QByteArray>& args, QString*) {
    const QByteArray dirName = args[0];
    const QByteArray tmp = args[1];
    const QByteArray name = args[2];
    const QString dir = a.existingFile("FORM.ARCHIVE," + dirName);
    QByteArray encoded;
    if (dir.isEmpty() || !validRecordId(tmp) || !validRecordId(name) || !a.readRaw(dir, tmp, &encoded)) {
        args[3] = "Unable to open " + tmp + " in FORM.ARCHIVE," + dirName;
        return true;
    }
    // The abort flag turns invalid input into an error; by default Qt skips characters it does not
    // know and returns whatever the rest decodes to.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        args[3] = "Unable to decode " + tmp;
        return true;
    }
    if (!a.writeRaw(dir, name, *decoded)) {
        args[3] = "Unable to write " + name;
        return true;
    }
    // Comes after the write, so a failed decode or write never gets as far as removing the encoded
    // record.
    a.remove(dir, tmp);
    args[3] = trimmedLine(a.readDynamic("KEZ.CONTROL", "DECODER.MESSAGE"));
    return true;
}

// Serves both save subroutines, told apart by the argument count. With 8 arguments the operator is
// args[6] and the reply args[7]; otherwise they are args[4] and args[5].
bool layoutSave(const Account& a, QList<QByteArray>& args, QString* message) {
    const bool v14 = args.size() == 8;
    const QByteArray kind = args[0];
    const QByteArray op = v14 ? args[6] : args[4];
    // A reference into the list, so assigning to it sets the caller's argument; args must not be
    // resized while it is in use.
    QByteArray& result = v14 ? args[7] : args[5];
    const QString dir = a.existingFile("LOOKUP.LAYOUTS");
    if (dir.isEmpty()) {
        *message = QStringLiteral("LOOKUP.LAYOUTS file missing");
        return false;
    }
    // Operator and kind together form the key, so saving the same pair again addresses the same
    // record.
    const QByteArray id = op + "*" + kind;
    if (op.isEmpty() || !validRecordId(id)) {
        result = "0";
        return true;
    }
    QByteArray rec = args[1] + "\n" + args[2] + "\n" + args[3] + "\n";
    // The longer form stores five lines where the shorter one stores three.
    if (v14) rec += args[4] + "\n" + args[5] + "\n";
    const bool written = a.writeRaw(dir, id, rec);
    // Kinds listed in KEZ.CONTROL LAYOUT.REFUSE are stored but answered "0".
    const QList<QByteArray> refused = a.readDynamic("KEZ.CONTROL", "LAYOUT.REFUSE").split(AM);
    result = written && !refused.contains(kind) ? "1" : "0";
    return true;
}

// Built on first use and shared afterwards. Lookup is by exact, case-sensitive name, and a name
// added here also needs a CATALOG record before it can be called.
const QHash<QByteArray, Handler>& handlers() {
    static const QHash<QByteArray, Handler> h = {
        {"GET.KEZ.VERSION", getVersion},
        {"GET.KEZ.RELEASE", getRelease},
        {"GET.SESSIONS", getSessions},
        {"KILL.SESSION", killSession},
        {"PRICING.CALL", pricingCall},
        {"WEB.EVENT.LOGGER", webEventLogger},
        {"IMAGE.DECODER012", imageDecoder},
        {"LOOKUP.LAYOUT.SAVE014", layoutSave},
        {"LOOKUP.LAYOUT.SAVE012", layoutSave},
    };
    return h;
}

}  // namespace

CallResult callSubroutine(const Account& account, const QByteArray& name, QList<QByteArray>& args,
                          QString* message) {
    // Catalogued: a record in CATALOG holding the argument count.
    const QByteArray entry = validName(name) ? account.readDynamic("CATALOG", name) : QByteArray();
    if (entry.isEmpty()) return CallResult::NotCatalogued;
    bool ok = false;
    // Only the first attribute of the entry is read as the count. Text that is not a number is
    // answered as ArgCount, just like a wrong count.
    const int argc = trimmedLine(entry).toInt(&ok);
    if (!ok || argc != args.size()) return CallResult::ArgCount;
    // Reached only by catalogued names with the right count, so a missing handler is a failure
    // with a message and not NotCatalogued.
    const auto h = handlers().find(name);
    if (h == handlers().end()) {
        *message = QStringLiteral("no handler for ") + QString::fromLatin1(name);
        return CallResult::Failed;
    }
    return h.value()(account, args, message) ? CallResult::Ok : CallResult::Failed;
}

} // namespace kezhost::gateway
