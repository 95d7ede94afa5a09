/*
 * Keeps the table of services, the settings they share, and the ways the host reports events and
 * stops. Services register a factory with or without a name; the first lookup through registry()
 * runs each unnamed factory once to learn its name and keeps that instance for createService().
 * setContext() fills the shared settings and starts the idle timer, which noteActivity() restarts.
 * Idle timeouts and other stops meet in finish(), which ends the event loop.
 */
#include "service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

#include <cstdio>
#include <map>
#include <vector>

namespace kezhost {

namespace {
// Built on first use, so a service can register from a static initializer in another file,
// whatever the order of initialization.
QMap<QString, ServiceFactory>& named() {
    static QMap<QString, ServiceFactory> r;
    return r;
}

std::vector<ServiceFactory>& unnamed() {
    static std::vector<ServiceFactory> r;
    return r;
}

// Instances made to learn a name, handed out by the first createService() of that name.
std::map<QString, std::unique_ptr<HostService>>& made() {
    static std::map<QString, std::unique_ptr<HostService>> r;
    return r;
}

QMap<QString, ServiceFactory>& registry() {
    // A factory must not register another unnamed service while it runs here: push_back() could
    // reallocate the vector under this loop.
    for (ServiceFactory& f : unnamed()) {
        std::unique_ptr<HostService> s = f();
        const QString name = s->name();
        named().insert(name, std::move(f));
        made()[name] = std::move(s);
    }
    unnamed().clear();
    return named();
}

HostContext& mutableContext() {
    static HostContext c;
    return c;
}

bool g_finishing = false;
QTimer* g_idleTimer = nullptr;
} // namespace

const HostContext& context() { return mutableContext(); }

// Used by main.cpp only.
void setContext(const HostContext& ctx) {
    mutableContext() = ctx;
    if (ctx.idleExitSeconds > 0) {
        g_idleTimer = new QTimer(QCoreApplication::instance());
        g_idleTimer->setSingleShot(true);
        g_idleTimer->setInterval(ctx.idleExitSeconds * 1000);
        QObject::connect(g_idleTimer, &QTimer::timeout, [secs = ctx.idleExitSeconds] {
            finish(0, QStringLiteral("kezhost: no traffic for %1 s, stopping").arg(secs));
        });
        g_idleTimer->start();
    }
}

bool registerService(ServiceFactory factory) {
    unnamed().push_back(std::move(factory));
    return true;
}

bool registerService(const QString& name, ServiceFactory factory) {
    named().insert(name, std::move(factory));
    return true;
}

QStringList serviceNames() {
    static const QStringList known{QStringLiteral("telnet"), QStringLiteral("tls"), QStringLiteral("ssh"),
                                   QStringLiteral("gateway")};
    QStringList out;
    for (const QString& k : known)
        if (registry().contains(k)) out << k;
    // Other services follow in alphabetical order, since QMap iterates by key.
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (!known.contains(it.key())) out << it.key();
    return out;
}

std::unique_ptr<HostService> createService(const QString& name) {
    // Must run before made() is searched, because it is what fills that map.
    auto& reg = registry();
    auto cached = made().find(name);
    // The move leaves a null entry behind, so a second call for the same name goes on to the
    // factory and gets a new instance.
    if (cached != made().end() && cached->second) return std::move(cached->second);
    auto it = reg.constFind(name);
    return it == reg.cend() ? nullptr : (*it)();
}

void noteActivity() {
    // start() on a running timer begins the full interval again. The pointer is null without an
    // idle limit.
    if (g_idleTimer) g_idleTimer->start();
}

void hostEvent(const QString& who, const QString& text) {
    const QByteArray line = "kezhost event " + who.toUtf8() + ' ' + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void finish(int exitCode, const QString& message) {
    // The first call wins: its exit code and message stand, and later ones are dropped.
    if (g_finishing) return;
    g_finishing = true;
    if (!message.isEmpty()) {
        const QByteArray m = message.toUtf8() + '\n';
        std::fwrite(m.constData(), 1, size_t(m.size()), stderr);
        std::fflush(stderr);
    }
    std::fflush(stdout);
    // QCoreApplication::exit() has no effect before exec() runs, so the zero timer delays it until
    // the event loop is turning.
    QTimer::singleShot(0, [exitCode] { QCoreApplication::exit(exitCode); });
}

QString escapeBytes(const QByteArray& bytes, int limit) {
    QString out = QStringLiteral("\"");
    // The limit counts input bytes, not characters written: ten bytes with a limit of 4 show four
    // and then ...(6 more bytes).
    const int n = int(qMin<qsizetype>(bytes.size(), limit));
    for (int i = 0; i < n; ++i) {
        // Unsigned, so that byte 255 is written as \xff and not as a negative number.
        const uchar c = uchar(bytes[i]);
        switch (c) {
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 27: out += QStringLiteral("\\e"); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        default:
            if (c >= 32 && c < 127) out += QChar(c);
            else out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
    if (bytes.size() > n) out += QStringLiteral(" ...(%1 more bytes)").arg(bytes.size() - n);
    return out;
}

} // namespace kezhost
