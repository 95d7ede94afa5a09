// Host reports: the option splitter, the J command against a recording engine and
// against this build's engine (which can neither print, export nor show), and the
// report window with its source chooser.
#include "hostdb_fixture.h"
#include "recordingengine.h"

#include "commands/commands.h"
#include "commands/reportform.h"
#include "commands/reports.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui.h"
#include "link/linkui.h"
#include "screentest.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace bytes;

// ---------------------------------------------------------------- SplitPrintOptions

TEST(SplitPrintOptions, TokensOutputsAndPlaces) {
    struct Case {
        QByteArray text;
        QByteArray output;
        QByteArray pdfName;
        QList<QByteArray> places;
        QByteArray left;  // what the options text holds afterwards
    };
    // The PDF name is cut to 999 bytes, while the options text keeps the whole token.
    const QByteArray longName = "PDF?" + QByteArray(1200, 'n');
    // Each "~" ends a token, and an empty rest ends the splitting: "a~~b" has an empty place in
    // the middle, "~" has one, but "a~" has none after the a. The text is left holding the last
    // token read, or nothing after a closing "~". Output tokens take no place in the list.
    const Case cases[] = {
        {"", "N", "", {}, ""},
        {"PRINTONLY~Sabc", "Y", "", {"Sabc"}, "Sabc"},
        {"C~{a}=1", "N", "", {"C", "{a}=1"}, "{a}=1"},
        {"Sx~PDF?x.pdf", "P", "x.pdf", {"Sx"}, "PDF?x.pdf"},
        {"PDF?x.pdf~Sx", "P", "x.pdf", {"Sx"}, "Sx"},
        {"a~~b", "N", "", {"a", "", "b"}, "b"},
        {"~", "N", "", {""}, ""},
        {"a~", "N", "", {"a"}, ""},
        // The last output token wins; a PDF name read earlier stays.
        {"PRINTONLY~PDF?a.pdf", "P", "a.pdf", {}, "PDF?a.pdf"},
        {"PDF?a.pdf~PRINTONLY", "Y", "a.pdf", {}, "PRINTONLY"},
        // Exact comparisons.
        {"printonly~pdf?x", "N", "", {"printonly", "pdf?x"}, "pdf?x"},
        {"PRINTONLY ", "N", "", {"PRINTONLY "}, "PRINTONLY "},
        {"PDF", "P", "", {}, "PDF"},
        {"PDFX", "P", "", {}, "PDFX"},
        {longName, "P", QByteArray(999, 'n'), {}, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).constData());
        PrintOptions o;
        o.output = "Q";  // the splitter starts from the preview
        QByteArray text = c.text;
        EXPECT_EQ(SplitPrintOptions(o, text), c.places.size());
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.pdfName, c.pdfName);
        // Only the first count entries are compared, since the list has room for more than the
        // call filled.
        EXPECT_EQ(QList<QByteArray>(o.list.begin(), o.list.begin() + o.count), c.places);
        EXPECT_EQ(text, c.left);
    }
}

TEST(SplitPrintOptions, TheEleventhPlaceFails) {
    // PRINTONLY takes no place, so 1 to 10 fill the list and 11 raises the error. PDF?x is not
    // reached, which is why the output below is still Y and not P.
    QByteArray text = "PRINTONLY~1~2~3~4~5~6~7~8~9~10~11~PDF?x";
    PrintOptions o;
    try {
        SplitPrintOptions(o, text);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 9);
    }
    EXPECT_EQ(o.count, 10);
    EXPECT_EQ(o.list[9], "10");
    EXPECT_EQ(o.output, "Y");  // read before the failure
}

// ---------------------------------------------------------------- the J command

namespace {
// Escaped for C++; the path itself starts with two backslashes. Its last folder and file name
// select the archive record, here SALES.rpt in FORM.ARCHIVE,REPORTS.
const QString ReportPath = QStringLiteral("\\\\KEZSRV\\REPORTS\\SALES.rpt");

// Sends J commands through QPTEvaluations with a host database behind them. A test that declares a
// RecordingEngine sees the engine calls as text lines; without one, the engine of this build
// answers.
class ReportCommand : public HostdbTest {
protected:
    void SetUp() override {
        HostdbTest::SetUp();
        if (IsSkipped()) return;
        // The data folder is moved into the temporary folder so that a run leaves the operator's
        // own data alone. The old value is kept for TearDown.
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toLocal8Bit());
        emul().commandarg = "Sales by month";
    }
    void TearDown() override {
        // The window goes first because its viewer and designer hold the report; then the report,
        // then the application that opened it.
        delete reportformIfLoaded();
        emul().crystalreport.reset();
        emul().crystalapp.reset();
        // A null array means the variable was not set at all, which is different from set but
        // empty, so it is removed again rather than set to "".
        if (oldDataHome.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome);
        HostdbTest::TearDown();
    }
    // Runs J with the request; worktext must come back unchanged.
    void j(const QString& request) {
        EMULMAIN& e = emul();
        const QByteArray token = cmd('J', request.toLatin1() + EOT);
        e.worktext = token;
        QPTEvaluations();
        EXPECT_EQ(e.worktext, token);
    }
    // The logon as the engine sees it. The old connection properties are cleared before the new
    // ones are added, and the lists are compared in order. Call it after j(), so that dsnfile is
    // the one the command left.
    QStringList connection() const {
        const EMULMAIN& e = emul();
        return {QStringLiteral("connection clear"), QStringLiteral("connection FILEDSN=") + e.dsnfile,
                QStringLiteral("connection User ID=kez"), QStringLiteral("connection Password=kezpw")};
    }
    // A folder that does not exist gives an empty list, just like an empty one.
    QStringList captureFolder() const {
        return QDir(account() + QStringLiteral("/FORM.ARCHIVE/CAPTURE")).entryList(QDir::Files);
    }
    QByteArray oldDataHome;
};
}  // namespace

TEST_F(ReportCommand, EachRequestMakesItsCalls) {
    // Stands in for the build's engine as long as it lives, so it has to be declared before the
    // first J command.
    RecordingEngine engine;
    const QStringList opened = {QStringLiteral("create application"), QStringLiteral("open SALES.rpt 1"),
                                QStringLiteral("discard saved data")};
    // The designer and the viewer are both bound to the report before the viewer is told to show
    // it.
    const QStringList preview = {QStringLiteral("designer bind SALES.rpt"), QStringLiteral("viewer bind SALES.rpt"),
                                 QStringLiteral("viewer option 1 1"), QStringLiteral("viewer option 2 1"),
                                 QStringLiteral("viewer view")};
    const QString work = emul().workfolder;
    struct Row {
        QString options;
        QStringList middle;  // after the report is opened, before the logon
        QStringList output;  // after the logon
    };
    // A selection formula turns prompting off once by itself, and the end of the option handling
    // does so again, hence the two equal lines.
    const QStringList selection = {"formula syntax 0", "selection {a}=1", "prompting off", "prompting off"};
    // A parameter number is the option's place in the list, so an output token does not shift it:
    // "~PRINTONLY~Sabc" fills parameter 1, while the empty place in "~~Sa;b" makes that one
    // parameter 2. A semicolon gives a range and a comma several values, with empty text values
    // left out. Numbers are read as far as they go: "abc" is 0 and "5x" is 5. Slashed dates are
    // month first, so 1/2/24 is 2024-01-02. Without any place in the list, as with a lone PDF
    // option, even the prompting call is absent.
    const Row rows[] = {
        {"", {}, preview},
        {"~PRINTONLY~Sabc", {"parameter count", "parameter 1 kind 0", "parameter 1 value text:abc", "prompting off"},
         {"print"}},
        {"~C~{a}=1", selection, preview},
        {"~Q{a}=1", selection, preview},
        // Exactly two options after a C: the second, whole, is the formula.
        {"~C{a}=1~Sx", {"formula syntax 0", "selection Sx", "prompting off", "prompting off"}, preview},
        // An apostrophe stays inside the text constant.
        {"~Vname;O'Brien", {"formula name 'O''Brien'", "prompting off"}, preview},
        // An S option fills the field at its own place; beyond the report's two, none.
        {"~Vname;x~Sabc~Sdef",
         {"formula name 'x'", "parameter count", "parameter 2 kind 0", "parameter 2 value text:abc", "parameter count",
          "prompting off"},
         preview},
        {"~~Sa;b", {"parameter count", "parameter 2 kind 1", "parameter 2 range text:a text:b 3", "prompting off"}, preview},
        {"~S1,,2",
         {"parameter count", "parameter 1 kind 0", "parameter 1 multiple 1", "parameter 1 value text:1",
          "parameter 1 value text:2", "prompting off"},
         preview},
        {"~Nabc,2.5~N5x;7",
         {"parameter count", "parameter 1 kind 0", "parameter 1 multiple 1", "parameter 1 value number:0",
          "parameter 1 value number:2.5", "parameter count", "parameter 2 kind 1",
          "parameter 2 range number:5 number:7 3", "prompting off"},
         preview},
        {"~D2024-01-31~D1/2/24;12/31/2024",
         {"parameter count", "parameter 1 kind 0", "parameter 1 value date:2024-01-31", "parameter count",
          "parameter 2 kind 1", "parameter 2 range date:2024-01-02 date:2024-12-31 3", "prompting off"},
         preview},
        // Unknown letters and empty places do nothing.
        {"~Zzz~", {"prompting off"}, preview},
        {"~PDF?x.pdf", {}, {"export options 31 1 all " + work + "/x.pdf", "export"}},
        {"~PDF", {}, {"export options 31 1 all ", "export ask"}},
        // "CAPTURE" is case-sensitive: the lower-case name is the file itself.
        {"~PDF?capture?y.pdf", {}, {"export options 31 1 all " + work + "/capture?y.pdf", "export"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.toStdString());
        // An open window would only take a new caption and bind nothing, and a kept application
        // would leave out the "create application" line. Both go before each row, so that every
        // row starts with the same calls.
        delete reportformIfLoaded();
        emul().crystalapp.reset();
        engine.calls.clear();
        j(ReportPath + row.options);
        EXPECT_EQ(engine.calls, opened + row.middle + connection() + row.output);
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'\n').toStdString();
    }
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/x.pdf")));
    // The report path is kept without its options.
    EXPECT_EQ(emul().reportspec, ReportPath.toLatin1());
    // The database set-up for the report's folder fetched the file DSN.
    EXPECT_TRUE(QFile::exists(emul().dsnfile));
    EXPECT_TRUE(captureFolder().isEmpty());

    // The engine is made once and kept.
    engine.calls.clear();
    // The application was not reset this time, so opening the report is the first call.
    j(ReportPath + QStringLiteral("~PRINTONLY"));
    EXPECT_EQ(engine.calls.first(), QStringLiteral("open SALES.rpt 1"));
}

TEST_F(ReportCommand, CapturedPdfGoesUpIntoTheArchive) {
    RecordingEngine engine;
    // The length is given because the bytes hold a zero, at which a plain C string would end. The
    // upload has to carry all 20 bytes.
    engine.exportBytes = QByteArray("%PDF-1.4\n\x00\x01\xfe binary\n", 20);
    j(ReportPath + QStringLiteral("~Sabc~PDF?CAPTURE?x.pdf"));
    const QString local = emul().workfolder + QStringLiteral("/x.pdf");
    // The export goes to a local file in the work folder first; the record on the host is then
    // made from that file.
    EXPECT_EQ(engine.calls.mid(engine.calls.size() - 2),
              (QStringList{"export options 31 1 all " + local, QStringLiteral("export")}));
    EXPECT_EQ(hostRecord(QStringLiteral("FORM.ARCHIVE,CAPTURE"), QStringLiteral("x.pdf")), engine.exportBytes);

    // The archive is a setting; only its last folder reaches the host.
    WriteConfigString(QStringLiteral("CaptureArchive"), QStringLiteral("\\\\OTHER\\SHARE\\DOCS"));
    // The folder parts of the name are dropped: z.pdf is both the record's name and the file in
    // the work folder.
    j(ReportPath + QStringLiteral("~PDF?CAPTURE/../z.pdf"));
    EXPECT_EQ(hostRecord(QStringLiteral("FORM.ARCHIVE,DOCS"), QStringLiteral("z.pdf")), engine.exportBytes);
    EXPECT_TRUE(QFile::exists(emul().workfolder + QStringLiteral("/z.pdf")));
}

// Each prompt is queued before the command that raises it, with the answer it gets. The engine's
// call list shows how far the command went after that answer.
TEST_F(ReportCommand, FailuresEndOrGoOnAsReported) {
    RecordingEngine engine;
    // Eleven options: the error is reported; whatever the answer but Retry, no report.
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbRetry)
        .expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbIgnore);
    // One command, two messages: Retry runs the evaluation again and meets the same error, then
    // Ignore ends it. The options are split before the engine is touched, so the call list stays
    // empty.
    j(ReportPath + QStringLiteral("~1~2~3~4~5~6~7~8~9~10~11"));
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join(u'\n').toStdString();

    // A V option without ";" is reported; Ignore goes on with the report.
    prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbIgnore);
    j(ReportPath + QStringLiteral("~Vname~PRINTONLY"));
    // The first three calls open the report. The fourth is already the closing "prompting off", so
    // the faulty V option set no formula, yet the report is still printed.
    EXPECT_EQ(engine.calls.mid(3, 1), QStringList{QStringLiteral("prompting off")});
    EXPECT_EQ(engine.calls.last(), QStringLiteral("print"));

    // A report the archive does not have: the copy says so and the command ends.
    engine.calls.clear();
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,REPORTS NOPE.rpt"));
    j(QStringLiteral("\\\\KEZSRV\\REPORTS\\NOPE.rpt"));
    // A path without "\" names no archive record either.
    prompts.expectMsg(QStringLiteral("Unable to open file FORM.ARCHIVE,"));
    // Without a backslash both the folder and the record name come out empty, so the message ends
    // at the comma.
    j(QStringLiteral("SALES.rpt~PRINTONLY"));
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join(u'\n').toStdString();
    // An expected message that did not come up would remain in the queue and fail here.
    EXPECT_TRUE(prompts.allAnswered());
}

// The busy pointer the command sets goes whichever way the command ends.
TEST_F(ReportCommand, TheBusyPointerGoesWhicheverWayTheCommandEnds) {
    // The window that shows the pointer; its load without a host database asks what it
    // asks, and the logon is set again after it.
    auto strict = prompts.onUnexpected;
    prompts.onUnexpected = [](const QString&) {};
    dataform();
    prompts.onUnexpected = strict;
    login();
    // First shows that the pointer can be busy at all. Without the window, the checks for false
    // below could pass without testing anything.
    linkui::setDataformBusyPointer(true);
    ASSERT_TRUE(linkui::dataformBusyPointer());
    // One request for each way out: print, export, export with upload, preview, preview with the
    // window already open, and an option error that is ignored. Their order matters for the fifth,
    // which needs the window left by the fourth.
    const QStringList requests = {QStringLiteral("~PRINTONLY"), QStringLiteral("~PDF?x.pdf"),
                                  QStringLiteral("~PDF?CAPTURE?y.pdf"), QString(),
                                  QStringLiteral("~Sa"),  // a preview while the window is open
                                  QStringLiteral("~Vname~PRINTONLY")};
    {
        // The inner block limits the life of the recording engine, so that the requests after it
        // meet the engine of this build.
        RecordingEngine engine;
        engine.exportBytes = "%PDF";
        prompts.expectMsg(QStringLiteral("ERROR 9 Subscript out of range in QPTEvaluations"), vbIgnore);
        for (const QString& options : requests) {
            // Cleared before each request, so a pointer still busy afterwards was left by that
            // request and not by an earlier one.
            linkui::setDataformBusyPointer(false);
            j(ReportPath + options);
            EXPECT_FALSE(linkui::dataformBusyPointer()) << options.toStdString();
        }
        ASSERT_NE(reportformIfLoaded(), nullptr);
        // The window, report and application made through the recording engine are released while
        // that engine still exists.
        delete reportformIfLoaded();
        emul().crystalreport.reset();
        emul().crystalapp.reset();
    }
    // This build's engine: the "not available" answers.
    prompts.expectMsg(QStringLiteral("This report cannot be printed")).expectMsg(QStringLiteral("cannot be exported"));
    for (const QString& options : {QStringLiteral("~PRINTONLY"), QStringLiteral("~PDF?x.pdf")}) {
        j(ReportPath + options);
        EXPECT_FALSE(linkui::dataformBusyPointer()) << options.toStdString();
    }
    EXPECT_TRUE(prompts.allAnswered());
    // This test loaded the Dataform itself, so it also unloads it.
    unloadAllWindows();
}

TEST_F(ReportCommand, ThisBuildSaysReportsAreNotAvailable) {
    ASSERT_FALSE(reportEngine().available());
    // Compared again after the requests: an export that did not happen must not leave a record in
    // the archive.
    const QStringList before = captureFolder();
    prompts.expectMsg(QStringLiteral("This report cannot be printed: no report engine is available on this system."))
        .expectMsg(QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system."))
        .expectMsg(QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system."))
        .expectMsg(QStringLiteral("This report cannot be exported to PDF: no report engine is available on this system."));
    // One print and three exports: to a named file, to the capture archive, and without a name.
    // The three exports give the same message, whatever the destination.
    j(ReportPath + QStringLiteral("~PRINTONLY"));
    j(ReportPath + QStringLiteral("~PDF?x.pdf"));
    j(ReportPath + QStringLiteral("~PDF?CAPTURE?x.pdf"));
    j(ReportPath + QStringLiteral("~PDF"));
    EXPECT_TRUE(prompts.allAnswered());
    // The low four bits of the buttons value hold the button set; the mask drops the icon and
    // default-button flags.
    for (const auto& shown : prompts.shown()) EXPECT_EQ(shown.buttons & 0x0F, vbOKOnly) << shown.text.toStdString();
    EXPECT_FALSE(QFile::exists(emul().workfolder + QStringLiteral("/x.pdf")));
    EXPECT_EQ(captureFolder(), before);

    // The preview opens the report window, which says why it shows nothing.
    j(ReportPath);
    ReportForm* f = reportformIfLoaded();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    // The title is the commandarg set in SetUp, not the report's name.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sales by month"));
    EXPECT_EQ(f->arv->shownText(), QStringLiteral("No report engine is available on this system to show SALES.rpt."));
    EXPECT_FALSE(f->ardesign->isEnabled());
    // The logon password must not show up in any message the operator sees.
    for (const auto& shown : prompts.shown()) EXPECT_FALSE(shown.text.contains(QStringLiteral("kezpw")));
}

// ---------------------------------------------------------------- the report window

namespace {
// Works on the report window directly, without the J command or a host database. Both folders lie
// in the temporary folder, so the start folders of the file dialogs can be compared exactly.
class ReportWindow : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        EMULMAIN& e = emul();
        e.docsfolder = tmp->filePath(QStringLiteral("docs"));
        e.reportsfolder = tmp->filePath(QStringLiteral("host"));
        // The Reports folder under docs is left out on purpose of the set-up: the window has to
        // make it when it is needed. The second mkpath also creates the host folder above Shared.
        QDir().mkpath(e.docsfolder);
        QDir().mkpath(e.reportsfolder + QStringLiteral("/Shared"));
    }
    void TearDown() override {
        delete reportformIfLoaded();
        emul().crystalreport.reset();
        emul().crystalapp.reset();
        QorbinTest::TearDown();
    }
    // The file is closed, and so fully written, when f goes out of scope; the path can be opened
    // right after the call.
    QString reportFile(const QString& name, const QByteArray& bytes = "report bytes") {
        const QString path = tmp->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Opens a report as the J command does and shows the window.
    ReportForm& open(const QString& path) {
        EMULMAIN& e = emul();
        // The application is kept between calls and made only once, as the command does. The
        // returned reference is good until the window is closed or deleted.
        if (!e.crystalapp) e.crystalapp = reportEngine().createApplication();
        e.crystalreport = e.crystalapp->openReport(path, 1);
        showReportForm(QStringLiteral("Report"));
        return *reportformIfLoaded();
    }
    // Answers the chooser when it comes up: a row to select (-1 none), then "ok",
    // "cancel" or "close" (the close box).
    void answerChooser(int row, const QString& how) {
        // Call this before openReport(): the chooser is modal and holds the caller until it is
        // answered, so the answer has to come from a timer running in its event loop.
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            // Until the chooser is the active modal window the timer just tries again. The name
            // check also makes the cast below valid.
            if (!modal || modal->objectName() != QLatin1String("reportopen")) return;
            auto* w = static_cast<ReportOpen*>(modal);
            // Stopped before the click, so the timer cannot answer a second time while the chooser
            // closes.
            timer->stop();
            timer->deleteLater();
            if (row >= 0) w->reportopenlist->setCurrentRow(row);
            if (how == QLatin1String("ok")) w->reportopen_ok->click();
            else if (how == QLatin1String("cancel")) w->reportopen_cancel->click();
            else w->close();
        });
        timer->start(10);
    }
};
}  // namespace

TEST_F(ReportWindow, ChooserAnswersPickTheStartFolder) {
    EMULMAIN& e = emul();
    ReportForm& f = open(reportFile(QStringLiteral("a.rpt")));
    const QString userReports = e.docsfolder + QStringLiteral("/Reports");
    struct Row {
        int row;
        const char* how;
        int source;
        QString folder;  // "" when no file dialog may open
    };
    // The source is the chosen row, 3 for OK without a selection and 4 for a cancel. The fourth
    // row goes back to the host folder first, so the fifth can show that the folder is kept: the
    // expected one differs from the operator's folder used in the third.
    const Row rows[] = {
        {0, "ok", 0, e.reportsfolder},
        {1, "ok", 1, e.reportsfolder + QStringLiteral("/Shared")},
        {2, "ok", 2, userReports},
        {0, "ok", 0, e.reportsfolder},
        {-1, "ok", 3, e.reportsfolder},  // the folder stays as it was
        {1, "cancel", 4, {}},
        {2, "close", 4, {}},  // the close box cancels too
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.row).arg(QLatin1String(r.how)).toStdString());
        // The request list grows over the rows, so the count before the call tells whether this
        // row opened a file dialog. A cancelled chooser must not add one.
        const size_t asked = prompts.fileRequests().size();
        if (!r.folder.isEmpty()) prompts.expectFile(false, std::nullopt);
        answerChooser(r.row, QLatin1String(r.how));
        f.openReport();
        EXPECT_EQ(e.reportsource, r.source);
        // Fatal on a mismatch, because back() below would otherwise read the request of an earlier
        // row.
        ASSERT_EQ(prompts.fileRequests().size(), asked + (r.folder.isEmpty() ? 0 : 1));
        if (r.folder.isEmpty()) continue;
        const FileBoxRequest& req = prompts.fileRequests().back();
        EXPECT_FALSE(req.save);
        EXPECT_EQ(req.folder, r.folder);
        EXPECT_EQ(req.filter, QStringLiteral("Crystal Report (*.rpt)"));
    }
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(QFileInfo(userReports).isDir());
    // The dialogs were cancelled: the window still shows its report.
    EXPECT_EQ(QFileInfo(f.arv->report()->fileName()).fileName(), QStringLiteral("a.rpt"));

    // A host share that is no folder here starts in the operator's reports folder.
    e.reportsfolder = QStringLiteral("\\\\REPORTS");
    // Removed so that the last check proves the fallback makes the folder again.
    QDir(userReports).removeRecursively();
    prompts.expectFile(false, std::nullopt).expectFile(false, std::nullopt);
    answerChooser(0, QStringLiteral("ok"));
    f.openReport();
    EXPECT_EQ(prompts.fileRequests().back().folder, userReports);
    answerChooser(1, QStringLiteral("ok"));
    f.openReport();
    EXPECT_EQ(prompts.fileRequests().back().folder, userReports);
    EXPECT_TRUE(QFileInfo(userReports).isDir());
}

TEST_F(ReportWindow, OpenBindsTheChosenFileAndSaveCopiesIt) {
    EMULMAIN& e = emul();
    ReportForm& f = open(reportFile(QStringLiteral("a.rpt")));
    EXPECT_EQ(f.arv->shownText(), QStringLiteral("No report engine is available on this system to show a.rpt."));
    // Twelve letters and blanks, a zero and a 0xFF byte make 14. The explicit length keeps the
    // bytes after the text, which the copy must hold too.
    const QString other = reportFile(QStringLiteral("b.rpt"), QByteArray("other report\0\xff", 14));
    prompts.expectFile(false, other);
    answerChooser(2, QStringLiteral("ok"));
    f.openReport();
    EXPECT_EQ(e.imagefile, other);
    EXPECT_EQ(e.crystalreport->fileName(), other);
    // Viewer and designer must both move to the new report, or the two views would show different
    // files.
    EXPECT_EQ(f.arv->report(), e.crystalreport);
    EXPECT_EQ(f.ARD->report(), e.crystalreport);
    EXPECT_EQ(f.arv->shownText(), QStringLiteral("No report engine is available on this system to show b.rpt."));

    const QString saved = e.docsfolder + QStringLiteral("/Reports/copy.rpt");
    prompts.expectFile(true, saved);
    f.saveReport();
    EXPECT_EQ(prompts.fileRequests().back().folder, e.docsfolder + QStringLiteral("/Reports"));
    EXPECT_TRUE(prompts.fileRequests().back().save);
    EXPECT_EQ(e.imagefile, saved);
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("other report\0\xff", 14));

    // A cancelled save and a file that cannot be opened end quietly.
    prompts.expectFile(true, std::nullopt);
    f.saveReport();
    prompts.expectFile(false, tmp->filePath(QStringLiteral("missing.rpt")));
    answerChooser(2, QStringLiteral("ok"));
    f.openReport();
    // The failed open leaves the report that was there before.
    EXPECT_EQ(e.crystalreport->fileName(), other);
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(ReportWindow, PreviewDesignAndSizes) {
    // An available engine is needed here: with the one of this build the design button is
    // disabled.
    RecordingEngine engine;
    ReportForm& f = open(reportFile(QStringLiteral("a.rpt")));
    EXPECT_TRUE(f.ardesign->isEnabled());
    EXPECT_TRUE(f.ARD->isHidden());
    EXPECT_EQ(f.arv->y(), f.reportpanel->height());
    engine.calls.clear();
    f.preview();  // the viewer is shown already: nothing
    EXPECT_TRUE(engine.calls.isEmpty());
    f.design();
    EXPECT_FALSE(f.ARD->isHidden());
    EXPECT_TRUE(f.arv->isHidden());
    f.design();
    EXPECT_FALSE(f.ARD->isHidden());
    f.preview();
    // Two design() calls and one preview() give a single refresh. Switching to the designer calls
    // nothing in the engine, and neither does a view that is already on show.
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("viewer refresh")});
    EXPECT_TRUE(f.ARD->isHidden());
    EXPECT_FALSE(f.arv->isHidden());

    struct Size {
        double w, h, panel, viewerW, viewerH;
    };
    // The width is the window's less 200, the height the window's less the panel and 700: 9120 -
    // 375 - 700 = 8045. Negative results become 0, as for 150 - 200; 200 by 1075 is the exact edge
    // where both reach 0.
    const Size sizes[] = {{10680, 9120, 375, 10480, 8045}, {150, 900, 375, 0, 0}, {200, 1075, 375, 0, 0},
                          {40000, 2000, 375, 39800, 925}};
    for (const Size& s : sizes) {
        const ReportViewerSize v = reportViewerSize(s.w, s.h, s.panel);
        EXPECT_EQ(v.width, s.viewerW);
        EXPECT_EQ(v.height, s.viewerH);
    }
    f.resize(8, 30);
    EXPECT_EQ(f.arv->width(), 0);
    EXPECT_EQ(f.ARD->height(), 0);
    f.resize(twipsToPixels(10680), twipsToPixels(9120));
    // Worked out from the window's real width, since 10680 twips may not be a whole number of
    // pixels.
    EXPECT_EQ(f.arv->width(), twipsToPixels(pixelsToTwips(f.width()) - 200));
    EXPECT_EQ(f.reportpanel->width(), f.width());
}

TEST_F(ReportWindow, ShownAgainOnlyTakesTheCaption) {
    linkui::setDataformBusyPointer(true);
    ReportForm& f = open(reportFile(QStringLiteral("a.rpt")));
    const auto first = emul().crystalreport;
    // The second open replaces crystalreport, but the window already on show stays bound to the
    // first report.
    open(reportFile(QStringLiteral("b.rpt")));
    EXPECT_EQ(reportformIfLoaded(), &f);
    EXPECT_EQ(f.arv->report(), first);
    EXPECT_NE(emul().crystalreport, first);
    // Emptied first, so the title checked below can only come from the next call.
    f.setWindowTitle(QString());
    showReportForm(QStringLiteral("New caption"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("New caption"));
    // Closing unloads it; the next preview binds the report opened last.
    f.close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // deferred delete is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reportformIfLoaded(), nullptr);
    showReportForm(QStringLiteral("again"));
    EXPECT_EQ(reportformIfLoaded()->arv->report(), emul().crystalreport);
}
