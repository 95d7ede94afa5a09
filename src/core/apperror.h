#pragma once
// A failure of an operation: the run-time number the system uses and its description.
#include <QString>
#include <exception>
#include <string>

namespace errnum {
constexpr int BadBase64Length = 1;   // Base64Decode: "Bad Base64 string."
constexpr int BadBase64Char = 2;     // Base64Decode: "Bad character In Base64 string."
constexpr int InvalidArgument = 5;   // Invalid procedure call or argument
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int BadFileName = 52;      // Bad file name or number
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;   // Path/File access error
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;     // Object variable not set
}  // namespace errnum

struct AppError : std::exception {
    int number = 0;
    QString description;
    QString source;  // the procedure that raised it, when known

    AppError(int n, QString desc = {}, QString src = {});
    // "number description", made when first asked for (errors are made far more often
    // than their text is read).
    const char* what() const noexcept override;

private:
    mutable std::string whatText;
};

// The standard description of a run-time number ("Path not found" for 76, ...).
QString standardErrorText(int number);
