/*
 * Runs each accepted link as a script of steps: one loaded from a scenario file, or a built-in
 * list of Telnet negotiation, login and then demo or plain prompt. advance() starts steps until
 * one has to wait. After that, incoming bytes reach pump(), which feeds them to the waiting step,
 * and stepDone() moves on when the step is satisfied. Raw bytes collect in m_raw and decoded ones
 * in m_data; steps that talk to a user read the second, and steps that compare exact bytes read
 * the first. Every ending goes through endConnection(), which emits finished() once, and the
 * handler set up in serve() then releases the connection.
 */
#include "hostconnection.h"

#include "channel.h"
#include "clickreport.h"
#include "demoapp.h"
#include "demoapp_gui.h"
#include "service.h"
#include "usertable.h"

#include <QCoreApplication>

namespace kezhost {

namespace {
// WILL, WONT, DO and DONT run from 251 to 254 without a gap. decodeTelnet() relies on that when it
// picks out the three-byte commands with one range test.
constexpr uchar IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uchar OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24;
constexpr int kMaxInput = 64 * 1024;   // unread input beyond this ends the link
constexpr int kMaxLine = 256;
// Counted over the whole login, not per prompt: a wrong password and later an unknown account add
// up.
constexpr int kMaxTries = 3;           // refusals before the host hangs up
constexpr int kRefusalPauseMs = 500;   // as a Unix login pauses after a failure

// These three outlive a single connection and are shared by all of them without a lock, so
// connections have to be served from one thread.
int g_active = 0;
QHash<QString, int> g_serial;
// Never cleared, so an operator marked to be hung up on is dropped at the first login of a run and
// can stay on from the second.
QSet<QString> g_hungUp;   // "ACCOUNT/CODE" of the operators the host has hung up on once

QString commandName(uchar cmd) {
    switch (cmd) {
    case WILL: return QStringLiteral("WILL");
    case WONT: return QStringLiteral("WONT");
    case DO: return QStringLiteral("DO");
    case DONT: return QStringLiteral("DONT");
    default: return QString::number(cmd);
    }
}

// Builds one three-byte command. For a sub-negotiation it gives only the opening, and the caller
// adds the body and the closing IAC SE.
QByteArray iac(uchar cmd, uchar opt) {
    QByteArray b(3, '\0');
    b[0] = char(IAC);
    b[1] = char(cmd);
    b[2] = char(opt);
    return b;
}

// Client text for an event line: escaped, never raw control bytes.
QString shown(const QString& text) { return escapeBytes(text.toLatin1(), 64); }
} // namespace

// Takes over the channel. When the limit is reached no connection object is made, so the channel
// is closed and deleted here; otherwise the new connection becomes its parent and deletes it.
void HostConnection::serve(ByteChannel* channel, const SessionOptions& options) {
    noteActivity();
    if (g_active >= context().maxConnections) {
        hostEvent(channel->kind(), QStringLiteral("refused too many connections"));
        channel->close();
        channel->deleteLater();
        return;
    }
    ++g_active;
    auto* c = new HostConnection(channel, options, QCoreApplication::instance());
    // finished() is emitted once per connection, which keeps g_active balanced. The object goes by
    // deleteLater() because the signal is often emitted from deep inside its own input handling,
    // and those calls still have to return through it.
    connect(c, &HostConnection::finished, c, [c](bool passed) {
        --g_active;
        c->deleteLater();
        if (context().once) finish(passed ? 0 : 1);
    });
    // Started from the event loop, so serve() has returned before the first step sends anything or
    // ends the link.
    QTimer::singleShot(0, c, [c] { c->start(); });
}

HostConnection::HostConnection(ByteChannel* channel, const SessionOptions& options, QObject* parent)
    : QObject(parent), m_channel(channel), m_options(options) {
    const HostContext& ctx = context();
    m_channel->setParent(this);
    // The number runs separately for each channel kind, so the names in the event lines are unique
    // within a run.
    m_who = QStringLiteral("%1#%2").arg(channel->kind()).arg(++g_serial[channel->kind()]);
    m_stepSeconds = ctx.stepSeconds;
    connect(m_channel, &ByteChannel::dataReceived, this, &HostConnection::onData);
    connect(m_channel, &ByteChannel::closed, this, &HostConnection::onClosed);

    m_stepTimer.setSingleShot(true);
    m_waitTimer.setSingleShot(true);
    m_connTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &HostConnection::stepDone);
    // What running out of time means depends on the waiting step. Negotiate just goes on without a
    // terminal type; the others listed here end the link through fail().
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (m_pc >= m_script.steps.size()) return;
        const ScenarioStep& s = m_script.steps[m_pc];
        switch (s.kind) {
        case ScenarioStep::Negotiate:
            hostEvent(m_who, QStringLiteral("telnet no terminal type answer"));
            m_ttypeAnswered = true;
            stepDone();
            return;
        case ScenarioStep::Expect:
            fail(QStringLiteral("timed out after %1 s").arg(m_stepSeconds), s.a, true);
            return;
        case ScenarioStep::ExpectUntil:
            fail(QStringLiteral("timed out after %1 s waiting for %2").arg(m_stepSeconds).arg(escapeBytes(s.a)),
                 s.b, s.hasB);
            return;
        case ScenarioStep::ExpectClose:
            fail(QStringLiteral("the client did not close the link within %1 s").arg(m_stepSeconds));
            return;
        case ScenarioStep::Login:
            fail(QStringLiteral("no answer to the login prompt within %1 s").arg(m_stepSeconds));
            return;
        default: return;
        }
    });
    // Unlike the step timer this is never restarted: it limits the whole life of the link, however
    // busy it is.
    connect(&m_connTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("connection time limit of %1 s reached").arg(context().connectionSeconds));
    });
    m_connTimer.start(ctx.connectionSeconds * 1000);

    if (!ctx.scenarioFile.isEmpty()) {
        m_scripted = true;
        QString error;
        if (!m_script.load(ctx.scenarioFile, &error)) m_script.steps.clear();
    } else {
        m_script.name = QStringLiteral("built-in");
        auto add = [this](ScenarioStep::Kind k) {
            ScenarioStep s;
            s.kind = k;
            m_script.steps.append(s);
        };
        // Negotiation comes before login so that the client's answers are on their way before the
        // first prompt.
        if (m_options.telnet) add(ScenarioStep::Negotiate);
        add(ScenarioStep::Login);
        add(ctx.demo ? ScenarioStep::Demo : ScenarioStep::Shell);
    }
}

HostConnection::~HostConnection() = default;

void HostConnection::start() {
    hostEvent(m_who, m_options.user.isEmpty() ? QStringLiteral("connected")
                                          : QStringLiteral("connected user=%1").arg(shown(m_options.user)));
    advance();
}

// ---- step engine ------------------------------------------------------------------------------

void HostConnection::advance() {
    // A step started by runStep() can lead back here. The flag makes that inner call return, so
    // only the outer loop starts steps.
    if (m_running) return;
    m_running = true;
    while (!m_ended && m_pc < m_script.steps.size()) {
        // True means the step is already complete and the next may start. False means it waits for
        // input or a timer, or that the link has ended.
        if (!runStep()) break;
        ++m_pc;
    }
    m_running = false;
    if (m_ended) return;
    if (m_pc >= m_script.steps.size()) {
        m_stepTimer.stop();
        if (m_scripted) hostEvent(m_who, QStringLiteral("scenario passed"));
        // With the steps done the link otherwise stays open until the client closes it or the
        // connection limit runs out. If the client has already gone, no further event would come,
        // so it ends here.
        if (m_closed) endConnection(true);
        return;
    }
    // Bytes for this step may have arrived during an earlier one. Without this call they would lie
    // unread until the client sent more.
    pump();
}

// Starting a running timer restarts it, so the step gets the full time again from this moment.
void HostConnection::armStepTimer(int seconds) { m_stepTimer.start(seconds * 1000); }

bool HostConnection::runStep() {
    const ScenarioStep& s = m_script.steps[m_pc];
    // Reset for each step; those that need decoded input turn it on again. During a wait, bytes
    // therefore stay untouched in m_raw, and a following step can take them either way.
    m_telnetMode = false;
    switch (s.kind) {
    case ScenarioStep::Send:
        sendRaw(s.a);
        return true;
    case ScenarioStep::Timeout:
        m_stepSeconds = s.number;
        return true;
    case ScenarioStep::Wait:
        m_waitTimer.start(s.number);
        return false;
    case ScenarioStep::Close:
        hostEvent(m_who, QStringLiteral("closing"));
        if (m_scripted) hostEvent(m_who, QStringLiteral("scenario passed"));
        endConnection(true);
        return false;
    case ScenarioStep::Expect:
    case ScenarioStep::ExpectUntil:
    case ScenarioStep::ExpectClose:
        // An earlier login or negotiation may have decoded more than it used. Those bytes go back
        // first, so that the comparison sees them as they came over the line.
        toRawMode();
        armStepTimer(m_stepSeconds);
        return false;   // pump() decides
    case ScenarioStep::Negotiate:
        // A scenario can be run over a channel without Telnet; the step then counts as done.
        if (!m_options.telnet) return true;
        m_telnetMode = true;
        sendRaw(iac(DO, OPT_TTYPE) + iac(WILL, OPT_ECHO) + iac(WILL, OPT_SGA));
        // At most five seconds, even when the step time is longer, because a client that never
        // answers is still let in.
        armStepTimer(qMin(m_stepSeconds, 5));
        return false;
    case ScenarioStep::ExpectTtype:
        if (m_ttype != s.a) {
            fail(QStringLiteral("terminal type"), s.a, true);
            return false;
        }
        return true;
    case ScenarioStep::Login:
        m_telnetMode = true;
        loginStart(s.a);
        return false;
    case ScenarioStep::Demo:
        m_telnetMode = true;
    {
        // A scenario may start the demo without a login step, in which case no account or operator
        // name has been set.
        const QString account = m_account.isEmpty() ? QStringLiteral("DEMO") : m_account;
        const QString name = m_operatorName.isEmpty() ? QStringLiteral("Demo Operator") : m_operatorName;
        auto send = [this](const QByteArray& b) { sendText(b); };
        auto note = [this](const QString& what) { hostEvent(m_who, QStringLiteral("demo %1").arg(what)); };
        // The demo calls this from within its own code. That works because endConnection() leads
        // only to a deferred deletion, so the demo object still exists when the call returns.
        auto logoff = [this] {
            hostEvent(m_who, QStringLiteral("demo logged off"));
            endConnection(true);
        };
        // Just one of the two demo objects is created, and pump() passes input to whichever
        // exists.
        if (context().guiDemo) {
            m_guiDemo = std::make_unique<GuiDemoApp>(context().dataDir, account, name, send, note, logoff,
                                                     context().hostMenu);
            m_guiDemo->start();
        } else {
            m_demo = std::make_unique<DemoApp>(context().dataDir, account, name, send, note, logoff);
            m_demo->start();
        }
        return false;
    }
    case ScenarioStep::Shell:
        m_telnetMode = true;
        sendText("\r\nKEZ> ");
        return false;
    }
    return true;
}

// Completes a waiting step. The timer is stopped before moving on, or it would fire later and be
// charged to the next step.
void HostConnection::stepDone() {
    if (m_ended) return;
    m_stepTimer.stop();
    ++m_pc;
    advance();
}

void HostConnection::onData(const QByteArray& bytes) {
    if (m_ended) return;
    noteActivity();
    m_raw += bytes;
    // Both buffers count, so decoding bytes from one into the other doesn't get round the limit of
    // 65536.
    if (m_raw.size() + m_data.size() > kMaxInput) {
        fail(QStringLiteral("more than %1 bytes of input were left unread").arg(kMaxInput));
        return;
    }
    pump();
}

// Offers the buffered input to the current step. When that completes the step, stepDone() leads
// through advance() back here, so one block of bytes can satisfy several steps in a row. Each case
// returns right after stepDone(), since m_pc has moved and s no longer names the current step.
void HostConnection::pump() {
    if (m_ended || m_running) return;
    if (m_pc >= m_script.steps.size()) {   // scenario over: input is not read any more
        m_raw.clear();
        m_data.clear();
        return;
    }
    const ScenarioStep& s = m_script.steps[m_pc];
    if (m_telnetMode) {
        if (m_options.telnet) {
            decodeTelnet();
        } else {
            m_data += m_raw;
            m_raw.clear();
        }
    }
    switch (s.kind) {
    case ScenarioStep::Expect: {
        // Compares as much as has arrived. Expecting "ABC", a received "AB" gives n = 2 and waits
        // for more, while "AX" fails at once instead of at the timeout. Bytes beyond the expected
        // ones stay for the next step.
        const int n = int(qMin(m_raw.size(), s.a.size()));
        if (m_raw.left(n) != s.a.left(n)) {
            fail(QStringLiteral("different bytes"), s.a, true);
        } else if (n == s.a.size()) {
            m_raw.remove(0, n);
            stepDone();
        } else if (m_closed) {
            fail(QStringLiteral("the client closed the link"), s.a, true);
        }
        return;
    }
    case ScenarioStep::ExpectUntil: {
        // Looks for the mark s.a and, when the step has a second text, requires exactly that
        // before it. With the mark CR and input "AB", CR, "C", at is 2, got is "AB", three bytes
        // are removed and "C" is left.
        const qsizetype at = m_raw.indexOf(s.a);
        if (at < 0) {
            if (m_closed) fail(QStringLiteral("the client closed the link before %1").arg(escapeBytes(s.a)), s.b, s.hasB);
            return;
        }
        const QByteArray got = m_raw.left(at);
        if (s.hasB && got != s.b) {
            fail(QStringLiteral("different bytes before %1").arg(escapeBytes(s.a)), s.b, true);
            return;
        }
        m_raw.remove(0, at + s.a.size());
        stepDone();
        return;
    }
    case ScenarioStep::ExpectClose:
        // Whatever the client sends before closing is accepted and thrown away, which also keeps
        // it from reaching the input limit.
        m_raw.clear();
        if (m_closed) stepDone();
        return;
    case ScenarioStep::Negotiate:
        if (m_ttypeAnswered) stepDone();
        return;
    case ScenarioStep::Login:
        loginInput();
        return;
    case ScenarioStep::Demo:
        if (m_demo) m_demo->input(m_data);
        if (m_guiDemo) m_guiDemo->input(m_data);
        return;
    case ScenarioStep::Shell:
        shellInput();
        return;
    default:
        return;   // wait: input stays buffered
    }
}

// Ends the link with a reason. In a built-in session this is an ordinary ending, noted as an event
// and reported as passed; in a scenario it makes the whole run fail, with the step's line and, if
// asked for, both byte strings.
void HostConnection::fail(const QString& what, const QByteArray& expected, bool showExpected) {
    if (m_ended) return;
    if (!m_scripted) {
        hostEvent(m_who, QStringLiteral("ended: %1").arg(what));
        endConnection(true);
        return;
    }
    // Null when the connection limit runs out after the last step, so the message then names no
    // line.
    const ScenarioStep* s = m_pc < m_script.steps.size() ? &m_script.steps[m_pc] : nullptr;
    QString msg = QStringLiteral("kezhost: scenario %1").arg(m_script.name);
    if (s) msg += QStringLiteral(" line %1 (%2)").arg(s->line).arg(Scenario::kindName(s->kind));
    msg += QStringLiteral(" failed on %1: %2").arg(m_who, what);
    if (showExpected) {
        // The terminal type was taken out of the input during negotiation, so for that step the
        // stored value is shown and not the buffer.
        const QByteArray received = (s && s->kind == ScenarioStep::ExpectTtype) ? m_ttype : m_raw;
        msg += QStringLiteral("\n  expected: %1\n  received: %2").arg(escapeBytes(expected), escapeBytes(received));
        // Counts the leading bytes both have in common. Expected "ABCD" and received "ABX" give 2,
        // counted from 0. If one is only the start of the other, the shorter length is given.
        int diff = 0;
        while (diff < expected.size() && diff < received.size() && expected[diff] == received[diff]) ++diff;
        if (diff < expected.size() || diff < received.size())
            msg += QStringLiteral("\n  first difference at byte %1").arg(diff);
    }
    hostEvent(m_who, QStringLiteral("scenario failed"));
    finish(1, msg);
    endConnection(false);
}

void HostConnection::onClosed() {
    // Set before anything else: sendRaw() and flushOutput() then drop their output, and pump() can
    // tell that an incomplete step will get no more bytes.
    m_closed = true;
    if (m_ended) return;
    hostEvent(m_who, QStringLiteral("closed by client"));
    if (!m_scripted || m_pc >= m_script.steps.size()) {
        endConnection(true);
        return;
    }
    pump();   // the last bytes may complete the current step
    if (m_ended || m_pc >= m_script.steps.size()) {
        if (!m_ended) endConnection(true);
        return;
    }
    switch (m_script.steps[m_pc].kind) {
    // These steps have no end of their own in a script, so a client that leaves during one has
    // passed.
    case ScenarioStep::Demo:
    case ScenarioStep::Shell:
        hostEvent(m_who, QStringLiteral("scenario passed"));
        endConnection(true);
        return;
    case ScenarioStep::ExpectClose:
        return;   // handled by pump()
    default:
        fail(QStringLiteral("the client closed the link"));
    }
}

void HostConnection::endConnection(bool passed) {
    if (m_ended) return;
    // Set first because closing the channel may call onClosed() at once, and that must find the
    // connection already ended.
    m_ended = true;
    m_stepTimer.stop();
    m_waitTimer.stop();
    m_connTimer.stop();
    // Output is normally written on the next turn of the event loop. Without this call the last
    // text, such as the logoff line, would be lost when the channel closes.
    flushOutput();
    if (!m_closed) m_channel->close();
    hostEvent(m_who, QStringLiteral("ended"));
    Q_EMIT finished(passed);
}

// ---- Telnet ----------------------------------------------------------------------------------

void HostConnection::sendRaw(const QByteArray& bytes) {
    if (m_closed || bytes.isEmpty()) return;
    noteActivity();
    m_out += bytes;
    // One flush is queued for everything sent during the same turn, so an echo and the prompt
    // after it go out in one write.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &HostConnection::flushOutput);
    }
}

void HostConnection::flushOutput() {
    m_flushQueued = false;
    if (m_out.isEmpty()) return;
    if (!m_closed) m_channel->write(m_out);
    m_out.clear();
}

// For text on its way to the terminal. Over Telnet a data byte 255 would be read as the start of a
// command, so it is doubled: 41 FF 42 goes out as 41 FF FF 42. Telnet commands must use sendRaw()
// instead, or their own IAC would be doubled.
void HostConnection::sendText(const QByteArray& bytes) {
    if (!m_options.telnet || !bytes.contains(char(IAC))) {
        sendRaw(bytes);
        return;
    }
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        out += c;
        if (uchar(c) == IAC) out += c;
    }
    sendRaw(out);
}

// Undoes the decoding of unread data, doubling byte 255 again on a Telnet link. Telnet commands
// already handled don't come back.
void HostConnection::toRawMode() {
    if (m_data.isEmpty()) return;
    QByteArray back;
    for (char c : std::as_const(m_data)) {
        back += c;
        if (m_options.telnet && uchar(c) == IAC) back += c;
    }
    // In front, because the decoded bytes arrived before those still in m_raw.
    m_raw.prepend(back);
    m_data.clear();
}

// Moves data bytes from m_raw to m_data and acts on the commands between them. A command cut off
// at the end of the buffer stays in m_raw, and i is left at its IAC so that the next call reads it
// again from the start.
void HostConnection::decodeTelnet() {
    int i = 0;
    const int n = int(m_raw.size());
    while (i < n) {
        const uchar c = uchar(m_raw[i]);
        if (c != IAC) {
            m_data += char(c);
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        const uchar cmd = uchar(m_raw[i + 1]);
        if (cmd == IAC) {
            m_data += char(IAC);
            i += 2;
        } else if (cmd >= WILL && cmd <= DONT) {
            if (i + 2 >= n) break;
            telnetCommand(cmd, uchar(m_raw[i + 2]));
            i += 3;
        } else if (cmd == SB) {
            // Collects up to IAC SE, with a doubled IAC inside counting as one data byte. For FF
            // FA 18 00 "wy60" FF F0 the loop stops at j = 8 with a six-byte body, and i becomes
            // 10, just past the end mark.
            QByteArray body;
            int j = i + 2;
            bool complete = false;
            while (j < n) {
                const uchar b = uchar(m_raw[j]);
                if (b == IAC && j + 1 < n && uchar(m_raw[j + 1]) == SE) {
                    complete = true;
                    break;
                }
                if (b == IAC && j + 1 < n && uchar(m_raw[j + 1]) == IAC) ++j;
                else if (b == IAC && j + 1 >= n) break;
                body += char(m_raw[j]);
                ++j;
            }
            if (!complete) {
                if (n - i > 1024) {   // a sub-negotiation that never ends: drop it
                    i = n;
                    hostEvent(m_who, QStringLiteral("telnet sub-negotiation too long, dropped"));
                }
                break;
            }
            telnetSub(body);
            i = j + 2;
        } else {
            i += 2;   // NOP, GA and the other two-byte commands
        }
    }
    m_raw.remove(0, i);
}

void HostConnection::telnetCommand(uchar cmd, uchar opt) {
    hostEvent(m_who, QStringLiteral("telnet client %1 %2").arg(commandName(cmd)).arg(opt));
    if (opt == OPT_TTYPE && cmd == WILL) {
        // Asked once only, however often the client offers the option.
        if (!m_ttypeRequested) {
            m_ttypeRequested = true;
            QByteArray send = iac(SB, OPT_TTYPE);
            send += char(1);   // SEND
            send += char(IAC);
            send += char(SE);
            sendRaw(send);
        }
        return;
    }
    if (opt == OPT_TTYPE && (cmd == WONT || cmd == DONT)) {
        // A refusal is an answer too: negotiation can finish at once, with m_ttype left empty.
        m_ttypeAnswered = true;
        return;
    }
    // DO for echo or SGA merely agrees to what the host offered, so it gets no reply. Other
    // options are refused once each, since answering every repeat could keep two sides replying to
    // each other. The key holds command and option: DO 31 is 253 * 256 + 31 = 64799.
    if (cmd == DO && opt != OPT_ECHO && opt != OPT_SGA && !m_refused.contains(DO * 256 + opt)) {
        m_refused.insert(DO * 256 + opt);
        sendRaw(iac(WONT, opt));
    } else if (cmd == WILL && opt != OPT_TTYPE && !m_refused.contains(WILL * 256 + opt)) {
        m_refused.insert(WILL * 256 + opt);
        sendRaw(iac(DONT, opt));
    }
}

void HostConnection::telnetSub(const QByteArray& body) {
    // An option byte followed by 0 is the client's terminal type answer; at most 64 bytes of the
    // name are kept. An unexpected type is only noted here, and a scenario that cares has the
    // ExpectTtype step.
    if (body.size() >= 2 && uchar(body[0]) == OPT_TTYPE && body[1] == 0) {
        m_ttype = body.mid(2, 64);
        m_ttypeAnswered = true;
        hostEvent(m_who, QStringLiteral("telnet ttype %1").arg(escapeBytes(m_ttype)));
        if (m_ttype != "wy60")
            hostEvent(m_who, QStringLiteral("telnet ttype is not \"wy60\""));
        return;
    }
    hostEvent(m_who, QStringLiteral("telnet client SB %1").arg(escapeBytes(body, 32)));
}

// ---- login dialogue -------------------------------------------------------------------------

void HostConnection::loginStart(const QByteArray& style) {
    m_users = std::make_unique<UserTable>();
    QString error;
    if (!m_users->load(context().dataDir, &error)) {
        // fail() sets an exit status only for scenarios, so a built-in session has to report an
        // unusable user table here.
        if (!m_scripted) finish(1, QStringLiteral("kezhost: ") + error);
        fail(error);
        return;
    }
    // A style given by the login step wins over the one in the host's settings.
    m_style = style.isEmpty() ? context().loginStyle.toLatin1() : style;
    m_tries = 0;
    m_line.clear();
    // The system login is skipped when the channel has already done it or the style has none.
    if (m_options.osLoginDone || m_style == "NONE") {
        if (m_options.osLoginDone) m_osUser = m_options.user;
        loginPrompt(context().optionMenu ? LoginStage::OptionMenu : LoginStage::Account);
    } else {
        if (m_style == "UNIX") sendText("\r\nKez host (kezhost) on loopback\r\n\r\n");
        loginPrompt(LoginStage::OsUser);
    }
}

bool HostConnection::echoes(LoginStage stage) const {
    switch (stage) {
    case LoginStage::OsUser:
    case LoginStage::NtAccount:
    case LoginStage::OptionMenu:
    case LoginStage::Account:
        return true;
    default:
        return false;   // passwords, and the operator code that carries one
    }
}

// Enters a stage: forgets any half-typed line, shows the prompt and, in a scenario, gives the
// client a fresh step time. In a built-in session only the connection limit applies, so a person
// may take as long as needed.
void HostConnection::loginPrompt(LoginStage stage) {
    m_stage = stage;
    m_line.clear();
    const bool nt = m_style == "NT";
    switch (stage) {
    case LoginStage::OsUser: sendText(nt ? "USER NAME: " : "login: "); break;
    case LoginStage::OsPassword: sendText(nt ? "PASSWORD: " : "Password: "); break;
    case LoginStage::NtAccount: sendText("ACCOUNT NAME: "); break;
    case LoginStage::OptionMenu: sendText("\r\n  1. KEZ\r\n  Q. LOG OFF\r\n\r\nENTER OPTION OR Q :"); break;
    case LoginStage::Account: sendText("\r\nENTER ACCOUNT NAME: "); break;
    case LoginStage::OperatorCode: sendText("\r\nOPERATOR CODE: "); break;
    case LoginStage::OperatorPassword:
    case LoginStage::AccountPassword: sendText("\r\nENTER PASSWORD: "); break;
    case LoginStage::None: break;
    }
    if (m_scripted) armStepTimer(m_stepSeconds);
}

// Handles one byte at a time and checks the state again after each, because a finished line may
// pause the input, end the link or complete the login. Bytes not reached stay in m_data for the
// next prompt or step.
void HostConnection::loginInput() {
    while (!m_data.isEmpty() && !m_inputPaused && !m_ended && m_stage != LoginStage::None) {
        if (m_data[0] == '\x02') {   // a click at the prompt: read, not typed
            ClickReport click;
            const ClickRead r = readClickReport(m_data, &click);
            // The rest of the report is still to come, so nothing is removed. If the bytes turn
            // out not to be a report, the 02 falls through and is dropped below like other control
            // characters.
            if (r == ClickRead::Partial) return;
            if (r == ClickRead::Read) {
                m_data.remove(0, ClickReportSize);
                m_lastCR = false;
                hostEvent(m_who, QStringLiteral("login click %1 %2.%3 ignored")
                                     .arg(QLatin1Char(click.button)).arg(click.col).arg(click.row));
                continue;
            }
        }
        const char c = m_data[0];
        m_data.remove(0, 1);
        // CR LF and CR NUL count as one Return. The flag is a member because the second byte may
        // arrive in a later block.
        if (m_lastCR && (c == '\n' || c == '\0')) {
            m_lastCR = false;
            continue;
        }
        m_lastCR = false;
        if (c == '\r' || c == '\n') {
            m_lastCR = c == '\r';
            sendText("\r\n");
            const QString line = QString::fromLatin1(m_line);
            m_line.clear();
            loginLine(line);
        } else if (c == 8 || c == 127) {
            if (!m_line.isEmpty()) {
                m_line.chop(1);
                if (echoes(m_stage)) sendText("\b \b");
            }
        } else if (uchar(c) >= 32 && m_line.size() < kMaxLine) {
            m_line += c;
            if (echoes(m_stage)) sendText(QByteArray(1, c));
        }
    }
}

// Decides the next stage from a finished line. Names are trimmed, but passwords are taken from the
// untrimmed line, so spaces in them count.
void HostConnection::loginLine(const QString& line) {
    const QString word = line.trimmed();
    switch (m_stage) {
    case LoginStage::OsUser:
        m_osUser = word;
        hostEvent(m_who, QStringLiteral("login user=%1").arg(shown(word)));
        loginPrompt(LoginStage::OsPassword);
        return;
    case LoginStage::OsPassword:
        if (!m_users->checkUser(m_osUser, line)) {
            // Back to the user name and not the password: an unknown name and a wrong password
            // look the same to the client.
            loginRefuse("INVALID LOGIN", LoginStage::OsUser);
            return;
        }
        if (m_style == "NT") loginPrompt(LoginStage::NtAccount);
        else loginPrompt(context().optionMenu ? LoginStage::OptionMenu : LoginStage::Account);
        return;
    case LoginStage::OptionMenu:
        if (word == QLatin1String("1")) {
            loginPrompt(LoginStage::Account);
        } else if (word.compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0) {
            sendText("LOGGED OFF\r\n");
            hostEvent(m_who, QStringLiteral("login quit at the option menu"));
            // Leaving at the menu is a normal end for a person, but a failure for a scenario,
            // whose later steps can't run.
            endConnection(!m_scripted);
        } else {
            loginPrompt(LoginStage::OptionMenu);
        }
        return;
    case LoginStage::NtAccount:
    case LoginStage::Account:
        hostEvent(m_who, QStringLiteral("login account=%1").arg(shown(word)));
        if (!m_users->hasAccount(word)) {
            loginRefuse("ACCOUNT ENTERED DOES NOT EXIST", m_stage);
            return;
        }
        m_account = word.toUpper();
        // Some accounts ask for a password alone, and the operator is then found by it in the
        // AccountPassword stage.
        loginPrompt(m_users->passwordOnly(m_account) ? LoginStage::AccountPassword : LoginStage::OperatorCode);
        return;
    case LoginStage::OperatorCode: {
        // Code and password may come in one line, split at the first bar: "AB|xyz" has bar = 2,
        // code "AB" and password "xyz". Without a bar, the password is asked for only if the
        // operator has one.
        const qsizetype bar = line.indexOf(u'|');
        const QString code = (bar < 0 ? line : line.left(bar)).trimmed();
        hostEvent(m_who, QStringLiteral("login operator=%1").arg(shown(code)));
        const HostOperator* op = m_users->findOperator(m_account, code);
        if (!op) {
            loginRefuse("OPERATOR NOT ON FILE", LoginStage::OperatorCode);
            return;
        }
        m_operatorCode = op->code;
        m_operatorName = op->name;
        if (bar >= 0) {
            if (line.mid(bar + 1) != op->password) loginRefuse("INVALID PASSWORD", LoginStage::OperatorCode);
            else loginDone();
        } else if (op->password.isEmpty()) {
            loginDone();
        } else {
            loginPrompt(LoginStage::OperatorPassword);
        }
        return;
    }
    case LoginStage::OperatorPassword: {
        const HostOperator* op = m_users->findOperator(m_account, m_operatorCode);
        if (!op || op->password != line) loginRefuse("INVALID PASSWORD", LoginStage::OperatorPassword);
        else loginDone();
        return;
    }
    case LoginStage::AccountPassword: {
        const HostOperator* op = m_users->findByPassword(m_account, line);
        if (!op) {
            loginRefuse("INVALID PASSWORD", LoginStage::AccountPassword);
            return;
        }
        m_operatorCode = op->code;
        m_operatorName = op->name;
        loginDone();
        return;
    }
    case LoginStage::None: return;
    }
}

// Reports a refusal and asks again after a pause. With a limit of three, the first two refusals
// lead back to a prompt and the third ends the link.
void HostConnection::loginRefuse(const QByteArray& text, LoginStage again) {
    hostEvent(m_who, QStringLiteral("login refused %1").arg(QString::fromLatin1(text)));
    sendText(text + "\r\n");
    if (++m_tries >= kMaxTries) {
        sendText("TOO MANY ATTEMPTS\r\n");
        fail(QStringLiteral("the login was refused %1 times").arg(kMaxTries));
        return;
    }
    // Typed-ahead bytes wait in m_data during the pause. The step timer stops as well, so a
    // scenario isn't charged for the host's delay; loginPrompt() starts it again.
    m_inputPaused = true;
    m_stepTimer.stop();
    QTimer::singleShot(kRefusalPauseMs, this, [this, again] {
        if (m_ended) return;
        m_inputPaused = false;
        loginPrompt(again);
        // Input held back during the pause brings no new event, so it has to be read from here.
        loginInput();
    });
}

void HostConnection::loginDone() {
    // Stops the loop in loginInput(), which is usually still running further up. The remaining
    // input belongs to the next step.
    m_stage = LoginStage::None;
    hostEvent(m_who, QStringLiteral("login done account=%1 operator=%2").arg(shown(m_account), shown(m_operatorCode)));
    sendText("\r\nWELCOME TO KEZ, " + m_operatorName.toLatin1() + "\r\n");
    const QString key = m_account.toUpper() + u'/' + m_operatorCode.toUpper();
    if (m_users->hangsUp(m_account, m_operatorCode) && !g_hungUp.contains(key)) {
        // A host that drops the link: once per operator and run, so the next login stays.
        g_hungUp.insert(key);
        hostEvent(m_who, QStringLiteral("hanging up"));
        endConnection(true);
        return;
    }
    // Starts the next step before returning, so bytes typed ahead after the login may already be
    // used up when loginInput() goes on.
    stepDone();
}

// ---- plain prompt ---------------------------------------------------------------------------

void HostConnection::shellInput() {
    // Works like loginInput(), but echoes every accepted character and knows only the logoff
    // words. An empty line just gives a new prompt.
    while (!m_data.isEmpty() && !m_ended) {
        const char c = m_data[0];
        m_data.remove(0, 1);
        if (m_lastCR && (c == '\n' || c == '\0')) {
            m_lastCR = false;
            continue;
        }
        m_lastCR = false;
        if (c == '\r' || c == '\n') {
            m_lastCR = c == '\r';
            const QByteArray cmd = m_line.trimmed().toUpper();
            m_line.clear();
            sendText("\r\n");
            if (cmd == "OFF" || cmd == "LO" || cmd == "LOGOFF" || cmd == "QUIT") {
                sendText("LOGGED OFF\r\n");
                hostEvent(m_who, QStringLiteral("shell logged off"));
                endConnection(true);
                return;
            }
            if (!cmd.isEmpty()) {
                hostEvent(m_who, QStringLiteral("shell command %1").arg(escapeBytes(cmd, 64)));
                sendText("NO SUCH COMMAND: " + cmd + "\r\n");
            }
            sendText("KEZ> ");
        } else if (c == 8 || c == 127) {
            if (!m_line.isEmpty()) {
                m_line.chop(1);
                sendText("\b \b");
            }
        } else if (uchar(c) >= 32 && m_line.size() < kMaxLine) {
            m_line += c;
            sendText(QByteArray(1, c));
        }
    }
}

} // namespace kezhost
