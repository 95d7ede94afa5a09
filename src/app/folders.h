#pragma once
// Working folders and machine identity. Every path is absolute.
#include <QString>

// 0 desktop, 2 application menu folder, 5 documents, 38 the program's own folder,
// 40 home. "" for any other number or when the folder cannot be found.
QString GetSpecialFolder(int folder);
QString FindComputerName();
// The system's temporary folder, with a closing "/".
QString TempDirectory();
// 1 when the folder exists, 0 when it was missing and has just been created.
int Checktempdir();
int Checkreportsdir();
// Deletes the files directly inside workfolder (only when it lies under the system
// temporary folder); failures end it quietly.
void Cleartempdir();
// The folder step of start-up: workfolder, programfiles, docsfolder, dsnfile,
// debugfolder, debugfile. False when the work folder cannot be made (message shown).
bool PrepareFolders();

// A name from the host, a file or the operator made safe to use as one file name:
// no "/", "\", ":", NUL or control characters, no leading dots, not "." or "..".
// Returns "" when nothing usable is left.
QString cleanFileName(const QString& name);
