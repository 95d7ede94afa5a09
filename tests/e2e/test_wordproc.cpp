// Long texts end to end: kezhost plays gui_wordproc.txt over Telnet (six word-processor
// fields, then the document window) and checks every byte the operator's answers send;
// the operator's keys go to the real editor on the real Dataform.
//
// With QORBIN_WORDPROC_SHOT set (the Xvfb run of test_wordproc_screenshot below) the
// panel and the document window are photographed into that folder.
#include "commands/wpform.h"
#include "core/emulmain.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/editbox/textbox.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

class WordProcessorEndToEnd : public HostScenarioTest<ShellTest> {
protected:
    void TearDown() override {
        endSession();
        if (wpform* w = wpformIfLoaded()) {
            w->unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        HostScenarioTest::TearDown();
    }
    // Waits until the field request numbered counter has been drawn with the panel open.
    ::testing::AssertionResult panelOpen(int counter) {
        const EMULMAIN& e = emul();
        TextEditBox* wp = dataform().wpdatainput;
        if (waitUntil([&] {
                return e.fieldcounter == QByteArray::number(counter) && e.rendering == 0 && e.fieldpending == 1 &&
                       wp->isEnabled() && !dataform().wppanel->isHidden();
            }, 15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "field request " << counter << " not shown (counter "
                                             << e.fieldcounter.toStdString() << "); host: "
                                             << host.errorOutput().toStdString();
    }
    void shoot(QWidget* w, const QString& name) {
        const QString folder = qEnvironmentVariable("QORBIN_WORDPROC_SHOT");
        if (folder.isEmpty()) return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        QTest::qWait(200);
        QDir().mkpath(folder);
        EXPECT_TRUE(w->grab().toImage().save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }
};

TEST_F(WordProcessorEndToEnd, SixAnswersAndTheDocumentWindow) {
    if (!hostBuilt()) GTEST_SKIP() << "kezhost is not built";
    // The host names the document in the work folder.
    emul().workfolder = tmp->filePath(QStringLiteral("work"));
    QDir().mkpath(emul().workfolder);
    const QString doc = emul().workfolder + QStringLiteral("/letter.txt");
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dear customer,\nyour order has shipped.\n");
    }
    ASSERT_TRUE(startHost(QStringLiteral("gui_wordproc.txt"),
                          HostStart().editing([&](QByteArray& script) { script.replace("@DOC@", doc.toUtf8()); })));
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1280, 900);
    e.screencolumns = 84;
    e.fieldcounter = "1";
    ASSERT_TRUE(connectAndLogIn());
    TextEditBox* wp = d.wpdatainput;

    // The data screen, drawn in full by a one-line field's request.
    ASSERT_TRUE(waitUntil([&] { return e.fieldcounter == "2" && e.rendering == 0 && d.datainput->isEnabled(); }, 15000))
        << host.errorOutput().toStdString();
    senddata("go\r");

    // 1. The host's text with its line break, six rows high: OK.
    ASSERT_TRUE(panelOpen(3));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("First line\nSecond one"));
    EXPECT_EQ(e.wprows, 6);
    shoot(d.AppWind, QStringLiteral("wordproc_panel.png"));
    d.wpok->click();

    // 2. Typed into an empty field of ten rows, then Tab.
    ASSERT_TRUE(panelOpen(4));
    EXPECT_EQ(e.wprows, 10);
    QTest::keyClicks(wp, QStringLiteral("three four words"));
    QTest::keyClick(wp, Qt::Key_Tab);

    // 3. F3 and 4. Shift+F3 send the text and the key.
    ASSERT_TRUE(panelOpen(5));
    QTest::keyClicks(wp, QStringLiteral("F3 text"));
    QTest::keyClick(wp, Qt::Key_F3);
    ASSERT_TRUE(panelOpen(6));
    QTest::keyClicks(wp, QStringLiteral("shifted"));
    QTest::keyClick(wp, Qt::Key_F3, Qt::ShiftModifier);

    // 5. A change dropped with F8 after the question.
    ASSERT_TRUE(panelOpen(7));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("keep this"));
    wp->moveCursor(QTextCursor::End);
    QTest::keyClicks(wp, QStringLiteral("!"));
    prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbYes);
    QTest::keyClick(wp, Qt::Key_F8);

    // 6. The host's text deleted by the operator, then OK.
    ASSERT_TRUE(panelOpen(8));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("old notes"));
    wp->selectAll();
    QTest::keyClick(wp, Qt::Key_Delete);
    d.wpok->click();

    // The document window: the first question has an empty caption.
    prompts.expectMsg(QStringLiteral("Save  ?"), vbNo);
    ASSERT_TRUE(waitUntil([] { return wpformIfLoaded() && wpformIfLoaded()->isVisible(); }, 15000))
        << host.errorOutput().toStdString();
    wpform* w = wpformIfLoaded();
    EXPECT_EQ(w->windowTitle(), doc);
    EXPECT_EQ(w->wpbox->toPlainText(), QStringLiteral("Dear customer,\nyour order has shipped.\n"));
    EXPECT_TRUE(w->topmost());
    shoot(w, QStringLiteral("wordproc_document.png"));
    senddata("done\r");
    ASSERT_TRUE(hostPassed());
    EXPECT_TRUE(prompts.allAnswered());
}

// The same session under a real X server, photographed into tests/artifacts (not part of
// the sources).
TEST(WordProcessorScreenshot, PanelAndDocumentWindowUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshot of the word-processor panel";
    const QString folder = artifactPath();
    for (const char* name : {"wordproc_panel.png", "wordproc_document.png"})
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_WORDPROC_SHOT"), folder);
    const XvfbRun run =
        runUnderXvfb(env, {QStringLiteral("--gtest_filter=WordProcessorEndToEnd.SixAnswersAndTheDocumentWindow")});
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    for (const char* name : {"wordproc_panel.png", "wordproc_document.png"})
        EXPECT_FALSE(QImage(folder + QLatin1Char('/') + QLatin1String(name)).isNull()) << name;
}
