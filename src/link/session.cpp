// The session table and the operations the rest of the system uses on the link.
#include "link/session.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "link/handover.h"
#include "link/keepalive.h"
#include "link/linkui.h"
#include "link/receiveroad.h"
#include "platform/keyring/keyring.h"
#include "platform/session/hostsession.h"

#include "core/debuglog.h"
#include "core/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Set while tconnect waits for a connect: it reports the failure itself, so the
// Connected notification of the same failure shows nothing (one report per failure).
bool tconnectRunning = false;

// Two kinds of "no object" come out of this: a negative number throws AppError 9, an empty entry
// gives nullptr. Callers have to test for the second.
HostSession* entryObject(int n) { return sessionTable().at(n); }

// Filled with the two-argument form of arg(), which replaces both places in one pass, so a "%2"
// inside the name is not taken for the second place.
const char* const NoCertificate = "The client certificate %1 could not be used: %2";

}  // namespace

// Derived from the settings file's own location: settings in /a/b/x.ini give /a/b/certs. The
// folder is not created here.
QString clientCertificateFolder() {
    return QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/certs");
}

// The name is lowered, so "Main" and "main" share one password entry, while the profile name keeps
// its case. Whatever stores the password must build its key with this function, or
// loadClientCertificate will not find it.
QString clientKeyPasswordKey(const QString& name) {
    return QStringLiteral("Kez for Windows/") + emul().profilename + QStringLiteral("/sslkey/") + name.toLower();
}

// Works from cheap to costly: name, certificate file, key file, key without a password, and only
// then the Secret Service. An absent certificate returns null members; once the .pem file exists,
// every failure throws.
ClientCertificate loadClientCertificate(const QString& setting) {
    ClientCertificate c;
    // A setting of blanks only counts as no name. The name is cleaned before it is joined to the
    // folder path.
    const QString name = cleanFileName(setting.trimmed());
    if (name.isEmpty()) return c;
    const QDir store(clientCertificateFolder());
    const QString certFile = store.filePath(name + QStringLiteral(".pem"));
    const QString keyFile = store.filePath(name + QStringLiteral(".key"));
    if (!QFile::exists(certFile)) {
        // The setting names no certificate of this store: the link goes on without one
        // (a host that asks for one refuses the link, which the operator sees).
        if (emul().debugon == 1) DebugWrite(" no client certificate " + name.toUtf8() + " in the store");
        return c;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (certs.isEmpty())
        throw AppError(HostSession::ProtocolFailed, QString::fromLatin1(NoCertificate).arg(name, QStringLiteral("its certificate cannot be read")));
    QFile kf(keyFile);
    if (!kf.open(QIODevice::ReadOnly))
        throw AppError(HostSession::ProtocolFailed, QString::fromLatin1(NoCertificate).arg(name, QStringLiteral("its key file %1 cannot be read").arg(keyFile)));
    const QByteArray pem = kf.readAll();
    // QSslKey has to be told the algorithm and is null when the data does not fit it, so the kinds
    // are tried in turn and the first that opens wins. A null result means that none did.
    const auto readKey = [&](const QByteArray& pass) {
        for (const QSsl::KeyAlgorithm a : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
            QSslKey k(pem, a, QSsl::Pem, QSsl::PrivateKey, pass);
            if (!k.isNull()) return k;
        }
        return QSslKey();
    };
    // The first try uses no password, so a plain key never causes a Secret Service request. A
    // damaged key also comes out null and takes the same path as an encrypted one.
    QSslKey key = readKey(QByteArray());
    if (key.isNull()) {
        // An encrypted key: its password lives in the Secret Service, never in the settings.
        const keyring::Result r = keyring::readSecret(clientKeyPasswordKey(name));
        if (!r.ok)
            throw AppError(HostSession::ProtocolFailed,
                           QString::fromLatin1(NoCertificate)
                               .arg(name, r.notFound ? QStringLiteral("the Secret Service holds no password for its key")
                                                     : r.error));
        key = readKey(r.value.toUtf8());
        if (key.isNull())
            throw AppError(HostSession::ProtocolFailed,
                           QString::fromLatin1(NoCertificate).arg(name, QStringLiteral("its key cannot be opened")));
    }
    // Only the first certificate of the file is used, so the one that belongs to the key has to
    // stand first in the .pem.
    c.cert = certs.first();
    c.key = key;
    return c;
}

namespace {

}  // namespace

// Entry 0 serves session number 0 alone; the wrap runs over entries 1 to 100. For example 200
// gives 199 % 100 + 1 = 100, and 250 gives 249 % 100 + 1 = 50.
int SessionTable::entryFor(int n) {
    if (n < 0) throw AppError(9, QStringLiteral("Subscript out of range"));
    if (n < Entries) return n;
    return (n - 1) % (Entries - 1) + 1;
}

HostSession* SessionTable::at(int n) const { return entries[entryFor(n)]; }

HostSession* SessionTable::create(int n) {
    const int i = entryFor(n);
    if (HostSession* old = entries[i]) {
        // The entry is emptied and the signals are cut before the old link is closed, so closing
        // it cannot raise Kez_Disconnected for a session being replaced. deleteLater lets a call
        // of the old object that is still on the stack finish first.
        entries[i] = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->disconnectFromHost();
        old->deleteLater();
    }
    // The application object is the parent, so sessions still in the table at exit are deleted
    // with it.
    auto* s = new HostSession(QCoreApplication::instance());
    // The session is also the context object, so each connection ends with it. Its pointer is
    // passed on because telnet_datain needs to know which session the bytes came from.
    QObject::connect(s, &HostSession::received, s, [s](qint64 count) { telnet_datain(s, count); });
    QObject::connect(s, &HostSession::connected, s, [](int code, const QString& text) { Kez_Connected(code, text); });
    QObject::connect(s, &HostSession::disconnected, s, [] { Kez_Disconnected(); });
    entries[i] = s;
    return s;
}

// Deletes at once, unlike create(), so it must not be called from within a session's own signal.
// The loop variable is a reference, so that setting it to null empties the table's entry.
void SessionTable::clear() {
    for (HostSession*& s : entries) {
        if (!s) continue;
        QObject::disconnect(s, nullptr, nullptr, nullptr);
        s->disconnectFromHost();
        delete s;
        s = nullptr;
    }
}

SessionTable& sessionTable() {
    static SessionTable table;
    return table;
}

// For callers that only want to know whether there is a session: a negative number gives nullptr
// here instead of AppError 9.
HostSession* currentSession() {
    try {
        return sessionTable().at(emul().sessionnumber);
    } catch (const AppError&) {
        return nullptr;
    }
}

// The object is created first, so a negative number throws before any buffer is touched. The
// receive road is reset together with receivebuffer because its positions and scans describe that
// buffer's bytes.
void createsession(int n) {
    sessionTable().create(n);
    wireKeepAliveTimer();
    EMULMAIN& e = emul();
    e.HOLDTEXT.clear();
    e.receivebuffer.clear();
    receiveRoad().resetAll();
}

int checkstate(int n) {
    HostSession* s = entryObject(n);
    return s ? s->state() : 0;
}

QString getname(int n) {
    HostSession* s = entryObject(n);
    return s ? s->name() : QString();
}

// An empty entry is accepted silently, so shutdown and reconnect can call this without checking
// for a session.
void dconnect(int n) {
    if (HostSession* s = entryObject(n)) s->disconnectFromHost();
}

// Unlike dconnect, this needs an object in the entry and throws AppError 91 without one. The old
// link is closed before the settings change. A termrows of 0 or less falls back to 24 rows.
void setprotocol(const QString& protocol, int n) {
    HostSession* s = entryObject(n);
    if (!s) throw AppError(91, QStringLiteral("Object variable not set"));
    s->disconnectFromHost();
    const EMULMAIN& e = emul();
    s->setTerminal(QByteArrayLiteral("wy60"), 80, e.termrows > 0 ? e.termrows : 24);
    if (protocol == QLatin1String("Telnet")) {
        s->setProtocol(HostSession::Telnet);
    } else if (protocol == QLatin1String("SSH")) {
        s->setUserName(e.hostuser);
        s->setPassword(e.hostpassword);
        s->setProtocol(HostSession::Ssh);
    } else if (protocol == QLatin1String("SSL")) {
        // One setting serves twice: as the session's password and as the name under which the
        // client certificate is looked up.
        const QString name = ReadConfigValue(QStringLiteral("SslPassword")).toString();
        s->setPassword(name);
        s->setProtocol(HostSession::Ssl);
        s->setCaFile(ReadConfigValue(QStringLiteral("SslCaFile")).toString());
        // This can throw AppError 30005, at which point the protocol and the CA file are already
        // set but no client certificate has been handed over.
        const ClientCertificate c = loadClientCertificate(name);
        s->setClientCertificate(c.cert, c.key);
    }
}

// connectreported is 0 while the attempt runs and becomes 1 once a failure has been shown, so a
// caller can tell that the operator has already been told.
void tconnect(int n, const QString& host, int port) {
    EMULMAIN& e = emul();
    e.connectreported = 0;
    try {
        HostSession* s = entryObject(n);
        if (!s) throw AppError(91, QStringLiteral("Object variable not set"));
        // Checked before the cast to quint16, which would wrap silently: 65537 would become port
        // 1.
        if (port < 1 || port > 65535)
            throw AppError(HostSession::ConnectFailed, QStringLiteral("Port %1 is not a valid port").arg(port));
        receiveRoad().telnet.reset();  // a new link negotiates afresh
        tconnectRunning = true;
        // Clears the flag on every way out. When connectToHost throws, this happens before the
        // catch block runs, so the flag is already down while the message boxes below are open.
        struct Running {
            ~Running() { tconnectRunning = false; }
        } running;
        s->connectToHost(host, quint16(port));
    } catch (const AppError& err) {
        // A failure to disconnect is swallowed so that the connect error in err is the one
        // reported.
        try {
            dconnect(e.sessionnumber);
        } catch (const AppError&) {
        }
        if (err.number == HostSession::LoginRefused) {
            MsgBox(QStringLiteral("Invalid User Name or Password"), vbOKOnly);
        } else {
            const int answer = MsgBox(err.description + QStringLiteral("\r\nFailed to Connect to ") + e.hostname +
                                          QStringLiteral(", Try Again ?"),
                                      vbYesNo);
            // No retry happens here; the answer is left in shared state for the code that runs the
            // login. Yes empties hostname, after the question has used it, and No sets loginstyle
            // to "nt".
            if (answer == vbYes)
                e.hostname.clear();
            else
                e.loginstyle = QStringLiteral("nt");
        }
        e.connectreported = 1;
    }
}

void Kez_Connected(int code, const QString& text) {
    // Code 0 is success and needs no message.
    if (code == 0 || tconnectRunning) return;
    MsgBox(text, vbOKOnly);
    linkui::showKezLoginForm();
}

// The notice does not say which session it came from, so only the current session number is
// examined.
void Kez_Disconnected() {
    // The notice of a link that was dropped and opened again (start-up opens it twice)
    // can come after the new link is up: the link as it stands now counts.
    if (checkstate(emul().sessionnumber) != 0) return;
    linkui::showDisconnected();
}
