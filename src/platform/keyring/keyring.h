#pragma once
// Passwords at rest in the desktop's Secret Service, through QtKeychain. Every call
// waits for its job in a local event loop, at most a fixed time; nothing ever falls
// back to storing the secret in a plain file.
#include <QString>

namespace keyring {

inline constexpr const char* ServiceName = "Qorbin";
inline constexpr int DefaultTimeoutMs = 10000;

struct Result {
    bool ok = false;
    bool notFound = false;  // read or delete: the key holds nothing
    QString value;          // read: the secret
    QString error;          // a readable reason when !ok
};

Result readSecret(const QString& key, int timeoutMs = DefaultTimeoutMs);
Result writeSecret(const QString& key, const QString& value, int timeoutMs = DefaultTimeoutMs);
// Deleting a key that holds nothing counts as success.
Result deleteSecret(const QString& key, int timeoutMs = DefaultTimeoutMs);

}  // namespace keyring
