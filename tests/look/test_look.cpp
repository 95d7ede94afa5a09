// The program as a user sees it: Main against kezhost's GUI demo, its Wyse 60 demo and a
// host that switches back to the terminal (G0), each on an X server of its own at
// 1024x768, 1366x768 and 1920x1080. The work runs in a child of this test program
// (xvfb-run): keys go to whatever has the focus and clicks land at screen positions, as
// a user's do. On every screen the child checks what is shown (every pane with its title
// bar inside the main window, the application window inside its pane, the terminal's
// columns and rows, the focus, the connection state) and photographs the screen into
// tests/artifacts/look/ under the build folder.
#include "support/hostscenario.h"
#include "support/onscreen.h"

#include "app/startup.h"
#include "commandbar/fkeybar.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "dashboard/dashdata.h"
#include "dashboard/dashpanes.h"
#include "platform/chart/chart.h"
#include "platform/editbox/editbox.h"
#include "platform/reportlist/reportlist.h"
#include "interaction/hostgridmodel.h"
#include "link/session.h"
#include "platform/docking/dockmanager.h"
#include "platform/termctl/termwind.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "terminal/terminal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include "qorbin_sourcedir.h"

namespace {

constexpr const char* childVar = "QORBIN_LOOK_CHILD";  // the demo the child runs
constexpr const char* shotsVar = "QORBIN_LOOK_SHOTS";  // folder and name prefix of its photographs

// The findings of one run: a line for each check that failed, one for each step done.
class Look {
public:
    void fail(const QString& what) { lines << QStringLiteral("FAIL=") + step + QStringLiteral(": ") + what; }
    void check(bool ok, const QString& what) {
        if (!ok) fail(what);
    }
    void begin(const QString& name) {
        step = name;
        lines << QStringLiteral("STEP=") + name;
        writeChildFindings(lines);  // so far, should the run be cut short
    }
    void shot() {
        const QString path = qEnvironmentVariable(shotsVar) + step + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        // What the widgets show now, not the last frame the window system was sent.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->repaint();
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s || !s->grabWindow(0).save(path)) fail(QStringLiteral("no photograph ") + path);
    }
    // Fails the step and ends the run when pred does not come true.
    bool await(const std::function<bool()>& pred, const QString& what, int ms = 20000) {
        if (waitUntil(pred, ms)) return true;
        fail(QStringLiteral("gave up waiting: ") + what);
        return false;
    }
    QString step;
    QStringList lines;
};

Look look;
const QStringList* boxesShown = nullptr;  // every message box the program showed

EMULMAIN& e() { return emul(); }
Dataform& d() { return dataform(); }
TermWind* term() { return qobject_cast<TermWind*>(dataform().termwind); }

// The window's layout has settled: the sizing passes and pane layouts a change asked for
// have run.
void settle() {
    if (!layoutSettled(&kez())) look.fail(QStringLiteral("the window's layout keeps changing"));
}

void checkPaneControls(bool keyFigures);
void checkHostScreenTexts();

// The pane shown for id: open and the current tab of its group.
DockPane* shownPane(int id) {
    DockPane* p = findPane(id);
    if (!p || p->closed() || !p->isVisible()) return nullptr;
    return d().dockManager->currentTab(p) == p ? p : nullptr;
}

// Every pane shown lies inside the main window with its title bar, and its box below the
// title inside it; the frame lies on the screen.
void checkPanes(bool keyFigures = true) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    look.check(screen.contains(kez().frameGeometry()),
               QStringLiteral("the main window at %1,%2 %3x%4 is not on the screen")
                   .arg(kez().x()).arg(kez().y()).arg(kez().width()).arg(kez().height()));
    for (DockPane* p : d().dockManager->panes()) {
        if (p->closed() || !p->isVisible() || p->isFloating()) continue;
        if (d().dockManager->currentTab(p) != p) continue;
        const QString out = outsideOf(p, &kez());
        look.check(out.isEmpty(), out);
        if (QWidget* box = p->widget()) {
            look.check(box->y() > 0 && p->rect().contains(box->geometry()),
                       QStringLiteral("pane %1 \"%2\": its box at %3,%4 %5x%6 covers its title bar or leaves the pane %7x%8")
                           .arg(p->id()).arg(p->title()).arg(box->x()).arg(box->y()).arg(box->width()).arg(box->height())
                           .arg(p->width()).arg(p->height()));
        }
    }
    checkPaneControls(keyFigures);
}

// A shown pane's buttons show whole inside it, a group's tabs read whole, and the Key
// Indicators show their first two figures beside the names without scrolling, in a
// window of 1024 pixels and more (1366 for the figures); a smaller one gives the
// working pane its room first.
void checkPaneControls(bool keyFigures) {
    if (kez().width() < 1024) return;
    for (DockPane* p : d().dockManager->panes()) {
        if (p->closed() || !p->isVisible() || p->isFloating() || d().dockManager->currentTab(p) != p) continue;
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) {
            if (!onScreen(b) || b->text().trimmed().isEmpty()) continue;
            const QRect shown = shownPart(b);
            look.check(shown == b->rect(), QStringLiteral("pane %1 \"%2\": its button \"%3\" shows %4 of its %5 px")
                                               .arg(p->id()).arg(p->title(), b->text()).arg(shown.width()).arg(b->width()));
        }
    }
    for (QTabBar* bar : d().DockingPane1->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible()) continue;
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i) tabs << bar->tabText(i);
        look.check(bar->width() >= bar->sizeHint().width(), QStringLiteral("the tabs %1 have %2 of the %3 px they need")
                                                                  .arg(tabs.join(u'|')).arg(bar->width()).arg(bar->sizeHint().width()));
    }
    if (shownPane(ShortcutsPaneId)) {
        QScrollBar* across = d().dashcutlist->horizontalScrollBar();
        look.check(!across->isVisible(), QStringLiteral("the Shortcuts list scrolls across: %1 px of columns in a list %2 px wide")
                                              .arg(d().dashcutlist->header()->length()).arg(d().dashcutlist->viewport()->width()));
    }
    if (keyFigures && shownPane(KeysPaneId) && kez().width() >= 1366) {
        ReportList* keys = d().dashkeylist;
        QHeaderView* h = keys->header();
        const int third = keys->columnPosition(2);
        if (third >= 0 && !keys->isColumnHidden(third))
            look.check(h->sectionViewportPosition(third) + h->sectionSize(third) <= keys->viewport()->width(),
                       QStringLiteral("the Key Indicators' third column ends at %1 px in a list %2 px wide")
                           .arg(h->sectionViewportPosition(third) + h->sectionSize(third)).arg(keys->viewport()->width()));
    }
}

// The application window inside its pane.
void checkHostScreen() {
    DockPane* app = shownPane(AppPaneId);
    look.check(app != nullptr, QStringLiteral("the application pane is not shown"));
    if (!app) return;
    // The application window fills its pane; it is larger only at its smallest size,
    // when the pane scrolls instead.
    QWidget* shown = d().AppWind->parentWidget();  // the pane's scroll area's viewport
    const QString out = outsideOf(shown, app);
    look.check(out.isEmpty(), out);
    const QSize size = d().AppWind->size(), least = d().AppWind->minimumSize();
    look.check((size.width() <= shown->width() || size.width() == least.width()) &&
                   (size.height() <= shown->height() || size.height() == least.height()),
               QStringLiteral("the application window %1x%2 is larger than its pane's %3x%4 above its smallest size %5x%6")
                   .arg(size.width()).arg(size.height()).arg(shown->width()).arg(shown->height()).arg(least.width()).arg(least.height()));
    checkHostScreenTexts();
}

// The pixels a text control of the host screen gives its text across and down.
QSize textRoom(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        // QLineEdit keeps two pixels free at each side of its text, and a margin of a
        // quarter of its icon size before a button at its edge.
        int right = edit->width() - frame - 2;
        for (const QWidget* b : edit->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->isVisible() && b->x() > edit->width() / 2)
                right = qMin(right, b->x() - edit->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, edit) / 4);
        return {right - frame - 2, edit->height() - 2 * frame};
    }
    return w->contentsRect().size();
}

// Every text shown on the application window shows whole in its control, and no grid
// covers a text that is not its own.
void checkHostScreenTexts() {
    AppWindow* app = d().AppWind;
    QList<QWidget*> texts, grids;
    for (QWidget* w : app->findChildren<QWidget*>()) {
        if (!onScreen(w)) continue;
        bool inGrid = false;
        for (QWidget* p = w->parentWidget(); p && p != app; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p)) inGrid = true;
        if (inGrid) continue;
        if (qobject_cast<QAbstractItemView*>(w)) grids << w;
        else if (!shownText(w).trimmed().isEmpty()) texts << w;
    }
    for (QWidget* w : texts) {
        const QString text = shownText(w);
        const QFontMetricsF m(w->font());
        const QSize room = textRoom(w);
        look.check(m.horizontalAdvance(text) <= room.width() + 0.5 && m.height() <= room.height() + 1,
                   QStringLiteral("\"%1\" (%2) needs %3x%4 px at %5 points and has %6x%7")
                       .arg(text, w->objectName()).arg(m.horizontalAdvance(text)).arg(m.height()).arg(w->font().pointSizeF())
                       .arg(room.width()).arg(room.height()));
    }
    for (QWidget* g : grids) {
        // Its headings in the font of its cells (a header paints with its viewport's font).
        if (auto* table = qobject_cast<QTableView*>(g))
            for (QHeaderView* h : {table->horizontalHeader(), table->verticalHeader()})
                look.check(!h->isVisible() || h->viewport()->font() == g->font(),
                           QStringLiteral("the grid %1's %2 headings are at %3 points, its cells at %4")
                               .arg(g->objectName(), h->orientation() == Qt::Horizontal ? QStringLiteral("column") : QStringLiteral("row"))
                               .arg(h->viewport()->font().pointSizeF()).arg(g->font().pointSizeF()));
        const QRect grid(g->mapTo(app, QPoint(0, 0)), g->size());
        for (QWidget* w : texts) {
            const QRect r(w->mapTo(app, QPoint(0, 0)), w->size());
            look.check(!grid.intersects(r), QStringLiteral("the grid %1 at %2,%3 %4x%5 covers \"%6\" (%7) at %8,%9 %10x%11")
                                                 .arg(g->objectName()).arg(grid.x()).arg(grid.y()).arg(grid.width()).arg(grid.height())
                                                 .arg(shownText(w), w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        }
    }
}

// The terminal shows every column and row of the session and fills its pane.
void checkTerminal() {
    DockPane* pane = shownPane(TerminalPaneId);
    look.check(pane != nullptr, QStringLiteral("the terminal pane is not shown"));
    TermWind* t = term();
    if (!pane || !t) return;
    const QSize cells(t->Columns() * t->cellSize().width(), t->Rows() * t->cellSize().height());
    const QRect shown = shownPart(t);
    look.check(shown.width() >= cells.width() && shown.height() >= cells.height(),
               QStringLiteral("the terminal shows %1x%2 px of its %3x%4 columns and rows (%5x%6 px)")
                   .arg(shown.width()).arg(shown.height()).arg(t->Columns()).arg(t->Rows()).arg(cells.width()).arg(cells.height()));
    QWidget* box = d().termwindbox;
    const int band = box->height() - t->geometry().bottom() - 1;
    look.check(band <= t->cellSize().height() && t->width() >= box->width() - t->cellSize().width(),
               QStringLiteral("the terminal %1x%2 does not fill its pane's box %3x%4").arg(t->width()).arg(t->height())
                   .arg(box->width()).arg(box->height()));
}

void checkFocus(QWidget* expected) {
    look.check(QApplication::focusWidget() == expected,
               QStringLiteral("the focus is on %1, not %2").arg(focusName(), expected->objectName()));
}

// The host screen on show has been drawn: no drawing or redraw pending, the field asked for.
bool hostScreenDrawn() {
    return e().rendering == 0 && e().resizing == 0 && !d().resizetimer->isActive() && e().fieldpending == 1 &&
           e().lastanswered != e().fieldcounter && d().AppWind->isVisible();
}

// A text control on the application window showing text.
QWidget* shownOnHostScreen(const QString& text) {
    for (QWidget* w : d().AppWind->findChildren<QWidget*>())
        if (onScreen(w) && shownText(w).trimmed() == text) return w;
    return nullptr;
}

bool awaitScreen(const QString& text) {
    return look.await([&] { return hostScreenDrawn() && shownOnHostScreen(text); },
                      QStringLiteral("a host screen showing \"%1\"").arg(text));
}

// Types text and Enter into whatever has the focus.
void answer(const QString& text) {
    look.check(typeKeys(text) && pressKey(Qt::Key_Return), QStringLiteral("nothing has the focus to type \"%1\" into").arg(text));
}

void resizeFrame(QSize size) {
    kez().setGeometry(QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), size));
    // The window system's answer (a window with a larger minimum keeps that).
    waitUntil([size] { return kez().size() == size.expandedTo(kez().minimumSize()); }, 5000);
    settle();  // the application window resized, its redraw armed
}

void maximise() { resizeFrame(QGuiApplication::primaryScreen()->availableGeometry().size()); }

bool startProgram(const QString& profile) {
    boxesShown = &noteEveryPrompt();
    setCommandLine(profile);
    logo();
    return look.await([] { return mainRunCount() > 0 && dataformLoaded() && !logoLoaded(); }, QStringLiteral("the start-up"),
                      60000);
}

void logInAtTheTerminal() {
    look.begin(QStringLiteral("login"));
    if (!look.await([] { return GetTerm().contains("ENTER ACCOUNT NAME:"); }, QStringLiteral("the login prompt"))) return;
    settle();
    checkPanes();
    checkTerminal();
    checkFocus(d().termwind);
    look.check(!kez().windowTitle().contains(QLatin1String("Disconnected")),
               QStringLiteral("the title reads \"%1\" while connected").arg(kez().windowTitle()));
    look.shot();
    answer(QStringLiteral("DEMO"));
    look.await([] { return GetTerm().contains("OPERATOR CODE:"); }, QStringLiteral("the operator prompt"));
    answer(QStringLiteral("GUEST"));
}

// After the host dropped the link: the title and the status bar say so, and (at the
// terminal, where every key goes to the host) a key typed then is answered with a word.
void checkDisconnected(bool keyGetsAWord) {
    look.begin(QStringLiteral("disconnected"));
    if (!look.await([] { return checkstate(e().sessionnumber) == 0; }, QStringLiteral("the host to drop the link"))) return;
    look.await([] { return kez().windowTitle().contains(QLatin1String("Disconnected")) && kez().message().contains(QLatin1String("Disconnected")); },
               QStringLiteral("the title and status bar to say Disconnected"), 5000);
    look.check(kez().windowTitle().contains(QLatin1String("Disconnected")),
               QStringLiteral("the title reads \"%1\"").arg(kez().windowTitle()));
    look.check(kez().message().contains(QLatin1String("Disconnected")),
               QStringLiteral("the status bar reads \"%1\"").arg(kez().message()));
    if (keyGetsAWord) {
        const QString before = kez().message();
        typeKeys(QStringLiteral("x"));
        look.await([&] { return kez().message() != before; }, QStringLiteral("a word for a key typed without a link"), 5000);
    }
    look.shot();
}

// The host screen showing text, checked as the operator meets it (the panes, every text
// whole, the focus where the host asked for it) and photographed.
bool seeScreen(const QString& text, QWidget* focus) {
    if (!awaitScreen(text)) return false;
    checkPanes();
    checkHostScreen();
    checkFocus(focus);
    look.shot();
    return true;
}

void guiDemo() {
    logInAtTheTerminal();

    // The menu in the window the program chose for itself, then maximised.
    look.begin(QStringLiteral("menu"));
    if (!awaitScreen(QStringLiteral("KEZ DEMONSTRATION"))) return;
    settle();
    checkPanes();
    checkHostScreen();
    checkFocus(d().datainput);
    look.shot();
    look.begin(QStringLiteral("menu-maximised"));
    maximise();
    if (!seeScreen(QStringLiteral("KEZ DEMONSTRATION"), d().datainput)) return;

    look.begin(QStringLiteral("inquiry"));
    // A click into the host's field at its place on the screen, then the choice typed.
    QWidget* field = d().datainput;
    look.check(clickAt(field->mapToGlobal(field->rect().center())) && QApplication::focusWidget() == field,
               QStringLiteral("a click on the input field did not leave the focus there (%1)").arg(focusName()));
    answer(QStringLiteral("1"));
    if (!seeScreen(QStringLiteral("CUSTOMER INQUIRY"), d().datainput)) return;

    look.begin(QStringLiteral("customer-1001"));
    answer(QStringLiteral("1001"));
    if (!seeScreen(QStringLiteral("ACME HARDWARE LTD"), d().dateinput)) return;

    // A resize in the middle of the host screen: drawn again at the new size.
    look.begin(QStringLiteral("customer-1001-resized"));
    const QSize full = QGuiApplication::primaryScreen()->availableGeometry().size();
    resizeFrame(QSize(full.width() * 3 / 4, full.height() * 5 / 6));
    if (!seeScreen(QStringLiteral("ACME HARDWARE LTD"), d().dateinput)) return;
    maximise();
    if (!awaitScreen(QStringLiteral("ACME HARDWARE LTD"))) return;

    // The Since date left empty, then the next customer.
    look.begin(QStringLiteral("customer-1003"));
    answer(QString());
    look.await([] { return hostScreenDrawn() && d().datainput->isEnabled(); }, QStringLiteral("the customer field"));
    answer(QStringLiteral("1003"));
    if (!seeScreen(QStringLiteral("CORNER GARAGE"), d().dateinput)) return;

    // F8: the menu again.
    look.begin(QStringLiteral("menu-again"));
    look.check(pressKey(Qt::Key_F8), QStringLiteral("nothing has the focus for F8"));
    if (!seeScreen(QStringLiteral("KEZ DEMONSTRATION"), d().datainput)) return;

    // 2: the host's help message, the field asked for again.
    look.begin(QStringLiteral("menu-help"));
    answer(QStringLiteral("2"));
    look.await(hostScreenDrawn, QStringLiteral("the field after the message"));
    checkHostScreen();
    checkFocus(d().datainput);
    const QString help = QStringLiteral("1 inquiry, 3 to 5 lookups, 9 log off");
    look.check(shownOnHostScreen(help) != nullptr, QStringLiteral("the host's message is not shown"));
    look.shot();

    // The next choice: the message goes with the menu it answered.
    look.begin(QStringLiteral("inquiry-after-help"));
    answer(QStringLiteral("1"));
    if (!awaitScreen(QStringLiteral("CUSTOMER INQUIRY"))) return;
    checkHostScreen();
    look.check(shownOnHostScreen(help) == nullptr, QStringLiteral("the host's message stays on the inquiry"));
    look.shot();
    look.check(pressKey(Qt::Key_F8), QStringLiteral("nothing has the focus for F8"));
    if (!awaitScreen(QStringLiteral("KEZ DEMONSTRATION"))) return;

    // The Appearance window (the command Settings > Appearance runs): on the screen
    // below the menu bar, the theme the program shows checked.
    look.begin(QStringLiteral("appearance"));
    runOwnCommand(1057);
    yarsettings& appearance = yarSettings();
    if (look.await([&] { return appearance.isVisible(); }, QStringLiteral("the Appearance window"), 5000)) {
        settle();
        look.check(QGuiApplication::primaryScreen()->geometry().contains(appearance.frameGeometry()),
                   QStringLiteral("the Appearance window is not on the screen"));
        look.check(appearance.geometry().top() >= d().DockingPane1->mapToGlobal(QPoint(0, 0)).y(),
                   QStringLiteral("the Appearance window covers the menu bar"));
        look.check(appearance.ThemeTan->isChecked(), QStringLiteral("no colour theme is shown checked"));
        look.shot();
        // Cancel, then back into the host's field.
        QWidget* cancel = appearance.yarcancelsetting;
        look.check(clickAt(cancel->mapToGlobal(cancel->rect().center())) && !appearance.isVisible(),
                   QStringLiteral("Cancel did not close the Appearance window"));
        kez().activateWindow();  // the window system's part once the dialog is gone
        QWidget* field = d().datainput;
        look.await([&] { return QApplication::activeWindow() == &kez(); }, QStringLiteral("the main window to be active"), 5000);
        look.check(clickAt(field->mapToGlobal(field->rect().center())) && QApplication::focusWidget() == field,
                   QStringLiteral("a click on the input field did not leave the focus there (%1)").arg(focusName()));
    }

    // 9: the host logs off and closes the link.
    answer(QStringLiteral("9"));
    checkDisconnected(false);
}

void wyseDemo() {
    logInAtTheTerminal();
    look.begin(QStringLiteral("terminal-menu"));
    if (!look.await([] { return GetTerm().contains("1. CUSTOMER INQUIRY"); }, QStringLiteral("the demo's menu"))) return;
    settle();
    checkPanes();
    checkTerminal();
    checkFocus(d().termwind);
    look.shot();
    look.begin(QStringLiteral("terminal-menu-maximised"));
    maximise();
    checkPanes();
    checkTerminal();
    look.shot();
    look.begin(QStringLiteral("terminal-customer"));
    answer(QStringLiteral("1"));
    look.await([] { return GetTerm().contains("CUSTOMER NO:"); }, QStringLiteral("the inquiry"));
    answer(QStringLiteral("1001"));
    look.await([] { return GetTerm().contains("ACME HARDWARE LTD"); }, QStringLiteral("customer 1001"));
    settle();
    checkPanes();
    checkTerminal();
    look.shot();
    look.begin(QStringLiteral("terminal-resized"));
    const QSize full = QGuiApplication::primaryScreen()->availableGeometry().size();
    resizeFrame(QSize(full.width() * 3 / 4, full.height() * 5 / 6));
    checkPanes();
    checkTerminal();
    look.shot();
    maximise();
    // F8 twice: back to the menu, then the demo logs off and closes the link.
    pressKey(Qt::Key_F8);
    look.await([] { return GetTerm().contains("1. CUSTOMER INQUIRY"); }, QStringLiteral("the menu again"));
    pressKey(Qt::Key_F8);
    checkDisconnected(true);
}

// A click on the menu pane's entry whose text holds text.
bool clickMenuEntry(const QString& text) {
    ReportList* menu = d().dashmenu;
    for (int r = 0; r < menu->rowCount(); ++r)
        for (const ReportColumn& c : menu->reportModel()->columns)
            if (!menu->isColumnHidden(menu->columnPosition(c.itemIndex)) &&
                menu->text(r, c.itemIndex).contains(text, Qt::CaseInsensitive)) {
                const QRect cell = menu->cellRect(r, c.itemIndex);
                if (clickAt(menu->viewport()->mapToGlobal(cell.center()))) return true;
                look.fail(QStringLiteral("nothing under the menu entry \"%1\"").arg(text));
                return false;
            }
    look.fail(QStringLiteral("no entry \"%1\" in the menu pane").arg(text));
    return false;
}

// The menu is in its pane again, asking for a choice, and the keys go to the pane's box.
bool awaitMenuPane() {
    if (!look.await([] { return e().MENUSON && e().fieldpending == 1 && shownPane(MenuPaneId) && d().dashmenu->rowCount() > 0; },
                    QStringLiteral("the menu in its pane")))
        return false;
    look.await([] { return QApplication::focusWidget() == d().dashinput; }, QStringLiteral("the focus in the menu pane's box"), 5000);
    settle();
    return true;
}

// The dashboard demo: the menu in its pane with both charts, a choice typed and F8 back,
// the first chart, the product lookup opened with a click on its menu entry, then F8
// and a click on "Log off".
void dashboardDemo() {
    logInAtTheTerminal();
    look.begin(QStringLiteral("dashboard"));
    maximise();
    if (!look.await([] { return e().MENUSON && d().dashmenu->rowCount() > 0 && dash::axisChart(1)->seriesCount() > 0 &&
                                dash::pieChart(2)->sliceCount() > 0; },
                    QStringLiteral("the menu pane and both charts")))
        return;
    if (!awaitMenuPane()) return;
    checkPanes();
    checkFocus(d().dashinput);
    look.shot();

    // 1 typed: the inquiry, its field taking the keys; F8 brings the menu back to its pane.
    look.begin(QStringLiteral("dashboard-inquiry"));
    answer(QStringLiteral("1"));
    if (!seeScreen(QStringLiteral("CUSTOMER INQUIRY"), d().datainput)) return;
    look.begin(QStringLiteral("dashboard-menu-again"));
    look.check(pressKey(Qt::Key_F8), QStringLiteral("nothing has the focus for F8"));
    if (!awaitMenuPane()) return;
    look.check(!shownPane(AppPaneId), QStringLiteral("the application pane is still shown"));
    checkPanes();
    checkFocus(d().dashinput);
    look.shot();

    // The first chart, by its button on the Charts pane's bar.
    look.begin(QStringLiteral("dashboard-chart-one"));
    QAbstractButton* one = nullptr;
    if (DockPane* charts = shownPane(e().dockchartsid))
        for (QAbstractButton* b : charts->findChildren<QAbstractButton*>())
            if (onScreen(b) && b->text() == QLatin1String("Chart One")) one = b;
    look.check(one != nullptr, QStringLiteral("no Chart One button on the Charts pane"));
    if (one) {
        clickAt(one->mapToGlobal(one->rect().center()));
        settle();
        checkPanes();
        look.shot();
    }

    look.begin(QStringLiteral("product-lookup"));
    if (!clickMenuEntry(QStringLiteral("Product lookup"))) return;
    if (!look.await([] { return shownPane(ProdPaneId) && d().prodgrid->rowCount() > 0; }, QStringLiteral("the product lookup")))
        return;
    settle();
    // The lookup takes the room the Key Indicators' figures had: they scroll here.
    checkPanes(false);
    look.shot();

    // F8 from the lookup's field, then a click on "Log off": the host logs off and closes
    // the link.
    look.begin(QStringLiteral("dashboard-log-off"));
    look.check(pressKey(Qt::Key_F8), QStringLiteral("nothing has the focus for F8"));
    if (!awaitMenuPane()) return;
    checkFocus(d().dashinput);
    look.shot();
    if (!clickMenuEntry(QStringLiteral("Log off"))) return;
    checkDisconnected(false);
}

void hostSwitchesToTheTerminal() {
    look.begin(QStringLiteral("g0-host-screen"));
    maximise();
    if (!seeScreen(QStringLiteral("A SCREEN BEFORE TERMINAL"), d().datainput)) return;
    answer(QStringLiteral("1"));
    look.begin(QStringLiteral("g0-terminal"));
    if (!look.await([] { return GetTerm().contains("R24 "); }, QStringLiteral("the terminal screen after G0"))) return;
    settle();
    look.check(applicationPaneHidden(), QStringLiteral("the application pane is still open after G0"));
    look.check(shownPane(TerminalPaneId) != nullptr, QStringLiteral("the terminal pane is not shown after G0"));
    look.check(term() && term()->Columns() == 80, QStringLiteral("the terminal is not at 80 columns"));
    checkPanes();
    checkTerminal();
    checkFocus(d().termwind);
    look.shot();
    typeKeys(QStringLiteral("X"));
    checkDisconnected(true);
}

int runChild(const QString& demo) {
    look.begin(QStringLiteral("start"));
    if (startProgram(QStringLiteral("look"))) {
        if (demo == QLatin1String("gui")) guiDemo();
        else if (demo == QLatin1String("wyse")) wyseDemo();
        else if (demo == QLatin1String("dashboard")) dashboardDemo();
        else hostSwitchesToTheTerminal();
    }
    if (boxesShown && !boxesShown->isEmpty())
        look.lines << QStringLiteral("PROMPTS=") + boxesShown->join(QStringLiteral(" | ")).replace(u'\n', u' ');
    look.lines << QStringLiteral("END=") + look.step;
    writeChildFindings(look.lines);
    return 0;
}

const auto* childRun = runAsChildWhen(childVar, runChild);

struct Case {
    const char* demo;
    const char* size;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.demo << " demo at " << c.size; }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.demo) + "_" + QString::fromLatin1(info.param.size).replace(u'x', u'_').toStdString();
}

}  // namespace

class LookAtTheProgram : public QorbinTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LookAtTheProgram, EveryScreenWholeInsideItsPaneWithTheFocusWhereTheHostAsks) {
    if (const QString tool = missingXvfbTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed: the program cannot be looked at";
    const Case c = GetParam();
    const QString demo = QLatin1String(c.demo);
    KezHostProcess host;
    QStringList args;
    if (demo == QLatin1String("g0"))
        args << QStringLiteral("--scenario") << QStringLiteral(QORBIN_SOURCE_DIR "/tests/look/g0_scenario.txt") << QStringLiteral("--once");
    else
        args << QStringLiteral("--demo") << (demo == QLatin1String("wyse") ? QString() : demo) << QStringLiteral("--login")
             << QStringLiteral("NONE");
    args.removeAll(QString());
    ASSERT_TRUE(host.start(args)) << host.error().toStdString();
    if (demo == QLatin1String("g0"))
        writeProfile(QStringLiteral("look"), {{"HOSTNAME", QStringLiteral("127.0.0.1")}, {"HostPort", host.port(QStringLiteral("telnet"))},
                                              {"Account", QStringLiteral("KEZ")},       {"Operator", QStringLiteral("OP1")},
                                              {"OperatorPass", QStringLiteral("x")},     {"username", QStringLiteral("demo")},
                                              {"password", QStringLiteral("demo")},     {"ODBCUser", QStringLiteral("kez")},
                                              {"ODBCPassword", QStringLiteral("kezpw")}, {"Login", QStringLiteral("UNIX")},
                                              {"showlogin", 0},                          {"DashDefault", 1},
                                              {"sendkeepalives", 0}});
    else
        writeProfile(QStringLiteral("look"), {{"HOSTNAME", QStringLiteral("127.0.0.1")}, {"HostPort", host.port(QStringLiteral("telnet"))},
                                              {"HostProtocol", QStringLiteral("Telnet")}, {"Login", QStringLiteral("NONE")},
                                              {"DashDefault", demo == QLatin1String("wyse") ? 0 : 1},
                                              {"Account", QStringLiteral("KEZ")},
                                              {"Operator", demo == QLatin1String("dashboard") ? QStringLiteral("DEMO") : QStringLiteral("OP1")},
                                              {"ODBCUser", QStringLiteral("kez")},       {"ODBCPassword", QStringLiteral("kezpw")},
                                              {"sendkeepalives", 0}});

    const ProgramHome home(tmp->path());
    const QString tag = demo + u'-' + QLatin1String(c.size);
    const QString findings = QDir(tmp->path()).filePath(tag + QStringLiteral(".txt"));
    const QString shots = artifactPath(QStringLiteral("look/")) + tag + u'-';
    QProcessEnvironment env = programEnvironment(home, configDir(), host);
    env.insert(QLatin1String(childVar), demo);
    env.insert(QLatin1String(childFindingsVar), findings);
    env.insert(QLatin1String(shotsVar), shots);
    const XvfbRun run = runUnderXvfb(env, {}, QLatin1String(c.size), 200);

    QFile f(findings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the child wrote no findings:\n" << run.output.toStdString();
    QStringList steps;
    QString end;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("FAIL="))) ADD_FAILURE() << line.mid(5).toStdString();
        if (line.startsWith(QLatin1String("PROMPTS="))) ADD_FAILURE() << "boxes shown: " << line.mid(8).toStdString();
        if (line.startsWith(QLatin1String("STEP="))) steps << line.mid(5);
        if (line.startsWith(QLatin1String("END="))) end = line.mid(4);
    }
    EXPECT_EQ(end, QStringLiteral("disconnected")) << "the run ended early; steps: " << steps.join(u' ').toStdString() << "\n"
                         << host.events().join(u'\n').toStdString();
    if (HasFailure()) std::fprintf(stderr, "the program's output:\n%s\n", run.output.right(6000).constData());
}

INSTANTIATE_TEST_SUITE_P(Demos, LookAtTheProgram,
                         ::testing::Values(Case{"gui", "1024x768"}, Case{"gui", "1366x768"}, Case{"gui", "1920x1080"},
                                           Case{"wyse", "1024x768"}, Case{"wyse", "1366x768"}, Case{"wyse", "1920x1080"},
                                           Case{"g0", "1024x768"}, Case{"g0", "1366x768"}, Case{"g0", "1920x1080"},
                                           Case{"dashboard", "1600x1000"}),
                         caseName);
