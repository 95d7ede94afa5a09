// P: picture files over the host screen.
#include "commandtest.h"

#include "commands/pictures.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QImage>
#include <QLabel>

using namespace bytes;

// Drives the P command and checks the labels it leaves on the Dataform. The first test calls
// parsePictureRequest directly; the others send a letter after the P: A adds a picture, D removes
// by path, C clears. Results are read back by scanning the PICImage pool for labels that are not
// hidden. The screen numbers in emul() are shared state: they decide whether a picture lands in
// AppWind or in the popup frame, so they must be set before the add.
TEST(PictureRequestTest, NumbersAreReadOnlyBeforeAComma) {
    struct Case {
        const char* argument;
        const char* path;
        int left, top, width, height;
    };
    // A number counts only once a comma closes it: ",20,8" leaves the height at its default 10,
    // ",20,8," gives 8. Missing numbers default to 0, 0, 10, 10. Blanks around 7 are accepted, 2.5
    // becomes 2, and a closed "x" becomes 0, not the default. Numbers after the fourth are
    // ignored.
    const Case cases[] = {
        {"/pics/logo.png", "/pics/logo.png", 0, 0, 10, 10},
        {"/pics/logo.png,5,3,20,8", "/pics/logo.png", 5, 3, 20, 10},
        {"/pics/logo.png,5,3,20,8,", "/pics/logo.png", 5, 3, 20, 8},
        {"/pics/logo.png,", "/pics/logo.png", 0, 0, 10, 10},
        {"C:\\pics\\a.bmp, 7 ,2.5,x,", "C:\\pics\\a.bmp", 7, 2, 0, 10},
        {"a.png,1,2,3,4,5,6", "a.png", 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const PictureRequest r = parsePictureRequest(c.argument);
        EXPECT_EQ(r.path, QByteArray(c.path));
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
    }
    // The closing comma makes 99999 count, and the parser throws rather than clamping it.
    EXPECT_THROW(parsePictureRequest("a.png,99999,"), AppError);
}

class Pictures : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // tested here before emul() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        emul().screennumber = 1;  // a data screen on show, no popup
        command(cmd('P', "C"));
        logo = picture(QStringLiteral("logo.png"), 40, 20);
        photo = picture(QStringLiteral("photo.bmp"), 30, 30);
    }
    void TearDown() override {
        command(cmd('P', "C"));
        CommandTest::TearDown();
    }
    // Writes a one-colour image, its format taken from the suffix, and returns the path as the
    // bytes a command carries. A new QImage holds undefined pixels until it is filled.
    QByteArray picture(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = emul().workfolder + QLatin1Char('/') + name;
        img.save(path);
        return path.toLocal8Bit();
    }
    // The members showing a picture, with their tags.
    static QStringList shown() {
        QStringList out;
        const Dataform& f = dataform();
        // The pool counts from 1, and made(i) may give null. isHidden() looks at the label's own
        // state, so a picture inside a hidden popup frame still counts here. The order is that of
        // the pool, not of adding.
        for (int i = 1; i <= f.PICImage.ubound(); ++i)
            if (QWidget* w = f.PICImage.made(i); w && !w->isHidden()) out << w->property("Tag").toString();
        return out;
    }
    // nth goes down only for labels that passed the tests before it, so 1 gives the second one on
    // show. With too few labels the result is nullptr.
    static QLabel* shownMember(int nth = 0) {
        const Dataform& f = dataform();
        for (int i = 1; i <= f.PICImage.ubound(); ++i)
            if (auto* w = f.PICImage.made<QLabel>(i); w && !w->isHidden() && nth-- == 0) return w;
        return nullptr;
    }
    QByteArray logo, photo;
};

TEST_F(Pictures, AddPlacesThePictureInItsCells) {
    Dataform& f = dataform();
    EXPECT_EQ(command(cmd('P', "A" + logo + EOT + "rest")), QByteArray("rest"));
    QLabel* pic = shownMember();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->parentWidget(), f.AppWind);
    EXPECT_EQ(cellGeometry(pic), QRectF(0, 0, 10, 10));
    EXPECT_FALSE(pic->pixmap().isNull());
    EXPECT_EQ(emul().commandarg, logo);

    command(cmd('P', "A" + photo + ",5,3,20,8," + EOT));
    QLabel* second = shownMember(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(cellGeometry(second), QRectF(5, 3, 20, 8));
    EXPECT_EQ(emul().commandarg, photo);  // the path alone
    // The picture keeps its aspect inside the rectangle.
    const QSize px = second->pixmap().size();
    // The photo is 30 by 30, so even scaling gives equal sides; one pixel is left for rounding.
    EXPECT_LE(std::abs(px.width() - px.height()), 1);
}

TEST_F(Pictures, RemoveByPathClearAndMemberReuse) {
    Dataform& f = dataform();
    command(cmd('P', "A" + logo + EOT));
    command(cmd('P', "A" + logo + ",1,1,5,5," + EOT));
    command(cmd('P', "A" + photo + EOT));
    EXPECT_EQ(shown().size(), 3);
    // Taken with three labels in use. The remove below frees two, and each round of the loop needs
    // just one.
    const int members = f.PICImage.ubound();

    // One remove takes both pictures of that path.
    EXPECT_EQ(command(cmd('P', "D" + logo + EOT + "x")), QByteArray("x"));
    EXPECT_EQ(shown(), QStringList{QString::fromLocal8Bit(photo)});
    // Emptied members serve the next pictures: the pool does not grow.
    for (int i = 0; i < 20; ++i) {
        command(cmd('P', "A" + logo + EOT));
        command(cmd('P', "D" + logo + EOT));
    }
    EXPECT_EQ(f.PICImage.ubound(), members);

    EXPECT_EQ(command(cmd('P', "C" + EOT + "tail")), QByteArray("tail"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(command(cmd('P', "C")), QByteArray());  // nothing shown: nothing to do
}

TEST_F(Pictures, PopupScreenTakesThePictureIntoItsFrame) {
    Dataform& f = dataform();
    EMULMAIN& e = emul();
    setCellGeometry(f.popupframe, QRectF(10, 4, 40, 12));
    f.popupframe->show();
    e.popupscreen = 7;
    e.screennumber = 7;
    command(cmd('P', "A" + logo + ",12,6,4,3," + EOT));
    QLabel* pic = shownMember();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->parentWidget(), f.popupframe);
    // Cells inside the frame count from its corner: 12 - 10 = 2 and 6 - 4 = 2, the row then moved
    // by rowoffset.
    EXPECT_EQ(cellGeometry(pic), QRectF(2, 2 + e.rowoffset, 4, 3));
    // Removed, its member goes back to AppWind.
    command(cmd('P', "D" + logo + EOT));
    EXPECT_EQ(pic->parentWidget(), f.AppWind);
    EXPECT_TRUE(pic->isHidden());
    f.popupframe->hide();
    e.popupscreen = 0;
}

// A host that adds a picture on every screen and never removes one: the pool stays
// bounded, the newest pictures are the ones shown, and a picture out of sight (in the
// popup frame, hidden) makes way before the older ones on the screen.
TEST_F(Pictures, PicturesNeverRemovedStayWithinAPool) {
    Dataform& f = dataform();
    EMULMAIN& e = emul();
    setCellGeometry(f.popupframe, QRectF(10, 4, 40, 12));
    f.popupframe->hide();
    e.popupscreen = e.screennumber = 7;
    command(cmd('P', "A" + photo + ",12,6,4,3," + EOT));  // the first picture, out of sight
    e.popupscreen = 0;
    e.screennumber = 1;
    // The column wraps at 80, so the last picture (i = 199) sits in column 39. Columns repeat, but
    // i = 39 and i = 119 have long made way in a pool of at most 64 that drops the oldest.
    for (int i = 0; i < 200; ++i) command(cmd('P', "A" + logo + "," + QByteArray::number(i % 80) + ",1,2,2," + EOT));
    const int members = f.PICImage.ubound();
    EXPECT_LE(members, 64);
    EXPECT_EQ(shown().count(QString::fromLocal8Bit(photo)), 0) << "the picture out of sight went first";
    QLabel* last = nullptr;
    for (int i = 1; i <= members; ++i)
        if (auto* w = f.PICImage.get<QLabel>(i); w && cellGeometry(w).left() == 199 % 80 && !w->isHidden()) last = w;
    EXPECT_NE(last, nullptr) << "the newest picture is shown";
    for (int i = 0; i < 100; ++i) command(cmd('P', "A" + logo + ",1,1,2,2," + EOT));
    EXPECT_EQ(f.PICImage.ubound(), members);
}

TEST_F(Pictures, UnreadableFileEndsWithItsMessage) {
    const QByteArray missing = (emul().workfolder + QStringLiteral("/none.png")).toLocal8Bit();
    // Only the start of the message is expected, up to the comma; the length check below requires
    // more text after it.
    prompts.expectMsg(QStringLiteral("Could not open ") + QString::fromLocal8Bit(missing) + QStringLiteral(","));
    EXPECT_EQ(command(cmd('P', "A" + missing + ",1,1,4,4," + EOT + "z")), QByteArray("z"));
    EXPECT_TRUE(shown().isEmpty());
    const QString text = prompts.shown().back().text;
    EXPECT_GT(text.size(), QStringLiteral("Could not open ").size() + missing.size() + 1) << text.toStdString();

    // Not a picture at all.
    const QByteArray notPicture = (emul().workfolder + QStringLiteral("/notes.png")).toLocal8Bit();
    // Opening for writing creates an empty file, closed at once when the temporary goes: the file
    // exists but holds no image.
    QFile(QString::fromLocal8Bit(notPicture)).open(QIODevice::WriteOnly);
    prompts.expectMsg(QStringLiteral("Could not open ") + QString::fromLocal8Bit(notPicture) + QStringLiteral(","));
    command(cmd('P', "A" + notPicture + EOT));
    EXPECT_TRUE(shown().isEmpty());
}
