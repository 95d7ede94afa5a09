#pragma once
// The debug log: debugfolder + debugfile, 8-bit text, CR LF line ends, appended while
// debugon is 1. Every line starts with logprefix.
#include <QByteArray>
#include <QString>

// Appends logprefix (twice when doublePrefix) + text + CR LF while debugon is 1.
void DebugWrite(const QByteArray& text, bool doublePrefix = false);
// Keeps the newest 500,000 bytes of the log, cut at a line start.
void TrimDebug(const QString& fileName);
// Start-up step: reads DebuggingMode, trims and opens the log, writes the session and
// version lines. Returns the failure number it hit (0 when none) for Main's own cases.
void OpenDebugLogAtStartup();
void DebugOnOff();    // command 1082
void ViewDebugLog();  // command 1084
void CloseDebugLog();
bool debugLogIsOpen();
// "<<date time>>" for the current moment.
QByteArray makeLogPrefix();
