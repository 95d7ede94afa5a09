#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct LookupsState {
    // The customer and vendor lookup panes' size, set by their lookups (0 before).
    int custpanewidth = 0;
    int custpaneheight = 0;
    int vendpanewidth = 0;
    int vendpaneheight = 0;
    // "M" once the host has opened that lookup (a pick then goes on the host's way).
    QByteArray prodlookupmode;
    QByteArray custlookupmode;
    QByteArray vendlookupmode;

    // The layout record in use (a dynamic array's text; empty until a lookup chose
    // one) and the built-in default as last built.
    QByteArray layoutrecord;
    QByteArray defaultlayout;
    // The three size presets shared by the lookups (pane sizes as the pane manager
    // takes them).
    int presetwidth1 = 0;
    int presetheight1 = 0;
    int presetwidth2 = 0;
    int presetheight2 = 0;
    int presetwidth3 = 0;
    int presetheight3 = 0;
    // The product lookup's load: queries running, the catalogue column, the query texts.
    int prodfetching = 0;
    int catfetching = 0;
    int catcolumn = 0;
    QByteArray prodsql;
    QByteArray catsql;
    QByteArray prodsortcaption;
    QByteArray prodsortorder;
    // The sort of the customer and vendor record sets for their grid fills: the first
    // caption of the lookup's columns, and the customers' order ("ASC" or "DESC").
    QByteArray custsortcaption;
    QByteArray custsortorder;
    QByteArray vendsortcaption;
};
