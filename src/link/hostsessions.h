#pragma once
// Detached host sessions: the operator's application sessions run on the host under
// dtach, each under a name in ./KEZSESSIONS/. The session manager (pane 15) lists them
// in DashSessionList; a click starts a new one, resumes one or ends one.
#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <functional>

class ReportList;

// Fills the session manager's list from the host's sessions of hostuser (GET.SESSIONS).
void sessionload();

// The list of the session manager (Dataform's DashSessionList). Row 1 starts a new
// session; each further row is one host session: its name, the host's detail text,
// and a cell that removes it. Rows are numbered from 1 in the order shown.
namespace sessionlist {
inline constexpr int NameColumn = 0;
inline constexpr int DetailColumn = 1;
inline constexpr int RemoveColumn = 2;
inline constexpr int NameBytesItem = 3;  // the session name as the host wrote it
inline constexpr int RowHeight = 42;
inline constexpr int NewSessionIcon = 8;
inline constexpr int RemoveSessionIcon = 4;
}  // namespace sessionlist

// The session name (host bytes) of row n; "" for row 1 and rows that do not exist.
QByteArray sessionName(int n);

// The list inside Dataform's box dashsession (loads Dataform when needed).
ReportList* dashSessionList();

// The list's mouse-button release at pos (viewport coordinates): starts, resumes or
// ends a session.
void dashsessionlist_MouseUp(const QPoint& pos);
// The same choice by row (from 1) and column (from 0).
void chooseSession(int row, int column);
// Fits the list into its container.
void dashsession_Resize();

// hostuser "-" MMddyyyy "-" HH:mm:ss.
QString newSessionName(const QDateTime& now);
// True when the quoted dtach line can carry name: not empty, not "." or "..", and no
// single quote, "/" or control character.
bool safeSessionName(const QByteArray& name);
// The text quoted for a POSIX shell (single quotes).
QByteArray shellQuoted(const QByteArray& text);
// "dtach -A ./KEZSESSIONS/" name " -r none /u1/uv/bin/uvdls" CR, the name quoted.
QByteArray SessionCommand(const QByteArray& name);
// "&RESUME&" CR, sent after the command of an existing session.
inline const QByteArray ResumeMessage = QByteArrayLiteral("&RESUME&\r");

// The clock that names new sessions (tests set a fixed one; nullptr restores the real one).
void setSessionClock(std::function<QDateTime()> clock);
