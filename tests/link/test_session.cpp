// The session table and the session object over loopback: Telnet, TLS and SSH, their
// failures and how they are reported.
#include "link/linktest.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/session/hostsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

// Tests the session table, the calls that choose a protocol and connect, and whole conversations
// with a scripted host over Telnet, TLS and SSH. A conversation starts the host, connects, waits
// for the host's text, answers and calls dconnect, which meets the script's expect-close. A box
// that a failure should raise is announced to prompts before the call that raises it, since that
// call needs the answer while it runs. User name, password and host name pass through emul(), the
// certificate choices through the settings, and both must be in place before connecting.
class SessionTest : public LinkTest {
protected:
    QString path(const QString& name) const { return QDir(tmp->path()).filePath(name); }
    // A port on which nothing listens.
    static quint16 closedPort() {
        // Port 0 lets the system choose a free port. The server closes when it goes out of scope,
        // so the number returned has no listener and a connect to it is refused at once instead of
        // running into a time limit.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }
    // A test CA and a certificate for localhost / 127.0.0.1 signed by it.
    bool makeCertificates() {
        // Callers skip their test on false. A missing openssl is a plain skip, but a command that
        // fails has already recorded its output as a failure, and a recorded failure outweighs the
        // skip.
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) return false;
        auto run = [&](const QStringList& args) {
            QProcess p;
            // openssl writes its complaints to standard error; merged, they are part of what
            // readAll returns.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("openssl"), args);
            const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
            if (!ok) ADD_FAILURE() << p.readAll().toStdString();
            return ok;
        };
        QFile ext(path(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly)) return false;
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        ext.close();
        // With -nodes the keys are stored without a passphrase, so neither openssl nor the host
        // stops to ask for one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The order matters: the self-signed CA first, then the host's key and request, then the
        // signing, which reads the files of both. The && ends the chain at the first command that
        // fails.
        return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                   QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"),
                               path(QStringLiteral("ca.pem")), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Qorbin Test CA")}) &&
               run(QStringList{QStringLiteral("req")} + ec +
                   QStringList{QStringLiteral("-keyout"), path(QStringLiteral("host.key")), QStringLiteral("-out"),
                               path(QStringLiteral("host.csr")), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}) &&
               run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(QStringLiteral("host.csr")),
                    QStringLiteral("-CA"), path(QStringLiteral("ca.pem")), QStringLiteral("-CAkey"),
                    path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), path(QStringLiteral("ext.cnf")),
                    QStringLiteral("-out"), path(QStringLiteral("host.pem"))});
    }
};

// Mended: session numbers beyond 100 take the entries 1..100 again instead of failing.
TEST_F(SessionTest, TableReusesRetiredEntries) {
    // The entries run from 1 to 100 with no entry 0: 100 stays 100, 101 starts again at 1, and 250
    // gives 50.
    EXPECT_EQ(SessionTable::entryFor(1), 1);
    EXPECT_EQ(SessionTable::entryFor(100), 100);
    EXPECT_EQ(SessionTable::entryFor(101), 1);
    EXPECT_EQ(SessionTable::entryFor(250), 50);
    // From 101 on, each new session takes an entry that an earlier one has used, and it must still
    // start out as not connected.
    for (int n = 2; n <= 250; ++n) {
        emul().sessionnumber = n;
        ASSERT_NO_THROW(createsession(n));
        EXPECT_EQ(checkstate(n), 0);
    }
    EXPECT_NE(sessionTable().at(250), nullptr);
    // Only numbers above 100 wrap round; a negative one is still an error.
    EXPECT_THROW(createsession(-1), AppError);
}

// Mended: text of a dead session never flows into the new one.
TEST_F(SessionTest, NewSessionStartsWithEmptyBuffers) {
    // Filled by hand, as if the session before had left half-processed text behind.
    emul().HOLDTEXT = "held";
    emul().receivebuffer = "waiting";
    createsession(2);
    EXPECT_TRUE(emul().HOLDTEXT.isEmpty());
    EXPECT_TRUE(emul().receivebuffer.isEmpty());
}

// Mended: a failed connect is reported once (tconnect's question), not again by the
// Connected notification of the same failure.
TEST_F(SessionTest, ConnectFailureReportedOnce) {
    emul().hostname = QStringLiteral("127.0.0.1");
    // Any value other than "nt" will do here, so that the change made by the failed connect can be
    // seen.
    emul().loginstyle = QStringLiteral("NONE");
    prompts.expectMsg(QStringLiteral("\r\nFailed to Connect to 127.0.0.1, Try Again ?"), vbNo);
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_EQ(checkstate(1), 0);
    EXPECT_EQ(emul().loginstyle, QStringLiteral("nt"));
    EXPECT_EQ(emul().connectreported, 1);
    // The number of boxes shown proves that no second report followed.
    EXPECT_EQ(prompts.shown().size(), 1u);

    // A part of the message is enough for a match. The host name set above is still there, so its
    // clearing must come from the answer Yes.
    prompts.expectMsg(QStringLiteral("Try Again ?"), vbYes);
    tconnect(1, QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_TRUE(emul().hostname.isEmpty()) << "Yes clears the host so the login settings come up";
}

TEST_F(SessionTest, ConnectedNotification) {
    // Number 0 means success and shows nothing; another number shows its text and brings up the
    // login window.
    Kez_Connected(0, QString());
    EXPECT_TRUE(prompts.shown().empty());
    prompts.expectMsg(QStringLiteral("The host went away"));
    Kez_Connected(30001, QStringLiteral("The host went away"));
    EXPECT_TRUE(kezLogin().isVisible());
}

TEST_F(SessionTest, SetprotocolOtherTextOnlyDisconnects) {
    HostSession* s = sessionTable().at(1);
    setprotocol(QStringLiteral("SSH"), 1);
    EXPECT_EQ(s->protocol(), HostSession::Ssh);
    // After both texts the session still stands at Ssh: an empty one does not bring back a
    // default.
    setprotocol(QStringLiteral("ssh"), 1);
    setprotocol(QString(), 1);
    EXPECT_EQ(s->protocol(), HostSession::Ssh);
    setprotocol(QStringLiteral("Telnet"), 1);
    EXPECT_EQ(s->protocol(), HostSession::Telnet);
}

// The host hangs up: its last text is still processed, then the link reads as down and
// the send routines do nothing.
TEST_F(SessionTest, HostClosesTheLink) {
    ASSERT_TRUE(startHost("send \"bye\"\nclose\n", {QStringLiteral("--once")}));
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    EXPECT_EQ(getname(1), QStringLiteral("127.0.0.1"));
    // The text is awaited before the state, because the end of the link must not swallow what
    // arrived just ahead of it.
    ASSERT_TRUE(waitForTokens("bye"));
    ASSERT_TRUE(waitUntil([] { return checkstate(1) == 0; }));
    // The values differ, so an answer counted by mistake would turn the 0 into 4.
    emul().lastanswered = "0";
    emul().fieldcounter = "4";
    senddatareq("x");
    EXPECT_EQ(emul().lastanswered, "0");
}

// A connect that never becomes usable ends at the time limit.
TEST_F(SessionTest, ConnectTimeLimit) {
    // The system completes the TCP connection for a listening socket, but nobody answers the TLS
    // handshake. That is why the protocol is Ssl: over plain Telnet this connect could succeed.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    HostSession s;
    s.setProtocol(HostSession::Ssl);
    s.setConnectTimeout(300);
    try {
        s.connectToHost(QStringLiteral("127.0.0.1"), silent.serverPort());
        FAIL() << "connected to a host that never answered";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, HostSession::TimedOut);
    }
    // The time limit must also leave the object disconnected, not half open.
    EXPECT_EQ(s.state(), 0);
}

TEST_F(SessionTest, TlsTrustedAndUntrusted) {
    if (!makeCertificates()) GTEST_SKIP() << "the openssl command is needed to make the test certificates";
    // Started without --once, because the same host must serve the refused connection and then the
    // trusted one.
    ASSERT_TRUE(startHost("send \"over tls\"\nexpect \"ack\"\nexpect-close\n",
                          {QStringLiteral("--tls-cert"), path(QStringLiteral("host.pem")), QStringLiteral("--tls-key"),
                           path(QStringLiteral("host.key"))}));

    // Not trusted: refused, reported once, no bytes flow.
    prompts.expectMsg(QStringLiteral("not trusted"), vbNo);
    // The host's own "handshake failed" event shows that the client broke off before the script
    // could send its text.
    EXPECT_FALSE(connectTo(QStringLiteral("SSL"), QStringLiteral("tls")));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("handshake failed"), 5000).isEmpty());

    // Trusted through the CA file setting.
    WriteConfigValue(QStringLiteral("SslCaFile"), path(QStringLiteral("ca.pem")));
    // The same certificate passes now: the CA file setting is read again for this connect, with no
    // restart.
    ASSERT_TRUE(connectTo(QStringLiteral("SSL"), QStringLiteral("tls")));
    ASSERT_TRUE(waitForTokens("over tls"));
    senddata("ack");
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}

// setprotocol presents the client certificate that the SSL password setting names (from
// the certificate store beside the settings file); a host that asks for one accepts it.
TEST_F(SessionTest, TlsClientCertificate) {
    if (!makeCertificates()) GTEST_SKIP() << "the openssl command is needed to make the test certificates";
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    // The store keeps a certificate and its key as two files with one base name; "desk1" in the
    // setting leads to desk1.pem and desk1.key.
    const QDir store(clientCertificateFolder());
    ASSERT_TRUE(QDir().mkpath(store.path()));
    ASSERT_TRUE(run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                     QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                     store.filePath(QStringLiteral("desk1.key")), QStringLiteral("-out"), path(QStringLiteral("c.csr")),
                     QStringLiteral("-subj"), QStringLiteral("/CN=Qorbin Desk")}));
    // The CA that signed the host's certificate signs this one too, and the host is given it as
    // --tls-client-ca, so it accepts the client.
    ASSERT_TRUE(run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(QStringLiteral("c.csr")),
                     QStringLiteral("-CA"), path(QStringLiteral("ca.pem")), QStringLiteral("-CAkey"),
                     path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                     QStringLiteral("2"), QStringLiteral("-out"), store.filePath(QStringLiteral("desk1.pem"))}));
    ASSERT_TRUE(startHost("send \"with certificate\"\nexpect \"\\xff\\xffack\"\nexpect-close\n",
                          {QStringLiteral("--tls-cert"), path(QStringLiteral("host.pem")), QStringLiteral("--tls-key"),
                           path(QStringLiteral("host.key")), QStringLiteral("--tls-client-ca"), path(QStringLiteral("ca.pem"))}));
    WriteConfigValue(QStringLiteral("SslCaFile"), path(QStringLiteral("ca.pem")));
    WriteConfigValue(QStringLiteral("SslPassword"), QStringLiteral("desk1"));
    ASSERT_TRUE(connectTo(QStringLiteral("SSL"), QStringLiteral("tls")));
    // The host reports the common name from the certificate, which proves that it was presented
    // and not merely loaded.
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("tls client Qorbin Desk"), 5000).isEmpty());
    ASSERT_TRUE(waitForTokens("with certificate"));
    EXPECT_TRUE(sessionTable().at(1)->lowDelay()) << "TLS runs with the low-delay option";
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "ac" of "ack" would become part of the number.
    senddata("\xff" "ack");  // a data byte 255 travels as IAC IAC
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());

    // A named certificate whose key cannot be read is refused before any connection.
    QFile::remove(store.filePath(QStringLiteral("desk1.key")));
    // setprotocol itself must throw, so no tconnect is made here. The description has to name the
    // certificate, which tells the user which one to mend.
    try {
        setprotocol(QStringLiteral("SSL"), 1);
        ADD_FAILURE() << "a certificate without its key was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, HostSession::ProtocolFailed);
        EXPECT_TRUE(e.description.contains(QLatin1String("desk1"))) << e.description.toStdString();
    }
    // No name: no certificate.
    WriteConfigValue(QStringLiteral("SslPassword"), QString());
    // An empty name is no error: the result simply holds no certificate.
    EXPECT_TRUE(loadClientCertificate(QString()).cert.isNull());
}

TEST_F(SessionTest, SshLoginPtyAndWrongPassword) {
    // Without --once the host stays up for the second login below, the one with the wrong
    // password.
    ASSERT_TRUE(startHost("send \"over ssh\"\nexpect \"\\xffack\"\nexpect-close\n"));
    emul().hostuser = QStringLiteral("demo");
    emul().hostpassword = QStringLiteral("demo");
    // The row count must reach the host in the terminal request, which the event below reports as
    // 80x26.
    emul().termrows = 26;
    ASSERT_TRUE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh")));
    EXPECT_FALSE(host.waitForEvent(QStringLiteral("pty \"wy60\" 80x26 user=\"demo\"")).isEmpty());
    ASSERT_TRUE(waitForTokens("over ssh"));
    // The script expects a single 255 here, where the Telnet and TLS scripts expect two.
    senddata("\xff" "ack");  // SSH carries the byte as it is
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());

    emul().hostpassword = QStringLiteral("wrong");
    prompts.expectMsg(QStringLiteral("Invalid User Name or Password"));
    EXPECT_FALSE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh")));
    // The count covers the whole test, so it also shows that the good login raised no box.
    EXPECT_EQ(prompts.shown().size(), 1u) << "no retry question after a refused password";
}

TEST_F(SessionTest, SshKeyboardInteractive) {
    // The host asks for the password through the keyboard-interactive method; the stored user and
    // password must answer it without a box for the user.
    ASSERT_TRUE(startHost("send \"kbd ok\"\nexpect-close\n", {QStringLiteral("--ssh-auth"), QStringLiteral("kbdint")}));
    emul().hostuser = QStringLiteral("kez");
    emul().hostpassword = QStringLiteral("kezpw");
    ASSERT_TRUE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh")));
    ASSERT_TRUE(waitForTokens("kbd ok"));
    dconnect(1);
}

// The key seen at the first connection is recorded; a different key later is refused.
TEST_F(SessionTest, SshChangedHostKeyRefused) {
    const QString first = path(QStringLiteral("key1")), second = path(QStringLiteral("key2"));
    emul().hostuser = QStringLiteral("demo");
    emul().hostpassword = QStringLiteral("demo");
    ASSERT_TRUE(startHost("send \"hi\"\nexpect-close\n", {QStringLiteral("--ssh-hostkey"), first}));
    // The later hosts are started on this same port. On another port the client could take them
    // for a host it has not met, and the changed key would not be noticed.
    const QString port = QString::number(host.port(QStringLiteral("ssh")));
    ASSERT_TRUE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh")));
    dconnect(1);
    ASSERT_TRUE(QFile::exists(HostSession::defaultKnownHostsFile()));
    // The port must be free again before the next host can take it.
    host.stop();

    ASSERT_TRUE(startHost("send \"hi\"\nexpect-close\n",
                          {QStringLiteral("--ssh-hostkey"), second, QStringLiteral("--ssh-port"), port}));
    prompts.expectMsg(QStringLiteral("has changed"), vbNo);
    EXPECT_FALSE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh")));
    host.stop();

    ASSERT_TRUE(startHost("send \"hi\"\nexpect-close\n",
                          {QStringLiteral("--ssh-hostkey"), first, QStringLiteral("--ssh-port"), port}));
    // This also proves that the refused key did not replace the recorded one.
    EXPECT_TRUE(connectTo(QStringLiteral("SSH"), QStringLiteral("ssh"))) << "the recorded key is still accepted";
    dconnect(1);
}
