#pragma once
// The version check: compares the program's own version "<major.minor.revision>" with
// the one published in version.ini at the upgrade location (a folder, or an http or
// https address). The location is a plain prefix ("/" or "\" at its end).
//
// Nothing downloaded is ever run: when another version is published and the operator
// answers Yes, the location itself (folder or web page) is opened with the desktop's
// opener so the new version is installed through the system's own package tools, and
// the program ends only once the location was opened.
#include <QByteArray>
#include <QString>
#include <functional>

class QUrl;

struct VersionCheckHooks {
    std::function<void()> endProgram;               // QCoreApplication::exit(0)
    int timeoutMs = 30000;                          // web fetch
};
VersionCheckHooks& versionCheckHooks();
void resetVersionCheckHooks();

// mode 1: the operator asked (the result is told even when equal); else start-up.
void Compareversion(int mode);
// The callers' form: "No path to upgrade directory" with an empty location.
void CheckVersionAgainstUpgradePath(int mode);

// True for an http or https address.
bool isWebLocation(const QString& location);
// The first item of a version.ini read from a folder: up to the first comma or line
// end, leading blanks dropped; a quoted item up to its closing quote.
QByteArray firstVersionItem(const QByteArray& content);
