// The timing log pane: lines, timing.txt, its host record name, the pane's text box.
#include "core/emulmain.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "platform/desktop/desktopshell.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/sqllogpane.h"
#include "support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QUrl>

// Drives the timing log from TimingLog() through the pane inside Dataform to timing.txt. The
// fixture points the work folder at a temporary directory and swaps the desktop opener for one
// that records the URLs, so a test can check both the file written and what would have been
// opened. The pane's click handlers are called directly, and the record name is tested as a plain
// function.
class TimingLogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested again
        // before tmp is used.
        if (IsSkipped()) return;
        emul().workfolder = tmp->path();
        desktopshell::setOpener([this](const QUrl& u) {
            openedFiles << u;
            return true;
        });
    }
    // Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
    // comparison in the test.
    QByteArray timingFile() {
        QFile f(QDir(tmp->path()).filePath(QStringLiteral("timing.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<QUrl> openedFiles;
};

TEST_F(TimingLogTest, LinesAreTimeMessageAndCrLfAndLinesBeforeTheWindowFollowTheStartupLog) {
    // Logged before this test first asks for the Dataform, so the line has to be kept until there
    // is a pane to show it.
    TimingLog(" Early line. ");
    emul().startuplog = "09:00:00 KEZ-VO Load started. \r\n";
    Dataform& d = dataform();
    EXPECT_TRUE(d.sqllog->text().startsWith(emul().startuplog));
    EXPECT_TRUE(d.sqllog->text().contains(" Early line. \r\n"));
    TimingLog(" Later line. ");
    const QByteArray text = d.sqllog->text();
    EXPECT_TRUE(text.endsWith(" Later line. \r\n"));
    // The pane's box shows the whole log; closing keeps it.
    d.sqllog->showOverWindow();
    // Closing only hides the pane: the box keeps its text, and timingLogText() still returns the
    // same bytes as before.
    d.sqllog->sqllogclose_Click();
    EXPECT_FALSE(d.sqllog->isVisible());
    EXPECT_TRUE(d.sqllog->sqllogtext->toPlainText().contains(QStringLiteral(" Later line. ")));
    EXPECT_EQ(timingLogText(), text);
}

TEST_F(TimingLogTest, DownloadWritesTimingTxtAndOpensIt) {
    emul().profilename = QStringLiteral("branch");
    connectionSettings();
    loginFormFromSettings();
    Dataform& d = dataform();
    d.sqllog->show();
    d.sqllog->sqllogmail_Click();
    const QByteArray file = timingFile();
    EXPECT_TRUE(file.startsWith("Timing Log for branch Downloaded at "));
    // The time in the header varies, so the end of the header is found by its first line break.
    const int headerEnd = int(file.indexOf("\r\n"));
    EXPECT_TRUE(file.mid(headerEnd).startsWith("\r\n\r\n\r\n"));
    // The 6 skips three CR LF pairs: the end of the header line and two blank lines. The log
    // follows unchanged, with one more CR LF after it.
    EXPECT_EQ(file.mid(headerEnd + 6), d.sqllog->text() + "\r\n");
    ASSERT_EQ(openedFiles.size(), 1);
    EXPECT_EQ(openedFiles[0], QUrl::fromLocalFile(QDir(tmp->path()).filePath(QStringLiteral("timing.txt"))));
    EXPECT_FALSE(d.sqllog->isVisible());

    // Saving again replaces the file.
    emul().profilename.clear();
    d.sqllog->sqllogmail_Click();
    // An empty profile name leaves the blanks on both sides of it, hence two in a row.
    EXPECT_TRUE(timingFile().startsWith("Timing Log for  Downloaded at "));
}

TEST_F(TimingLogTest, SendWritesItsOwnHeader) {
    Dataform& d = dataform();
    d.sqllog->sqllogsend_Click();
    EXPECT_TRUE(timingFile().startsWith("Timing Log Downloaded at "));
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(TimingLogTest, RecordNameHasNoBlanksButKeepsTheSeparators) {
    // Blanks are removed inside the parts too, so "2:05:09 PM" becomes "2:05:09PM". An empty
    // profile still keeps its place, which gives two asterisks in a row.
    EXPECT_EQ(timingRecordName(QStringLiteral("branch 1"), QStringLiteral("2:05:09 PM"), QStringLiteral("1/2/2024")),
              QStringLiteral("timing*branch1*2:05:09PM*1/2/2024"));
    EXPECT_EQ(timingRecordName(QString(), QStringLiteral("14:05:09"), QStringLiteral("02.01.24")),
              QStringLiteral("timing**14:05:09*02.01.24"));
}

TEST_F(TimingLogTest, WorkFolderThatCannotBeWrittenIsReportedAndNothingIsOpened) {
    emul().workfolder = tmp->path() + QStringLiteral("/no/such/folder");
    Dataform& d = dataform();
    prompts.expectMsg(QStringLiteral("in sqllogmail_Click"), vbIgnore);
    d.sqllog->sqllogmail_Click();
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(TimingLogTest, TextBoxFollowsThePaneAboveThreeHundredTwips) {
    kez().show();
    Dataform& d = dataform();
    d.subWindow()->showMaximized();
    SqlLogPane* p = d.sqllog;
    // Qt delivers a resize event at once only to a visible widget, so the pane has to be shown
    // before the sizes are checked.
    p->show();
    p->resize(twipsToPixels(6000), twipsToPixels(3000));
    EXPECT_EQ(p->sqllogtext->width(), p->width());
    EXPECT_EQ(p->sqllogtext->height(), p->height() - twipsToPixels(300));
    EXPECT_EQ(p->sqllogtext->y(), twipsToPixels(480));
    const int kept = p->sqllogtext->height();
    // 250 twips less the 300 taken off would be negative, so the box keeps its last height while
    // its width still follows the pane.
    p->resize(twipsToPixels(5000), twipsToPixels(250));
    EXPECT_EQ(p->sqllogtext->height(), kept);
    EXPECT_EQ(p->sqllogtext->width(), p->width());
}
