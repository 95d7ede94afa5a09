// An SSH shell through libssh in its non-blocking mode, driven from the UI thread: a
// short timer steps the handshake, a socket notifier wakes the reader afterwards.
//
// Handshake: connect, host key check against our known-hosts file (recorded at the
// first connection to a host, refused when it differs later), password, then
// keyboard-interactive answering every prompt with the same password, a pty of the
// terminal's type and size, and a shell.
#include "platform/session/hosttransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <libssh/libssh.h>

namespace {

// A state machine in which phase decides what each entry point may do. While connecting, stepper
// calls step() every 5 ms; a libssh call that answers "again" leaves phase unchanged, so the next
// tick repeats the same call. Once the phase is Open, the socket notifier and the slower stepper
// both lead to pump(), which fills buf and drains outbox.
class SshTransport : public HostTransport {
public:
    explicit SshTransport(HostSession* owner) : HostTransport(owner) {
        stepper.setInterval(5);
        QObject::connect(&stepper, &QTimer::timeout, [this] { step(); });
    }
    ~SshTransport() override { close(); }

    void start(const QString& host, quint16 port) override {
        hostName = host;
        ssh = ssh_new();
        if (!ssh) {
            failed(HostSession::ProtocolFailed, QStringLiteral("SSH could not be started"));
            return;
        }
        const QString known = knownHostsFile();
        // The folder is made ahead because the host key step may have to write the file there.
        QDir().mkpath(QFileInfo(known).absolutePath());
        const QByteArray hostBytes = host.toUtf8();
        const QByteArray userBytes = userName().toUtf8();
        const QByteArray knownBytes = QFile::encodeName(known);
        const unsigned int portNumber = port;
        // libssh takes whole seconds here: 20000 ms gives 20, while 500 ms would round down to 0
        // and is raised to 1. The session's own timer still enforces the exact limit.
        const long timeoutSecs = qMax(1, connectTimeoutMs() / 1000);
        const int noConfig = 0;
        ssh_options_set(ssh, SSH_OPTIONS_HOST, hostBytes.constData());
        ssh_options_set(ssh, SSH_OPTIONS_PORT, &portNumber);
        // With no name given, libssh falls back to the local account's name.
        if (!userBytes.isEmpty()) ssh_options_set(ssh, SSH_OPTIONS_USER, userBytes.constData());
        // Keeps the user's and the system's SSH configuration files from changing the options set
        // here.
        ssh_options_set(ssh, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
        ssh_options_set(ssh, SSH_OPTIONS_KNOWNHOSTS, knownBytes.constData());
        // Points the system-wide list at the same file, so a key recorded elsewhere on the
        // computer does not count as known.
        ssh_options_set(ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownBytes.constData());
        ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &timeoutSecs);
        // From here on libssh calls return "again" instead of blocking the UI thread.
        ssh_set_blocking(ssh, 0);
        phase = Phase::Connect;
        stepper.start();
        step();
    }

    void close() override {
        stepper.stop();
        // The notifier watches libssh's descriptor, so it goes before the session that closes it.
        notifier.reset();
        if (channel) {
            if (phase == Phase::Open) {
                flush();
                // What was sent last still goes out before the link closes.
                ssh_blocking_flush(ssh, 500);
                ssh_channel_send_eof(channel);
                ssh_channel_close(channel);
            }
            // The channel belongs to the session and has to be freed before it. Clearing both
            // pointers makes a second close(), such as the destructor's, do nothing.
            ssh_channel_free(channel);
            channel = nullptr;
        }
        if (ssh) {
            if (phase != Phase::Idle && phase != Phase::Connect) ssh_disconnect(ssh);
            ssh_free(ssh);
            ssh = nullptr;
        }
        phase = Phase::Idle;
    }

    bool write(const QByteArray& bytes) override {
        if (phase != Phase::Open) return false;
        // New bytes join the end of the queue, so they cannot overtake earlier ones still waiting.
        // A true result means accepted, not sent; flush() may also discover a dead link, which
        // changes phase and turns the result false.
        outbox += bytes;
        flush();
        return phase == Phase::Open;
    }

    qint64 available() const override { return buf.size(); }

    QByteArray take(qint64 maxBytes) override {
        const qint64 n = qMin<qint64>(maxBytes, buf.size());
        QByteArray out = buf.left(n);
        buf.remove(0, n);
        // Reading may have stopped at the limit with data already inside libssh, which the socket
        // notifier will not announce. The pump is posted rather than run here, so take() itself
        // never reports new data or a closed link.
        if (phase == Phase::Open && buf.size() < readLimit()) QTimer::singleShot(0, notifierContext(), [this] { pump(); });
        return out;
    }

private:
    enum class Phase { Idle, Connect, HostKey, Password, KbdInt, Channel, Pty, Shell, Open, Closed };

    // The stepper is a member, so using it as context cancels posted calls when this object is
    // destroyed.
    QObject* notifierContext() { return &stepper; }

    // The timer is stopped and the phase closed before the session hears of it, so no further
    // handshake step can run after a failure.
    void fail(int code, const QString& text) {
        stepper.stop();
        phase = Phase::Closed;
        failed(code, text);
    }

    QString sshError() const { return QString::fromUtf8(ssh_get_error(ssh)); }

    void step() {
        if (!ssh) return;
        switch (phase) {
        case Phase::Connect: {
            const int rc = ssh_connect(ssh);
            if (rc == SSH_AGAIN) return;
            if (rc != SSH_OK) return fail(HostSession::ConnectFailed, sshError());
            phase = Phase::HostKey;
            [[fallthrough]];
        }
        // The key is checked before authentication, so the password is not sent to a host whose
        // key no longer matches.
        case Phase::HostKey: {
            switch (ssh_session_is_known_server(ssh)) {
            case SSH_KNOWN_HOSTS_OK: break;
            // Both results mean that no key is on record for this host, the second because the
            // file itself does not exist.
            case SSH_KNOWN_HOSTS_UNKNOWN:
            case SSH_KNOWN_HOSTS_NOT_FOUND:
                if (ssh_session_update_known_hosts(ssh) != SSH_OK)
                    return fail(HostSession::IdentityRefused,
                                QStringLiteral("The host key of %1 could not be recorded").arg(hostName));
                break;
            case SSH_KNOWN_HOSTS_CHANGED:
            // The host is on record with a different type of key, which is refused just like a
            // changed one.
            case SSH_KNOWN_HOSTS_OTHER:
                return fail(HostSession::IdentityRefused,
                            QStringLiteral("The host key of %1 has changed since it was recorded; "
                                           "the connection was refused")
                                .arg(hostName));
            default: return fail(HostSession::IdentityRefused, sshError());
            }
            phase = Phase::Password;
            [[fallthrough]];
        }
        case Phase::Password: {
            const QByteArray pw = password().toUtf8();
            const int rc = ssh_userauth_password(ssh, nullptr, pw.constData());
            if (rc == SSH_AUTH_AGAIN) return;
            if (rc == SSH_AUTH_ERROR) return fail(HostSession::ConnectFailed, sshError());
            if (rc == SSH_AUTH_SUCCESS) {
                phase = Phase::Channel;
                return step();
            }
            // Reached when the password method is refused, and also when the host accepts it but
            // wants a further method.
            phase = Phase::KbdInt;
            kbdRounds = 0;
            [[fallthrough]];
        }
        case Phase::KbdInt: {
            const int rc = ssh_userauth_kbdint(ssh, nullptr, nullptr);
            if (rc == SSH_AUTH_AGAIN) return;
            if (rc == SSH_AUTH_INFO) {
                // Rounds 1 to 8 are answered and the ninth is refused, so a host that keeps asking
                // cannot hold the login in a loop. Waiting for the network does not count as a
                // round.
                if (++kbdRounds > 8) return fail(HostSession::LoginRefused, QStringLiteral("Invalid User Name or Password"));
                const QByteArray pw = password().toUtf8();
                const int n = ssh_userauth_kbdint_getnprompts(ssh);
                for (int i = 0; i < n; ++i) ssh_userauth_kbdint_setanswer(ssh, unsigned(i), pw.constData());
                return;  // the next step sends the answers
            }
            if (rc == SSH_AUTH_SUCCESS) {
                phase = Phase::Channel;
                return step();
            }
            // A fatal session error means the connection broke, so it is not reported as a wrong
            // password.
            if (rc == SSH_AUTH_ERROR && ssh_get_error_code(ssh) == SSH_FATAL)
                return fail(HostSession::ConnectFailed, sshError());
            return fail(HostSession::LoginRefused, QStringLiteral("Invalid User Name or Password"));
        }
        case Phase::Channel: {
            // This phase is entered again after each "again", so the channel is created once and
            // then reused.
            if (!channel) channel = ssh_channel_new(ssh);
            if (!channel) return fail(HostSession::ProtocolFailed, sshError());
            const int rc = ssh_channel_open_session(channel);
            if (rc == SSH_AGAIN) return;
            if (rc != SSH_OK) return fail(HostSession::ProtocolFailed, sshError());
            phase = Phase::Pty;
            [[fallthrough]];
        }
        // The pty has to be requested before the shell, which then starts attached to it.
        case Phase::Pty: {
            const int rc = ssh_channel_request_pty_size(channel, termType().constData(), termColumns(), termRows());
            if (rc == SSH_AGAIN) return;
            if (rc != SSH_OK) return fail(HostSession::ProtocolFailed, sshError());
            phase = Phase::Shell;
            [[fallthrough]];
        }
        case Phase::Shell: {
            const int rc = ssh_channel_request_shell(channel);
            if (rc == SSH_AGAIN) return;
            if (rc != SSH_OK) return fail(HostSession::ProtocolFailed, sshError());
            // Set before ready() and pump(), since pump() and write() do nothing in other phases.
            phase = Phase::Open;
            // Data libssh buffered while writing is not announced by the socket: look now and then.
            stepper.setInterval(50);
            const socket_t fd = ssh_get_fd(ssh);
            // Without a usable descriptor, the stepper alone keeps the reading going.
            if (fd != SSH_INVALID_SOCKET) {
                notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
                QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { pump(); });
            }
            ready();
            pump();
            return;
        }
        case Phase::Open: pump(); return;
        case Phase::Idle:
        case Phase::Closed: return;
        }
    }

    // Reads what the channel has, up to the read limit, and sends what waits.
    void pump() {
        if (phase != Phase::Open || !channel) return;
        char chunk[16384];
        bool got = false;
        while (buf.size() < readLimit()) {
            // Never reads past the limit: with 1040384 of 1048576 bytes held, the request is 8192
            // rather than a full 16384.
            const qint64 room = qMin<qint64>(qint64(sizeof chunk), readLimit() - buf.size());
            int n = ssh_channel_read_nonblocking(channel, chunk, uint32_t(room), 0);
            // When normal output has nothing, the error stream is tried; both end up in the same
            // buffer.
            if (n == 0) n = ssh_channel_read_nonblocking(channel, chunk, uint32_t(room), 1);
            // SSH_AGAIN is itself negative, so it must be tested before the error check below.
            if (n == SSH_AGAIN || n == 0) break;
            if (n < 0) {
                linkDown();
                return;
            }
            buf.append(chunk, n);
            got = true;
        }
        // One notice covers all chunks read in this pass.
        if (got) dataArrived();
        flush();
        if (phase == Phase::Open && (ssh_channel_is_eof(channel) || !ssh_channel_is_open(channel))) {
            // With buf full, the channel may still hold unread output, so the end is not reported
            // yet. A later take() makes room and posts another pump, which reads the rest first.
            if (buf.size() < readLimit()) linkDown();
        }
    }

    void flush() {
        while (!outbox.isEmpty() && phase == Phase::Open) {
            const int n = ssh_channel_write(channel, outbox.constData(), uint32_t(outbox.size()));
            if (n == SSH_AGAIN || n == 0) break;
            if (n < 0) {
                linkDown();
                return;
            }
            // libssh may accept part of the queue; the remainder keeps its order for the next
            // round.
            outbox.remove(0, n);
        }
        // A full channel window or a busy socket leaves bytes behind, so another try follows in 10
        // ms even if the host sends nothing.
        if (!outbox.isEmpty() && phase == Phase::Open)
            QTimer::singleShot(10, notifierContext(), [this] { flush(); });
    }

    // Reports the loss once, as later calls find the phase already changed. The channel and
    // session stay allocated until close(), and bytes in buf can still be taken.
    void linkDown() {
        if (phase != Phase::Open) return;
        phase = Phase::Closed;
        notifier.reset();
        closedByPeer();
    }

    ssh_session ssh = nullptr;
    ssh_channel channel = nullptr;
    Phase phase = Phase::Idle;
    int kbdRounds = 0;
    QString hostName;
    QTimer stepper;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray buf;
    // Bytes accepted by write() that libssh has not yet taken.
    QByteArray outbox;
};

}  // namespace

std::unique_ptr<HostTransport> makeSshTransport(HostSession* owner) { return std::make_unique<SshTransport>(owner); }
