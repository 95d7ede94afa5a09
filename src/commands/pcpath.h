#pragma once
// Paths that the host names for files on the PC (captures, reports, pictures,
// documents). An absolute Linux path is honoured only inside the user's home folder or
// the work folder; anything else (a drive letter, a "\\server\share" path, a relative
// name) becomes the file of the same last name in the work folder.
#include <QByteArray>
#include <QString>

// The PC path for the host's text (Windows-1252). AppError 52 (bad file name) for a
// name that leaves nothing usable (empty, a NUL), a part that begins with "." (hidden
// files, "." and ".."), an absolute path outside the home and work folders, and a
// symbolic link on the way that leads out of them or to nothing.
QString hostPcPath(const QByteArray& hostPath);
