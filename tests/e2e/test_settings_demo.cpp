// The settings window in the running program against kezhost's demo: the operator picks
// the Blue theme, a terminal colour and 30 rows, presses OK and saves; the next start
// shows them again.
//
// With QORBIN_SETTINGS_SHOTS set (the Xvfb run below) the window is also photographed
// from the X server's screen with its Advanced panel open, once per theme, into that
// folder.
#include "app/config.h"
#include "app/startup.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "link/session.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"
#include "support/xvfb.h"
#include "terminal/terminal.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// The operator's mouse click in the middle of a control.
void click(QWidget* w) {
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

QString look(const QLabel* l) {
    const QFont f = l->font();
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(backColor(l).name(), foreColor(l).name(), f.family())
        .arg(f.bold())
        .arg(f.italic())
        .arg(f.pointSizeF());
}

// The window as the X server shows it, into folder/name.
void shoot(yarsettings& w, const QString& folder, const QString& name) {
    w.raise();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(300);
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QDir(folder).filePath(name);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

// The window as it opens, then with the Advanced panel open in each theme.
void photograph(yarsettings& w, const QString& folder) {
    QDir().mkpath(folder);
    w.show();
    shoot(w, folder, QStringLiteral("settings.png"));
    click(w.Showapp);
    for (QRadioButton* theme : {w.ThemeBlue, w.ThemeTan, w.themewhite}) {
        click(theme);
        shoot(w, folder, QStringLiteral("settings-%1.png").arg(theme->text().toLower()));
    }
    click(w.PushButton1);
    w.hide();
}

}  // namespace

class SettingsDemo : public DemoHostTest {
protected:
    void start() {
        kez().show();
        Main();
        ASSERT_NE(checkstate(emul().sessionnumber), 0);
        ASSERT_TRUE(waitUntil([] { return GetTerm().contains("ENTER ACCOUNT NAME:"); }, 10000))
            << GetTerm().toStdString() << "\n" << demo.events().join(u'\n').toStdString();
    }
    static QWidget* termwind() { return dataform().termwind; }
};

TEST_F(SettingsDemo, ThemeColourAndRowsAppliedSavedAndBackAtTheNextStart) {
    start();
    yarsettings& w = yarSettings();
    if (const QString shots = qEnvironmentVariable("QORBIN_SETTINGS_SHOTS"); !shots.isEmpty())
        photograph(w, shots);

    // Appearance, then the operator's clicks.
    w.show();
    click(w.ThemeBlue);
    click(w.Showapp);
    ASSERT_TRUE(w.termappframe->isVisible());
    click(w.termcolorset[14]);  // yellow
    w.txtrows->selectAll();
    QTest::keyClicks(w.txtrows, QStringLiteral("30"));
    click(w.yaroptok);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(termwind()->property("Rows").toInt(), 30);
    // The host's output keeps arriving while the window was open and after.
    EXPECT_TRUE(GetTerm().contains("ENTER ACCOUNT NAME:"));
    // No passwords for a keyring that may be absent; the database password is put back
    // for the next start.
    emul().hostpassword.clear();
    kezLogin().txtoperatorpassword->clear();
    kezLogin().odbcpassword->clear();
    SaveConfig();
    setting(QStringLiteral("ODBCPassword"), QStringLiteral("kezpw"));
    setting(QStringLiteral("HostPort"), demo.port(QStringLiteral("telnet")));

    EXPECT_EQ(ReadConfigValue(QStringLiteral("ColorTheme")).toInt(), 1);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("TERMROWS")).toInt(), 30);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("forecolor"), QStringLiteral("terminalnormal")).toInt(),
              toColorRef(QColor(255, 255, 0)));

    // The second start.
    sessionTable().clear();
    unloadAllWindows();
    resetEmul();
    InitSharedState();
    resetMainGuard();
    loginFormFromSettings();
    start();
    yarsettings& again = yarSettings();
    EXPECT_TRUE(again.ThemeBlue->isChecked());
    EXPECT_EQ(look(again.ActiveAppcolor), look(again.appcolorblue));
    EXPECT_EQ(look(again.activeappcoloralt), look(again.appcolorbluealt));
    EXPECT_EQ(look(again.ActiveDashcolor), look(again.dashcolorblue));
    EXPECT_EQ(look(again.ActiveDashcoloralt), look(again.dashcolorbluealt));
    EXPECT_EQ(foreColor(again.termset[0]), QColor(255, 255, 0));
    EXPECT_EQ(again.txtrows->text(), QStringLiteral("30"));
    EXPECT_EQ(termwind()->property("Rows").toInt(), 30);
}

// The same session on its own Xvfb, photographing the window into tests/artifacts.
class SettingsScreenshots : public QorbinTest {};

TEST_F(SettingsScreenshots, AdvancedPanelInEachThemeUnderXvfb) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: no screenshots of the settings window";

    const QString folder = artifactPath();
    const QStringList names = {QStringLiteral("settings.png"), QStringLiteral("settings-blue.png"),
                               QStringLiteral("settings-tan.png"), QStringLiteral("settings-gray.png")};
    for (const QString& n : names) QFile::remove(QDir(folder).filePath(n));
    QProcessEnvironment env = xvfbChildEnvironment();
    env.insert(QStringLiteral("QORBIN_SETTINGS_SHOTS"), folder);
    const XvfbRun run = runUnderXvfb(env, {QStringLiteral("--gtest_filter=SettingsDemo.ThemeColourAndRowsAppliedSavedAndBackAtTheNextStart")}, QStringLiteral("1600x1200"));
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    for (const QString& n : names) {
        const QImage png(QDir(folder).filePath(n));
        EXPECT_FALSE(png.isNull()) << n.toStdString();
        EXPECT_GE(png.width(), 300) << n.toStdString();
    }
}
