// The settings store: one file under QORBIN_CONFIG_DIR with the registry's rules.
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// Checks how configuration values are typed, addressed, written to the settings file and read
// back. Most tests write through WriteConfigValue and read through ReadConfigValue, while
// ReadRegistryValue reaches the same data by its full key path and readSettingsText parses given
// bytes without the store. The profile name in emul() is shared state that selects the key at the
// moment of each call, so tests set it before a call and clear it to get back to the base key. To
// see or plant the raw text, they go around the store and open the file themselves.
class Settings : public QorbinTest {
protected:
    QString file() const { return settingsFilePath(); }
    void writeFile(const QByteArray& bytes) {
        // Opening for writing does not create folders, so the config folder must exist. The bytes
        // are on disk once f goes out of scope, before the test's next read.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(Settings, LivesInTheConfigFolderGivenByTheEnvironment) {
    EXPECT_EQ(QFileInfo(file()).absolutePath(), QDir(configDir()).absolutePath());
}

TEST_F(Settings, ValueNamesAndKeyPathsCompareWithoutCase) {
    WriteConfigValue(QStringLiteral("HostPort"), 23);
    WriteConfigValue(QStringLiteral("Hostport"), 992);  // the same value
    // The second write replaces the number but not the stored name, so 992 is found under any
    // spelling.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("HOSTPORT")), RegValue::number(992));
    EXPECT_EQ(ReadRegistryValue(QStringLiteral("software\\BRIGHTWELL\\kez for windows"), QStringLiteral("hostport")),
              RegValue::number(992));
    // One value in the file, under the spelling first written.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The equals sign limits the count to entries, leaving out the same text inside a value.
    EXPECT_EQ(all.count("\"HostPort\"="), 1);
    EXPECT_FALSE(all.contains("\"Hostport\""));
}

TEST_F(Settings, ProfileAndSectionComposeTheKeyPath) {
    // The same name is written under four keys, so a wrongly composed path shows up as another
    // key's text. The profile comes before the section: base, then P1, then terminaldim.
    WriteConfigValue(QStringLiteral("v"), QStringLiteral("base"));
    WriteConfigValue(QStringLiteral("v"), QStringLiteral("sect"), QStringLiteral("terminaldim"));
    emul().profilename = QStringLiteral("P1");
    WriteConfigValue(QStringLiteral("v"), QStringLiteral("prof"));
    WriteConfigValue(QStringLiteral("v"), QStringLiteral("profsect"), QStringLiteral("terminaldim"));
    EXPECT_EQ(configKeyPath(QStringLiteral("terminaldim")),
              QStringLiteral("SOFTWARE\\Brightwell\\Kez for Windows\\P1\\terminaldim"));

    const QString base = QString::fromLatin1(ConfigBaseKey);
    const struct {
        QString key;
        QString value;
    } where[] = {
        {base, QStringLiteral("base")},
        {base + QStringLiteral("\\terminaldim"), QStringLiteral("sect")},
        {base + QStringLiteral("\\P1"), QStringLiteral("prof")},
        {base + QStringLiteral("\\p1\\TERMINALDIM"), QStringLiteral("profsect")},
    };
    // These reads give the full path, so the profile P1 that is still set plays no part in them.
    for (const auto& w : where)
        EXPECT_EQ(ReadRegistryValue(w.key, QStringLiteral("v")).toString(), w.value) << w.key.toStdString();

    // The profile is taken at each call; a profile holding "\" names a nested key.
    emul().profilename = QStringLiteral("A\\B");
    WriteConfigValue(QStringLiteral("v"), QStringLiteral("nested"));
    EXPECT_EQ(ReadRegistryValue(base + QStringLiteral("\\A\\B"), QStringLiteral("v")).toString(), QStringLiteral("nested"));
    // No value was written directly under A. It exists because a key below it does.
    EXPECT_TRUE(registryKeyExists(base + QStringLiteral("\\a")));
    EXPECT_FALSE(registryKeyExists(base + QStringLiteral("\\A\\B\\C")));
}

TEST_F(Settings, TypedWriteRoundsHalfToEvenAndReadsBackItsType) {
    // Numbers and text that parses as a number are rounded to whole numbers, with halves going to
    // the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4 and -2.5 gives -2. A boolean true
    // is stored as -1, but the word "True" stays text. "1e999" is too large even for a double and
    // is kept as text, unlike "1e10", which is a number and overflows in the test further down.
    const struct {
        QVariant written;
        RegValue read;
    } cases[] = {
        {QStringLiteral("12"), RegValue::number(12)},
        {QStringLiteral("007"), RegValue::number(7)},
        {QStringLiteral("1.5"), RegValue::number(2)},
        {QStringLiteral("2.5"), RegValue::number(2)},
        {2.5, RegValue::number(2)},
        {3.5, RegValue::number(4)},
        {9.75, RegValue::number(10)},
        {-2.5, RegValue::number(-2)},
        {QStringLiteral("  -12  "), RegValue::number(-12)},
        {QStringLiteral("1e3"), RegValue::number(1000)},
        {QStringLiteral(".5"), RegValue::number(0)},
        {true, RegValue::number(-1)},
        {false, RegValue::number(0)},
        {2147483647, RegValue::number(2147483647)},
        {QStringLiteral("-2147483648"), RegValue::number(std::numeric_limits<qint32>::min())},
        {QStringLiteral("  Lucida Console  "), RegValue::text(QStringLiteral("Lucida Console"))},
        {QStringLiteral("True"), RegValue::text(QStringLiteral("True"))},
        {QStringLiteral("12abc"), RegValue::text(QStringLiteral("12abc"))},
        {QStringLiteral("1,000"), RegValue::text(QStringLiteral("1,000"))},
        {QStringLiteral("inf"), RegValue::text(QStringLiteral("inf"))},
        {QStringLiteral("1e999"), RegValue::text(QStringLiteral("1e999"))},
        {QStringLiteral("tab\there"), RegValue::text(QStringLiteral("tab\there"))},
        {QStringLiteral(""), RegValue::text(QString())},
    };
    // After the loop, i - 1 is the number of the last case. The check below relies on that being
    // the empty text, so that row has to stay last.
    int i = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("v%1").arg(i++);
        WriteConfigValue(name, c.written);
        const RegValue got = ReadConfigValue(name);
        // The message names the type because the number 12 and the text "12" print alike.
        EXPECT_EQ(got, c.read) << c.written.toString().toStdString() << " read back as "
                               << got.toString().toStdString() << (got.isNumber() ? " (number)" : " (text)");
    }
    // Empty text reads like a missing value.
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("v%1").arg(i - 1)).isEmpty());
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("nothing")).isEmpty());
    EXPECT_EQ(ReadConfigValue(QStringLiteral("nothing")).toString(), QString());
}

TEST_F(Settings, StringWriteKeepsNumericLookingTextAsText) {
    // Blanks around the text are still trimmed, but it is not converted: a typed write of the same
    // text would store the number 7 and lose a password's leading zeros.
    WriteConfigString(QStringLiteral("ODBCPassword"), QStringLiteral("  007  "));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("odbcpassword")), RegValue::text(QStringLiteral("007")));
}

TEST_F(Settings, OverflowFailsWithSixAndWritesNothing) {
    // The first two values lie one step outside the 32-bit range. 2147483647.5 is there for the
    // rounding: it goes to the even neighbour 2147483648, so it must be refused although its whole
    // part would fit.
    for (const QVariant& v : {QVariant(QStringLiteral("2147483648")), QVariant(-2147483649.0), QVariant(2147483647.5),
                              QVariant(QStringLiteral("1e10"))}) {
        try {
            WriteConfigValue(QStringLiteral("big"), v);
            ADD_FAILURE() << "no overflow for " << v.toString().toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.description, QStringLiteral("Overflow"));
        }
    }
    // Nothing was written before the loop, so even an empty file would mean that a refused write
    // had touched the disk.
    EXPECT_FALSE(QFileInfo::exists(file()));

    WriteConfigValue(QStringLiteral("big"), 5);
    // A refused write also leaves an existing value alone, here the 5.
    EXPECT_THROW(WriteConfigValue(QStringLiteral("big"), QStringLiteral("99999999999")), AppError);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("big")), RegValue::number(5));
}

TEST_F(Settings, ReadsCreateNothing) {
    // With the folder gone, a read that creates a folder or file on the way is noticed. The write
    // further down has to make the folder again.
    QDir(configDir()).removeRecursively();
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("HOSTNAME")).isEmpty());
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("fontname"), QStringLiteral("terminalnormal")).isEmpty());
    EXPECT_FALSE(registryKeyExists(QString::fromLatin1(ConfigBaseKey)));
    EXPECT_FALSE(QFileInfo::exists(configDir()));

    WriteConfigValue(QStringLiteral("x"), 1);
    const QByteArray before = [&] {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // "x" exists under the base key only. Reading it with a profile and section that do not exist
    // gives nothing, so there is no fall-back to the base key, and the missing keys are not
    // created.
    emul().profilename = QStringLiteral("Missing");
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("x"), QStringLiteral("terminaldim")).isEmpty());
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(registryKeyExists(configKeyPath()));
}

TEST_F(Settings, TextsSurviveTheFileWhateverTheyHold) {
    // Holds the characters the file format itself uses, such as quotes, backslashes, brackets and
    // line ends, along with a control character and letters outside ASCII. Any one left unescaped
    // could end the value or its line early.
    const QString odd = QStringLiteral("q\"uote\\ back\r\nline\ttab \x01 \u00e9\u20ac [x] % ]");
    WriteConfigValue(QStringLiteral("odd"), odd);
    WriteConfigValue(QString(), QStringLiteral("default value"));  // the key's unnamed value
    // The profile becomes part of the key's header line, where "]" or a line break would end it.
    // The "%20" must come back as those three characters, not as a blank.
    emul().profilename = QStringLiteral("we]ird%20\nprofile");
    WriteConfigValue(QStringLiteral("p"), 3);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("p")), RegValue::number(3));
    emul().profilename.clear();
    EXPECT_EQ(ReadConfigValue(QStringLiteral("odd")).toString(), odd);
    EXPECT_EQ(ReadConfigValue(QString()).toString(), QStringLiteral("default value"));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("p")).isEmpty());
}

TEST_F(Settings, ForeignValuesReadAsTheRegistryReadsThem) {
    // Written by hand to hold what the store's own writes above do not produce. Text ends at an
    // embedded zero character, so "cut" reads as "before". The kinds "other" and "binary" read as
    // missing. 4294967296 is one more than 32 bits can hold and reads as missing too. Of two
    // entries whose names differ only in case, the later one counts.
    writeFile(
        "[SOFTWARE\\Brightwell\\Kez for Windows]\n"
        "\"cut\"=sz:\"before\\x00after\"\n"
        "\"expand\"=other:\n"
        "\"raw\"=binary:0102\n"
        "\"num\"=dword:-12\n"
        "\"toolarge\"=dword:4294967296\n"
        "\"twice\"=sz:\"first\"\n"
        "\"TWICE\"=sz:\"second\"\n");
    EXPECT_EQ(ReadConfigValue(QStringLiteral("cut")), RegValue::text(QStringLiteral("before")));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("expand")).isEmpty());
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("raw")).isEmpty());
    EXPECT_EQ(ReadConfigValue(QStringLiteral("num")), RegValue::number(-12));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("toolarge")).isEmpty());
    EXPECT_EQ(ReadConfigValue(QStringLiteral("twice")).toString(), QStringLiteral("second"));

    // A write keeps the values it does not touch.
    WriteConfigValue(QStringLiteral("added"), 1);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("num")), RegValue::number(-12));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("cut")), RegValue::text(QStringLiteral("before")));
}

TEST_F(Settings, ABatchWritesOnceWhenTheOutermostEnds) {
    // Puts a file on disk before the batch, so that the file can be opened inside it and shown to
    // lack the new value.
    WriteConfigValue(QStringLiteral("before"), 1);
    {
        SettingsBatch outer;
        WriteConfigValue(QStringLiteral("a"), QStringLiteral("x"));
        {
            SettingsBatch inner;
            // The same value as "a" above, so the batch must end up with one entry holding the
            // number 2, not the text "x".
            WriteConfigValue(QStringLiteral("A"), 2);
            WriteConfigValue(QStringLiteral("b"), 3, QStringLiteral("terminaldim"));
        }
        EXPECT_EQ(ReadConfigValue(QStringLiteral("a")), RegValue::number(2));  // reads see kept writes
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The inner batch has already ended here, so its end alone must not have written anything.
        EXPECT_FALSE(f.readAll().contains("\"a\""));  // not yet in the file
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // Written twice under two spellings, yet stored once, under the first.
    EXPECT_EQ(all.count("\"a\"="), 1);
    EXPECT_EQ(ReadConfigValue(QStringLiteral("a")), RegValue::number(2));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("b"), QStringLiteral("terminaldim")), RegValue::number(3));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("before")), RegValue::number(1));
}

TEST_F(Settings, FlagsCountAsSetWhenTheyEqualOne) {
    // Text is compared by its numeric value, so " 1.0" counts, while "1x" is no number and does
    // not. A flag written as the boolean true is stored as -1 and would not count as set.
    EXPECT_TRUE(RegValue::number(1).isOne());
    EXPECT_TRUE(RegValue::text(QStringLiteral("1")).isOne());
    EXPECT_TRUE(RegValue::text(QStringLiteral(" 1.0")).isOne());
    EXPECT_FALSE(RegValue::text(QStringLiteral("1x")).isOne());
    EXPECT_FALSE(RegValue::number(-1).isOne());
    EXPECT_FALSE(RegValue().isOne());
}

TEST_F(Settings, GarbledFilesReadAsMissingValuesWithoutFailing) {
    // Broken headers, unfinished quotes, bad escapes and bad numbers. The long runs of "[" and of
    // quotes would show up a parser that recurses or rescans at each one. The last sample is given
    // its length of 20 because it contains zero bytes, at which a plain string would be cut off.
    const QByteArray samples[] = {
        "",
        "[",
        "]",
        "[]\n\"\"=sz:\"x\"",
        "\"orphan\"=sz:\"no key\"\n",
        "[k]\n\"unterminated=sz:\"x\n\"v\"=sz:\"unterminated\n\"w\"=sz:\"\\x4\"\n\"y\"=sz:\"\\xZZ\"\n",
        "[k]\n\"n\"=dword:\n\"m\"=dword:12abc\n\"o\"=dword:-\n\"\\",
        QByteArray(1000, '['),
        QByteArray("[k]\n") + QByteArray(100000, '"'),
        QByteArray("\xff\xfe\x00\x01[k]\x00\n\"a\"=sz:\"\xc3\x28\"", 20),
    };
    // A damaged entry must read as missing, not as the part that could still be parsed: "v" lacks
    // its closing quote in one sample, and "y" has an escape that is not hexadecimal.
    for (const QByteArray& s : samples) {
        EXPECT_TRUE(readSettingsText(s, QStringLiteral("k"), QStringLiteral("v")).isEmpty());
        EXPECT_TRUE(readSettingsText(s, QStringLiteral("k"), QStringLiteral("y")).isEmpty());
    }
    // The counterpart from the same list: an empty key with an empty value name is well formed and
    // must be found.
    EXPECT_EQ(readSettingsText("[]\n\"\"=sz:\"x\"", QString(), QString()).toString(), QStringLiteral("x"));

    // Random bytes and many keys: read in one pass, nothing thrown.
    QRandomGenerator rng(42);
    QByteArray noise;
    for (int i = 0; i < 200000; ++i) noise.append(char(rng.bounded(256)));
    EXPECT_NO_THROW(readSettingsText(noise, QStringLiteral("k"), QStringLiteral("v")));
    QByteArray manyKeys;
    for (int i = 0; i < 20000; ++i) manyKeys += "[key" + QByteArray::number(i) + "]\n\"v\"=dword:" + QByteArray::number(i) + "\n";
    // Asks for the last of the 20000 keys, in another case, so the text has to be read to its end.
    EXPECT_EQ(readSettingsText(manyKeys, QStringLiteral("KEY19999"), QStringLiteral("V")), RegValue::number(19999));

    // The store on such a file.
    writeFile(noise);
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("HOSTNAME")).isEmpty());
}

// A file too large to be a settings file is neither read nor overwritten.
TEST_F(Settings, AnOversizedFileIsLeftAlone) {
    // The first two lines are valid and would give 1. The empty read below therefore shows that
    // the file was refused for its size, not for its content.
    const QByteArray huge = "[SOFTWARE\\Brightwell\\Kez for Windows]\n\"v\"=dword:1\n" + QByteArray(9 * 1024 * 1024, '#');
    writeFile(huge);
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("v")).isEmpty());
    // The write is dropped without an exception, since adding "w" would mean replacing a file
    // whose content was not read.
    WriteConfigValue(QStringLiteral("w"), 2);
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of nine megabytes.
    EXPECT_TRUE(f.readAll() == huge);
}
