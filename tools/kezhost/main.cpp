// kezhost: plays the Kez host on 127.0.0.1 for tests and the demo.
//   kezhost [--telnet-port N] [--<service>-port N ...] [--data DIR] [--scenario FILE]
//           [--demo [gui|dashboard]]
//           [--once] [--login UNIX|NT|NONE] [--option-menu] [--idle-exit S]
//           [--connection-seconds S] [--step-seconds S]
// Prints "kezhost ready telnet=PORT ..." once every service listens.

#include "gateway/odbcdata.h"
#include "scenario.h"
#include "service.h"
#include "usertable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace kezhost {
void setContext(const HostContext& ctx);
}

using namespace kezhost;

namespace {

// Returns 2 so that main() can write return fail(...). Bad options and failed startup checks thus
// exit with 2, apart from the 1 of a failed scenario step.
int fail(const QString& message) {
    const QByteArray m = "kezhost: " + message.toUtf8() + '\n';
    std::fwrite(m.constData(), 1, size_t(m.size()), stderr);
    return 2;
}

void usage(const QStringList& services, const QHash<QString, QString>& serviceOptions) {
    QString u = QStringLiteral(
        "usage: kezhost [options]\n"
        "  --<service>-port N      port of a service (0 = any free port); services:");
    for (const QString& s : services) u += u' ' + s;
    u += QStringLiteral(
        "\n  --data DIR              data folder (users.txt, demo data)\n"
        "  --scenario FILE         run this script on every connection\n"
        "  --demo [gui|dashboard]  the demo application after login (gui: host screens for a\n"
        "                          front end that answers the identity request with QPT;\n"
        "                          dashboard: the same with the main menu as a host menu screen)\n"
        "  --once                  stop after the first connection ends\n"
        "  --login UNIX|NT|NONE    operating-system login style (default UNIX)\n"
        "  --option-menu           ask \"ENTER OPTION OR Q :\" before the account\n"
        "  --idle-exit S           stop after S seconds without traffic\n"
        "  --connection-seconds S  time limit of a connection (default 600)\n"
        "  --step-seconds S        time limit of one scenario wait (default 10)\n"
        "  --build-db FILE         build the ODBC database (with --lookup-rows N) into FILE and exit\n");
    // QHash gives its keys in no fixed order; sorting keeps the help text the same from run to
    // run.
    QStringList extra = serviceOptions.keys();
    extra.sort();
    for (const QString& o : extra)
        u += QStringLiteral("  --%1 VALUE  (%2)\n").arg(o, serviceOptions.value(o));
    const QByteArray b = u.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// A connected socket pair: the signal handler writes to [0] and the event loop watches [1]. Both
// stay -1 until handleStopSignals() has made the pair.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and stdio are not allowed. It only writes one
// byte with write(), which is async-signal-safe, and leaves the stop itself to the notifier in the
// event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

// SIGTERM and SIGINT end the host normally (exit code 0), so a stopped demo is no crash.
void handleStopSignals() {
    // Without the pair the handlers are not installed, so both signals keep their previous effect
    // instead of reaching a handler that can wake nobody.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    // The application object owns the notifier, so it must exist before this call. The lambda runs
    // in the event loop, where finish() may use Qt and stdio; finish() ignores a repeated call.
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { kezhost::finish(0); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// Accepts whole seconds from 0 to 86400, one day, and leaves *out alone on failure. The cap also
// keeps a later conversion to milliseconds within int: 86400 * 1000 = 86400000. Options for which
// 0 is no valid limit refuse it themselves.
bool toSeconds(const QString& text, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 86400) return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must come first: arguments(), applicationDirPath() and the objects parented to the
    // application need it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kezhost"));

    const QStringList services = serviceNames();
    std::vector<std::unique_ptr<HostService>> instances;
    // Borrowed pointers; instances owns the services until main() returns. Growth of the vector
    // moves the unique_ptrs, not the services, so these pointers stay valid.
    QHash<QString, HostService*> byName;
    QHash<QString, QString> serviceOptions;   // option name -> owning service
    for (const QString& name : services) {
        instances.push_back(createService(name));
        byName.insert(name, instances.back().get());
        for (const QString& o : instances.back()->optionNames()) serviceOptions.insert(o, name);
    }

    HostContext ctx;
    QHash<QString, quint16> wantedPorts;
    QString buildDb;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. False when the option is the last argument. The next word is taken
        // even if it starts with --.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(services, serviceOptions);
            return 0;
        } else if (a == QLatin1String("--demo")) {
            ctx.demo = true;
            // The style is optional: the next word is looked at, but skipped only if it is gui or
            // dashboard. In "--demo --once" the loop still sees --once.
            const QString style = i + 1 < args.size() ? args[i + 1] : QString();
            if (style == QLatin1String("gui") || style == QLatin1String("dashboard")) {
                ctx.guiDemo = true;
                ctx.hostMenu = style == QLatin1String("dashboard");
                ++i;
            }
        } else if (a == QLatin1String("--once")) {
            ctx.once = true;
        } else if (a == QLatin1String("--option-menu")) {
            ctx.optionMenu = true;
        } else if (a == QLatin1String("--data")) {
            if (!value(&v)) return fail(QStringLiteral("--data needs a folder"));
            ctx.dataDir = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--build-db")) {
            if (!value(&v)) return fail(QStringLiteral("--build-db needs a file"));
            buildDb = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--scenario")) {
            if (!value(&v)) return fail(QStringLiteral("--scenario needs a file"));
            ctx.scenarioFile = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--login")) {
            if (!value(&v)) return fail(QStringLiteral("--login needs UNIX, NT or NONE"));
            v = v.toUpper();
            if (v != QLatin1String("UNIX") && v != QLatin1String("NT") && v != QLatin1String("NONE"))
                return fail(QStringLiteral("--login needs UNIX, NT or NONE"));
            ctx.loginStyle = v;
        } else if (a == QLatin1String("--idle-exit")) {
            if (!value(&v) || !toSeconds(v, &ctx.idleExitSeconds)) return fail(QStringLiteral("--idle-exit needs seconds"));
        } else if (a == QLatin1String("--connection-seconds")) {
            if (!value(&v) || !toSeconds(v, &ctx.connectionSeconds) || ctx.connectionSeconds == 0)
                return fail(QStringLiteral("--connection-seconds needs seconds"));
        } else if (a == QLatin1String("--step-seconds")) {
            if (!value(&v) || !toSeconds(v, &ctx.stepSeconds) || ctx.stepSeconds == 0)
                return fail(QStringLiteral("--step-seconds needs seconds"));
        } else if (a.startsWith(QLatin1String("--")) && a.endsWith(QLatin1String("-port")) &&
                   byName.contains(a.mid(2, a.size() - 7))) {
            // Cutting the 2 characters of "--" and the 5 of "-port" leaves the service name:
            // "--telnet-port" has 13 characters, so mid(2, 6) gives "telnet".
            bool ok = false;
            if (!value(&v)) return fail(a + QStringLiteral(" needs a port"));
            const uint port = v.toUInt(&ok);
            // Checked before the cast to quint16, which would wrap: 70000 would become 4464.
            if (!ok || port > 65535) return fail(a + QStringLiteral(" needs a port"));
            wantedPorts.insert(a.mid(2, a.size() - 7), quint16(port));
        } else if (a.startsWith(QLatin1String("--")) && serviceOptions.contains(a.mid(2))) {
            if (!value(&v)) return fail(a + QStringLiteral(" needs a value"));
            // Stored without the dashes: "--lookup-rows 500" becomes lookup-rows with the text
            // "500". The value is not checked here.
            ctx.options.insert(a.mid(2), v);
        } else {
            return fail(QStringLiteral("unknown option %1 (see --help)").arg(a));
        }
    }

    if (ctx.dataDir.isEmpty()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("data"));
        ctx.dataDir = QFileInfo::exists(beside) ? beside : QStringLiteral(KEZHOST_SOURCE_DATA);
    }
    if (!QFileInfo(ctx.dataDir).isDir()) return fail(QStringLiteral("no data folder %1").arg(ctx.dataDir));
    // Handled after the whole command line is read, so --data and --lookup-rows count wherever
    // they stand. It returns before users or a scenario are loaded and before a service listens.
    if (!buildDb.isEmpty()) {
        QString error;
        const QString rows = ctx.options.value(QStringLiteral("lookup-rows"));
        bool ok = true;
        const int n = rows.isEmpty() ? 0 : rows.toInt(&ok);
        if (!ok || n < 0) return fail(QStringLiteral("--lookup-rows needs a number"));
        if (!gateway::buildDatabase(QDir(ctx.dataDir).filePath(QStringLiteral("gateway/kez.sql")), buildDb, &error) ||
            (n > 0 && !gateway::addLookupRows(buildDb, n, &error)))
            return fail(error);
        return 0;
    }
    {
        UserTable users;   // read again by every login, so a test may change it between connections
        QString error;
        // The table is dropped right after. Loading it here makes a bad one stop the host at start
        // rather than at the first login.
        if (!users.load(ctx.dataDir, &error)) return fail(error);
    }
    if (!ctx.scenarioFile.isEmpty()) {
        Scenario check;
        QString error;
        // A trial parse: a mistake in the script ends the host with exit code 2 before a client
        // connects. The parsed steps are thrown away.
        if (!check.load(ctx.scenarioFile, &error)) return fail(error);
    }

    // Has to come before listen(), which is given context(). With --idle-exit it also starts the
    // idle timer.
    setContext(ctx);
    handleStopSignals();

    QString ready = QStringLiteral("kezhost ready");
    for (const QString& name : services) {
        QString error;
        // A returned port of 0 means failure, unlike a wanted port of 0. One service that cannot
        // listen stops the host, so the ready line stands for all of them.
        const quint16 port = byName.value(name)->listen(context(), wantedPorts.value(name, 0), &error);
        if (port == 0) return fail(QStringLiteral("%1: %2").arg(name, error.isEmpty() ? QStringLiteral("cannot listen") : error));
        ready += QStringLiteral(" %1=%2").arg(name).arg(port);
    }
    const QByteArray line = ready.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Stdout is fully buffered on a pipe, so without the flush a test waiting for the ready line
    // would not see it.
    std::fflush(stdout);

    return app.exec();
}
