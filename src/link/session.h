#pragma once
// The host session table of the main frame and its operations. Every operation takes
// a session number (the shared sessionnumber: 1 at start, one more per reconnect).
// Session numbers 1..100 use entries 1..100; beyond 100 the entries are used again in
// turn (101 -> 1, 102 -> 2, ...), replacing the retired object there, so reconnects
// never run out. A negative number is a subscript failure (AppError 9).
#include <QString>

#include <QSslCertificate>
#include <QSslKey>

class HostSession;

// The client certificate of Telnet over TLS. The SSL password setting (SslPassword)
// names it in the certificate store, the folder "certs" beside the settings file:
// <name>.pem holds the certificate, <name>.key its private key (PEM). An encrypted key
// is opened with the password kept in the Secret Service under clientKeyPasswordKey.
// No name, or no such certificate: none (null members). A certificate that is there but
// cannot be used throws AppError 30005.
struct ClientCertificate {
    QSslCertificate cert;
    QSslKey key;
};
ClientCertificate loadClientCertificate(const QString& name);
QString clientCertificateFolder();
QString clientKeyPasswordKey(const QString& name);

// Creates the session object of entry n (an object already there is released); clears
// HOLDTEXT and receivebuffer so that no text of an earlier session reaches the new one.
void createsession(int n);
// The session object's state: 0 not connected (also when the entry is empty).
int checkstate(int n);
// The session object's name text (the host name; window captions begin with it).
QString getname(int n);
// Tells entry n's session object to disconnect.
void dconnect(int n);
// Gives entry n's session object its protocol: "Telnet", "SSH" (with hostuser and
// hostpassword) or "SSL" (with the SSL password setting and the client certificate it
// names); any other text only disconnects.
void setprotocol(const QString& protocol, int n);
// Connects entry n to host:port, waiting for a usable link. Failures are reported here
// (30002 "Invalid User Name or Password"; else the retry question) and not thrown.
void tconnect(int n, const QString& host, int port);

class SessionTable {
public:
    static constexpr int Entries = 101;
    // The entry that session number n uses (throws AppError 9 when n < 0).
    static int entryFor(int n);
    // Entry n's object (nullptr when none).
    HostSession* at(int n) const;
    // Puts a new object into entry n, releasing the one there.
    HostSession* create(int n);
    // Releases every object (tests).
    void clear();

private:
    HostSession* entries[Entries] = {};
};

SessionTable& sessionTable();
// The session object of entry sessionnumber (nullptr when none).
HostSession* currentSession();

// The session objects' notifications (the main frame is their sink).
void Kez_Connected(int code, const QString& text);
void Kez_Disconnected();
