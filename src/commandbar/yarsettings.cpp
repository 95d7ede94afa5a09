// The settings form: its controls with their creation values, what each control does
// at once, and OK and Cancel.
#include "commandbar/yarsettings.h"

#include "commandbar/widgetcolors.h"
#include "core/controls.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "dashboard/dashboard.h"
#include "platform/commandbars/commandbars.h"
#include "render/render.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "shell/skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Holds the one settings form. A QPointer turns null by itself when the form is deleted, so the
// next yarSettings() call builds a new form instead of returning a dead pointer.
QPointer<yarsettings>& instance() {
    static QPointer<yarsettings> p;
    return p;
}

QFont arial(bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

// Makes a sample box whose first caption is its own object name; some callers replace the text
// afterwards. The fore colour starts as the application's button text colour and travels with the
// box when copySample copies it.
QLabel* sample(QWidget* parent, const QString& name, QColor back, const QFont& font) {
    QLabel* l = named<QLabel>(parent, name, name);
    setBackColor(l, back);
    setForeColor(l, QApplication::palette().color(QPalette::ButtonText));
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setMargin(2);
    return l;
}

// The classic sixteen-colour text palette of the terminal colour buttons.
constexpr int textPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                    {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                    {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

// The index must be 0 to 15, as it is not checked here. The callers pass the index of a terminal
// colour button.
QColor paletteColor(int i) { return QColor(textPalette[i][0], textPalette[i][1], textPalette[i][2]); }

using Sample = QLabel* yarsettings::*;

// The active boxes, in the order a theme fills them.
constexpr std::array<Sample, 4> activeBoxes = {&yarsettings::ActiveAppcolor, &yarsettings::activeappcoloralt,
                                               &yarsettings::ActiveDashcolor, &yarsettings::ActiveDashcoloralt};

// One row ties a theme's radio to its skin and its sample boxes. Pointers to members let one table
// serve any form instance, and the skin index is read from AppState only when the theme is
// applied. The order of samples must match activeBoxes, since the two are paired by position.
struct Theme {
    QRadioButton* yarsettings::*radio;
    int AppState::*skinIndex;
    std::array<Sample, 4> samples;  // label, alternate label, dashboard, dashboard alternate
};

// In the order OK tests them.
const Theme themes[] = {
    {&yarsettings::ThemeBlue, &AppState::blueskinindex,
     {&yarsettings::appcolorblue, &yarsettings::appcolorbluealt, &yarsettings::dashcolorblue,
      &yarsettings::dashcolorbluealt}},
    {&yarsettings::ThemeTan, &AppState::tanskinindex,
     {&yarsettings::appcolortan, &yarsettings::appcolortanalt, &yarsettings::dashcolortan,
      &yarsettings::dashcolortanalt}},
    {&yarsettings::themewhite, &AppState::whiteskinindex,
     {&yarsettings::appcolorwhite, &yarsettings::appcolorwhitealt, &yarsettings::dashcolorwhite,
      &yarsettings::dashcolorwhitealt}},
};

// Finds the table row by comparing widget addresses. The result points into the static table, so
// it stays valid; a radio that belongs to no theme gives nullptr.
const Theme* themeOf(const yarsettings& w, const QRadioButton* radio) {
    for (const Theme& t : themes)
        if (w.*t.radio == radio) return &t;
    return nullptr;
}

// Back colour, fore colour and font (name, bold, italic, size) of one box into another.
void copySample(const QLabel* from, QLabel* to) {
    // The text is not copied, so an active box keeps its own caption whatever theme it shows.
    setBackColor(to, backColor(from));
    setForeColor(to, foreColor(from));
    to->setFont(from->font());
}

void copyThemeSamples(yarsettings& w, const Theme& t) {
    // Pairs the boxes by position: samples[0] goes into ActiveAppcolor and samples[3] into
    // ActiveDashcoloralt.
    for (size_t i = 0; i < activeBoxes.size(); ++i) copySample(w.*t.samples[i], w.*activeBoxes[i]);
}

// The skin at index i of the skin list; empty outside it.
QString skinAt(int i) {
    const QStringList& paths = emul().skinpaths;
    // A combo box with nothing chosen reports -1, which lands here as an empty path. Index 256 is
    // the last one accepted even when the list is longer.
    return i >= 0 && i <= 256 && i < paths.size() ? paths[i] : QString();
}

// Loads a skin file and applies it to the main frame; skinpath follows. A file that
// cannot be read leaves the skin in use as it is, with a line in the debug log.
bool loadAndApplySkin(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        DebugWrite(" Skin not loaded: " + QFile::encodeName(path));
        return false;
    }
    // The file was opened only to learn whether it can be read. loadSkin is given the path, not
    // this handle.
    f.close();
    Kez& k = kez();
    if (!k.SkinFramework1->loadSkin(path)) {
        DebugWrite(" Skin not loaded: " + QFile::encodeName(path));
        return false;
    }
    // Set only after the load succeeded, so after a failure skinpath still names the skin loaded
    // before.
    emul().skinpath = path;
    k.SkinFramework1->applyWindow(&k);
    return true;
}

// The steps OK runs, with their normal targets. Each lambda looks up its target when it is called,
// so building this table does not touch the data form.
SettingsApplySteps defaultSteps() {
    SettingsApplySteps s;
    // bar is the number passed to FKEYBAR's bar(), not the id given by setBarId.
    s.placeBar = [](int bar, int position) { dataform().FKEYBAR->bar(bar)->setPosition(position); };
    s.yarSetup = [] { YarSetup(); };
    s.dashSetup = [] { dashSetup(); };
    s.dashReset = [] { menu_dashreset(); };
    return s;
}
}  // namespace

// Builds the whole form in code: the left column, then the right column with the default panes and
// the Advanced panel, and the signal connections last. Values set while building therefore do not
// run the handlers. Widgets belong to their Qt parents and layouts to the layout or widget they
// are added to, so the raw pointers need no delete.
yarsettings::yarsettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("yarsettings"));
    setWindowTitle(QString());
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSizeF(8.25);
    formFont.setBold(true);
    setFont(formFont);
    move(0, 0);

    // Left column: theme, options, start-up panes, OK and Cancel.
    auto* left = new QVBoxLayout;
    choosecolorframe = named<QGroupBox>(this, QStringLiteral("choosecolorframe"));
    choosecolorframe->setTitle(QStringLiteral("Choose Color Theme"));
    auto* tl = new QHBoxLayout(choosecolorframe);
    ThemeTan = named<QRadioButton>(choosecolorframe, QStringLiteral("ThemeTan"), QStringLiteral("Tan"));
    ThemeBlue = named<QRadioButton>(choosecolorframe, QStringLiteral("ThemeBlue"), QStringLiteral("Blue"));
    themewhite = named<QRadioButton>(choosecolorframe, QStringLiteral("themewhite"), QStringLiteral("Gray"));
    exclusive({ThemeTan, ThemeBlue, themewhite});
    for (auto* r : {ThemeTan, ThemeBlue, themewhite}) tl->addWidget(r);
    left->addWidget(choosecolorframe);

    changepointer = named<QCheckBox>(this, QStringLiteral("changepointer"), QStringLiteral("Change Cursor when Busy"));
    toolbars = named<QCheckBox>(this, QStringLiteral("toolbars"), QStringLiteral("Toolbars on Top"));
    showtopmenu = named<QCheckBox>(this, QStringLiteral("showtopmenu"), QStringLiteral("Show Top Menu"));
    for (auto* c : {changepointer, toolbars, showtopmenu}) left->addWidget(c);

    Frame1 = named<QGroupBox>(this, QStringLiteral("Frame1"));
    Frame1->setTitle(QStringLiteral("Show on Startup"));
    auto* fl = new QVBoxLayout(Frame1);
    showmenupane = named<QCheckBox>(Frame1, QStringLiteral("showmenupane"), QStringLiteral("Menu Pane"));
    historypane = named<QCheckBox>(Frame1, QStringLiteral("historypane"), QStringLiteral("History"));
    findpane = named<QCheckBox>(Frame1, QStringLiteral("findpane"), QStringLiteral("Find"));
    chartpane = named<QCheckBox>(Frame1, QStringLiteral("chartpane"), QStringLiteral("Charts"));
    keypane = named<QCheckBox>(Frame1, QStringLiteral("keypane"), QStringLiteral("Key Indicators"));
    taskpane = named<QCheckBox>(Frame1, QStringLiteral("taskpane"), QStringLiteral("Tasks"));
    shortpane = named<QCheckBox>(Frame1, QStringLiteral("shortpane"), QStringLiteral("Shortcuts"));
    for (auto* c : {showmenupane, historypane, findpane, chartpane, keypane, taskpane, shortpane}) fl->addWidget(c);
    left->addWidget(Frame1);

    yaroptok = named<QPushButton>(this, QStringLiteral("yaroptok"), QStringLiteral("OK"));
    yarcancelsetting = named<QPushButton>(this, QStringLiteral("yarcancelsetting"), QStringLiteral("Cancel"));
    auto* bl = new QHBoxLayout;
    bl->addWidget(yaroptok);
    bl->addWidget(yarcancelsetting);
    left->addStretch();
    left->addLayout(bl);

    // Right column: the default panes of the two pane groups, which the Advanced panel
    // covers while it is open.
    defaultsPage = new QWidget(this);
    auto* dl = new QVBoxLayout(defaultsPage);
    // Without margins of its own the page lines up with the other widgets of the right column.
    dl->setContentsMargins(0, 0, 0, 0);
    menupaneframe = named<QGroupBox>(defaultsPage, QStringLiteral("menupaneframe"));
    menupaneframe->setTitle(QStringLiteral("Default Pane in Menu Group"));
    auto* ml = new QVBoxLayout(menupaneframe);
    menudefault = named<QRadioButton>(menupaneframe, QStringLiteral("menudefault"), QStringLiteral("Menu"));
    finddefault = named<QRadioButton>(menupaneframe, QStringLiteral("finddefault"), QStringLiteral("Find"));
    histdefault = named<QRadioButton>(menupaneframe, QStringLiteral("histdefault"), QStringLiteral("History"));
    exclusive({menudefault, finddefault, histdefault});
    for (auto* r : {menudefault, finddefault, histdefault}) ml->addWidget(r);
    dl->addWidget(menupaneframe);

    chartpaneframe = named<QGroupBox>(defaultsPage, QStringLiteral("chartpaneframe"));
    chartpaneframe->setTitle(QStringLiteral("Default Pane in Kez Group"));
    auto* cl = new QVBoxLayout(chartpaneframe);
    chartdefault = named<QRadioButton>(chartpaneframe, QStringLiteral("chartdefault"), QStringLiteral("Charts"));
    keydefault = named<QRadioButton>(chartpaneframe, QStringLiteral("keydefault"), QStringLiteral("Key Indicators"));
    taskdefault = named<QRadioButton>(chartpaneframe, QStringLiteral("taskdefault"), QStringLiteral("Tasks"));
    exclusive({chartdefault, keydefault, taskdefault});
    for (auto* r : {chartdefault, keydefault, taskdefault}) cl->addWidget(r);
    dl->addWidget(chartpaneframe);
    dl->addStretch();

    Showapp = named<QPushButton>(this, QStringLiteral("Showapp"), QStringLiteral("Advanced"));

    // The "Advanced" panel, hidden at first.
    termappframe = named<QFrame>(this, QStringLiteral("termappframe"));
    termappframe->setFrameShape(QFrame::StyledPanel);
    auto* ag = new QVBoxLayout(termappframe);

    auto* skinRow = new QHBoxLayout;
    skincombo = named<QComboBox>(termappframe, QStringLiteral("skincombo"));
    skincombo->setMinimumContentsLength(20);
    LoadSkin = named<QPushButton>(termappframe, QStringLiteral("LoadSkin"), QStringLiteral("Apply Skin"));
    skinson = named<QCheckBox>(termappframe, QStringLiteral("skinson"), QStringLiteral("Turn Skins Off"));
    skinRow->addWidget(new QLabel(QStringLiteral("Select Skin:"), termappframe));
    skinRow->addWidget(skincombo, 1);
    skinRow->addWidget(LoadSkin);
    skinRow->addWidget(skinson);
    ag->addLayout(skinRow);

    const QFont themeFont = arial(true);
    const QColor white(255, 255, 255);
    appcolortan = sample(termappframe, QStringLiteral("appcolortan"), QColor(209, 202, 172), themeFont);
    appcolortanalt = sample(termappframe, QStringLiteral("appcolortanalt"), white, themeFont);
    dashcolortan = sample(termappframe, QStringLiteral("dashcolortan"), QColor(232, 225, 191), themeFont);
    dashcolortanalt = sample(termappframe, QStringLiteral("dashcolortanalt"), white, themeFont);
    appcolorblue = sample(termappframe, QStringLiteral("appcolorblue"), QColor(179, 197, 225), themeFont);
    appcolorbluealt = sample(termappframe, QStringLiteral("appcolorbluealt"), white, themeFont);
    dashcolorblue = sample(termappframe, QStringLiteral("dashcolorblue"), QColor(219, 231, 251), themeFont);
    dashcolorbluealt = sample(termappframe, QStringLiteral("dashcolorbluealt"), white, themeFont);
    appcolorwhite = sample(termappframe, QStringLiteral("appcolorwhite"), QColor(243, 243, 243), themeFont);
    appcolorwhitealt = sample(termappframe, QStringLiteral("appcolorwhitealt"), white, themeFont);
    dashcolorwhite = sample(termappframe, QStringLiteral("dashcolorwhite"), QColor(243, 243, 243), themeFont);
    dashcolorwhitealt = sample(termappframe, QStringLiteral("dashcolorwhitealt"), QColor(227, 239, 254), themeFont);

    // The active boxes start with colours of their own and keep them until copyThemeSamples
    // overwrites them with those of a theme.
    ActiveAppcolor = sample(termappframe, QStringLiteral("ActiveAppcolor"), QColor(232, 225, 191), arial(false));
    ActiveAppcolor->setText(QStringLiteral("activeappcolor"));
    activeappcoloralt = sample(termappframe, QStringLiteral("activeappcoloralt"), white, arial(false));
    ActiveDashcolor = sample(termappframe, QStringLiteral("ActiveDashcolor"), QColor(232, 225, 191), formFont);
    ActiveDashcolor->setText(QStringLiteral("activedashcolor"));
    ActiveDashcoloralt = sample(termappframe, QStringLiteral("ActiveDashcoloralt"), white, arial(true));
    yardatainput = sample(termappframe, QStringLiteral("yardatainput"), QColor(255, 255, 128), arial(true));
    yardatainput->setText(QStringLiteral("datainput"));
    disabledappcolor = sample(termappframe, QStringLiteral("disabledappcolor"), QColor(223, 223, 223), arial(true));

    // Samples: a row per theme (label, alternate, dashboard, dashboard alternate), then
    // the active boxes and the input field and disabled item samples.
    auto* sg = new QGridLayout;
    int col = 0;
    // The order of this list is the grid: four boxes to a row, so each theme fills one row.
    // appcolorwhite is the ninth, with col 8, and lands in row 2, column 0. A box inserted in the
    // middle would shift all those after it.
    for (auto* s : {appcolortan, appcolortanalt, dashcolortan, dashcolortanalt, appcolorblue, appcolorbluealt,
                    dashcolorblue, dashcolorbluealt, appcolorwhite, appcolorwhitealt, dashcolorwhite,
                    dashcolorwhitealt, ActiveAppcolor, activeappcoloralt, ActiveDashcolor, ActiveDashcoloralt,
                    yardatainput, disabledappcolor})
        sg->addWidget(s, col / 4, col % 4), ++col;
    ag->addLayout(sg);

    highliteframe = named<QGroupBox>(termappframe, QStringLiteral("highliteframe"));
    highliteframe->setTitle(QStringLiteral("Kez Highlite Colors"));
    auto* hl = new QGridLayout(highliteframe);
    // Each row holds the fore colour and then the back colour, three numbers each: the first
    // button is white on red.
    static constexpr int hi[20][6] = {
        {255, 255, 255, 255, 0, 0},   {255, 255, 255, 0, 0, 255},   {0, 0, 0, 255, 255, 0},
        {0, 0, 0, 255, 255, 255},     {255, 255, 255, 0, 0, 0},     {0, 0, 0, 255, 128, 0},
        {0, 0, 0, 0, 255, 0},         {0, 0, 0, 255, 0, 255},       {255, 255, 255, 128, 64, 0},
        {0, 0, 0, 192, 192, 255},     {0, 0, 0, 255, 192, 192},     {0, 0, 0, 0, 255, 255},
        {0, 0, 0, 255, 255, 192},     {0, 0, 0, 192, 192, 192},     {255, 255, 255, 64, 64, 64},
        {0, 0, 0, 255, 224, 192},     {255, 255, 255, 0, 128, 0},   {255, 255, 255, 0, 0, 128},
        {255, 255, 255, 64, 0, 64},   {255, 255, 255, 128, 0, 128}};
    for (int i = 0; i < 20; ++i) {
        // The twenty buttons share one object name, so the "index" property tells them apart. It
        // counts from 0 while the caption counts from 1: index 0 shows "Highlite 1".
        auto* b = named<QPushButton>(highliteframe, QStringLiteral("highlite"), QStringLiteral("Highlite %1").arg(i + 1));
        b->setProperty("index", i);
        b->setFlat(true);
        setForeColor(b, QColor(hi[i][0], hi[i][1], hi[i][2]));
        setBackColor(b, QColor(hi[i][3], hi[i][4], hi[i][5]));
        highlite[size_t(i)] = b;
        // Five to a row: index 7 goes to row 1, column 2.
        hl->addWidget(b, i / 5, i % 5);
    }
    ag->addWidget(highliteframe);

    GroupBox1 = named<QGroupBox>(termappframe, QStringLiteral("GroupBox1"));
    GroupBox1->setTitle(QStringLiteral("Kez Terminal Colors"));
    auto* gl = new QGridLayout(GroupBox1);
    for (int i = 0; i < 16; ++i) {
        auto* b = named<QPushButton>(GroupBox1, QStringLiteral("termcolorset"));
        // The index is also the button's place in textPalette, and the click handler below uses
        // the same number to pick the colour.
        b->setProperty("index", i);
        b->setFlat(true);
        b->setFixedSize(28, 22);
        setBackColor(b, paletteColor(i));
        termcolorset[size_t(i)] = b;
        // Eight to a row: index 9 goes to row 1, column 1.
        gl->addWidget(b, i / 8, i % 8);
    }
    ag->addWidget(GroupBox1);

    QFont termFont(QStringLiteral("Terminal"));
    termFont.setPointSizeF(13.5);
    termFont.setBold(false);
    termFont.setItalic(false);
    static const char* const styleNames[4] = {"terminal normal", "terminal dim", "terminal underline",
                                              "terminal reverse"};
    // Fore colour, then back colour, for the style of the same index in styleNames. Each of these
    // colours is also in consolePalette, so deriveAttrPalette finds a number for it: normal is
    // white, 15, on dark blue, 1. A start colour outside that palette would find no match there.
    static constexpr int styleColors[4][6] = {
        {255, 255, 255, 0, 0, 128}, {255, 255, 0, 0, 0, 128}, {255, 0, 0, 0, 0, 128}, {0, 0, 128, 192, 192, 192}};
    auto* styles = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* l = named<QLabel>(termappframe, QStringLiteral("termset"), QLatin1String(styleNames[i]));
        l->setProperty("index", i);
        l->setFont(termFont);
        l->setAlignment(Qt::AlignCenter);
        l->setMargin(2);
        setForeColor(l, QColor(styleColors[i][0], styleColors[i][1], styleColors[i][2]));
        setBackColor(l, QColor(styleColors[i][3], styleColors[i][4], styleColors[i][5]));
        termset[size_t(i)] = l;
        styles->addWidget(l, i / 2, i % 2);
    }
    ag->addLayout(styles);

    auto* rowsRow = new QHBoxLayout;
    txtrows = named<QLineEdit>(termappframe, QStringLiteral("txtrows"));
    txtrows->setMaximumWidth(60);
    PushButton1 = named<QPushButton>(termappframe, QStringLiteral("PushButton1"), QStringLiteral("Close"));
    rowsRow->addWidget(new QLabel(QStringLiteral("Terminal Rows:"), termappframe));
    rowsRow->addWidget(txtrows);
    rowsRow->addStretch();
    rowsRow->addWidget(PushButton1);
    ag->addLayout(rowsRow);
    // Hidden explicitly, because a child widget otherwise appears together with its form.
    termappframe->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(Showapp, 0, Qt::AlignRight);
    right->addWidget(defaultsPage);
    right->addWidget(termappframe);
    right->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);
    // The window takes the size its controls need, with the panel open or closed.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // What the controls do at once.
    for (QRadioButton* r : {ThemeTan, ThemeBlue, themewhite})
        connect(r, &QRadioButton::clicked, this, [this, r] { themeClicked(r); });
    for (QCheckBox* c : {historypane, findpane, chartpane, keypane, taskpane, shortpane})
        connect(c, &QCheckBox::stateChanged, this, [this] {
            // stateChanged also fires when code sets a box, not only on a click. Changes made
            // while storedWrites is not 0 are therefore not counted as the operator's.
            if (storedWrites == 0) paneschanged = 1;
        });
    // These use clicked, which setChecked does not raise, so setting a radio from code leaves
    // paneschanged alone. No storedWrites test is needed here.
    for (QRadioButton* r : {menudefault, finddefault, histdefault, chartdefault, keydefault, taskdefault})
        connect(r, &QRadioButton::clicked, this, [this, r](bool checked) {
            if (!checked) r->setChecked(true);  // a radio stays checked when clicked again
            paneschanged = 1;
        });
    connect(Showapp, &QPushButton::clicked, this, [this] { showAdvanced(true); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { showAdvanced(false); });
    connect(LoadSkin, &QPushButton::clicked, this, [this] { applyChosenSkin(); });
    // toggled fires for changes made by code as well, so setting this box from code removes or
    // applies a skin at once.
    connect(skinson, &QCheckBox::toggled, this, [this](bool off) { skinsOffChanged(off); });
    // A click changes only the text colour of the first terminal sample; its back colour and the
    // other three samples stay. The new colour is read from the sample when deriveAttrPalette
    // runs.
    for (int i = 0; i < 16; ++i)
        connect(termcolorset[size_t(i)], &QPushButton::clicked, this,
                [this, i] { setForeColor(termset[0], paletteColor(i)); });
    connect(yaroptok, &QPushButton::clicked, this, [this] { yaroptok_Click(); });
    connect(yarcancelsetting, &QPushButton::clicked, this, [this] { yarcancelsetting_Click(); });
}

// Restoring the check raises no clicked signal, so this handler does not call itself.
void yarsettings::themeClicked(QRadioButton* radio) {
    // The group lets code clear every radio, so Qt unchecks a clicked checked one: the
    // operator expects it to stay checked and the theme to apply again.
    if (!radio->isChecked()) radio->setChecked(true);
    applyTheme(radio);
}

// Loads the theme's skin and then copies its sample colours into the active boxes. A radio that
// belongs to no theme changes nothing.
void yarsettings::applyTheme(QRadioButton* radio) {
    const Theme* t = themeOf(*this, radio);
    if (!t) return;
    // The result is not used: when the skin cannot be loaded, the colours below are still copied.
    // The arrow binds tighter than the member pointer, so the row is read first and then applied
    // to AppState; a stored index of 3 picks the fourth path.
    loadAndApplySkin(skinAt(emul().*t->skinIndex));
    copyThemeSamples(*this, *t);
}

// Brings the active boxes in line with the checked radio without loading a skin, unlike
// applyTheme. With no theme checked they keep their colours.
void yarsettings::copyCheckedThemeColours() {
    for (const Theme& t : themes)
        if ((this->*t.radio)->isChecked()) copyThemeSamples(*this, t);
}

void yarsettings::applyChosenSkin() {
    // The row in the combo box is used directly as the index into skinpaths, so both lists must
    // keep the same order. With no row chosen the path is empty and the skin in use stays.
    const QString path = skinAt(skincombo->currentIndex());
    if (!path.isEmpty()) loadAndApplySkin(path);
}

void yarsettings::skinsOffChanged(bool off) {
    if (off) {
        // Removing the skin does not clear skinpath here. Turning skins on again goes by the row
        // chosen in the combo box, not by that path.
        kez().SkinFramework1->removeSkin();
        update();
        // Asked first so that only a data form that is already loaded gets repainted.
        if (dataformLoaded()) dataform().update();
    } else {
        applyChosenSkin();
    }
    // The box can also be changed from code while the form is hidden, and then the focus is left
    // alone.
    if (isVisible()) yaroptok->setFocus();
}

// The default panes and the Advanced panel share one place in the right column, so one is shown
// exactly when the other is hidden.
void yarsettings::showAdvanced(bool shown) {
    defaultsPage->setVisible(!shown);
    termappframe->setVisible(shown);
}

// Closes the Advanced panel, applies the checked theme, runs the steps and hides the form. The
// theme comes first so that the active boxes already hold its colours when yarSetup and dashSetup
// run. With no theme checked, the skin and those boxes stay as they are.
void yarsettings::yaroptok_Click() {
    termappframe->hide();
    defaultsPage->show();
    for (const Theme& t : themes)
        if ((this->*t.radio)->isChecked()) applyTheme(this->*t.radio);
    SettingsApplySteps& steps = settingsApplySteps();
    // Both bars go to the same side: the top when the box is checked, otherwise the bottom.
    const int position = toolbars->checkState() == Qt::Checked ? BarTop : BarBottom;
    steps.placeBar(2, position);
    steps.placeBar(1, position);
    steps.yarSetup();
    steps.dashSetup();
    // The dashboard is reset only after a pane option was changed, so an OK for colours alone
    // skips this step.
    if (paneschanged == 1) steps.dashReset();
    // The form is hidden and not deleted, because other code still reads its controls:
    // LoadMenuBars asks for showtopmenu and deriveAttrPalette for the terminal samples.
    hide();
}

// None of the OK steps run. What a control did at once, such as the skin loaded by a click on a
// theme, is not undone here.
void yarsettings::yarcancelsetting_Click() { hide(); }

// The table is made on the first call and shared from then on. Callers get a reference, so a step
// they replace stays replaced until resetSettingsApplySteps.
SettingsApplySteps& settingsApplySteps() {
    static SettingsApplySteps s = defaultSteps();
    return s;
}

void resetSettingsApplySteps() { settingsApplySteps() = defaultSteps(); }

// Builds the form on first use. It has no parent that would delete it, so it lives until
// unloadYarSettings, and a reference kept beyond that call is no longer valid.
yarsettings& yarSettings() {
    if (!instance()) instance() = new yarsettings;
    return *instance();
}

// Asks without building the form, which yarSettings() would do.
bool yarSettingsLoaded() { return !instance().isNull(); }

// Deleting is harmless when there is no form, and the QPointer becomes null by itself, so it needs
// no reset.
void unloadYarSettings() { delete instance().data(); }

namespace {
// The sixteen-colour console palette, by index.
constexpr std::array<std::array<int, 3>, 16> consolePalette = {{{0, 0, 0},
                                                                {0, 0, 128},
                                                                {0, 128, 0},
                                                                {0, 128, 128},
                                                                {128, 0, 0},
                                                                {128, 0, 128},
                                                                {128, 128, 0},
                                                                {192, 192, 192},
                                                                {128, 128, 128},
                                                                {0, 0, 255},
                                                                {0, 255, 0},
                                                                {0, 255, 255},
                                                                {255, 0, 0},
                                                                {255, 0, 255},
                                                                {255, 255, 0},
                                                                {255, 255, 255}}};
}  // namespace

// Turns the colours of the four terminal samples into console colour numbers. For each style the
// fore number goes into column 2 and the back number into column 1 of attrpalette; with the start
// colours, style 0 gets 15 and 1. It reads the form's widgets and so builds the form when there is
// none.
void deriveAttrPalette() {
    yarsettings& ys = yarSettings();
    auto& pal = emul().attrpalette;
    for (int i = 0; i < 4; ++i) {
        const QColor fore = foreColor(ys.termset[size_t(i)]);
        const QColor back = backColor(ys.termset[size_t(i)]);
        for (int k = 0; k < 16; ++k) {
            const QColor c(consolePalette[size_t(k)][0], consolePalette[size_t(k)][1], consolePalette[size_t(k)][2]);
            // A colour that is not among the sixteen matches nothing and leaves the earlier number
            // in place. The palette holds no colour twice, so at most one k is written.
            if (fore.rgb() == c.rgb()) pal[size_t(i)][2] = k;
        }
        // The back colour is searched on its own, so one of the two can find a match when the
        // other does not.
        for (int k = 0; k < 16; ++k) {
            const QColor c(consolePalette[size_t(k)][0], consolePalette[size_t(k)][1], consolePalette[size_t(k)][2]);
            if (back.rgb() == c.rgb()) pal[size_t(i)][1] = k;
        }
    }
}
