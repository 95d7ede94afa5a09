/*
 * Compares the version published at the upgrade location with the program's own and offers the
 * upgrade when they differ. The location is a web address or a folder, and version.ini is read
 * from it either way. If the operator accepts, the location is opened on the desktop and the
 * program is asked to end. The timeout and the end call come from one shared set of hooks, which
 * stay as changed until they are reset.
 */
#include "app/versioncheck.h"

#include "app/startup.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "platform/desktop/desktopshell.h"
#include "shell/kez.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {
VersionCheckHooks defaults() {
    VersionCheckHooks h;
    h.endProgram = [] { QCoreApplication::exit(0); };
    return h;
}

QByteArray fetchWeb(const QString& address, int timeoutMs) {
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(address)};
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    // Connected before the wait starts. The guard's abort also makes the reply finish, so this one
    // signal ends the loop in every case.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    // One second longer than the transfer timeout, so the request's own timeout normally comes
    // first.
    guard.start(timeoutMs + 1000);
    // User input is held back during the wait, while timers and network events still run.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = reply->readAll();
    const auto err = reply->error();
    const QString text = reply->errorString();
    reply->deleteLater();
    if (err != QNetworkReply::NoError) throw AppError(75, text);
    return body;
}

QByteArray readFolderFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const QFileInfo fi(path);
        // The folder is tested first, since a missing folder also means a missing file: 76 for the
        // folder, 53 for the file, 75 for a file that exists but does not open.
        if (!fi.absoluteDir().exists()) throw AppError(76);
        if (!fi.exists()) throw AppError(53);
        throw AppError(75);
    }
    // Reads at most 1 MiB.
    return f.read(1 << 20);
}
}  // namespace

VersionCheckHooks& versionCheckHooks() {
    static VersionCheckHooks h = defaults();
    return h;
}

void resetVersionCheckHooks() { versionCheckHooks() = defaults(); }

bool isWebLocation(const QString& location) {
    const QString s = location.trimmed().toLower();
    return s.startsWith(QStringLiteral("http://")) || s.startsWith(QStringLiteral("https://"));
}

QByteArray firstVersionItem(const QByteArray& content) {
    int i = 0;
    while (i < content.size() && (content[i] == ' ' || content[i] == '\t')) ++i;
    // Quotes let the item hold a comma: "a,b",c gives a,b, whereas a,b without quotes gives a.
    // With no closing quote the rest of the content is taken.
    if (i < content.size() && content[i] == '"') {
        const int end = int(content.indexOf('"', i + 1));
        return end < 0 ? content.mid(i + 1) : content.mid(i + 1, end - i - 1);
    }
    int end = i;
    while (end < content.size() && content[end] != ',' && content[end] != '\r' && content[end] != '\n') ++end;
    return content.mid(i, end - i);
}

void Compareversion(int mode) {
    Operation op(QStringLiteral("Compareversion"));
    const QString location = emul().upgradepath;
    QByteArray published;
    if (!op.step([&] {
            const QByteArray raw = isWebLocation(location)
                                       ? fetchWeb(location + QStringLiteral("version.ini"), versionCheckHooks().timeoutMs)
                                       : firstVersionItem(readFolderFile(location + QStringLiteral("version.ini")));
            // Set only after a successful read, so a failed one leaves published empty for the
            // test below.
            published = raw.trimmed();
            if (published.isEmpty()) throw AppError(62);
        }))
        return;
    // Nothing was published that could be read: no offer.
    if (published.isEmpty()) return;

    const QString own = ownVersionText();
    const QString pub = QString::fromLatin1(published);
    // Compared as text for equality, not order, so an older published version is offered too.
    if (own == pub) {
        if (mode == 1) MsgBox(QStringLiteral("You are running the latest version :") + pub, vbOKOnly);
        return;
    }
    if (MsgBox(QStringLiteral("Your Version is ") + own + QStringLiteral(", Version ") + pub +
                   QStringLiteral(" is available, Upgrade Now ?  "),
               vbYesNo) != vbYes)
        return;
    op.step([&] {
        const QUrl url = isWebLocation(location) ? QUrl(location.trimmed()) : QUrl::fromLocalFile(location);
        // Opened before the end is requested: if this fails, the throw skips both calls below and
        // the program goes on.
        if (!desktopshell::open(url))
            throw AppError(75, QStringLiteral("The upgrade location could not be opened"));
        // QCoreApplication::exit only tells the event loop to leave, so this flag is set first for
        // start-up code that is still running.
        requestProgramEnd();
        versionCheckHooks().endProgram();
    });
}

void CheckVersionAgainstUpgradePath(int mode) {
    if (emul().upgradepath.isEmpty()) {
        MsgBox(QStringLiteral("No path to upgrade directory"), vbOKOnly);
        return;
    }
    Compareversion(mode);
}
