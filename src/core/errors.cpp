/*
 * Runs the steps of an operation and decides what happens when one fails. Operation::step turns
 * whatever was thrown into an AppError and offers it to the handlers; if none decides, ErrorEval
 * logs it, shows the box and returns the user's answer. That answer repeats the step, passes over
 * it, or ends the operation with a reconnect. Once an operation has ended, its later steps are
 * skipped.
 */
#include "core/errors.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/hooks.h"
#include "core/prompter.h"
#include "core/text8bit.h"

#include <QSet>
#include <new>

namespace {
bool reconnecting = false;

// Abort: reconnect once; a failure reported from inside reconnect does not start another.
void runReconnect() {
    if (reconnecting) return;
    reconnecting = true;
    // Whatever reconnect throws is swallowed, so the flag is cleared below on every path; left
    // set, it would block all later reconnects.
    try {
        hook::reconnect();
    } catch (...) {
    }
    reconnecting = false;
}

QSet<QString> nameSet(const char* names) {
    // Names are parted by blanks, and adjacent literals join without one, so each literal line
    // except the last has to end in a blank or two names would fuse.
    const QStringList list = QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

// Window handlers whose error line carries logprefix twice: of Dataform, of the help
// window and of the operator prompt.
bool writesPrefixTwice(const QString& operation) {
    static const QSet<QString> names = nameSet(
        "menu_termon_error DIMDISPLAY_MOUSEMOVE DIMDISPLAY_MOUSEUP EDIT_CLICK Form_Keydown IGRID_MOUSEUP "
        "ImageButton INQLIST_DBLCLICK inqlist_Keydown LINKBUTTON_MOUSEMOVE Form_Load Form_MouseMove "
        "Form_QueryUnload Form_Resize menu_opensession menu_paste Normal menu_savesession supportsite_click "
        "terminalreset_click termwind_keydown termwind_keypress termwind_mousedown termwind_mousemove "
        "termwind_mouseup trainingguide_click DisplayTerm GetTerm wpdatainput_keydown wpdatainput_keypress "
        "wpok_click dashload FormResize "
        "yarENDHELP_Keydown yarhelp_Keydown yarhelpbox_Keydown "
        "oper_ok_button_click");
    // The match is case-sensitive, so a name must be spelt exactly as the operation passes it.
    return names.contains(operation);
}

// Lookup loads whose error line names the database user (never its password).
bool namesDatabaseUser(const QString& operation) {
    static const QSet<QString> names = nameSet(
        "yarprod_filterprod FilterProdRows yarprod_filtersales loadprod loadsales prodload loadcust loadvend");
    return names.contains(operation);
}
}  // namespace

QString errorBoxText(const QString& operation, int number, const QString& description, const ErrorDetail& detail) {
    // A boxTail that is set replaces the " in ..." part, even when it is empty. Without one, error
    // 76 in TrimDebug reads "ERROR 76 Path not found in TrimDebug". The number is filled in before
    // the description is added, so a "%1" in the description is left alone.
    return QStringLiteral("ERROR %1 ").arg(number) + description + detail.boxTail.value_or(QStringLiteral(" in ") + operation);
}

QByteArray errorLogLine(const QString& operation, int number, const QString& description, const ErrorDetail& detail) {
    QString beforeIn = detail.logBeforeIn;
    // Text given by the caller wins; the user name is added just when there is none.
    if (beforeIn.isEmpty() && namesDatabaseUser(operation)) beforeIn = QStringLiteral(" user ") + emul().odbcuser;
    const QString line = QStringLiteral("Error:<<%1 ").arg(number) + description + beforeIn +
                         detail.logTail.value_or(QStringLiteral(" in ") + operation) + QStringLiteral(">>");
    return stringToWin1252(line);
}

int ErrorEval(const QString& operation, int number, const QString& description, const ErrorDetail& detail) {
    // Logged before the box opens, so the line is already written while the box waits for an
    // answer.
    if (emul().debugon == 1)
        DebugWrite(errorLogLine(operation, number, description, detail),
                   detail.doublePrefix || writesPrefixTwice(operation));
    int answer = MsgBox(errorBoxText(operation, number, description, detail), vbAbortRetryIgnore);
    // Any other result counts as Ignore, so callers and erroranswer see three values at most.
    if (answer != vbAbort && answer != vbRetry) answer = vbIgnore;
    emul().erroranswer = answer;
    return answer;
}

AppError toAppError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const AppError& a) {
        return a;
    } catch (const std::bad_alloc&) {
        return AppError(errnum::OutOfMemory);
    } catch (const std::exception& x) {
        return AppError(errnum::InvalidArgument, QString::fromLocal8Bit(x.what()));
    } catch (...) {
        return AppError(errnum::InvalidArgument);
    }
}

Operation::Operation(QString name, ErrorDetail d) : opName(std::move(name)), detail(std::move(d)) {}

Operation& Operation::handle(std::function<Recovery(const AppError&)> h) {
    // Handlers are asked in the order they were added.
    handlers.push_back(std::move(h));
    return *this;
}

bool Operation::step(const std::function<void()>& fn) {
    if (endedFlag) return false;
    // A failure cured by Retry is no failure of the operation: what was trapped before
    // this step (a failure passed over with Ignore) stays the last one.
    std::optional<AppError> before;
    for (;;) {
        try {
            fn();
            if (before) last = *before;
            return true;
        } catch (...) {
            // Saved on the first failure alone; on later tries last already holds this step's own
            // error.
            if (!before) before = last;
            last = toAppError(std::current_exception());
        }
        Recovery r = Recovery::Report;
        // The first handler that answers something other than Report decides, and the box is not
        // shown. Handlers run outside the try, so an exception from one leaves step().
        for (const auto& h : handlers) {
            r = h(last);
            if (r != Recovery::Report) break;
        }
        if (r == Recovery::Report) {
            switch (ErrorEval(opName, last.number, last.description, detail)) {
            case vbAbort: r = Recovery::Abort; break;
            case vbRetry: r = Recovery::Retry; break;
            default: r = Recovery::Next; break;
            }
        }
        switch (r) {
        // Goes round the outer loop and runs fn again from its start, with no limit on tries, so a
        // step must bear being repeated.
        case Recovery::Retry: continue;
        // True means "go on", not "succeeded"; the failure passed over stays in last.
        case Recovery::Next: return true;
        // The operation is not marked as ended here, so a caller that catches this can still run
        // further steps.
        case Recovery::Rethrow: throw last;
        case Recovery::Abort:
            abortedFlag = true;
            // Set before reconnecting, so the operation already counts as ended while reconnect
            // runs.
            endedFlag = true;
            runReconnect();
            return false;
        case Recovery::End:
        case Recovery::Report:
            endedFlag = true;
            return false;
        }
    }
}

// Puts a failure caught elsewhere through the same handling as a step. The first try just rethrows
// it, so fn runs only after a Retry; on Next it is never run. The failure must not be a null
// pointer.
bool Operation::stepAfterFailure(std::exception_ptr failure, const std::function<void()>& fn) {
    bool first = true;
    return step([&] {
        if (first) {
            first = false;
            std::rethrow_exception(failure);
        }
        fn();
    });
}

// A failure passed over lets the next step run. In DebugOnOff, a log refused with 70 goes on to
// writeHeader, which throws 52 because no file is open; that ends the list before debugon is set.
bool Operation::steps(std::initializer_list<std::function<void()>> fns) {
    for (const auto& f : fns)
        if (!step(f)) return false;
    return true;
}
