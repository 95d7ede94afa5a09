// The session manager: its list filled from the test host's GET.SESSIONS, and the
// clicks that start, resume and end detached host sessions, with the exact bytes the
// host receives for each (the host's scenario checks them byte for byte).
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "dashboard/sessionpane.h"
#include "link/hostsessions.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/session.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Passes every prompt on to the scripted prompter and lets the test look around first.
class PromptSpy : public Prompter {
public:
    explicit PromptSpy(Prompter& inner) : inner(inner) {}
    int msgBox(const QString& text, int buttons, const QString& title) override {
        if (onMsg) onMsg(text);
        return inner.msgBox(text, buttons, title);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) override {
        return inner.inputBox(prompt, title, defaultText, password);
    }
    std::function<void(const QString&)> onMsg;

private:
    Prompter& inner;
};

}  // namespace

class HostSessionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        sessionTable().clear();
        setSessionClock([] { return QDateTime(QDate(2026, 7, 4), QTime(15, 4, 5)); });
        EMULMAIN& e = emul();
        e.loginstate = 5;
        e.sessionnumber = 1;
        e.hostuser = QStringLiteral("kez");
        ASSERT_TRUE(KezHostProcess::copyDefaultData(dataDir()));
        createsession(1);
    }
    void TearDown() override {
        setSessionClock(nullptr);
        sessionTable().clear();
        host.stop();
        ShellTest::TearDown();
    }
    QString dataDir() const { return tmp->filePath(QStringLiteral("data")); }
    // The record of kez's sessions in the host account.
    void sessionsRecord(const QByteArray& lines) {
        QFile f(dataDir() + QStringLiteral("/account/KEZ/SESSIONS/kez"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
    }
    // Starts this test's host on the data copy, with the scenario on its Telnet link,
    // points the host database at its gateway and connects the link when asked.
    bool startHost(const QByteArray& scenario, bool connect) {
        const QString file = tmp->filePath(QStringLiteral("scenario.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(scenario);
        f.close();
        if (!host.start({QStringLiteral("--scenario"), file, QStringLiteral("--data"), dataDir(),
                         QStringLiteral("--step-seconds"), QStringLiteral("10")})) {
            ADD_FAILURE() << host.error().toStdString();
            return false;
        }
        setDefaultGatewayPort(host.port(QStringLiteral("gateway")));
        setGatewayCaFile(host.gatewayCaFile());
        kezLogin().txthostname->setText(QStringLiteral("127.0.0.1"));
        if (!connect) return true;
        emul().hostname = QStringLiteral("127.0.0.1");
        setprotocol(QStringLiteral("Telnet"), 1);
        tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
        return checkstate(1) != 0;
    }
    ::testing::AssertionResult scenarioPassed() {
        const QString line = host.waitForEvent(QStringLiteral("scenario "), 15000);
        if (line.contains(QLatin1String("scenario passed"))) return ::testing::AssertionSuccess();
        host.waitForExit(2000);
        return ::testing::AssertionFailure() << line.toStdString() << "\n" << host.errorOutput().toStdString();
    }
    // The list's rows as "name|detail" texts, row 1 included.
    QStringList rows() {
        QStringList out;
        ReportList* l = dashSessionList();
        for (int r = 1; r <= l->rowCount(); ++r)
            out << l->text(r - 1, 0) + u'|' + l->text(r - 1, 1);
        return out;
    }
    // A real click on a cell of the shown list.
    void click(int row, int column) {
        ReportList* l = dashSessionList();
        ASSERT_LE(row, l->rowCount());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->cellRect(row - 1, column).center());
    }
    void showPane() {
        kez().show();
        dataform().subWindow()->show();
        linkui::showSessionManagerPane();
        ASSERT_TRUE(sessionManagerPane()->isVisible());
    }

    KezHostProcess host;
};

// Each record of the host gives its rows below "Click here for a New Session".
TEST_F(HostSessionsTest, LoadListsTheHostsSessions) {
    const QString newRow = QStringLiteral("Click here for a New Session| ");
    struct Case {
        const char* what;
        QByteArray record;
        QStringList sessions;
    } cases[] = {
        {"a name with detail, a name alone, text after a second TAB",
         "KEZ0001\tOrder entry\nKEZ0002\nKEZ0003\tInquiry\tignored\n",
         {"KEZ0001|Order entry", "KEZ0002|", "KEZ0003|Inquiry"}},
        {"no sessions", "", {}},
        {"a text ending in |", "KEZ0001\tOrder entry|\n", {"KEZ0001|Order entry", "|"}},
    };
    if (!startHost("close\n", false)) return;
    for (const Case& c : cases) {
        sessionsRecord(c.record);
        sessionload();
        EXPECT_EQ(rows(), QStringList{newRow} + c.sessions) << c.what;
    }
    EXPECT_EQ(sessionName(2), QByteArray("KEZ0001"));
    EXPECT_EQ(kez().message(), QString()) << "the status message is emptied";
    const QByteArray log = timingLogText();
    EXPECT_EQ(log.count(" Session Load started. \r\n"), 3);
    EXPECT_EQ(log.count(" Session Load completed. \r\n"), 3);
}

// A load asked for while one runs (from inside its message loop) adds no rows twice.
TEST_F(HostSessionsTest, NestedLoadAddsNoRowsTwice) {
    if (!startHost("close\n", false)) return;
    sessionsRecord("KEZ0001\tOrder entry\n");
    dashSessionList();
    QTimer::singleShot(0, [] { sessionload(); });
    sessionload();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Click here for a New Session| "), QStringLiteral("KEZ0001|Order entry")}));
}

// A host database that cannot be reached is shown as a row; a cancelled prompt leaves
// only row 1.
TEST_F(HostSessionsTest, LoadShowsConnectionFailuresAsARow) {
    if (!startHost("close\n", false)) return;
    dashSessionList();  // Dataform loaded first: its load sets the stored database password
    emul().odbcpassword = QStringLiteral("wrong");
    sessionload();
    const QStringList r = rows();
    ASSERT_EQ(r.size(), 2) << r.join(u'/').toStdString();
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("Error in Connect; error code "))) << r[1].toStdString();

    emul().odbcpassword = QStringLiteral("kezpw");
    kezLogin().txthostname->clear();
    prompts.expectInput(QString(), std::nullopt);  // the host name prompt, cancelled
    sessionload();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Click here for a New Session| ")});
}

TEST_F(HostSessionsTest, ListLooksAsDesigned) {
    if (!startHost("close\n", false)) return;
    sessionsRecord("KEZ0001\tOrder entry\n");
    sessionload();
    ReportList* l = dashSessionList();
    auto caption = [l](int c) { return l->model()->headerData(c, Qt::Horizontal).toString(); };
    EXPECT_EQ(caption(0),
              QStringLiteral("Reconnect to an Existing Session by Clicking on the Session Name\nor Create a  New Session"));
    EXPECT_EQ(caption(1), QStringLiteral("Application\nLast Update"));
    EXPECT_EQ(caption(2), QString());
    const QColor alt = backColor(yarSettings().ActiveDashcoloralt);
    const ReportItem* first = l->itemAt(0, 2);
    const ReportItem* session = l->itemAt(1, 2);
    ASSERT_TRUE(first && session);
    EXPECT_EQ(first->icon, 8);
    EXPECT_EQ(session->icon, 4);
    EXPECT_EQ(l->text(1, 2), QStringLiteral("KEZ0001"));
    EXPECT_EQ(session->tooltip, QStringLiteral("Remove Session"));
    EXPECT_EQ(first->back, alt);
    EXPECT_EQ(session->back, alt);
    showPane();
    EXPECT_EQ(l->cellRect(0, 0).height(), 42);
    EXPECT_EQ(l->cellRect(1, 0).height(), 42);

    // The list fits its box: 5 twips narrower, 850 twips lower, 360 twips from the top.
    QWidget* box = dataform().dashsession;
    box->resize(twipsToPixels(9000), twipsToPixels(5000));
    EXPECT_EQ(l->geometry(), QRect(0, twipsToPixels(360), twipsToPixels(widthTwips(box) - 5),
                                   twipsToPixels(heightTwips(box) - 850)));
    const int height = l->height();
    box->resize(twipsToPixels(6000), twipsToPixels(800));
    EXPECT_EQ(l->width(), twipsToPixels(widthTwips(box) - 5));
    EXPECT_EQ(l->height(), height) << "a box of 850 twips or less leaves the height";
}

// New (row 1, its icon cell too) sends the command alone; resume sends the command and
// "&RESUME&"; the middle cells send nothing (the next expect would see their bytes).
TEST_F(HostSessionsTest, NewAndResumeSendTheirLines) {
    ASSERT_TRUE(startHost("expect \"dtach -A ./KEZSESSIONS/'kez-07042026-15:04:05' -r none /u1/uv/bin/uvdls\\r\"\n"
                          "expect \"dtach -A ./KEZSESSIONS/'kez-07042026-15:04:05' -r none /u1/uv/bin/uvdls\\r\"\n"
                          "expect \"dtach -A ./KEZSESSIONS/'KEZ0002' -r none /u1/uv/bin/uvdls\\r\"\n"
                          "expect \"&RESUME&\\r\"\n"
                          "close\n",
                          true));
    sessionsRecord("KEZ0001\tOrder entry\nKEZ0002\tInquiry\n");
    emul().account = QStringLiteral("KEZ");
    sessionload();
    showPane();

    click(1, 1);
    click(2, 1);
    EXPECT_TRUE(sessionManagerPane()->isVisible()) << "middle cells do nothing";
    EXPECT_EQ(emul().hostsession, QString());

    click(1, 0);
    EXPECT_EQ(emul().hostsession, QStringLiteral("kez-07042026-15:04:05"));
    EXPECT_EQ(dataform().windowTitle(), getname(1) + QStringLiteral("-KEZ-kez-07042026-15:04:05"));
    EXPECT_FALSE(sessionManagerPane()->isVisible());

    showPane();
    click(1, 2);
    showPane();
    click(3, 0);
    EXPECT_EQ(emul().hostsession, QStringLiteral("KEZ0002"));
    EXPECT_TRUE(dataform().windowTitle().endsWith(QStringLiteral("-KEZ-KEZ0002")));
    EXPECT_FALSE(sessionManagerPane()->isVisible());
    EXPECT_TRUE(scenarioPassed());
}

// The icon cell of a session ends it on the host; the list is loaded again before the
// host's answer is shown, and the pane stays.
TEST_F(HostSessionsTest, RemoveEndsTheSessionAndReloads) {
    if (!startHost("close\n", false)) return;
    sessionsRecord("KEZ0001\tOrder entry\nKEZ0002\tInquiry\n");
    sessionload();
    showPane();
    QStringList atBox;
    PromptSpy spy(prompts);
    spy.onMsg = [&](const QString&) { atBox = rows(); };
    setPrompter(&spy);
    prompts.expectMsg(QStringLiteral("Session KEZ0001 ended."));
    click(2, 2);
    setPrompter(&prompts);
    EXPECT_EQ(atBox, (QStringList{QStringLiteral("Click here for a New Session| "), QStringLiteral("KEZ0002|Inquiry")}));
    EXPECT_TRUE(sessionManagerPane()->isVisible());
    EXPECT_FALSE(linkui::dataformBusyPointer());
    EXPECT_EQ(emul().hostsession, QString());
}

// Names the quoted dtach line cannot carry (a quote, "/", control characters, empty,
// "." and "..") are refused with a box and nothing is sent; any other name, a host user
// such as "j.doe@corp" included, goes out quoted.
TEST_F(HostSessionsTest, HostileNamesAreRefused) {
    ASSERT_TRUE(startHost("expect \"dtach -A ./KEZSESSIONS/'x;reboot $(id)' -r none /u1/uv/bin/uvdls\\r\"\n"
                          "expect \"&RESUME&\\r\"\n"
                          "expect \"dtach -A ./KEZSESSIONS/'j.doe@corp-07042026-15:04:05' -r none /u1/uv/bin/uvdls\\r\"\n"
                          "close\n",
                          true));
    sessionsRecord("a/b\n..\n'q'\na\x01" "b\n.\nx;reboot $(id)|\n");
    sessionload();
    ReportList* l = dashSessionList();
    ASSERT_EQ(l->rowCount(), 8);
    for (int row : {2, 3, 4, 5, 6, 8}) {
        prompts.expectMsg(QStringLiteral("cannot be used on the host"));
        chooseSession(row, 0);
    }
    EXPECT_EQ(emul().hostsession, QString());
    emul().hostuser = QStringLiteral("j/smith");
    prompts.expectMsg(QStringLiteral("\"j/smith-07042026-15:04:05\" cannot be used on the host"));
    chooseSession(1, 0);
    EXPECT_EQ(emul().hostsession, QString());
    chooseSession(7, 0);
    EXPECT_EQ(emul().hostsession, QStringLiteral("x;reboot $(id)"));
    emul().hostuser = QStringLiteral("j.doe@corp");
    chooseSession(1, 0);
    EXPECT_EQ(emul().hostsession, QStringLiteral("j.doe@corp-07042026-15:04:05"));
    EXPECT_TRUE(scenarioPassed());
}

TEST(SessionNames, NameCommandAndQuoting) {
    resetEmul();
    emul().hostuser = QStringLiteral("kez");
    EXPECT_EQ(newSessionName(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7))), QStringLiteral("kez-01022026-09:05:07"));
    EXPECT_EQ(newSessionName(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0))),
              QStringLiteral("kez-12312026-23:59:00"));
    EXPECT_EQ(SessionCommand("kez-01022026-09:05:07"),
              QByteArray("dtach -A ./KEZSESSIONS/'kez-01022026-09:05:07' -r none /u1/uv/bin/uvdls\r"));
    EXPECT_EQ(shellQuoted("it's"), QByteArray("'it'\\''s'"));
    for (const char* good : {"KEZ0001", "kez-01022026-09:05:07", "a.b_c", "...", "j.doe@corp", "a b", "$(x)", "`x`",
                             "\xe9t\xe9"})
        EXPECT_TRUE(safeSessionName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a'b", "a\rb", "a\x7f", "\x1b"})
        EXPECT_FALSE(safeSessionName(bad)) << bad;
}
