/*
 * Keeps a registry-like tree of keys and typed values in one text file and serves it from a copy
 * in memory. Reads and writes first go through load(), which parses the file again only when its
 * path, time or size has changed; a write then changes the Store and save() puts the whole tree
 * back. The Config functions add profile and section to the key path and pass on to the Registry
 * ones. Text that looks like a number is stored as a number unless the String writers are used.
 */
#include "app/settings.h"

#include "app/apperror.h"
#include "app/emulmain.h"
#include "app/vb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <vector>

// File format: one "[key path]" line per key, then its values, one a line:
//   "name"=sz:"text"        text with \\ \" \r \n \t \xNN escapes
//   "name"=dword:-12
//   "name"=other:           a value of another type (reads as "")
// Key paths and value names compare without case.

RegValue RegValue::text(QString t) {
    RegValue v;
    v.kind = Kind::Text;
    v.txt = std::move(t);
    return v;
}

RegValue RegValue::number(qint32 n) {
    RegValue v;
    v.kind = Kind::Number;
    v.num = n;
    return v;
}

bool RegValue::isEmpty() const { return kind == Kind::Missing || (kind == Kind::Text && txt.isEmpty()); }

QString RegValue::toString() const {
    switch (kind) {
    case Kind::Text: return txt;
    case Kind::Number: return QString::number(num);
    default: return QString();
    }
}

// Text goes through Val and is cut towards zero, so 12.9 gives 12. Values outside the 32-bit range
// give 0, and so does NaN, because the test is written as a negated "inside".
qint32 RegValue::toInt() const {
    if (kind == Kind::Number) return num;
    const double v = Val(txt);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return qint32(v);
}

namespace {
struct Entry {
    QString name;
    enum Type { Sz, Dword, Other } type = Sz;
    QString text;
    qint32 number = 0;
};
struct Key {
    QString path;
    std::vector<Entry> values;
};

// One copy for the process. Path, time and size tell which state of the file the keys came from;
// size -1 stands for a file that does not exist.
struct Store {
    QString loadedFrom;
    QDateTime loadedStamp;
    qint64 loadedSize = -1;
    std::vector<Key> keys;
};

Store& store() {
    static Store s;
    return s;
}

QString normPath(const QString& p) {
    QString t = p;
    while (t.startsWith(u'\\')) t.remove(0, 1);
    while (t.endsWith(u'\\')) t.chop(1);
    return t;
}

// Inverse of unquote. A raw line feed must not reach the file, because parse splits there and
// would see two broken lines. Character 0x1B is written as \x1b.
QString quote(const QString& s) {
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// Reads a quoted text at pos; returns false on a malformed one.
bool unquote(const QString& line, qsizetype& pos, QString& out) {
    // pos must point at the opening quote; on success it ends just past the closing one, where
    // parse looks for "=". After a failure out may hold part of the text.
    if (pos >= line.size() || line[pos] != u'"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"') return true;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'x': {
            if (pos + 2 > line.size()) return false;
            bool ok = false;
            const int v = line.mid(pos, 2).toInt(&ok, 16);
            if (!ok) return false;
            out += QChar(v);
            pos += 2;
            break;
        }
        default: out += e; break;
        }
    }
    return false;
}

// A line that cannot be read is skipped and the rest still loads. Skipped lines and comments are
// gone from the file after the next save, which writes only what the Store holds.
std::vector<Key> parse(const QString& text) {
    std::vector<Key> keys;
    Key* cur = nullptr;
    const auto lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = normPath(line.mid(1, line.size() - 2));
            // cur points into keys, which grows only in this branch, and is set again right after;
            // a pointer kept across push_back could dangle. A repeated key line adds to the key
            // already there.
            cur = nullptr;
            for (auto& k : keys)
                if (k.path.compare(path, Qt::CaseInsensitive) == 0) cur = &k;
            if (!cur) {
                keys.push_back(Key{path, {}});
                cur = &keys.back();
            }
            continue;
        }
        if (!cur) continue;
        qsizetype pos = 0;
        Entry e;
        if (!unquote(line, pos, e.name) || pos >= line.size() || line[pos] != u'=') continue;
        ++pos;
        const QString rest = line.mid(pos);
        if (rest.startsWith(QLatin1String("sz:"))) {
            qsizetype p = 3;
            if (!unquote(rest, p, e.text)) continue;
            e.type = Entry::Sz;
        } else if (rest.startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            const qlonglong n = rest.mid(6).toLongLong(&ok);
            // A number outside 32 bits drops the entry; 2147483648 is already one too many.
            if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) continue;
            e.type = Entry::Dword;
            e.number = qint32(n);
        } else {
            e.type = Entry::Other;
        }
        bool replaced = false;
        // A repeated name replaces the earlier value in place, so the last line wins.
        for (auto& old : cur->values)
            if (old.name.compare(e.name, Qt::CaseInsensitive) == 0) old = e, replaced = true;
        if (!replaced) cur->values.push_back(e);
    }
    return keys;
}

void load() {
    Store& s = store();
    const QString path = settingsFilePath();
    const QFileInfo fi(path);
    const QDateTime stamp = fi.exists() ? fi.lastModified() : QDateTime();
    const qint64 size = fi.exists() ? fi.size() : -1;
    // Nothing changed on disk since the last load or save, so memory is used as it is.
    if (s.loadedFrom == path && s.loadedStamp == stamp && s.loadedSize == size) return;
    s.keys.clear();
    s.loadedFrom = path;
    s.loadedStamp = stamp;
    s.loadedSize = size;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) s.keys = parse(QString::fromUtf8(f.readAll()));
}

void save() {
    Store& s = store();
    const QString path = settingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString out = QStringLiteral("# Qorbin settings\n");
    for (const auto& k : s.keys) {
        out += u'[' + k.path + QStringLiteral("]\n");
        for (const auto& e : k.values) {
            out += quote(e.name) + u'=';
            switch (e.type) {
            case Entry::Sz: out += QStringLiteral("sz:") + quote(e.text); break;
            case Entry::Dword: out += QStringLiteral("dword:") + QString::number(e.number); break;
            case Entry::Other: out += QStringLiteral("other:"); break;
            }
            out += u'\n';
        }
        out += u'\n';
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a write broken
    // off halfway leaves the old file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;  // a refused write changes nothing
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(out.toUtf8());
    if (!f.commit()) return;
    const QFileInfo fi(path);
    // Records this write, so the next load does not parse it again.
    s.loadedStamp = fi.lastModified();
    s.loadedSize = fi.size();
}

// The pointer holds until another key is added or load() parses again. With create false an
// unknown path gives null.
Key* findKey(const QString& path, bool create) {
    const QString p = normPath(path);
    for (auto& k : store().keys)
        if (k.path.compare(p, Qt::CaseInsensitive) == 0) return &k;
    if (!create) return nullptr;
    store().keys.push_back(Key{p, {}});
    return &store().keys.back();
}

void put(const QString& keyPath, const QString& valueName, Entry e) {
    // load() comes first: a reload after findKey would leave k dangling, and without one a change
    // made to the file by another program would be overwritten.
    load();
    Key* k = findKey(keyPath, true);
    e.name = valueName;
    for (auto& old : k->values)
        if (old.name.compare(valueName, Qt::CaseInsensitive) == 0) {
            // The spelling first stored stays: writing "PORT" over "Port" keeps "Port".
            e.name = old.name;
            old = e;
            save();
            return;
        }
    k->values.push_back(e);
    save();
}

// Number test of the typed write: surrounding blanks, sign, digits, point, exponent.
std::optional<double> numericValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toDouble();
    default: break;
    }
    const QString t = value.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);  // C locale: sign, digits, point, exponent
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}
}  // namespace

QString settingsFilePath() {
    // QORBIN_CONFIG_DIR wins, then Qt's place for settings, then a folder under home. A relative
    // folder is made absolute against the current one.
    QString dir = qEnvironmentVariable("QORBIN_CONFIG_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config/Qorbin");
    return QDir(dir).absoluteFilePath(QStringLiteral("settings.reg"));
}

RegValue ReadRegistryValue(const QString& keyPath, const QString& valueName) {
    load();
    const Key* k = findKey(keyPath, false);
    if (!k) return {};
    for (const auto& e : k->values) {
        if (e.name.compare(valueName, Qt::CaseInsensitive) != 0) continue;
        switch (e.type) {
        case Entry::Sz: {
            // Text ends at its first NUL character for the reader, while the file keeps the rest.
            const qsizetype nul = e.text.indexOf(QChar(0));
            return RegValue::text(nul < 0 ? e.text : e.text.left(nul));
        }
        case Entry::Dword: return RegValue::number(e.number);
        case Entry::Other: return {};
        }
    }
    return {};
}

void WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value) {
    Entry e;
    e.type = Entry::Sz;
    e.text = TrimBlanks(value);
    put(keyPath, valueName, e);
}

void WriteRegistryValue(const QString& keyPath, const QString& valueName, const QVariant& value) {
    // Text "0012" is stored as 12 and reads back as "12"; WriteRegistryString keeps the digits as
    // typed.
    if (const auto d = numericValue(value)) {
        Entry e;
        e.type = Entry::Dword;
        e.number = CLngChecked(*d);  // overflow throws 6 before anything is written
        put(keyPath, valueName, e);
        return;
    }
    WriteRegistryString(keyPath, valueName, value.toString());
}

// With profile "P" and section "S" the path is ConfigBaseKey\P\S; an empty part is left out
// together with its backslash.
QString configKeyPath(const QString& section) {
    QString p = QString::fromLatin1(ConfigBaseKey);
    if (!emul().profilename.isEmpty()) p += u'\\' + emul().profilename;
    if (!section.isEmpty()) p += u'\\' + section;
    return p;
}

RegValue ReadConfigValue(const QString& valueName, const QString& section) {
    return ReadRegistryValue(configKeyPath(section), valueName);
}

void WriteConfigValue(const QString& valueName, const QVariant& value, const QString& section) {
    WriteRegistryValue(configKeyPath(section), valueName, value);
}

void WriteConfigString(const QString& valueName, const QString& value, const QString& section) {
    WriteRegistryString(configKeyPath(section), valueName, value);
}

// A key counts as present when only a key below it is stored: "A\B" answers for "A". The added
// backslash keeps "AB" from doing so.
bool registryKeyExists(const QString& keyPath) {
    load();
    const QString p = normPath(keyPath);
    for (const auto& k : store().keys)
        if (k.path.compare(p, Qt::CaseInsensitive) == 0 ||
            k.path.startsWith(p + u'\\', Qt::CaseInsensitive))
            return true;
    return false;
}
