#pragma once
// Reaching the windows and controls the screen code fills, by their names. Windows are
// found among the application's windows; a control by its objectName inside its
// window. Every lookup gives nullptr when the window does not exist (yet).
#include <QRectF>
#include <QString>

#include <optional>

class QObject;
class QWidget;
class CommandBars;
class Dataform;

// A window (top-level or nested) whose objectName is name.
QWidget* findForm(const QString& name);
// The Dataform window; null when there is none.
QWidget* dataformWindow();
// A control of Dataform ("datainput", "AppWind", "ErrorPANEL", ...).
QWidget* dataformControl(const char* name);
// Dataform's command bars FKEYBAR.
CommandBars* fkeyBars();

// Host-screen geometry in character cells of the application window (columns across,
// rows down, screencolumns by 26). The cell rectangle is kept on the widget (property
// "cellRect") and turned into pixels from the parent's size.
void setCellGeometry(QWidget* w, const QRectF& cells);
QRectF cellGeometry(const QWidget* w);
// Moves w to cell row top, keeping its other cell sizes.
void setCellTop(QWidget* w, double top);
// Moves w into container (a no-op when it is there), keeping its cells and whether it is
// hidden.
void moveInto(QWidget* w, QWidget* container);
// Puts a host-screen control at a place given in AppWind's cells: into popupframe, the
// place taken from the frame's top left corner, when popup is true (the popup screen is
// the one drawn or on show); otherwise into AppWind. size: the control's size in cells,
// or none to keep the size it has.
void placeOnHostScreen(Dataform& f, QWidget* w, bool popup, QPointF at, std::optional<QSizeF> size = std::nullopt);

// An input field out of use: disabled and parked at row 100, out of sight.
void parkInputField(QWidget* field);
// The text of an edit control of any kind (line, plain or rich edit).
QString controlText(const QWidget* w);
