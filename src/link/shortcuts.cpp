// Saved-session shortcuts as freedesktop desktop entries.
#include "link/shortcuts.h"

#include "core/configvalues.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "link/linkui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

// Empty unless something sets it; menu_opensession then calls it in place of starting a process.
std::function<bool(const QString&, const QStringList&)>& sessionStarter() {
    static std::function<bool(const QString&, const QStringList&)> starter;
    return starter;
}

// Quotes one argument for an Exec line. For example a$b becomes "a\$b" with its quotes, while
// plain text passes unchanged.
QString desktopExecQuote(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes too, or it would vanish from the command line.
    bool needs = arg.isEmpty();
    for (QChar c : arg)
        if (reserved.contains(c)) needs = true;
    QString out;
    if (!needs) {
        out = arg;
    } else {
        out = QStringLiteral("\"");
        for (QChar c : arg) {
            // Inside double quotes only these four characters still need a backslash; the other
            // reserved ones are covered by the quotes.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
            out += c;
        }
        out += u'"';
    }
    // Done for quoted and unquoted text alike, since a percent sign alone does not call for
    // quotes: 100% becomes 100%%.
    out.replace(u'%', QStringLiteral("%%"));  // field codes
    return out;
}

namespace {
// The value escapes of a desktop entry string: backslash and line breaks.
QString escapeValue(const QString& v) {
    // A layer of its own on top of desktopExecQuote: in the Exec value the backslash of \$ is
    // doubled to \\$, and a reader undoes the two layers in reverse. Working character by
    // character keeps added backslashes from being escaped again.
    QString out;
    for (QChar c : v) {
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') out += QStringLiteral("\\r");
        else if (c == u'\t') out += QStringLiteral("\\t");
        else out += c;
    }
    return out;
}

// A name is refused rather than silently corrected: it passes only if cleaning would leave it
// exactly as it is.
bool usableName(const QString& name) { return !name.isEmpty() && cleanProfileName(name) == name; }
}  // namespace

// An empty result means there is no desktop folder or the name is unusable. CreateShortcut answers
// it with false, and menu_opensession does nothing.
QString sessionShortcutPath(const QString& profile) {
    const QString desktop = GetSpecialFolder(0);
    if (desktop.isEmpty() || !usableName(profile)) return QString();
    return desktop + u'/' + profile + QStringLiteral(".desktop");
}

// Writes the entry and returns whether the file was stored. iconIndex and showCommand are accepted
// but have no effect.
bool CreateShortcut(const QString& linkPath, const QString& target, const QString& workingFolder,
                    const QString& arguments, const QString& iconFile, int iconIndex, int showCommand) {
    (void)iconIndex;
    (void)showCommand;
    if (linkPath.isEmpty() || target.isEmpty()) return false;
    QString exec = desktopExecQuote(target);
    // The arguments are quoted one by one, so the spaces between them stay separators. Empty parts
    // are skipped, so the leading space that menu_savesession passes adds no empty argument.
    for (const QString& a : arguments.split(u' ', Qt::SkipEmptyParts)) exec += u' ' + desktopExecQuote(a);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    // Only the last suffix is removed: Main.East.desktop is shown as Main.East.
    text += QStringLiteral("Name=") + escapeValue(QFileInfo(linkPath).completeBaseName()) + u'\n';
    text += QStringLiteral("Comment= \n");
    text += QStringLiteral("Exec=") + escapeValue(exec) + u'\n';
    if (!workingFolder.isEmpty()) text += QStringLiteral("Path=") + escapeValue(workingFolder) + u'\n';
    if (!iconFile.isEmpty()) text += QStringLiteral("Icon=") + escapeValue(iconFile) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves an
    // existing shortcut intact. A failed write also makes commit return false, which is why write
    // is not checked separately.
    QSaveFile f(linkPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    if (!f.commit()) return false;
    // Desktops start only entries marked executable.
    QFile::setPermissions(linkPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

// Each step depends on the one before: if saving the configuration fails, no shortcut is written
// and the confirmation does not appear.
void menu_savesession() {
    Operation op(QStringLiteral("menu_savesession"));
    QString name;
    if (!op.step([&] { name = InputBox(QStringLiteral("Enter Session Name")); })) return;
    if (name.isEmpty()) return;
    if (!usableName(name)) {
        // The name becomes a file name and a settings key: only clean names are taken.
        MsgBox(QStringLiteral("Session Name ") + name + QStringLiteral(" can not be used as a file name."), vbOKOnly);
        return;
    }
    // Set before the save, so that hook::saveConfig runs with the new profile name in force.
    if (!op.step([&] { emul().profilename = name; })) return;
    if (!op.step([] { hook::saveConfig(); })) return;
    if (!op.step([&] {
            const QString target = QCoreApplication::applicationFilePath();
            CreateShortcut(sessionShortcutPath(name), target, QFileInfo(target).absolutePath(), u' ' + name, target, 0, 5);
        }))
        return;
    if (!op.step([&] { MsgBox(QStringLiteral("Configuration ") + name + QStringLiteral(" has been saved. "), vbOKOnly); }))
        return;
    op.step([] { linkui::enableOpenSessionCommand(); });
}

void menu_opensession() {
    Operation op(QStringLiteral("menu_opensession"));
    op.step([] {
        const QString profile = emul().profilename;
        const QString path = sessionShortcutPath(profile);
        // The shortcut file only serves as proof that the session was saved; its contents are not
        // read.
        if (path.isEmpty() || !QFileInfo::exists(path)) return;
        // Started directly, not through the desktop's opener of the file.
        const QString program = QCoreApplication::applicationFilePath();
        // The profile is passed as one list element without a shell, so it needs none of the
        // quoting used in the desktop entry. The new process is detached and outlives this one.
        if (sessionStarter()) sessionStarter()(program, {profile});
        else QProcess::startDetached(program, {profile});
    });
}
