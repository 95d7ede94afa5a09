/*
 * Puts the link into a known state for each test and runs it against a scripted host process. The
 * taps set in SetUp collect hand-overs and tokens in the fixture's lists, which the tests then
 * compare. startHost has to come before connectTo, because the port is asked of the running host;
 * scenarioPassed reads the outcome from that host's events.
 */
#include "link/linktest.h"

#include "core/emulmain.h"
#include "link/receiveroad.h"
#include "link/session.h"

#include <QDir>
#include <QFile>

void LinkTest::SetUp() {
    QorbinTest::SetUp();
    sessionTable().clear();
    receiveRoad().resetAll();
    linkHandoverTap() = [this](const QByteArray& t) { handovers << t; };
    linkTokenTap() = [this](const QByteArray& t) { tokens << t; };
    emul().loginstate = 5;
    emul().guimode = 0;
    emul().termecho = 0;
    createsession(1);
}

void LinkTest::TearDown() {
    sessionTable().clear();
    // The taps hold this fixture's address, so they are emptied before it goes away.
    linkHandoverTap() = nullptr;
    linkTokenTap() = nullptr;
    host.stop();
    QorbinTest::TearDown();
}

bool LinkTest::startHost(const QByteArray& scenario, const QStringList& extra) {
    const QString file = QDir(tmp->path()).filePath(QStringLiteral("scenario.txt"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(scenario);
    // Closing flushes the text to the file before the host process reads it.
    f.close();
    QStringList args{QStringLiteral("--scenario"), file, QStringLiteral("--step-seconds"), QStringLiteral("10")};
    args += extra;
    const bool ok = host.start(args);
    if (!ok) ADD_FAILURE() << host.error().toStdString();
    return ok;
}

bool LinkTest::connectTo(const QString& protocol, const QString& service, const QString& hostName) {
    emul().hostname = hostName;
    setprotocol(protocol, 1);
    tconnect(1, hostName, host.port(service));
    return checkstate(1) != 0;
}

::testing::AssertionResult LinkTest::scenarioPassed(int ms) {
    const QString line = host.waitForEvent(QStringLiteral("scenario "), ms);
    if (line.contains(QLatin1String("scenario passed"))) return ::testing::AssertionSuccess();
    host.waitForExit(2000);
    return ::testing::AssertionFailure() << "scenario: " << line.toStdString() << "\n"
                                         << host.errorOutput().toStdString();
}

QByteArray LinkTest::tokensJoined() const {
    QByteArray all;
    for (const QByteArray& t : tokens) all += t;
    return all;
}

bool LinkTest::waitForTokens(const QByteArray& text, int ms) {
    // Joining lets text match across token borders: "ab" and "cd" together hold "bc".
    return waitUntil([&] { return tokensJoined().contains(text); }, ms);
}

QByteArray bytes(const char* escaped) {
    QByteArray out;
    for (const char* p = escaped; *p; ++p) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (*p != '\\' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'e': out += '\x1b'; break;
        case 'x': {
            // Two hex digits must follow the x: \x1b gives 27, and p ends on the b, which the
            // loop's own step then passes.
            out += char(QByteArray(p + 1, 2).toInt(nullptr, 16));
            p += 2;
            break;
        }
        default: out += *p; break;
        }
    }
    return out;
}
