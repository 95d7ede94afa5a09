// The settings form: theme radios, pane choices, colour buttons, skins, OK and Cancel,
// and a save-then-start round trip.
#include "app/config.h"
#include "app/startup.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/skins.h"
#include "support/shellfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Sample = QLabel* yarsettings::*;
// The order is a contract: entry i here is compared with entry i of a ThemeCase's samples, so both
// run app colour, app alternate, dash colour, dash alternate. Member pointers are used instead of
// widget pointers because the window can be unloaded and created again within a test.
constexpr std::array<Sample, 4> activeBoxes = {&yarsettings::ActiveAppcolor, &yarsettings::activeappcoloralt,
                                               &yarsettings::ActiveDashcolor, &yarsettings::ActiveDashcoloralt};

// One row per theme radio. The skin number indexes both emul().skinpaths and the files written in
// SetUp, so it must agree with the blue, tan and white skin indexes set there.
struct ThemeCase {
    const char* name;
    QRadioButton* yarsettings::*radio;
    int skin;  // index in the test skin list
    std::array<Sample, 4> samples;
    std::array<QColor, 4> backs;  // the samples' colours when the window is created
};

// Blue must stay the first row, because the round-trip test takes themeCases[0] as the samples to
// expect after saving the blue theme.
const ThemeCase themeCases[] = {
    {"Blue", &yarsettings::ThemeBlue, 0,
     {&yarsettings::appcolorblue, &yarsettings::appcolorbluealt, &yarsettings::dashcolorblue,
      &yarsettings::dashcolorbluealt},
     {QColor(179, 197, 225), QColor(255, 255, 255), QColor(219, 231, 251), QColor(255, 255, 255)}},
    {"Tan", &yarsettings::ThemeTan, 1,
     {&yarsettings::appcolortan, &yarsettings::appcolortanalt, &yarsettings::dashcolortan,
      &yarsettings::dashcolortanalt},
     {QColor(209, 202, 172), QColor(255, 255, 255), QColor(232, 225, 191), QColor(255, 255, 255)}},
    {"Gray", &yarsettings::themewhite, 2,
     {&yarsettings::appcolorwhite, &yarsettings::appcolorwhitealt, &yarsettings::dashcolorwhite,
      &yarsettings::dashcolorwhitealt},
     {QColor(243, 243, 243), QColor(255, 255, 255), QColor(243, 243, 243), QColor(227, 239, 254)}},
};

// The six properties a theme copies, as one comparable text.
QString look(const QLabel* l) {
    // The font family here is the requested name, not the one the system resolved, so made-up
    // families still compare correctly. The two flags print as 0 or 1, and a colour's name leaves
    // out its alpha.
    const QFont f = l->font();
    return QStringLiteral("back %1 fore %2 font %3 bold %4 italic %5 size %6")
        .arg(backColor(l).name(), foreColor(l).name(), f.family())
        .arg(f.bold())
        .arg(f.italic())
        .arg(f.pointSizeF());
}

// Gives a box a look of its own, so that a copy from the wrong box or of the wrong
// property shows.
void giveOwnLook(QLabel* l, int n) {
    // Each property is derived from n. For n = 3 the back is (13, 26, 39), the fore (197, 147, 97)
    // and the font "Family 3" at 9 points, bold since 3 is odd and italic since it divides by 3.
    // Bold and italic repeat between numbers, but the colours, family and size differ for the
    // small numbers used here.
    setBackColor(l, QColor(10 + n, 20 + 2 * n, 30 + 3 * n));
    setForeColor(l, QColor(200 - n, 150 - n, 100 - n));
    QFont f(QStringLiteral("Family %1").arg(n));
    f.setPointSizeF(6 + n);
    f.setBold(n % 2 == 1);
    f.setItalic(n % 3 == 0);
    l->setFont(f);
}

}  // namespace

// Fixture for the form on its own, with a known skin list in the temporary folder. Tests that need
// the sequence of OK's outside calls install recorders with recordOkSteps and read them back from
// calls.
class YarSettingsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip raised in the base set-up returns only from that function, so without this check
        // the rest would run on a fixture that was not prepared.
        if (IsSkipped()) return;
        resetSettingsApplySteps();
        // A skin list of four small skins; the themes take the first three.
        EMULMAIN& e = emul();
        // The list and the combo are filled together in the same order, so row 3 of the combo is
        // skinpaths[3], the "own" skin that belongs to no theme.
        e.skinpaths.clear();
        for (const char* name : {"blue", "tan", "gray", "own"}) {
            const QString path = QDir(tmp->path()).filePath(QLatin1String(name) + QStringLiteral(".qss"));
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The rule is the same in all four files; the name in the trailing comment is what
            // makes the texts differ, so that a style sheet comparison can tell which skin is
            // loaded.
            f.write("QMainWindow { background: #123456; } /* " + QByteArray(name) + " */\n");
            e.skinpaths << path;
            yarSettings().skincombo->addItem(QLatin1String(name));
        }
        e.blueskinindex = 0;
        e.tanskinindex = 1;
        e.whiteskinindex = 2;
    }
    void TearDown() override {
        // The recorders capture this fixture, so they are taken out before it goes away and cannot
        // be called from a later test.
        resetSettingsApplySteps();
        ShellTest::TearDown();
    }
    // Asks for the window at each use instead of keeping a reference, which would not survive
    // unloadYarSettings.
    static yarsettings& w() { return yarSettings(); }
    // Gives an empty text when the file cannot be opened, which would also equal an empty style
    // sheet; use it only for skins that exist.
    static QString skinText(int i) {
        QFile f(emul().skinpaths[i]);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // OK's calls outside the window, in order, each still running the real one.
    void recordOkSteps() {
        // Wraps whatever steps are installed at the time. A second call without
        // resetSettingsApplySteps in between would wrap the recorders themselves and list each
        // call twice.
        SettingsApplySteps& s = settingsApplySteps();
        // This must be a copy, taken before the first assignment: through the reference s, each
        // recorder would end up calling itself.
        const SettingsApplySteps real = s;
        s.placeBar = [this, real](int bar, int position) {
            calls << QStringLiteral("bar%1:%2").arg(bar).arg(position);
            real.placeBar(bar, position);
        };
        s.yarSetup = [this, real] {
            calls << QStringLiteral("YarSetup");
            real.yarSetup();
        };
        s.dashSetup = [this, real] {
            calls << QStringLiteral("dashSetup");
            real.dashSetup();
        };
        s.dashReset = [this, real] {
            calls << QStringLiteral("menu_dashreset");
            real.dashReset();
        };
    }
    QStringList calls;
};

TEST_F(YarSettingsTest, CreatedEmptyCaptionTopLeftPanelHiddenNothingChanged) {
    EXPECT_TRUE(w().windowTitle().isEmpty());
    EXPECT_EQ(w().pos(), QPoint(0, 0));
    EXPECT_TRUE(w().termappframe->isHidden());
    EXPECT_EQ(w().paneschanged, 0);
    // No theme yet: the active boxes keep their creation values.
    EXPECT_EQ(backColor(w().ActiveAppcolor), QColor(232, 225, 191));
    EXPECT_FALSE(w().ActiveAppcolor->font().bold());
    EXPECT_EQ(w().ActiveAppcolor->font().family(), QStringLiteral("Arial"));
}

TEST_F(YarSettingsTest, ThemeClickLoadsItsSkinAndCopiesItsFourSamples) {
    for (const ThemeCase& t : themeCases) {
        SCOPED_TRACE(t.name);
        // The creation colours can still be checked on later rounds, because a round changes only
        // the active boxes and its own theme's samples.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(backColor(w().*t.samples[i]), t.backs[i]) << i;
        // Every box of its own look: the active boxes must end with exactly their sample's.
        int n = 0;
        // The counter runs on through both loops: the active boxes get looks 1 to 4 and the
        // samples 5 to 8. No box starts out equal to its sample, so a match after the click must
        // come from a copy.
        for (Sample s : activeBoxes) giveOwnLook(w().*s, ++n);
        for (Sample s : t.samples) giveOwnLook(w().*s, ++n);
        (w().*t.radio)->click();
        EXPECT_TRUE((w().*t.radio)->isChecked());
        EXPECT_EQ(emul().skinpath, emul().skinpaths[t.skin]);
        EXPECT_EQ(kez().styleSheet(), skinText(t.skin));
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(look(w().*activeBoxes[i]), look(w().*t.samples[i])) << i;
    }
    // The other radios are cleared: only the last theme is checked.
    EXPECT_FALSE(w().ThemeBlue->isChecked());
    EXPECT_FALSE(w().ThemeTan->isChecked());
}

TEST_F(YarSettingsTest, ClickingTheCheckedThemeAppliesItAgain) {
    w().ThemeTan->click();
    // Another skin and other colours meanwhile.
    w().skincombo->setCurrentIndex(3);
    w().LoadSkin->click();
    ASSERT_EQ(emul().skinpath, emul().skinpaths[3]);
    giveOwnLook(w().ActiveAppcolor, 7);
    // A checked radio button emits clicked but not toggled when it is clicked again, so a theme
    // hooked to the toggle alone would fail here.
    w().ThemeTan->click();
    EXPECT_TRUE(w().ThemeTan->isChecked());
    EXPECT_EQ(emul().skinpath, emul().skinpaths[1]);
    EXPECT_EQ(kez().styleSheet(), skinText(1));
    EXPECT_EQ(look(w().ActiveAppcolor), look(w().appcolortan));
}

TEST_F(YarSettingsTest, PaneChoicesMarkChangesExceptMenuPane) {
    struct Case {
        const char* control;
        bool marks;
    };
    // The names are Qt object names, resolved with findChild below; a renamed control stops the
    // test at the null check. The last row holds the controls that must leave paneschanged alone.
    const Case cases[] = {{"historypane", true},  {"findpane", true},    {"chartpane", true},   {"keypane", true},
                          {"taskpane", true},     {"shortpane", true},   {"menudefault", true}, {"finddefault", true},
                          {"histdefault", true},  {"chartdefault", true}, {"keydefault", true}, {"taskdefault", true},
                          {"showmenupane", false}, {"toolbars", false},  {"showtopmenu", false}, {"changepointer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // A new window for each control gives unclicked boxes and a zero paneschanged, so one case
        // cannot mark the next.
        unloadYarSettings();
        auto* button = w().findChild<QAbstractButton*>(QLatin1String(c.control));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(w().paneschanged, c.marks ? 1 : 0);
        // A second click (box cleared again, radio clicked while checked) still counts;
        // a radio stays checked.
        w().paneschanged = 0;
        button->click();
        EXPECT_EQ(w().paneschanged, c.marks ? 1 : 0);
        if (qobject_cast<QRadioButton*>(button)) {
            EXPECT_TRUE(button->isChecked());
        }
    }
}

TEST_F(YarSettingsTest, StoredPaneStatesWrittenAtStartupAreNoChange) {
    // Stored states differ from the boxes' unchecked creation state: start-up and
    // Dataform's load both write them.
    setting(QStringLiteral("showtaskpane"), 1);
    setting(QStringLiteral("showfindpane"), 0);
    setting(QStringLiteral("menudefault"), 3);
    // Has to be in place before Main runs, so that start-up gets this stub's 0 and opens no real
    // connection.
    startupHooks().openTelnetConnection = [](int) { return 0; };
    kez().show();
    Main();
    ASSERT_TRUE(dataformLoaded());
    EXPECT_TRUE(w().taskpane->isChecked());
    // One stored number selects within the group of default-pane radios: the 3 written above ends
    // up as histdefault.
    EXPECT_TRUE(w().histdefault->isChecked());
    EXPECT_EQ(w().paneschanged, 0);
    // So the first OK keeps the operator's docking layout.
    recordOkSteps();
    w().show();
    w().yaroptok->click();
    EXPECT_FALSE(calls.contains(QStringLiteral("menu_dashreset"))) << calls.join(u' ').toStdString();
    // The operator's own change counts from then on, and OK does not clear it.
    w().show();
    w().keypane->click();
    // Drops the calls of the first OK, so that the count of two below covers only the two clicks
    // after the operator's change.
    calls.clear();
    w().yaroptok->click();
    w().show();
    w().yaroptok->click();
    EXPECT_EQ(calls.count(QStringLiteral("menu_dashreset")), 2);
    EXPECT_EQ(w().paneschanged, 1);
}

TEST_F(YarSettingsTest, TerminalColourButtonsSetOnlyTheNormalForeColour) {
    // Entry i is the colour of button i. Entry 12, pure red, is also the one the round-trip test
    // clicks and looks for in the saved settings.
    const QColor palette[16] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    QStringList others;
    // Box 0 is the normal one that the buttons change. Boxes 1 to 3 are stored at positions 0 to
    // 2, hence the s - 1 in the final comparison.
    for (int s = 1; s < 4; ++s) others << look(w().termset[size_t(s)]);
    const QColor normalBack = backColor(w().termset[0]);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backColor(w().termcolorset[size_t(i)]), palette[i]);
        w().termcolorset[size_t(i)]->click();
        EXPECT_EQ(foreColor(w().termset[0]), palette[i]);
        EXPECT_EQ(backColor(w().termset[0]), normalBack);
    }
    for (int s = 1; s < 4; ++s) EXPECT_EQ(look(w().termset[size_t(s)]), others[s - 1]);
}

TEST_F(YarSettingsTest, ApplySkinLoadsTheChosenSkinAndLeavesTheThemeAlone) {
    w().ThemeBlue->click();
    const QString active = look(w().ActiveAppcolor);
    w().skincombo->setCurrentIndex(3);
    w().LoadSkin->click();
    EXPECT_EQ(emul().skinpath, emul().skinpaths[3]);
    EXPECT_EQ(kez().styleSheet(), skinText(3));
    EXPECT_TRUE(w().ThemeBlue->isChecked());
    EXPECT_EQ(look(w().ActiveAppcolor), active);

    // Nothing selected: nothing happens.
    w().skincombo->setCurrentIndex(-1);
    w().LoadSkin->click();
    EXPECT_EQ(emul().skinpath, emul().skinpaths[3]);
    EXPECT_EQ(kez().styleSheet(), skinText(3));

    // The theme's next application replaces the chosen skin.
    w().show();
    // OK applies the checked theme again, and blue is still checked, so skin 0 takes the place of
    // the separately chosen skin 3.
    w().yaroptok->click();
    EXPECT_EQ(emul().skinpath, emul().skinpaths[0]);
}

TEST_F(YarSettingsTest, SkinFileThatCannotBeLoadedKeepsTheSkinInUse) {
    EMULMAIN& e = emul();
    e.debugfolder = tmp->path() + u'/';
    e.debugfile = QStringLiteral("debugtest.txt");
    // The mode, folder and file name are all set before the log is opened, so the failed loads
    // below are recorded in the temporary folder.
    WriteConfigValue(QStringLiteral("DebuggingMode"), 1);
    OpenDebugLogAtStartup();
    w().ThemeTan->click();
    const QString gone = QDir(tmp->path()).filePath(QStringLiteral("gone.qss"));
    // Only the path is changed. The combo keeps its fourth row, so the choice is valid but its
    // file does not exist.
    e.skinpaths[3] = gone;
    w().skincombo->setCurrentIndex(3);
    w().LoadSkin->click();
    EXPECT_EQ(e.skinpath, e.skinpaths[1]);
    EXPECT_EQ(kez().styleSheet(), skinText(1));
    // A theme whose skin is missing still brings its colours.
    e.skinpaths[0] = gone;
    w().ThemeBlue->click();
    EXPECT_EQ(kez().styleSheet(), skinText(1));
    EXPECT_EQ(look(w().ActiveAppcolor), look(w().appcolorblue));
    // The log is closed before it is read, so that nothing written is still waiting in a buffer.
    CloseDebugLog();
    QFile log(debugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One entry comes from the Apply button and one from the blue theme, both naming the same
    // missing path.
    EXPECT_EQ(log.readAll().count(QFile::encodeName(gone)), 2);
}

TEST_F(YarSettingsTest, TurnSkinsOffAndBackPutsTheChosenSkinBack) {
    w().show();
    w().ThemeTan->click();
    w().skincombo->setCurrentIndex(3);  // chosen, not applied
    w().Showapp->click();
    w().skinson->click();
    EXPECT_TRUE(kez().styleSheet().isEmpty());
    // The path still names the tan skin while no style is applied, so an empty style sheet does
    // not mean an empty skinpath.
    EXPECT_EQ(emul().skinpath, emul().skinpaths[1]);  // kept
    EXPECT_EQ(w().focusWidget(), w().yaroptok);
    w().skinson->click();
    // Turning skins on takes the combo's current row, not the path that was kept: row 3 is loaded
    // although tan was in use before.
    EXPECT_EQ(kez().styleSheet(), skinText(3));
    EXPECT_EQ(emul().skinpath, emul().skinpaths[3]);
    EXPECT_TRUE(w().ThemeTan->isChecked());

    // Cleared with nothing selected: the skins stay off.
    w().skinson->click();
    w().skincombo->setCurrentIndex(-1);
    w().skinson->click();
    EXPECT_TRUE(kez().styleSheet().isEmpty());
}

TEST_F(YarSettingsTest, OkRunsItsStepsInOrderAndPlacesBothBars) {
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "top" : "bottom");
        calls.clear();
        // The steps from the previous pass are removed first, since recordOkSteps would otherwise
        // wrap them and double the list.
        resetSettingsApplySteps();
        recordOkSteps();
        const QString p = QString::number(top ? BarTop : BarBottom);
        w().show();
        w().Showapp->click();
        w().themewhite->click();
        giveOwnLook(w().ActiveAppcolor, 3);  // OK applies the checked theme again
        // On the second pass this click clears the box again, which counts as a change just the
        // same, so both passes expect menu_dashreset.
        w().historypane->click();
        w().toolbars->setChecked(top);
        // What the steps see when they run.
        QStringList seen;
        const auto real = settingsApplySteps().placeBar;
        // Sits on top of the recorder and passes each call on to it. It refers to locals of this
        // pass, so it must be replaced before anything calls it later; the reset of the next pass
        // or of TearDown does that.
        settingsApplySteps().placeBar = [&](int bar, int position) {
            // Bar 2 is placed first, so sampling at that call shows the state before any other
            // recorded step has run.
            if (bar == 2)
                seen << QStringLiteral("panel %1 theme %2 visible %3")
                            .arg(w().termappframe->isVisible())
                            .arg(look(w().ActiveAppcolor) == look(w().appcolorwhite))
                            .arg(w().isVisible());
            real(bar, position);
        };
        w().yaroptok->click();
        EXPECT_EQ(calls, QStringList({QStringLiteral("bar2:") + p, QStringLiteral("bar1:") + p, "YarSetup",
                                      "dashSetup", "menu_dashreset"}));
        // By the first step the panel is already hidden and the gray theme applied again, while
        // the window itself is still open; it is hidden only afterwards.
        EXPECT_EQ(seen, QStringList{QStringLiteral("panel 0 theme 1 visible 1")});
        EXPECT_EQ(dataform().FKEYBAR->bar(1)->position(), top ? BarTop : BarBottom);
        EXPECT_EQ(dataform().FKEYBAR->bar(2)->position(), top ? BarTop : BarBottom);
        EXPECT_FALSE(w().isVisible());
        EXPECT_TRUE(w().termappframe->isHidden());
    }
}

TEST_F(YarSettingsTest, OkWithoutThemeKeepsSkinAndColoursAndStillSetsUp) {
    recordOkSteps();
    w().skincombo->setCurrentIndex(3);
    w().LoadSkin->click();
    giveOwnLook(w().ActiveAppcolor, 5);
    const QString before = look(w().ActiveAppcolor);
    w().show();
    w().yaroptok->click();
    EXPECT_EQ(emul().skinpath, emul().skinpaths[3]);
    EXPECT_EQ(look(w().ActiveAppcolor), before);
    // No pane control was clicked, so paneschanged is zero and the list ends at dashSetup, without
    // menu_dashreset.
    EXPECT_EQ(calls, QStringList({"bar2:1", "bar1:1", "YarSetup", "dashSetup"}));
}

TEST_F(YarSettingsTest, CancelOnlyHides) {
    recordOkSteps();
    w().show();
    w().Showapp->click();
    w().ThemeBlue->click();
    w().txtrows->setText(QStringLiteral("30"));
    w().yarcancelsetting->click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(calls.isEmpty());
    // A theme takes effect when its radio is clicked, not at OK, so Cancel has nothing pending to
    // drop and the new colours remain.
    EXPECT_TRUE(w().ThemeBlue->isChecked());
    EXPECT_EQ(look(w().ActiveAppcolor), look(w().appcolorblue));
    EXPECT_EQ(w().txtrows->text(), QStringLiteral("30"));
    EXPECT_TRUE(w().termappframe->isVisible() || !w().isVisible());
    w().show();
    EXPECT_TRUE(w().termappframe->isVisible());  // the panel stays as it was left
}

// Saved, then started again with the same settings folder.
class SettingsRoundTrip : public ShellTest {
protected:
    // The configuration save, with no passwords to hand to a keyring that may be absent;
    // the test host's database password is put back for the next start.
    void save() {
        emul().hostpassword.clear();
        kezLogin().txtoperatorpassword->clear();
        kezLogin().odbcpassword->clear();
        SaveConfig();
        // Has to come after SaveConfig, so that the save, made with the password boxes emptied,
        // cannot overwrite it.
        setting(QStringLiteral("ODBCPassword"), QStringLiteral("kezpw"));
    }
};

// Runs start-up twice in one process with the shared state rebuilt in between, so the values
// checked in the second half can only have come through the stored settings.
TEST_F(SettingsRoundTrip, SavedValuesComeBackAtTheNextStart) {
    startupHooks().openTelnetConnection = [](int) { return 0; };
    kez().show();
    Main();
    yarsettings& ys = yarSettings();
    ys.show();
    ys.ThemeBlue->click();
    ys.Showapp->click();
    ys.termcolorset[12]->click();
    ys.txtrows->setText(QStringLiteral("30"));
    ys.toolbars->setChecked(true);
    ys.findpane->click();  // ticked by the defaults: now cleared
    ys.taskdefault->click();
    ys.yaroptok->click();
    save();
    EXPECT_EQ(ReadConfigValue(QStringLiteral("ColorTheme")).toInt(), 1);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("TERMROWS")).toInt(), 30);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("forecolor"), QStringLiteral("terminalnormal")).toInt(),
              toColorRef(QColor(255, 0, 0)));
    // This fixture sets up no skin list of its own, so the blue theme resolves to the skin that
    // start-up found, not to a file in the temporary folder.
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("SkinPath")).toString().endsWith(u"Windows XP Royale Style.qss"));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("LoadSkins")).isEmpty());
    // Sizes are stored in whole points: the 13.5-point terminal font comes back as 14.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("fontsize"), QStringLiteral("terminalnormal")).toInt(), 14);

    // Windows go first, then the shared state is reset and initialised and the guard on Main
    // cleared, so that the second Main starts like a new run. The window reference from the first
    // half must not be used after this.
    unloadAllWindows();
    resetEmul();
    InitSharedState();
    resetMainGuard();
    loginFormFromSettings();
    startupHooks().openTelnetConnection = [](int) { return 0; };
    kez().show();
    // The password was not saved: the dashboard's ODBC set-up cannot log in to the host.
    prompts.expectMsg(QStringLiteral("INVALID LOGIN"));
    Main();
    yarsettings& again = yarSettings();
    EXPECT_TRUE(again.ThemeBlue->isChecked());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(look(again.*activeBoxes[i]), look(again.*themeCases[0].samples[i])) << i;
    EXPECT_EQ(again.txtrows->text(), QStringLiteral("30"));
    EXPECT_EQ(emul().termrows, 30);
    EXPECT_EQ(foreColor(again.termset[0]), QColor(255, 0, 0));
    EXPECT_EQ(again.termset[0]->font().pointSizeF(), 14.0);
    EXPECT_TRUE(again.toolbars->isChecked());
    EXPECT_FALSE(again.findpane->isChecked());
    EXPECT_TRUE(again.taskdefault->isChecked());
    // In the first half the pane controls were clicked, which marks a change; here the same values
    // were written by start-up, which must not.
    EXPECT_EQ(again.paneschanged, 0);
    EXPECT_TRUE(emul().skinpath.endsWith(u"Windows XP Royale Style.qss"));
    EXPECT_EQ(dataform().FKEYBAR->bar(1)->position(), BarTop);
}

// With 5 stored, no radio is checked and the active boxes keep their creation colour. The save
// then falls back to 1, the number that stands for blue, so the odd value does not survive a save.
TEST_F(SettingsRoundTrip, StoredThemeOutsideOneToThreeChecksNoneAndSavesOne) {
    setting(QStringLiteral("ColorTheme"), 5);
    startupHooks().openTelnetConnection = [](int) { return 0; };
    kez().show();
    Main();
    yarsettings& ys = yarSettings();
    EXPECT_FALSE(ys.ThemeBlue->isChecked() || ys.ThemeTan->isChecked() || ys.themewhite->isChecked());
    EXPECT_EQ(backColor(ys.ActiveAppcolor), QColor(232, 225, 191));
    save();
    EXPECT_EQ(ReadConfigValue(QStringLiteral("ColorTheme")).toInt(), 1);
}
