#pragma once
// The timing log: what the program did and when, for the whole run. It lives as the
// text of the pane sqllog on Dataform; lines are only appended (time, the message,
// CR LF). The operator can save it to timing.txt in the work folder and open it, or
// send it to the host (FORM.ARCHIVE, sub-file CAPTURE).
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QUrl;

class SqlLogPane : public QWidget {
    Q_OBJECT
public:
    explicit SqlLogPane(QWidget* parent = nullptr);

    QPlainTextEdit* sqllogtext = nullptr;
    QPushButton* sqllogclose = nullptr;
    QPushButton* sqllogmail = nullptr;
    QPushButton* sqllogsend = nullptr;

    // The whole log text (8-bit).
    const QByteArray& text() const { return logText; }
    void setText(const QByteArray& t);
    void appendText(const QByteArray& t);

    void sqllogclose_Click();
    void sqllogmail_Click();
    void sqllogsend_Click();
    // Command 1104: the pane over the whole of its window.
    void showOverWindow();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QByteArray logText;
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
