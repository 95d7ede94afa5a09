// A: host documents and addresses opened on the PC (or refused), and the upload of the
// picture the operator chose, read back from the test host's archive.
#include "hostfilestest.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

using namespace bytes;

namespace {
QByteArray commandA(char sub, const QByteArray& argument) { return cmd('A', QByteArray(1, sub) + argument + EOT); }
}  // namespace

TEST_F(HostFilesTest, OpenFormOpensAddressesAndHostCopiesAndRefusesPrograms) {
    struct Case {
        const char* argument;
        const char* opened;  // the address or work-folder file handed to the desktop; "" nothing
        const char* message = "";
    };
    const Case cases[] = {
        {"\\\\DOCS\\README.TXT", "README.TXT"},
        {"HtTpS://example.com/a?b=1", "https://example.com/a?b=1"},
        {"http://example.com/", "http://example.com/"},
        {"MAILTO:orders@example.com", "mailto:orders@example.com"},
        // The program is never started; its address parameter alone is opened.
        {"C:\\Program Files\\Internet Explorer\\iexplore.exe https://example.com/kez", "https://example.com/kez"},
        {"C:\\Program Files\\Internet Explorer\\iexplore.exe -nohome file:///etc/passwd", ""},
        {"C:\\Windows\\iexplore.exe calc.exe", ""},
        // Upper case is no program name: the whole argument names a host file.
        {"\\\\DOCS\\IEXPLORE.EXE NOTE", "", "Unable to open file FORM.ARCHIVE,DOCS IEXPLORE.EXE NOTE"},
        {"\\\\DOCS\\NOPE.TXT", "", "Unable to open file FORM.ARCHIVE,DOCS NOPE.TXT"},
        // Copied, never opened: a launcher, a script under a document's name.
        {"\\\\DOCS\\EVIL.desktop", ""},
        {"\\\\DOCS\\RUN.TXT", ""},
    };
    putArchiveRecord(QStringLiteral("DOCS"), QStringLiteral("RUN.TXT"), "#!/bin/sh\necho run\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        opened.clear();
        if (*c.message) prompts.expectMsg(QString::fromLatin1(c.message));
        const QByteArray token = commandA('D', c.argument) + "tail";
        EXPECT_EQ(command(token), token);  // worktext unchanged
        if (!*c.opened) {
            EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
            continue;
        }
        ASSERT_EQ(opened.size(), 1);
        const QString want = QString::fromLatin1(c.opened);
        if (want.contains(QLatin1Char(':')))
            EXPECT_EQ(opened.first().toString(), want);
        else
            EXPECT_EQ(opened.first(), QUrl::fromLocalFile(work(want)));
    }
    // The refused host copies are in the work folder all the same.
    EXPECT_TRUE(QFileInfo::exists(work(QStringLiteral("EVIL.desktop"))));
    EXPECT_EQ(readFile(work(QStringLiteral("README.TXT"))), archiveRecord(QStringLiteral("DOCS"), QStringLiteral("README.TXT")));
    // commandarg keeps the folder part of a copied host path.
    command(commandA('D', "\\\\DOCS\\README.TXT"));
    EXPECT_EQ(emul().commandarg, QByteArray("\\\\DOCS"));
}

TEST_F(HostFilesTest, PdfDocumentsGetAFreshNameEachTime) {
    const QRegularExpression shape(QStringLiteral("^[a-zA-Z0-9]{10}\\.pdf$"));
    QStringList names;
    putArchiveRecord(QStringLiteral("DOCS"), QStringLiteral("notes.pdf"), archiveRecord(QStringLiteral("DOCS"), QStringLiteral("STATEMENT.PDF")));
    for (const char* argument : {"\\\\DOCS\\STATEMENT.PDF", "\\\\DOCS\\notes.pdf"}) {
        opened.clear();
        command(commandA('D', argument));
        ASSERT_EQ(opened.size(), 1);
        const QFileInfo file(opened.first().toLocalFile());
        EXPECT_TRUE(shape.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
        EXPECT_EQ(file.absolutePath(), work());
        EXPECT_EQ(readFile(file.filePath()), archiveRecord(QStringLiteral("DOCS"), QStringLiteral("STATEMENT.PDF")));
        names << file.fileName();
    }
    EXPECT_NE(names.at(0), names.at(1));
}

TEST_F(HostFilesTest, ShortHostPathIsAnInvalidArgument) {
    prompts.expectMsg(QStringLiteral("ERROR 5 Invalid procedure call or argument in QPTEvaluations"), vbIgnore);
    command(commandA('D', "ab"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HostFilesTest, UploadSendsTheNameAndStoresTheChosenFile) {
    EMULMAIN& e = emul();
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\xA5') + QByteArray("\0end", 4);
    e.imagesource = 1;
    e.imagefile = writeFile(QStringLiteral("Pictures/front.jpg"), picture);
    e.uploadresult = 0;

    // F: the name goes to the host before the upload; the prefix of the host path is
    // put in front of the name.
    prompts.expectMsg(QStringLiteral("Your file front.jpg has been uploaded successfully"));
    const QByteArray token = commandA('F', "\\\\IMAGES\\C1001-");
    EXPECT_EQ(command(token), token);
    EXPECT_EQ(sent(), QByteArray("front.jpg\r"));
    EXPECT_EQ(archiveRecord(QStringLiteral("IMAGES"), QStringLiteral("C1001-front.jpg")), picture);
    EXPECT_EQ(readFile(work(QStringLiteral("C1001-front.jpg"))), picture);
    EXPECT_EQ(e.uploadresult, 0);
    EXPECT_EQ(e.commandarg, QByteArray("\\\\IMAGES\\C1001-"));

    // Any other sub-letter: no name reply, the message without the name.
    prompts.expectMsg(QStringLiteral("Your file has been uploaded successfully"));
    command(commandA('X', "\\\\IMAGES\\"));
    EXPECT_EQ(sent(), QByteArray());
    EXPECT_EQ(archiveRecord(QStringLiteral("IMAGES"), QStringLiteral("front.jpg")), picture);
    EXPECT_EQ(e.uploadresult, 0);
}

TEST_F(HostFilesTest, FailedCopyUploadsNothingAndAFailedUploadReportsOnlyItsOwnResult) {
    EMULMAIN& e = emul();
    e.imagesource = 1;
    // An older work-folder copy of that name must not go up in place of a file that
    // cannot be read.
    QFile stale(work(QStringLiteral("front.jpg")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("older picture");
    stale.close();
    e.imagefile = tmp->filePath(QStringLiteral("gone/front.jpg"));
    prompts.expectMsg(QStringLiteral("There was a problem uploading the file"));
    command(commandA('F', "\\\\IMAGES\\"));
    EXPECT_EQ(sent(), QByteArray("front.jpg\r"));
    EXPECT_FALSE(QFileInfo::exists(archiveFile(QStringLiteral("IMAGES"), QStringLiteral("front.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("front.jpg"))));
    EXPECT_EQ(e.uploadresult, 0);

    // An archive folder the host does not have: the upload's own message, then ours.
    e.imagefile = writeFile(QStringLiteral("back.png"), "png bytes");
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,NOFOLDER back.png for writing."));
    prompts.expectMsg(QStringLiteral("There was a problem uploading the file"));
    command(commandA('Q', "\\\\NOFOLDER\\"));
    EXPECT_EQ(e.uploadresult, 0);
}

TEST_F(HostFilesTest, UploadGivesTheFocusToTheLastEnabledInputField) {
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    kez().show();
    f.show();
    kez().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&kez()));
    e.imagesource = 1;
    e.imagefile = writeFile(QStringLiteral("a.png"), "a");
    struct Case {
        bool data, date, wp;
        QWidget* want;
    };
    const Case cases[] = {
        {true, false, false, f.datainput},
        {true, true, false, f.dateinput},
        {true, false, true, f.wpdatainput},
        {false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        f.datainput->setEnabled(c.data);
        f.dateinput->setEnabled(c.date);
        f.wpdatainput->setEnabled(c.wp);
        f.wppanel->show();
        for (QWidget* w : std::initializer_list<QWidget*>{f.datainput, f.dateinput, f.wpdatainput}) {
            w->show();
            w->clearFocus();
        }
        prompts.expectMsg(QStringLiteral("has been uploaded successfully"));
        command(commandA('F', "\\\\IMAGES\\"));
        for (QWidget* w : std::initializer_list<QWidget*>{f.datainput, f.dateinput, f.wpdatainput})
            EXPECT_EQ(w->hasFocus(), w == c.want) << w->objectName().toStdString();
    }
    f.wppanel->hide();
}
