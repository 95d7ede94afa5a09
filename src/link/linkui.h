#pragma once
// What the host link shows on the main windows: small functions so that the link does
// not depend on the windows' classes. Each finds its window by name and does nothing
// while that window is not loaded.
#include <QString>
#include <QStringList>

class QTimer;

namespace linkui {

// Dataform's caption.
void setDataformCaption(const QString& text);
// Dataform's caption for the session: the session object's name (getname of
// sessionnumber), "-", the account, then "-" and each further part in order.
QString sessionCaption(const QStringList& after = {});
void setSessionCaption(const QStringList& after = {});
// The message pane of the main frame's status bar (nothing while Kez is not loaded).
void setStatusMessage(const QString& text);
// The link is down: Dataform's caption and the status bar say "Disconnected".
void showDisconnected();
// The link is up: a caption that still says "Disconnected" gives way to the session's.
void showConnected();
// The login has finished: a status text the login left ("Now loading Kez Menus..." and
// the texts before it) gives way to the idle text "Operator:" & operatorref & " Ready";
// any other message stays.
void showLoggedIn();
// Something for the host was not sent because the link is down: the status bar says so.
void showNotSent();
// Dataform's mouse pointer: the hourglass while busy, else the default pointer.
void setDataformBusyPointer(bool busy);
bool dataformBusyPointer();
// The session-manager pane of Dataform's docking frame: shown and brought to the front.
void showSessionManagerPane();
// The login settings form KezLogin made visible.
void showKezLoginForm();
// The keep-alive timer Keepalivetimer of Dataform (a timer of the link while Dataform
// is not loaded).
QTimer* keepAliveTimer();
// The check mark of the command "Send Keep Alives" (id 1079) of Dataform's command bars.
bool keepAliveCommandChecked();
void setKeepAliveCommandChecked(bool checked);
// Enables the command "Open Session" (id 1037) of Dataform's command bars.
void enableOpenSessionCommand();

}  // namespace linkui
