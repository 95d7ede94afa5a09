#pragma once
// The dashboard's docking panes by id, for every subsystem that opens, closes or
// selects one. Ids 3 to 5 depend on the layout (dockfindid, docktaskid, dockchartsid
// in the shared state).
#include "core/state/dashboardstate.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <array>

class Browser;
class DockPane;

inline constexpr int MenuPaneId = 1;
inline constexpr int ShortcutsPaneId = 2;
inline constexpr int KeysPaneId = 6;
inline constexpr int AppPaneId = 7;
inline constexpr int ProdPaneId = 8;
inline constexpr int CustPaneId = 9;
inline constexpr int VendPaneId = 10;
inline constexpr int PlaceholderPaneId = 11;
inline constexpr int TerminalPaneId = 12;
inline constexpr int HistoryPaneId = 13;
inline constexpr int BrowserPaneId = 14;
inline constexpr int SessionsPaneId = 15;

// The pane with that id (nullptr before the layout or for an unknown id).
DockPane* findPane(int id);
// Opens the pane and selects it.
void showPane(int id);
// Makes the pane the shown tab of its group; a closed pane stays closed.
void selectPane(int id);
// Closes the pane.
void hidePane(int id);
// True while the pane is closed (or does not exist).
bool paneHidden(int id);
// The application and terminal panes.
bool applicationPaneHidden();
bool terminalPaneHidden();
// The terminal pane (pane 12): opened and selected, or closed.
void showTerminalPane();
void hideTerminalPane();

// The pane variables: pane objects of the manager as the dashboard last looked them up.
struct DashPanes {
    QPointer<DockPane> dockmenu, dockshortcuts, dockfind, docktask, dockcharts, dockkeys, dockapp, dockprod,
        dockcust, dockvend, dockterminal, dockhistory, dockbrowser, docksessions;
};
DashPanes& dashPanes();

// The pane ids under the names the host commands use.
namespace DashPaneIds {
inline constexpr int App = AppPaneId;
inline constexpr int Products = ProdPaneId;
inline constexpr int Customers = CustPaneId;
inline constexpr int Vendors = VendPaneId;
inline constexpr int Terminal = TerminalPaneId;
inline constexpr int Browser = BrowserPaneId;
}  // namespace DashPaneIds

// The find list dashfindlist (its records are FindRecord).
void dashfindlistClear();
void dashfindlistAdd(const FindRecord& record);
// Redraws the list with its records.
void dashfindlistPopulate();
QList<FindRecord> dashfindlistRecords();

// The browser pane's control (created with the pane).
Browser& dashBrowser();
