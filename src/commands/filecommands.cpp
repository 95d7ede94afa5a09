// A: host files on the PC. S and M capture the main window into a bitmap file, D opens
// a host document or a web or mail address, F and every other sub-letter upload the
// picture the operator chose or scanned. worktext is left as it is.
#include "commands/commandtable.h"
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "commands/scanbox.h"
#include "commands/screenpicture.h"
#include "core/apperror.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "dashboard/dashboard.h"
#include "hostdb/hostdb.h"
#include "link/senddata.h"
#include "platform/desktop/desktopshell.h"
#include "render/render.h"
#include "shell/dataform.h"

#include <QTextEdit>

namespace {

void refuse(const QByteArray& what, const QString& why) {
    DebugWrite(" refused to open " + what + " (" + why.toLatin1() + ")");
}

// Opens what the rule for host-named targets allows; a refusal goes to the debug log.
void openHostTarget(const QByteArray& what, const QString& target, bool filesAllowed) {
    const desktopshell::Verdict v = desktopshell::checkHostTarget(target, filesAllowed);
    if (!v.allowed()) {
        refuse(what, v.refusal);
        return;
    }
    desktopshell::open(v.url);  // a failed opening is not reported
}

// S and M: draw (S always; M not while a menu screen is shown in the dashboard), let the
// drawing reach the screen, capture.
void captureForm(Operation& op, const QByteArray& token, bool drawMenu) {
    EMULMAIN& e = emul();
    if (!op.step([&] { e.commandarg = commandText(token); })) return;
    if (!op.step([&] {
            if (e.MENUSON && e.dashdefault == 1 && !e.DATAON) {
                if (drawMenu) DisplayMenuForm();
            } else {
                DisplayDataForm(0);
            }
        }))
        return;
    if (!op.step([] { DoEvents(); })) return;
    QString path;
    if (!op.step([&] {
            if (!e.commandarg.isEmpty()) path = hostPcPath(e.commandarg);
        }))
        return;
    op.step([&] { saveScreen(path); });
}

void openForm(Operation& op, const QByteArray& token) {
    EMULMAIN& e = emul();
    QByteArray parameters;
    bool direct = false;
    if (!op.step([&] {
            e.commandarg = commandText(token);
            const qsizetype p = e.commandarg.indexOf("iexplore.exe ");
            if (p >= 0) {
                parameters = e.commandarg.mid(p + 12);
                e.commandarg.truncate(p + 12);
                direct = true;
            }
            const QByteArray upper = e.commandarg.toUpper();
            if (upper.startsWith("HTTP:") || upper.startsWith("HTTPS:") || upper.startsWith("MAILTO:")) {
                parameters.clear();
                direct = true;
            }
        }))
        return;
    if (direct) {
        // A program the host names is never started: only its address parameter is
        // opened, and only when it is a web or mail address.
        op.step([&] {
            if (!parameters.isEmpty()) {
                const QString address = win1252ToString(parameters).trimmed();
                if (!desktopshell::isWebOrMailAddress(address)) {
                    refuse(e.commandarg + parameters, QStringLiteral("a program with parameters"));
                    return;
                }
                openHostTarget(parameters, address, false);
            } else {
                openHostTarget(e.commandarg, win1252ToString(e.commandarg), false);
            }
        });
        return;
    }
    QString local;
    if (!op.step([&] {
            if (e.commandarg.size() < 3) throw AppError(errnum::InvalidArgument, QStringLiteral("Invalid procedure call or argument"));
            QString hostPath = win1252ToString(e.commandarg);
            local = e.commandarg.right(3).toUpper() == "PDF" ? copyuvfilerand(hostPath, e.workfolder)
                                                             : copyuvfile(hostPath, e.workfolder);
            e.commandarg = stringToWin1252(hostPath);
        }))
        return;
    if (local == QLatin1String("ERROR") || local.isEmpty()) return;
    op.step([&] {
        const QString copy = e.workfolder + QLatin1Char('/') + local;
        openHostTarget(stringToWin1252(copy), copy, true);
    });
}

void uploadForm(Operation& op, const QByteArray& token, bool nameReply) {
    EMULMAIN& e = emul();
    QString name;
    if (!op.step([&] { e.commandarg = commandText(token); })) return;
    if (!op.step([&] { name = imageFileName(); })) return;
    if (nameReply && !op.step([&] { senddata(stringToWin1252(name) + CR); })) return;
    if (!op.step([&] { savescanimage(e.commandarg); })) return;
    if (!op.step([] { loadedDataform().unsetCursor(); })) return;
    if (!op.step([&] {
            if (e.uploadresult != 1) return;
            MsgBox(nameReply ? QStringLiteral("Your file ") + name + QStringLiteral(" has been uploaded successfully")
                             : QStringLiteral("Your file has been uploaded successfully"),
                   vbOKOnly);
            e.uploadresult = 0;
        }))
        return;
    if (!op.step([&] {
            if (e.uploadresult != 2) return;
            MsgBox(QStringLiteral("There was a problem uploading the file"), vbOKOnly);
            e.uploadresult = 0;
        }))
        return;
    // The focus goes to each enabled input field in turn; the last one keeps it.
    op.step([] {
        Dataform& f = loadedDataform();
        for (QWidget* w : std::initializer_list<QWidget*>{f.datainput, f.dateinput, f.wpdatainput})
            if (w && w->isEnabled()) w->setFocus();
    });
}

}  // namespace

void commandA(Operation& op) {
    const QByteArray token = emul().worktext;
    const char sub = token.size() > 4 ? token.at(4) : '\0';
    switch (sub) {
    case 'S': captureForm(op, token, true); break;
    case 'M': captureForm(op, token, false); break;
    case 'D': openForm(op, token); break;
    default: uploadForm(op, token, sub == 'F'); break;
    }
}
