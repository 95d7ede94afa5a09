#pragma once
// The timing log: what the program did and when, for the whole run. It lives as the
// text of the pane sqllog on Dataform; lines are only appended (time, the message,
// CR LF). The operator can save it to timing.txt in the work folder and open it, or
// send it to the host (FORM.ARCHIVE, sub-file CAPTURE).
#include <QByteArray>
#include <QString>
#include <functional>

// The pane that shows the log (Dataform's sqllog): while there is one, the lines go to it.
class TimingLogView {
public:
    virtual ~TimingLogView() = default;
    // The whole log text (8-bit).
    virtual const QByteArray& text() const = 0;
    virtual void appendText(const QByteArray& t) = 0;
};

// Appends the current time, the message (which carries its own leading blank) and
// CR LF to the timing log. Before Dataform exists the line waits and follows the
// start-up log when the window's load starts the pane.
void TimingLog(const QByteArray& message);
// The log's whole text (the pane's, or the lines waiting for it).
QByteArray timingLogText();
// Lines written before the pane existed; taken by Dataform's load.
QByteArray takePendingTimingLines();

// Time of day and date as the system's regional settings write them.
QString timeOfDayText();
QString dateText();

// timing.txt: header, two empty lines, the whole log and CR LF; replaced each time.
// Returns the file's path. Throws AppError when it cannot be written.
QString writeTimingFile(const QString& header);
// "timing*" profile "*" time "*" date with every blank removed.
QString timingRecordName(const QString& profile, const QString& time, const QString& date);
