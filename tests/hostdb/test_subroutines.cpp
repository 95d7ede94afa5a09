// The catalogued subroutine calls through the gateway.
#include "hostdb_fixture.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "hostdb/hostdb.h"
#include "link/hostsessions.h"
#include "platform/reportlist/reportlist.h"
#include "shell/kez.h"

#include <QFile>

namespace {

class SubroutineTest : public HostdbTest {
protected:
    // The last gateway event of a call of this subroutine.
    QString lastCall(const QString& name) {
        const QStringList calls = host.events().filter(QStringLiteral("call \"") + name + QStringLiteral("\" "));
        return calls.isEmpty() ? QString() : calls.last();
    }
};

TEST_F(SubroutineTest, GetpriceSendsItsFiveArguments) {
    HostCall r = getprice(QByteArrayLiteral("P1000"));  // no customer chosen
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.value, QByteArray("$1.25|32.5|"));
    EXPECT_TRUE(lastCall(QStringLiteral("PRICING.CALL"))
                    .endsWith(QStringLiteral("0=\"P1000\" 1=\"9999999\" 2=\"1\" 3=\"\" 4=\"\"")))
        << lastCall(QStringLiteral("PRICING.CALL")).toStdString();
    emul().lookupcustomer = "C100";
    r = getprice(QByteArrayLiteral("P1000"));
    EXPECT_EQ(r.value, QByteArray("$1.25|32.5|CW14"));
    r = getprice(QByteArrayLiteral("UNKNOWN"));
    EXPECT_EQ(r.value, QByteArray("$0.00|0|"));
}

TEST_F(SubroutineTest, SessionsListAndKill) {
    emul().hostuser = QStringLiteral("kez");
    // The main window's load reads the stored login values (none here, so its own host
    // query asks for the user): log in again after it.
    prompts.expectInput(QStringLiteral("Kez ODBC User Name:"), std::nullopt);
    // ... and the command bar's layout and action list reads say they could not connect.
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    dashSessionList();
    login();
    takePendingTimingLines();
    HostCall r = getsessions(QByteArrayLiteral("kez"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, QByteArray("KEZ0001\tOrder entry, started 09:15|KEZ0002\tInventory inquiry, started 10:40"));
    EXPECT_EQ(getsessions(QByteArrayLiteral("nobody")).value, QByteArray());

    // A completed kill loads the session manager's list again from the host.
    auto loads = [] { return timingLogText().count(" Session Load completed. "); };
    auto listed = [] {
        QStringList names;
        ReportList* l = dashSessionList();
        for (int row = 2; row <= l->rowCount(); ++row) names << QString::fromLatin1(sessionName(row));
        return names;
    };
    r = killsession(QByteArrayLiteral("KEZ0001"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, QByteArray("Session KEZ0001 ended."));
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("KEZ0002")});
    EXPECT_EQ(getsessions(QByteArrayLiteral("kez")).value, QByteArray("KEZ0002\tInventory inquiry, started 10:40"));
    // Reloaded whatever the reply says...
    EXPECT_EQ(killsession(QByteArrayLiteral("KEZ0001")).value, QByteArray("Session KEZ0001 not found."));
    EXPECT_EQ(loads(), 2);
    // ...but not when the connection failed.
    login(QStringLiteral("kez"), QStringLiteral("bad"));
    EXPECT_EQ(killsession(QByteArrayLiteral("KEZ0002")).status, HostCallStatus::ConnectFailed);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("KEZ0002")});
    unloadShellWindows();
    takePendingTimingLines();
}

TEST_F(SubroutineTest, WebeventPassesTheOperatorEvenWhenEmpty) {
    emul().operatorcode.clear();
    HostCall r = WEBEVENT(QByteArrayLiteral("click|button1|"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, QByteArray("OK"));
    emul().operatorcode = QStringLiteral("OP1");
    WEBEVENT(QByteArrayLiteral("load|page|42"));
    EXPECT_EQ(hostRecord(QStringLiteral("WEB.EVENTS"), QStringLiteral("LOG")),
              QByteArray("|click|button1|\nOP1|load|page|42\n"));
}

TEST_F(SubroutineTest, VersionAndRelease) {
    EXPECT_EQ(gethostversion(), QByteArray("12"));
    EXPECT_EQ(gethostrelease(), QByteArray("Kez 12.4.0 (test host)"));
    putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("VERSION"), QByteArray());
    EXPECT_EQ(gethostversion(), QByteArray("6"));
    // A host without the release subroutine: no release, no box.
    QFile::remove(account() + QStringLiteral("/CATALOG/GET.KEZ.RELEASE"));
    EXPECT_EQ(gethostrelease(), QByteArray());
    // Version failures reach the caller.
    QFile::remove(account() + QStringLiteral("/CATALOG/GET.KEZ.VERSION"));
    try {
        gethostversion();
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, unierr::NoSubroutine);
    }
}

// A failed call goes to the error box under the operation's name and comes back as a
// failure, never as a reply.
TEST_F(SubroutineTest, FailedCallIsReportedNotReplied) {
    QFile::remove(account() + QStringLiteral("/CATALOG/PRICING.CALL"));
    prompts.expectMsg(QStringLiteral("ERROR 81007 Subroutine PRICING.CALL is not catalogued in getprice"), vbIgnore);
    const HostCall r = getprice(QByteArrayLiteral("P1000"));
    EXPECT_EQ(r.status, HostCallStatus::Failed);
    EXPECT_TRUE(r.value.isEmpty());
}

// A step that fails and then succeeds on Retry makes the call a success.
TEST_F(SubroutineTest, ARetryThatSucceedsIsASuccess) {
    const QByteArray catalogued = hostRecord(QStringLiteral("CATALOG"), QStringLiteral("PRICING.CALL"));
    QFile::remove(account() + QStringLiteral("/CATALOG/PRICING.CALL"));
    prompts.expectMsg(QStringLiteral("ERROR 81007"), vbRetry).then([&] {
        putRecord(QStringLiteral("CATALOG"), QStringLiteral("PRICING.CALL"), catalogued);
    });
    const HostCall r = getprice(QByteArrayLiteral("P1000"));
    EXPECT_EQ(r.status, HostCallStatus::Ok) << r.message.toStdString();
    EXPECT_EQ(r.value, QByteArray("$1.25|32.5|"));
    EXPECT_TRUE(r.message.isEmpty());
}

TEST_F(SubroutineTest, WrongArgumentCountIsAFailure) {
    putRecord(QStringLiteral("CATALOG"), QStringLiteral("GET.SESSIONS"), "3\n");  // catalogued with three
    prompts.expectMsg(QStringLiteral("in getsessions"), vbIgnore);
    const HostCall r = getsessions(QByteArrayLiteral("kez"));
    EXPECT_EQ(r.status, HostCallStatus::Failed);
    EXPECT_FALSE(r.message.isEmpty());
}

// The lookups call the layout savers through the client objects directly.
TEST_F(SubroutineTest, LayoutSavers) {
    UvConnection c = uvconnect(UvStyle::Subroutine);
    ASSERT_TRUE(c.connected());
    auto sub = c.session->Subroutine("LOOKUP.LAYOUT.SAVE014", 8);
    ASSERT_TRUE(sub);
    const QByteArray args[] = {"P", "Product,Description", " 0, 1", " 1500, 3195", "1000", "500", "OP1"};
    for (int i = 0; i < 7; ++i) sub->SetArg(i, args[i]);
    sub->Call();
    EXPECT_EQ(sub->GetArg(7), QByteArray("1"));
    EXPECT_EQ(hostRecord(QStringLiteral("LOOKUP.LAYOUTS"), QStringLiteral("OP1*P")),
              QByteArray("Product,Description\n 0, 1\n 1500, 3195\n1000\n500\n"));

    sub = c.session->Subroutine("LOOKUP.LAYOUT.SAVE012", 6);
    sub->SetArg(0, QByteArrayLiteral("S"));
    sub->SetArg(1, QByteArrayLiteral("Product,Price"));
    sub->SetArg(2, QByteArrayLiteral(" 0, 1"));
    sub->SetArg(3, QByteArrayLiteral(" 1500, 1500"));
    sub->SetArg(4, QByteArrayLiteral(""));  // no operator: not saved
    sub->Call();
    EXPECT_EQ(sub->GetArg(5), QByteArray("0"));
    EXPECT_THROW(sub->SetArg(6, QByteArrayLiteral("x")), AppError);
    EXPECT_THROW(sub->GetArg(-1), AppError);
}

}  // namespace
