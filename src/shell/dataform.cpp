/*
 * Builds the data window, loads it from the stored settings and keeps it fitted to the frame
 * around it. dataform() makes the window on first use, places it in a child window of the frame
 * and runs Form_Load on it. By then the constructor's buildDesign has made the widgets, control
 * pools and connections that Form_Load fills in numbered steps, sharing session values through
 * emul(). Form_Load sets loaded near its end; from then on a resize queues one sizing pass through
 * the event loop. The scanner list arrives separately, from a search started during the load.
 */
#include "shell/dataform.h"

#include "commandbar/commandchecks.h"
#include "commandbar/loadmenubars.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "commands/scanbox.h"
#include "commands/wordprocessor.h"
#include "core/apperror.h"
#include "core/configvalues.h"
#include "core/controls.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/hooks.h"
#include "core/settings.h"
#include "core/timinglog.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashboard.h"
#include "hostdb/hostdb.h"
#include "interaction/clickreports.h"
#include "interaction/fieldkeys.h"
#include "interaction/hostgridmodel.h"
#include "lookups/lookupbars.h"
#include "platform/commandbars/commandbars.h"
#include "platform/docking/dockmanager.h"
#include "platform/editbox/editbox.h"
#include "platform/reportlist/reportlist.h"
#include "platform/scanner/scanner.h"
#include "platform/spell/spellchecker.h"
#include "platform/termctl/termwind.h"
#include "screen/forms.h"
#include "shell/barlayouts.h"
#include "shell/kez.h"
#include "shell/sqllogpane.h"
#include "terminal/termwind.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QListWidget>
#include <QPainter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The QPointer turns null by itself when the window is destroyed, so dataformLoaded() then answers
// false and the next dataform() builds a new window instead of returning a dangling reference.
QPointer<Dataform>& instance() {
    static QPointer<Dataform> p;
    return p;
}

QWidget* pictureBox(QWidget* parent, const char* name) {
    auto* w = named<QWidget>(parent, name);
    w->hide();
    return w;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named<QPushButton>(parent, name);
    b->setText(caption);
    return b;
}

QTimer* timer(QObject* parent, const char* name, int interval) {
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    setTimerInterval(t, interval);
    return t;
}

// A setting read as a whole number; text that is no number is a type mismatch.
int wholeNumber(const QString& text) {
    if (!IsNumeric(text)) throw AppError(13);
    return CIntChecked(Val(text));
}

// Empty text counts as missing and gives the fallback. A stored "0" is not empty, so a pane
// switched off stays off even where the fallback is "1".
QString settingOr(const char* name, const char* missing) {
    const QString v = ReadConfigValue(QLatin1String(name)).toString();
    return v.isEmpty() ? QLatin1String(missing) : v;
}

// A control's height in rows of the application window.
void setRowHeight(QWidget* w, double rows) {
    // The rectangle is read back first so that position and width survive; the height alone is
    // replaced.
    QRectF r = cellGeometry(w);
    r.setHeight(rows);
    setCellGeometry(w, r);
}

// The small pictures of the host screens' buttons: 0 the link button's arrow, 1 and 2
// the image buttons' camera and picture.
QIcon buttonPicture(int which) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == 0) {
        p.setPen(QPen(QColor(0, 0, 160), 2));
        p.drawLine(3, 8, 12, 8);
        p.drawLine(9, 4, 13, 8);
        p.drawLine(9, 12, 13, 8);
    } else if (which == 1) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(80, 80, 80));
        p.drawRoundedRect(1, 5, 14, 9, 2, 2);
        p.drawRect(5, 3, 5, 2);
        p.setBrush(QColor(160, 200, 255));
        p.drawEllipse(QPointF(8, 9.5), 3, 3);
    } else {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 230, 255));
        p.drawRect(1, 2, 14, 12);
        p.setBrush(QColor(60, 150, 60));
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 7), QPoint(11, 13)}));
        p.setBrush(QColor(240, 200, 0));
        p.drawEllipse(QPointF(11.5, 5.5), 1.8, 1.8);
    }
    return QIcon(pm);
}

}  // namespace

// Held in a replaceable function object, so another source of the button state can be put in its
// place. The default reports the state Qt knows from the events it has handled so far.
std::function<bool()> Dataform::leftButtonDown = [] { return bool(QGuiApplication::mouseButtons() & Qt::LeftButton); };

double widthTwips(const QWidget* w) { return pixelsToTwips(w->width()); }
double heightTwips(const QWidget* w) { return pixelsToTwips(w->height()); }

// ---------------------------------------------------------------- AppWindow

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AppWind"));
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
}

void AppWindow::setScaleWidth(double w) { scaleW = w; }
void AppWindow::setScaleHeight(double h) { scaleH = h; }
// Stores the scale and nothing more: no signal and no repaint. Children placed by the old scale
// stay where they are until something places them again.
void AppWindow::setUserScale(double columns, double rows) {
    scaleW = columns;
    scaleH = rows;
}
// Pixels per unit, worked out from the current width at each call, so a resize needs no
// bookkeeping. With 800 pixels and a scale of 80 columns a column is 10 pixels; a scale not yet
// set gives 0 instead of a division by zero.
double AppWindow::unitX() const { return scaleW > 0 ? width() / scaleW : 0; }
double AppWindow::unitY() const { return scaleH > 0 ? height() / scaleH : 0; }
// Rounds to the nearest pixel: at 10 pixels a column, 2.5 columns give 25. While no scale is set
// the result is 0 for whatever units come in.
int AppWindow::toPixelsX(double units) const { return int(std::lround(units * unitX())); }
int AppWindow::toPixelsY(double units) const { return int(std::lround(units * unitY())); }
double AppWindow::widthInUnits() const { return scaleW; }

void AppWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Q_EMIT resized();
}

void AppWindow::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    Q_EMIT focused();
}

// ---------------------------------------------------------------- instance

namespace {

// The command bars draw their controls anew as controls are added, and hand the
// replaced ones to deleteLater. Start-up is still under way when the window has loaded
// and does not return to the event loop for a long time: the replaced controls (a
// thousand and more) would live on, and take the skin, until it does. They go now.
void dropReplacedControls(Dataform* d) {
    // Weak pointers, because deleting one object also deletes its children, which may stand later
    // in the same list; those entries turn null and the loop below passes over them.
    QList<QPointer<QObject>> objects;
    for (QObject* o : d->findChildren<QObject*>()) objects.append(o);
    for (const QPointer<QObject>& o : objects)
        if (o) QCoreApplication::sendPostedEvents(o, QEvent::DeferredDelete);
}

}  // namespace

Dataform& dataform() {
    // The window is made on the first call and never reloaded by later ones, even when Form_Load
    // stopped at a failed step.
    if (!instance()) {
        auto* d = new Dataform();
        // Stored before Form_Load, since code run by the load may call dataform() or
        // dataformLoaded(). Were it stored afterwards, such a call would start building a second
        // window.
        instance() = d;
        // The child window has to exist before Form_Load, which reaches the frame's area through
        // subWindow() to install the event filter. It is hidden straight away so that the
        // half-loaded window does not show.
        QMdiSubWindow* sub = kez().addChildWindow(d, true, false);
        sub->hide();
        d->Form_Load();
        dropReplacedControls(d);
    }
    return *instance();
}

bool dataformLoaded() { return !instance().isNull(); }

// Drops the reference without deleting the window; the next dataform() call builds another one.
void forgetDataform() { instance() = nullptr; }

// ---------------------------------------------------------------- design

Dataform::Dataform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Dataform"));
    setWindowTitle(QStringLiteral("Dataform"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setProperty("KeyPreview", true);
    // Runs while the window has no child window around it yet, so subWindow() is still null
    // throughout the design.
    buildDesign();
}

Dataform::~Dataform() = default;

void Dataform::buildDesign() {
    // Docking frame: a main window inside the child window; its panes come with the
    // dashboard layout, until then its centre holds the application window and terminal.
    DockingPane1 = new QMainWindow(this);
    DockingPane1->setWindowFlags(Qt::Widget);  // a main window always starts as a window of its own
    DockingPane1->setObjectName(QStringLiteral("DockingPane1"));
    DockingPane1->setAnimated(false);
    dockclient = named<QWidget>(DockingPane1, "dockclient");
    DockingPane1->setCentralWidget(dockclient);

    FKEYBAR = new CommandBars(this, QStringLiteral("FKEYBAR"));
    FKEYBAR->installIn(this, DockingPane1);

    // Boxes the panes host.
    MenuFrame = pictureBox(dockclient, "MenuFrame");
    dashcuts = pictureBox(dockclient, "dashcuts");
    dashfind = pictureBox(dockclient, "dashfind");
    dashtaskframe = pictureBox(dockclient, "dashtaskframe");
    chartframe = pictureBox(dockclient, "chartframe");
    dashkey = pictureBox(dockclient, "dashkey");
    YarProdBox = pictureBox(dockclient, "YarProdBox");
    yarcustbox = pictureBox(dockclient, "yarcustbox");
    yarvendbox = pictureBox(dockclient, "yarvendbox");
    dashhist = pictureBox(dockclient, "dashhist");
    dashweb = pictureBox(dockclient, "dashweb");
    dashsession = pictureBox(dockclient, "dashsession");
    // Boxes with a bar of buttons: a narrow pane cuts the bar at its edge rather than
    // squeezing its buttons.
    for (QWidget* b : {MenuFrame, dashfind, dashtaskframe, chartframe, dashkey}) b->setProperty("clipsInPane", true);

    QFont inputBoxFont(QStringLiteral("Arial"));
    inputBoxFont.setPointSizeF(9.75);
    inputBoxFont.setBold(true);
    // Both search boxes are built alike. The tuples carry the addresses of the member pointers so
    // that the loop can fill them in. At 15 twips a pixel the fixed size is 81 by 17 pixels, which
    // Form_Load later gives to dashinput as well.
    for (auto [boxName, editName, boxPtr, editPtr] :
         {std::tuple{"dashinputbox", "dashinput", &dashinputbox, &dashinput},
          std::tuple{"findinputbox", "findinput", &findinputbox, &findinput}}) {
        QWidget* b = named<QWidget>(this, boxName);
        b->setFixedSize(twipsToPixels(1215), twipsToPixels(255));
        b->setFont(inputBoxFont);
        b->hide();
        auto* lay = new QVBoxLayout(b);
        lay->setContentsMargins(0, 0, 0, 0);
        EditBox* e = named<EditBox>(b, editName);
        e->setFrame(false);
        lay->addWidget(e);
        *boxPtr = b;
        *editPtr = e;
    }

    // Sets up one command bar manager in a box, with a client widget named after the box plus
    // "Client", as in "YarProdBoxClient". paneClient finds the client by that same rule, so the
    // two must change together.
    auto bars = [this](CommandBars*& mgr, const char* name, QWidget* box) {
        mgr = new CommandBars(this, QLatin1String(name));
        const QByteArray clientName = box->objectName().toLatin1() + QByteArrayLiteral("Client");
        auto* client = named<QWidget>(box, clientName.constData());
        mgr->installIn(box, client);
    };
    bars(Menubar, "Menubar", MenuFrame);
    bars(Findbar, "Findbar", dashfind);
    bars(chartbar, "chartbar", chartframe);
    bars(dashkeybar, "dashkeybar", dashkey);
    bars(YarCustBar, "YarCustBar", yarcustbox);
    bars(yarvendbar, "yarvendbar", yarvendbox);
    bars(YarProdBar, "YarProdBar", YarProdBox);
    buildPaneDesign(*Menubar, PaneDesign::Menubar);
    buildPaneDesign(*Findbar, PaneDesign::Findbar);
    buildPaneDesign(*chartbar, PaneDesign::chartbar);
    buildPaneDesign(*dashkeybar, PaneDesign::dashkeybar);
    buildPaneDesign(*YarCustBar, PaneDesign::YarCustBar);
    buildPaneDesign(*yarvendbar, PaneDesign::yarvendbar);
    buildPaneDesign(*YarProdBar, PaneDesign::YarProdBar);
    loadBuiltinFkeyLayout(*FKEYBAR);

    // Needs the client widget made by the bars call for YarProdBox above; before that call
    // paneClient would return null and the tab would have no parent.
    ProdTab = named<QTabWidget>(paneClient(YarProdBox), "ProdTab");

    // Application window with its input fields and measuring box.
    AppWind = new AppWindow(dockclient);
    QPalette ap = AppWind->palette();
    ap.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    AppWind->setPalette(ap);
    datainput = named<EditBox>(AppWind, "datainput");
    dateinput = named<EditBox>(AppWind, "dateinput");
    dateinput->setDateMask(true);
    fonttestapp = named<QWidget>(AppWind, "fonttestapp");
    fonttestapp->hide();
    fonttest = named<QWidget>(this, "fonttest");
    fonttest->hide();
    // Both measuring boxes get the same bold font here. Form_Load later changes family and size on
    // a copy of it, so the boldness carries through.
    QFont bold = fonttest->font();
    bold.setBold(true);
    fonttest->setFont(bold);
    fonttestapp->setFont(bold);

    // The application window and the terminal's box scroll in their panes when a pane
    // is smaller than the host screen or the terminal at their smallest fonts.
    AppWind->setProperty("scrollsInPane", true);
    termwindbox = named<QWidget>(dockclient, "termwindbox");
    termwindbox->setProperty("scrollsInPane", true);
    termwindbox->hide();
    termwind = createTermwind(termwindbox);
    // The terminal fills its box.
    auto* termLayout = new QVBoxLayout(termwindbox);
    termLayout->setContentsMargins(0, 0, 0, 0);
    termLayout->addWidget(termwind);
    // Connected during the design, ahead of the step in Form_Load that sets the terminal's font,
    // so that a fit reported in that step already reaches takeMeasuringFont.
    if (auto* t = qobject_cast<TermWind*>(termwind))
        connect(t, &TermWind::fontFitted, this, [this](const QFont& f) { takeMeasuringFont(f); });

    buildHostScreenPanels();

    sqllog = new SqlLogPane(this);

    // Scan box.
    ScanBox = named<QWidget>(this, "ScanBox");
    ScanBox->resize(twipsToPixels(9135), twipsToPixels(7575));
    ScanBox->setAutoFillBackground(true);
    ScanBox->hide();
    QFont scanFont(QStringLiteral("Arial"));
    scanFont.setPointSizeF(9.75);
    scanFont.setBold(true);
    ScanBox->setFont(scanFont);
    auto* sl = new QVBoxLayout(ScanBox);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Select Device:"), ScanBox));
    scanselect = named<QComboBox>(ScanBox, "scanselect");
    row->addWidget(scanselect, 1);
    row->addWidget(new QLabel(QStringLiteral("Save As:"), ScanBox));
    scanext = named<QComboBox>(ScanBox, "scanext");
    row->addWidget(scanext);
    scanacquire = pushButton(ScanBox, "scanacquire", QStringLiteral("Acquire Image"));
    row->addWidget(scanacquire);
    sl->addLayout(row);
    // This area is the parent of the scanimage pool below, so it has to be made before the pools.
    auto* pics = named<QWidget>(ScanBox, "scanimagearea");
    sl->addWidget(pics, 1);
    auto* nav = new QHBoxLayout();
    scanback = named<QToolButton>(ScanBox, "scanback");
    scanback->setText(QStringLiteral("\u25C0"));
    scanback->setEnabled(false);
    currentpic = named<QLineEdit>(ScanBox, "currentpic");
    currentpic->setText(QStringLiteral("1"));
    currentpic->setEnabled(false);
    totalpics = named<QLineEdit>(ScanBox, "totalpics");
    totalpics->setText(QStringLiteral("1"));
    scanforward = named<QToolButton>(ScanBox, "scanforward");
    scanforward->setText(QStringLiteral("\u25B6"));
    scanforward->setEnabled(false);
    scanpicsave = pushButton(ScanBox, "scanpicsave", QStringLiteral("Save to Kez"));
    scanpickcancel = pushButton(ScanBox, "scanpickcancel", QStringLiteral("Cancel"));
    for (QLineEdit* counter : {currentpic, totalpics}) {
        // Wide enough for four digits in the box's own font, with 12 pixels to spare for frame and
        // margins.
        counter->setFixedWidth(QFontMetrics(scanFont).horizontalAdvance(QStringLiteral("0000")) + 12);
        counter->setAlignment(Qt::AlignCenter);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{scanback, currentpic, totalpics, scanforward}) nav->addWidget(w);
    nav->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{scanpicsave, scanpickcancel}) nav->addWidget(w);
    sl->addLayout(nav);

    // Timers.
    Keepalivetimer = timer(this, "Keepalivetimer", 0);
    resizetimer = timer(this, "resizetimer", 500);
    connect(resizetimer, &QTimer::timeout, this, &Dataform::resizetimer_Timer);
    DASHTIMER = timer(this, "DASHTIMER", 0);
    findtimer = timer(this, "findtimer", 0);

    // Control arrays; member 0 is the stored design (hidden).
    auto label = [](QWidget* p) -> QWidget* {
        auto* l = new QLabel(p);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto flatEdit = [](QWidget* p) -> QWidget* {
        auto* e = new QLineEdit(p);
        e->setFrame(false);
        e->setReadOnly(true);
        return e;
    };
    auto pictureButton = [](QWidget* p) -> QWidget* {
        auto* b = new QToolButton(p);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(twipsToPixels(255), twipsToPixels(285));
        return b;
    };
    // A host grid: a read-only table over the grid's cells; the grid number is the
    // member's index, read from its name.
    auto grid = [](QWidget* p) -> QWidget* {
        auto* view = new QTableView(p);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return view;
    };
    auto shape = [](QWidget* p) -> QWidget* {
        auto* f = new QFrame(p);
        f->setFrameShape(QFrame::Box);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette pal = f->palette();
        pal.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        f->setPalette(pal);
        return f;
    };
    // Host-screen items report their mouse releases (and the labels their moves).
    auto watched = [](const ControlPool::Factory& make) -> ControlPool::Factory {
        // The inner factory is captured by value because the pool keeps the wrapper and calls it
        // long after this function has returned. Wrapping the factory also covers member 0, which
        // the onCreated hook misses.
        return [make](QWidget* p) {
            QWidget* w = make(p);
            watchHostScreenMouse(w);
            return w;
        };
    };
    // Constructing a pool calls its factory at once for member 0, so AppWind and the factories
    // must be ready here. Stacking follows the order of creation among siblings, so the order of
    // these pools matters too.
    normaldisplay = ControlPool(QStringLiteral("normaldisplay"), AppWind, watched(label));
    dimdisplay = ControlPool(QStringLiteral("dimdisplay"), AppWind, watched(label));
    reversedisplay = ControlPool(QStringLiteral("reversedisplay"), AppWind, flatEdit);
    IMAGEBUTTON = ControlPool(QStringLiteral("IMAGEBUTTON"), AppWind, watched(pictureButton));
    LINKBUTTON = ControlPool(QStringLiteral("LINKBUTTON"), AppWind, watched(pictureButton));
    scanimage = ControlPool(QStringLiteral("scanimage"), pics, label);
    igrid = ControlPool(QStringLiteral("igrid"), AppWind, watched(grid));
    // The hook is set after member 0 has been made, so the design grid is not attached to host
    // data; the grids loaded later are, each with its own index.
    igrid.onCreated([](QWidget* w, int index) {
        if (auto* view = qobject_cast<QTableView*>(w)) attachHostGrid(view, index);
    });
    // The link picture is the button's own; the image buttons take theirs when drawn.
    LINKBUTTON.get<QToolButton>(0)->setIcon(buttonPicture(0));
    // Later link buttons get the picture through this hook, since make copies geometry, font,
    // colours and style from member 0 but not its icon.
    LINKBUTTON.onCreated([](QWidget* w, int) { static_cast<QToolButton*>(w)->setIcon(buttonPicture(0)); });
    IMAGEBUTTON.get<QToolButton>(0)->setIcon(buttonPicture(1));
    // Entry 0 is an empty icon so that the list positions match the picture numbers: 1 is the
    // camera and 2 the picture.
    cameraimagelist = {QIcon(), buttonPicture(1), buttonPicture(2)};
    promptdisplay = ControlPool(QStringLiteral("promptdisplay"), AppWind, flatEdit);
    box = ControlPool(QStringLiteral("box"), AppWind, shape);
    PICImage = ControlPool(QStringLiteral("PICImage"), this, label);

    // The connecting functions take the finished window, so they come after the input fields, host
    // screen panels, scan box and pools they may need.
    connectInputFields(*this);
    connectHostScreenMouse(*this);
    connectScanBox(*this);
    connectWordProcessor(*this);

    connect(AppWind, &AppWindow::resized, this, &Dataform::AppWind_Resize);
    connect(AppWind, &AppWindow::focused, this, &Dataform::AppWind_GotFocus);

    // The dashboard's lists, grids, chart boxes, icons and pane manager.
    buildDashboardDesign(*this);
    // dockManager is dereferenced here, so buildDashboardDesign has to run first. The callback
    // lets the pane manager ask for the room at the time it needs it, instead of keeping a size
    // that goes stale.
    dockManager->room = [this] { return dockingRoom(); };
    // The lookup bars' commands, keys and search-box changes; the lookup boxes' resizes.
    connectLookupBars(*this);
}

QWidget* Dataform::paneClient(QWidget* b) const {
    if (!b) return nullptr;
    // Looks at direct children only, so a widget of the same name deeper in the box cannot be
    // taken by mistake. The result is null for a box that was not set up with command bars.
    return b->findChild<QWidget*>(b->objectName() + QStringLiteral("Client"), Qt::FindDirectChildrenOnly);
}

QMdiSubWindow* Dataform::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool Dataform::isMinimisedWindow() const {
    // Inside the frame it is the child window that gets minimised, not this widget, so its state
    // decides. The widget's own state counts when there is no child window.
    if (QMdiSubWindow* s = subWindow()) return s->isMinimized();
    return isMinimized();
}

const QStringList& Dataform::loadTimingMessages() {
    // The positions are used as numbers: Form_Load calls timing(0) to timing(6), so a message
    // inserted in the middle would shift the later ones.
    static const QStringList m = {
        QStringLiteral(" Dataform Load started. "),    QStringLiteral(" Dataform Loading Toolbars"),
        QStringLiteral(" Dataform Loaded Toolbars"),   QStringLiteral(" Dataform Loaded Controls "),
        QStringLiteral(" Dataform Loaded Scanner "),   QStringLiteral(" Dataform Load Resized Form "),
        QStringLiteral(" Dataform Load completed. ")};
    return m;
}

// ---------------------------------------------------------------- load

void Dataform::Form_Load() {
    EMULMAIN& e = emul();
    ErrorDetail detail;
    detail.doublePrefix = true;
    // The load runs as a chain of steps, and a step that returns false ends it on the spot. What
    // later steps would have set keeps its earlier value; if loaded is among them, resizes queue
    // no sizing pass.
    Operation op(QStringLiteral("Form_Load"), detail);
    const QStringList& lines = loadTimingMessages();
    auto timing = [&](int i) { TimingLog(lines[i].toLatin1()); };
    // Declared outside the steps because one step reads the setting and a later one puts it into
    // the settings form.
    QString showTopMenu;

    // 1.
    if (!op.step([&] { DebugWrite(" Dataform Load Event Started...."); })) return;
    // 2. the shortcut list takes drags and drops ("DragDrop", flags 7: drop, copy, move)
    if (!op.step([&] {
            dashcutlist->setRowsReorderable(true);
            dashcutlist->setProperty("dragDropFormat", QStringLiteral("DragDrop"));
            dashcutlist->setProperty("dragDropFlags", 7);
        }))
        return;
    // 3.
    if (!op.step([&] { e.dataformloading = 1; })) return;
    // 4.-6. database user, password and operator
    if (!op.step([&] {
            e.odbcuser = !e.autousername.isEmpty() ? e.autousername : ReadConfigValue(QStringLiteral("ODBCUser")).toString();
        }))
        return;
    if (!op.step([&] {
            // The automatic user name decides, not the automatic password: with a name given, an
            // empty automatic password is used as it is and the stored one is left aside, so name
            // and password come from the same source.
            const QString stored = hook::readStoredPassword(QLatin1String(OdbcPasswordValue));
            e.odbcpassword = !e.autousername.isEmpty() ? e.autopassword : stored;
        }))
        return;
    if (!op.step([&] {
            e.operatorcode = !e.autooperator.isEmpty() ? e.autooperator : ReadConfigValue(QStringLiteral("Operator")).toString();
        }))
        return;
    // 7.
    if (!op.step([&] { showTopMenu = settingOr("ShowTopMenu", "1"); })) return;
    // 8. the operator's record
    if (!op.step([&] {
            // The lookup fills this copy, and the shared record is replaced after the result is
            // known. "NOFILE" empties the shared record, so no earlier operator's data stays
            // behind; other results take over the text of the copy.
            UniDynArray rec(e.operatorrecord);
            if (readuvrecord(QStringLiteral("OPERATOR"), e.operatorcode, rec) == QLatin1String("NOFILE"))
                e.operatorrecord.clear();
            else
                e.operatorrecord = rec.Text();
        }))
        return;
    // 9.-11. menu and pane switches into the settings form
    if (!op.step([&] { setCheckValue(yarSettings().showtopmenu, wholeNumber(showTopMenu)); })) return;
    if (!op.step([&] {
            // Unlike the other switches this one skips the IsNumeric test of wholeNumber, so text
            // that is no number does not raise error 13 here.
            setCheckValue(yarSettings().showmenupane, CIntChecked(Val(settingOr("ShowMenuPane", "1"))));
        }))
        return;
    {
        yarsettings& ys = yarSettings();
        // Lives to the end of this block, so it spans the setting of all six pane check boxes; the
        // block's braces are there to limit it.
        const yarsettings::StoredWrites stored(ys);
        const std::pair<const char*, QCheckBox*> panes[] = {
            {"showtaskpane", ys.taskpane},   {"showchartpane", ys.chartpane},     {"showkeypane", ys.keypane},
            {"showfindpane", ys.findpane},   {"showhistorypane", ys.historypane}, {"showshortpane", ys.shortpane}};
        for (const auto& pane : panes) {
            // clang 14 cannot capture structured bindings in a lambda
            const char* name = pane.first;
            QCheckBox* boxPtr = pane.second;
            // One step per pane, so a bad value stops the load at that pane with the earlier ones
            // already set. A pane without a stored setting takes "1".
            if (!op.step([&] { setCheckValue(boxPtr, wholeNumber(settingOr(name, "1"))); })) return;
        }
    }
    // 12.
    if (!op.step([&] {
            kez().setMessage(QStringLiteral("Loading Dataform..."));
            // Lets waiting events run so that the message can appear. Resizes handled here queue
            // no sizing pass, because loaded is still false.
            DoEvents();
        }))
        return;
    // 13. the timing log starts with the start-up log
    if (!op.step([&] {
            // setText replaces what the pane holds, so it must come before the first two timing
            // lines, which would otherwise be wiped out.
            sqllog->setText(e.startuplog + takePendingTimingLines());
            timing(0);
            timing(1);
        }))
        return;
    // 14. command bars: the four dashboard panes, FKEYBAR, the three lookups
    if (!op.step([&] { setUpSearchBar(Menubar, dashinputbox); })) return;
    if (!op.step([&] { setUpSearchBar(Findbar, findinputbox); })) return;
    if (!op.step([&] {
            chartbar->add(QStringLiteral("Standard"), BarLeft);
            chartbar->recalcLayout();
        }))
        return;
    if (!op.step([&] {
            dashkeybar->add(QStringLiteral("Standard"), BarLeft);
            dashkeybar->activeMenuBar()->setPosition(BarTop);
            dashkeybar->recalcLayout();
        }))
        return;
    if (!op.step([&] {
            FKEYBAR->add(QStringLiteral("Standard"), BarTop);
            FKEYBAR->addIcons(ImageManager);
            FKEYBAR->recalcLayout();
            // Runs between two layout passes: the first settles the bar just added, the second
            // takes in what was loaded. The next step reaches into bars 1 and 2 by number and
            // needs them filled.
            LoadMenuBars();
            FKEYBAR->recalcLayout();
            QFont f = FKEYBAR->font();
            f.setBold(true);
            f.setPointSize(8);
            FKEYBAR->setFont(f);
            FKEYBAR->setStatusBarVisible(false);
            // A first position; placeFunctionKeyBars settles the bar at top or bottom once the
            // stored choice has been read near the end of the load.
            FKEYBAR->bar(1)->setPosition(BarTop);
            // "Debug On/Off" shows whether the debug log is on.
            setDebugCheckMarkHook([](bool on) {
                // The hook is kept beyond this step and captures nothing, so it can be called when
                // the window is gone. Without this test such a call would go on to a command bar
                // that no longer exists.
                if (!dataformLoaded()) return;
                setCommandChecked(1082, on);
            });
        }))
        return;
    if (!op.step([&] {
            for (int i = 1; i <= 12; ++i) {
                // Controls count from 1: twelve on bar 2, which start with a blank caption and
                // tooltip, and ten on bar 1, which keep their texts.
                CommandBarControl* c = FKEYBAR->bar(2)->control(i);
                c->setTooltip(QStringLiteral(" "));
                c->setCaption(QStringLiteral(" "));
                c->setStyle(ControlStyleIconAndCaption);
            }
            for (int i = 1; i <= 10; ++i) FKEYBAR->bar(1)->control(i)->setStyle(ControlStyleIconAndCaption);
        }))
        return;
    for (CommandBars* lookup : {YarCustBar, yarvendbar, YarProdBar})
        if (!op.step([&] {
                lookup->add(QStringLiteral("Standard"), BarTop);
                QFont f = lookup->font();
                f.setBold(true);
                f.setPointSize(8);
                lookup->setFont(f);
            }))
            return;
    // 15.
    if (!op.step([&] { buttonsetup(); })) return;
    // 16.
    if (!op.step([&] { ProdTab->setTabPosition(QTabWidget::North); })) return;
    // 17.
    if (!op.step([&] {
            // Without a profile name the command 1037 is greyed out. It is looked up on FKEYBAR,
            // so the bars have to be loaded by now.
            if (e.profilename.isEmpty()) requireControl(*FKEYBAR, 1037)->setEnabled(false);
        }))
        return;
    // 18.
    if (!op.step([&] { timing(2); })) return;
    // 19.-21.
    if (!op.step([&] { e.selstartcol = -1; })) return;
    if (!op.step([&] { dashload(0); })) return;
    if (!op.step([&] {
            e.selstartrow = -1;
            e.selendcol = -1;
            e.selendrow = -1;
            e.selectionheld = 0;
        }))
        return;
    // 22.-23.
    if (!op.step([&] { termwind->move(0, twipsToPixels(1)); })) return;
    // Must be set before the pools are reserved and the input fields sized, as both read it. In a
    // window with 20 pixels to a row, 0.9 rows make a height of 18 pixels.
    if (!op.step([&] { e.rowheight = 0.9; })) return;
    // 24.-30. the control pools, one row high and empty; the members are reserved here
    // and each is made when first used (see ControlPool::reserve)
    if (!op.step([&] {
            const double rows = e.rowheight;
            // The height is captured by value because the pools keep this function and call it
            // after the step has ended. A reserved member therefore gets the height that applied
            // here, whatever e.rowheight holds by then.
            auto oneRow = [rows](QWidget* w) {
                setRowHeight(w, rows);
                if (auto* l = qobject_cast<QLabel*>(w)) l->clear();
                if (auto* r = qobject_cast<QLineEdit*>(w)) r->clear();
            };
            // make leaves new widgets hidden, so the members of normaldisplay are shown here; the
            // other two pools stay hidden until something shows them. get still hides a member
            // that hideAll covered while it was reserved.
            auto shownRow = [oneRow](QWidget* w) {
                w->show();
                oneRow(w);
            };
            // One index at a time across the three pools: the members keep the stacking
            // order they had when they were made here in turn.
            for (int i = 1; i <= 100; ++i) {
                // Reserving single indexes interleaves the placeholders: normaldisplay 1,
                // reversedisplay 1, dimdisplay 1, then the three with index 2. One call for 1 to
                // 100 per pool would stack whole pools above one another.
                normaldisplay.reserve(i, i, shownRow);
                reversedisplay.reserve(i, i, oneRow);
                dimdisplay.reserve(i, i, oneRow);
                // The sets count a member as loaded from its reservation on, although its widget
                // may not exist yet; get makes it when it is first asked for.
                e.normalloaded.insert(i);
                e.dimloaded.insert(i);
                e.reverseloaded.insert(i);
            }
        }))
        return;
    if (!op.step([&] {
            for (int i = 1; i <= 50; ++i) {
                // An empty preparation means that get skips that stage, so these buttons come out
                // hidden and with the look of member 0.
                IMAGEBUTTON.reserve(i, i, {});
                LINKBUTTON.reserve(i, i, {});
                e.imageloaded.insert(i);
                e.linkloaded.insert(i);
            }
        }))
        return;
    if (!op.step([&] { scanimage.reserve(1, 100, {}); })) return;
    for (int i = 1; i <= 3; ++i)
        if (!op.step([&] {
                // The grids are made at once instead of reserved. load runs the onCreated hook,
                // which attaches the grid under its index.
                igrid.load(i);
                e.gridloaded[i] = 1;
            }))
            return;
    if (!op.step([&] { promptdisplay.reserve(1, 20, {}); })) return;
    if (!op.step([&] { box.reserve(1, 100, {}); })) return;
    // 31. input fields take the input sample's font and colours
    if (!op.step([&] {
            QLabel* sample = yarSettings().yardatainput;
            // Tested before its font and colours are read, so a missing sample ends the load with
            // error 91 instead of a crash.
            if (!sample) throw AppError(91);
            setRowHeight(datainput, e.rowheight);
            // Keeps at least four lines of text visible: with a line spacing of 15 pixels the box
            // is never made lower than 60.
            wpdatainput->setMinimumHeight(QFontMetrics(wpdatainput->font()).lineSpacing() * 4);
            for (QWidget* w : std::initializer_list<QWidget*>{datainput, wpdatainput, dateinput}) {
                w->setFont(sample->font());
                setForeColor(w, foreColor(sample));
                setBackColor(w, backColor(sample));
            }
            setRowHeight(dateinput, e.rowheight);
        }))
        return;
    // 32.-35.
    if (!op.step([&] { e.videomode = 1; })) return;
    if (!op.step([&] { dashinput->resize(dashinputbox->size()); })) return;
    if (!op.step([&] { setProperty("KeyPreview", true); })) return;
    if (!op.step([&] { timing(3); })) return;
    // 36.-38. scanner sources and file types
    // SANE's device search takes seconds: it runs on a worker thread and the list is
    // filled when it comes (or when something reads it first).
    if (!op.step([&] {
            scanselect->clear();
            // Marks the list as unfilled before the search starts, so that fillScanSources accepts
            // the coming result.
            scanListed = false;
            scanListing = scannerSourcesLater(/*quiet=*/e.debugon != 1);
            // Passing this as context runs the continuation in the window's own thread, where
            // widgets may be touched, and ties it to the window's lifetime.
            scanListing.then(this, [this](const QVector<ScannerSource>& sources) { fillScanSources(sources); });
        }))
        return;
    if (!op.step([&] {
            scanext->clear();
            scanext->addItems({QStringLiteral(".pdf"), QStringLiteral(".jpg"), QStringLiteral(".tif"), QStringLiteral(".bmp")});
            // The first entry, ".pdf", is the type offered at the start.
            scanext->setCurrentIndex(0);
        }))
        return;
    if (!op.step([&] { timing(4); })) return;
    // 39.-40. size the window
    if (!op.step([&] {
            // Opens the way for queueSizingPass. It is set this late because a sizing pass works
            // on pools, fonts and panes that the earlier steps prepare; the first pass follows
            // directly below.
            loaded = true;
            // The filter watches the frame's area, not this widget, because the room of the panes
            // depends on it. Without a child window there is nothing to watch and the step goes
            // on.
            if (QMdiSubWindow* sub = subWindow(); sub && sub->mdiArea())
                sub->mdiArea()->viewport()->installEventFilter(this);
            Form_Resize();
        }))
        return;
    if (!op.step([&] { timing(5); })) return;
    // 41. terminal font
    if (!op.step([&] {
            const QFont large = fontOf(e.largefont);
            // The terminal takes the font through its own setter; any other widget standing in its
            // place gets the plain widget font.
            if (auto* t = qobject_cast<TermWind*>(termwind))
                t->setTermFont(large);
            else
                termwind->setFont(large);
            for (QWidget* m : {fonttest, fonttestapp}) {
                // Starts from the box's present font and changes family and size only, so
                // measuring goes on in the bold set during the design.
                QFont f = m->font();
                f.setFamily(large.family());
                f.setPointSizeF(large.pointSizeF());
                m->setFont(f);
            }
        }))
        return;
    // 42. function-key bars by "Toolbars on Top"
    if (!op.step([&] { setCheckValue(yarSettings().toolbars, wholeNumber(settingOr("ToolBars", "0"))); })) return;
    // Reads the check box that the step before has just set, so the two cannot change places.
    if (!op.step([&] { placeFunctionKeyBars(); })) return;
    // 43.-44.
    if (!op.step([&] {
            kez().setMessage(QStringLiteral("Dataform Load Completed."));
            timing(6);
        }))
        return;
    // The result is not looked at, as no step follows that a failure could hold back.
    op.step([&] { DebugWrite(" Dataform Load Event Completed..."); });
}

// The host-screen panels of the application window. Everything in AppWind is placed in
// its cells (no layouts); the word-processor panel's controls count in the same cells.
void Dataform::buildHostScreenPanels() {
    popupframe = named<QWidget>(AppWind, "popupframe");
    popupframe->setAutoFillBackground(true);
    QFont terminal(QStringLiteral("Terminal"));
    terminal.setPointSize(9);
    popupframe->setFont(terminal);
    popupframe->hide();
    // A child of AppWind and not of popupframe, so it has to be hidden on its own; hiding the
    // frame does not take it along.
    popuphead = pushButton(AppWind, "popuphead", {});
    popuphead->setFocusPolicy(Qt::NoFocus);
    popuphead->hide();

    ErrorPANEL = pushButton(AppWind, "ErrorPANEL", {});
    ErrorPANEL->setFocusPolicy(Qt::NoFocus);
    ErrorPANEL->hide();

    YarContext = named<QWidget>(AppWind, "YarContext");
    YarContext->setAutoFillBackground(true);
    YarContext->hide();
    // Sits inside YarContext and so shows and hides with it.
    contexthead = pushButton(YarContext, "contexthead", {});
    contexthead->setFocusPolicy(Qt::NoFocus);
    HELPBOX = named<QListWidget>(YarContext, "HELPBOX");
    QFont help(QStringLiteral("Lucida Console"));
    help.setPointSize(9);
    help.setBold(true);
    HELPBOX->setFont(help);
    // The parts are measured from the panel's own corner and fill it exactly: a heading of 1.2
    // rows and a list of 8.8 make the panel's 10. A change to one height needs the others
    // adjusted.
    setCellGeometry(YarContext, QRectF(2, 2, 40, 10));
    setCellGeometry(contexthead, QRectF(0, 0, 40, 1.2));
    setCellGeometry(HELPBOX, QRectF(0, 1.2, 40, 8.8));

    dropdata = named<QLineEdit>(AppWind, "dropdata");
    dropdata->setReadOnly(true);
    dropdata->hide();
    droptimer = timer(this, "droptimer", 1000);

    wppanel = named<QWidget>(AppWind, "wppanel");
    wppanel->setAutoFillBackground(true);
    wppanel->hide();
    wpdatainput = named<TextEditBox>(wppanel, "wpdatainput");
    wpdatainput->setEnabled(false);  // enabled only while the host has the panel open for editing
    wpok = pushButton(wppanel, "wpok", QStringLiteral("OK"));
    wpspell = pushButton(wppanel, "wpspell", QStringLiteral("Spelling"));
    wpcancel = pushButton(wppanel, "wpcancel", QStringLiteral("Cancel"));
    // The text takes rows 0 to 6 and the buttons the 1.2 rows below. OK covers columns 0 to 6,
    // Cancel 6 to 16, and Spelling 46 to 60, ending flush with the 60 columns of text.
    setCellGeometry(wpdatainput, QRectF(0, 0, 60, 6));
    setCellGeometry(wpok, QRectF(0, 6, 6, 1.2));
    setCellGeometry(wpcancel, QRectF(6, 6, 10, 1.2));
    setCellGeometry(wpspell, QRectF(46, 6, 14, 1.2));
    VSSpell1 = new SpellChecker(this);
    VSSpell1->setObjectName(QStringLiteral("VSSpell1"));
}

void Dataform::setUpSearchBar(CommandBars* bars, QWidget* inputBox) {
    bars->add(QStringLiteral("Standard"), BarLeft);
    // The bar is laid out once before its control is added and again after the input box has been
    // put in, so the second pass can take account of the hosted box.
    bars->recalcLayout();
    CommandBarControl* c = bars->activeMenuBar()->addControl(BarControlType::Custom, 0, QStringLiteral("Search"), 1, false);
    c->setHostedWindow(inputBox);
    bars->recalcLayout();
}

void Dataform::placeFunctionKeyBars() {
    QCheckBox* top = yarSettings().toolbars;
    // Anything but a full check mark puts the bars at the bottom, and so does a missing check box.
    // Bars 1 and 2 always move together.
    const int position = top && top->checkState() == Qt::Checked ? BarTop : BarBottom;
    FKEYBAR->bar(1)->setPosition(position);
    FKEYBAR->bar(2)->setPosition(position);
}

// ---------------------------------------------------------------- window events

void Dataform::Form_Activate() { emul().dataformloading = 0; }

bool Dataform::event(QEvent* ev) {
    // The first activation ends the loading state: Form_Load sets dataformloading to 1 and
    // Form_Activate puts it back to 0. The event then goes on to the base class as usual.
    if (ev->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(ev);
}

void Dataform::closeEvent(QCloseEvent* ev) {
    // Dataform stays for the whole run; the program ends through the frame.
    ev->ignore();
}

void Dataform::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    queueSizingPass();
}

bool Dataform::eventFilter(QObject* o, QEvent* ev) {
    // The frame's client area decides the room of the panes (the docking frame itself
    // may not shrink below its panes' minimum). The terminal refits itself when its box
    // resizes; that asks for no sizing pass, which would redraw the host screen in full.
    if (ev->type() == QEvent::Resize && subWindow() && subWindow()->mdiArea() && o == subWindow()->mdiArea()->viewport() &&
        dockManager) {
        // The panes are limited at once, while the child window's own size is corrected later,
        // from the event loop.
        dockManager->clampAll();
        // The frame area resized the child window before the panes' new minimum was
        // known: a maximised child window takes the whole area once it is.
        QTimer::singleShot(0, this, [this] {
            QMdiSubWindow* sub = subWindow();
            // Looked up again because the child window may have been restored or taken out of the
            // area before the timer fires.
            if (!sub || !sub->isMaximized() || !sub->mdiArea()) return;
            // Delivers the waiting layout requests first, so that the new minimum sizes are in
            // force. With the old minimum still standing, setGeometry could be held to a larger
            // size than the area.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect area = sub->mdiArea()->viewport()->rect();
            // Set only when it differs, which spares a window that already fits another resize and
            // the sizing pass that would follow.
            if (sub->geometry() != area) sub->setGeometry(area);
        });
    }
    return QWidget::eventFilter(o, ev);
}

QSize Dataform::dockingRoom() const {
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // Without a surrounding area nothing limits the panes from outside, so the docking frame's
    // present size is the answer.
    if (!area) return DockingPane1->size();
    // What lies round the docking frame inside the child window: its frame, the
    // command bars.
    const QSize around = sub->size() - DockingPane1->size();
    // A child window of 1000 by 700 around a docking frame of 980 by 640 leaves 20 by 60 for what
    // lies around. In an area of 900 by 600 the outer size is cut to that, and the room is 880 by
    // 540. A maximised window counts with the whole area, even before it has been resized to it.
    const QSize outer = sub->isMaximized() ? area->viewport()->size() : sub->size().boundedTo(area->viewport()->size());
    // An area smaller than the surroundings would give a negative size; it is raised to zero.
    return (outer - around).expandedTo(QSize(0, 0));
}

void Dataform::queueSizingPass() {
    // A burst of resizes leads to a single pass, as further requests are dropped while one is
    // waiting. Before loaded is set there is no pass at all.
    if (!loaded || resizeQueued) return;
    // The sizing pass lets queued events run; it runs from the event loop, never inside
    // the widget code that changed the size (a style change, a layout pass).
    resizeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass runs, so a size change that happens during the pass can
            // queue the next one instead of being lost.
            resizeQueued = false;
            Form_Resize();
        },
        Qt::QueuedConnection);
}

void Dataform::Form_Resize() {
    Operation op(QStringLiteral("Form_Resize"));
    // Wraps the sizing work in an operation of its own, named for this event. The result is not
    // used, since nothing comes after it.
    op.step([&] { FormResize(); });
}

void Dataform::fillScanSources(const QVector<ScannerSource>& sources) {
    // Two callers can bring the same result: the search's continuation and scanSources. The first
    // one fills the list; the second returns here, so a device the user has already picked is not
    // reset.
    if (scanListed) return;
    scanListed = true;
    scanselect->clear();
    // The label is what the user sees; the device name goes along as the item's data.
    for (const ScannerSource& s : sources) scanselect->addItem(s.label, s.device);
    // Picks the first source, or -1 for no selection when the search found none.
    scanselect->setCurrentIndex(sources.isEmpty() ? -1 : 0);
}

QComboBox* Dataform::scanSources() {
    // For callers that need the list now. An invalid future means that no search has been started,
    // and waiting would make no sense; the box is then returned as it stands.
    if (!scanListed && scanListing.isValid()) {
        // Blocks the calling thread until the search is over, which can take seconds. The
        // continuation that arrives afterwards finds scanListed set and changes nothing.
        scanListing.waitForFinished();
        fillScanSources(scanListing.result());
    }
    return scanselect;
}
