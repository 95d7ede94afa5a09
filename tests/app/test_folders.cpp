// Working folders, machine identity and file-name cleaning.
#include "app_env.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "link/reconnect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostInfo>
#include <unistd.h>

class Folders : public AppEnvTest {
protected:
    QString work() const { return systemTemp() + QStringLiteral("/Qorbin-") + QString::number(::geteuid()); }
    static void touch(const QString& path) { writeAll(path, "x"); }
};

TEST_F(Folders, SpecialFoldersByNumber) {
    const std::pair<int, QString> cases[] = {
        {0, home() + QStringLiteral("/Desktop")},
        {2, home() + QStringLiteral("/.local/share/applications")},
        {5, home() + QStringLiteral("/Documents")},
        {38, QCoreApplication::applicationDirPath()},
        {40, home()},
        {1, QString()},
        {3, QString()},
        {39, QString()},
        {-1, QString()},
    };
    for (const auto& [number, path] : cases) EXPECT_EQ(GetSpecialFolder(number), path) << number;
    EXPECT_EQ(TempDirectory(), systemTemp() + u'/');
    EXPECT_EQ(FindComputerName(), QHostInfo::localHostName());
}

TEST_F(Folders, FirstCheckCreatesSecondFindsAndNeitherMovesTheCurrentFolder) {
    const QString cwd = QDir::currentPath();
    emul().workfolder = work();
    emul().docsfolder = documents();
    EXPECT_EQ(Checktempdir(), 0);
    EXPECT_EQ(Checktempdir(), 1);
    // Made for this user alone: no rights for group or others.
    const auto perms = QFileInfo(work()).permissions();
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(int(perms & 0x0077), 0);
    EXPECT_EQ(Checkreportsdir(), 0);
    EXPECT_TRUE(QFileInfo(documents() + QStringLiteral("/Reports")).isDir());
    EXPECT_EQ(Checkreportsdir(), 1);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(Folders, AFolderThatCannotBeMadeGoesToTheCaller) {
    touch(systemTemp() + QStringLiteral("/plainfile"));
    emul().workfolder = systemTemp() + QStringLiteral("/plainfile/Qorbin");
    try {
        Checktempdir();
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 75);
    }
}

// A link in place of the work folder is not entered: the failure goes to the reporter.
TEST_F(Folders, OtherFailuresGoToTheReporterRetryIgnoreAbort) {
    const QString elsewhere = tmp->filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, work()));
    emul().workfolder = work();
    const QString box = QStringLiteral("ERROR 70 Permission denied in Checktempdir");
    int reconnects = 0;  // no host or windows here: Abort's reconnect is counted, not run
    reconnectOverride() = [&] { ++reconnects; };

    prompts.expectMsg(box, vbRetry).expectMsg(box, vbIgnore);
    EXPECT_EQ(Checktempdir(), 1);
    EXPECT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(reconnects, 0);

    prompts.expectMsg(box, vbAbort);
    EXPECT_EQ(Checktempdir(), 0);
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(prompts.shown().back().text, box);
    EXPECT_EQ(prompts.shown().back().buttons, int(vbAbortRetryIgnore));
    reconnectOverride() = nullptr;
}

TEST_F(Folders, StartUpStepSetsEveryFolderAndFileName) {
    emul().profilename = QStringLiteral("P1");
    ASSERT_FALSE(QFileInfo::exists(documents()));
    EXPECT_TRUE(PrepareFolders());
    const EMULMAIN& e = emul();
    EXPECT_EQ(e.reportsfolder, QStringLiteral("\\\\REPORTS"));
    EXPECT_EQ(e.reportsfolder.size(), 9);
    EXPECT_EQ(e.workfolder, work());
    EXPECT_TRUE(QFileInfo(work()).isDir());
    EXPECT_EQ(e.programfiles, QCoreApplication::applicationDirPath());
    EXPECT_EQ(e.docsfolder, documents());
    EXPECT_TRUE(QFileInfo(documents()).isDir());
    EXPECT_FALSE(QFileInfo::exists(documents() + QStringLiteral("/Reports")));
    EXPECT_EQ(e.dsnfile, documents() + QStringLiteral("/Reports/KEZ.ODBC.DSN"));
    EXPECT_EQ(e.debugfolder, documents() + u'/');
    EXPECT_EQ(e.debugfile, QStringLiteral("debug") + QHostInfo::localHostName() + QStringLiteral("P1.txt"));

    emul().profilename.clear();
    EXPECT_TRUE(PrepareFolders());
    EXPECT_EQ(e.debugfile, QStringLiteral("debug") + QHostInfo::localHostName() + QStringLiteral(".txt"));
    // A profile name cannot lead the log out of its folder.
    emul().profilename = QStringLiteral("../../x");
    EXPECT_TRUE(PrepareFolders());
    EXPECT_FALSE(e.debugfile.contains(u'/'));
}

TEST_F(Folders, StartUpStepEndsWhenTheWorkFolderCannotBeMade) {
    touch(work());  // a file where the folder should be
    prompts.expectMsg(work() + QStringLiteral(" could not be created."), vbOK);
    EXPECT_FALSE(PrepareFolders());
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().front().text, work() + QStringLiteral(" could not be created."));
    EXPECT_EQ(prompts.shown().front().buttons, int(vbOKOnly));
}

// The work folder is the user's own: in the session's runtime folder when there is one
// (and it is a real folder of this user), else named with the user id in the temporary
// folder.
TEST_F(Folders, WorkFolderIsTheUsersOwn) {
    EXPECT_EQ(WorkFolderPath(), work());
    const QString runtime = tmp->filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    EXPECT_EQ(WorkFolderPath(), runtime + QStringLiteral("/Qorbin"));
    EXPECT_TRUE(PrepareFolders());
    EXPECT_EQ(emul().workfolder, runtime + QStringLiteral("/Qorbin"));
    EXPECT_EQ(int(QFileInfo(emul().workfolder).permissions() & 0x0077), 0);
    touch(emul().workfolder + QStringLiteral("/a.txt"));
    Cleartempdir();
    EXPECT_FALSE(QFileInfo::exists(emul().workfolder + QStringLiteral("/a.txt")));
    // A runtime folder that is a link, or not absolute, is not taken.
    const QString link = tmp->filePath(QStringLiteral("runlink"));
    ASSERT_TRUE(QFile::link(runtime, link));
    for (const QString& bad : {link, QStringLiteral("relative/run")}) {
        qputenv("XDG_RUNTIME_DIR", bad.toLocal8Bit());
        EXPECT_EQ(WorkFolderPath(), work()) << bad.toStdString();
    }
}

// Start-up never goes on in a work folder that is not the user's own, whatever the
// answers in the error box: a link planted in its place, or (as root) another user's.
TEST_F(Folders, StartUpNeverGoesOnInAFolderThatIsNotTheUsersOwn) {
    const QString elsewhere = tmp->filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, work()));
    const QString box = QStringLiteral("ERROR 70 Permission denied in Checktempdir");
    prompts.expectMsg(box, vbIgnore).expectMsg(box, vbIgnore).expectMsg(QStringLiteral(" could not be created."));
    EXPECT_FALSE(PrepareFolders());
    QFile::remove(work());

    if (::geteuid() == 0) {
        QDir().mkpath(work());
        ASSERT_EQ(::chown(QFile::encodeName(work()).constData(), 65534, 65534), 0);
        prompts.expectMsg(box, vbIgnore).expectMsg(box, vbIgnore).expectMsg(QStringLiteral(" could not be created."));
        EXPECT_FALSE(PrepareFolders());
        QDir().rmdir(work());
    }
    // A folder of the user's own with rights for others is narrowed and used.
    QDir().mkpath(work());
    QFile::setPermissions(work(), QFileDevice::Permissions(0x7777));
    EXPECT_TRUE(PrepareFolders());
    EXPECT_EQ(int(QFileInfo(work()).permissions() & 0x0077), 0);
}

TEST_F(Folders, ClearingDeletesOnlyFilesDirectlyInsideTheWorkFolder) {
    QDir().mkpath(work() + QStringLiteral("/sub"));
    for (const char* f : {"/a.txt", "/b.jpg", "/.hidden", "/sub/c.txt"}) touch(work() + QLatin1String(f));
    emul().workfolder = work();
    Cleartempdir();
    EXPECT_FALSE(QFileInfo::exists(work() + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(work() + QStringLiteral("/b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(work() + QStringLiteral("/.hidden")));
    EXPECT_TRUE(QFileInfo::exists(work() + QStringLiteral("/sub/c.txt")));
}

TEST_F(Folders, ClearingLeavesFoldersOutsideTheTemporaryFolder) {
    const QString outside = tmp->filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    touch(outside + QStringLiteral("/keep.txt"));
    touch(systemTemp() + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(QFile::link(outside, work()));
    // Outside, the temporary folder itself, and a link from inside to outside.
    for (const QString& folder : QStringList{outside, systemTemp(), systemTemp() + u'/', work(), QString()}) {
        emul().workfolder = folder;
        Cleartempdir();
    }
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(systemTemp() + QStringLiteral("/keep.txt")));
}

TEST_F(Folders, CleanFileNames) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("report.rpt"), QStringLiteral("report.rpt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral(". ."), QString()},
        {QStringLiteral(" .profile "), QStringLiteral("profile")},
        {QStringLiteral("C:\\TEMP\\pic.bmp"), QStringLiteral("CTEMPpic.bmp")},
        {QStringLiteral("a\u0000b\rc\x7f"), QStringLiteral("abc")},
        {QStringLiteral("name with blanks.txt"), QStringLiteral("name with blanks.txt")},
        {QStringLiteral("caf\u00e9.doc"), QStringLiteral("caf\u00e9.doc")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(cleanFileName(in), out) << in.toStdString();
}
