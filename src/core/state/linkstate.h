#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct LinkState {
    QByteArray receivebuffer;  // host text handed to the receive pipeline
    QByteArray worktext;       // the current token cut by Picktext
    QByteArray HOLDTEXT;       // host text held back by the Received hand-over
    int fieldpending = 0;      // 1 once the pipeline has taken a token (input-field keys act)
    QString hostname;          // the host of the current link ("" or "NULL": none set)
    // 1 after tconnect has told the operator that a connect failed (set at each failed
    // tconnect, cleared at each tconnect); the opening of the link then asks no second
    // question about the same failure.
    int connectreported = 0;
};
