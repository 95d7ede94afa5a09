#pragma once
// The timing log's pane on Dataform (sqllog): the log's text, and buttons to close it,
// save it to timing.txt and open that, or send it to the host (FORM.ARCHIVE, sub-file
// CAPTURE). The log itself is core/timinglog.h.
#include "core/timinglog.h"

#include <QByteArray>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class SqlLogPane : public QWidget, public TimingLogView {
    Q_OBJECT
public:
    explicit SqlLogPane(QWidget* parent = nullptr);

    QPlainTextEdit* sqllogtext = nullptr;
    QPushButton* sqllogclose = nullptr;
    QPushButton* sqllogmail = nullptr;
    QPushButton* sqllogsend = nullptr;

    // The whole log text (8-bit).
    const QByteArray& text() const override { return logText; }
    void setText(const QByteArray& t);
    void appendText(const QByteArray& t) override;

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
