#pragma once
// The settings store: the registry tree "SOFTWARE\Brightwell\Kez for Windows" kept as
// one file in the user's configuration folder (QORBIN_CONFIG_DIR overrides it).
// Registry rules kept: key and value names compare without case, values are text or
// 32-bit numbers, a missing value reads as "", reads create nothing.
#include <QString>
#include <QVariant>
#include <optional>

// One stored value: empty (missing), text or a 32-bit number.
class RegValue {
public:
    RegValue() = default;
    static RegValue text(QString t);
    static RegValue number(qint32 n);

    bool isEmpty() const;          // missing, or text ""
    bool isNumber() const { return kind == Kind::Number; }
    bool isText() const { return kind == Kind::Text; }
    QString toString() const;      // numbers as decimal text, missing as ""
    qint32 toInt() const;          // numbers as they are, text through Val
    // A flag counts as set when its value, text or number, equals 1.
    bool isOne() const;
    bool operator==(const RegValue& o) const = default;

private:
    enum class Kind { Missing, Text, Number } kind = Kind::Missing;
    QString txt;
    qint32 num = 0;
};

inline constexpr const char* ConfigBaseKey = "SOFTWARE\\Brightwell\\Kez for Windows";

// The file that holds the tree.
QString settingsFilePath();

// Any key path (backslash separated).
RegValue ReadRegistryValue(const QString& keyPath, const QString& valueName);
void WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value);
// Numbers (and text that reads as a number, true/false) become 32-bit numbers, rounded
// half to even; out of range throws AppError 6. Anything else is written as text.
void WriteRegistryValue(const QString& keyPath, const QString& valueName, const QVariant& value);

// The program's own key, the current profilename and an optional section.
QString configKeyPath(const QString& section = {});
RegValue ReadConfigValue(const QString& valueName, const QString& section = {});
void WriteConfigValue(const QString& valueName, const QVariant& value, const QString& section = {});
void WriteConfigString(const QString& valueName, const QString& value, const QString& section = {});

// Groups writes (SaveConfig writes the whole tree at once): while one is alive, writes
// are kept and reads see them; when the outermost one ends they go to the file in one
// write. Without it every write reads and writes the file.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
};

// True when any value or key exists below the given key path.
bool registryKeyExists(const QString& keyPath);

// The reader on the text of a settings file, as ReadRegistryValue reads the file (for
// checking the reader on any bytes). Never fails: what it cannot read reads as "".
RegValue readSettingsText(const QByteArray& fileText, const QString& keyPath, const QString& valueName);
