#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class ReportApplication;
class ReportDocument;

struct CommandsState {
    // The field request (N and W commands).
    QByteArray fielddisplay;
    QByteArray fielddata;
    QByteArray fieldkind;
    int fieldlength = 0;
    int fieldwidth = 0;
    int fieldcol = 0;
    int fieldrow = 0;
    // The data value as it stood when the field was requested or drawn ("" when none).
    QByteArray fieldoriginal;
    // The host grid cell the field request names (grid, column, row; 0: none).
    int editgrid = 0;
    int editcol = 0;
    int editrow = 0;
    // The N command's option number (0 when none); W turns 0 into 6 for the
    // word-processor panel.
    int fieldoption = 0;

    // -1 while a host pick list or inquiry list is open; the L command's mode digit.
    int listactive = 0;
    int listmode = 0;

    // The browser pane: the data of the last B D, the result of the last B J script,
    // and the pane's id once a B command took it.
    QByteArray browserdata;
    QByteArray scriptresult;
    int dockbrowser = 0;

    // The picture hand-over between an image button, the chooser, the scan box and the
    // upload command: the chooser's answer (0 scanner, 1 file, 3 cancelled), the picture
    // chosen last (a file's full path, or a scan's name and type; the report window
    // keeps here the report file it opened or saved), and the click report held while
    // a scan is made.
    int imagesource = 0;
    QString imagefile;
    QByteArray pendingreply;

    // Reports: the J command's request (then the report's host path alone), the report
    // engine's application object (made on first use, kept) and the report opened last.
    QByteArray reportspec;
    std::shared_ptr<ReportApplication> crystalapp;
    std::shared_ptr<ReportDocument> crystalreport;
    // The report chooser's answer: 0 standard, 1 shared, 2 user reports, 3 OK with none
    // selected, 4 cancelled.
    int reportsource = 0;
};
