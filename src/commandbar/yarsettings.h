#pragma once
// The settings form yarsettings: one instance, created on first use and kept (OK and
// Cancel only hide it). Its controls hold the appearance settings while the program
// runs; readers take the properties directly (back and fore colour through
// commandbar/widgetcolors.h, font through QWidget::font(), check state, text).
//
// The operator's clicks act at once: a theme radio applies its theme, Apply Skin and
// Turn Skins Off change the main frame's skin, a terminal colour button sets the normal
// terminal style's fore colour, and a pane box or default-pane radio marks the pane
// choices changed. OK applies everything to the running program; nothing is stored
// until SaveConfig.
//
// Check boxes are real QCheckBox: setting one from code emits toggled/stateChanged
// when the value changes. "Turn Skins Off" acts on that (so start-up's write acts too);
// the pane boxes count a change only outside a StoredWrites scope. The radio buttons of
// each group exclude each other, and code can clear a whole group.
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class yarsettings : public QWidget {
public:
    explicit yarsettings(QWidget* parent = nullptr);

    // 1 once the operator changed a pane box other than "Menu Pane" or clicked a
    // default-pane radio; OK then resets the dashboard layout. Never cleared.
    int paneschanged = 0;

    // While one lives, pane boxes written from the stored settings (start-up, Dataform's
    // load) do not count as changes.
    class StoredWrites {
    public:
        explicit StoredWrites(yarsettings& form) : w(form) { ++w.storedWrites; }
        ~StoredWrites() { --w.storedWrites; }
        StoredWrites(const StoredWrites&) = delete;
        StoredWrites& operator=(const StoredWrites&) = delete;

    private:
        yarsettings& w;
    };

    // A theme radio's theme: its skin (from the skin list) loaded and applied to the
    // main frame, then its four samples copied into the active boxes.
    void applyTheme(QRadioButton* radio);
    // The checked theme's samples into the active boxes, without the skin (start-up
    // restores the stored theme this way and loads the skin itself).
    void copyCheckedThemeColours();
    // The skin selected in skincombo loaded and applied to the main frame; nothing when
    // no entry is selected.
    void applyChosenSkin();

    // Button handlers.
    void yaroptok_Click();
    void yarcancelsetting_Click();

    // Colour theme
    QGroupBox* choosecolorframe = nullptr;
    QRadioButton* ThemeTan = nullptr;     // ColorTheme 2
    QRadioButton* ThemeBlue = nullptr;    // ColorTheme 1
    QRadioButton* themewhite = nullptr;   // ColorTheme 3

    QCheckBox* changepointer = nullptr;   // "Change Cursor when Busy"
    QCheckBox* toolbars = nullptr;        // "Toolbars on Top"
    QCheckBox* showtopmenu = nullptr;     // "Show Top Menu"

    // "Show on Startup"
    QGroupBox* Frame1 = nullptr;
    QCheckBox* showmenupane = nullptr;
    QCheckBox* historypane = nullptr;
    QCheckBox* findpane = nullptr;
    QCheckBox* chartpane = nullptr;
    QCheckBox* keypane = nullptr;
    QCheckBox* taskpane = nullptr;
    QCheckBox* shortpane = nullptr;

    // "Default Pane in Menu Group" / "Default Pane in Kez Group"
    QGroupBox* menupaneframe = nullptr;
    QRadioButton* menudefault = nullptr;
    QRadioButton* finddefault = nullptr;
    QRadioButton* histdefault = nullptr;
    QGroupBox* chartpaneframe = nullptr;
    QRadioButton* chartdefault = nullptr;
    QRadioButton* keydefault = nullptr;
    QRadioButton* taskdefault = nullptr;

    QPushButton* yaroptok = nullptr;
    QPushButton* yarcancelsetting = nullptr;
    QPushButton* Showapp = nullptr;       // "Advanced"

    // The "Advanced" panel
    QFrame* termappframe = nullptr;
    QComboBox* skincombo = nullptr;
    QPushButton* LoadSkin = nullptr;
    QCheckBox* skinson = nullptr;         // "Turn Skins Off"

    // Theme samples (never edited)
    QLabel* appcolortan = nullptr;
    QLabel* appcolortanalt = nullptr;
    QLabel* dashcolortan = nullptr;
    QLabel* dashcolortanalt = nullptr;
    QLabel* appcolorblue = nullptr;
    QLabel* appcolorbluealt = nullptr;
    QLabel* dashcolorblue = nullptr;
    QLabel* dashcolorbluealt = nullptr;
    QLabel* appcolorwhite = nullptr;
    QLabel* appcolorwhitealt = nullptr;
    QLabel* dashcolorwhite = nullptr;
    QLabel* dashcolorwhitealt = nullptr;

    // Active colours (ThemeColours) and the other samples
    QLabel* ActiveDashcolor = nullptr;
    QLabel* ActiveDashcoloralt = nullptr;
    QLabel* ActiveAppcolor = nullptr;
    QLabel* activeappcoloralt = nullptr;
    QLabel* yardatainput = nullptr;
    QLabel* disabledappcolor = nullptr;

    QGroupBox* highliteframe = nullptr;
    std::array<QPushButton*, 20> highlite{};      // host highlight colours H1..H20
    QGroupBox* GroupBox1 = nullptr;
    std::array<QPushButton*, 16> termcolorset{};  // the sixteen-colour text palette
    // Terminal attribute styles: 0 normal, 1 dim, 2 underline, 3 reverse.
    std::array<QLabel*, 4> termset{};
    QLineEdit* txtrows = nullptr;                 // "Terminal Rows:"
    QPushButton* PushButton1 = nullptr;           // "Close"

private:
    int storedWrites = 0;
    void themeClicked(QRadioButton* radio);
    void skinsOffChanged(bool off);
    void showAdvanced(bool shown);
    QWidget* defaultsPage = nullptr;  // the right column that the Advanced panel covers
};

// What OK calls outside the window, in its order. The defaults are the system's entry
// points; tests wrap them to record the order.
struct SettingsApplySteps {
    std::function<void(int bar, int position)> placeBar;  // a bar of FKEYBAR (from 1) takes a position code
    std::function<void()> yarSetup;
    std::function<void()> dashSetup;
    std::function<void()> dashReset;
};
SettingsApplySteps& settingsApplySteps();
void resetSettingsApplySteps();

yarsettings& yarSettings();
bool yarSettingsLoaded();
// Tests: deletes the instance so the next use makes a fresh one.
void unloadYarSettings();

// attrpalette rows 0..3 from the colours of the termset samples: each colour that is one
// of the sixteen console colours sets its index; any other keeps the entry.
void deriveAttrPalette();
