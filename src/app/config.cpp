/*
 * Carries settings between the live forms, the shared state and the configuration, and keeps the
 * passwords apart in the keyring. A stored password has a companion flag that tells its form, so
 * the read and write functions must agree on the flag before the value means anything. SaveConfig
 * checks that a write comes back, stores the dock layout, then sends the remaining rows out in one
 * batch and reports refused passwords last. LoadConfig brings back only the four terminal styles,
 * into the sample labels. Both run their work as steps of one Operation, and an ended step stops
 * what follows.
 */
#include "app/config.h"

#include "app/autosetup.h"
#include "commandbar/commandchecks.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/base64.h"
#include "core/controls.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "platform/commandbars/commandbars.h"
#include "platform/keyring/keyring.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <array>

namespace {

// The position in this list is the index into termset, both when saving and when loading. Moving
// an entry here alone would attach the stored settings to another style.
const char* const styleSections[4] = {"terminalnormal", "terminaldim", "terminalunder", "terminalreverse"};

// Pairs a password's value name with the name of its flag, whatever the letter case. A name
// outside the three throws, and since the read and the write call this first, nothing has been
// touched by then.
QString flagFor(const QString& valueName) {
    if (valueName.compare(QLatin1String(HostPasswordValue), Qt::CaseInsensitive) == 0)
        return QLatin1String(HostPasswordFlag);
    if (valueName.compare(QLatin1String(OperatorPasswordValue), Qt::CaseInsensitive) == 0)
        return QLatin1String(OperatorPasswordFlag);
    if (valueName.compare(QLatin1String(OdbcPasswordValue), Qt::CaseInsensitive) == 0)
        return QLatin1String(OdbcPasswordFlag);
    throw AppError(errnum::InvalidArgument, QStringLiteral("Not a stored password: ") + valueName);
}

// The keyring entry of a stored password: product, profile and the value's name.
QString keyringKey(const QString& valueName) {
    // The value name is lowered because flagFor accepts it in any case, so differently written
    // names still reach one entry. The profile name is part of the key: a password written under
    // one profile is not found under another.
    return QStringLiteral("Kez for Windows/") + emul().profilename + u'/' + valueName.toLower();
}

bool ticked(const QCheckBox* c) { return c->isChecked(); }
// Flags written as the text "1" or "0" (the typed write stores them as numbers).
QString oneZero(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Reads a flag in either stored form, number or text. "True" and "-1" give true and "0" gives
// false, while "yes" gives false with ok cleared, so the caller has to look at ok before it uses
// the result.
bool valueAsBool(const RegValue& v, bool* ok) {
    *ok = true;
    if (v.isNumber()) return v.toInt() != 0;
    const QString t = TrimBlanks(v.toString());
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    if (IsNumeric(t)) return Val(t) != 0;
    *ok = false;
    return false;
}

// Text goes through a double and is cut to a whole number. The 64-bit result leaves room for a
// colour written as a number above the range of int.
qint64 valueAsColor(const RegValue& v) {
    if (v.isNumber()) return v.toInt();
    return qint64(Val(v.toString()));
}

// Writes one stored password; collects the reason when the keyring refuses it.
void savePassword(const QString& valueName, const QString& password, QStringList& failures) {
    // A refusal is only noted in the list and the step still ends normally, so one password that
    // cannot be kept does not stop the other settings from being saved.
    QString why;
    if (!WriteStoredPassword(valueName, password, &why)) failures << why;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Stored passwords

QString ReadStoredPassword(const QString& valueName) {
    // The flag decides where the password is looked for: in the keyring, as Base64 text in the
    // configuration, or as plain text there. The value itself is not read when the flag names the
    // keyring.
    const QString flagName = flagFor(valueName);
    RegValue flag = ReadConfigValue(flagName);
    // Older set-ups kept no flag of the operator password: the host password's flag
    // told its form, and only its Base64 form means anything here.
    if (flag.isEmpty() && flagName == QLatin1String(OperatorPasswordFlag)) {
        // A host flag that says keyring is not taken over, because it tells nothing about an
        // operator entry there. The flag then stays empty and the operator password is read as
        // stored text.
        const RegValue hostFlag = ReadConfigValue(QLatin1String(HostPasswordFlag));
        if (hostFlag.toInt() == PasswordBase64) flag = hostFlag;
    }
    // A missing flag means plain stored text, and so does a number that is neither the keyring nor
    // the Base64 form, since both fall through to the read of the value below.
    const int form = flag.isEmpty() ? PasswordAsStored : flag.toInt();
    if (form == PasswordInKeyring) {
        const keyring::Result r = keyring::readSecret(keyringKey(valueName));
        if (r.ok) {
            // The password is passed to noteSecret before the caller gets it, as on the
            // configuration path below. A new return path that yields a password needs the same
            // call.
            noteSecret(r.value);
            return r.value;
        }
        // An entry that does not exist is an ordinary case, a password never saved, and reads as
        // empty without a message. Only the other failures go on to the box below.
        if (r.notFound) return QString();
        // No keyring to ask (none running, locked, refused): the password reads as empty
        // and the operator is told once per run; start-up goes on.
        static bool told = false;
        // The static flag is shared by the host, operator and ODBC passwords, so the first failure
        // speaks for them all. It is set before the box opens, so that a read made while the box
        // is up stays silent.
        if (!told) {
            told = true;
            MsgBox(QStringLiteral("Passwords cannot be kept: the keyring (Secret Service) cannot be reached (%1). "
                                  "Enter them when you log in.")
                       .arg(r.error),
                   vbOKOnly);
        }
        return QString();
    }
    const QString stored = ReadConfigValue(valueName).toString();
    // The decoded bytes are Windows-1252 text, hence the conversion on both sides: the stored text
    // "YWJj" becomes "abc". Text that is not Base64 makes the decoder throw, and the error leaves
    // this function.
    const QString password = form == PasswordBase64 ? win1252ToString(Base64Decode(stringToWin1252(stored))) : stored;
    noteSecret(password);
    return password;
}

// Returns false only when the keyring refuses the secret; the reason then goes to error, which may
// be null. New passwords are never written to the configuration as text, so there is no fallback
// when the keyring fails.
bool WriteStoredPassword(const QString& valueName, const QString& password, QString* error) {
    const QString flagName = flagFor(valueName);
    if (password.isEmpty()) {
        // Nothing to keep: drop the earlier secret when the tree says there is one (the
        // flag written below stops a secret that could not be deleted from being used).
        if (ReadConfigValue(flagName).toInt() == PasswordInKeyring) keyring::deleteSecret(keyringKey(valueName));
        // With this flag and the empty value, the next read gives an empty password without asking
        // the keyring.
        WriteConfigValue(flagName, PasswordAsStored);
        WriteConfigString(valueName, QString());
        return true;
    }
    noteSecret(password);
    const keyring::Result r = keyring::writeSecret(keyringKey(valueName), password);
    // The return comes before the flag and the value are touched, so after a refusal the
    // configuration still describes the password the way it did before.
    if (!r.ok) {
        if (error) *error = r.error;
        return false;
    }
    // The flag may name the keyring only once the secret is there; set earlier, it would point to
    // a missing entry after a refusal. Emptying the value then removes a plain or Base64 copy left
    // from an earlier form.
    WriteConfigValue(flagName, PasswordInKeyring);
    WriteConfigString(valueName, QString());
    return true;
}

// ---------------------------------------------------------------------------------
// SaveConfig

namespace {
bool saveRows(Operation& op, QStringList& passwordFailures);
}

// Runs in three stages, each of which returns at once when its step was ended. The report on
// passwords comes after the rows, so it is not shown when saveRows was stopped.
void SaveConfig() {
    Operation op(QStringLiteral("SaveConfig"));
    KezLogin& login = kezLogin();
    yarSettings();
    QStringList passwordFailures;

    // The write check: write the host name and read it back.
    if (!op.step([&] {
            const QString host = login.txthostname->text();
            // The value read back is compared with the trimmed name, so " abc " typed in the field
            // counts as written when "abc" returns. A difference only shows the message: the step
            // ends normally and the later stages still run. The check stands ahead of saveRows so
            // that it does not fall inside the batch opened there.
            WriteConfigString(QStringLiteral("Hostname"), host);
            if (ReadConfigValue(QStringLiteral("Hostname")).toString() != TrimBlanks(host))
                MsgBox(QStringLiteral("You do not have Write Permissions, the Save was NOT successful, call the IT "
                                      "department"),
                       vbOKOnly);
        }))
        return;
    // The pane may not exist; SaveLayout then gets a null pointer and does nothing.
    if (!op.step([&] { SaveLayout(findNamedWidget(QStringLiteral("DockingPane1"))); })) return;
    if (!saveRows(op, passwordFailures)) return;
    if (!passwordFailures.isEmpty()) {
        // Several passwords are often refused for one and the same reason, and the host password
        // can be tried twice in a save. Each reason is shown once.
        passwordFailures.removeDuplicates();
        MsgBox(QStringLiteral("The passwords could not be saved: ") + passwordFailures.join(QStringLiteral("; ")) +
                   QStringLiteral(". The other settings were saved; enter the passwords again at the next login."),
               vbOKOnly | vbExclamation);
    }
}

namespace {
// Rows 1 to 76, written to the file in one go. False when the operation was ended.
bool saveRows(Operation& op, QStringList& passwordFailures) {
    // The batch lives until the function returns, so the early returns below end it as well. It
    // has to stay ahead of the first step for all rows to belong to it.
    SettingsBatch batch;
    KezLogin& login = kezLogin();
    yarsettings& ys = yarSettings();
    EMULMAIN& e = emul();

    // Rows 1-24: the four terminal styles.
    for (int i = 0; i < 4; ++i) {
        const QString section = QLatin1String(styleSections[i]);
        QLabel* sample = ys.termset[size_t(i)];
        // Bold and italic go out as the words True and False, which valueAsBool understands on the
        // way back. The colours are converted with toColorRef, and LoadConfig reverses that with
        // fromColorRef.
        const QFont f = sample->font();
        if (!op.steps({
                [&] { WriteConfigValue(QStringLiteral("fontname"), f.family(), section); },
                [&] { WriteConfigValue(QStringLiteral("fontsize"), f.pointSizeF(), section); },
                [&] { WriteConfigValue(QStringLiteral("fontbold"), f.bold() ? "True" : "False", section); },
                [&] { WriteConfigValue(QStringLiteral("fontitalic"), f.italic() ? "True" : "False", section); },
                [&] { WriteConfigValue(QStringLiteral("forecolor"), toColorRef(foreColor(sample)), section); },
                [&] { WriteConfigValue(QStringLiteral("backcolor"), toColorRef(backColor(sample)), section); },
            }))
            return false;
    }

    // Rows 32-34 and 36-38: the host user and password.
    const auto hostLogin = [&] {
        // The user and password come from the shared state, not from the fields of a form, so both
        // callers below store the same values. The result is false only when a step was ended; a
        // refused password does not count.
        return op.steps({
            [&] { WriteConfigString(QStringLiteral("username"), e.hostuser); },
            [&] { savePassword(QLatin1String(HostPasswordValue), e.hostpassword, passwordFailures); },
        });
    };

    if (!op.steps({
            [&] { WriteConfigValue(QStringLiteral("ShowTopMenu"), oneZero(ticked(ys.showtopmenu))); },
            [&] { WriteConfigValue(QStringLiteral("ShowMenuPane"), oneZero(ticked(ys.showmenupane))); },
            [&] { WriteConfigValue(QStringLiteral("DashDefault"), oneZero(commandChecked(1093))); },
            [&] { WriteConfigValue(QStringLiteral("versionstartup"), oneZero(commandChecked(1087))); },
            [&] { WriteConfigValue(QStringLiteral("mousepointer"), oneZero(commandChecked(1067))); },
            [&] {
                // Unticked, the row becomes "0" whatever the shared state holds, so the keep-alive
                // value itself is not kept in the configuration. Both arms are wrapped in QVariant
                // because the conditional needs one common type.
                WriteConfigValue(QStringLiteral("sendkeepalives"),
                                 commandChecked(1079) ? QVariant(e.keepalive) : QVariant(QStringLiteral("0")));
            },
            [&] {
                // The NT button is asked first, then the UNIX one; with neither chosen the row
                // says NONE.
                const QString style = login.autologinnt->isChecked()     ? QStringLiteral("NT")
                                      : login.autologinunix->isChecked() ? QStringLiteral("UNIX")
                                                                         : QStringLiteral("NONE");
                WriteConfigValue(QStringLiteral("Login"), style);
            },
        }))
        return false;
    // Rows 32-34: the host login, only when it is to be saved.
    if (ticked(login.saveuser) && !hostLogin()) return false;
    if (!op.step([&] { WriteConfigValue(QStringLiteral("showlogin"), oneZero(ticked(login.Showlogin))); })) return false;
    // Rows 36-38: again when the quick login form is on show with "Remember Me" ticked.
    if (quickLoginLoaded() && quickLogin().isVisible() && ticked(quickLogin().Remember) && !hostLogin())
        return false;

    // Gives the position of the chosen button counted from 1, so themewhite, third in its list, is
    // stored as 3. With none chosen the result is 1, the same as for the first. The order of each
    // list below is therefore part of the stored format.
    const auto choice = [](std::initializer_list<QRadioButton*> radios) {
        int n = 1;
        for (QRadioButton* r : radios) {
            if (r->isChecked()) return n;
            ++n;
        }
        return 1;
    };
    // The steps capture local variables by reference, which holds because they run within this
    // call. The host name is written again here, now as part of the batch.
    if (!op.steps({
            [&] { WriteConfigValue(QStringLiteral("spellcheck"), commandChecked(1075) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("spellcapitals"), commandChecked(1076) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("textdisplay"), commandChecked(1077) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("numberdisplay"), commandChecked(1078) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("ColorTheme"), choice({ys.ThemeBlue, ys.ThemeTan, ys.themewhite})); },
            [&] { WriteConfigValue(QStringLiteral("showtaskpane"), ticked(ys.taskpane) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("showchartpane"), ticked(ys.chartpane) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("showkeypane"), ticked(ys.keypane) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("showfindpane"), ticked(ys.findpane) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("showhistorypane"), ticked(ys.historypane) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("showshortpane"), ticked(ys.shortpane) ? 1 : 0); },
            [&] {
                WriteConfigValue(QStringLiteral("menudefault"), choice({ys.menudefault, ys.finddefault, ys.histdefault}));
            },
            [&] {
                WriteConfigValue(QStringLiteral("kezdefault"), choice({ys.chartdefault, ys.keydefault, ys.taskdefault}));
            },
            [&] { WriteConfigValue(QStringLiteral("ChangeCursor"), ticked(ys.changepointer) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("ToolBars"), ticked(ys.toolbars) ? 1 : 0); },
            [&] { WriteConfigValue(QStringLiteral("useloginuser"), oneZero(ticked(login.useloginuser))); },
            [&] { WriteConfigValue(QStringLiteral("useloginoper"), oneZero(ticked(login.useloginoper))); },
            [&] { WriteConfigValue(QStringLiteral("HostProtocol"), e.hostprotocol); },
            [&] { WriteConfigString(QStringLiteral("Hostname"), login.txthostname->text()); },
            [&] { WriteConfigValue(QStringLiteral("Hostport"), login.txthostport->text()); },
            [&] { WriteConfigString(QStringLiteral("Account"), login.txtaccount->text()); },
            [&] { WriteConfigString(QStringLiteral("Operator"), login.txtoperatorcode->text()); },
            [&] {
                // Unlike the host login, this row does not depend on a tick box. An empty field
                // takes the empty branch of WriteStoredPassword and so drops the password stored
                // earlier; the ODBC password below works the same way.
                savePassword(QLatin1String(OperatorPasswordValue), login.txtoperatorpassword->text(), passwordFailures);
            },
            [&] { WriteConfigString(QStringLiteral("ODBCUser"), login.odbcusername->text()); },
            [&] { savePassword(QLatin1String(OdbcPasswordValue), login.odbcpassword->text(), passwordFailures); },
            [&] { WriteConfigValue(QStringLiteral("UniDKPath"), login.unidkpath->text()); },
        }))
        return false;

    // Rows 66 and 71-74 come from the main frame, when there is one.
    QWidget* frame = findNamedWidget(QStringLiteral("Kez"));
    // Without a main frame this row and the four place rows are skipped, and the values from the
    // last save stay as they are.
    if (frame && !op.step([&] {
            const Qt::WindowStates s = frame->windowState();
            // Stores 1 for minimised, 2 for maximised and 0 for neither. Minimised is tested first
            // because a window can carry both states at once, and is then stored as 1.
            WriteConfigValue(QStringLiteral("windowstate"), s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0);
        }))
        return false;
    if (!op.steps({
            [&] { WriteConfigValue(QStringLiteral("DocPath"), e.docpath); },
            [&] { WriteConfigValue(QStringLiteral("UpgradePath"), e.upgradepath); },
            [&] { WriteConfigValue(QStringLiteral("SignaturePath"), e.signaturepath); },
            [&] { WriteConfigValue(QStringLiteral("DebuggingMode"), e.debugon); },
        }))
        return false;
    // The frame's place as start-up restores it: the geometry without the window manager's
    // frame on both sides (a place taken with the frame would move the window at each start).
    const QRect place = frame ? frame->geometry() : QRect();
    if (frame && !op.steps({
                     [&] { WriteConfigValue(QStringLiteral("WINDOWTOP"), pixelsToTwips(place.y())); },
                     [&] { WriteConfigValue(QStringLiteral("WINDOWLEFT"), pixelsToTwips(place.x())); },
                     [&] { WriteConfigValue(QStringLiteral("WINDOWWIDTH"), pixelsToTwips(place.width())); },
                     [&] { WriteConfigValue(QStringLiteral("WINDOWHEIGHT"), pixelsToTwips(place.height())); },
                 }))
        return false;
    if (!op.steps({
            [&] { WriteConfigValue(QStringLiteral("TERMROWS"), e.termrows); },
            [&] { WriteConfigValue(QStringLiteral("SkinPath"), e.skinpath); },
        }))
        return false;

    // True means that no step was ended. Refused passwords are told only through passwordFailures,
    // which the caller has to look at separately.
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------
// LoadConfig

void LoadConfig() {
    // Each style is read property by property, and a missing value leaves that property of the
    // sample label as it is, so an empty configuration keeps the look the form came with.
    Operation op(QStringLiteral("LoadConfig"));
    yarsettings& ys = yarSettings();
    for (int i = 0; i < 4; ++i) {
        const QString section = QLatin1String(styleSections[i]);
        QLabel* sample = ys.termset[size_t(i)];
        const auto read = [&](const char* name) { return ReadConfigValue(QLatin1String(name), section); };
        // The label hands out its font by value here, so a change takes effect only when the copy
        // is set again. Starting from the label's present font keeps what the earlier steps have
        // set.
        const auto setFont = [&](const std::function<void(QFont&)>& change) {
            QFont f = sample->font();
            change(f);
            sample->setFont(f);
        };
        const auto setFlag = [&](const char* name, void (QFont::*set)(bool)) {
            // A missing value is no error, but text that is no flag is: it throws a type mismatch
            // rather than counting as off, and the font stays unchanged.
            const RegValue v = read(name);
            if (v.isEmpty()) return;
            bool ok = false;
            const bool on = valueAsBool(v, &ok);
            if (!ok) throw AppError(13, QStringLiteral("Type mismatch"));
            setFont([&](QFont& f) { (f.*set)(on); });
        };
        if (!op.steps({
                [&] {
                    const RegValue v = read("fontname");
                    if (!v.isEmpty()) setFont([&](QFont& f) { f.setFamily(v.toString()); });
                },
                [&] {
                    const RegValue v = read("fontsize");
                    if (v.isEmpty()) return;
                    const double size = v.isNumber() ? v.toInt() : Val(v.toString());
                    // Zero, negative sizes and anything above 1638 are refused before the font is
                    // touched; 1638 itself passes. The test is written as a negation so that a
                    // value that is not a number fails it too.
                    if (!(size > 0 && size <= 1638)) throw AppError(errnum::InvalidArgument, QStringLiteral("Invalid property value"));
                    setFont([&](QFont& f) { f.setPointSizeF(size); });
                },
                [&] { setFlag("fontbold", &QFont::setBold); },
                [&] { setFlag("fontitalic", &QFont::setItalic); },
                [&] {
                    const RegValue v = read("forecolor");
                    if (!v.isEmpty()) setForeColor(sample, fromColorRef(valueAsColor(v)));
                },
                [&] {
                    const RegValue v = read("backcolor");
                    if (!v.isEmpty()) setBackColor(sample, fromColorRef(valueAsColor(v)));
                },
            }))
            return;
    }

    // Reached only after all four styles went through; a load that was ended returns from the loop
    // and leaves the palette underived.
    deriveAttrPalette();
}

// ---------------------------------------------------------------------------------
// SaveLayout

void SaveLayout(QWidget* control) {
    if (!control) return;
    // The file takes its name from the control's object name, so renaming the control means that
    // its earlier layout is no longer found. A name with nothing left after cleaning writes no
    // file.
    const QString name = cleanFileName(control->objectName());
    if (name.isEmpty()) return;
    const QString path = layoutFilePath(name);
    // The old layout goes first. If the new file cannot be opened, the function returns without a
    // message and no layout is left for this control.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    // Only a main window has a dock state to write; for another kind of control the file is
    // created but stays empty. Qt identifies docks and toolbars in this state by their object
    // names, so those must stay the same between runs.
    if (auto* dock = qobject_cast<QMainWindow*>(control)) f.write(dock->saveState());
    f.close();
}

// ---------------------------------------------------------------------------------
// Profile check and readers

void ProfileCheck() {
    // Without a profile the values come from the unattended file, and an error in reading it goes
    // on to the caller. ReadAutoSetup clears the same ten fields before it reads, so on both paths
    // nothing from an earlier call is left over.
    EMULMAIN& e = emul();
    if (e.profilename.isEmpty()) {
        ReadAutoSetup();
        return;
    }
    // With a profile the unattended file is not read; its values stay empty.
    for (QString* v : {&e.autohostname, &e.autousername, &e.autopassword, &e.autoport, &e.autoprotocol,
                       &e.autoaccount, &e.autooperator, &e.autooperatorpassword, &e.autologinstyle,
                       &e.autodashmode})
        v->clear();
}
