#pragma once
// The only ways to send to the host. The text goes out unchanged (callers add CR).
// masklog: the debug line shows the text as "*" (passwords).
#include <QByteArray>

void senddata(const QByteArray& text, bool masklog = false);
void senddatareq(const QByteArray& text, bool masklog = false);
