/*
 * Shows the timing log and lets the operator close, save or upload it. The log is kept twice: the
 * raw bytes in logText, which text() returns, and a converted copy in the text box, so setText and
 * appendText have to change both. Saving and uploading both call writeTimingFile first and go on
 * only with the path it gives back. Each button's handler ends by hiding the pane.
 */
#include "shell/sqllogpane.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "hostdb/hostdb.h"
#include "platform/desktop/desktopshell.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int width) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twipsToPixels(left), 0, twipsToPixels(width), twipsToPixels(495));
    return b;
}
}  // namespace

SqlLogPane::SqlLogPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sqllog"));
    setAutoFillBackground(true);
    setGeometry(twipsToPixels(2400), twipsToPixels(3840), twipsToPixels(4335), twipsToPixels(2295));
    sqllogclose = button(this, "sqllogclose", QStringLiteral("Close"), 0, 975);
    sqllogmail = button(this, "sqllogmail", QStringLiteral("Download Log"), 1080, 1455);
    sqllogsend = button(this, "sqllogsend", QStringLiteral("Send to YAR"), 2640, 1455);
    sqllogtext = new QPlainTextEdit(this);
    sqllogtext->setObjectName(QStringLiteral("sqllogtext"));
    sqllogtext->setReadOnly(true);
    sqllogtext->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Only the place is set here; the size follows in resizeEvent.
    sqllogtext->move(0, twipsToPixels(480));
    connect(sqllogclose, &QPushButton::clicked, this, &SqlLogPane::sqllogclose_Click);
    connect(sqllogmail, &QPushButton::clicked, this, &SqlLogPane::sqllogmail_Click);
    connect(sqllogsend, &QPushButton::clicked, this, &SqlLogPane::sqllogsend_Click);
    hide();
}

void SqlLogPane::setText(const QByteArray& t) {
    logText = t;
    sqllogtext->setPlainText(win1252ToString(logText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void SqlLogPane::appendText(const QByteArray& t) {
    logText += t;
    QString s = win1252ToString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // appendPlainText starts a new paragraph itself, so one closing line end is dropped. Otherwise
    // a blank line would follow each entry that ends in CR LF; logText keeps those bytes.
    if (s.endsWith(u'\n')) s.chop(1);
    sqllogtext->appendPlainText(s);
}

void SqlLogPane::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    int h = sqllogtext->height();
    // At 300 twips or less the old height stays, as the subtraction would leave nothing or a
    // negative height.
    if (pixelsToTwips(height()) > 300) h = height() - twipsToPixels(300);
    sqllogtext->resize(width(), h);
}

void SqlLogPane::sqllogclose_Click() { hide(); }

void SqlLogPane::sqllogmail_Click() {
    Operation op(QStringLiteral("sqllogmail_Click"));
    QString path;
    const bool written = op.step([&] {
        path = writeTimingFile(QStringLiteral("Timing Log for ") + emul().profilename + QStringLiteral(" Downloaded at ") +
                               timeOfDayText() + QStringLiteral(" on ") + dateText());
    });
    if (written && !path.isEmpty()) desktopshell::open(QUrl::fromLocalFile(path));
    hide();
}

void SqlLogPane::sqllogsend_Click() {
    Operation op(QStringLiteral("sqllogsend_Click"));
    QString path;
    // Time and date are read once, so that the file's heading and the record name carry the same
    // moment.
    const QString time = timeOfDayText();
    const QString date = dateText();
    const bool written = op.step([&] {
        path = writeTimingFile(QStringLiteral("Timing Log Downloaded at ") + time + QStringLiteral(" on ") + date);
    });
    // A log that could not be written is not uploaded (an older file would go instead).
    if (written && !path.isEmpty())
        saveuvfile(QStringLiteral("\\CAPTURE\\") + timingRecordName(emul().profilename, time, date), path);
    hide();
}

void SqlLogPane::showOverWindow() {
    // Child coordinates are relative to the parent, so 0, 0 is its top left corner. Without a
    // parent the pane keeps its geometry.
    if (QWidget* p = parentWidget()) setGeometry(0, 0, p->width(), p->height());
    show();
    raise();
}
