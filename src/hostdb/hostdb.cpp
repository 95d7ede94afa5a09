// Host database sessions (uvconnect), host records and files, and the catalogued
// subroutine calls.
#include "hostdb/hostdb.h"

#include "core/apperror.h"
#include "core/base64.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "hostdb/hostdb_internal.h"
#include "link/hostsessions.h"
#include "link/kezlogin.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>

namespace {

// Opens sessions to the host database and uses them to copy and read records, upload local files
// and call subroutines. uvconnect hands back a session together with an outcome, and callers look
// at the outcome before they use the session. Connection values come from the shared state and the
// login form, and prompted answers are written back there for the next call. Most operations run
// as steps of an Operation: a false return ends the operation, while a failure that the operator
// ignores lets it go on with whatever objects were obtained. File and subroutine objects come from
// the session, so the connection is declared before them and outlives them.
constexpr const char* kDriverFrom = "DRIVER=IBM UniVerse";
constexpr const char* kDriverTo = "DRIVER=UniVerse";

QString hostNameBox() { return kezLogin().txthostname->text(); }

// Missing value prompts of the record and subroutine styles. False when one was answered
// empty (the operation is cancelled).
bool askMissing(UniSession& s) {
    EMULMAIN& e = emul();
    // The prompts run in a fixed order and each answer is stored before the next question.
    // Cancelling at the account therefore keeps a host name, user and password already typed, and
    // the next attempt does not ask for them again.
    if (s.HostName.isEmpty()) {
        const QString answer = InputBox(QStringLiteral("Kez Host Name:"));
        if (answer.isEmpty()) return false;
        kezLogin().txthostname->setText(answer);
        s.HostName = answer;
    }
    if (s.username.isEmpty()) {
        const QString answer = InputBox(QStringLiteral("Kez ODBC User Name:"));
        if (answer.isEmpty()) return false;
        s.username = answer;
        e.odbcuser = answer;
        kezLogin().odbcusername->setText(answer);
    }
    if (s.Password.isEmpty()) {
        // A dismissed password box yields no value; value_or turns that into the same empty text
        // as an empty answer, so both cancel.
        const QString answer = PasswordBox(QStringLiteral("Kez ODBC Password:")).value_or(QString());
        if (answer.isEmpty()) return false;
        s.Password = answer;
        e.odbcpassword = answer;
        kezLogin().odbcpassword->setText(answer);
    }
    // The shared account is tested, not the session's AccountPath, because the Record style has
    // not filled AccountPath yet when it gets here. An account typed at this prompt is
    // upper-cased; one that was already set is used as it stands.
    if (e.account.isEmpty()) {
        const QString answer = InputBox(QStringLiteral("Kez Account:"));
        if (answer.isEmpty()) return false;
        const QString upper = answer.toUpper();
        s.AccountPath = upper;
        e.account = upper;
        kezLogin().txtaccount->setText(upper);
    }
    return true;
}

// Used for the Record style once both connection attempts have failed. The host name is read from
// the login box, which askMissing has also filled when it had to prompt for it.
void showConnectError(int code) {
    QString text;
    switch (code) {
    case unierr::NoResponse: text = QStringLiteral("No Response from Host ") + hostNameBox(); break;
    case unierr::BadAccount: text = QStringLiteral("Invalid Account Name ") + emul().account; break;
    case unierr::BadUserPassword: text = QStringLiteral("Invalid ODBC User Name or Password."); break;
    default: text = QStringLiteral("Universe Error in Connect; error code %1").arg(code); break;
    }
    MsgBox(text, vbOKOnly);
}

// Turns a null object into an AppError that the surrounding step can handle, instead of a null
// dereference. This matters after an ignored failure, when the next step runs with a pointer that
// was not filled. callHost recognises this error number and maps it to NoObject.
template <class T>
T& need(const std::unique_ptr<T>& p) {
    if (!p) throw AppError(errnum::ObjectNotSet, standardErrorText(errnum::ObjectNotSet));
    return *p;
}

// File names, record ids and text arguments go to the host as Windows-1252 bytes; saveuvfile
// converts the host's message back with win1252ToString.
QByteArray hostBytes(const QString& s) { return stringToWin1252(s); }

}  // namespace

// ---- uvconnect

UvConnection uvconnect(UvStyle style) {
    EMULMAIN& e = emul();
    UvConnection c;
    // The session is created before anything can be cancelled or refused, so a returned connection
    // holds one for each outcome.
    c.session = std::make_unique<UniSession>();
    UniSession& s = *c.session;
    // The site's CA file, as for the TLS host link.
    s.CaFile = ReadConfigValue(QStringLiteral("SslCaFile")).toString();

    // Moves the connection out, so c is empty afterwards and each use must be the return itself.
    // The reference s stays valid until then because moving the pointer does not move the session
    // object.
    auto finish = [&](bool active) {
        c.error = s.Error();
        c.outcome = active ? UvOutcome::Connected : UvOutcome::Failed;
        return std::move(c);
    };

    switch (style) {
    // The connection test makes one attempt without prompts or message boxes here; its caller
    // judges the outcome and the error code.
    case UvStyle::Test:
        s.ShowConnectDialog = false;
        s.DatabaseType = 1;
        s.HostName = hostNameBox();
        s.username = e.odbcuser;
        s.Password = e.odbcpassword;
        s.AccountPath = e.account;
        s.DatabaseType = 1;
        s.Connect();
        return finish(s.IsActive());

    // One attempt, with no prompts for missing values. A failure without an error code is still
    // Failed but shows no message.
    case UvStyle::SequentialRead:
        s.HostName = hostNameBox();
        s.AccountPath = e.account;
        s.username = e.odbcuser;
        s.Password = e.odbcpassword;
        s.Connect();
        if (s.IsActive()) return finish(true);
        if (s.Error() != 0) MsgBox(QStringLiteral("Unable to open connection :- %1").arg(s.Error()), vbOKOnly);
        return finish(false);

    case UvStyle::Record:
    case UvStyle::Subroutine:
    case UvStyle::LayoutSave: break;
    }

    const bool record = style == UvStyle::Record;
    s.ShowConnectDialog = false;
    s.DatabaseType = 1;
    if (!record) s.AccountPath = e.account;
    s.HostName = hostNameBox();
    s.username = e.odbcuser;
    s.Password = e.odbcpassword;
    // A cancelled prompt returns before any connection attempt, with error still 0, so callers
    // must test the outcome and not the error code.
    if (!askMissing(s)) {
        c.outcome = UvOutcome::Cancelled;
        return c;
    }
    if (record) {
        if (s.IsActive()) {
            s.Disconnect();
            DoEvents();
        }
        s.AccountPath = e.account;
        s.DatabaseType = 1;
    }
    // The first attempt is judged by IsActive, the second by the value Connect returns. The second
    // is made just when the first left the session inactive.
    s.Connect();
    if (s.IsActive()) return finish(true);
    if (!record) s.DatabaseType = 1;
    if (s.Connect()) return finish(true);
    if (record) {
        showConnectError(s.Error());
        return finish(false);
    }
    // Subroutine styles: with no error code the operation goes on and its next step fails.
    c.error = s.Error();
    c.outcome = c.error == 0 ? UvOutcome::Connected : UvOutcome::Failed;
    // Only the layout save gets its message here. The Subroutine style stays silent, and
    // saveuvfile and callHost build their own text from the error code. With code 0 the outcome is
    // Connected, so this message is skipped too.
    if (style == UvStyle::LayoutSave && c.outcome == UvOutcome::Failed)
        MsgBox(QStringLiteral("There was a problem saving your layout. If this continues please call YAR."), vbOKOnly);
    return c;
}

// ---- host paths

HostPath splitHostPath(const QString& hostpath) {
    HostPath p;
    // For "C:\DATA\INV\A1.PDF" the last backslash is at 11 and the one before it at 7, which gives
    // name "A1.PDF", directory "INV" and folderPart "C:\DATA\INV". With a single backslash, as in
    // "INV\A1.PDF", the directory stays empty and folderPart is "INV".
    const qsizetype last = hostpath.lastIndexOf(QLatin1Char('\\'));
    if (last < 0) {
        // A bare record name: its callers go on with it (the report and chart drill-downs
        // skip only the folder's database set-up), never with an empty record name.
        p.name = hostpath;
        return p;
    }
    p.name = hostpath.mid(last + 1);
    p.folderPart = hostpath.left(last);
    // The test for last > 0 is needed for a path such as "\NAME": a start position of -1 means the
    // last character to Qt, so the search would find the same backslash again.
    const qsizetype before = last > 0 ? hostpath.lastIndexOf(QLatin1Char('\\'), last - 1) : -1;
    if (before >= 0) p.directory = hostpath.mid(before + 1, last - before - 1);
    return p;
}

// The DSN test looks at the end of the name and the uci.config test at its beginning, so
// "uci.config.kez" and "sales.dsn" both match.
bool isOdbcConfigRecord(const QString& name) {
    return name.endsWith(QLatin1String(".DSN"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("uci.config"), Qt::CaseInsensitive);
}

DriverRewriter::DriverRewriter(bool active) : on(active) {}

QByteArray DriverRewriter::feed(const QByteArray& block) {
    // An inactive rewriter passes blocks through untouched and holds nothing back, so finish then
    // returns an empty array.
    if (!on) return block;
    // The bytes held back last time go in front of the new block before the search. If one block
    // ends in "DRIVER=IBM Uni" and the next begins with "Verse", the first part waits in carry and
    // the whole name is found on the second call. A block of 18 bytes or fewer, with nothing
    // carried, returns nothing yet.
    QByteArray text = carry + block;
    text.replace(kDriverFrom, kDriverTo);
    // Keep back what could be the start of an occurrence that the next block completes.
    const qsizetype keep = qMin<qsizetype>(text.size(), qsizetype(qstrlen(kDriverFrom)) - 1);
    carry = text.right(keep);
    text.chop(keep);
    return text;
}

QByteArray DriverRewriter::finish() {
    // No further replacement is needed: at most 18 bytes are held back, one fewer than the 19 of
    // the searched text, so they cannot contain a whole occurrence.
    QByteArray rest = carry;
    carry.clear();
    return rest;
}

// ---- RandomName

QString RandomName(int length) {
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // One generator for the run, seeded once (two calls in the same clock tick differ).
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    QString out;
    // The bound 62 is the alphabet's length (26 + 26 + 10), giving indexes 0 to 61; the two must
    // change together. A length of zero or less returns an empty string.
    for (int i = 0; i < length; ++i) out += alphabet.at(int(generator.bounded(62)));
    return out;
}

// ---- copyuvfile / copyuvfilerand

namespace {

// Shared body of the four copy functions. It connects, opens the host record, prepares the local
// file, copies block by block and then closes both ends. A step that ends the operation returns
// the empty result; "ERROR" is kept for a record that could not be opened.
QString copyRecord(QString& hostpath, const QString& folder, bool randomName) {
    const QString opname = randomName ? QStringLiteral("copyuvfilerand") : QStringLiteral("copyuvfile");
    const HostPath path = splitHostPath(hostpath);
    // The caller's path is shortened before the connection is tried, so it is changed even when
    // the copy is cancelled or fails. A bare record name leaves it empty.
    hostpath = path.folderPart;
    ErrorDetail detail;
    detail.boxTail = QStringLiteral(" in %1, copying %2 to path %3").arg(opname, path.name, folder);
    detail.logTail = QStringLiteral(" in ") + opname;
    Operation op(opname, detail);

    QString result;
    UvConnection c;
    if (!op.step([&] { c = uvconnect(UvStyle::Record); })) return result;
    if (!c.session || !c.connected()) return QString();
    UniSession& s = *c.session;

    // Without the create flag: a copy never makes a record on the host.
    std::unique_ptr<UniSequentialFile> seq;
    if (!op.step([&] {
            seq = s.OpenSequential(hostBytes(QStringLiteral("FORM.ARCHIVE,") + path.directory), hostBytes(path.name),
                                   false);
        }))
        return result;
    // The fallback runs when the first open gave no object, including a failure that was passed
    // over. For directory INV the first try is the file "FORM.ARCHIVE,INV" and the second is
    // "INV".
    if (!seq && !op.step([&] { seq = s.OpenSequential(hostBytes(path.directory), hostBytes(path.name), false); }))
        return result;
    if (!seq) {
        MsgBox(QStringLiteral("Unable to open file FORM.ARCHIVE,%1 %2").arg(path.directory, path.name), vbOKOnly);
        s.Disconnect();
        return QStringLiteral("ERROR");
    }

    const QString localName = randomName ? RandomName(10) + QStringLiteral(".pdf") : cleanFileName(path.name);
    const QString localPath = folder + QLatin1Char('/') + localName;
    // Declared outside the step so that it stays open through the read loop; its destructor closes
    // it on an early return.
    QFile local(localPath);
    if (!op.step([&] {
            // The empty name is tested first because folder plus "/" alone would name the folder
            // itself. An old file is removed before opening, so one that cannot be deleted is
            // reported as permission denied and not as an access error.
            if (localName.isEmpty()) throw AppError(errnum::BadFileName, standardErrorText(errnum::BadFileName));
            if (!QFileInfo(folder).isDir()) throw AppError(errnum::PathNotFound, standardErrorText(errnum::PathNotFound));
            if (QFileInfo::exists(localPath) && !QFile::remove(localPath))
                throw AppError(errnum::PermissionDenied, standardErrorText(errnum::PermissionDenied));
            if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw AppError(errnum::PathFileAccess, standardErrorText(errnum::PathFileAccess));
        }))
        return result;

    // Block by block; the driver name is rewritten in the ODBC configuration and DSN
    // records only (never in documents), also where it spans two blocks.
    DriverRewriter rewrite(!randomName && isOdbcConfigRecord(path.name));
    // Empty input is skipped because the rewriter returns nothing for a short block. A short write
    // counts as a failure, as does a file left closed after an ignored open error.
    auto put = [&](const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        if (!local.isOpen() || local.write(bytes) != bytes.size())
            throw AppError(errnum::PathFileAccess, standardErrorText(errnum::PathFileAccess));
    };
    for (;;) {
        bool failed = false;
        bool atEnd = false;
        if (!op.step([&] {
                // The catch just notes the failure and rethrows, so that the operation still
                // handles it. Without the flag, an ignored failure would leave atEnd false and the
                // loop would read again.
                try {
                    // ReadSize is tested after the read to see whether the block holds data, so it
                    // is put back to 0 before each one.
                    need(seq).ReadSize = 0;
                    const QByteArray block = seq->ReadBlk();
                    if (seq->ReadSize > 0) put(rewrite.feed(block));
                    // The end status is looked at after the block has been handed on, so data that
                    // arrives together with the end status is still written.
                    atEnd = seq->Status() == 1;
                } catch (...) {
                    failed = true;
                    throw;
                }
            }))
            return result;
        // A read that failed and was passed over ends the copy with what was read.
        if (atEnd || failed) break;
    }
    // The rewriter's remainder must be written before the file closes; otherwise a rewritten
    // record would lose up to its last 18 bytes, and a shorter text would be lost whole.
    if (!op.step([&] {
            put(rewrite.finish());
            local.close();
        }))
        return result;
    if (!op.step([&] { need(seq).CloseSeqFile(); })) return result;
    if (!op.step([&] { s.Disconnect(); })) return result;
    return localName;
}

}  // namespace

QString copyuvfile(QString& hostpath, const QString& folder) { return copyRecord(hostpath, folder, false); }

QString copyuvfile(const QString& hostpath, const QString& folder) {
    // The copy takes the shortening that copyRecord applies to its path argument, so the caller's
    // string stays as it was.
    QString path = hostpath;
    return copyRecord(path, folder, false);
}

QString copyuvfilerand(QString& hostpath, const QString& folder) { return copyRecord(hostpath, folder, true); }

QString copyuvfilerand(const QString& hostpath, const QString& folder) {
    QString path = hostpath;
    return copyRecord(path, folder, true);
}

// ---- readuvrecord

QString readuvrecord(const QString& file, const QString& recordId, UniDynArray& record) {
    ErrorDetail detail;
    detail.logTail = QStringLiteral(" in readuvrecord ");
    Operation op(QStringLiteral("readuvrecord"), detail);
    QString result;
    UvConnection c;
    if (!op.step([&] { c = uvconnect(UvStyle::Record); })) return result;
    if (!c.session || c.outcome == UvOutcome::Cancelled) return QString();
    if (!c.connected()) return QStringLiteral("ERROR");
    UniSession& s = *c.session;
    std::unique_ptr<UniFile> f;
    if (!op.step([&] { f = s.OpenFile(hostBytes(file)); })) return result;
    // A missing object without an error is the sign that the host file does not exist.
    if (!f) {
        s.Disconnect();
        return QStringLiteral("NOFILE");
    }
    // The record is assigned after Read has returned, so a failed read leaves the caller's record
    // as it was. The step's own return value is not needed, since the result is empty either way.
    op.step([&] {
        need(f).RecordId = hostBytes(recordId);
        f->Read();
        record = f->Record();
    });
    return result;
}

// ---- readuvseqrecord

bool readuvseqrecord(const QString& recordId, const QString& file, QByteArray& text) {
    // No Operation wraps this read, so an AppError from the session or the file goes straight to
    // the caller.
    UvConnection c = uvconnect(UvStyle::SequentialRead);
    if (!c.connected()) return false;
    UniSession& s = *c.session;
    // Opened without the create flag: reading a missing record must not make one.
    std::unique_ptr<UniSequentialFile> seq = s.OpenSequential(hostBytes(file), hostBytes(recordId), false);
    if (!seq) {
        text.clear();
        return false;
    }
    // The large size lets one ReadBlk fetch the record, in place of the block loop that copyRecord
    // uses.
    seq->ReadSize = 9999999;
    text = seq->ReadBlk();
    seq->CloseSeqFile();
    s.Disconnect();
    return true;
}

QByteArray readuvseqrecord(const QString& recordId, const QString& file) {
    QByteArray text;
    // The dropped return value means an empty text can be an empty record, a missing one or no
    // connection; callers that must tell them apart use the overload with the text argument.
    readuvseqrecord(recordId, file, text);
    return text;
}

// ---- saveuvfile

int saveuvfile(const QString& hostpath, const QString& localfile) {
    Operation op(QStringLiteral("saveuvfile"));
    // Becomes 1 in the last step, after the disconnect, so each earlier return reports 0.
    int result = 0;
    UvConnection c;
    if (!op.step([&] { c = uvconnect(UvStyle::Subroutine); })) return result;
    if (!c.session || c.outcome == UvOutcome::Cancelled) return 0;
    if (c.outcome == UvOutcome::Failed) {
        if (c.error != 0) MsgBox(QStringLiteral("Error in Connect; error code %1").arg(c.error), vbOKOnly);
        return 0;
    }
    UniSession& s = *c.session;
    const HostPath path = splitHostPath(hostpath);
    const QByteArray archive = hostBytes(QStringLiteral("FORM.ARCHIVE,") + path.directory);
    // The encoded text goes under a temporary name and the final name is passed to the subroutine.
    // For "...\INV\A1.PDF" the upload writes record "tmpA1.PDF" of "FORM.ARCHIVE,INV".
    const QByteArray staging = hostBytes(QStringLiteral("tmp") + path.name);

    std::unique_ptr<UniSequentialFile> seq;
    // Unlike the copies, this open passes the create flag, because the temporary record may not
    // exist yet.
    if (!op.step([&] { seq = s.OpenSequential(archive, staging, true); })) return result;
    if (s.Status() == 1 || !seq) {
        MsgBox(QStringLiteral("Unable to open file FORM.ARCHIVE,%1 %2 for writing.").arg(path.directory, path.name),
               vbOKOnly);
        s.Disconnect();
        return 0;
    }

    QByteArray bytes;
    bool empty = true;  // stays so when the read failed and was passed over
    if (!op.step([&] {
            QFile f(localfile);
            if (!f.exists()) throw AppError(errnum::FileNotFound, standardErrorText(errnum::FileNotFound));
            if (!f.open(QIODevice::ReadOnly))
                throw AppError(errnum::PermissionDenied, standardErrorText(errnum::PermissionDenied));
            bytes = f.readAll();
            empty = bytes.isEmpty();
        }))
        return result;
    // An empty local file counts as not uploaded: nothing is written and the subroutine is not
    // called.
    if (empty) return 0;

    std::unique_ptr<UniSubroutine> sub;
    // The order matters: the temporary record must be written and closed before the subroutine is
    // called to decode it, and the session must stay open until the reply argument has been read.
    if (!op.steps({
            [&] {
                need(seq).WriteBlk(BytesToBase64(bytes));
                seq->CloseSeqFile();
            },
            [&] {
                sub = s.Subroutine("IMAGE.DECODER012", 4);
                need(sub).SetArg(0, hostBytes(path.directory));
                sub->SetArg(1, staging);
                sub->SetArg(2, hostBytes(path.name));
                sub->Call();
            },
            [&] {
                // Argument 3 is the host's reply. Its text is shown to the operator but does not
                // change the return value.
                const QByteArray message = need(sub).GetArg(3);
                if (!message.isEmpty()) MsgBox(win1252ToString(message), vbOKOnly);
            },
            [&] {
                s.Disconnect();
                result = 1;
            },
        }))
        return result;
    return result;
}

// ---- subroutine calls

namespace {

// Describes one call to callHost. The argument setters capture their function's parameters by
// reference, so a plan must not be kept beyond the call it was built for.
struct CallPlan {
    QString operation;
    QByteArray subroutine;
    int argCount = 0;
    // Argument indexes start at 0: a subroutine with five arguments and its reply in the last one
    // has resultArg 4.
    int resultArg = 0;
    std::function<void(UniSubroutine&)> setArgs;
};

// Connects, creates the subroutine object, sets the arguments, calls and reads the reply, then
// maps the way it ended to a HostCallStatus. The value is filled by the last step, so a call that
// stops earlier carries no reply.
HostCall callHost(const CallPlan& plan) {
    Operation op(plan.operation);
    HostCall r;
    bool noObject = false;
    // A missing object ends the operation without the error report and is remembered for the
    // NoObject result; other errors take the reporting path.
    op.handle([&](const AppError& e) {
        if (e.number != errnum::ObjectNotSet) return Recovery::Report;
        noObject = true;
        return Recovery::End;
    });
    UvConnection c;
    // Builds the result at the time it is called, because noObject and the last error are known
    // only after a step has failed.
    auto failedResult = [&] {
        if (noObject) return HostCall{HostCallStatus::NoObject, {}, QStringLiteral("err")};
        r.status = HostCallStatus::Failed;
        r.message = op.lastError().description;
        return r;
    };
    if (!op.step([&] { c = uvconnect(UvStyle::Subroutine); })) return failedResult();
    if (c.session && c.outcome == UvOutcome::Cancelled) return HostCall{HostCallStatus::Cancelled, {}, {}};
    if (c.session && c.outcome == UvOutcome::Failed)
        return HostCall{HostCallStatus::ConnectFailed, {}, QStringLiteral("Error in Connect; error code %1").arg(c.error)};

    std::unique_ptr<UniSubroutine> sub;
    bool called = false;
    if (!op.steps({
            [&] { sub = need(c.session).Subroutine(plan.subroutine, plan.argCount); },
            [&] { plan.setArgs(need(sub)); },
            [&] {
                need(sub).Call();
                called = true;
            },
            [&] { r.value = need(sub).GetArg(plan.resultArg); },
        }))
        return failedResult();
    // A true return from steps is not enough, since ignored failures also give one. Both the
    // recorded error and the completed call are tested before the value is accepted.
    if (op.lastError().number != 0 || !called) {
        // A step failed and the operator chose Ignore: what was read so far is no reply.
        r.status = HostCallStatus::Failed;
        r.message = op.lastError().description;
        return r;
    }
    r.status = HostCallStatus::Ok;
    return r;
}

}  // namespace

HostCall getprice(const QByteArray& productCode) {
    // Arguments 0 to 3 are inputs and 4 is the reply. The customer is read from the shared state
    // when the setter runs, which is after the connection and its prompts.
    return callHost({QStringLiteral("getprice"), "PRICING.CALL", 5, 4, [&](UniSubroutine& sub) {
                         sub.SetArg(0, productCode);
                         sub.SetArg(1, emul().lookupcustomer);
                         sub.SetArg(2, 1);
                         sub.SetArg(3, QByteArray());
                     }});
}

HostCall getsessions(const QByteArray& user) {
    return callHost({QStringLiteral("getsessions"), "GET.SESSIONS", 2, 1,
                     [&](UniSubroutine& sub) { sub.SetArg(0, user); }});
}

HostCall killsession(const QByteArray& sessionName) {
    HostCall r = callHost({QStringLiteral("killsession"), "KILL.SESSION", 2, 1,
                           [&](UniSubroutine& sub) { sub.SetArg(0, sessionName); }});
    // The list is reloaded on the status alone; the subroutine's reply text is not examined.
    if (r.ok()) sessionload();
    return r;
}

HostCall WEBEVENT(const QByteArray& eventText) {
    return callHost({QStringLiteral("WEBEVENT"), "WEB.EVENT.LOGGER", 3, 2, [&](UniSubroutine& sub) {
                         sub.SetArg(0, eventText);
                         sub.SetArg(1, hostBytes(emul().operatorcode));
                     }});
}

QByteArray gethostversion() {
    // The default covers both a connection that was not made and an empty reply. The call runs
    // outside an Operation, so a missing subroutine object raises an AppError to the caller.
    QByteArray result = "6";
    UvConnection c = uvconnect(UvStyle::Subroutine);
    if (c.outcome != UvOutcome::Connected) return result;
    std::unique_ptr<UniSubroutine> sub = need(c.session).Subroutine("GET.KEZ.VERSION", 1);
    need(sub).Call();
    result = sub->GetArg(0);
    if (result.isEmpty()) result = "6";
    return result;
}

QByteArray gethostrelease() {
    // The about box has no error handling of its own: any failure reads as no release.
    try {
        // The connection is inside the try as well, so its errors also give an empty release. It
        // can still prompt for missing values, and a cancelled prompt ends here with an empty
        // result.
        UvConnection c = uvconnect(UvStyle::Subroutine);
        if (c.outcome != UvOutcome::Connected) return {};
        std::unique_ptr<UniSubroutine> sub = need(c.session).Subroutine("GET.KEZ.RELEASE", 1);
        need(sub).Call();
        return sub->GetArg(0);
    } catch (const AppError&) {
        return {};
    }
}
