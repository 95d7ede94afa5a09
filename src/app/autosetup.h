#pragma once
// The unattended set-up file autosetup.ini in the user's Downloads folder. Read only
// when the program starts without a profile; each non-empty value takes the place of
// the matching setting. The values are kept in the shared state (autohostname ..).
#include <QByteArray>
#include <QString>

// Fills autohostname .. autodashmode from the file (all empty when there is none).
// Throws AppError 1/2 for an encoded password that is not Base64, AppError 75 when
// the file cannot be read; values stored until then stay.
void ReadAutoSetup();
// The file's path: QStandardPaths::DownloadLocation + "/autosetup.ini".
QString autoSetupPath();

// The parsing itself (a hostile file must not hang it: one linear pass, a bounded
// input). Exposed for tests and the fuzz target.
struct AutoSetupValues {
    QString autohostname, autousername, autopassword, autoport, autoprotocol, autoaccount,
        autooperator, autooperatorpassword, autologinstyle, autodashmode;
    bool encrypt = false;
};
inline constexpr qsizetype AutoSetupMaxBytes = 1 << 20;
AutoSetupValues parseAutoSetup(const QByteArray& content);
