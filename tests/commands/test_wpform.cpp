// The document window: the host's T D, the save question, the Insert items, topmost
// until the operator works in it, and text files read and written back.
#include "commandtest.h"

#include "commands/wpform.h"
#include "core/emulmain.h"
#include "core/ui.h"
#include "platform/editbox/textbox.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace bytes;

namespace {

class DocumentWindow : public CommandTest {
protected:
    void TearDown() override {
        if (wpform* w = wpformIfLoaded()) {
            w->unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        CommandTest::TearDown();
    }
    QString file(const QString& name, const QByteArray& content) {
        const QString p = emul().workfolder + QLatin1Char('/') + name;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return p;
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QByteArray open(const QString& path) { return command(cmd('T', "D" + path.toUtf8() + "\x04")); }
};

}  // namespace

TEST_F(DocumentWindow, OpensAFileAboveTheOtherWindows) {
    const QString doc = file(QStringLiteral("letter.txt"), "Dear Sir,\r\nthanks.\r\n");
    // The first T D asks about the new, empty window too.
    prompts.expectMsg(QStringLiteral("Save  ?"), vbNo);
    // The token stays for the screen parser, which passes over it.
    EXPECT_EQ(open(doc), "\x1bH\x04TD" + doc.toUtf8() + "\x04");
    wpform* w = wpformIfLoaded();
    ASSERT_TRUE(w);
    // A path without "\" is its own name.
    EXPECT_EQ(w->windowTitle(), doc);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->topmost());
    EXPECT_EQ(w->wpbox->toPlainText(), QStringLiteral("Dear Sir,\nthanks.\n"));
    EXPECT_EQ(emul().commandarg, doc.toUtf8());
    EXPECT_EQ(sent(), "");

    // The first click in the editor ends topmost without moving the window.
    const QRect place = w->geometry();
    QTest::mouseClick(w->wpbox->viewport(), Qt::LeftButton);
    EXPECT_FALSE(w->topmost());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), place);
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(DocumentWindow, QuestionsMissingFilesAndOtherSubLetters) {
    const QString doc = file(QStringLiteral("a.txt"), "a");
    prompts.expectMsg(QStringLiteral("Save  ?"), vbNo);
    open(doc);
    wpform* w = wpformIfLoaded();
    ASSERT_TRUE(w);

    // Cancel keeps the window and its caption.
    prompts.expectMsg(QStringLiteral("Save ") + doc + QStringLiteral(" ?"), vbCancel);
    open(file(QStringLiteral("b.txt"), "b"));
    EXPECT_EQ(w->windowTitle(), doc);
    EXPECT_EQ(w->wpbox->toPlainText(), QStringLiteral("a"));

    // A Windows path: the name after the last "\"; the file is looked for by that name
    // in the work folder, where there is none.
    prompts.expectMsg(QStringLiteral("Save ") + doc + QStringLiteral(" ?"), vbNo);
    prompts.expectMsg(QStringLiteral("nothere.txt not on file"));
    open(QStringLiteral("C:\\docs\\nothere.txt"));
    EXPECT_EQ(w->windowTitle(), doc);

    // Another sub-letter does nothing.
    EXPECT_EQ(command(cmd('T', "Xwhatever\x04")), cmd('T', "Xwhatever\x04"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(DocumentWindow, InsertItemsTypeAtTheCaret) {
    prompts.expectMsg(QStringLiteral("Save"), vbNo);
    open(file(QStringLiteral("c.txt"), "ab"));
    wpform* w = wpformIfLoaded();
    ASSERT_TRUE(w);
    const QStringList names{"Copyright", "Trademark", "Registered", "euro", "quarter", "half", "three", "onethird"};
    const QStringList captions{"&Copyright", "&Trademark", "&Registered Trademark", "&Euro",
                               "Quarter 1/&4", "Half 1/&2", "Three quarters &3/4", "One Third 1/3"};
    const QList<QAction*> items = w->Insert->actions();
    ASSERT_EQ(items.size(), names.size());
    EXPECT_EQ(w->Insert->title(), QStringLiteral("&Insert"));
    QTextCursor c = w->wpbox->textCursor();
    c.setPosition(1);
    w->wpbox->setTextCursor(c);
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->objectName(), names[i]);
        EXPECT_EQ(items[i]->text(), captions[i]);
        items[i]->trigger();
    }
    EXPECT_EQ(w->wpbox->toPlainText(), QString::fromUtf8("a©™®€¼½¾⅓b"));
}

TEST_F(DocumentWindow, EditorKeepsItsMarginsToTheWindow) {
    prompts.expectMsg(QStringLiteral("Save"), vbNo);
    open(file(QStringLiteral("d.txt"), "d"));
    wpform* w = wpformIfLoaded();
    ASSERT_TRUE(w);
    const int rule = twipsToPixels(500);
    w->resize(700, 500);
    QCoreApplication::processEvents();
    const QSize client = w->centralWidget()->size();
    EXPECT_EQ(w->wpbox->size(), QSize(client.width() - rule, client.height() - rule));
    EXPECT_EQ(w->wpbox->pos(), QPoint(twipsToPixels(360), twipsToPixels(360)));
    // Too small a window leaves the editor's size as it was.
    const QSize before = w->wpbox->size();
    w->centralWidget()->setMinimumSize(0, 0);
    w->setMinimumSize(0, 0);
    w->resize(rule / 2, w->menuBar()->height() + rule / 2);
    QCoreApplication::processEvents();
    if (w->centralWidget()->width() <= rule && w->centralWidget()->height() <= rule) {
        EXPECT_EQ(w->wpbox->size(), before);
    }
}

TEST_F(DocumentWindow, TextFilesRoundTripOnYes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
        QByteArray saved;  // after "!" is typed at the end
    } cases[] = {
        {"crlf.txt", "one\r\ntwo\r\n", "one\ntwo\n", "one\r\ntwo\r\n!"},
        {"utf8.txt", "caf\xc3\xa9\n", QString::fromUtf8("café\n"), "caf\xc3\xa9\n!"},
        {"ansi.txt", "caf\xe9 \x80", QString::fromUtf8("café €"), "caf\xe9 \x80!"},
        // Windows-1252 whose last letter would begin a UTF-8 sequence.
        {"ansiend.txt", "caf\xe9", QString::fromUtf8("café"), "caf\xe9!"},
        // Non-breaking spaces (the editor's plain text shows them as blanks).
        {"nbsp.txt", "1\xa0" "000\r\n", QStringLiteral("1 000\n"), "1\xa0" "000\r\n!"},
        // UTF-8 with a byte order mark keeps it; a second one is a character of the text.
        {"bom.txt", "\xef\xbb\xbf" "caf\xc3\xa9\n", QString::fromUtf8("café\n"), "\xef\xbb\xbf" "caf\xc3\xa9\n!"},
        {"bombom.txt", "\xef\xbb\xbf\xef\xbb\xbf" "a", QChar(0xfeff) + QStringLiteral("a"),
         "\xef\xbb\xbf\xef\xbb\xbf" "a!"},
    };
    bool first = true;
    QString previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = file(QLatin1String(c.name), c.bytes);
        if (first)
            prompts.expectMsg(QStringLiteral("Save  ?"), vbNo);
        else
            prompts.expectMsg(QStringLiteral("Save ") + previous + QStringLiteral(" ?"), vbYes);
        open(p);
        wpform* w = wpformIfLoaded();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->wpbox->toPlainText(), c.shown);
        w->wpbox->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->wpbox, QStringLiteral("!"));
        first = false;
        previous = p;
    }
    // The operator's close asks: Cancel keeps the window, Yes writes and closes.
    wpform* w = wpformIfLoaded();
    prompts.expectMsg(QStringLiteral("Save ") + previous + QStringLiteral(" ?"), vbCancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    prompts.expectMsg(QStringLiteral("Save ") + previous + QStringLiteral(" ?"), vbYes);
    EXPECT_TRUE(w->close());
    for (const Case& c : cases) EXPECT_EQ(read(emul().workfolder + QLatin1Char('/') + QLatin1String(c.name)), c.saved) << c.name;
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(DocumentWindow, NonTextFileOpensEmptyAndYesAsksWhereToSave) {
    const QString bin = file(QStringLiteral("picture.bin"), QByteArray("GIF\0\x01\x02", 6));
    prompts.expectMsg(QStringLiteral("Save  ?"), vbYes);  // nothing to write yet
    open(bin);
    wpform* w = wpformIfLoaded();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->wpbox->toPlainText().isEmpty());
    EXPECT_EQ(w->windowTitle(), bin);
    QTest::keyClicks(w->wpbox, QStringLiteral("notes"));

    // Cancelling the save dialog counts as Cancel.
    prompts.expectMsg(QStringLiteral("Save ") + bin, vbYes);
    prompts.expectFile(true, std::nullopt);
    EXPECT_FALSE(w->close());
    const QString target = tmp->path() + QStringLiteral("/notes.txt");
    prompts.expectMsg(QStringLiteral("Save ") + bin, vbYes);
    prompts.expectFile(true, target);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(read(target), "notes");
    EXPECT_EQ(read(bin), QByteArray("GIF\0\x01\x02", 6));
    EXPECT_TRUE(prompts.allAnswered());
    // The next T D makes a new window, whose question has an empty caption again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(wpformIfLoaded());
    prompts.expectMsg(QStringLiteral("Save  ?"), vbCancel);
    open(target);
    EXPECT_TRUE(prompts.allAnswered());
}
