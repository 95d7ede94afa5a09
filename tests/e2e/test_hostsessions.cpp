// Detached host sessions against kezhost: the host asks for a session command over
// Telnet, the session manager comes up with the operator's sessions from the host
// database (GET.SESSIONS), and the operator resumes one, ends one and starts a new one;
// the host's scenario checks every byte the front end sends.
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "dashboard/sessionpane.h"
#include "link/hostsessions.h"
#include "link/kezlogin.h"
#include "link/session.h"
#include "platform/reportlist/reportlist.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/kezhost_process.h"
#include "support/shellfixture.h"

#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QTest>
#include "qorbin_sourcedir.h"

class HostSessionsE2E : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        sessionTable().clear();
        setSessionClock([] { return QDateTime(QDate(2026, 12, 17), QTime(14, 30, 9)); });
        EMULMAIN& e = emul();
        e.sessionnumber = 1;
        e.loginstate = 5;  // logged in: the host's text goes to the terminal
        e.guimode = 0;
        e.hostuser = QStringLiteral("kez");
        e.account = QStringLiteral("KEZ");
        kez().show();
        dataform().subWindow()->show();
        createsession(1);
    }
    void TearDown() override {
        setSessionClock(nullptr);
        sessionTable().clear();
        host.stop();
        ShellTest::TearDown();
    }
    void click(int row, int column) {
        ReportList* l = dashSessionList();
        ASSERT_LE(row, l->rowCount());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->cellRect(row - 1, column).center());
    }
    QStringList names() {
        QStringList out;
        ReportList* l = dashSessionList();
        for (int r = 2; r <= l->rowCount(); ++r) out << l->text(r - 1, 0);
        return out;
    }
    KezHostProcess host;
};

TEST_F(HostSessionsE2E, ChooseResumeEndAndStartSessions) {
    const QString data = tmp->filePath(QStringLiteral("data"));
    ASSERT_TRUE(KezHostProcess::copyDefaultData(data));
    const QString scenario = tmp->filePath(QStringLiteral("sessions.txt"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QORBIN_SOURCE_DIR "/tools/kezhost/scenarios/sessions_choose.txt"), scenario));
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), scenario, QStringLiteral("--data"), data,
                            QStringLiteral("--step-seconds"), QStringLiteral("15")}))
        << host.error().toStdString();
    setDefaultGatewayPort(host.port(QStringLiteral("gateway")));
    setGatewayCaFile(host.gatewayCaFile());
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1"));
    emul().hostname = QStringLiteral("127.0.0.1");
    setprotocol(QStringLiteral("Telnet"), 1);
    tconnect(1, QStringLiteral("127.0.0.1"), host.port(QStringLiteral("telnet")));
    ASSERT_NE(checkstate(1), 0);

    // The host's prompt brings up the session manager with the operator's sessions.
    QDockWidget* pane = sessionManagerPane();
    ASSERT_TRUE(waitUntil([&] { return pane->isVisible(); }, 15000))
        << host.events().join(u'\n').toStdString() << timingLogText().toStdString() << emul().receivebuffer.toStdString();
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Kez Session Manager"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("KEZ0001"), QStringLiteral("KEZ0002")}));

    click(2, 0);  // resume KEZ0001
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(emul().hostsession, QStringLiteral("KEZ0001"));
    EXPECT_EQ(dataform().windowTitle(), getname(1) + QStringLiteral("-KEZ-KEZ0001"));

    // Asked again: the operator ends KEZ0002, then starts a new session.
    ASSERT_TRUE(waitUntil([&] { return pane->isVisible(); }, 15000)) << host.errorOutput().toStdString();
    prompts.expectMsg(QStringLiteral("Session KEZ0002 ended."));
    click(3, 2);
    EXPECT_EQ(names(), QStringList{QStringLiteral("KEZ0001")});
    EXPECT_TRUE(pane->isVisible());
    click(1, 0);
    EXPECT_EQ(emul().hostsession, QStringLiteral("kez-12172026-14:30:09"));
    EXPECT_TRUE(dataform().windowTitle().endsWith(QStringLiteral("-KEZ-kez-12172026-14:30:09")));

    const QString line = host.waitForEvent(QStringLiteral("scenario "), 15000);
    EXPECT_TRUE(line.contains(QLatin1String("scenario passed"))) << host.errorOutput().toStdString();
}
