// Stand-in until the host link is built: records what would have been sent.
#include "link/senddata.h"
#include "link/standin_calls.h"
#include "link/terminalreceive.h"

void senddata(const QByteArray& text, bool) {
    linkStandinCalls() << QStringLiteral("senddata:") + QString::fromLatin1(text.toPercentEncoding());
}
void senddatareq(const QByteArray& text, bool) {
    linkStandinCalls() << QStringLiteral("senddatareq:") + QString::fromLatin1(text.toPercentEncoding());
}
void terminalreceive() { linkStandinCalls() << QStringLiteral("terminalreceive"); }
