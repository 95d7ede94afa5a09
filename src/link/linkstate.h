#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in app/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct LinkState {
    QByteArray receivebuffer;  // host text handed to the receive pipeline
    QByteArray worktext;       // the current token cut by Picktext
    QByteArray HOLDTEXT;       // host text held back by the Received hand-over
};
