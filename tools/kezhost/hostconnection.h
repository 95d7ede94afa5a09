#pragma once
// One client of the host: the Telnet negotiation, the login dialogue, and then a scenario,
// the demo application or a plain prompt, over any ByteChannel. TLS and SSH services hand
// their channel to HostConnection::serve() exactly as the Telnet service does.

#include "scenario.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

namespace kezhost {

class ByteChannel;
class DemoApp;
class GuiDemoApp;
class UserTable;

struct SessionOptions {
    bool telnet = true;        // Telnet negotiation and IAC handling (false for an SSH channel)
    bool osLoginDone = false;  // the link itself authenticated the OS user (SSH): no login:/USER NAME
    QString user;              // that user, for event lines
};

class HostConnection : public QObject {
    Q_OBJECT
public:
    // Runs the host dialogue on a new client link: counts it against --connection limits,
    // deletes itself when the link ends, and stops the host after it with --once.
    // Takes ownership of the channel.
    static void serve(ByteChannel* channel, const SessionOptions& options = {});

    HostConnection(ByteChannel* channel, const SessionOptions& options, QObject* parent = nullptr);
    ~HostConnection() override;

    QString who() const { return m_who; }
    QByteArray terminalType() const { return m_ttype; }

Q_SIGNALS:
    void finished(bool passed);

private:
    enum class LoginStage { None, OsUser, OsPassword, NtAccount, OptionMenu, Account, OperatorCode,
                            OperatorPassword, AccountPassword };

    void start();
    void onData(const QByteArray& bytes);
    void onClosed();
    void advance();          // runs steps until one has to wait
    bool runStep();          // starts the current step; true when it finished at once
    void pump();             // offers buffered input to the current step
    void stepDone();
    void fail(const QString& what, const QByteArray& expected = {}, bool showExpected = false);
    void endConnection(bool passed);
    void armStepTimer(int seconds);

    // Telnet
    void decodeTelnet();     // moves m_raw into m_data, handling IAC commands
    void telnetCommand(uchar cmd, uchar opt);
    void telnetSub(const QByteArray& body);
    void toRawMode();        // puts decoded but unread data back in front of m_raw
    void sendText(const QByteArray& bytes);   // 255 doubled on Telnet links
    void sendRaw(const QByteArray& bytes);
    void flushOutput();

    // Login dialogue
    void loginStart(const QByteArray& style);
    void loginInput();
    void loginPrompt(LoginStage stage);
    void loginLine(const QString& line);
    void loginRefuse(const QByteArray& text, LoginStage again);
    void loginDone();
    bool echoes(LoginStage stage) const;

    // Plain prompt after login
    void shellInput();

    ByteChannel* m_channel;
    SessionOptions m_options;
    QString m_who;
    Scenario m_script;
    bool m_scripted = false;   // a scenario file, not the built-in program
    int m_pc = 0;
    bool m_running = false;    // inside advance()
    bool m_closed = false;
    bool m_ended = false;
    int m_stepSeconds = 10;
    QTimer m_stepTimer;
    QTimer m_waitTimer;
    QTimer m_connTimer;

    // Output of one pass of the event loop goes out in one write, so that an echoed line end
    // and the answer to the line reach the client together, as one piece of host output.
    QByteArray m_out;
    bool m_flushQueued = false;

    QByteArray m_raw;          // received, not yet read by a step
    QByteArray m_data;         // Telnet data decoded from m_raw
    bool m_telnetMode = false; // the current step reads decoded Telnet data

    // Telnet state
    QByteArray m_ttype;
    bool m_ttypeAnswered = false;
    bool m_ttypeRequested = false;
    QSet<int> m_refused;       // options the host already declined

    // Login state
    std::unique_ptr<UserTable> m_users;
    QByteArray m_style;
    LoginStage m_stage = LoginStage::None;
    QByteArray m_line;
    bool m_lastCR = false;
    bool m_inputPaused = false;   // a refusal's pause before the prompt comes again
    int m_tries = 0;
    QString m_osUser, m_account, m_operatorCode, m_operatorName;

    std::unique_ptr<DemoApp> m_demo;
    std::unique_ptr<GuiDemoApp> m_guiDemo;
};

} // namespace kezhost
