/*
 * Log lines go to the view that hook::timingLogView() returns, or gather in one static buffer
 * while it returns null; timingLogText makes the same choice when reading. Once there is a view
 * the buffer is no longer read, so its lines reach the log only if the caller takes them with
 * takePendingTimingLines and adds them to the view.
 */
#include "core/timinglog.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/hooks.h"
#include "core/text8bit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {
QByteArray& pendingLines() {
    static QByteArray p;
    return p;
}
}  // namespace

void TimingLog(const QByteArray& message) {
    const QByteArray line = stringToWin1252(timeOfDayText()) + message + "\r\n";
    if (TimingLogView* view = hook::timingLogView())
        view->appendText(line);
    else
        pendingLines() += line;
}

QByteArray timingLogText() {
    if (TimingLogView* view = hook::timingLogView()) return view->text();
    return pendingLines();
}

QByteArray takePendingTimingLines() {
    QByteArray p = pendingLines();
    pendingLines().clear();
    return p;
}

QString timeOfDayText() {
    const QLocale loc = QLocale::system();
    QString fmt = loc.timeFormat(QLocale::LongFormat);
    // Drops the time zone part, with the blanks before it: "HH:mm:ss t" becomes "HH:mm:ss".
    fmt.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return loc.toString(QTime::currentTime(), fmt.trimmed());
}

QString dateText() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

QString writeTimingFile(const QString& header) {
    const QString path = QDir(emul().workfolder).filePath(QStringLiteral("timing.txt"));
    QFile f(path);
    // QDir takes an empty path as the current directory, so an empty work folder has to fail here
    // before open could create the file there.
    if (emul().workfolder.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(75, QStringLiteral("Path/File access error"));
    QByteArray out = stringToWin1252(header) + "\r\n\r\n\r\n" + timingLogText() + "\r\n";
    if (f.write(out) != out.size()) throw AppError(57);
    f.close();
    return path;
}

QString timingRecordName(const QString& profile, const QString& time, const QString& date) {
    QString name = QStringLiteral("timing*") + profile + u'*' + time + u'*' + date;
    name.remove(u' ');
    name.remove(QChar(0x202F));  // the narrow blank some locales put before AM/PM
    return name;
}
