#pragma once
// The one error reporter (ErrorEval) and the step runner that operations use to
// trap failures: Retry repeats the failed step, Ignore goes on with the next one,
// Abort runs reconnect and abandons the operation.
#include "core/apperror.h"
#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

// What some operations add to the box text or the log line.
struct ErrorDetail {
    std::optional<QString> boxTail;  // replaces " in <operation>" in the box text
    std::optional<QString> logTail;  // replaces " in <operation>" in the log line
    QString logBeforeIn;             // inserted between description and " in " in the log line
    bool doublePrefix = false;       // the log line carries logprefix twice
};

// Shows "ERROR n desc in op" with Abort/Retry/Ignore, writes the error line while the
// debug log is on, stores the answer in erroranswer and returns it (3 Abort, 4 Retry,
// 5 Ignore; any other answer counts as Ignore). The window handlers that write the
// prefix twice, and the lookup loads whose line carries " user " and odbcuser before
// " in ", are known here by name; detail adds to that.
int ErrorEval(const QString& operation, int number, const QString& description,
              const ErrorDetail& detail = {});
// The box text and the log line (after the prefix) that ErrorEval writes.
QString errorBoxText(const QString& operation, int number, const QString& description,
                     const ErrorDetail& detail = {});
QByteArray errorLogLine(const QString& operation, int number, const QString& description,
                        const ErrorDetail& detail = {});

// What an operation's own failure case decides.
enum class Recovery {
    Report,  // not handled here: go to ErrorEval
    Retry,   // run the failed step again
    Next,    // go on with the next step
    End,     // end the operation quietly (no reconnect)
    Abort,   // run reconnect and end the operation
    Rethrow, // pass the failure to the caller
};

class Operation {
public:
    explicit Operation(QString name, ErrorDetail detail = {});

    // An own case, asked before the common reporter (cases run in the order added).
    Operation& handle(std::function<Recovery(const AppError&)> h);
    void setDetail(ErrorDetail d) { detail = std::move(d); }

    // Runs one step. True: go on. False: the operation has ended (Abort or End) and
    // the caller returns at once.
    bool step(const std::function<void()>& fn);
    // Runs steps in order until one ends the operation; true when all ran.
    bool steps(std::initializer_list<std::function<void()>> fns);
    // step() for the steps that run for nearly every piece of host text: fn runs at once,
    // and only a failure goes through the step runner (its Retry runs fn again).
    template <class Fn>
    bool quickStep(Fn&& fn) {
        if (endedFlag) return false;
        try {
            fn();
            return true;
        } catch (...) {
            return stepAfterFailure(std::current_exception(), fn);
        }
    }
    // The step runner for a step whose first run failed with failure.
    bool stepAfterFailure(std::exception_ptr failure, const std::function<void()>& fn);

    bool ended() const { return endedFlag; }
    bool aborted() const { return abortedFlag; }
    const QString& name() const { return opName; }
    // The last failure trapped and not cured by a Retry (number 0 when none).
    const AppError& lastError() const { return last; }

private:
    QString opName;
    ErrorDetail detail;
    std::vector<std::function<Recovery(const AppError&)>> handlers;
    bool endedFlag = false;
    bool abortedFlag = false;
    AppError last{0, QStringLiteral(" ")};
};

// A step of an operation named name that runs for nearly every piece of host text: fn
// runs at once, and the operation is made only when fn fails (Operation::quickStep).
// False when the operation ended (Abort or End).
template <class Fn>
bool guardedStep(const QString& name, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        return Operation(name).stepAfterFailure(std::current_exception(), fn);
    }
}

// Turns any exception into an AppError (std::bad_alloc is 7, anything else 5).
AppError toAppError(std::exception_ptr e);
