// The dispatch and the screen and mode commands.
#include "commandtest.h"

#include "commands/commands.h"
#include "commands/commandtable.h"
#include "core/emulmain.h"
#include "dashboard/dashpanes.h"
#include "link/login.h"

using namespace bytes;

namespace {
class Dispatch : public CommandTest {};
class ScreenCommands : public CommandTest {};

// A menu screen's D command: name, Chr(1), then the lines each with CR LF.
QByteArray menuD(const QByteArray& name, const QList<QByteArray>& lines, const QByteArray& tail = {}) {
    QByteArray t = cmd('D', "x" + name + "\x01");
    for (const QByteArray& l : lines) t += l + CRLF;
    return t + tail;
}
}  // namespace

TEST_F(Dispatch, TokensWithoutACommandReachTheCallerUnchanged) {
    const QByteArray cases[] = {
        cmd('Z', "abc"), cmd('q', "abc"), cmd('1'), ESC + "H" + EOT, ESC + "H", cmd('O', "left\x04text"),
        cmd('[', "x"), cmd('?', "x"),
    };
    const size_t promptsBefore = prompts.shown().size();
    for (const QByteArray& t : cases) EXPECT_EQ(command(t), t) << t.toStdString();
    EXPECT_EQ(prompts.shown().size(), promptsBefore);
    // Upper-case letters only: the table has nothing outside "@".."Y".
    EXPECT_EQ(hostCommand('Z'), nullptr);
    EXPECT_EQ(hostCommand('y'), nullptr);
    EXPECT_NE(hostCommand('@'), nullptr);
    EXPECT_NE(hostCommand('Y'), nullptr);
}

TEST_F(ScreenCommands, ConsumeCaptionAndNothing) {
    EMULMAIN& e = emul();
    struct Case {
        QByteArray token;
        QByteArray left;
    } cases[] = {
        {cmd('R', "a"), ""},        // exactly five characters
        {cmd('R', "ab"), "b"},      // from position 6 on
        {cmd('R'), ""},
        {cmd('O', "xyz"), cmd('O', "xyz")},
        {cmd('U', "Title\x04tail"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(command(c.token), c.left) << c.token.toStdString();
    EXPECT_EQ(e.captiontext, "Title\x04tail");  // an EOT inside the 99 characters is kept
    command(cmd('U', QByteArray(150, 'c')));
    EXPECT_EQ(e.captiontext, QByteArray(99, 'c'));
}

TEST_F(ScreenCommands, AtShowsTheTerminalAndKeepsTheToken) {
    EMULMAIN& e = emul();
    e.MENUSON = true;
    e.DATAON = true;
    e.termecho = 0;
    const QByteArray t = cmd('@', "rest");
    EXPECT_EQ(command(t), t);
    EXPECT_EQ(e.termecho, -1);
    EXPECT_FALSE(e.MENUSON);
    EXPECT_FALSE(e.DATAON);
    EXPECT_EQ(e.guimode, 1);
}

TEST_F(ScreenCommands, MenuLinesSetTheCursorAndTheGraphicsGrid) {
    EMULMAIN& e = emul();
    // A line of eight characters: three blanks, ABC, two blanks.
    EXPECT_EQ(command(menuD("MAINMENU", {"   ABC  "}, "after")), "after");
    EXPECT_TRUE(e.MENUSON);
    EXPECT_EQ(e.cursorrow, 1);
    EXPECT_EQ(e.cursorcol, 6);
    EXPECT_EQ(e.videomode, 2);
    EXPECT_EQ(e.menucount, 0);

    // Blank and EOT-only lines leave the cursor at column 1 and the attribute alone; the
    // box characters go to the grid; a closing EOT after the last CR LF leaves nothing.
    e.videomode = 1;
    EXPECT_EQ(command(menuD("MAINMENU", {"\xda\xc4\xbf", "    ", QByteArray(1, '\x04')}, EOT)), "");
    EXPECT_EQ(e.cursorrow, 3);
    EXPECT_EQ(e.cursorcol, 1);
    EXPECT_EQ(e.videomode, 1);
    EXPECT_EQ(e.graphicsgrid[e.screennumber][1].left(3), "\xda\xc4\xbf");

    // Markup is dropped, then one leading Chr(1), then blanks at both ends.
    command(menuD("MAINMENU", {"{\x01 Item }"}));
    EXPECT_EQ(e.cursorcol, 9 + 1 - 4);
}

TEST_F(ScreenCommands, MenuOfTwentyFourLinesRunsAndMoreAreDroppedWithAMessage) {
    EMULMAIN& e = emul();
    QList<QByteArray> lines;
    for (int i = 1; i <= 24; ++i) lines << "Line " + QByteArray::number(i);
    const size_t shownBefore = prompts.shown().size();
    EXPECT_EQ(command(menuD("BIGMENU", lines, "x")), "x");
    EXPECT_EQ(e.cursorrow, 24);
    EXPECT_EQ(prompts.shown().size(), shownBefore);

    // The 25th and later lines: one message, the lines dropped, the session goes on.
    lines << "Line 25" << "Line \xc4" ;
    prompts.expectMsg(QStringLiteral("Too Many Lines in QPTEvaluations"));
    int exits = 0;
    auto saved = programExitHook();
    programExitHook() = [&](int) { ++exits; };
    EXPECT_EQ(command(menuD("BIGMENU", lines, "tail")), "tail");
    programExitHook() = saved;
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(e.cursorrow, 24);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(e.graphicsgrid[e.screennumber][24].trimmed(), "");
}

TEST_F(ScreenCommands, MenuLinesOfADataScreenAreNotProcessed) {
    EMULMAIN& e = emul();
    e.cursorrow = 7;
    EXPECT_EQ(command(menuD("ORDER$", {"one", "two"})), "one\r\ntwo\r\n");
    EXPECT_TRUE(e.DATAON);
    EXPECT_EQ(e.cursorrow, 7);
    // Without a Chr(1) the token stays whole.
    const QByteArray noName = cmd('D', "xORDER$");
    EXPECT_EQ(command(noName), noName);
}

TEST_F(ScreenCommands, TerminateAsksAndCancelChangesNothing) {
    prompts.expectMsg(QStringLiteral("Are You sure you want to Terminate this session ?"), vbCancel);
    const QByteArray t = cmd('Y', "x");
    EXPECT_EQ(command(t), t);
    EXPECT_EQ(emul().guimode, 1);

    QList<int> exits;
    auto saved = programExitHook();
    programExitHook() = [&](int code) { exits << code; };
    prompts.expectMsg(QStringLiteral("Terminate this session"), vbOK);
    command(t);
    programExitHook() = saved;
    EXPECT_EQ(exits.size(), 1);
}

TEST_F(ScreenCommands, TerminalModeShowsAndSelectsTheTerminalPane) {
    EMULMAIN& e = emul();
    hidePane(DashPaneIds::Terminal);
    command(cmd('G', "0") + EOT);
    EXPECT_EQ(e.guimode, 0);
    EXPECT_EQ(e.dockterminal, DashPaneIds::Terminal);
}
