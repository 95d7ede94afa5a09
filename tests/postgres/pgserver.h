#pragma once
// A throwaway PostgreSQL server for tests: a cluster made by initdb in a temporary
// folder, the server on a free loopback port with no socket file, run as an
// unprivileged user when the tests run as root (the server refuses root). It is
// stopped when the object goes, and killed with the test process should that die first.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // The folder holding initdb, postgres and psql ($QORBIN_PG_BINDIR, else the newest
    // /usr/lib/postgresql/<version>/bin); "" when the server programs are not installed.
    static QString binDir();
    // psqlODBC's Unicode driver library; "" when it is not installed.
    static QString odbcDriver();

    // Makes the cluster with the superuser and password below and starts the server.
    bool start(QString* error);
    quint16 port() const { return portNumber; }
    static QString user() { return QStringLiteral("kez"); }
    static QString password() { return QStringLiteral("kezpw"); }

    // Runs SQL through psql on a database as the superuser; false with *error (psql's
    // words) when a statement fails.
    bool psql(const QString& database, const QByteArray& sql, QString* error) const;
    // A file DSN's text that reaches a database of this server through psqlODBC.
    QByteArray dsnText(const QString& database) const;

private:
    bool startServer(QString* error);

    QTemporaryDir dir;
    std::unique_ptr<QProcess> server;
    quint16 portNumber = 0;
    QByteArray log;
};
