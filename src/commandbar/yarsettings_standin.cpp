// Minimal stand-in of the settings form: the named controls with the values they have
// when the window is created, no behaviour yet.
#include "commandbar/yarsettings.h"

#include "app/controls.h"
#include "commandbar/widgetcolors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
#include <type_traits>
#include <vector>

namespace {
// Builds the settings window in code and keeps one shared copy of it in a QPointer. yarSettings
// makes the window on first call, yarSettingsLoaded asks for it without making it, and
// unloadYarSettings deletes it, after which the QPointer reads null and the next call starts
// afresh. The constructor creates the controls, gives them their starting text and colours, fills
// the three indexed arrays and arranges the whole in two columns. Other code then reads colours
// and fonts straight from these controls, so the values set here are data as well as looks.
QPointer<yarsettings>& instance() {
    static QPointer<yarsettings> p;
    return p;
}

// The size goes through setPointSizeF because setPointSize takes an int and would lose the quarter
// point.
QFont arial(bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    // Setting the weight even for false matters: an attribute left unset on a QFont is inherited
    // from the parent widget, and the form's own font is bold.
    f.setBold(bold);
    return f;
}

// The name doubles as the label's first text, so a caller that wants other wording calls setText
// afterwards, as ActiveAppcolor does. The text colour is read from the application palette once,
// at creation.
QLabel* sample(QWidget* parent, const QString& name, QColor back, const QFont& font) {
    QLabel* l = named<QLabel>(parent, name, name);
    setBackColor(l, back);
    setForeColor(l, QApplication::palette().color(QPalette::ButtonText));
    l->setFont(font);
    return l;
}
}  // namespace

// Each group box or frame is made before the controls inside it, because those take it as their
// parent and are deleted with it. Callers may use the header's control pointers and array entries
// as soon as this returns.
yarsettings::yarsettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("yarsettings"));
    // This local font is used again for ActiveDashcolor below, so a change here alters that sample
    // as well as the form.
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSizeF(8.25);
    formFont.setBold(true);
    setFont(formFont);
    move(0, 0);

    // The column has no parent yet; the horizontal layout made at the end adopts it. The controls
    // are given their parents explicitly, so their ownership doesn't depend on the layouts.
    auto* left = new QVBoxLayout;
    choosecolorframe = named<QGroupBox>(this, QStringLiteral("choosecolorframe"));
    choosecolorframe->setTitle(QStringLiteral("Choose Color Theme"));
    auto* tl = new QHBoxLayout(choosecolorframe);
    ThemeTan = named<QRadioButton>(choosecolorframe, QStringLiteral("ThemeTan"), QStringLiteral("Tan"));
    ThemeBlue = named<QRadioButton>(choosecolorframe, QStringLiteral("ThemeBlue"), QStringLiteral("Blue"));
    themewhite = named<QRadioButton>(choosecolorframe, QStringLiteral("themewhite"), QStringLiteral("Gray"));
    // Checking one theme unchecks the other two. None is checked here, so a reader must allow for
    // a group with no choice until the stored settings or the operator set one.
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

    menupaneframe = named<QGroupBox>(this, QStringLiteral("menupaneframe"));
    menupaneframe->setTitle(QStringLiteral("Default Pane in Menu Group"));
    auto* ml = new QHBoxLayout(menupaneframe);
    menudefault = named<QRadioButton>(menupaneframe, QStringLiteral("menudefault"), QStringLiteral("Menu"));
    finddefault = named<QRadioButton>(menupaneframe, QStringLiteral("finddefault"), QStringLiteral("Find"));
    histdefault = named<QRadioButton>(menupaneframe, QStringLiteral("histdefault"), QStringLiteral("History"));
    exclusive({menudefault, finddefault, histdefault});
    for (auto* r : {menudefault, finddefault, histdefault}) ml->addWidget(r);
    left->addWidget(menupaneframe);

    chartpaneframe = named<QGroupBox>(this, QStringLiteral("chartpaneframe"));
    chartpaneframe->setTitle(QStringLiteral("Default Pane in Kez Group"));
    auto* cl = new QHBoxLayout(chartpaneframe);
    chartdefault = named<QRadioButton>(chartpaneframe, QStringLiteral("chartdefault"), QStringLiteral("Charts"));
    keydefault = named<QRadioButton>(chartpaneframe, QStringLiteral("keydefault"), QStringLiteral("Key Indicators"));
    taskdefault = named<QRadioButton>(chartpaneframe, QStringLiteral("taskdefault"), QStringLiteral("Tasks"));
    exclusive({chartdefault, keydefault, taskdefault});
    for (auto* r : {chartdefault, keydefault, taskdefault}) cl->addWidget(r);
    left->addWidget(chartpaneframe);

    yaroptok = named<QPushButton>(this, QStringLiteral("yaroptok"), QStringLiteral("OK"));
    yarcancelsetting = named<QPushButton>(this, QStringLiteral("yarcancelsetting"), QStringLiteral("Cancel"));
    auto* bl = new QHBoxLayout;
    bl->addWidget(yaroptok);
    bl->addWidget(yarcancelsetting);
    left->addLayout(bl);

    // Made here but placed at the top of the right column further down, above the panel.
    Showapp = named<QPushButton>(this, QStringLiteral("Showapp"), QStringLiteral("Advanced"));

    // The "Advanced" panel, hidden at first.
    termappframe = named<QFrame>(this, QStringLiteral("termappframe"));
    // The grid has four main columns. Row 0 holds the skin controls, rows 1 to 3 the theme
    // samples, 4 and 5 the active colours, 6 the highlight box, 7 the palette box, 8 the terminal
    // styles and 9 the row count. Adding a row in between means shifting the fixed numbers below
    // it.
    auto* ag = new QGridLayout(termappframe);
    skincombo = named<QComboBox>(termappframe, QStringLiteral("skincombo"));
    LoadSkin = named<QPushButton>(termappframe, QStringLiteral("LoadSkin"), QStringLiteral("Apply Skin"));
    skinson = named<QCheckBox>(termappframe, QStringLiteral("skinson"), QStringLiteral("Turn Skins Off"));
    ag->addWidget(new QLabel(QStringLiteral("Select Skin:"), termappframe), 0, 0);
    ag->addWidget(skincombo, 0, 1);
    ag->addWidget(LoadSkin, 0, 2);
    ag->addWidget(skinson, 0, 3);

    const QFont themeFont = arial(true);
    const QColor white(255, 255, 255);
    // Each theme has four samples in the order app, app alternate, dash, dash alternate. The
    // placing loop relies on that order to give each theme a grid row of its own.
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
    int col = 0;
    // Index 5, appcolorbluealt, goes to row 1 + 5 / 4 = 2 and column 5 % 4 = 1. The comma keeps
    // the placing and the increment in one statement; split without braces, the increment would
    // fall outside the loop and all the samples would share one cell.
    for (auto* s : {appcolortan, appcolortanalt, dashcolortan, dashcolortanalt, appcolorblue, appcolorbluealt,
                    dashcolorblue, dashcolorbluealt, appcolorwhite, appcolorwhitealt, dashcolorwhite,
                    dashcolorwhitealt})
        ag->addWidget(s, 1 + col / 4, col % 4), ++col;

    // commandI copies this label's point size, weight, slant and both colours to the captions of
    // the query dialog, so a change here shows there too.
    ActiveAppcolor = sample(termappframe, QStringLiteral("ActiveAppcolor"), QColor(232, 225, 191), arial(false));
    ActiveAppcolor->setText(QStringLiteral("activeappcolor"));
    activeappcoloralt = sample(termappframe, QStringLiteral("activeappcoloralt"), white, arial(false));
    ActiveDashcolor = sample(termappframe, QStringLiteral("ActiveDashcolor"), QColor(232, 225, 191), formFont);
    ActiveDashcolor->setText(QStringLiteral("activedashcolor"));
    ActiveDashcoloralt = sample(termappframe, QStringLiteral("ActiveDashcoloralt"), white, arial(true));
    yardatainput = sample(termappframe, QStringLiteral("yardatainput"), QColor(255, 255, 128), arial(true));
    yardatainput->setText(QStringLiteral("datainput"));
    disabledappcolor = sample(termappframe, QStringLiteral("disabledappcolor"), QColor(223, 223, 223), arial(true));
    // The counter stands at 12 after the first loop. Without the reset these samples would start
    // at row 4 + 12 / 4 = 7, on top of the palette box; with it four go to row 4 and two to row 5.
    col = 0;
    for (auto* s : {ActiveDashcolor, ActiveDashcoloralt, ActiveAppcolor, activeappcoloralt, yardatainput,
                    disabledappcolor})
        ag->addWidget(s, 4 + col / 4, col % 4), ++col;

    highliteframe = named<QGroupBox>(termappframe, QStringLiteral("highliteframe"));
    highliteframe->setTitle(QStringLiteral("Kez Highlite Colors"));
    auto* hl = new QGridLayout(highliteframe);
    // Each row is the text colour's red, green and blue followed by the background's, so the first
    // button is white on 255, 0, 0. A row's position is its highlight number less one.
    static constexpr int hi[20][6] = {
        {255, 255, 255, 255, 0, 0},   {255, 255, 255, 0, 0, 255},   {0, 0, 0, 255, 255, 0},
        {0, 0, 0, 255, 255, 255},     {255, 255, 255, 0, 0, 0},     {0, 0, 0, 255, 128, 0},
        {0, 0, 0, 0, 255, 0},         {0, 0, 0, 255, 0, 255},       {255, 255, 255, 128, 64, 0},
        {0, 0, 0, 192, 192, 255},     {0, 0, 0, 255, 192, 192},     {0, 0, 0, 0, 255, 255},
        {0, 0, 0, 255, 255, 192},     {0, 0, 0, 192, 192, 192},     {255, 255, 255, 64, 64, 64},
        {0, 0, 0, 255, 224, 192},     {255, 255, 255, 0, 128, 0},   {255, 255, 255, 0, 0, 128},
        {255, 255, 255, 64, 0, 64},   {255, 255, 255, 128, 0, 128}};
    for (int i = 0; i < 20; ++i) {
        auto* b = named<QPushButton>(highliteframe, QStringLiteral("highlite"), QStringLiteral("Highlite %1").arg(i + 1));
        // The twenty buttons share one object name, so a handler or a search by name can't tell
        // them apart; this property can. It counts from 0 while the caption counts from 1: index 7
        // reads "Highlite 8" and sits in row 1, column 2.
        b->setProperty("index", i);
        setForeColor(b, QColor(hi[i][0], hi[i][1], hi[i][2]));
        setBackColor(b, QColor(hi[i][3], hi[i][4], hi[i][5]));
        highlite[size_t(i)] = b;
        hl->addWidget(b, i / 5, i % 5);
    }
    // Spans the grid's four columns, so the box's own five-column grid doesn't have to line up
    // with them.
    ag->addWidget(highliteframe, 6, 0, 1, 4);

    GroupBox1 = named<QGroupBox>(termappframe, QStringLiteral("GroupBox1"));
    GroupBox1->setTitle(QStringLiteral("Kez Terminal Colors"));
    auto* gl = new QGridLayout(GroupBox1);
    // The order is that of Windows console attributes: 1 adds blue, 2 green, 4 red and 8
    // brightness. Entry 12 is 8 + 4, bright red, 255, 0, 0. Reordering the rows would give the
    // buttons' index property another meaning.
    static constexpr int pal[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                       {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                       {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                       {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    // The buttons carry no caption, only a background. They fall into two rows of eight, the dark
    // half above the bright: index 9 lands in row 9 / 8 = 1, column 9 % 8 = 1.
    for (int i = 0; i < 16; ++i) {
        auto* b = named<QPushButton>(GroupBox1, QStringLiteral("termcolorset"));
        b->setProperty("index", i);
        setBackColor(b, QColor(pal[i][0], pal[i][1], pal[i][2]));
        termcolorset[size_t(i)] = b;
        gl->addWidget(b, i / 8, i % 8);
    }
    ag->addWidget(GroupBox1, 7, 0, 1, 4);

    QFont termFont(QStringLiteral("Terminal"));
    termFont.setPointSizeF(13.5);
    // Stated outright for the same reason as in arial: left unset, the weight would come from the
    // bold form font.
    termFont.setBold(false);
    termFont.setItalic(false);
    static const char* const styleNames[4] = {"terminal normal", "terminal dim", "terminal underline",
                                              "terminal reverse"};
    // Text colour first, then background. Each of these colours also occurs in pal, normal being
    // entry 15 on entry 1, so deriveAttrPalette can find an index for it; a colour outside the
    // sixteen would leave that palette entry as it was.
    static constexpr int styleColors[4][6] = {
        {255, 255, 255, 0, 0, 128}, {255, 255, 0, 0, 0, 128}, {255, 0, 0, 0, 0, 128}, {0, 0, 128, 192, 192, 192}};
    for (int i = 0; i < 4; ++i) {
        auto* l = named<QLabel>(termappframe, QStringLiteral("termset"), QLatin1String(styleNames[i]));
        l->setProperty("index", i);
        l->setFont(termFont);
        setForeColor(l, QColor(styleColors[i][0], styleColors[i][1], styleColors[i][2]));
        setBackColor(l, QColor(styleColors[i][3], styleColors[i][4], styleColors[i][5]));
        termset[size_t(i)] = l;
        // Four styles fill the four columns of row 8 exactly; a fifth would widen the grid.
        ag->addWidget(l, 8, i);
    }
    txtrows = named<QLineEdit>(termappframe, QStringLiteral("txtrows"));
    PushButton1 = named<QPushButton>(termappframe, QStringLiteral("PushButton1"), QStringLiteral("Close"));
    ag->addWidget(new QLabel(QStringLiteral("Terminal Rows:"), termappframe), 9, 0);
    ag->addWidget(txtrows, 9, 1);
    ag->addWidget(PushButton1, 9, 3);
    // An explicit hide is needed because showing the form shows its children too, except those
    // hidden by such a call.
    termappframe->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(Showapp, 0, Qt::AlignRight);
    right->addWidget(termappframe);
    // The stretch takes up the spare height, so the button stays at the top while the panel is
    // hidden.
    right->addStretch();
    // Giving the form as parent installs this layout on it; the two columns take effect once they
    // are added here.
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);
}

// The window has no parent, so nothing else deletes it, and a QApplication must exist before the
// first call. The reference holds until unloadYarSettings.
yarsettings& yarSettings() {
    if (!instance()) instance() = new yarsettings;
    return *instance();
}

// Lets a caller test for the window without the side effect of creating it.
bool yarSettingsLoaded() { return !instance().isNull(); }

// Harmless when there is no window, since deleting null does nothing. References obtained earlier
// dangle afterwards, so callers must fetch the form again.
void unloadYarSettings() { delete instance().data(); }
