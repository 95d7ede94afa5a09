#pragma once
// The debug log: debugfolder + debugfile, 8-bit text, CR LF line ends, appended while
// debugon is 1. Every line starts with logprefix. No line carries a password.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QDateTime;

// The most the log keeps when start-up trims it.
inline constexpr qint64 DebugLogKeep = 500000;

// Appends logprefix (twice when doublePrefix) + text + CR LF while debugon is 1 and the
// log is open. Every password known to the program is masked (maskSecrets).
void DebugWrite(const QByteArray& text, bool doublePrefix = false);
// The passwords masked in every line, whatever their length: the shared state's host,
// database and unattended passwords, every password noted here (each one read from or
// written to the store) and the texts of the password boxes the hook lists.
void noteSecret(const QString& secret);
void setSecretBoxesHook(std::function<QStringList()> hook);
// Forgets the noted passwords (with a fresh state block).
void forgetSecrets();
QByteArray maskSecrets(QByteArray line);
// When debugfolder + fileName has reached DebugLogKeep bytes, keeps its newest part of
// at most DebugLogKeep bytes, cut so that it begins at a line start. Failures go to
// ErrorEval as "TrimDebug".
void TrimDebug(const QString& fileName);
// Start-up step: reads DebuggingMode; when it is 1, shows debugfolder + " cannot be
// found, debugging is turned off." for a missing folder, else trims and opens the log
// and writes the session and version lines; last sets the check mark of 1082. A log
// that cannot be opened throws (76 path not found, 70 permission denied, 75 other) for
// Main's own cases.
void OpenDebugLogAtStartup();
void DebugOnOff();    // command 1082
void ViewDebugLog();  // command 1084
void CloseDebugLog();
bool debugLogIsOpen();
// debugfolder + debugfile.
QString debugLogPath();
// "<<date time>>" for the current moment.
QByteArray makeLogPrefix();

// The check mark of command 1082 ("Debug On/Off") as last set here. The command bar
// installs a hook to show it; the hook is called at once with the current mark.
bool debugCheckMark();
void setDebugCheckMarkHook(std::function<void(bool)> hook);
// The clock of the log's dates and times; nullptr restores the system clock.
void setDebugLogClock(std::function<QDateTime()> clock);
