// The session table and the operations the rest of the system uses on the link.
#include "link/session.h"

#include "app/apperror.h"
#include "app/emulmain.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "link/handover.h"
#include "link/keepalive.h"
#include "link/linkui.h"
#include "link/receiveroad.h"
#include "platform/session/hostsession.h"

#include <QCoreApplication>

namespace {

// Set while tconnect waits for a connect: it reports the failure itself, so the
// Connected notification of the same failure shows nothing (one report per failure).
bool tconnectRunning = false;

HostSession* entryObject(int n) { return sessionTable().at(n); }

}  // namespace

int SessionTable::entryFor(int n) {
    if (n < 0) throw AppError(9, QStringLiteral("Subscript out of range"));
    if (n < Entries) return n;
    return (n - 1) % (Entries - 1) + 1;
}

HostSession* SessionTable::at(int n) const { return entries[entryFor(n)]; }

HostSession* SessionTable::create(int n) {
    const int i = entryFor(n);
    if (HostSession* old = entries[i]) {
        entries[i] = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->disconnectFromHost();
        old->deleteLater();
    }
    auto* s = new HostSession(QCoreApplication::instance());
    QObject::connect(s, &HostSession::received, s, [s](qint64 count) { telnet_datain(s, count); });
    QObject::connect(s, &HostSession::connected, s, [](int code, const QString& text) { Kez_Connected(code, text); });
    QObject::connect(s, &HostSession::disconnected, s, [] { Kez_Disconnected(); });
    entries[i] = s;
    return s;
}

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

HostSession* currentSession() {
    try {
        return sessionTable().at(emul().sessionnumber);
    } catch (const AppError&) {
        return nullptr;
    }
}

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

void dconnect(int n) {
    if (HostSession* s = entryObject(n)) s->disconnectFromHost();
}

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
        s->setPassword(ReadConfigValue(QStringLiteral("SslPassword")).toString());
        s->setProtocol(HostSession::Ssl);
        s->setCaFile(ReadConfigValue(QStringLiteral("SslCaFile")).toString());
    }
}

void tconnect(int n, const QString& host, int port) {
    EMULMAIN& e = emul();
    e.connectreported = 0;
    try {
        HostSession* s = entryObject(n);
        if (!s) throw AppError(91, QStringLiteral("Object variable not set"));
        if (port < 1 || port > 65535)
            throw AppError(HostSession::ConnectFailed, QStringLiteral("Port %1 is not a valid port").arg(port));
        tconnectRunning = true;
        struct Running {
            ~Running() { tconnectRunning = false; }
        } running;
        s->connectToHost(host, quint16(port));
    } catch (const AppError& err) {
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
            if (answer == vbYes)
                e.hostname.clear();
            else
                e.loginstyle = QStringLiteral("nt");
        }
        e.connectreported = 1;
    }
}

void Kez_Connected(int code, const QString& text) {
    if (code == 0 || tconnectRunning) return;
    MsgBox(text, vbOKOnly);
    linkui::showKezLoginForm();
}

void Kez_Disconnected() { linkui::setDataformCaption(QStringLiteral("Disconnected")); }
