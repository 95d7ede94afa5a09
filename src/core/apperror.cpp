/*
 * Builds the error value that failing operations throw and supplies the standard text for a
 * run-time number. An empty description is replaced by standardErrorText, so a throw site can pass
 * the number alone: AppError(76) reads "Path not found".
 */
#include "core/apperror.h"

AppError::AppError(int n, QString desc, QString src)
    : number(n), description(desc.isEmpty() ? standardErrorText(n) : std::move(desc)), source(std::move(src)) {}

const char* AppError::what() const noexcept {
    try {
        // The text is kept in a member so the returned pointer outlives this call; the next what()
        // on the same object rewrites it.
        whatText = std::to_string(number) + ' ' + description.toStdString();
    } catch (...) {
        // Building the string can throw, and an exception leaving a noexcept function would end
        // the program.
        return "error";
    }
    return whatText.c_str();
}

QString standardErrorText(int number) {
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    // Numbers 1 and 2 of Base64Decode land here too, which is why it passes its own descriptions.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}
