// The source chooser, the scan box on SANE's test backend, the pages saved as files,
// and a scan uploaded to the test host.
#include "hostfilestest.h"

#include "commands/loadtype.h"
#include "commands/scanbox.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "platform/scanner/scanner.h"
#include "qorbin_sourcedir.h"
#include "shell/dataform.h"

#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <tiffio.h>
#include <unistd.h>

namespace {

// SANE's test backend alone (two devices, gray pages of 157 by 196 pixels), for every
// SANE start of this test program.
const bool saneTestBackend = [] {
    // The lambda runs while the program's statics are initialised, before main starts a test, so
    // the variable is in place before SANE first reads its configuration.
    qputenv("SANE_CONFIG_DIR", QByteArrayLiteral(QORBIN_SOURCE_DIR "/tests/commands/sane"));
    return true;
}();

// Counts page objects in the raw bytes instead of parsing the PDF. A file that cannot be opened
// gives -1, which no expected count can match, so it is told apart from a file with no pages.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // The lookahead keeps the page tree's own "/Type /Pages" out of the count: a file of three
    // pages has three "/Page" objects besides that node, and the answer is 3.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// Each page of a TIFF is one directory, so the directory count is the page count; -1 means the
// file did not open. The warning handler is set for the whole process and stays off afterwards.
int tiffPages(const QString& path) {
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t) return -1;
    const int n = TIFFNumberOfDirectories(t);
    TIFFClose(t);
    return n;
}

// Delivers the key straight to the widget, whatever has the focus, and returns after the handler
// has run, so the caller can check the result on its next line.
void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace

class Chooser : public CommandTest {};

TEST_F(Chooser, AnswersByButtonKeyAndCloseBox) {
    struct Case {
        const char* what;
        int selected;  // -1 none
        std::function<void(loadtype*)> act;
        // Expected answer: 0 for the scanner entry, 1 for the file entry, 3 when the question ends
        // without a choice.
        int want;
    };
    const Case cases[] = {
        {"OK on the file entry", 1, [](loadtype* w) { w->loadtype_ok->click(); }, 1},
        {"Enter on the scanner entry", 0, [](loadtype* w) { pressKey(w->loadtypelist, Qt::Key_Return); }, 0},
        {"Enter with nothing selected", -1, [](loadtype* w) { pressKey(w, Qt::Key_Enter); }, 3},
        {"OK with nothing selected", -1, [](loadtype* w) { w->loadtype_ok->click(); }, 3},
        {"Cancel", 1, [](loadtype* w) { w->loadtype_cancel->click(); }, 3},
        // A dismissed chooser starts nothing, whatever the previous answer was.
        {"close box", 1, [](loadtype* w) { w->close(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 is itself a valid answer, the scanner. A dismissed chooser that left the old value
        // alone would therefore show up as 0 instead of 3.
        emul().imagesource = 0;
        bool seen = false;
        // chooseImageSource() does not return until the question is answered, so the answer is
        // queued first and runs inside the chooser's own event loop. A failed ASSERT leaves just
        // this lambda; seen then stays false and the test reports it.
        QTimer::singleShot(0, qApp, [&] {
            loadtype* w = loadtypeFormIfLoaded();
            ASSERT_TRUE(w && w->isVisible());
            seen = true;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Choose Source:"));
            // Every question starts with nothing selected.
            EXPECT_TRUE(w->loadtypelist->selectedItems().isEmpty());
            if (c.selected >= 0) w->loadtypelist->setCurrentRow(c.selected);
            c.act(w);
        });
        EXPECT_EQ(chooseImageSource(), c.want);
        EXPECT_TRUE(seen);
        EXPECT_EQ(emul().imagesource, c.want);
    }
}

// Drives the scan box with the test device as the single entry in its source list. The fixture
// counts finished acquisitions, because a scan runs on after the click and the tests need an end
// to wait for.
class ScanBox : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before the form is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        useTestDevice(dataform());
        ended = 0;
        // The guard is the connection's context object: it is destroyed with the fixture and takes
        // the connection along, so a later test's acquisition cannot call into a fixture that is
        // gone.
        QObject::connect(&scanit(), &Scanner::acquisitionEnded, &guard, [this] { ++ended; });
    }
    // Pages and device options would outlast the test: the feeder source set by one test would
    // give the next one ten pages where it expects one.
    void TearDown() override {
        scanit().reset();
        scanit().clearDeviceOptions();
        dataform().ScanBox->hide();
        CommandTest::TearDown();
    }
    static void useTestDevice(Dataform& f) {
        QComboBox* list = f.scanSources();
        list->clear();
        list->addItem(QStringLiteral("Noname frontend-tester (test:0)"), QStringLiteral("test:0"));
        list->setCurrentIndex(0);
    }
    // Clicks Acquire and waits for the acquisition's end.
    void acquire() {
        // The count is taken before the click, so an acquisition that ends during the click itself
        // is still noticed. After 30 seconds the wait fails, but the ASSERT returns from acquire()
        // alone and the caller goes on.
        const int before = ended;
        dataform().scanacquire->click();
        ASSERT_TRUE(waitUntil([&] { return ended > before; }, 30000)) << "the acquisition did not end";
    }
    // Which members of scanimage are on show.
    static QList<int> shownPages() {
        // Asks isHidden() and not isVisible(), so a page counts as shown even if a parent window
        // is not on screen. Indexes start at 1, and members that were not created yet are passed
        // over.
        QList<int> shown;
        const Dataform& f = dataform();
        for (int i = 1; i <= f.scanimage.ubound(); ++i)
            if (f.scanimage.made(i) && !f.scanimage.made(i)->isHidden()) shown << i;
        return shown;
    }
    QObject guard;
    int ended = 0;
};

TEST_F(ScanBox, OpeningClearsTheLastScanAndKeepsTheReport) {
    Dataform& f = dataform();
    // Leftovers of an earlier scan: a page number, an enabled back button and a visible second
    // page. Without them the checks below could pass on a form that was empty anyway.
    f.currentpic->setText(QStringLiteral("4"));
    f.scanback->setEnabled(true);
    f.scanimage.load(2)->show();
    openScanBox("\x02r\r12.5\r");
    EXPECT_TRUE(f.ScanBox->isVisibleTo(&f));
    EXPECT_EQ(f.ScanBox->pos(), QPoint(0, 0));
    EXPECT_EQ(f.currentpic->text(), QStringLiteral("0"));
    EXPECT_EQ(f.totalpics->text(), QStringLiteral("0"));
    EXPECT_FALSE(f.scanback->isEnabled());
    EXPECT_FALSE(f.scanforward->isEnabled());
    EXPECT_TRUE(shownPages().isEmpty());
    // Opening stores the report without sending it; the host gets it at the save.
    EXPECT_EQ(emul().pendingreply, QByteArray("\x02r\r12.5\r"));
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(ScanBox, FlatbedGivesOnePage) {
    Dataform& f = dataform();
    openScanBox("\x02r\r1.1\r");
    acquire();
    EXPECT_EQ(scanit().imageCount(), 1);
    EXPECT_EQ(f.currentpic->text(), QStringLiteral("1"));
    EXPECT_EQ(f.totalpics->text(), QStringLiteral("1"));
    EXPECT_FALSE(f.scanback->isEnabled());
    EXPECT_FALSE(f.scanforward->isEnabled());
    EXPECT_EQ(shownPages(), QList<int>{1});
    EXPECT_FALSE(f.scanimage.get<QLabel>(1)->pixmap().isNull());
    EXPECT_EQ(scanit().image(1).size(), QSize(157, 196));
    EXPECT_EQ(emul().scanbusy, 0);
    EXPECT_EQ(sent(), QByteArray());  // the report waits for the save
    // Shown again by whoever opens it, the box starts a new scan: the old pages go.
    f.ScanBox->hide();
    f.ScanBox->show();
    EXPECT_EQ(scanit().imageCount(), 0);
}

TEST_F(ScanBox, FeederGivesTenPagesToLookThrough) {
    Dataform& f = dataform();
    // Has to be set before Acquire. With the device's default source the same click yields one
    // page, as the flatbed test shows.
    scanit().setDeviceOption("source", QStringLiteral("Automatic Document Feeder"));
    openScanBox("\x02r\r1.1\r");
    acquire();
    ASSERT_EQ(scanit().imageCount(), 10);
    EXPECT_EQ(f.currentpic->text(), QStringLiteral("10"));
    EXPECT_EQ(f.totalpics->text(), QStringLiteral("10"));
    EXPECT_EQ(shownPages(), QList<int>{10});
    // Back to page 1, then forward to 10: the buttons follow the page on show.
    for (int page = 9; page >= 1; --page) {
        f.scanback->click();
        // An ASSERT, because the checks that follow and the next click all build on this page
        // being the current one.
        ASSERT_EQ(f.currentpic->text().toInt(), page);
        EXPECT_EQ(shownPages(), QList<int>{page});
        EXPECT_EQ(f.scanback->isEnabled(), page != 1);
        EXPECT_TRUE(f.scanforward->isEnabled());
    }
    // The back button is disabled on page 1, and Qt ignores click() on a disabled button, so the
    // page must stay at 1.
    f.scanback->click();  // nothing before page 1
    EXPECT_EQ(f.currentpic->text(), QStringLiteral("1"));
    for (int page = 2; page <= 10; ++page) {
        f.scanforward->click();
        ASSERT_EQ(f.currentpic->text().toInt(), page);
        EXPECT_EQ(shownPages(), QList<int>{page});
        EXPECT_EQ(f.scanforward->isEnabled(), page != 10);
        EXPECT_TRUE(f.scanback->isEnabled());
    }
    EXPECT_EQ(f.totalpics->text(), QStringLiteral("10"));
}

TEST_F(ScanBox, SecondAcquireWhileBusyStartsNothing) {
    Dataform& f = dataform();
    openScanBox("\x02r\r1.1\r");
    // The expected prompt is registered before the clicks, since the second click raises it at
    // once.
    prompts.expectMsg(QStringLiteral("Scan is already in progress , please wait."));
    const int before = ended;
    f.scanacquire->click();
    f.scanacquire->click();  // before the first page has come in
    ASSERT_TRUE(waitUntil([&] { return ended > before; }, 30000));
    // Lets events that are already queued run, so that a second acquisition's end waiting there
    // would be counted before the check for exactly one.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, before + 1);
    EXPECT_EQ(scanit().imageCount(), 1);
}

// Follows the save through its three outcomes: no pages gives a message, a cancelled name clears
// imagefile but keeps the report, and a given name is stored with its extension and releases the
// report.
TEST_F(ScanBox, SaveNamesTheScanAndSendsTheKeptReport) {
    Dataform& f = dataform();
    EMULMAIN& e = emul();
    // A name from before, so that the empty imagefile after the cancelled prompt proves it was
    // cleared and not merely unset.
    e.imagefile = QStringLiteral("older.jpg");
    openScanBox("\x02r\r7.9\r");

    prompts.expectMsg(QStringLiteral("No images have been scanned, Please scan an image before saving."));
    f.scanpicsave->click();
    EXPECT_EQ(sent(), QByteArray());

    acquire();
    // std::nullopt plays the operator cancelling the input box, as opposed to entering a text.
    prompts.expectInput(QStringLiteral("Enter Image Name"), std::nullopt);
    prompts.expectMsg(QStringLiteral("Operation Cancelled"));
    f.scanpicsave->click();
    EXPECT_EQ(e.imagefile, QString());
    EXPECT_EQ(e.pendingreply, QByteArray("\x02r\r7.9\r"));

    // The chosen extension is appended to the typed name: "invoice" with ".tif" becomes
    // "invoice.tif".
    f.scanext->setCurrentIndex(f.scanext->findText(QStringLiteral(".tif")));
    prompts.expectInput(QStringLiteral("Enter Image Name"), QStringLiteral("invoice"));
    f.scanpicsave->click();
    EXPECT_EQ(e.imagefile, QStringLiteral("invoice.tif"));
    EXPECT_EQ(sent(), QByteArray("\x02r\r7.9\r"));
    EXPECT_TRUE(e.pendingreply.isEmpty());
    EXPECT_TRUE(f.ScanBox->isVisibleTo(&f));  // open until the upload
}

TEST_F(ScanBox, SaveButtonKeysAndCancel) {
    Dataform& f = dataform();
    EMULMAIN& e = emul();
    e.imagefile = QStringLiteral("front.tif");
    openScanBox("\x02r\r3.4\r");
    // Cancel and F8 close the box and keep the report.
    f.scanpickcancel->click();
    EXPECT_FALSE(f.ScanBox->isVisibleTo(&f));
    f.ScanBox->show();
    pressKey(f.scanpicsave, Qt::Key_F8);
    EXPECT_FALSE(f.ScanBox->isVisibleTo(&f));
    EXPECT_EQ(e.pendingreply, QByteArray("\x02r\r3.4\r"));
    pressKey(f.scanpicsave, Qt::Key_F3);  // any other key does nothing
    EXPECT_EQ(sent(), QByteArray());
    // F2 sends it without asking for a name.
    pressKey(f.scanpicsave, Qt::Key_F2);
    EXPECT_EQ(sent(), QByteArray("\x02r\r3.4\r"));
    EXPECT_TRUE(e.pendingreply.isEmpty());
    EXPECT_EQ(e.imagefile, QStringLiteral("front.tif"));
}

// The listing keeps SANE's backends' own lines ("[bjnp] ... ERROR") off standard error;
// other lines written meanwhile still reach it, and a listing that is not quiet shows all.
TEST(ScannerListing, KeepsTheBackendsLinesOffStandardError) {
    QTemporaryFile out;
    ASSERT_TRUE(out.open());
    const QByteArray backend = "[bjnp] create_broadcast_socket: ERROR - bind socket to local address failed\n";
    // The brackets stand in the middle of this line, so a filter that dropped every line
    // containing one would wrongly lose it.
    const QByteArray own = "a line of the program [not SANE's]\n";
    // Writes to descriptor 2 directly, as a C library may, so the text bypasses Qt's logging. The
    // lambda refers to locals of this test and must be uninstalled before the test returns.
    setScannerListing([&] {
        const QByteArray text = backend + own + "[escl] no device";   // the last line unfinished
        EXPECT_EQ(::write(2, text.constData(), size_t(text.size())), text.size());
        return QVector<ScannerSource>{{QStringLiteral("test:0"), QStringLiteral("Test")}};
    });
    // Flushed before the switch so that earlier buffered text goes to the real standard error and
    // not into the file; the second flush, before switching back, does the same in the other
    // direction.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(out.handle(), 2);
    const QVector<ScannerSource> quiet = scannerSources();
    const QVector<ScannerSource> shown = scannerSources(/*quiet=*/false);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    setScannerListing(nullptr);
    EXPECT_EQ(quiet.size(), 1);
    EXPECT_EQ(shown.size(), 1);
    out.seek(0);
    // The file holds both listings in order: the quiet one leaves just the program's own line, the
    // other leaves all three pieces, including the unfinished last line.
    EXPECT_EQ(out.readAll().toStdString(), QByteArray(own + backend + own + "[escl] no device").toStdString());
}

class ScanPages : public QorbinTest {};

TEST_F(ScanPages, SavedAsMultiPageOrSinglePageFiles) {
    QList<QImage> pages;
    for (int i = 0; i < 3; ++i) {
        // Each page gets its own width, 120, 130 and 140 pixels, so a page read back can be
        // recognised by its size.
        QImage page(120 + 10 * i, 160, QImage::Format_RGB888);
        page.fill(QColor(40 * i, 200, 90));
        pages << page;
    }
    struct Case {
        const char* name;
        std::function<int(const QString&)> count;
        int want;
    };
    const Case cases[] = {
        {"scan.pdf", pdfPages, 3},
        {"scan.tif", tiffPages, 3},
        {"scan.jpg", [](const QString& p) { return QImageReader(p).imageCount(); }, 1},
        {"scan.bmp", [](const QString& p) { return QImageReader(p).imageCount(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp->filePath(QString::fromLatin1(c.name));
        {
            // The inner block closes the file, and so writes it out, before the save opens the
            // same path.
            QFile old(path);  // an older, larger file is replaced
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(2'000'000, 'x'));
        }
        saveScannedImages(pages, path);
        EXPECT_EQ(c.count(path), c.want);
        // The three pages are 187,200 bytes even as raw RGB, far below the old file. A save that
        // overwrote the start without truncating would leave the size at 2,000,000 and fail here.
        EXPECT_LT(QFileInfo(path).size(), 2'000'000);
    }
    // The single-page types hold the first picture; TIFF keeps every page's size.
    EXPECT_EQ(QImage(tmp->filePath(QStringLiteral("scan.bmp"))).size(), pages.first().size());
    TIFF* t = TIFFOpen(QFile::encodeName(tmp->filePath(QStringLiteral("scan.tif"))).constData(), "r");
    ASSERT_TRUE(t);
    uint32_t w = 0;
    // Directories count from 0, so 2 is the third page, whose width must be 120 + 10 * 2 = 140.
    TIFFSetDirectory(t, 2);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFClose(t);
    EXPECT_EQ(int(w), pages.at(2).width());

    try {
        // A save that cannot create its file must throw; returning quietly is caught by the
        // ADD_FAILURE.
        saveScannedImages(pages, tmp->filePath(QStringLiteral("no/such/folder/scan.pdf")));
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const AppError& err) {
        EXPECT_EQ(err.number, 75);
    }
}

// Needs the test host's archive and so builds on HostFilesTest; the scanner and the scan box are
// therefore put back here, as in the ScanBox fixture.
class ScanUpload : public HostFilesTest {
protected:
    void TearDown() override {
        scanit().reset();
        scanit().clearDeviceOptions();
        dataform().ScanBox->hide();
        HostFilesTest::TearDown();
    }
};

TEST_F(ScanUpload, ScannedPagesReachTheHostArchive) {
    Dataform& f = dataform();
    EMULMAIN& e = emul();
    QComboBox* list = f.scanSources();
    list->clear();
    list->addItem(QStringLiteral("test"), QStringLiteral("test:0"));
    list->setCurrentIndex(0);
    scanit().setDeviceOption("source", QStringLiteral("Automatic Document Feeder"));
    e.imagesource = 0;
    openScanBox("\x02r\r2.2\r");
    int ended = 0;
    // Declared after ended, so it is destroyed first and the connection is gone before the counter
    // the lambda refers to.
    QObject guard;
    QObject::connect(&scanit(), &Scanner::acquisitionEnded, &guard, [&] { ++ended; });
    f.scanacquire->click();
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }, 30000));
    ASSERT_EQ(scanit().imageCount(), 10);
    f.scanback->click();  // page 9 on show

    struct Case {
        const char* type;
        std::function<int(const QString&)> pages;
        int want;
    };
    const Case cases[] = {
        {".tif", tiffPages, 10},
        {".pdf", pdfPages, 10},
        {".jpg", [](const QString& p) { return QImageReader(p).imageCount(); }, 1},
        {".bmp", [](const QString& p) { return QImageReader(p).imageCount(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        f.scanext->setCurrentIndex(f.scanext->findText(QString::fromLatin1(c.type)));
        // The save empties pendingreply, so each round needs a fresh report. The ten pages are
        // scanned once and serve all four file types.
        e.pendingreply = "\x02r\r2.2\r";
        prompts.expectInput(QStringLiteral("Enter Image Name"), QStringLiteral("invoice"));
        f.scanpicsave->click();
        const QString name = QStringLiteral("invoice") + QString::fromLatin1(c.type);
        EXPECT_EQ(sent(), QByteArray("\x02r\r2.2\r"));
        prompts.expectMsg(QStringLiteral("Your file ") + name + QStringLiteral(" has been uploaded successfully"));
        // The host's request for the file: the literal is F, two backslashes, IMAGES and one
        // backslash, closed by EOT.
        command(bytes::cmd('A', "F\\\\IMAGES\\" + bytes::EOT));
        // sent() returns what went out since its last call, so here it holds the file name with a
        // carriage return and no longer the report.
        EXPECT_EQ(sent(), name.toLatin1() + '\r');
        EXPECT_FALSE(f.ScanBox->isVisibleTo(&f));
        const QByteArray stored = archiveRecord(QStringLiteral("IMAGES"), name);
        // The archived bytes equal the local file, so the page count taken from the local copy
        // holds for the archive too.
        EXPECT_EQ(stored, readFile(work(name)));
        EXPECT_EQ(c.pages(work(name)), c.want);
    }
    EXPECT_EQ(QImage(work(QStringLiteral("invoice.bmp"))).size(), scanit().image(9).size());
}
