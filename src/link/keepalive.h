#pragma once
// The keep-alive: while a host screen is shown in GUI mode (host level 5 and above) the
// message SOH "&KEEPALIVE&" goes to the host at every tick of Keepalivetimer. The
// interval is keepalive (ms); 0 or less means off (the timer is stopped).
#include <QByteArray>

// The twelve bytes sent, without any terminator.
QByteArray KeepAliveMessage();

// The timer's tick.
void Keepalivetimer_Timer();
// Connects the tick to Keepalivetimer (once; done when a session is created, after the
// application window and its timer exist).
void wireKeepAliveTimer();
// Start-up: SendKeepAlives (missing or 1: 30000; 0: off) into keepalive, the timer, the
// command's check mark and the login settings form's interval box.
void KeepAliveStartup();
// The command "Send Keep Alives" (1079) chosen: switches keep-alive off or on (on takes
// the interval box's number).
void SendKeepAlivesCommand();
// The login settings form's OK: while the command is checked, the interval box's number
// becomes the interval.
void KeepAliveSettingsOk();
// A key in a host-screen input box: the next keep-alive waits a full interval again.
void KeepAliveRestart();
