// PC services end to end: kezhost plays gui_services.txt over Telnet against the real
// receive road and windows, with its own copy of the account behind the gateway. The
// test checks what reached the desktop (through the opener hook), reads each upload back
// from the account folder, and looks at the capture and the pictures. Under X11 (the
// Xvfb run below) a capture is the size of Kez's frame.
#include "commands/commands.h"
#include "commands/loadtype.h"
#include "commands/scanbox.h"
#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/desktop/desktopshell.h"
#include "platform/scanner/scanner.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace {

// A file that cannot be opened gives empty bytes, just as an empty file does, so a comparison sees
// contents and not whether the file exists.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture format follows from the suffix of path, so the name has to end in one Qt can write.
void savePicture(const QString& path, const QColor& colour, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path);
}

// Tags come in index order, not by place on the screen, and a picture shown twice is listed twice.
// Indexes without a control and hidden controls are left out.
QStringList shownPictures() {
    QStringList tags;
    const Dataform& f = dataform();
    for (int i = 1; i <= f.PICImage.ubound(); ++i)
        if (QWidget* w = f.PICImage.made(i); w && !w->isHidden()) tags << w->property("Tag").toString();
    return tags;
}

}  // namespace

class ServicesEndToEnd : public HostScenarioTest<ShellTest> {
protected:
    // The session ends before the gateway and scanner settings under it are put back. Device
    // options set by one test, such as the feeder source below, must not reach the next, and the
    // base fixture is torn down last.
    void TearDown() override {
        endSession();
        setGatewayCaFile(QString());
        scanit().reset();
        scanit().clearDeviceOptions();
        HostScenarioTest::TearDown();
    }
};

TEST_F(ServicesEndToEnd, GuiServicesScenario) {
    ASSERT_TRUE(startHost(QStringLiteral("gui_services.txt"), HostStart().withOwnData()));
    const QString archive = dataDir() + QStringLiteral("/account/KEZ/FORM.ARCHIVE/");

    EMULMAIN& e = emul();
    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1100, 800);
    // The folder and both pictures must exist before the login, because the scenario then runs by
    // itself up to Rsync1.
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    QDir().mkpath(e.workfolder);
    savePicture(e.workfolder + QStringLiteral("/LOGO.PNG"), QColor(0, 90, 160), {120, 60});
    savePicture(e.workfolder + QStringLiteral("/SIGN.PNG"), QColor(200, 60, 0), {80, 80});
    // The certificate file and the port belong to the host just started, so this has to follow
    // startHost. The user, password and account are copied from the emulator's own state into the
    // login form.
    setGatewayCaFile(host.gatewayCaFile());
    kezLogin().unidkpath->clear();
    kezLogin().txthostname->setText(QStringLiteral("127.0.0.1:%1").arg(host.port(QStringLiteral("gateway"))));
    kezLogin().odbcusername->setText(e.odbcuser);
    kezLogin().odbcpassword->setText(e.odbcpassword);
    kezLogin().txtaccount->setText(e.account);
    QList<QUrl> opened;
    desktopshell::setOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    // Registered before connecting, since the first message can come up as soon as the scenario
    // plays: one for the missing document, then one for each of the two uploads. The last line of
    // the test checks that all three were used.
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,DOCS MISSING.TXT"))
        .expectMsg(QStringLiteral("Your file front.jpg has been uploaded successfully"))
        .expectMsg(QStringLiteral("Your file has been uploaded successfully"));

    e.screencolumns = 84;
    ASSERT_TRUE(connectAndLogIn());

    // 1. Documents and addresses: four openings, nothing of the program or the launcher.
    ASSERT_TRUE(reached("Rsync1"));
    // An ASSERT, because at(0) to at(3) below need four entries.
    ASSERT_EQ(opened.size(), 4) << QUrl::toStringList(opened).join(u' ').toStdString();
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(e.workfolder + QStringLiteral("/README.TXT")));
    EXPECT_EQ(fileBytes(opened.at(0).toLocalFile()), fileBytes(archive + QStringLiteral("DOCS/README.TXT")));
    // Only the suffix of the local name is checked here; the bytes are then compared with the
    // archived document.
    EXPECT_TRUE(opened.at(1).toLocalFile().endsWith(QLatin1String(".pdf")));
    EXPECT_EQ(fileBytes(opened.at(1).toLocalFile()), fileBytes(archive + QStringLiteral("DOCS/STATEMENT.PDF")));
    EXPECT_EQ(opened.at(2).toString(), QStringLiteral("https://example.com/kez?order=1001"));
    EXPECT_EQ(opened.at(3).toString(), QStringLiteral("https://example.com/ie"));
    EXPECT_TRUE(QFileInfo::exists(e.workfolder + QStringLiteral("/EVIL.desktop")));  // copied, not opened

    // The operator chose a picture file for an image button.
    const QByteArray picture = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(20000, '\x5a') + QByteArray("\0\xff\xd9", 3);
    const QString chosen = tmp->filePath(QStringLiteral("Pictures/front.jpg"));
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    {
        // The block closes the file, and so flushes it, before the reply below lets the host ask
        // for the upload.
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    // Both fields must be set before ok1 is sent, as that reply moves the scenario on to the
    // uploads.
    e.imagesource = 1;
    e.imagefile = chosen;
    senddata("ok1\r");

    // 2. Both uploads byte for byte, the capture, three pictures.
    ASSERT_TRUE(reached("Rsync2"));
    // The same 4 + 20000 + 3 = 20007 bytes must arrive under both names. They include a zero byte
    // and bytes above 127, so a transfer that treats them as text would show.
    EXPECT_EQ(fileBytes(archive + QStringLiteral("IMAGES/front.jpg")), picture);
    EXPECT_EQ(fileBytes(archive + QStringLiteral("IMAGES/C1001-front.jpg")), picture);
    EXPECT_EQ(e.uploadresult, 0);
    const QImage capture(e.workfolder + QStringLiteral("/CAPTURE.BMP"));
    EXPECT_EQ(QImageReader(e.workfolder + QStringLiteral("/CAPTURE.BMP")).format(), QByteArray("bmp"));
    // The plain window size is expected here, while CaptureTakesKezFrameUnderX11 compares with the
    // frame geometry.
    EXPECT_EQ(capture.size(), kez().size());
    const QString logo = QStringLiteral("LOGO.PNG"), sign = QStringLiteral("SIGN.PNG");
    // LOGO.PNG is shown by two controls, so its tag appears twice. After ok2 only SIGN.PNG may
    // remain, and after ok3 nothing.
    EXPECT_EQ(shownPictures(), (QStringList{logo, logo, sign}));
    d.AppWind->grab().save(artifactPath(QStringLiteral("services_pictures.png")));
    senddata("ok2\r");

    ASSERT_TRUE(reached("Rsync3"));
    EXPECT_EQ(shownPictures(), QStringList{sign});
    senddata("ok3\r");
    ASSERT_TRUE(reached("Rsync4"));
    EXPECT_TRUE(shownPictures().isEmpty());
    senddata("ok4\r");
    EXPECT_TRUE(hostPassed());
    EXPECT_TRUE(prompts.allAnswered());
}

// The chooser and the scan box as the operator sees them (tests/artifacts, for looking).
TEST_F(ServicesEndToEnd, ChooserAndScanBoxPictures) {
    loadtype* chooser = loadtypeForm();
    chooser->restart();
    // Rows count from 0, so this selects the second entry. It comes after restart so that the
    // selection is made on the restarted form.
    chooser->loadtypelist->setCurrentRow(1);
    chooser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    EXPECT_TRUE(chooser->grab().save(artifactPath(QStringLiteral("services_loadtype.png"))));
    chooser->hide();

    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1100, 800);
    QComboBox* devices = d.scanSources();
    ASSERT_GT(devices->count(), 0) << "SANE's test backend lists no device";
    // The options are set before the acquisition starts. With the feeder as source, SANE's test
    // backend delivers ten pages and then reports it empty, hence the total of 10 below.
    scanit().setDeviceOption("mode", QStringLiteral("Color"));
    scanit().setDeviceOption("resolution", QStringLiteral("75"));
    scanit().setDeviceOption("test-picture", QStringLiteral("Color pattern"));
    scanit().setDeviceOption("source", QStringLiteral("Automatic Document Feeder"));
    openScanBox("\x02r\r1.1\r");
    int ended = 0;
    // Declared after ended, so it is destroyed first and drops the connection before the counter
    // the lambda writes to goes away. The connection is made before the click so that an early end
    // is counted too.
    QObject guard;
    QObject::connect(&scanit(), &Scanner::acquisitionEnded, &guard, [&] { ++ended; });
    d.scanacquire->click();
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }, 60000));
    EXPECT_EQ(d.totalpics->text(), QStringLiteral("10"));
    d.scanback->click();
    EXPECT_TRUE(d.ScanBox->grab().save(artifactPath(QStringLiteral("services_scanbox.png"))));
}

// Under X11 the capture is what the screen shows in Kez's frame rectangle (the child
// half of ServicesScreenshot.CaptureUnderXvfb: "Child" suites are no tests of their own).
class ServicesChild : public ServicesEndToEnd {};

TEST_F(ServicesChild, CaptureTakesKezFrameUnderX11) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run by CaptureUnderXvfb)";
    EMULMAIN& e = emul();
    e.workfolder = tmp->filePath(QStringLiteral("work"));
    QDir().mkpath(e.workfolder);
    kez().resize(900, 640);
    kez().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kez()));
    // Exposed means only that the window is on the screen; the pause lets events run and the
    // contents be painted before the capture.
    QTest::qWait(200);
    const QString path = e.workfolder + QStringLiteral("/kez.bmp");
    // The literal is split after \x04 because a hex escape takes every hex digit that follows, and
    // the A would become part of it. The command goes straight into worktext, so no host is
    // needed.
    e.worktext = "\x1bH\x04" "AS" + path.toLocal8Bit() + "\x04";
    QPTEvaluations();
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), kez().frameGeometry().size());
    EXPECT_GE(shot.width(), 900);
    // Set by CaptureUnderXvfb in the parent process; the copy is written in the format of its own
    // suffix.
    if (const QString keep = qEnvironmentVariable("QORBIN_CAPTURE_SHOT"); !keep.isEmpty()) shot.save(keep);
}

// Built on QorbinTest and not on the shell fixture, since the windows are made in the child
// process.
class ServicesScreenshot : public QorbinTest {};

TEST_F(ServicesScreenshot, CaptureUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no capture under X11";
    const QString shot = artifactPath(QStringLiteral("services_capture.png"));
    // A picture left by an earlier run would otherwise satisfy the last check.
    QFile::remove(shot);
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_CAPTURE_SHOT"), shot);
    // The filter names the child test in full and must change along with its name.
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=ServicesChild.CaptureTakesKezFrameUnderX11")},
                                     QStringLiteral("1600x1200"), 120);
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    // GoogleTest does not count a skipped test as a failure, so the picture is the proof that the
    // child really made the capture.
    EXPECT_FALSE(QImage(shot).isNull());
}
