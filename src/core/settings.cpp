#include "core/settings.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>
#include <utility>
#include <vector>

// File format (UTF-8), one "[key path]" line per key, then its values, one a line:
//   "name"=sz:"text"        text with \\ \" \r \n \t \xNN escapes
//   "name"=dword:-12
//   "name"=other:           a value of another type (reads as "")
// In key paths "%" and control characters are written as %XX. Key paths and value
// names compare without case. The reader is one pass over the lines with hashed
// look-ups; lines it cannot read are skipped.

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

qint32 RegValue::toInt() const {
    if (kind == Kind::Number) return num;
    const double v = Val(txt);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return qint32(v);
}

bool RegValue::isOne() const {
    if (kind == Kind::Number) return num == 1;
    return kind == Kind::Text && IsNumeric(txt) && CDblChecked(txt) == 1.0;
}

namespace {
// A settings file larger than this is not read (and not overwritten).
constexpr qint64 maxSettingsFile = 8 * 1024 * 1024;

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

QString normPath(const QString& p) {
    qsizetype a = 0, b = p.size();
    while (a < b && p[a] == u'\\') ++a;
    while (b > a && p[b - 1] == u'\\') --b;
    return p.mid(a, b - a);
}

// Keys in file order, each with its values in file order; two hashes find a key by its
// case-folded path and a value by its key and case-folded name.
struct Tree {
    std::vector<Key> keys;
    QHash<QString, size_t> byPath;
    QHash<std::pair<size_t, QString>, size_t> byName;

    std::optional<size_t> findKey(const QString& path) const {
        const auto it = byPath.constFind(normPath(path).toCaseFolded());
        return it == byPath.cend() ? std::nullopt : std::optional<size_t>(*it);
    }
    size_t findOrAddKey(const QString& path) {
        const QString p = normPath(path);
        const QString folded = p.toCaseFolded();
        const auto it = byPath.constFind(folded);
        if (it != byPath.cend()) return *it;
        byPath.insert(folded, keys.size());
        keys.push_back(Key{p, {}});
        return keys.size() - 1;
    }
    const Entry* find(const QString& path, const QString& name) const {
        const auto key = findKey(path);
        if (!key) return nullptr;
        const auto it = byName.constFind({*key, name.toCaseFolded()});
        return it == byName.cend() ? nullptr : &keys[*key].values[*it];
    }
    // Replaces the value of that name (keeping its stored spelling) or adds it.
    void put(size_t key, Entry e) {
        std::vector<Entry>& values = keys[key].values;
        const auto it = byName.constFind({key, e.name.toCaseFolded()});
        if (it != byName.cend()) {
            e.name = values[*it].name;
            values[*it] = std::move(e);
            return;
        }
        byName.insert({key, e.name.toCaseFolded()}, values.size());
        values.push_back(std::move(e));
    }
};

bool isControl(char16_t u) { return u < 0x20 || u == 0x7F; }

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Two hex digits at pos, or -1.
int hexPair(QStringView s, qsizetype pos) {
    if (pos + 2 > s.size()) return -1;
    const int hi = hexValue(s[pos]), lo = hexValue(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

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
            if (isControl(c.unicode()))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// Reads a quoted text at pos; false on a malformed one.
bool unquote(QStringView line, qsizetype& pos, QString& out) {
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
            const int v = hexPair(line, pos);
            if (v < 0) return false;
            out += QChar(v);
            pos += 2;
            break;
        }
        default: out += e; break;
        }
    }
    return false;
}

QString encodePath(const QString& path) {
    QString out;
    for (QChar c : path) {
        if (c == u'%' || isControl(c.unicode()))
            out += u'%' + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

QString decodePath(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int v = text[i] == u'%' ? hexPair(text, i + 1) : -1;
        if (v < 0) {
            out += text[i];
            continue;
        }
        out += QChar(v);
        i += 2;
    }
    return out;
}

// One value line ("name"=type:data) into e; false when it cannot be read.
bool parseValueLine(QStringView line, Entry& e) {
    qsizetype pos = 0;
    if (!unquote(line, pos, e.name) || pos >= line.size() || line[pos] != u'=') return false;
    const QStringView rest = line.mid(pos + 1);
    if (rest.startsWith(u"sz:")) {
        qsizetype p = 3;
        e.type = Entry::Sz;
        return unquote(rest, p, e.text);
    }
    if (rest.startsWith(u"dword:")) {
        bool ok = false;
        const qlonglong n = rest.mid(6).toLongLong(&ok);
        if (!ok || n < -2147483648LL || n > 2147483647LL) return false;
        e.type = Entry::Dword;
        e.number = qint32(n);
        return true;
    }
    e.type = Entry::Other;
    return true;
}

Tree parse(const QByteArray& bytes) {
    Tree tree;
    const QString text = QString::fromUtf8(bytes);
    std::optional<size_t> cur;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            cur = tree.findOrAddKey(decodePath(line.mid(1, line.size() - 2)));
            continue;
        }
        Entry e;
        if (cur && parseValueLine(line, e)) tree.put(*cur, std::move(e));
    }
    return tree;
}

QByteArray serialize(const Tree& tree) {
    QString out = QStringLiteral("# Qorbin settings\n");
    for (const auto& k : tree.keys) {
        out += u'[' + encodePath(k.path) + QStringLiteral("]\n");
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
    return out.toUtf8();
}

// The tree in the file. False when a file is there but cannot be read whole (too
// large, no right to read it); a missing file is an empty tree.
bool load(Tree& tree) {
    const QString path = settingsFilePath();
    QFile f(path);
    if (!f.exists()) return true;
    if (f.size() > maxSettingsFile || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(maxSettingsFile + 1);
    if (bytes.size() > maxSettingsFile) return false;
    tree = parse(bytes);
    return true;
}

struct PendingWrite {
    QString keyPath;
    Entry entry;
};

// Writes kept while a SettingsBatch is alive.
struct Batch {
    int depth = 0;
    std::vector<PendingWrite> writes;
};

Batch& batch() {
    static Batch b;
    return b;
}

// The tree in the file with the kept writes applied.
bool loadCurrent(Tree& tree) {
    if (!load(tree)) return false;
    for (const auto& w : batch().writes) tree.put(tree.findOrAddKey(w.keyPath), w.entry);
    return true;
}

// Read, change, write back under a lock. A write that cannot be made changes nothing
// and is not reported, as the registry's refused writes are not.
void commit(const std::vector<PendingWrite>& writes) {
    const QString path = settingsFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) return;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) return;
    Tree tree;
    if (!load(tree)) return;
    for (const auto& w : writes) tree.put(tree.findOrAddKey(w.keyPath), w.entry);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(serialize(tree));
    f.commit();
}

void update(const QString& keyPath, Entry e) {
    if (batch().depth > 0) {
        batch().writes.push_back(PendingWrite{keyPath, std::move(e)});
        return;
    }
    commit({PendingWrite{keyPath, std::move(e)}});
}

RegValue valueOf(const Tree& tree, const QString& keyPath, const QString& valueName) {
    const Entry* e = tree.find(keyPath, valueName);
    if (!e) return {};
    switch (e->type) {
    case Entry::Sz: {
        // Text ends at an embedded NUL.
        const qsizetype nul = e->text.indexOf(QChar(0));
        return RegValue::text(nul < 0 ? e->text : e->text.left(nul));
    }
    case Entry::Dword: return RegValue::number(e->number);
    case Entry::Other: break;
    }
    return {};
}

// The typed write's number test: numbers, true/false (-1/0), and text that reads as a
// decimal number once surrounding blanks are ignored. Rounded half to even; a value
// outside the 32-bit range throws AppError 6.
std::optional<qint32> typedNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return CLngChecked(value.toDouble());
    default: break;
    }
    const QString t = value.toString();
    if (!IsNumeric(t)) return std::nullopt;
    return CLngChecked(CDblChecked(t));
}
}  // namespace

QString settingsFilePath() {
    QString dir = qEnvironmentVariable("QORBIN_CONFIG_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config/Qorbin");
    return QDir(dir).absoluteFilePath(QStringLiteral("settings.reg"));
}

RegValue readSettingsText(const QByteArray& fileText, const QString& keyPath, const QString& valueName) {
    return valueOf(parse(fileText.left(maxSettingsFile)), keyPath, valueName);
}

SettingsBatch::SettingsBatch() { ++batch().depth; }

SettingsBatch::~SettingsBatch() {
    if (--batch().depth > 0) return;
    std::vector<PendingWrite> writes;
    writes.swap(batch().writes);
    if (!writes.empty()) commit(writes);
}

RegValue ReadRegistryValue(const QString& keyPath, const QString& valueName) {
    Tree tree;
    if (!loadCurrent(tree)) return {};
    return valueOf(tree, keyPath, valueName);
}

void WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value) {
    Entry e;
    e.name = valueName;
    e.type = Entry::Sz;
    e.text = TrimBlanks(value);
    update(keyPath, std::move(e));
}

void WriteRegistryValue(const QString& keyPath, const QString& valueName, const QVariant& value) {
    // The type is decided (and an overflow raised) before anything is touched.
    const std::optional<qint32> n = typedNumber(value);
    if (!n) {
        WriteRegistryString(keyPath, valueName, value.toString());
        return;
    }
    Entry e;
    e.name = valueName;
    e.type = Entry::Dword;
    e.number = *n;
    update(keyPath, std::move(e));
}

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

bool registryKeyExists(const QString& keyPath) {
    Tree tree;
    if (!loadCurrent(tree)) return false;
    const QString p = normPath(keyPath);
    for (const auto& k : tree.keys)
        if (k.path.compare(p, Qt::CaseInsensitive) == 0 || k.path.startsWith(p + u'\\', Qt::CaseInsensitive))
            return true;
    return false;
}
