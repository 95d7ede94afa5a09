// At a first start (no saved size) the frame opens at a size that shows every row of the
// terminal, on a small and on a large screen. Each screen size runs in a child of this
// test program on an X server of its own; the child saves a screenshot to
// tests/artifacts/frame-<size>.png.
#include "app/startup.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/shellfixture.h"
#include "support/xvfb.h"
#include "terminal/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// The parent test and its child are the same executable, told apart by whether the variable named
// in resultVar is set. The parent passes two file paths through the environment and picks the
// child's test with a gtest filter. The child fills the terminal, measures it and writes key=value
// lines, which the parent reads into a map and checks. The child's own assertions cover only what
// it needs to get that far; their failure reaches the parent through the exit code and the merged
// output.
constexpr const char* resultVar = "QORBIN_FRAMESIZE_RESULT";
constexpr const char* shotVar = "QORBIN_FRAMESIZE_SHOT";

class FrameSizeChild : public ShellTest {
    void TestBody() override {
        setting(QStringLiteral("DashDefault"), 0);  // terminal-only: the terminal pane shows
        // Set before Main() runs, so a call through this hook opens no connection and just returns
        // 0.
        startupHooks().openTelnetConnection = [](int) { return 0; };
        kez().show();
        Main();
        // The condition never holds, so the wait ends only at its limit, giving the layout time to
        // settle before the rows are read.
        waitUntil([] { return false; }, 500);
        auto* t = qobject_cast<TermWind*>(dataform().termwind);
        ASSERT_NE(t, nullptr);
        const int rows = t->Rows();
        // Every row numbered, so the screenshot shows which ones can be seen.
        QByteArray text = "\x1b[H";
        // The last row gets no line break, because one there would scroll row 1 out of view: with
        // 25 rows, only rows 1 to 24 end in CR LF.
        for (int r = 1; r <= rows; ++r)
            text += "ROW " + QByteArray::number(r).rightJustified(2, '0') + (r < rows ? "\r\n" : "");
        DisplayTerm(text);
        waitUntil([] { return false; }, 200);
        const int cellHeight = t->sizeHint().height() / qMax(1, rows);
        // The visible region leaves out what parent widgets clip, which the terminal's own height
        // would not show. The division below drops a partly visible row: 390 pixels at 16 a cell
        // count as 24 rows.
        const QRect visible = t->visibleRegion().boundingRect();
        const QRect screen = kez().screen()->availableGeometry();
        QStringList out;
        out << QStringLiteral("rows=%1").arg(rows);
        out << QStringLiteral("visibleRows=%1").arg(cellHeight > 0 ? visible.height() / cellHeight : 0);
        out << QStringLiteral("fits=%1").arg(screen.contains(kez().frameGeometry()));
        out << QStringLiteral("frame=%1x%2").arg(kez().width()).arg(kez().height());
        const QPixmap shot = kez().screen()->grabWindow(0);
        const QString path = qEnvironmentVariable(shotVar);
        QDir().mkpath(QFileInfo(path).absolutePath());
        out << QStringLiteral("shot=%1").arg(!shot.isNull() && shot.save(path));
        QFile f(qEnvironmentVariable(resultVar));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out.join(u'\n').toUtf8() + '\n');
    }
};

// The initialiser runs before main, early enough for gtest to pick up the registration. In a
// normal run the variable is unset, so the child's test is not listed at all.
[[maybe_unused]] const bool childRegistered = [] {
    if (!qEnvironmentVariableIsSet(resultVar)) return false;
    ::testing::RegisterTest("FrameSizeChild", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ShellTest* { return new FrameSizeChild; });
    return true;
}();

}  // namespace

TEST(FrameSize, EveryTerminalRowShowsAtTheFirstStart) {
    // Without this, a child run without the filter would start children of its own.
    if (qEnvironmentVariableIsSet(resultVar)) GTEST_SKIP() << "runs in the parent only";
    for (const char* screenSize : {"1024x768", "1600x1000"}) {
        const QString size = QLatin1String(screenSize);
        SCOPED_TRACE(size.toStdString());
        Xvfb x;
        QString why;
        // The skip leaves the whole test, so the remaining screen size is not tried either.
        if (!x.start(&why, size)) GTEST_SKIP() << why.toStdString();
        // A new directory for each size means a result from an earlier pass can't be mistaken for
        // this child's.
        QTemporaryDir dir;
        const QString result = dir.filePath(QStringLiteral("result.txt"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QLatin1String(resultVar), result);
        env.insert(QLatin1String(shotVar),
                   artifactPath(QStringLiteral("frame-%1.png").arg(size)));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FrameSizeChild.Run")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        QFile f(result);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << output.toStdString();
        QMap<QString, QString> found;
        // The final newline yields an empty last piece without '=', which the eq > 0 test drops.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const int eq = int(line.indexOf('=')); eq > 0)
                found.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        EXPECT_GE(found.value(QStringLiteral("visibleRows")).toInt(), found.value(QStringLiteral("rows")).toInt())
            << found.value(QStringLiteral("frame")).toStdString();
        EXPECT_EQ(found.value(QStringLiteral("fits")), QStringLiteral("1")) << found.value(QStringLiteral("frame")).toStdString();
        EXPECT_EQ(found.value(QStringLiteral("shot")), QStringLiteral("1"));
    }
}
