#pragma once
// Paths that the host names for files on the PC (captures, reports, pictures,
// documents). An absolute Linux path is taken as given, cleaned; anything else (a
// drive letter, a "\\server\share" path, a relative name) becomes the file of the same
// last name in the work folder.
#include <QByteArray>
#include <QString>

// The PC path for the host's text (Windows-1252). A name that leaves nothing usable
// (empty, "." or "..", a NUL) raises AppError 52.
QString hostPcPath(const QByteArray& hostPath);

// Places every absolute path the host names below `root` instead (empty: off). The
// fuzz programs use it so that no host text can write or read outside their scratch
// folder.
void setHostPcRoot(const QString& root);
