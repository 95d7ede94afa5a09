#pragma once
// The real Dataform with its FKEYBAR, session 1 over Telnet to a socket of the test that
// plays the host, and helpers to click the bar's controls.
#include "app/emulmain.h"
#include "commandbar/fkeybar.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class CommandBarTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        bars = dataform().FKEYBAR;
        EMULMAIN& e = emul();
        e.loginstate = 5;
        e.guimode = 0;
        e.termecho = 0;
        sessionTable().clear();
        ASSERT_TRUE(hostServer.listen(QHostAddress::LocalHost, 0));
        createsession(1);
        setprotocol(QStringLiteral("Telnet"), 1);
        tconnect(1, QStringLiteral("127.0.0.1"), hostServer.serverPort());
        ASSERT_NE(checkstate(1), 0);
        ASSERT_TRUE(waitUntil([&] { return hostServer.hasPendingConnections(); }));
        hostSide = hostServer.nextPendingConnection();
        hostSide->setParent(nullptr);
        sent();
    }
    void TearDown() override {
        sessionTable().clear();
        delete hostSide.data();
        ShellTest::TearDown();
    }

    // What reached the host since the last call (a marker sent after it shows that
    // everything before it has arrived).
    QByteArray sent() {
        static int n = 0;
        const QByteArray marker = "\x1f<mark " + QByteArray::number(++n) + ">\x1f";
        senddata(marker);
        const bool seen = waitUntil([&] {
            received += hostSide->readAll();
            return received.contains(marker);
        });
        EXPECT_TRUE(seen) << "the marker did not reach the host";
        const qsizetype p = received.indexOf(marker);
        const QByteArray out = p < 0 ? received : received.left(p);
        received = p < 0 ? QByteArray() : received.mid(p + marker.size());
        return out;
    }

    // Clicks the control at a position of a bar (1..), or of a popup of bar 3 found by id.
    void clickBar(int bar, int position) { bars->bar(bar)->control(position)->execute(); }
    void clickInPopup(int popupId, int position) {
        CommandBarControl* p = bars->findControl(BarControlType::Popup, popupId);
        ASSERT_NE(p, nullptr) << popupId;
        p->commandBar()->control(position)->execute();
    }
    void click(int id) {
        CommandBarControl* c = bars->findControl(std::nullopt, id);
        ASSERT_NE(c, nullptr) << id;
        c->execute();
    }
    bool checked(int id) const { return bars->findControl(std::nullopt, id)->checked(); }

    CommandBars* bars = nullptr;
    QTcpServer hostServer;
    QPointer<QTcpSocket> hostSide;
    QByteArray received;
};
