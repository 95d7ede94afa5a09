#pragma once
// The services kezhost runs (telnet, tls, ssh, gateway, ...) and what they share.
//
// A service lives in its own .cpp and registers itself:
//     class TlsService : public kezhost::HostService { ... };
//     KEZHOST_REGISTER_SERVICE(TlsService)
// main.cpp then accepts --<name>-port N (0 = any free port) and the service's own options,
// calls listen() on each service, and prints one line
//     kezhost ready telnet=40123 tls=40124 ...
// Services bind 127.0.0.1 only.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kezhost {

struct HostContext {
    QString dataDir;                 // absolute: users.txt, demo data, the account folder
    QString scenarioFile;            // --scenario: every connection runs this script
    bool demo = false;               // --demo: the demo application after login
    bool guiDemo = false;            // --demo gui: host screens for a front end that answers "QPT"
    bool hostMenu = false;           // --demo dashboard: the GUI demo with its main menu as a host
                                     // menu screen (the front end lists it in its menu pane)
    bool once = false;               // --once: stop after the first connection ends
    QString loginStyle = QStringLiteral("UNIX"); // --login UNIX|NT|NONE (the OS login stage)
    bool optionMenu = false;         // --option-menu: "ENTER OPTION OR Q :" before the account
    int idleExitSeconds = 0;         // --idle-exit: stop after this long without traffic (0 never)
    int connectionSeconds = 600;     // --connection-seconds: time limit of every connection
    int stepSeconds = 10;            // --step-seconds: default time limit of one scenario wait
    int maxConnections = 16;         // connections beyond this are closed at once
    // Options a service declared in optionNames(), by name without "--".
    QHash<QString, QString> options;

    QString option(const QString& name, const QString& fallback = {}) const {
        return options.value(name, fallback);
    }
};

// The context main.cpp built (valid once services start).
const HostContext& context();

class HostService {
public:
    virtual ~HostService() = default;
    // "telnet", "tls", "ssh", "gateway": names the port option and the ready-line field.
    virtual QString name() const = 0;
    // Extra options taking one value (without "--"), e.g. {"tls-cert"}; stored in options.
    virtual QStringList optionNames() const { return {}; }
    // Starts listening on 127.0.0.1:wantedPort (0 = any). Returns the port, or 0 with *error set.
    virtual quint16 listen(const HostContext& ctx, quint16 wantedPort, QString* error) = 0;
};

using ServiceFactory = std::function<std::unique_ptr<HostService>()>;
// Registers a service factory; returns true (for static initialisers). The factory runs only
// once the application object exists (main asks each service its name then).
bool registerService(ServiceFactory factory);
bool registerService(const QString& name, ServiceFactory factory);
// Registered services, ready-line order: telnet, tls, ssh, gateway, then the rest by name.
QStringList serviceNames();
std::unique_ptr<HostService> createService(const QString& name);

// Traffic of any kind: restarts the --idle-exit count.
void noteActivity();
// One line "kezhost event <who> <text>" on stdout, flushed (tests watch these).
// Never pass a password here. (Named hostEvent: inside a QObject "event" is QObject::event.)
void hostEvent(const QString& who, const QString& text);
inline void event(const QString& who, const QString& text) { hostEvent(who, text); }
// Stops the host with this exit code once control returns to the event loop; a non-empty
// message goes to stderr first. The first call wins.
void finish(int exitCode, const QString& message = {});

// Bytes as a quoted text with escapes: printable ASCII as is, \r \n \t \e \\ \" and \xNN.
QString escapeBytes(const QByteArray& bytes, int limit = 512);

} // namespace kezhost

#define KEZHOST_REGISTER_SERVICE(Class)                                                         \
    namespace {                                                                                 \
    const bool kezhostRegistered_##Class =                                                      \
        ::kezhost::registerService([] { return std::unique_ptr<::kezhost::HostService>(new Class()); }); \
    }
