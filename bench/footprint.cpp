// Start-up time and memory of the program itself at the test host's login prompt
// (terminal demo, no web page open). The program (build/src/qorbin) starts on an X server
// of its own with a profile that reaches the host's login prompt without a question. A
// relay between the program and the host asks for the terminal type (IAC SB TTYPE SEND)
// right behind the prompt: the program's answer shows that it has taken the prompt in.
// Start-up is the time from starting the program to that answer; the memory is the
// program's resident set then, and its high-water mark so far.
// Targets: start-up under 2 s, at most 80 MB resident at the login prompt.
//   build/bench/bench_footprint
// QORBIN_FOOTPRINT_PROGRAM names another build of the program to measure (an older one,
// to compare); QORBIN_FOOTPRINT_DETAIL=1 also lists where the resident memory lies.
#include "core/emulmain.h"
#include "support/fixtures.h"
#include "support/hostscenario.h"
#include "support/kezhost_process.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr double StartupTargetSeconds = 2.0;
constexpr double ResidentTargetMB = 80.0;

const QByteArray Prompt = "ENTER ACCOUNT NAME";
const QByteArray AskType("\xff\xfa\x18\x01\xff\xf0", 6);
const QByteArray TypeAnswer("\xff\xfa\x18\x00wy60\xff\xf0", 10);

// Passes the links through (the program may open more than one) and notices when the
// program has answered the question asked behind the login prompt.
class Relay : public QObject {
public:
    bool listen(quint16 hostPort) {
        upstreamPort = hostPort;
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) accept(s);
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.serverPort(); }
    bool answered() const { return answeredFlag; }

private:
    void accept(QTcpSocket* program) {
        program->setParent(this);
        auto* host = new QTcpSocket(this);
        auto* state = new Link;
        state->program = program;
        state->host = host;
        connect(program, &QObject::destroyed, this, [state] { delete state; });
        connect(host, &QTcpSocket::readyRead, this, [this, state] { fromHost(*state); });
        connect(program, &QTcpSocket::readyRead, this, [this, state] { fromProgram(*state); });
        connect(program, &QTcpSocket::disconnected, host, &QTcpSocket::disconnectFromHost);
        connect(host, &QTcpSocket::disconnected, program, &QTcpSocket::disconnectFromHost);
        connect(host, &QTcpSocket::connected, this, [this, state] { fromProgram(*state); });
        host->connectToHost(QHostAddress::LocalHost, upstreamPort);
    }
    struct Link {
        QPointer<QTcpSocket> program, host;
        QByteArray seen, afterAsk;
        bool asked = false;
    };
    void fromHost(Link& l) {
        if (!l.program || !l.host) return;
        const QByteArray bytes = l.host->readAll();
        l.program->write(bytes);
        l.seen = QByteArray(l.seen + bytes).right(Prompt.size() + 64);
        if (!l.asked && l.seen.contains(Prompt)) {
            l.asked = true;
            l.program->write(AskType);
        }
    }
    void fromProgram(Link& l) {
        if (!l.program || !l.host || l.host->state() != QAbstractSocket::ConnectedState) return;
        const QByteArray bytes = l.program->readAll();
        l.host->write(bytes);
        if (!l.asked) return;
        l.afterAsk += bytes;
        if (l.afterAsk.contains(TypeAnswer)) answeredFlag = true;
    }

    QTcpServer server;
    quint16 upstreamPort = 0;
    bool answeredFlag = false;
};

// The kilobytes of a field of /proc/<pid>/status ("VmRSS", "VmHWM").
double statusKb(qint64 pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Whether a library whose file name holds part is mapped into the process.
bool mapped(qint64 pid, const char* part) {
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(part);
}

// With QORBIN_FOOTPRINT_DETAIL set: where the resident memory lies, by mapping (the
// libraries by file, the heap, anonymous memory), largest first.
void printResidentDetail(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return;
    std::map<QByteArray, double> kb;
    QByteArray name;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        if (!std::isupper(uchar(line.at(0)))) {
            // a mapping's first line: address perms offset dev inode [path]
            const QList<QByteArray> parts = line.simplified().split(' ');
            name = parts.size() > 5 ? parts.mid(5).join(' ') : QByteArray("[anonymous]");
        } else if (line.startsWith("Rss:")) {
            kb[name] += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    std::vector<std::pair<double, QByteArray>> byRss;
    for (const auto& [n, v] : kb) byRss.emplace_back(v, n);
    std::sort(byRss.rbegin(), byRss.rend());
    std::printf("  resident memory by mapping (pid %lld):\n", static_cast<long long>(pid));
    for (size_t i = 0; i < byRss.size() && i < 40; ++i)
        std::printf("    %8.1f MB  %s\n", byRss[i].first / 1024, byRss[i].second.constData());
    std::fflush(stdout);
}

struct Sample {
    double seconds = 0;
    double rssMB = 0;
    double hwmMB = 0;
    bool webEngine = false;
    bool openGl = false;
};
std::vector<Sample> samples;

struct Setup {
    KezHostProcess host;
    Xvfb x;
    QTemporaryDir scratch;
    QString error;
    bool ok = false;

    Setup() {
        if (!host.start({QStringLiteral("--demo"), QStringLiteral("--login"), QStringLiteral("NONE"),
                         QStringLiteral("--idle-exit"), QStringLiteral("600")})) {
            error = host.error();
            return;
        }
        if (!x.start(&error, QStringLiteral("1280x1024"))) return;
        ok = true;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void StartToLoginPrompt(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError(s.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        Relay relay;
        if (!relay.listen(s.host.port(QStringLiteral("telnet")))) {
            state.SkipWithError("no relay port");
            return;
        }
        // A fresh home and the profile "demo" (as scripts/demo-profile writes it).
        QTemporaryDir dir(s.scratch.path() + QStringLiteral("/run-XXXXXX"));
        const QString config = dir.filePath(QStringLiteral("config"));
        qputenv("QORBIN_CONFIG_DIR", config.toLocal8Bit());
        writeProfile(QStringLiteral("demo"), {{"Hostname", QStringLiteral("127.0.0.1")},
                                              {"HostPort", int(relay.port())},
                                              {"HostProtocol", QStringLiteral("Telnet")},
                                              {"Login", QStringLiteral("NONE")},
                                              {"DashDefault", 0},
                                              {"Account", QStringLiteral("KEZ")},
                                              // the test database's user, its password in the older stored form
                                              {"ODBCUser", QStringLiteral("kez")},
                                              {"ODBCPassword", QString::fromLatin1(QByteArrayLiteral("kezpw").toBase64())},
                                              {"encryptedodbc", 1}});
        const ProgramHome home(dir.path());
        QProcessEnvironment env = programEnvironment(home, config, s.host);
        env.insert(QStringLiteral("DISPLAY"), s.x.display);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        program.start(qEnvironmentVariable("QORBIN_FOOTPRINT_PROGRAM", QStringLiteral(QORBIN_PROGRAM)), {QStringLiteral("demo")});
        const bool up = program.waitForStarted(10000) && waitUntil([&] { return relay.answered(); }, 60000);
        Sample m;
        m.seconds = clock.nsecsElapsed() / 1e9;
        if (up) {
            const qint64 pid = program.processId();
            m.rssMB = statusKb(pid, "VmRSS:") / 1024;
            m.hwmMB = statusKb(pid, "VmHWM:") / 1024;
            m.webEngine = mapped(pid, "libQt6WebEngineCore");
            m.openGl = mapped(pid, "libLLVM") || mapped(pid, "swrast") || mapped(pid, "libGLX_mesa");
            if (qEnvironmentVariableIsSet("QORBIN_FOOTPRINT_DETAIL")) printResidentDetail(pid);
        }
        program.kill();
        program.waitForFinished(5000);
        if (!up) {
            state.SkipWithError("the program did not reach the login prompt");
            return;
        }
        samples.push_back(m);
        state.SetIterationTime(m.seconds);
        state.counters["rss_MB"] = m.rssMB;
        state.counters["hwm_MB"] = m.hwmMB;
    }
}
BENCHMARK(StartToLoginPrompt)->Name("program/start_to_login_prompt")->UseManualTime()->Iterations(1)->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void printSummary() {
    if (samples.empty()) return;
    std::vector<double> t, rss;
    double hwm = 0;
    bool web = false, gl = false;
    for (const Sample& s : samples) {
        t.push_back(s.seconds);
        rss.push_back(s.rssMB);
        hwm = std::max(hwm, s.hwmMB);
        web = web || s.webEngine;
        gl = gl || s.openGl;
    }
    std::sort(t.begin(), t.end());
    std::sort(rss.begin(), rss.end());
    const double tMedian = t[t.size() / 2], rssMedian = rss[rss.size() / 2];
    std::printf("\nSummary of the program at the login prompt (%zu starts)\n", samples.size());
    std::printf("  start-up to the login prompt: median %.2f s, fastest %.2f s   (target < %.1f s): %s\n", tMedian,
                t.front(), StartupTargetSeconds, tMedian < StartupTargetSeconds ? "met" : "MISSED");
    std::printf("  resident memory at the login prompt: median %.1f MB, high-water %.1f MB   (target <= %.0f MB): %s\n",
                rssMedian, hwm, ResidentTargetMB, rssMedian <= ResidentTargetMB ? "met" : "MISSED");
    std::printf("  web engine loaded: %s   OpenGL loaded: %s\n", web ? "yes" : "no", gl ? "yes" : "no");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    resetEmul();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
