/*
 * Redirects the process-wide environment, debug log clock and desktop opener for one test at a
 * time. SetUp saves and unsets the variables before pointing HOME and TMPDIR below tmp, and
 * TearDown puts them back. The installed lambdas capture the fixture, so they must be removed
 * before it is destroyed.
 */
#pragma once
// A QorbinTest whose home, documents and temporary folders lie in the test's scratch
// folder, with a fixed clock for the debug log and a recording opener in place of the
// desktop's.
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "platform/desktop/desktopshell.h"
#include "support/fixtures.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <optional>

class AppEnvTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        for (const char* name :
             {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_RUNTIME_DIR"}) {
            // An unset variable is stored as nullopt, a set but empty one as an empty value, so
            // TearDown can restore either state exactly.
            saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        QDir().mkpath(home());
        QDir().mkpath(systemTemp());
        qputenv("HOME", home().toLocal8Bit());
        qputenv("TMPDIR", systemTemp().toLocal8Bit());
        clock = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        // The lambda reads the member at each call, so a test moves the log's time by assigning
        // clock.
        setDebugLogClock([this] { return clock; });
        desktopshell::setOpener([this](const QUrl& u) {
            // toLocalFile gives an empty string for a URL that is not a local file, so such a URL
            // still adds an entry.
            opened << u.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        CloseDebugLog();
        setDebugLogClock(nullptr);
        desktopshell::setOpener(nullptr);
        // SetUp installs no such hook; this clears one that a test may have set.
        setDebugCheckMarkHook(nullptr);
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        QorbinTest::TearDown();
    }

    QString home() const { return tmp->filePath(QStringLiteral("home")); }
    QString systemTemp() const { return tmp->filePath(QStringLiteral("systmp")); }
    QString documents() const { return home() + QStringLiteral("/Documents"); }

    // Points the debug log at a file of the scratch folder.
    void useDebugFolder(const QString& folder, const QString& file = QStringLiteral("debugtest.txt")) {
        emul().debugfolder = folder.endsWith(u'/') ? folder : folder + u'/';
        emul().debugfile = file;
    }
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        // A file that cannot be opened and an empty file both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QDateTime clock;
    QStringList opened;

private:
    std::map<std::string, std::optional<QByteArray>> saved;
};
