/*
 * Turns the text of a scenario script into a list of steps and checks each line's form before the
 * step is added. load() reads a file within a size limit and hands its bytes to parse(). parse()
 * takes one line at a time: it splits the line into raw words, decodes the escapes in the
 * arguments, checks them against the command and appends one step. The first bad line ends the
 * parse with the file name and line number. Steps before it stay in the list, so the list is
 * complete only when the result is true.
 */
#include "scenario.h"

#include <QFile>
#include <QFileInfo>

namespace kezhost {

namespace {
// Large enough for a benchmark burst of a few megabytes (escaped).
constexpr qint64 kMaxScenarioSize = 16 << 20;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into raw words (quotes kept off, escapes still in place).
bool splitWords(const QByteArray& line, QList<QByteArray>* words, QString* error) {
    // Quotes count only at the start of a word: a"b is one word of three characters, while "ab"cd
    // gives the two words ab and cd.
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        QByteArray w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                // The backslash is kept together with the character after it, so \" does not end
                // the quoted text. unescape() decodes the pair later.
                if (line[i] == '\\' && i + 1 < n) {
                    w += line[i];
                    w += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    w += line[i++];
                }
            }
            if (!closed) {
                *error = QStringLiteral("unclosed quote");
                return false;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        // A quoted text with nothing in it arrives here as an empty w and is kept, so a script can
        // give an empty argument.
        words->append(w);
    }
    return true;
}
} // namespace

bool Scenario::unescape(const QByteArray& word, QByteArray* out) {
    out->clear();
    for (int i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c != '\\') {
            *out += c;
            continue;
        }
        // A backslash with nothing after it is an error. This also catches a backslash before a
        // space in an unquoted word, since the space has already ended the word; \s is the way to
        // write it there.
        if (++i >= word.size()) return false;
        switch (word[i]) {
        case 'r': *out += '\r'; break;
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'e': *out += '\x1b'; break;
        // One NUL byte. Digits after it are plain text, so \012 gives NUL, 1 and 2.
        case '0': *out += '\0'; break;
        case 's': *out += ' '; break;
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case 'x': {
            // Both digits must be there, with i on the x. For the four-byte word \x41, i is 1 and
            // i + 2 is 3, still inside; the result is 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= word.size()) return false;
            const int hi = hexValue(word[i + 1]);
            const int lo = hexValue(word[i + 2]);
            if (hi < 0 || lo < 0) return false;
            *out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

QString Scenario::kindName(ScenarioStep::Kind kind) {
    switch (kind) {
    case ScenarioStep::Send: return QStringLiteral("send");
    case ScenarioStep::Expect: return QStringLiteral("expect");
    case ScenarioStep::ExpectUntil: return QStringLiteral("expect-until");
    case ScenarioStep::ExpectClose: return QStringLiteral("expect-close");
    case ScenarioStep::Wait: return QStringLiteral("wait");
    case ScenarioStep::Timeout: return QStringLiteral("timeout");
    case ScenarioStep::Close: return QStringLiteral("close");
    case ScenarioStep::Negotiate: return QStringLiteral("negotiate");
    case ScenarioStep::ExpectTtype: return QStringLiteral("expect-ttype");
    case ScenarioStep::Login: return QStringLiteral("login");
    case ScenarioStep::Demo: return QStringLiteral("demo");
    case ScenarioStep::Shell: return QStringLiteral("shell");
    }
    return {};
}

bool Scenario::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read scenario %1: %2").arg(path, f.errorString());
        return false;
    }
    // Checked before readAll(), so an oversized file is not pulled into memory. The limit is 16 *
    // 1048576 = 16777216 bytes, and a file of just that size passes.
    if (f.size() > kMaxScenarioSize) {
        *error = QStringLiteral("scenario %1 is too large").arg(path);
        return false;
    }
    return parse(f.readAll(), QFileInfo(path).fileName(), error);
}

bool Scenario::parse(const QByteArray& text, const QString& fileName, QString* error) {
    name = fileName;
    steps.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (int ln = 0; ln < lines.size(); ++ln) {
        QByteArray line = lines[ln];
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        // Only a # at the start of the line opens a comment. Elsewhere it is an ordinary
        // character: send a # b sends a#b.
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        auto bad = [&](const QString& why) {
            *error = QStringLiteral("%1:%2: %3").arg(name).arg(ln + 1).arg(why);
            return false;
        };
        QList<QByteArray> words;
        QString splitError;
        if (!splitWords(trimmed, &words, &splitError)) return bad(splitError);
        // A trimmed line that is not empty holds at least one word, so takeFirst() has something
        // to take. The command itself is not unescaped.
        const QByteArray cmd = words.takeFirst();
        QList<QByteArray> args;
        // Decoding after splitting keeps a space made by \s or \x20 inside its word.
        for (const QByteArray& w : words) {
            QByteArray v;
            if (!unescape(w, &v)) return bad(QStringLiteral("bad escape in %1").arg(QString::fromLatin1(w)));
            args << v;
        }
        ScenarioStep s;
        s.line = ln + 1;
        auto count = [&](int lo, int hi) { return args.size() >= lo && args.size() <= hi; };
        auto number = [&](int max, int* out) {
            bool ok = false;
            // A missing argument reads as empty text, which toInt() refuses.
            const int v = args.value(0).toInt(&ok);
            if (!ok || v < 0 || v > max) return false;
            *out = v;
            return true;
        };
        if (cmd == "send") {
            if (args.isEmpty()) return bad(QStringLiteral("send needs bytes"));
            s.kind = ScenarioStep::Send;
            // Words are joined without a space: send ab cd sends abcd. A space needs quotes or \s.
            for (const QByteArray& a : args) s.a += a;
        } else if (cmd == "expect") {
            if (!count(1, 1) || args[0].isEmpty()) return bad(QStringLiteral("expect needs one argument"));
            s.kind = ScenarioStep::Expect;
            s.a = args[0];
        } else if (cmd == "expect-until") {
            if (!count(1, 2) || args[0].isEmpty()) return bad(QStringLiteral("expect-until needs a terminator"));
            s.kind = ScenarioStep::ExpectUntil;
            s.a = args[0];
            // Tells an empty second argument, which says that nothing may come before the
            // terminator, from a missing one, which leaves that text unchecked.
            s.hasB = args.size() == 2;
            if (s.hasB) s.b = args[1];
        } else if (cmd == "expect-close") {
            if (!count(0, 0)) return bad(QStringLiteral("expect-close takes no argument"));
            s.kind = ScenarioStep::ExpectClose;
        } else if (cmd == "wait") {
            if (!count(1, 1) || !number(600000, &s.number)) return bad(QStringLiteral("wait needs milliseconds"));
            s.kind = ScenarioStep::Wait;
        } else if (cmd == "timeout") {
            if (!count(1, 1) || !number(3600, &s.number) || s.number == 0) return bad(QStringLiteral("timeout needs seconds"));
            s.kind = ScenarioStep::Timeout;
        } else if (cmd == "close") {
            s.kind = ScenarioStep::Close;
        } else if (cmd == "negotiate") {
            s.kind = ScenarioStep::Negotiate;
        } else if (cmd == "expect-ttype") {
            if (!count(1, 1)) return bad(QStringLiteral("expect-ttype needs a name"));
            s.kind = ScenarioStep::ExpectTtype;
            s.a = args[0];
        } else if (cmd == "login") {
            if (!count(0, 1)) return bad(QStringLiteral("login takes at most a style"));
            s.kind = ScenarioStep::Login;
            // An omitted style stays empty, which leaves the choice to --login.
            s.a = args.value(0).toUpper();
            if (!s.a.isEmpty() && s.a != "UNIX" && s.a != "NT" && s.a != "NONE")
                return bad(QStringLiteral("login style must be UNIX, NT or NONE"));
        } else if (cmd == "demo") {
            s.kind = ScenarioStep::Demo;
        } else if (cmd == "shell") {
            s.kind = ScenarioStep::Shell;
        } else {
            return bad(QStringLiteral("unknown step %1").arg(QString::fromLatin1(cmd)));
        }
        // The branches of these four commands set only the kind, so stray arguments are caught
        // here for all of them.
        if ((s.kind == ScenarioStep::Close || s.kind == ScenarioStep::Negotiate || s.kind == ScenarioStep::Demo ||
             s.kind == ScenarioStep::Shell) && !args.isEmpty())
            return bad(QStringLiteral("%1 takes no argument").arg(kindName(s.kind)));
        steps.append(s);
    }
    return true;
}

} // namespace kezhost
