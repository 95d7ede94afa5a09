#pragma once
// One input through each file reader, as its fuzz program runs it; the regression
// tests replay kept inputs through the same functions.
#include "app/autosetup.h"
#include "commandbar/barlayout.h"
#include "core/apperror.h"
#include "core/base64.h"
#include "core/settings.h"
#include "core/text8bit.h"

#include <QByteArray>
#include <QString>

// The settings store reader. The input may begin with a look-up "key path|value name"
// ended by a NUL; without one a setting of the program's own key is looked up.
inline void fuzzSettingsInput(QByteArray text) {
    QString key = QString::fromLatin1(ConfigBaseKey), name = QStringLiteral("hostname");
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0 && nul < 512) {
        const QString query = QString::fromUtf8(text.left(nul));
        const qsizetype bar = query.lastIndexOf(u'|');
        if (bar >= 0) {
            key = query.left(bar);
            name = query.mid(bar + 1);
        }
        text = text.mid(nul + 1);
    }
    const RegValue v = readSettingsText(text, key, name);
    // what callers do with a value read
    (void)v.toString();
    (void)v.toInt();
    (void)v.isOne();
    (void)v.isEmpty();
}

// The autosetup.ini reader, with the Base64 decoding of encoded passwords that follows
// it at start-up.
inline void fuzzAutoSetupInput(const QByteArray& content) {
    const AutoSetupValues v = parseAutoSetup(content);
    if (!v.encrypt) return;
    for (const QString& password : {v.autopassword, v.autooperatorpassword}) {
        try {
            (void)win1252ToString(Base64Decode(stringToWin1252(password)));
        } catch (const AppError&) {
            // a password that is not Base64 is reported to the operator
        }
    }
}

// The command bar layout (as a layout, and the same bytes as an action list).
inline void fuzzCommandBarLayoutInput(const QByteArray& text) {
    const LayoutReadResult r = readBarLayout(text);
    if (r.layout) (void)r.layout->bars.size();
    (void)readActionList(text);
}

// ---- file DSNs, the document window and the word processor's lines

#include "commands/wordprocessor.h"
#include "commands/wpform.h"
#include "core/prompter.h"
#include "platform/editbox/textbox.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/odbcworker.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzzfiles {

inline QString scratchFile(const QString& name) {
    static QTemporaryDir dir;
    return dir.filePath(name);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

[[noreturn]] inline void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(text));
    std::abort();
}

// The keywords of an ODBC connection text as a driver manager reads them: items end at
// ";", a value in braces may hold ";" and "}}" stands for "}". False when the text is not
// a list of KEY=value items.
inline bool parseConnectionText(const QString& text, QList<QPair<QString, QString>>* items) {
    items->clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != u'=' && text[i] != u';') ++i;
        if (i >= n || text[i] != u'=') return false;
        const QString key = text.mid(start, i - start);
        ++i;
        QString value;
        if (i < n && text[i] == u'{') {
            for (++i;; ++i) {
                if (i >= n) return false;
                if (text[i] == u'}') {
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            if (i < n && text[i] != u';') return false;
        } else {
            const qsizetype from = i;
            while (i < n && text[i] != u';') ++i;
            value = text.mid(from, i - from);
        }
        items->append({key, value});
        if (i < n) ++i;  // the ";"
    }
    return true;
}

// Logins a connection is made with: a plain one, and values that would end an item or a
// brace early if they were not quoted.
struct DsnLogin {
    const char* user;
    const char* password;
};
inline constexpr DsnLogin DsnLogins[] = {
    {"kez", "Fz-secret-9417"}, {"k;ez", "pw;DRIVER=evil"}, {"{user}", "p}w{"},
    {" u ", " pw "},           {"", ""},                   {"u=1", "a=b}}c;"},
};

}  // namespace fuzzfiles

// A file DSN as the program reads it for a connection: each keyword comes from one line
// of the file's [ODBC] section, no line can add a keyword of its own or set the login,
// UID and PWD are the ones given, and the password shows in no failure text (not even
// from a driver that repeats the whole connection text).
inline void fuzzFileDsnCheck(const QString& path, const QString& user, const QString& password) {
    using fuzzfiles::fail;
    static const QStringList login = {QStringLiteral("UID"), QStringLiteral("PWD"), QStringLiteral("USER"),
                                      QStringLiteral("PASSWORD"), QStringLiteral("FILEDSN")};
    const QStringList keywords = fileDsnKeywords(path);
    QList<QPair<QString, QString>> items, one;
    for (const QString& k : keywords) {
        if (!fuzzfiles::parseConnectionText(k, &one) || one.size() != 1) fail("a line gives more than one keyword", k);
        if (login.contains(one[0].first.trimmed(), Qt::CaseInsensitive)) fail("a line sets the login", k);
    }
    const QString text = odbcConnectionString(path, user, password);
    if (!fuzzfiles::parseConnectionText(text, &items) || items.size() != keywords.size() + 2)
        fail("keywords added", text);
    const auto& uid = items[items.size() - 2];
    const auto& pwd = items.last();
    if (uid.first.compare(QLatin1String("UID"), Qt::CaseInsensitive) != 0 || uid.second != user ||
        pwd.first.compare(QLatin1String("PWD"), Qt::CaseInsensitive) != 0 || pwd.second != password)
        fail("the login is not the one given", text);
    if (password.isEmpty()) return;
    QString quoted = password;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    for (const QString& shown : {odbc::errorText(QStringLiteral("08001"), text, password),
                                 odbc::errorText(QString(), QStringLiteral("Bad attribute in ") + text, password)})
        if (shown.contains(password) || shown.contains(quoted)) fail("the password shows", shown);
}

// A file DSN's content (the first byte picks the login).
inline void fuzzFileDsnInput(const QByteArray& input) {
    const uchar pick = input.isEmpty() ? 0 : uchar(input.at(0));
    const fuzzfiles::DsnLogin& l = fuzzfiles::DsnLogins[pick % std::size(fuzzfiles::DsnLogins)];
    const QString path = fuzzfiles::scratchFile(QStringLiteral("fuzz.dsn"));
    fuzzfiles::writeFile(path, input.mid(1));
    fuzzFileDsnCheck(path, QString::fromLatin1(l.user), QString::fromLatin1(l.password));
}

// The word processor's cut of its text into host lines: the lines give back the text
// whole, none is longer than the field, and a "^" only ends a line.
inline void fuzzWpLinesInput(const QByteArray& text, int lineLength) {
    using fuzzfiles::fail;
    const QList<QByteArray> lines = wpLines(text, lineLength);
    QByteArray joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) fail("an empty line", QString::number(i));
        if (lineLength >= 1 && line.size() > lineLength) fail("a line longer than the field", QString::number(i));
        const qsizetype caret = line.indexOf('^');
        if (caret >= 0 && caret != line.size() - 1) fail("a caret inside a line", QString::number(i));
        joined += line;
    }
    if (joined != text) fail("the lines are not the text", QString::number(lineLength));
}

// A file the document window loads, saved back unchanged: a text file (no NUL) shows its
// text, read as UTF-8 when it is valid UTF-8, else as Windows-1252; the saved text loads
// again as it was; and a file whose line ends are all LF or all CR LF is written back
// byte for byte, a UTF-8 file's byte order mark included (but for the characters the
// editor itself takes for line ends).
inline void fuzzDocumentInput(const QByteArray& bytes) {
    using fuzzfiles::fail;
    struct SaveYes : Prompter {
        int msgBox(const QString&, int, const QString&) override { return vbYes; }
        std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override {
            return std::nullopt;
        }
    } yes;
    setPrompter(&yes);
    const QString path = fuzzfiles::scratchFile(QStringLiteral("document.txt"));
    fuzzfiles::writeFile(path, bytes);
    wpform& w = wpformLoad();
    w.loadDocument(path);
    const QString shown = w.wpbox->toPlainText();
    if (bytes.contains('\0')) {
        if (!w.documentPath().isEmpty() || !shown.isEmpty()) fail("a binary file taken for text", path);
        setPrompter(nullptr);
        return;
    }
    if (w.documentPath() != path) fail("a text file not taken", path);
    if (!w.askSave()) fail("the save failed", path);
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly)) fail("the saved file is gone", path);
    const QByteArray written = saved.readAll();
    saved.close();
    w.loadDocument(path);
    if (w.wpbox->toPlainText() != shown) fail("the text changed in a save", path);
    // The editor itself takes these characters for line ends: U+2028, U+2029 and its frame
    // marks U+FDD0, U+FDD1.
    bool editorBreaks = false;
    for (const char* mark : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
        editorBreaks = editorBreaks || bytes.contains(mark);
    const qsizetype crlf = bytes.count("\r\n");
    const bool clean = !editorBreaks && bytes.count('\r') == crlf && (crlf == 0 || bytes.count('\n') == crlf);
    if (clean && written != bytes)
        fail("an unchanged document written back differently",
             QString::fromLatin1(bytes.toHex(' ').left(300) + " / " + written.toHex(' ').left(300)));
    setPrompter(nullptr);
}

// The document window's loader and the word processor's lines; the first byte picks.
inline void fuzzDocumentOrLinesInput(const QByteArray& input) {
    const uchar pick = input.isEmpty() ? 0 : uchar(input.at(0));
    if ((pick & 1) == 0) {
        fuzzDocumentInput(input.mid(1));
        return;
    }
    // Field lengths as the host's field request gives them: -99 to 999.
    const int length = input.size() < 3 ? 0 : (uchar(input.at(1)) << 8 | uchar(input.at(2))) % 1099 - 99;
    fuzzWpLinesInput(input.mid(3), length);
}
