#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct ShellState {
    // 1 from the start of Dataform's load until its first activation; resizes of the
    // application window are not followed up meanwhile.
    int dataformloading = 0;
    // The operator's record of host file OPERATOR as dynamic-array text (attribute 4:
    // menu set, 65: product lookup); empty when the file is missing.
    QByteArray operatorrecord;
    // Terminal selection: -1 none.
    int selstartcol = 0;
    int selstartrow = 0;
    int selendcol = 0;
    int selendrow = 0;
    int selectionheld = 0;
    // Height of one text row of a host screen, in rows of AppWind.
    double rowheight = 0;
    // Host grid controls created (index 0..3000).
    QVector<int> gridloaded = QVector<int>(3001, 0);
};
