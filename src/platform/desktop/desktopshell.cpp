/*
 * Hands addresses and files to the desktop, and decides which targets named by the host qualify
 * for that. The two halves are separate: open() applies no policy beyond refusing an empty or
 * invalid URL, so a caller with host-supplied text runs checkHostTarget first and opens the URL in
 * its verdict. That check sorts the text by scheme, then puts files through isProgramFile. The
 * only state is the replaceable opener, shared by setOpener and open().
 */
#include "platform/desktop/desktopshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace desktopshell {
namespace {
Opener& hook() {
    static Opener h;
    return h;
}

// An invalid URL gives an empty scheme, which matches none of the schemes compared below.
QString schemeOf(const QUrl& url) { return url.isValid() ? url.scheme().toLower() : QString(); }

// Types whose default handler runs them: programs, libraries, scripts, launchers,
// installers and archives that a desktop may execute.
bool isProgramType(const QMimeType& type) {
    static const char* const kinds[] = {
        "application/x-executable",     "application/x-sharedlib",        "application/x-pie-executable",
        "application/x-shellscript",    "application/x-desktop",          "application/x-ms-dos-executable",
        "application/x-msdownload",     "application/x-msi",              "application/x-ms-shortcut",
        "application/x-perl",           "text/x-python",                  "text/x-python3",
        "application/x-ruby",           "application/x-java-archive",     "application/x-java",
        "application/javascript",       "application/x-csh",              "application/x-bat",
        "application/x-mswinurl",       "application/vnd.microsoft.portable-executable",
        "application/x-executable-script", "application/x-appimage",      "application/vnd.flatpak.ref",
        "application/x-deb",            "application/x-rpm",
    };
    // inherits() also accepts types derived from a listed one, so the table needs no entry for
    // each subtype.
    for (const char* k : kinds)
        if (type.inherits(QLatin1String(k))) return true;
    return false;
}
}  // namespace

bool open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (hook()) return hook()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener h) { hook() = std::move(h); }

// Only the scheme decides here; unlike checkHostTarget, a missing host is not looked at.
bool isWebOrMailAddress(const QString& text) {
    const QString scheme = schemeOf(QUrl(text.trimmed(), QUrl::StrictMode));
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool isProgramFile(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo real(info.canonicalFilePath());
    if (info.isExecutable() || real.isExecutable()) return true;
    // Link and target are both tested by name: a link "notes.txt" to "run.desktop" counts, and so
    // does the reverse.
    for (const QFileInfo& f : {info, real})
        if (f.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) return true;
    const QMimeDatabase db;
    // The name and the content each decide alone: a script renamed ".txt" is still a script.
    return isProgramType(db.mimeTypeForFile(real.filePath(), QMimeDatabase::MatchDefault)) ||
           isProgramType(db.mimeTypeForFile(real.filePath(), QMimeDatabase::MatchContent)) ||
           isProgramType(db.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension));
}

Verdict checkHostTarget(const QString& given, bool filesAllowed) {
    const QString text = given.trimmed();
    // Strict parsing rejects a plain path such as "/home/a b.pdf" for its space; the scheme is
    // then empty and the absolute path branch below takes the raw text.
    const QUrl asUrl(text, QUrl::StrictMode);
    const QString scheme = schemeOf(asUrl);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (asUrl.host().isEmpty()) return {{}, QStringLiteral("no host")};
        return {asUrl, {}};
    }
    if (scheme == QLatin1String("mailto")) return {asUrl, {}};
    if (!filesAllowed) return {{}, QStringLiteral("not a web or mail address")};
    QString local;
    if (scheme == QLatin1String("file"))
        local = asUrl.toLocalFile();
    else if (QDir::isAbsolutePath(text))
        local = text;
    if (local.isEmpty()) return {{}, QStringLiteral("not an address or an absolute path")};
    const QString target = QFileInfo(local).canonicalFilePath();  // symbolic links followed
    if (target.isEmpty() || !QFileInfo(target).isFile()) return {{}, QStringLiteral("no such file")};
    // Takes the path as given, not the resolved one, so that a link's own name is judged too; the
    // verdict carries the resolved target.
    if (isProgramFile(local)) return {{}, QStringLiteral("a program, script or launcher")};
    return {QUrl::fromLocalFile(target), {}};
}

}  // namespace desktopshell
