// The debug log: opening at start-up, trimming, switching on and off, showing it.
#include "app_env.h"
#include "core/apperror.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"

#include <QFileInfo>

namespace {
// The time of the fixture's clock, which moves only when a test moves it, so whole log files can
// be compared byte for byte.
const QByteArray prefix = "<<3/5/2024 2:07:09 PM>>";
// Built from the build's own version numbers, so a new version does not break the expected
// headers.
const QByteArray version = "Version " + QByteArray::number(QORBIN_VERSION_MAJOR) + '.' +
                           QByteArray::number(QORBIN_VERSION_MINOR) + '.' + QByteArray::number(QORBIN_VERSION_PATCH);

// The second line carries the prefix twice, the first has it before and after "Session:".
QByteArray header(const QByteArray& p) { return p + "Session:" + p + "\r\n" + p + p + version + "\r\n"; }

// Numbered lines of 20 bytes each ("line 0000001 .....\r\n").
QByteArray numberedLines(int count) {
    // 5 + 7 + 6 + 2 = 20 bytes a line, as long as the number fits in seven digits. The sizes in
    // the trimming tests rest on this.
    QByteArray out;
    out.reserve(count * 20);
    for (int i = 1; i <= count; ++i) out += "line " + QByteArray::number(i).rightJustified(7, '0') + " .....\r\n";
    return out;
}
}  // namespace

class DebugLog : public AppEnvTest {
protected:
    void SetUp() override {
        AppEnvTest::SetUp();
        logFolder = tmp->filePath(QStringLiteral("docs"));
        QDir().mkpath(logFolder);
        useDebugFolder(logFolder);
        setDebugCheckMarkHook([this](bool on) { marks.push_back(on); });
        // Cleared last, so the list holds only the changes that the test itself causes.
        marks.clear();
    }
    QString logFile() const { return debugLogPath(); }
    void debuggingMode(const QVariant& v) { WriteConfigValue(QStringLiteral("DebuggingMode"), v); }

    QString logFolder;
    std::vector<bool> marks;
};

TEST_F(DebugLog, StartUpOpensTheLogAndWritesSessionAndVersionLines) {
    debuggingMode(1);
    OpenDebugLogAtStartup();
    EXPECT_EQ(emul().debugon, 1);
    EXPECT_EQ(emul().logprefix, prefix);
    EXPECT_TRUE(debugCheckMark());
    EXPECT_EQ(marks, std::vector<bool>{true});
    // The caller passes only the text; the prefix and the line end are added on writing.
    DebugWrite(" Loading Skin...");
    EXPECT_EQ(readAll(logFile()), header(prefix) + prefix + " Loading Skin...\r\n");
    EXPECT_EQ(logFile(), logFolder + QStringLiteral("/debugtest.txt"));
}

TEST_F(DebugLog, OnlyTheValueOneTurnsDebuggingOn) {
    for (const QVariant& v : {QVariant(), QVariant(0), QVariant(2), QVariant(QStringLiteral("yes"))}) {
        // The invalid value stands for a setting that was never stored. It has to come first,
        // because the later values write the setting.
        if (v.isValid()) debuggingMode(v);
        OpenDebugLogAtStartup();
        EXPECT_EQ(emul().debugon, 0) << v.toString().toStdString();
        EXPECT_FALSE(debugCheckMark());
        DebugWrite(" nothing");
    }
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    debuggingMode(QStringLiteral("1"));  // a text 1 counts as well
    OpenDebugLogAtStartup();
    EXPECT_EQ(emul().debugon, 1);
}

TEST_F(DebugLog, MissingFolderTurnsDebuggingOffWithOneMessage) {
    debuggingMode(1);
    useDebugFolder(tmp->filePath(QStringLiteral("gone")));
    // The message names the folder, so the expected text is built only after the folder has been
    // changed.
    prompts.expectMsg(emul().debugfolder + QStringLiteral(" cannot be found, debugging is turned off."), vbOK);
    OpenDebugLogAtStartup();
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().front().buttons, int(vbOKOnly));
    EXPECT_EQ(emul().debugon, 0);
    EXPECT_FALSE(debugCheckMark());
    DebugWrite(" not written");
    EXPECT_FALSE(QFileInfo::exists(tmp->filePath(QStringLiteral("gone"))));
}

TEST_F(DebugLog, AFileInPlaceOfTheLogFailsForMainsOwnCases) {
    debuggingMode(1);
    QDir().mkpath(logFile());  // a folder where the file should be
    // Unlike a missing folder, this failure is thrown to the caller and shows no message here.
    // Afterwards neither an open log nor a check mark may remain.
    try {
        OpenDebugLogAtStartup();
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.number == 70 || e.number == 75) << e.number;
    }
    EXPECT_FALSE(debugLogIsOpen());
    EXPECT_FALSE(debugCheckMark());
}

// Trimming keeps the newest part (the log's recent history), cut at a line start.
TEST_F(DebugLog, StartUpTrimsALargeLogToItsNewest500000Bytes) {
    const QByteArray big = numberedLines(30000);  // 600,000 bytes
    ASSERT_EQ(big.size(), 600000);
    writeAll(logFile(), big);
    debuggingMode(1);
    OpenDebugLogAtStartup();
    const QByteArray after = readAll(logFile());
    ASSERT_TRUE(after.endsWith(header(prefix)));
    // The header is appended after trimming, so it is taken off before the kept part is measured.
    const QByteArray kept = after.left(after.size() - header(prefix).size());
    // The cut falls exactly between two lines, so no line is lost to it: 5,000 of 30,000 go and
    // the rest begins at number 5001.
    EXPECT_EQ(kept.size(), 500000);  // 25,000 whole lines
    EXPECT_TRUE(big.endsWith(kept));
    EXPECT_TRUE(kept.startsWith("line 0005001 "));
    EXPECT_TRUE(kept.endsWith("line 0030000 .....\r\n"));
    EXPECT_FALSE(after.contains("line 0000001 "));
}

TEST_F(DebugLog, TrimmingCutsAtTheFirstLineStartOfTheNewestPart) {
    // In the "x" and "\n" cases the newest 500,000 bytes are the same, and the byte just before
    // them decides. After "x" the first line counts as broken and its 20 bytes go; after a line
    // end it stays. In the "abc" case the part begins at "bc", inside the line.
    const struct {
        QByteArray content;
        QByteArray expected;
    } cases[] = {
        // Under the limit, or exactly at it: left whole.
        {numberedLines(25000).left(499999), numberedLines(25000).left(499999)},
        {numberedLines(25000), numberedLines(25000)},
        // One byte over: the part begins inside a line, which goes; or just after a
        // line end, and all of it stays.
        {"x" + numberedLines(25000), numberedLines(25000).mid(20)},
        {"\n" + numberedLines(25000), numberedLines(25000)},
        {"abc" + numberedLines(25000).mid(2), numberedLines(25000).mid(20)},
        // No line end in the newest part: nothing is worth keeping.
        {QByteArray(600000, 'z'), QByteArray()},
    };
    for (const auto& c : cases) {
        writeAll(logFile(), c.content);
        TrimDebug(emul().debugfile);
        const QByteArray after = readAll(logFile());
        EXPECT_EQ(after.size(), c.expected.size()) << "from " << c.content.size();
        // A plain truth test keeps half a megabyte of text out of a failure's output.
        EXPECT_TRUE(after == c.expected);
    }
    // The name is taken relative to the debug folder. A missing file is no failure, and none is
    // created.
    TrimDebug(QStringLiteral("absent.txt"));
    EXPECT_FALSE(QFileInfo::exists(logFolder + QStringLiteral("/absent.txt")));
}

TEST_F(DebugLog, StartUpLeavesASmallLogWholeAndAppends) {
    const QByteArray small = numberedLines(25000).left(499999);
    writeAll(logFile(), small);
    debuggingMode(1);
    OpenDebugLogAtStartup();
    EXPECT_EQ(readAll(logFile()), small + header(prefix));
}

TEST_F(DebugLog, SwitchingOffAndOnWritesTheOffLineAndANewHeader) {
    debuggingMode(1);
    OpenDebugLogAtStartup();
    // The prefix is fixed when the log is opened. The off line therefore begins with the old time
    // and ends with the current one, and only switching on again renews the prefix.
    clock = clock.addSecs(61);  // 2:08:10 PM
    DebugOnOff();
    EXPECT_EQ(emul().debugon, 0);
    EXPECT_FALSE(debugLogIsOpen());
    DebugWrite(" while off");
    clock = clock.addDays(1);  // 3/6/2024 2:08:10 PM
    DebugOnOff();
    EXPECT_EQ(emul().debugon, 1);
    const QByteArray newPrefix = "<<3/6/2024 2:08:10 PM>>";
    EXPECT_EQ(emul().logprefix, newPrefix);
    EXPECT_EQ(readAll(logFile()),
              header(prefix) + prefix + "Debug Off:<<3/5/2024 2:08:10 PM>>\r\n" + header(newPrefix));
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
}

TEST_F(DebugLog, SwitchingOnWithoutItsFolderFailsQuietly) {
    useDebugFolder(tmp->filePath(QStringLiteral("gone")));
    // A failed switch must leave the check mark as it was and not call the hook at all.
    const bool mark = debugCheckMark();
    DebugOnOff();
    EXPECT_EQ(emul().debugon, 0);
    EXPECT_FALSE(debugLogIsOpen());
    EXPECT_EQ(debugCheckMark(), mark);
    EXPECT_TRUE(marks.empty());
}

TEST_F(DebugLog, ShowingTheLogWhileOffCreatesItWithOneWriteLine) {
    ASSERT_FALSE(QFileInfo::exists(logFile()));
    ViewDebugLog();
    EXPECT_EQ(opened, QStringList{logFile()});
    EXPECT_EQ(readAll(logFile()), QByteArray("Debug Write:<<3/5/2024 2:07:09 PM>>\r\n"));
    EXPECT_TRUE(debugLogIsOpen());
    // Showing the log leaves the file open, but writing depends on debugon, which is still 0, so
    // this line is dropped.
    DebugWrite(" still off");
    EXPECT_EQ(readAll(logFile()).count('\n'), 1);
}

TEST_F(DebugLog, ShowingTheLogWhileOnReopensItAndGoesOn) {
    debuggingMode(1);
    OpenDebugLogAtStartup();
    // With debugging on, the "Debug Write" line gets the prefix, and later lines follow it in the
    // same file.
    ViewDebugLog();
    DebugWrite(" after");
    EXPECT_EQ(readAll(logFile()),
              header(prefix) + prefix + "Debug Write:<<3/5/2024 2:07:09 PM>>\r\n" + prefix + " after\r\n");
    EXPECT_EQ(opened, QStringList{logFile()});
}

TEST_F(DebugLog, ShowingTheLogWithoutItsFolderTurnsDebuggingOff) {
    debuggingMode(1);
    OpenDebugLogAtStartup();
    // The folder changes while the log is already open, so the check has to be made again when the
    // log is shown.
    useDebugFolder(tmp->filePath(QStringLiteral("gone")));
    prompts.expectMsg(emul().debugfolder + QStringLiteral(" not valid, debugging turned off"), vbOK);
    ViewDebugLog();
    EXPECT_EQ(emul().debugon, 0);
    EXPECT_EQ(prompts.shown().back().text, emul().debugfolder + QStringLiteral(" not valid, debugging turned off"));
}

TEST_F(DebugLog, StoredPasswordsNeverReachTheLog) {
    // Passwords come from three sources: these fields, those announced through noteSecret, and the
    // texts that the hook returns.
    emul().hostpassword = QStringLiteral("Tr0ub4dor");
    emul().odbcpassword = QStringLiteral("dbSecret9");
    emul().autooperatorpassword = QStringLiteral("Xq");        // short ones too
    noteSecret(QStringLiteral("Op3r"));                           // a password from the store
    QString box = QStringLiteral("typed-op-pw");                  // a password box's text
    setSecretBoxesHook([&] { return QStringList{box}; });
    debuggingMode(1);
    OpenDebugLogAtStartup();
    // The password is followed directly by a CR, so it must be found inside a longer text and not
    // only as a separate word.
    DebugWrite("SENT:<<Tr0ub4dor\r>>");
    DebugWrite("DSN=KEZ;PWD=dbSecret9;");
    DebugWrite("oper Op3r auto Xq typed typed-op-pw");
    // The hook refers to the local box, so it is removed before that goes out of scope.
    setSecretBoxesHook(nullptr);
    const QByteArray log = readAll(logFile());
    for (const char* secret : {"Tr0ub4dor", "dbSecret9", "Op3r", "Xq", "typed-op-pw"})
        EXPECT_FALSE(log.contains(secret)) << secret;
    // Nine characters become eight stars, and so do the two of "Xq": the mask does not show the
    // length.
    EXPECT_TRUE(log.contains("PWD=********;"));
    EXPECT_TRUE(log.contains("oper ******** auto ******** typed ********"));
}
