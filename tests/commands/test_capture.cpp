// Window capture into a bitmap file, and the fit of a picture on a printed page.
#include "commandtest.h"

#include "commands/screenpicture.h"
#include "core/emulmain.h"
#include "shell/kez.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using namespace bytes;

TEST(PictureFit, OrientationAndSizeOnThePage) {
    struct Case {
        QSizeF picture, printable, want;
        QPageLayout::Orientation orientation;
    };
    const Case cases[] = {
        // As tall as wide: portrait; wider than the page's ratio: full width.
        {{100, 100}, {800, 1000}, {800, 800}, QPageLayout::Portrait},
        {{300, 100}, {1000, 800}, {1000, 1000.0 / 3}, QPageLayout::Landscape},
        // Taller than the page's ratio: full height.
        {{100, 400}, {800, 1000}, {250, 1000}, QPageLayout::Portrait},
        // Equal ratios fill the whole printable area.
        {{400, 500}, {800, 1000}, {800, 1000}, QPageLayout::Portrait},
        // Nothing to scale.
        {{0, 10}, {800, 1000}, {0, 0}, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        const QSizeF got = fitPictureSize(c.picture, c.printable);
        EXPECT_NEAR(got.width(), c.want.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.want.height(), 1e-9);
        EXPECT_EQ(pictureOrientation(c.picture), c.orientation);
    }
}

class Capture : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        emul().workfolder = tmp->filePath(QStringLiteral("work"));
        QDir().mkpath(emul().workfolder);
        kez().resize(640, 480);
        kez().show();
    }
};

TEST_F(Capture, SaveScreenWritesAndReplacesABitmap) {
    const QString path = tmp->filePath(QStringLiteral("screen.bmp"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10'000'000, 'x'));
    }
    saveScreen(path);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage shot = reader.read();
    EXPECT_EQ(shot.size(), kez().size());  // the client area off X11
    EXPECT_LT(QFileInfo(path).size(), 10'000'000);
    EXPECT_FALSE(QApplication::overrideCursor());

    // Through the host's A S: an absolute path in the work folder.
    const QString viaHost = emul().workfolder + QStringLiteral("/host.bmp");
    command(cmd('A', "S" + viaHost.toLocal8Bit() + EOT));
    EXPECT_EQ(QImage(viaHost).size(), kez().size());
    EXPECT_EQ(emul().commandarg, viaHost.toLocal8Bit());
}

TEST_F(Capture, EmptyPathWritesNothingAndAMissingFolderIsReported) {
    const QStringList before = QDir(emul().workfolder).entryList(QDir::Files);
    command(cmd('A', "S" + EOT));
    saveScreen(QString());
    EXPECT_EQ(QDir(emul().workfolder).entryList(QDir::Files), before);

    prompts.expectMsg(QStringLiteral("ERROR 76 Path not found in saveScreen"), vbIgnore);
    saveScreen(tmp->filePath(QStringLiteral("missing/screen.bmp")));
    EXPECT_FALSE(QApplication::overrideCursor());  // the pointer comes back after Ignore

    // A folder that cannot be written (root writes anywhere: then only the above counts).
    const QString locked = tmp->filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(locked).isWritable()) {
        prompts.expectMsg(QStringLiteral("ERROR 75 Path/File access error in saveScreen"), vbIgnore);
        saveScreen(locked + QStringLiteral("/screen.bmp"));
        EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/screen.bmp")));
    }
}
