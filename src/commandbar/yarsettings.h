#pragma once
// The settings form yarsettings: one instance, created on first use and kept. Its
// controls hold the appearance settings while the program runs; readers take the
// properties directly (back and fore colour through commandbar/widgetcolors.h, font
// through QWidget::font(), check state, text).
//
// Check boxes are real QCheckBox: setting one from code emits toggled/stateChanged
// when the value changes, so handlers hook those to run as a click does. The radio
// buttons of each group exclude each other, and code can clear a whole group.
#include <QWidget>
#include <array>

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

    int paneschanged = 0;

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
};

yarsettings& yarSettings();
bool yarSettingsLoaded();
// Tests: deletes the instance so the next use makes a fresh one.
void unloadYarSettings();
