// uvconnect in its four styles against the test host's gateway.
#include "hostdb_fixture.h"

#include "core/emulmain.h"
#include "core/settings.h"
#include "hostdb/hostdb.h"
#include "link/kezlogin.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>

namespace {

// Runs the operations against the live gateway and checks what each connection style does on
// success, refusal and cancelling. The fixture's login() has already filled in valid values, so a
// test spoils only what it needs.
class ConnectTest : public HostdbTest {
protected:
    // A loopback port that nobody listens on.
    static QString deadHost() {
        QTcpServer s;
        // Port 0 lets the system pick a free port. It is read before close(), since a server that
        // no longer listens reports port 0.
        s.listen(QHostAddress::LocalHost, 0);
        const quint16 port = s.serverPort();
        s.close();
        return QStringLiteral("127.0.0.1:%1").arg(port);
    }
    // A text that the host does not send, so a record that still holds it was left alone by the
    // failed or cancelled call.
    static UniDynArray marker() { return UniDynArray(QByteArrayLiteral("UNCHANGED")); }
};

TEST_F(ConnectTest, RecordStyleConnectsWithoutPrompts) {
    UniDynArray rec;
    // An empty string means there was no error.
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
    EXPECT_EQ(rec.Field(1), QByteArray("Test Operator"));
    EXPECT_TRUE(prompts.shown().empty());
}

// Each prompt, cancelled in turn: the operation ends there, before any connection,
// with the caller's record untouched and nothing stored.
TEST_F(ConnectTest, CancelAtEachPrompt) {
    struct Case {
        const char* name;
        int answered;  // prompts answered before the cancelled one
    };
    // The count of answered prompts is also the index of the cancelled one. For "password" it is
    // 2: texts[0] and texts[1] get answers, and texts[2] is cancelled.
    const Case cases[] = {{"host", 0}, {"user", 1}, {"password", 2}, {"account", 3}};
    const char* texts[] = {"Kez Host Name:", "Kez ODBC User Name:", "Kez ODBC Password:", "Kez Account:"};
    const QString answers[] = {hostName(), QStringLiteral("kez"), QStringLiteral("kezpw"), QStringLiteral("kez")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host name is cleared in the form, the other three in the shared state. The form
        // still holds user, password and account from login(), yet the prompts are expected, so
        // the shared values decide whether to ask.
        kezLogin().txthostname->clear();
        emul().odbcuser.clear();
        emul().odbcpassword.clear();
        emul().account.clear();
        for (int i = 0; i < c.answered; ++i) prompts.expectInput(QString::fromLatin1(texts[i]), answers[i]);
        // An empty optional stands for Cancel, which is not the same as an empty answer.
        prompts.expectInput(QString::fromLatin1(texts[c.answered]), std::nullopt);
        UniDynArray rec = marker();
        // Cancelling returns the same empty string as success. Only the untouched record tells the
        // two apart.
        EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
        EXPECT_EQ(rec.Text(), marker().Text());
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_TRUE(emul().account.isEmpty());
        // In the host and user cases the password prompt is not reached at all.
        if (c.answered < 2) {
            EXPECT_TRUE(emul().odbcpassword.isEmpty());
        }
    }
    // The password prompt is masked, the others are not.
    for (const auto& shown : prompts.shown())
        EXPECT_EQ(shown.password, shown.text == QLatin1String("Kez ODBC Password:")) << shown.text.toStdString();
}

TEST_F(ConnectTest, AnswersAreStoredAndTheAccountUpperCased) {
    // The form is cleared as well as the shared state, so the values found afterwards can only
    // come from the answers.
    kezLogin().txthostname->clear();
    kezLogin().odbcusername->clear();
    kezLogin().odbcpassword->clear();
    kezLogin().txtaccount->clear();
    emul().odbcuser.clear();
    emul().odbcpassword.clear();
    emul().account.clear();
    prompts.expectInput(QStringLiteral("Kez Host Name:"), hostName())
        .expectInput(QStringLiteral("Kez ODBC User Name:"), QStringLiteral("kez"))
        .expectInput(QStringLiteral("Kez ODBC Password:"), QStringLiteral("kezpw"))
        .expectInput(QStringLiteral("Kez Account:"), QStringLiteral("kez"));
    UniDynArray rec;
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
    EXPECT_EQ(rec.Field(2), QByteArray("OP1"));
    EXPECT_EQ(kezLogin().txthostname->text(), hostName());
    EXPECT_EQ(emul().odbcuser, QStringLiteral("kez"));
    EXPECT_EQ(kezLogin().odbcusername->text(), QStringLiteral("kez"));
    EXPECT_EQ(emul().odbcpassword, QStringLiteral("kezpw"));
    EXPECT_EQ(kezLogin().odbcpassword->text(), QStringLiteral("kezpw"));
    // The account was answered as "kez". The upper-case form must reach both the shared state and
    // the login form.
    EXPECT_EQ(emul().account, QStringLiteral("KEZ"));
    EXPECT_EQ(kezLogin().txtaccount->text(), QStringLiteral("KEZ"));
    // Kept for the next operation: no prompts this time.
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
}

// The record style's messages per error code; the result is "ERROR".
TEST_F(ConnectTest, RecordStyleErrorMessages) {
    struct Case {
        QString user, password, account, host;
        QString message;
    };
    const QString dead = deadHost();
    // A wrong password and an unknown user give the same text, so the message does not tell which
    // of the two was wrong. The "limited" user gets the general message with the bare code, as its
    // refusal has no wording of its own.
    const Case cases[] = {
        {"kez", "kezpw", "KEZ", dead, "No Response from Host " + dead},
        {"kez", "kezpw", "NOSUCH", hostName(), "Invalid Account Name NOSUCH"},
        {"kez", "wrong", "KEZ", hostName(), "Invalid ODBC User Name or Password."},
        {"nobody", "x", "KEZ", hostName(), "Invalid ODBC User Name or Password."},
        {"limited", "limitedpw", "KEZ", hostName(), "Universe Error in Connect; error code 80011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        login(c.user, c.password, c.account);
        // This must follow login(), which puts the live host's name into the form and would
        // overwrite the dead one.
        kezLogin().txthostname->setText(c.host);
        prompts.expectMsg(c.message);
        UniDynArray rec = marker();
        // "ERROR" stands for a failed connect. A file that could not be opened gives "NOFILE"
        // instead.
        EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QStringLiteral("ERROR"));
        EXPECT_EQ(rec.Text(), marker().Text());
        // This has to stop the test, since back() on an empty list is undefined.
        ASSERT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.shown().back().text, c.message);
        // The low three bits of a message box style choose its buttons. The mask leaves out the
        // icon bits.
        EXPECT_EQ(prompts.shown().back().buttons & 7, int(vbOKOnly));
    }
}

// The gateway refuses "flaky" on every other attempt: the second Connect succeeds.
TEST_F(ConnectTest, SecondAttemptSucceedsSilently) {
    // An operation makes two attempts before it gives up. Here attempt 1 is refused and attempt 2
    // accepted, which leaves the next operation to begin with a refused one again. A further
    // connect in between would shift this count.
    login(QStringLiteral("flaky"), QStringLiteral("flakypw"));
    UniDynArray rec;
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
    EXPECT_EQ(rec.Field(1), QByteArray("Test Operator"));
    // Subroutine style too (attempts 3 and 4).
    const HostCall r = getsessions(QByteArrayLiteral("kez"));
    EXPECT_TRUE(r.ok());
    // Two refusals have happened by now, and neither may have shown a box.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ConnectTest, SubroutineStyleReturnsTheFailureBesideNoMessage) {
    login(QStringLiteral("kez"), QStringLiteral("wrong"));
    // Subroutine calls hand the failure back in the HostCall and open no box, so no message is
    // expected here.
    HostCall r = getprice(QByteArrayLiteral("P1000"));
    EXPECT_EQ(r.status, HostCallStatus::ConnectFailed);
    EXPECT_EQ(r.message, QStringLiteral("Error in Connect; error code 81019"));
    EXPECT_TRUE(r.value.isEmpty());
    // Without a connection the version falls back to "6", while the release comes back empty.
    EXPECT_EQ(gethostversion(), QByteArray("6"));
    EXPECT_EQ(gethostrelease(), QByteArray());
    // User and password are right again, so the code changes from 81019 for a refused login to
    // 39129 for an unknown account.
    login(QStringLiteral("kez"), QStringLiteral("kezpw"), QStringLiteral("NOSUCH"));
    r = killsession(QByteArrayLiteral("KEZ0001"));
    EXPECT_EQ(r.message, QStringLiteral("Error in Connect; error code 39129"));
    // saveuvfile shows its own message and answers 0.
    prompts.expectMsg(QStringLiteral("Error in Connect; error code 39129"));
    // The local path does not exist either, but the connection is tried first and its message is
    // the one shown.
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\X.TXT"), QStringLiteral("/nonexistent")), 0);
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(ConnectTest, SubroutineStyleCancelled) {
    // Host, user and account stay filled, so the password is the one thing asked for. It stays
    // empty after a cancel, and the next operation asks again.
    emul().odbcpassword.clear();
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), std::nullopt);
    EXPECT_EQ(getprice(QByteArrayLiteral("P1000")).status, HostCallStatus::Cancelled);
    // An empty answer leaves the call without a password, and gethostversion falls back to "6" as
    // it does for a failed connect.
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), QString());
    EXPECT_EQ(gethostversion(), QByteArray("6"));
    prompts.expectInput(QStringLiteral("Kez ODBC Password:"), std::nullopt);
    // A cancelled saveuvfile answers 0 without a message, unlike the failed connect, which shows
    // one.
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\X.TXT"), QStringLiteral("/nonexistent")), 0);
}

TEST_F(ConnectTest, SequentialStyleAsksNothingAndShowsItsOwnMessage) {
    EXPECT_EQ(readuvseqrecord(QStringLiteral("RELEASE"), QStringLiteral("KEZ.CONTROL")),
              QByteArray("Kez 12.4.0 (test host)\n"));
    login(QStringLiteral("kez"), QStringLiteral("kezpw"), QStringLiteral("NOSUCH"));
    prompts.expectMsg(QStringLiteral("Unable to open connection :- 39129"));
    // The form with an output argument answers false on failure and must leave the caller's text
    // as it was.
    QByteArray text = "kept";
    EXPECT_FALSE(readuvseqrecord(QStringLiteral("RELEASE"), QStringLiteral("KEZ.CONTROL"), text));
    EXPECT_EQ(text, QByteArray("kept"));
    // Empty values are not asked for: the gateway refuses them.
    emul().odbcuser.clear();
    // The account is put right again so that the missing user name is the only cause of the
    // refusal.
    emul().account = QStringLiteral("KEZ");
    prompts.expectMsg(QStringLiteral("Unable to open connection :- 81019"));
    // The form that returns the text can only give an empty one on failure.
    EXPECT_EQ(readuvseqrecord(QStringLiteral("RELEASE"), QStringLiteral("KEZ.CONTROL")), QByteArray());
}

TEST_F(ConnectTest, TestStyleAnswersWithIsActiveOnly) {
    // This style shows neither prompts nor messages. The caller reads the outcome from connected()
    // and error.
    UvConnection c = uvconnect(UvStyle::Test);
    EXPECT_TRUE(c.connected());
    EXPECT_TRUE(c.session->IsActive());
    c.session->Disconnect();
    EXPECT_FALSE(c.session->IsActive());
    emul().odbcpassword.clear();
    // The empty password is sent as it stands, and the gateway refuses it with the same 81019 as a
    // wrong one.
    c = uvconnect(UvStyle::Test);
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.error, 81019);
    kezLogin().txthostname->setText(deadHost());
    c = uvconnect(UvStyle::Test);
    // A port where nobody listens gives 81011, so it can be told from a refused login.
    EXPECT_EQ(c.error, 81011);
    EXPECT_TRUE(prompts.shown().empty());
}

// The gateway link is TLS: the gateway must show a certificate the client trusts (the
// system's authorities plus the configured CA file) for the very name it was asked for.
// A refused certificate is a failed connect; no password goes out before.
TEST_F(ConnectTest, GatewayLinkIsTlsWithTheHostNameVerified) {
    const QString ca = host.gatewayCaFile();
    ASSERT_FALSE(ca.isEmpty()) << "the test host printed no CA file";
    const QString port = QString::number(host.port(QStringLiteral("gateway")));
    // Connects a bare session without uvconnect, so there is one attempt, no prompt and no
    // message. The result is the error number, 0 for success.
    auto connectTo = [&](const QString& name, const QString& toPort) {
        UniSession s;
        s.HostName = name + u':' + toPort;
        s.username = QStringLiteral("kez");
        s.Password = QStringLiteral("kezpw");
        s.AccountPath = QStringLiteral("KEZ");
        s.Connect();
        return s.Error();
    };
    EXPECT_EQ(connectTo(QStringLiteral("127.0.0.1"), port), 0);
    EXPECT_EQ(connectTo(QStringLiteral("localhost"), port), 0);

    // A gateway whose certificate (from the same authority) names another host.
    QTemporaryDir certs;
    const auto file = [&](const char* name) { return certs.filePath(QLatin1String(name)); };
    // Relies on the test host keeping its authority's key beside the CA file.
    const QString caKey = QFileInfo(ca).absolutePath() + QStringLiteral("/ca.key");
    // The first step makes a key and a request for the name other.example, the second signs it
    // with the test host's own authority. The certificate is therefore trusted by its issuer, and
    // only the name fails to match.
    const QList<QStringList> steps{
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         file("key.pem"), QStringLiteral("-out"), file("req.csr"), QStringLiteral("-subj"),
         QStringLiteral("/CN=other.example")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), file("req.csr"), QStringLiteral("-CA"),
         ca, QStringLiteral("-CAkey"), caKey, QStringLiteral("-set_serial"), QStringLiteral("2"),
         QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-out"), file("cert.pem")}};
    for (const QStringList& args : steps) {
        QProcess p;
        // openssl reports its errors on standard error. Merging the channels brings them into the
        // assertion's message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        // The exit code means something only after the process has finished. A missing openssl
        // program also ends here, as the wait then fails.
        ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAll().toStdString();
    }
    KezHostProcess other;
    ASSERT_TRUE(other.start({QStringLiteral("--data"), dataDir(), QStringLiteral("--gateway-cert"), file("cert.pem"),
                             QStringLiteral("--gateway-key"), file("key.pem")}))
        << other.error().toStdString();
    EXPECT_EQ(connectTo(QStringLiteral("127.0.0.1"), QString::number(other.port(QStringLiteral("gateway")))),
              unierr::BadCertificate);
    // Waits the full 300 ms for an event that must not come: the client has to drop the link
    // before it sends its login.
    EXPECT_TRUE(other.waitForEvent(QStringLiteral("gateway connect"), 300).isEmpty());

    // Not trusted without the CA file; the site's CA file in the settings works as well.
    setGatewayCaFile(QString());
    EXPECT_EQ(connectTo(QStringLiteral("127.0.0.1"), port), unierr::BadCertificate);
    prompts.expectMsg(QStringLiteral("Universe Error in Connect; error code 81009"));
    UniDynArray rec = marker();
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QStringLiteral("ERROR"));
    // The configured CA file is still empty here, so the trust can only come from the setting.
    WriteConfigValue(QStringLiteral("SslCaFile"), ca);
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP1"), rec), QString());
    EXPECT_EQ(rec.Field(1), QByteArray("Test Operator"));
    // The refused attempts never reached the gateway's login.
    EXPECT_TRUE(host.waitForEvent(QStringLiteral("connect refused"), 200).isEmpty());
    // The about box's test is the same connection.
    EXPECT_TRUE(uvconnect(UvStyle::Test).connected());
}

TEST(GatewayTransport, PlainOnlyToLoopbackAndOnlyWhenAllowed) {
    const std::tuple<const char*, bool, bool> cases[] = {
        {"127.0.0.1", true, false}, {"127.9.9.9", true, false},  {"::1", true, false},
        {"localhost", true, false}, {"LOCALHOST", true, false},  {"10.0.0.5", true, true},
        {"kez.example.com", true, true}, {"::ffff:10.0.0.5", true, true}, {"127.0.0.1", false, true},
        {"localhost", false, true},
    };
    for (const auto& [host, plainAllowed, tls] : cases)
        EXPECT_EQ(gatewayUsesTls(QLatin1String(host), plainAllowed), tls) << host << ' ' << plainAllowed;
}

}  // namespace
