// The pure readers of command tokens and the host-named path rule.
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "platform/browser/browser.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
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

// The home and work folders of a test, with links in them made by the cases.
class PcPath : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        oldHome = qgetenv("HOME");
        home = tmp->filePath(QStringLiteral("home/op"));
        work = tmp->filePath(QStringLiteral("work/Qorbin"));
        outside = tmp->filePath(QStringLiteral("outside"));
        for (const QString& f : {home, work, outside}) QDir().mkpath(f);
        qputenv("HOME", home.toLocal8Bit());
        emul().workfolder = work;
    }
    void TearDown() override {
        qputenv("HOME", oldHome);
        QorbinTest::TearDown();
    }
    QByteArray oldHome;
    QString home, work, outside;
};

TEST_F(PcPath, HonouredOnlyInsideTheHomeAndWorkFolders) {
    QFile::link(QStringLiteral("/etc"), home + QStringLiteral("/etc"));
    QFile::link(work, home + QStringLiteral("/work"));
    QFile::link(outside + QStringLiteral("/gone"), work + QStringLiteral("/gone.bmp"));
    QFile(outside + QStringLiteral("/x.bmp")).open(QIODevice::WriteOnly);
    QFile::link(outside + QStringLiteral("/x.bmp"), work + QStringLiteral("/x.bmp"));
    QFile::link(outside, work + QStringLiteral("/out"));
    struct Case {
        QString host;
        QString pc;  // empty: refused
    } cases[] = {
        {home + QStringLiteral("/cap.bmp"), home + QStringLiteral("/cap.bmp")},
        {home + QStringLiteral("//new/sub/cap.bmp"), home + QStringLiteral("/new/sub/cap.bmp")},
        {work + QStringLiteral("/r.pdf"), work + QStringLiteral("/r.pdf")},
        {home + QStringLiteral("/work/r.pdf"), home + QStringLiteral("/work/r.pdf")},  // a link that stays inside
        {QStringLiteral("C:\\TEMP\\CAP.BMP"), work + QStringLiteral("/CAP.BMP")},
        {QStringLiteral("\\\\server\\share\\doc.pdf"), work + QStringLiteral("/doc.pdf")},
        {QStringLiteral("//server/share/doc.pdf"), work + QStringLiteral("/doc.pdf")},
        {QStringLiteral("sub/../../x.txt"), work + QStringLiteral("/x.txt")},
        {QStringLiteral("C:name.txt"), work + QStringLiteral("/name.txt")},
        {QStringLiteral("caf\u00e9.txt"), work + QStringLiteral("/caf\u00e9.txt")},
        // Outside both folders, hidden, climbing, or the folder itself.
        {home + QStringLiteral("/.profile"), {}},
        {home + QStringLiteral("/.config/qorbin/x"), {}},
        {home + QStringLiteral("/../op/x.bmp"), {}},
        {home + QStringLiteral("/./x.bmp"), {}},
        {QStringLiteral("/etc/passwd"), {}},
        {outside + QStringLiteral("/x.bmp"), {}},
        {home, {}},
        {QStringLiteral("/"), {}},
        {QStringLiteral("C:\\.bashrc"), {}},
        // Links that lead out, or to nothing.
        {home + QStringLiteral("/etc/passwd"), {}},
        {work + QStringLiteral("/out/new.bmp"), {}},
        {QStringLiteral("x.bmp"), {}},
        {QStringLiteral("gone.bmp"), {}},
        {work + QStringLiteral("/gone.bmp"), {}},
    };
    for (const Case& c : cases) {
        const QByteArray host = stringToWin1252(c.host);
        if (c.pc.isEmpty())
            EXPECT_THROW(hostPcPath(host), AppError) << c.host.toStdString();
        else
            EXPECT_EQ(hostPcPath(host), c.pc) << c.host.toStdString();
    }
    for (const QByteArray& bad : {QByteArray(), QByteArray("C:\\dir\\"), QByteArray(".."), QByteArray("a/.."),
                                  QByteArray("/x\0y", 4)}) {
        try {
            hostPcPath(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, errnum::BadFileName) << bad.toStdString();
        }
    }
}

TEST(BrowserScript, DataTravelsAsAStringArgumentNeverAsScriptText) {
    const QString js = Browser::wrapScript(QStringLiteral("data.length"), QStringLiteral("\"); alert(1); (\"\u2028"));
    EXPECT_TRUE(js.startsWith(QStringLiteral("(function(data){")));
    EXPECT_TRUE(js.endsWith(QStringLiteral(")(\"\\\"); alert(1); (\\\"\\u2028\")")));
    EXPECT_TRUE(js.contains(QStringLiteral("eval(\"data.length\")")));
}
