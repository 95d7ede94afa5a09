// Host records and files through the gateway: reads, copies and uploads.
#include "hostdb_fixture.h"

#include "core/emulmain.h"
#include "core/timinglog.h"
#include "hostdb/hostdb.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Host record calls are checked here from both ends: what the caller gets back, and what then lies
// in the account folder or the local work folder. A test plants a record or a local file, calls a
// read, copy or upload, and compares the bytes afterwards. Messages a call should raise are queued
// on prompts before that call. Several checks also look for files that must not exist, since a
// read that quietly creates a record would still return plausible values.
class RecordsTest : public HostdbTest {
protected:
    QString work() const { return emul().workfolder; }
    // An absent or unreadable file yields a marker instead of an empty array, so a copy that never
    // happened can't pass for a copy of an empty record.
    QByteArray local(const QString& name) const {
        QFile f(work() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The loop sets each byte, so the uninitialized buffer is never read. Values run from 0 to
    // 255, which lets NUL, CR, LF and 0xFD turn up in the payload, and the content differs from
    // run to run.
    static QByteArray randomBytes(int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
        return b;
    }
};

TEST_F(RecordsTest, ReaduvrecordPresentMissingRecordAndMissingFile) {
    // The literal is split after each \xfd because B and C are hex digits and would be taken into
    // the escape. The four lines become four fields, the third one empty; the closing newline adds
    // no fifth. The 0xFD bytes divide field 2 into A, B and C, so value 3 is "C".
    putRecord(QStringLiteral("OPERATOR"), QStringLiteral("OP9"),
              QByteArrayLiteral("Name\nA\xfd" "B\xfd" "C\n\nlast\n"));
    UniDynArray rec;
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("OP9"), rec), QString());
    EXPECT_EQ(rec.FieldCount(), 4);
    EXPECT_EQ(rec.ValueCount(2), 3);
    EXPECT_EQ(rec.Value(2, 3), QByteArray("C"));
    EXPECT_EQ(rec.Field(4), QByteArray("last"));

    // A missing record reads as an empty one and is not created.
    rec = UniDynArray(QByteArrayLiteral("old"));
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QStringLiteral("NOBODY"), rec), QString());
    EXPECT_TRUE(rec.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/OPERATOR/NOBODY")));

    // The array is filled again so the two outcomes can be told apart: a missing record clears it,
    // while a missing file returns NOFILE and leaves the old text in place.
    rec = UniDynArray(QByteArrayLiteral("old"));
    EXPECT_EQ(readuvrecord(QStringLiteral("NO.SUCH.FILE"), QStringLiteral("OP1"), rec), QStringLiteral("NOFILE"));
    EXPECT_EQ(rec.Text(), QByteArray("old"));
}

// An empty id (an operator with no code) names no record: it reads as a missing one.
TEST_F(RecordsTest, EmptyRecordIdReadsAsMissing) {
    // Both targets start with old text, because an empty result proves something only if the call
    // had to clear it.
    UniDynArray rec(QByteArrayLiteral("old"));
    EXPECT_EQ(readuvrecord(QStringLiteral("OPERATOR"), QString(), rec), QString());
    EXPECT_TRUE(rec.isEmpty());
    QByteArray text = "stale";
    EXPECT_FALSE(readuvseqrecord(QString(), QStringLiteral("SCREEN.MENU.XML"), text));
    EXPECT_TRUE(text.isEmpty());
}

// Record ids may hold "/" (a timing log sent where dates have slashes) and anything else a
// file name cannot: each id keeps a record of its own and reads back whole.
TEST_F(RecordsTest, RecordIdsWithCharactersAFileNameCannotHold) {
    const QString small = tmp->filePath(QStringLiteral("timing.txt"));
    // The locale is fixed so the date has slashes whatever the machine's settings; the assertion
    // below stops the test if the first id would no longer contain one.
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate(2026, 12, 17), QLocale::ShortFormat);
    ASSERT_TRUE(date.contains(u'/')) << date.toStdString();
    const QStringList ids{timingRecordName(QStringLiteral("P1"), QStringLiteral("7:54:48AM"), date),
                          QStringLiteral("a/b"), QStringLiteral("a%2Fb"), QStringLiteral(".."), QStringLiteral("."),
                          QStringLiteral("a\u0001b"), QStringLiteral("%")};
    for (const QString& id : ids) {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each record holds its own id as text, so two ids mapped to one file show up as wrong
        // content.
        f.write(id.toLatin1() + "\r\n");
        f.close();
        EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\") + id, small), 1) << id.toStdString();
    }
    // Reading starts only after all the ids are written; checking each one straight after its
    // upload would miss a later id overwriting an earlier one.
    for (const QString& id : ids) {
        QByteArray text;
        EXPECT_TRUE(readuvseqrecord(id, QStringLiteral("FORM.ARCHIVE,CAPTURE"), text)) << id.toStdString();
        EXPECT_EQ(text, id.toLatin1() + "\r\n");
    }
    // Nothing was written outside the file's folder.
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/FORM.ARCHIVE/a")));
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/FORM.ARCHIVE/CAPTURE/a")));
    // One file per id: a smaller count means ids collided, a larger one that something extra was
    // left behind. Without QDir::Hidden, names with a leading dot are not listed on Unix, so "."
    // and ".." have to be stored under other names to be counted.
    EXPECT_EQ(QDir(account() + QStringLiteral("/FORM.ARCHIVE/CAPTURE")).entryList(QDir::Files).size(), ids.size());
}

TEST_F(RecordsTest, ReaduvseqrecordDoesNotCreateMissingRecords) {
    putRecord(QStringLiteral("SCREEN.MENU.XML"), QStringLiteral("MENU.OP1"), QByteArrayLiteral("<menu/>\r\n"));
    // This overload returns the text itself, line ends included; the one used below returns
    // whether the record was found and fills its third argument.
    EXPECT_EQ(readuvseqrecord(QStringLiteral("MENU.OP1"), QStringLiteral("SCREEN.MENU.XML")), QByteArray("<menu/>\r\n"));
    QByteArray text = "stale";
    EXPECT_FALSE(readuvseqrecord(QStringLiteral("MENU.OP2"), QStringLiteral("SCREEN.MENU.XML"), text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/SCREEN.MENU.XML/MENU.OP2")));
}

TEST_F(RecordsTest, CopyuvfileCopiesBytesAndLeavesTheFolderPart) {
    // Larger than one block, every byte value, and an older longer local file replaced.
    const QByteArray doc = randomBytes(50000);
    putRecord(QStringLiteral("FORM.ARCHIVE,DOCS"), QStringLiteral("BIG.BIN"), doc);
    QFile old(work() + QStringLiteral("/BIG.BIN"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Were the old file not truncated, 10000 of these bytes would remain after the 50000 copied
    // ones.
    old.write(QByteArray(60000, 'x'));
    old.close();
    QString path = QStringLiteral("\\\\SERVER\\DOCS\\BIG.BIN");
    // The record comes from FORM.ARCHIVE,DOCS, so the SERVER part plays no role in finding it. The
    // path is passed by reference and loses its last part, while the cleaned local name is the
    // return value.
    EXPECT_EQ(copyuvfile(path, work()), QStringLiteral("BIG.BIN"));
    EXPECT_EQ(path, QStringLiteral("\\\\SERVER\\DOCS"));
    EXPECT_EQ(local(QStringLiteral("BIG.BIN")), doc);
}

TEST_F(RecordsTest, CopyuvfileFallsBackToThePlainFileAndReportsMissingRecords) {
    // The record sits in a file called PLAIN, not in FORM.ARCHIVE,PLAIN, so the copy succeeds only
    // through the second place tried.
    putRecord(QStringLiteral("PLAIN"), QStringLiteral("NOTE.TXT"), QByteArrayLiteral("plain file\r\n"));
    EXPECT_EQ(copyuvfile(QStringLiteral("\\PLAIN\\NOTE.TXT"), work()), QStringLiteral("NOTE.TXT"));
    EXPECT_EQ(local(QStringLiteral("NOTE.TXT")), QByteArray("plain file\r\n"));

    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,DOCS NOPE.TXT"));
    // Failure comes back as the text "ERROR" where a file name would be, so callers must compare
    // before using the result as a name.
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\DOCS\\NOPE.TXT"), work()), QStringLiteral("ERROR"));
    // A single backslash: no directory, "FORM.ARCHIVE," is tried.
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE, README.TXT"));
    EXPECT_EQ(copyuvfile(QStringLiteral("\\README.TXT"), work()), QStringLiteral("ERROR"));
    // Reading did not create the records.
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/FORM.ARCHIVE/DOCS/NOPE.TXT")));
}

TEST_F(RecordsTest, LocalNamesFromTheHostAreCleaned) {
    putRecord(QStringLiteral("FORM.ARCHIVE,DOCS"), QStringLiteral("A:B.TXT"), QByteArrayLiteral("x"));
    // Only the local name loses its colon; the host record is still looked up as A:B.TXT. Callers
    // must open the returned name, not the one they asked for.
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\DOCS\\A:B.TXT"), work()), QStringLiteral("AB.TXT"));
    EXPECT_EQ(local(QStringLiteral("AB.TXT")), QByteArray("x"));
    // ".." never reaches the disk: the gateway refuses it as a record name.
    prompts.expectMsg(QStringLiteral("Unable to open file"));
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\DOCS\\.."), work()), QStringLiteral("ERROR"));
}

TEST_F(RecordsTest, DriverNameRewrittenInDsnTextAcrossBlocksButNotInDocuments) {
    // One occurrence straddles the 8192-byte block boundary, two sit in one block.
    QByteArray dsn = "[ODBC]\r\nDRIVER=IBM UniVerse\r\nX=DRIVER=IBM UniVerse\r\n";
    // Padding brings the text to 8187 bytes, so the next DRIVER= starts 5 bytes before the
    // boundary: "DRIVE" ends one block and "R=IBM UniVerse" begins the next. A replacement done
    // block by block would miss it.
    dsn += QByteArray(8192 - dsn.size() - 5, ';');
    dsn += "DRIVER=IBM UniVerse;END";
    putRecord(QStringLiteral("FORM.ARCHIVE,REPORTS"), QStringLiteral("SITE.DSN"), dsn);
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\REPORTS\\SITE.DSN"), work()), QStringLiteral("SITE.DSN"));
    // Each of the three replacements drops 4 bytes, so the 8210-byte record becomes a local file
    // of 8198.
    QByteArray want = dsn;
    want.replace("DRIVER=IBM UniVerse", "DRIVER=UniVerse");
    EXPECT_EQ(local(QStringLiteral("SITE.DSN")), want);

    // The same driver text is planted in a document, where a rewrite would change the length and
    // damage the content. Both copy functions must leave it alone.
    const QByteArray pdf = "%PDF-1.4\nDRIVER=IBM UniVerse\n" + randomBytes(100);
    putRecord(QStringLiteral("FORM.ARCHIVE,DOCS"), QStringLiteral("R.PDF"), pdf);
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\DOCS\\R.PDF"), work()), QStringLiteral("R.PDF"));
    EXPECT_EQ(local(QStringLiteral("R.PDF")), pdf);
    const QString name = copyuvfilerand(QStringLiteral("\\\\DOCS\\R.PDF"), work());
    EXPECT_EQ(local(name), pdf);
}

TEST_F(RecordsTest, CopyuvfilerandGivesFreshNames) {
    // The extension is .pdf even though the source is README.TXT: it is not taken from the
    // record's name.
    const QRegularExpression shape(QStringLiteral("^[a-zA-Z0-9]{10}\\.pdf$"));
    QString path = QStringLiteral("\\\\DOCS\\README.TXT");
    const QString a = copyuvfilerand(path, work());
    EXPECT_EQ(path, QStringLiteral("\\\\DOCS"));
    const QString b = copyuvfilerand(QStringLiteral("\\\\DOCS\\README.TXT"), work());
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(shape.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(local(a), local(b));
    EXPECT_EQ(local(a), hostRecord(QStringLiteral("FORM.ARCHIVE,DOCS"), QStringLiteral("README.TXT")));
}

TEST_F(RecordsTest, RandomNameUsesOneGenerator) {
    QSet<QString> seen;
    // The names are drawn in a tight loop, where a generator seeded from the clock on every call
    // would repeat itself.
    for (int i = 0; i < 200; ++i) seen.insert(RandomName(10));
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(RandomName(0), QString());
    EXPECT_EQ(RandomName(3).size(), 3);
}

TEST_F(RecordsTest, UploadRoundTrip) {
    // 100000 leaves a remainder of 1 when divided by 3, so the encoded text is 133336 characters
    // and ends in two padding signs.
    const QByteArray bytes = randomBytes(100000);  // Base64 of it is many blocks long
    const QString file = tmp->filePath(QStringLiteral("scan.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\SCAN1.PNG"), file), 1);
    EXPECT_EQ(hostRecord(QStringLiteral("FORM.ARCHIVE,CAPTURE"), QStringLiteral("SCAN1.PNG")), bytes);
    // The upload goes first to a record with a tmp prefix, which the decoder call turns into the
    // final one; afterwards the temporary record must be gone.
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/FORM.ARCHIVE/CAPTURE/tmpSCAN1.PNG")));
    // And back again.
    EXPECT_EQ(copyuvfile(QStringLiteral("\\\\CAPTURE\\SCAN1.PNG"), work()), QStringLiteral("SCAN1.PNG"));
    EXPECT_EQ(local(QStringLiteral("SCAN1.PNG")), bytes);
    const QStringList events = host.events().filter(QStringLiteral("call \"IMAGE.DECODER012\""));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].contains(QStringLiteral("0=\"CAPTURE\" 1=\"tmpSCAN1.PNG\" 2=\"SCAN1.PNG\" 3=\"\"")))
        << events[0].toStdString();
}

TEST_F(RecordsTest, UploadEdgeCases) {
    const QString empty = tmp->filePath(QStringLiteral("empty.txt"));
    // The temporary QFile is destroyed at the end of the statement, which closes it and leaves a
    // file of zero length.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\E.TXT"), empty), 0);  // no message
    EXPECT_FALSE(QFileInfo::exists(account() + QStringLiteral("/FORM.ARCHIVE/CAPTURE/E.TXT")));

    const QString small = tmp->filePath(QStringLiteral("timing.txt"));
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("timing\r\n");
    f.close();
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,NOPE T.TXT for writing."));
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\NOPE\\T.TXT"), small), 0);

    // The decoder's message is shown; the upload still counts.
    putRecord(QStringLiteral("KEZ.CONTROL"), QStringLiteral("DECODER.MESSAGE"), "Picture stored with warnings\n");
    prompts.expectMsg(QStringLiteral("Picture stored with warnings"));
    // The result is 1 despite the message box, so a return of 1 does not mean that the host had
    // nothing to say.
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\T.TXT"), small), 1);
    EXPECT_EQ(hostRecord(QStringLiteral("FORM.ARCHIVE,CAPTURE"), QStringLiteral("T.TXT")), QByteArray("timing\r\n"));

    // A local file that is not there goes to the error box under saveuvfile; passed
    // over, nothing is uploaded.
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in saveuvfile"), vbIgnore);
    EXPECT_EQ(saveuvfile(QStringLiteral("\\\\CAPTURE\\T.TXT"), tmp->filePath(QStringLiteral("gone.txt"))), 0);
}

}  // namespace
