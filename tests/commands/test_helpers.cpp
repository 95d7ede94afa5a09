// The pure readers of command tokens and the host-named path rule.
#include "app/apperror.h"
#include "app/emulmain.h"
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "platform/browser/browser.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {
const QByteArray H("\x1bH\x04");
}

TEST(CommandText, CutsAtTheFirstEotOrRunsToTheTokenEndLessOne) {
    struct Case {
        QByteArray token;
        int start;
        QByteArray arg;
    } cases[] = {
        {H + "BLhttp://x\x04tail", 6, "http://x"},
        {H + "BLabc", 6, "ab"},             // no EOT: the last character is left out
        {H + "BL\x04tail\x04", 6, "\x04tail"},  // EOT right at the start counts as none
        {H + "BLa", 6, ""},                // one character: nothing less the last
        {H + "Jrep\x04", 5, "rep"},
        {H + "XP1|2\x04\x04", 6, "1|2"},
    };
    for (const Case& c : cases) EXPECT_EQ(commandText(c.token, c.start), c.arg) << c.token.toStdString();
    // Five characters have no argument at all.
    EXPECT_THROW(commandText(H + "X", 6), AppError);
    try {
        commandText(H + "XP", 7);
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, errnum::InvalidArgument);
    }
}

TEST(CommandNumbers, FieldsAndDigits) {
    EXPECT_EQ(fieldNumber("012"), 12);
    EXPECT_EQ(fieldNumber("  5"), 5);
    EXPECT_EQ(fieldNumber("   "), 0);
    EXPECT_EQ(fieldNumber("abc"), 0);
    EXPECT_EQ(fieldNumber("2.5"), 2);  // halves to the even neighbour
    EXPECT_EQ(fieldNumber("3.5"), 4);
    EXPECT_EQ(commandDigit(H + "G3", 5), 3);
    for (const QByteArray& t : {QByteArray(H + "Gx"), QByteArray(H + "G"), QByteArray(H + "G ")}) EXPECT_THROW(commandDigit(t, 5), AppError);
}

TEST(CommandPanels, PlacementFields) {
    const PanelPlacement p = panelPlacement(H + "EH012  5abc000rest");
    EXPECT_EQ(p.column, 12);
    EXPECT_EQ(p.row, 5);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    const PanelPlacement q = panelPlacement(H + "CX0010");  // a short token: missing fields are 0
    EXPECT_EQ(q.column, 1);
    EXPECT_EQ(q.row, 0);
}

TEST(CommandPanels, HelpTextAndLines) {
    EXPECT_EQ(helpText(H + "H  two lines  \x04", 6), "two lines");
    EXPECT_EQ(helpText(H + "Hx  kept  ", 6), "  kept  ");  // trimmed only with a closing EOT
    // Context help: the two characters before each LF go; a LF at 1..4 adds nothing;
    // text after the last LF is not shown.
    EXPECT_EQ(contextHelpLines("ABCDExy\nab\nQRSTU12\nlast"), (QList<QByteArray>{"ABCDE", "QRSTU"}));
    EXPECT_EQ(contextHelpLines("no line feed"), QList<QByteArray>{});
    // Behind each LF only 999 characters are read on.
    const QByteArray longRest = "ABCDExy\n" + QByteArray(999, 'a') + "\nZZZZZxy\n";
    EXPECT_EQ(contextHelpLines(longRest).size(), 1);
    // Help window: a LF at 3 gives an empty entry, at 1 or 2 an empty one too (not a
    // failure); a text without LF is one entry.
    EXPECT_EQ(helpWindowLines("ONExy\nTWOxy\nab\n"), (QList<QByteArray>{"ONE", "TWO", ""}));
    EXPECT_EQ(helpWindowLines("\nx\nrest"), (QList<QByteArray>{"", ""}));
    EXPECT_EQ(helpWindowLines("just text"), QList<QByteArray>{"just text"});
}

class PcPath : public QorbinTest {};

TEST_F(PcPath, AbsoluteLinuxPathsStayOthersGoToTheWorkFolder) {
    emul().workfolder = QStringLiteral("/tmp/work/Qorbin");
    struct Case {
        QByteArray host;
        QString pc;
    } cases[] = {
        {"/home/op/cap.bmp", QStringLiteral("/home/op/cap.bmp")},
        {"/home/op/../op/./x.bmp", QStringLiteral("/home/op/x.bmp")},
        {"C:\\TEMP\\CAP.BMP", QStringLiteral("/tmp/work/Qorbin/CAP.BMP")},
        {"\\\\server\\share\\doc.pdf", QStringLiteral("/tmp/work/Qorbin/doc.pdf")},
        {"//server/share/doc.pdf", QStringLiteral("/tmp/work/Qorbin/doc.pdf")},
        {"sub/../../x.txt", QStringLiteral("/tmp/work/Qorbin/x.txt")},
        {"C:name.txt", QStringLiteral("/tmp/work/Qorbin/name.txt")},
        {"plain.txt", QStringLiteral("/tmp/work/Qorbin/plain.txt")},
        {"caf\xe9.txt", QString::fromUtf8("/tmp/work/Qorbin/caf\xc3\xa9.txt")},
    };
    for (const Case& c : cases) EXPECT_EQ(hostPcPath(c.host), c.pc) << c.host.toStdString();
    for (const QByteArray& bad : {QByteArray(), QByteArray("C:\\dir\\"), QByteArray(".."), QByteArray("a/.."),
                                  QByteArray("/x\0y", 4)})
        EXPECT_THROW(hostPcPath(bad), AppError) << bad.toStdString();

    // A root (the fuzz programs' scratch folder) holds every absolute path, climbing ones too.
    setHostPcRoot(QStringLiteral("/tmp/fuzz/pc"));
    EXPECT_EQ(hostPcPath("/etc/passwd"), QStringLiteral("/tmp/fuzz/pc/etc/passwd"));
    EXPECT_EQ(hostPcPath("/../../x.bmp"), QStringLiteral("/tmp/fuzz/pc/x.bmp"));
    EXPECT_EQ(hostPcPath("C:\\CAP.BMP"), QStringLiteral("/tmp/work/Qorbin/CAP.BMP"));
    setHostPcRoot({});
    EXPECT_EQ(hostPcPath("/etc/passwd"), QStringLiteral("/etc/passwd"));
}

TEST(BrowserScript, DataTravelsAsAStringArgumentNeverAsScriptText) {
    const QString js = Browser::wrapScript(QStringLiteral("data.length"), QStringLiteral("\"); alert(1); (\"\u2028"));
    EXPECT_TRUE(js.startsWith(QStringLiteral("(function(data){")));
    EXPECT_TRUE(js.endsWith(QStringLiteral(")(\"\\\"); alert(1); (\\\"\\u2028\")")));
    EXPECT_TRUE(js.contains(QStringLiteral("eval(\"data.length\")")));
}
