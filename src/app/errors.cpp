/*
 * Runs work as named steps and turns what they throw into a decision: go on, try again or stop.
 * Operation::step converts the exception with toAppError, asks the handlers in the order they were
 * added, and shows ErrorEval's box when none decides. An abort or end sets endedFlag, after which
 * further steps of that Operation are refused; an abort also reconnects the link.
 */
#include "app/errors.h"

#include "app/debuglog.h"
#include "app/emulmain.h"
#include "app/prompter.h"
#include "link/reconnect.h"

#include <new>

namespace {
bool reconnecting = false;

// Abort: reconnect once; a failure reported from inside reconnect does not start another.
void runReconnect() {
    if (reconnecting) return;
    reconnecting = true;
    try {
        reconnect();
    } catch (...) {
    }
    // An exception from reconnect is swallowed above, so this line is reached and a later abort
    // can reconnect again.
    reconnecting = false;
}
}  // namespace

int ErrorEval(const QString& operation, int number, const QString& description, const ErrorDetail& detail) {
    const QString in = QStringLiteral(" in ") + operation;
    const QString box = QStringLiteral("ERROR %1 %2").arg(number).arg(description) + detail.boxTail.value_or(in);
    if (emul().debugon == 1) {
        const QString line = QStringLiteral("Error:<<%1 %2").arg(number).arg(description) + detail.logBeforeIn +
                             detail.logTail.value_or(in) + QStringLiteral(">>");
        DebugWrite(line.toLatin1(), detail.doublePrefix);
    }
    int answer = MsgBox(box, vbAbortRetryIgnore);
    // Closing the box any other way counts as Ignore, so callers see just three answers.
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
        // Must stand before std::exception, its base class, or it would be reported as
        // InvalidArgument.
        return AppError(errnum::OutOfMemory);
    } catch (const std::exception& x) {
        return AppError(errnum::InvalidArgument, QString::fromLocal8Bit(x.what()));
    } catch (...) {
        return AppError(errnum::InvalidArgument);
    }
}

Operation::Operation(QString name, ErrorDetail d) : opName(std::move(name)), detail(std::move(d)) {}

Operation& Operation::handle(std::function<Recovery(const AppError&)> h) {
    handlers.push_back(std::move(h));
    return *this;
}

bool Operation::step(const std::function<void()>& fn) {
    if (endedFlag) return false;
    for (;;) {
        try {
            // Retry runs fn again from its beginning, so whatever it did before failing is done
            // twice.
            fn();
            return true;
        } catch (...) {
            last = toAppError(std::current_exception());
        }
        Recovery r = Recovery::Report;
        for (const auto& h : handlers) {
            r = h(last);
            // The first handler with a verdict other than Report wins.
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
        case Recovery::Retry: continue;
        // true here means carry on, not that fn finished.
        case Recovery::Next: return true;
        // Thrown outside the try block, so it reaches step's caller; endedFlag stays as it was.
        case Recovery::Rethrow: throw last;
        case Recovery::Abort:
            // Both flags are set before reconnecting, so a step asked for meanwhile is refused.
            abortedFlag = true;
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

bool Operation::steps(std::initializer_list<std::function<void()>> fns) {
    for (const auto& f : fns)
        if (!step(f)) return false;
    return true;
}
