/*
 * Reads settings through ReadConfigValue and gives a default where the value is missing; some
 * readers also replace a particular stored number. Nothing is cached here, so each call looks the
 * value up again. Two helpers turn outside names into names fit for files.
 */
#include "core/configvalues.h"

#include "core/emulmain.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/vb.h"

#include <QDir>
#include <QFileInfo>

QString layoutFilePath(const QString& controlName) {
    return QFileInfo(settingsFilePath()).absoluteDir().filePath(cleanFileName(controlName) + QStringLiteral(".layout"));
}

QString cleanProfileName(const QString& name) { return cleanFileName(TrimBlanks(name)); }

int configFlag(const QString& valueName, int missing) {
    const RegValue v = ReadConfigValue(valueName);
    // The fallback depends on isEmpty() alone; readers for which 0 also means "not set" test for
    // it themselves.
    return v.isEmpty() ? missing : v.toInt();
}

QString configText(const QString& valueName, const QString& missing) {
    const RegValue v = ReadConfigValue(valueName);
    return v.isEmpty() ? missing : v.toString();
}

QString defaultSignaturePath() {
    // The closing slash is added by hand because filePath returns the path without one.
    return QDir(emul().programfiles).filePath(QStringLiteral("Kez Roundsman/ARCHIVE")) + u'/';
}

QString configDocPath() { return configText(QStringLiteral("DocPath"), QLatin1String(configdefault::DocPath)); }

QString configUpgradePath() {
    return configText(QStringLiteral("UpgradePath"), QLatin1String(configdefault::UpgradePath));
}

QString configSignaturePath() { return configText(QStringLiteral("SignaturePath"), defaultSignaturePath()); }

QString configHostProtocol() {
    const RegValue v = ReadConfigValue(QStringLiteral("HostProtocol"));
    if (v.isEmpty() || v.toString() == QLatin1String("0")) return QLatin1String(configdefault::HostProtocol);
    return v.toString();
}

int configHostPort(const QString& protocol) {
    const RegValue v = ReadConfigValue(QStringLiteral("HostPort"));
    // Missing becomes 0, so one test below covers both a missing and a zero port.
    const int port = v.isEmpty() ? 0 : v.toInt();
    if (port != 0) return port;
    // The comparison is case-sensitive: "Telnet" gives 23, every other text 22.
    return protocol == QLatin1String("Telnet") ? configdefault::TelnetPort : configdefault::SshPort;
}

int configTermRows() {
    const int rows = configFlag(QStringLiteral("TERMROWS"), 0);
    return rows == 0 ? configdefault::TERMROWS : rows;
}

double configKeepAlive() {
    const RegValue v = ReadConfigValue(QStringLiteral("SendKeepAlives"));
    if (v.isEmpty()) return configdefault::SendKeepAlives;
    const double ms = v.isNumber() ? v.toInt() : Val(v.toString());
    // A stored 1 becomes 30000, while 0 is returned as 0 and 5000 as 5000. Text values go through
    // Val first.
    return ms == 1 ? configdefault::SendKeepAlives : ms;
}

QString configLoginStyle() { return configText(QStringLiteral("Login"), QLatin1String(configdefault::Login)); }
