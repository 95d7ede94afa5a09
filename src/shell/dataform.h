#pragma once
// The main child window Dataform: every working surface of the program lives on it.
// One instance, created and loaded (Form_Load) on first use, kept until the program
// ends; it refuses every close. Controls are public members named as the system names
// them; control arrays are ControlPools (members "normaldisplay_1", ...).
#include "platform/editbox/editbox.h"
#include "platform/editbox/textbox.h"
#include "platform/scanner/scanner.h"
#include "shell/controlpool.h"

#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

class CommandBars;
class DockManager;
class QGroupBox;
class ReportList;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMdiSubWindow;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class SpellChecker;
class SqlLogPane;

// The application window: host screens are drawn on it in a user scale of
// screencolumns units across and 26 rows down.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);
    double scaleWidth() const { return scaleW; }
    double scaleHeight() const { return scaleH; }
    void setScaleWidth(double w);
    void setScaleHeight(double h);
    // Sets a user scale with its top left corner at 0, 0.
    void setUserScale(double columns, double rows);
    // One user unit in pixels.
    double unitX() const;
    double unitY() const;
    int toPixelsX(double units) const;
    int toPixelsY(double units) const;
    // Width and height in user units (what a scale-width read gives).
    double widthInUnits() const;

Q_SIGNALS:
    void resized();
    void focused();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    double scaleW = 84;
    double scaleH = 26;
};

class Dataform : public QWidget {
    Q_OBJECT
public:
    explicit Dataform(QWidget* parent = nullptr);
    ~Dataform() override;

    // -- docking frame and the boxes its panes host
    QMainWindow* DockingPane1 = nullptr;
    QWidget* dockclient = nullptr;  // the frame's central area until the panes are laid out
    QWidget* MenuFrame = nullptr;
    QWidget* dashcuts = nullptr;
    QWidget* dashfind = nullptr;
    QWidget* dashtaskframe = nullptr;
    QWidget* chartframe = nullptr;
    QWidget* dashkey = nullptr;
    QWidget* YarProdBox = nullptr;
    QWidget* yarcustbox = nullptr;
    QWidget* yarvendbox = nullptr;
    QWidget* dashhist = nullptr;
    QWidget* dashweb = nullptr;
    QWidget* dashsession = nullptr;
    QWidget* dashinputbox = nullptr;
    QWidget* findinputbox = nullptr;
    EditBox* dashinput = nullptr;
    EditBox* findinput = nullptr;
    QTabWidget* ProdTab = nullptr;

    // -- dashboard: pane manager, lists, charts, icons (built by buildDashboardDesign)
    DockManager* dockManager = nullptr;
    ReportList* dashmenu = nullptr;
    ReportList* dashcutlist = nullptr;
    ReportList* dashfindlist = nullptr;
    ReportList* dashhistlist = nullptr;
    ReportList* dashtasklist = nullptr;
    ReportList* dashkeylist = nullptr;
    ReportList* DashSessionList = nullptr;
    ReportList* prodgrid = nullptr;
    ReportList* Sales4Grid = nullptr;
    ReportList* custgrid = nullptr;
    ReportList* vendgrid = nullptr;
    QWidget* browser = nullptr;
    QGroupBox* DashChart[3] = {};   // 1 and 2
    QWidget* chartdrill[3] = {};    // 1 and 2
    QVector<QIcon> kezicons;        // icon numbers 0 to 8
    // The area of a pane box below or beside its command bars (where its lists go).
    QWidget* paneClient(QWidget* box) const;

    // -- application window and terminal
    AppWindow* AppWind = nullptr;
    EditBox* datainput = nullptr;
    EditBox* dateinput = nullptr;
    QWidget* fonttestapp = nullptr;
    QWidget* fonttest = nullptr;
    QWidget* termwindbox = nullptr;
    QWidget* termwind = nullptr;

    // -- host-screen panels inside AppWind (hidden as designed)
    QWidget* popupframe = nullptr;      // holds a popup screen's items, in AppWind's cells
    QPushButton* popuphead = nullptr;   // the popup's title
    QPushButton* ErrorPANEL = nullptr;
    QWidget* YarContext = nullptr;      // context help: HELPBOX under contexthead
    QListWidget* HELPBOX = nullptr;
    QPushButton* contexthead = nullptr;
    QLineEdit* dropdata = nullptr;      // the hover drop-down
    QTimer* droptimer = nullptr;
    // The image buttons' pictures 1 and 2 (entry 0 unused).
    QList<QIcon> cameraimagelist;

    // -- word-processor panel (inside AppWind, laid out in its cells)
    QWidget* wppanel = nullptr;
    TextEditBox* wpdatainput = nullptr;
    QPushButton* wpok = nullptr;
    QPushButton* wpspell = nullptr;
    QPushButton* wpcancel = nullptr;
    SpellChecker* VSSpell1 = nullptr;  // the spell checker the panel's editors use

    // -- timing log pane
    SqlLogPane* sqllog = nullptr;

    // -- scan box
    QWidget* ScanBox = nullptr;
    // Filled when the scanner listing (started by the load, on a worker thread) comes in;
    // read it through scanSources(), which waits for a listing still under way.
    QComboBox* scanselect = nullptr;
    QComboBox* scanSources();
    QComboBox* scanext = nullptr;
    QPushButton* scanacquire = nullptr;
    QToolButton* scanback = nullptr;
    QToolButton* scanforward = nullptr;
    QLineEdit* currentpic = nullptr;
    QLineEdit* totalpics = nullptr;
    QPushButton* scanpicsave = nullptr;
    QPushButton* scanpickcancel = nullptr;

    // -- command bars and icons
    CommandBars* FKEYBAR = nullptr;
    CommandBars* Menubar = nullptr;
    CommandBars* Findbar = nullptr;
    CommandBars* chartbar = nullptr;
    CommandBars* dashkeybar = nullptr;
    CommandBars* YarCustBar = nullptr;
    CommandBars* yarvendbar = nullptr;
    CommandBars* YarProdBar = nullptr;
    QHash<int, QIcon> ImageManager;

    // -- timers
    QTimer* Keepalivetimer = nullptr;
    QTimer* resizetimer = nullptr;
    QTimer* DASHTIMER = nullptr;
    QTimer* findtimer = nullptr;

    // -- control arrays
    ControlPool normaldisplay;   // QLabel
    ControlPool dimdisplay;      // QLabel
    ControlPool reversedisplay;  // QLineEdit (flat)
    ControlPool IMAGEBUTTON;     // QToolButton
    ControlPool LINKBUTTON;      // QToolButton
    ControlPool scanimage;       // QLabel (picture)
    ControlPool igrid;           // QTableView over HostGridModel
    ControlPool promptdisplay;   // QLineEdit (flat)
    ControlPool box;             // QFrame (shape)
    ControlPool PICImage;        // QLabel (the host's pictures, laid over AppWind)

    // -- procedures
    void Form_Load();
    void FormResize();
    // The terminal takes the font step that fits its pane (font decides only for a
    // terminal without steps); both measuring boxes take the terminal's font.
    void takeTerminalFont(const QFont& font);
    // In a pane the terminal fills its box at the font step that shows every column and
    // row there; false when it is not in a pane.
    bool fitTerminalToPane();
    // Both measuring boxes take the font (they keep their own weight).
    void takeMeasuringFont(const QFont& font);
    // The smallest size of the host screen: its columns and 26 rows at the smallest
    // label font. The application window never gets smaller; its pane scrolls instead.
    QSize smallestHostScreen() const;
    // First start (no saved size): the frame takes the screen's free area, maximised.
    void sizeFrameForFirstStart();
    void buttonsetup();
    void AboutFill();
    // Docks bars 1 and 2 of FKEYBAR at the top (toolbars checked) or the bottom.
    void placeFunctionKeyBars();

    // The window's events.
    void Form_Activate();
    // The window's resize handler: the sizing pass under its own error trap.
    void Form_Resize();
    void AppWind_Resize();
    void AppWind_GotFocus();
    void resizetimer_Timer();

    // The state of the left mouse button (QGuiApplication's by default; tests set it).
    static std::function<bool()> leftButtonDown;

    // Minimised as a child window of the frame.
    bool isMinimisedWindow() const;
    QMdiSubWindow* subWindow() const;

    // The seven messages of the load's timing lines, in order.
    static const QStringList& loadTimingMessages();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildDesign();
    void buildHostScreenPanels();
    void setUpSearchBar(CommandBars* bars, QWidget* inputBox);
    void correctScaleWidth();
    // Runs the sizing pass from the event loop (once for any number of requests).
    void queueSizingPass();
    // The room the docking frame has for its panes (the frame's client area less the
    // command bars round it).
    QSize dockingRoom() const;
    bool loaded = false;
    bool resizeQueued = false;
    void fillScanSources(const QVector<ScannerSource>& sources);
    QFuture<QVector<ScannerSource>> scanListing;
    bool scanListed = false;
};

// The one instance: created, put into the frame and loaded on first use.
Dataform& dataform();
bool dataformLoaded();
// After the frame (and so the window) was deleted by unloadShellWindows.
void forgetDataform();

// Twips of a widget's size.
double widthTwips(const QWidget* w);
double heightTwips(const QWidget* w);
// True when w sits in a docking pane.
bool hostedInPane(const QWidget* w);
