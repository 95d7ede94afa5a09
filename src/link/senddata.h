#pragma once
// The only ways to send to the host. The text goes out as data (callers add CR); over
// Telnet and Telnet over TLS a data byte 255 travels as IAC IAC.
// masklog: the debug line shows the text as "*" (passwords).
#include <QByteArray>

void senddata(const QByteArray& text, bool masklog = false);
void senddatareq(const QByteArray& text, bool masklog = false);
// senddata for the Telnet negotiation's own answers: the bytes are a Telnet command and
// go out as they are (bookkeeping and debug line as senddata).
void sendTelnetCommand(const QByteArray& command);
