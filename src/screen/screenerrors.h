#pragma once
// Reporting a trapped failure with a procedure's own box and log texts.
#include "core/errors.h"

// Shows the common report with detail and turns the operator's answer into what the
// step runner does next (Abort, Retry, or go on).
Recovery reportFailure(const QString& operation, const AppError& error, const ErrorDetail& detail);
