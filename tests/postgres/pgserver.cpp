/*
 * Runs a private PostgreSQL cluster for tests by driving the installed command-line programs
 * through QProcess. start() finds the programs, gives the temporary folder to the server's user,
 * runs initdb in it and then tries startServer() up to five times. psql() and dsnText() use the
 * port that the last attempt left in portNumber, so they need a successful start() first. The
 * steps that can fail return false and write the reason through error, which therefore must not be
 * null.
 */
#include "pgserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QVersionNumber>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The server refuses to run as root: root's tests run it as this user.
constexpr char ServerUser[] = "nobody";

// uid and gid count only when other is true; their default 0 would otherwise mean root.
struct RunAs {
    bool other = false;  // run as ServerUser
    uid_t uid = 0;
    gid_t gid = 0;
};

RunAs runAs() {
    RunAs r;
    if (geteuid() != 0) return r;
    // getpwnam() returns storage that a later call may overwrite, so the ids are copied out at
    // once.
    if (const passwd* pw = getpwnam(ServerUser)) {
        r.other = true;
        r.uid = pw->pw_uid;
        r.gid = pw->pw_gid;
    }
    return r;
}

// Gives an empty string when neither path exists; prepare() then starts the program directly.
QString setpriv() {
    for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv"})
        if (QFileInfo::exists(QLatin1String(p))) return QLatin1String(p);
    return {};
}

// program and args as the server's user, ended with the test process (setpriv).
void prepare(QProcess& p, const QString& program, const QStringList& args) {
    const RunAs as = runAs();
    const QString wrapper = setpriv();
    if (wrapper.isEmpty()) {
        p.setProgram(program);
        p.setArguments(args);
        return;
    }
    // The started process gets SIGKILL when its parent dies, which covers a test program that ends
    // without running ~PgServer().
    QStringList w{QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
    // Changing only the user and group ids would leave root's supplementary groups in place, hence
    // --clear-groups.
    if (as.other)
        w << QStringLiteral("--reuid=%1").arg(as.uid) << QStringLiteral("--regid=%1").arg(as.gid)
          << QStringLiteral("--clear-groups");
    p.setProgram(wrapper);
    // "--" ends setpriv's own options, so that the program's options, such as -D, are left to the
    // program.
    p.setArguments(w << QStringLiteral("--") << program << args);
}

// True without doing anything when no other user is needed. The chown covers this one path and not
// what lies in it, so start() calls it for the folder and again for the password file.
bool giveToServerUser(const QString& path) {
    const RunAs as = runAs();
    return !as.other || chown(QFile::encodeName(path).constData(), as.uid, as.gid) == 0;
}

// Listening without a port number lets the system choose a free one. The socket closes on return,
// which frees the port for the server to bind; 0 means that listening failed.
quint16 freeLoopbackPort() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost)) return 0;
    return s.serverPort();
}

}  // namespace

// Constructor and destructor are defined here because the header only declares QProcess, and
// unique_ptr needs the full type to delete it.
PgServer::PgServer() = default;

PgServer::~PgServer() {
    // setpriv replaces itself with the program it starts, so processId() is the server's own in
    // either case. The process must be gone before the members are destroyed, as dir then removes
    // the folder it works in.
    if (server && server->state() != QProcess::NotRunning) {
        // A fast shutdown: open connections are ended.
        ::kill(pid_t(server->processId()), SIGINT);
        if (!server->waitForFinished(20000)) {
            server->kill();
            server->waitForFinished(5000);
        }
    }
}

QString PgServer::binDir() {
    auto complete = [](const QString& d) {
        for (const char* p : {"initdb", "postgres", "psql"})
            if (!QFileInfo(QDir(d).filePath(QLatin1String(p))).isExecutable()) return false;
        return true;
    };
    const QString env = qEnvironmentVariable("QORBIN_PG_BINDIR");
    // A folder named by the variable is final: if it lacks one of the programs the result is
    // empty, with no search of the installed versions.
    if (!env.isEmpty()) return complete(env) ? env : QString();
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString d = root.filePath(v + QStringLiteral("/bin"));
        const QVersionNumber n = QVersionNumber::fromString(v);
        // Versions compare as numbers, so 16 beats 9.6, which text order would reverse. The
        // isEmpty() test lets the first complete folder in even when its name gives no version.
        if (complete(d) && (best.isEmpty() || n > bestVersion)) {
            best = d;
            bestVersion = n;
        }
    }
    return best;
}

QString PgServer::odbcDriver() {
    QStringList folders{QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/local/lib")};
    for (const QString& a : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        folders << QStringLiteral("/usr/lib/%1/odbc").arg(a);
    // The first folder with the library wins, so the two fixed folders go before those of the
    // architectures.
    for (const QString& f : folders)
        if (QFileInfo::exists(f + QStringLiteral("/psqlodbcw.so"))) return f + QStringLiteral("/psqlodbcw.so");
    return {};
}

bool PgServer::start(QString* error) {
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *error = QStringLiteral("the PostgreSQL server programs are not installed");
        return false;
    }
    // QTemporaryDir makes a folder that only its owner can enter, so it must change hands before
    // initdb runs as the other user.
    if (!dir.isValid() || !giveToServerUser(dir.path())) {
        *error = QStringLiteral("cannot make the cluster's folder");
        return false;
    }
    QFile pw(dir.filePath(QStringLiteral("pw")));
    if (!pw.open(QIODevice::WriteOnly) || pw.write(password().toUtf8() + '\n') < 0) {
        *error = QStringLiteral("cannot write the password file");
        return false;
    }
    // Closing flushes the buffered password to disk, where initdb reads it.
    pw.close();
    giveToServerUser(pw.fileName());

    QProcess initdb;
    // The C locale with UTF8 makes sorting the same on each machine. Passwords are checked with
    // scram-sha-256, so tests of a wrong password get a real refusal.
    prepare(initdb, QDir(bin).filePath(QStringLiteral("initdb")),
            {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-U"), user(),
             QStringLiteral("--pwfile=") + pw.fileName(), QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start();
    if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
        *error = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll());
        return false;
    }
    // The cluster now holds the password itself, so the plain text can go.
    QFile::remove(pw.fileName());
    // Another program may take the free port first: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (startServer(error)) return true;
    // *error holds the message of the last attempt.
    return false;
}

bool PgServer::startServer(QString* error) {
    // Each attempt asks for a new port, so a port lost to another program is not tried again.
    portNumber = freeLoopbackPort();
    if (!portNumber) {
        *error = QStringLiteral("no free loopback port");
        return false;
    }
    server = std::make_unique<QProcess>();
    prepare(*server, QDir(binDir()).filePath(QStringLiteral("postgres")),
            {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-p"), QString::number(portNumber),
             QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
             QStringLiteral("unix_socket_directories="), QStringLiteral("-c"), QStringLiteral("fsync=off"),
             QStringLiteral("-c"), QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
             QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB"),
             QStringLiteral("-c"), QStringLiteral("max_connections=60")});
    server->setProcessChannelMode(QProcess::MergedChannels);
    server->start();
    // Text of an earlier attempt must not satisfy the wait below or mix with this attempt's error.
    log.clear();
    // Ready once it says so; a server that ends has failed (its words say why).
    while (!log.contains("ready to accept connections")) {
        // The 60 seconds limit one silence, not the whole start: each piece of output begins a new
        // wait. A server that stays silent that long counts as failed too.
        if (server->state() == QProcess::NotRunning || !server->waitForReadyRead(60000)) {
            log += server->readAll();
            server->waitForFinished(5000);
            *error = QStringLiteral("the PostgreSQL server did not start: ") + QString::fromLocal8Bit(log);
            // Destroying the QProcess kills a server that still runs, and leaves no process for
            // the next attempt or the destructor to deal with.
            server.reset();
            return false;
        }
        log += server->readAll();
    }
    return true;
}

bool PgServer::psql(const QString& database, const QByteArray& sql, QString* error) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the password in the environment psql does not stop to ask for it.
    env.insert(QStringLiteral("PGPASSWORD"), password());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -X keeps a personal psqlrc from changing the run. ON_ERROR_STOP makes psql end with a
    // nonzero code at the first failing statement; without it a failed script would still count as
    // a success.
    p.start(QDir(binDir()).filePath(QStringLiteral("psql")),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(portNumber),
             QStringLiteral("-U"), user(), QStringLiteral("-d"), database, QStringLiteral("-f"), QStringLiteral("-")});
    if (!p.waitForStarted(30000)) {
        *error = QStringLiteral("psql did not start");
        return false;
    }
    p.write(sql);
    // "-f -" reads the script from standard input, so psql ends only once that is closed; left
    // open, it would wait until the timeout below.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("psql: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// The text carries no user or password: whoever connects adds them at login.
QByteArray PgServer::dsnText(const QString& database) const {
    return "[ODBC]\r\nDRIVER=" + QFile::encodeName(odbcDriver()) + "\r\nSERVERNAME=127.0.0.1\r\nPORT=" +
           QByteArray::number(portNumber) + "\r\nDATABASE=" + database.toUtf8() +
           "\r\nDESCRIPTION=Kez host tables on PostgreSQL\r\n";
}
