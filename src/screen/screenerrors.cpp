/*
 * Reports a failure through ErrorEval and maps the answer to a Recovery; anything but abort or
 * retry goes on.
 */
#include "screen/screenerrors.h"

#include "core/prompter.h"

Recovery reportFailure(const QString& operation, const AppError& error, const ErrorDetail& detail) {
    switch (ErrorEval(operation, error.number, error.description, detail)) {
    case vbAbort: return Recovery::Abort;
    case vbRetry: return Recovery::Retry;
    default: return Recovery::Next;
    }
}
