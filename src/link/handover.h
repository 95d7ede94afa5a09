#pragma once
// The Received notification of the session objects (error name "telnet_datain").
#include <QByteArray>

class HostSession;

// From the session object `from` (nullptr: the current one): reads what it has into
// HOLDTEXT and hands it over when no hold rule applies. Text of a retired session
// object is read and dropped.
void telnet_datain(HostSession* from, qint64 count);
// The same, for text already read from the current session object.
void receiveText(const QByteArray& text);
