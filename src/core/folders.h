#pragma once
// Working folders and machine identity. Every path is absolute.
#include <QString>

// 0 desktop, 2 application menu folder, 5 documents, 38 the program's own folder,
// 40 home. "" for any other number or when the folder cannot be found.
QString GetSpecialFolder(int folder);
QString FindComputerName();
// The system's temporary folder, with a closing "/".
QString TempDirectory();
// 1 when the folder (workfolder; docsfolder + "/Reports") can be entered, 0 when it
// was missing and has just been created; a failure to create it (AppError 75) goes to
// the caller. Other failures go to ErrorEval under the procedure's name: Abort runs
// reconnect and gives 0, Retry looks again, Ignore gives 1. The work folder is made
// for this user alone; one owned by another user, or a link, fails with 70. Neither
// changes the current folder.
int Checktempdir();
int Checkreportsdir();
// The user's own work folder: "Qorbin" in XDG_RUNTIME_DIR when the session has one, else
// "Qorbin-<user id>" in the temporary folder. Made 0700.
QString WorkFolderPath();
// Deletes the ordinary files directly inside workfolder (not hidden files, not
// sub-folders), only when workfolder lies inside the temporary or runtime folder. The
// first file that cannot be deleted ends it quietly.
void Cleartempdir();
// The folder step of start-up: reportsfolder, workfolder (checked twice; a check that
// leaves a folder that is not the user's own, a link or another user's, fails whatever
// the error box's answer; after two failed checks shows workfolder + " could not be created." and returns false, and the
// program ends), programfiles, docsfolder (created when missing; a failure throws 75
// after every field is set), dsnfile, debugfolder, debugfile.
bool PrepareFolders();

// A name from the host, a file or the operator made safe to use as one file name:
// no "/", "\", ":", NUL or control characters, no leading dots or blanks, so never
// "." or "..". Returns "" when nothing usable is left.
QString cleanFileName(const QString& name);
