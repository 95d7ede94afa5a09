#pragma once
// A fresh terminal control, shown, with a known palette; host bytes go through
// wy60emulator as the receive pipeline hands them over; what the terminal sends to the
// host is collected.
#include "core/emulmain.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/commandbars/commandbars.h"
#include "platform/desktop/desktopshell.h"
#include "platform/printer/rawprint.h"
#include "platform/termctl/termwind.h"
#include "support/fixtures.h"
#include "terminal/terminal.h"

#include <QByteArrayList>
#include <QPointer>
#include <QTcpServer>
#include "support/loopbackhost.h"
#include <QTcpSocket>
#include <QWidget>

// Palette used by the tests: style -> {back, fore}.
inline constexpr int NormalBack = 1, NormalFore = 15;
inline constexpr int DimBack = 1, DimFore = 7;
inline constexpr int UnderBack = 1, UnderFore = 14;
inline constexpr int ReverseBack = 7, ReverseFore = 0;

class TerminalTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        resetTermwind();
        EMULMAIN& e = emul();
        e.termrows = 26;
        setStyle(0, NormalBack, NormalFore);
        setStyle(1, DimBack, DimFore);
        setStyle(2, UnderBack, UnderFore);
        setStyle(3, ReverseBack, ReverseFore);
        e.selstartcol = e.selstartrow = e.selendcol = e.selendrow = -1;
        term()->show();
        term()->setForeColor(NormalFore);
        term()->setBackColor(NormalBack);
        connectLoopbackHost();
    }
    void TearDown() override {
        desktopshell::setOpener(nullptr);
        sessionTable().clear();
        resetTermwind();
        delete dataformStandIn.data();
        QorbinTest::TearDown();
    }

    static void setStyle(int style, int back, int fore) {
        emul().attrpalette[size_t(style)][1] = back;
        emul().attrpalette[size_t(style)][2] = fore;
    }
    static TermWind* term() { return termwind(); }

    // One token, as the receive pipeline hands it to the interpreter.
    static void host(const QByteArray& token) {
        emul().worktext = token;
        wy60emulator();
    }
    static void hostTokens(const QByteArrayList& tokens) {
        for (const QByteArray& t : tokens) host(t);
    }
    static QByteArray row(int r) { return term()->screen().rowText(r); }
    // Row r without its trailing blanks.
    static QByteArray rowTrimmed(int r) {
        QByteArray s = row(r);
        while (s.endsWith(' ')) s.chop(1);
        return s;
    }
    static void at(int r, int c) { term()->screen().setCursor(r, c); }
    static QPair<int, int> cursor() { return {term()->cursorRow(), term()->cursorColumn()}; }
    // Fills every row with a text naming it ("row00" ...).
    static void fillRows() {
        for (int r = 0; r < term()->Rows(); ++r) {
            at(r, 0);
            term()->write("row" + QByteArray::number(r).rightJustified(2, '0'));
        }
    }

    // A print scheduler that cannot be reached: there is no default printer.
    static bool useNoPrintServer() {
        QTcpServer closed;
        if (!closed.listen(QHostAddress::LocalHost, 0)) return false;
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toLatin1());
        resetPrintServer();
        return true;
    }
    static void useDefaultPrintServer() {
        qunsetenv("CUPS_SERVER");
        resetPrintServer();
    }

    // Session 1 over Telnet to a socket of the test, which plays the host.
    void connectLoopbackHost() {
        sessionTable().clear();
        EMULMAIN& e = emul();
        e.loginstate = 5;
        e.guimode = 0;
        e.termecho = 0;
        ASSERT_TRUE(loop.link());  // also takes whatever the link said when it came up
    }
    // Host output over the link (through the receive pipeline into the terminal).
    void hostSends(const QByteArray& bytes) {
        loop.side->write(bytes);
        loop.side->flush();
    }
    // What reached the host since the last call: a marker sent after it shows that
    // everything before it has arrived.
    QByteArray sent() { return loop.sent(); }
    void clearSent() { sent(); }

    // A window named Dataform with the function-key command bars FKEYBAR: bar 1 the
    // F1..F10 buttons, bar 2 the shifted F1..F12 buttons, bar 3 the menu bar with the
    // drop-downs of plain (1095) and shifted (1097) keys and the mouse commands
    // 1067/1068.
    QWidget* makeDataform() {
        auto* df = new QWidget();
        df->setObjectName(QStringLiteral("Dataform"));
        df->resize(1000, 700);
        auto* bars = new CommandBars(df, QStringLiteral("FKEYBAR"));
        CommandBar* b1 = bars->add(QStringLiteral("Function Keys"), BarTop);
        for (int k = 1; k <= 10; ++k) b1->addControl(BarControlType::Button, 2000 + k, QStringLiteral("F%1").arg(k));
        CommandBar* b2 = bars->add(QStringLiteral("Shifted Function Keys"), BarTop);
        for (int k = 1; k <= 12; ++k) b2->addControl(BarControlType::Button, 2100 + k, QStringLiteral("S%1").arg(k));
        CommandBar* b3 = bars->add(QStringLiteral("Menu"), BarTop);
        b3->setMenuBar(true);
        CommandBarControl* plain = b3->addControl(BarControlType::Popup, 0, QStringLiteral("Standard Functions"));
        for (int k = 1; k <= 12; ++k) plain->commandBar()->addControl(BarControlType::Button, 1095, QString::number(k));
        CommandBarControl* shifted = b3->addControl(BarControlType::Popup, 0, QStringLiteral("Special Functions"));
        for (int k = 1; k <= 12; ++k)
            shifted->commandBar()->addControl(BarControlType::Button, 1097, QString::number(k));
        CommandBarControl* mouse = b3->addControl(BarControlType::Popup, 0, QStringLiteral("Mouse"));
        mouse->commandBar()->addControl(BarControlType::Button, 1067, QStringLiteral("Mouse as Pointer"));
        mouse->commandBar()->addControl(BarControlType::Button, 1068, QStringLiteral("Mouse as Editor"));
        fkeybar = bars;
        dataformStandIn = df;
        return df;
    }

    CommandBars* fkeybar = nullptr;
    QPointer<QWidget> dataformStandIn;
    LoopbackHost loop;
};
