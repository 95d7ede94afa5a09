// SSH on 127.0.0.1 through libssh's server API: a host key, password and keyboard-
// interactive authentication against the user table, a pty and a shell; then the host
// dialogue runs over the channel from the account stage on (the link logged the user in).
//   --ssh-hostkey FILE   the host key (OpenSSH private key format); made and written there
//                        when the file does not exist. Without it a key is made per run.
//   --ssh-auth password|kbdint|both   the methods offered (default both)
//
// Each connection runs libssh blocking on a thread of its own; bytes cross to the host
// dialogue on the main thread through queued calls.

#include "channel.h"
#include "hostconnection.h"
#include "service.h"
#include "usertable.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>

#include <libssh/libssh.h>
#include <libssh/server.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

// libssh 0.10 marks its message API deprecated, but keyboard-interactive authentication
// on the server side has no callback form yet; the message API is what serves it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace kezhost {
namespace {

struct SshSettings {
    int methods = SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE;
    QString dataDir;
};

// The worker thread alone uses the session and channel: key exchange, authenticate(), openShell(),
// then a loop that polls for input and sends what write() queued. The main thread reaches it
// through m_out, guarded by m_lock, and m_stop; the worker answers through post().
class SshChannel : public ByteChannel {
public:
    SshChannel(ssh_session session, SshSettings settings) : m_session(session), m_settings(std::move(settings)) {
        // Started in the body, not the initialiser list, because run() uses m_lock, m_out and
        // m_stop, which are declared after m_worker and would not exist yet.
        m_worker = std::thread([this] { run(); });
    }
    ~SshChannel() override {
        // The join must come before ssh_free: the worker uses the session, and posts to this
        // object, until run() returns. A worker waiting inside a libssh call sees m_stop only
        // after that call ends.
        m_stop = true;
        if (m_worker.joinable()) m_worker.join();
        ssh_free(m_session);  // the worker has freed the channel
    }

    void write(const QByteArray& bytes) override {
        // Only queues the bytes, since the session belongs to the worker. Its read waits at most
        // 50 ms per turn before the queue is looked at again.
        std::lock_guard<std::mutex> lock(m_lock);
        m_out += bytes;
    }
    // Ends the worker's loop at its next check; work() still sends what is left in m_out before
    // the EOF.
    void close() override { m_stop = true; }
    QString kind() const override { return QStringLiteral("ssh"); }

private:
    // Runs on the main thread.
    void post(std::function<void()> fn) { QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection); }
    // For failures before a HostConnection has the object. The deletion is posted to the main
    // thread because the destructor joins the worker, and a thread cannot join itself.
    void failEarly(const QString& what) {
        post([this, what] {
            hostEvent(QStringLiteral("ssh"), what);
            deleteLater();
        });
    }

    // Answers client messages until a login succeeds; *user is set only then. The limit of 20
    // counts messages, not passwords: a password try takes one, a keyboard-interactive try two
    // (the request, then the answer). The user table is read anew here, so a changed users.txt
    // counts from the next connection.
    bool authenticate(QString* user) {
        UserTable users;
        QString error;
        users.load(m_settings.dataDir, &error);
        ssh_set_auth_methods(m_session, m_settings.methods);
        for (int round = 0; round < 20 && !m_stop; ++round) {
            ssh_message msg = ssh_message_get(m_session);
            if (!msg) return false;
            bool done = false;
            if (ssh_message_type(msg) == SSH_REQUEST_AUTH) {
                const int method = ssh_message_subtype(msg);
                const QString name = QString::fromUtf8(ssh_message_auth_user(msg));
                if (method == SSH_AUTH_METHOD_PASSWORD && (m_settings.methods & SSH_AUTH_METHOD_PASSWORD)) {
                    if (users.checkUser(name, QString::fromUtf8(ssh_message_auth_password(msg)))) {
                        ssh_message_auth_reply_success(msg, 0);
                        *user = name;
                        done = true;
                    } else {
                        post([name] { hostEvent(QStringLiteral("ssh"), QStringLiteral("auth refused password user=%1").arg(escapeBytes(name.toUtf8(), 64))); });
                        ssh_message_auth_set_methods(msg, m_settings.methods);
                        ssh_message_reply_default(msg);
                    }
                } else if (method == SSH_AUTH_METHOD_INTERACTIVE && (m_settings.methods & SSH_AUTH_METHOD_INTERACTIVE)) {
                    if (!ssh_message_auth_kbdint_is_response(msg)) {
                        // Kept for the next round: in the SSH protocol the client's answer carries
                        // the responses but no user name.
                        m_kbdUser = name;
                        const char* prompts[] = {"Password: "};
                        char echo[] = {0};
                        ssh_message_auth_interactive_request(msg, "", "", 1, prompts, echo);
                    } else {
                        // One prompt was sent, so any other number of answers is refused like a
                        // wrong password.
                        const char* answer = ssh_userauth_kbdint_getnanswers(m_session) == 1
                                                 ? ssh_userauth_kbdint_getanswer(m_session, 0)
                                                 : nullptr;
                        if (answer && users.checkUser(m_kbdUser, QString::fromUtf8(answer))) {
                            ssh_message_auth_reply_success(msg, 0);
                            *user = m_kbdUser;
                            done = true;
                        } else {
                            const QString who = m_kbdUser;
                            post([who] { hostEvent(QStringLiteral("ssh"), QStringLiteral("auth refused keyboard-interactive user=%1").arg(escapeBytes(who.toUtf8(), 64))); });
                            ssh_message_auth_set_methods(msg, m_settings.methods);
                            ssh_message_reply_default(msg);
                        }
                    }
                } else {
                    // Also reached by the "none" request clients commonly send first to learn the
                    // methods on offer, and by a method that --ssh-auth left out.
                    ssh_message_auth_set_methods(msg, m_settings.methods);
                    ssh_message_reply_default(msg);
                }
            } else {
                ssh_message_reply_default(msg);
            }
            ssh_message_free(msg);
            if (done) return true;
        }
        return false;
    }

    // Expects a session channel first, then a pty if the client wants one, then the shell, which
    // ends the loop. Other requests get the default reply but still use up one of the 20 rounds. A
    // client that asks for no pty leaves *term empty and the size 0x0.
    bool openShell(QByteArray* term, int* cols, int* rows) {
        for (int round = 0; round < 20 && !m_stop; ++round) {
            ssh_message msg = ssh_message_get(m_session);
            if (!msg) return false;
            bool shell = false;
            const int type = ssh_message_type(msg);
            const int sub = ssh_message_subtype(msg);
            // The !m_channel test allows one channel per connection. If accepting fails, m_channel
            // stays null, and the pty and shell branches below stay shut.
            if (type == SSH_REQUEST_CHANNEL_OPEN && sub == SSH_CHANNEL_SESSION && !m_channel) {
                m_channel = ssh_message_channel_request_open_reply_accept(msg);
            } else if (type == SSH_REQUEST_CHANNEL && sub == SSH_CHANNEL_REQUEST_PTY && m_channel) {
                *term = ssh_message_channel_request_pty_term(msg);
                *cols = ssh_message_channel_request_pty_width(msg);
                *rows = ssh_message_channel_request_pty_height(msg);
                ssh_message_channel_request_reply_success(msg);
            } else if (type == SSH_REQUEST_CHANNEL && sub == SSH_CHANNEL_REQUEST_SHELL && m_channel) {
                ssh_message_channel_request_reply_success(msg);
                shell = true;
            } else {
                ssh_message_reply_default(msg);
            }
            ssh_message_free(msg);
            if (shell) return true;
        }
        return false;
    }

    // work() returns from several places, so the channel is released here for all of them, before
    // the disconnect and before the destructor frees the session.
    void run() {
        work();
        if (m_channel) {
            ssh_channel_close(m_channel);
            ssh_channel_free(m_channel);
            m_channel = nullptr;
        }
        ssh_disconnect(m_session);
    }

    void work() {
        long timeout = 30;
        ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout);
        if (ssh_handle_key_exchange(m_session) != SSH_OK) {
            failEarly(QStringLiteral("key exchange failed: %1").arg(QString::fromUtf8(ssh_get_error(m_session))));
            return;
        }
        QString user;
        if (!authenticate(&user)) {
            failEarly(QStringLiteral("authentication failed"));
            return;
        }
        QByteArray term;
        int cols = 0, rows = 0;
        if (!openShell(&term, &cols, &rows)) {
            failEarly(QStringLiteral("no shell was opened"));
            return;
        }
        // Queued before the read loop starts. Calls queued to one object run in the order they
        // were posted, so serve() runs before the first dataReceived.
        post([this, user, term, cols, rows] {
            hostEvent(QStringLiteral("ssh"), QStringLiteral("pty %1 %2x%3 user=%4")
                                                 .arg(escapeBytes(term, 32)).arg(cols).arg(rows)
                                                 .arg(escapeBytes(user.toUtf8(), 64)));
            SessionOptions options;
            options.telnet = false;
            options.osLoginDone = true;
            options.user = user;
            HostConnection::serve(this, options);
        });

        char buf[16384];
        while (!m_stop) {
            // The short wait lets the loop come round to send output and to see m_stop. A result
            // of zero or below need not mean the end, so the channel itself is also asked whether
            // it is at EOF or closed.
            const int n = ssh_channel_read_timeout(m_channel, buf, sizeof buf, 0, 50);
            if (n > 0) {
                // A deep copy, because the next read may overwrite buf before the queued call
                // runs.
                const QByteArray bytes(buf, n);
                post([this, bytes] { Q_EMIT dataReceived(bytes); });
            } else if (n == SSH_ERROR || n == SSH_EOF || ssh_channel_is_eof(m_channel) || !ssh_channel_is_open(m_channel)) {
                break;
            }
            QByteArray out;
            {
                // Swapped out under the lock but sent after its release, so a slow client does not
                // hold up write() on the main thread here.
                std::lock_guard<std::mutex> lock(m_lock);
                out.swap(m_out);
            }
            if (!out.isEmpty() && ssh_channel_write(m_channel, out.constData(), uint32_t(out.size())) == SSH_ERROR) break;
        }
        {
            // Takes what was queued after the last swap. Example: write("bye") and close() both
            // come after it, the loop ends on m_stop, and this is the write that sends "bye".
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_out.isEmpty()) ssh_channel_write(m_channel, m_out.constData(), uint32_t(m_out.size()));
        }
        ssh_channel_send_eof(m_channel);
        post([this] { Q_EMIT closed(); });
    }

    ssh_session m_session;
    ssh_channel m_channel = nullptr;
    SshSettings m_settings;
    QString m_kbdUser;
    std::thread m_worker;
    std::mutex m_lock;
    QByteArray m_out;
    std::atomic<bool> m_stop{false};
};

// Passes on the raw descriptor instead of letting QTcpServer wrap it in a QTcpSocket, because
// libssh does its own reading and writing on it. onIncoming must be set before listen(), as
// calling an empty std::function throws.
class SshServer : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr fd) override { onIncoming(fd); }
};

class SshService : public HostService {
public:
    // m_key is non-null here only when listen() stopped before the bind took the key, so the key
    // is freed once either way.
    ~SshService() override {
        if (m_bind) ssh_bind_free(m_bind);
        if (m_key) ssh_key_free(m_key);
    }
    QString name() const override { return QStringLiteral("ssh"); }
    QStringList optionNames() const override { return {QStringLiteral("ssh-hostkey"), QStringLiteral("ssh-auth")}; }

    // Checks the options and prepares the key before the port opens, so accept() has a bind with a
    // host key from the first connection on. The bind or key left by a failure is freed by the
    // destructor.
    quint16 listen(const HostContext& ctx, quint16 wantedPort, QString* error) override {
        const QString auth = ctx.option(QStringLiteral("ssh-auth"), QStringLiteral("both"));
        if (auth == QLatin1String("password"))
            m_settings.methods = SSH_AUTH_METHOD_PASSWORD;
        else if (auth == QLatin1String("kbdint"))
            m_settings.methods = SSH_AUTH_METHOD_INTERACTIVE;
        else if (auth != QLatin1String("both")) {
            *error = QStringLiteral("--ssh-auth takes password, kbdint or both");
            return 0;
        }
        m_settings.dataDir = ctx.dataDir;
        ssh_init();
        if (!loadKey(ctx.option(QStringLiteral("ssh-hostkey")), error)) return 0;
        m_bind = ssh_bind_new();
        if (!m_bind || ssh_bind_options_set(m_bind, SSH_BIND_OPTIONS_IMPORT_KEY, m_key) != SSH_OK) {
            *error = QStringLiteral("libssh could not take the host key");
            return 0;
        }
        m_key = nullptr;  // the bind owns it now
        m_server = std::make_unique<SshServer>();
        m_server->onIncoming = [this](qintptr fd) { accept(fd); };
        if (!m_server->listen(QHostAddress::LocalHost, wantedPort)) {
            *error = m_server->errorString();
            return 0;
        }
        return m_server->serverPort();
    }

private:
    // An existing file that cannot be read is an error and is not replaced by a new key. A new key
    // is saved only when a file name was given.
    bool loadKey(const QString& file, QString* error) {
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            if (ssh_pki_import_privkey_file(QFile::encodeName(file).constData(), nullptr, nullptr, nullptr, &m_key) != SSH_OK) {
                *error = QStringLiteral("cannot read the host key %1").arg(file);
                return false;
            }
            return true;
        }
        if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &m_key) != SSH_OK) {
            *error = QStringLiteral("cannot make a host key");
            return false;
        }
        if (!file.isEmpty() &&
            ssh_pki_export_privkey_file(m_key, nullptr, nullptr, nullptr, QFile::encodeName(file).constData()) != SSH_OK) {
            *error = QStringLiteral("cannot write the host key %1").arg(file);
            return false;
        }
        return true;
    }

    void accept(qintptr fd) {
        noteActivity();
        ssh_session session = ssh_new();
        if (!session || ssh_bind_accept_fd(m_bind, session, socket_t(fd)) != SSH_OK) {
            hostEvent(QStringLiteral("ssh"), QStringLiteral("accept failed"));
            if (session) ssh_free(session);
            ::close(int(fd));
            return;
        }
        // The channel works on its own thread from here, so a slow key exchange or login does not
        // hold up other connections.
        new SshChannel(session, m_settings);
    }

    SshSettings m_settings;
    ssh_key m_key = nullptr;
    ssh_bind m_bind = nullptr;
    std::unique_ptr<SshServer> m_server;
};

} // namespace
} // namespace kezhost

using kezhost::SshService;
// The macro pastes its argument into a variable name, so it needs a plain identifier; the using
// line above provides one.
KEZHOST_REGISTER_SERVICE(SshService)
