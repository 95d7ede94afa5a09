#pragma once
// Host database access: UniVerse client sessions (uvconnect), host records and
// files, catalogued subroutine calls and the ODBC set-up.
#include "platform/uniobjects/uniobjects.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The connection styles, one per family of operations.
enum class UvStyle {
    Record,          // copyuvfile, copyuvfilerand, readuvrecord
    Subroutine,      // saveuvfile and the subroutine calls
    SequentialRead,  // readuvseqrecord
    Test,            // the about box's connection test
    LayoutSave,      // the lookups' layout save: as Subroutine, one message on a refusal
};
enum class UvOutcome { Connected, Cancelled, Failed };

struct UvConnection {
    std::unique_ptr<UniSession> session;  // always set (also on cancelled/failed)
    UvOutcome outcome = UvOutcome::Failed;
    int error = 0;  // the session's error code when failed
    bool connected() const { return outcome == UvOutcome::Connected; }
};

// Opens a session the way the style says: prompts for missing host name, database
// user, password (masked) and account (stored back into the shared state and the
// login form), connects (twice where the style retries) and shows the style's
// connection message. Failures of the component other than a refused connection
// throw AppError to the calling operation.
UvConnection uvconnect(UvStyle style);

// Host records and files. A host path is "...\DIRECTORY\NAME": the record NAME of
// the host file "FORM.ARCHIVE,DIRECTORY" (copies fall back to the file DIRECTORY).

// Copies the record into folder/NAME (NAME cleaned for the local disk). Returns the
// local file name, "ERROR" when the record cannot be opened, "" when the connection
// was cancelled or failed or after Abort. The hostpath overload that takes a
// reference leaves only the part before the last backslash in it.
QString copyuvfile(QString& hostpath, const QString& folder);
QString copyuvfile(const QString& hostpath, const QString& folder);
// As copyuvfile under a random local name: RandomName(10) + ".pdf".
QString copyuvfilerand(QString& hostpath, const QString& folder);
QString copyuvfilerand(const QString& hostpath, const QString& folder);
// length characters from a-z, A-Z, 0-9 (one generator, seeded once per run).
QString RandomName(int length);
// "" read (record holds it), "NOFILE" no such host file (record unchanged), "ERROR"
// connection failed; "" with record unchanged when a prompt was cancelled.
QString readuvrecord(const QString& file, const QString& recordId, UniDynArray& record);
// The record's whole text (at most 9,999,999 bytes); "" when not connected or the
// record cannot be opened.
QByteArray readuvseqrecord(const QString& recordId, const QString& file);
// As above, into text: left as it was when the session cannot be opened, emptied
// when the record cannot be opened. True when the record was read.
bool readuvseqrecord(const QString& recordId, const QString& file, QByteArray& text);
// Uploads localfile Base64-encoded as "tmp"+NAME of FORM.ARCHIVE,DIRECTORY and has
// IMAGE.DECODER012 decode it. 1 uploaded, 0 not.
int saveuvfile(const QString& hostpath, const QString& localfile);

// Catalogued subroutine calls. The reply travels beside a status so that a failure
// text never passes for data.
enum class HostCallStatus {
    Ok,             // value holds the reply
    Cancelled,      // a connection prompt was answered empty
    ConnectFailed,  // message: "Error in Connect; error code N"
    NoObject,       // a session or subroutine object was missing; message "err"
    Failed,         // another failure, reported through the error box
};
struct HostCall {
    HostCallStatus status = HostCallStatus::Failed;
    QByteArray value;  // the reply (Ok only)
    QString message;   // the failure text ("" for Ok and Cancelled)
    bool ok() const { return status == HostCallStatus::Ok; }
};

// PRICING.CALL for productCode and the current lookupcustomer ("9999999" when none).
HostCall getprice(const QByteArray& productCode);
// GET.SESSIONS: "name TAB detail|name TAB detail..."
HostCall getsessions(const QByteArray& user);
// KILL.SESSION; reloads the session manager's list after a completed call.
HostCall killsession(const QByteArray& sessionName);
// WEB.EVENT.LOGGER with the event text and operatorcode.
HostCall WEBEVENT(const QByteArray& eventText);
// GET.KEZ.VERSION: the version level as text, "6" when there is none or on any
// connection failure. A failure of the call itself throws AppError to the caller.
QByteArray gethostversion();
// GET.KEZ.RELEASE: the release text, "" when there is none or on any failure.
QByteArray gethostrelease();

// ODBC set-up: merges the host's uci.config.kez into the UniDK uci.config and fetches
// the file DSN into dsnfile and the account DSN. 1 ready, 0 not (the operator has
// been told why).
int Checkodbc(const QString& reportsfolder);

// The UniDK folder: the login form's unidkpath box, else the default under the
// user's data folder.
QString unidkPath();
QString defaultUnidkPath();
