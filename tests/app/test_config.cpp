// The settings catalogue: what SaveConfig writes (order, types, conditional rows), the
// write check, the defaults of a fresh machine, and LoadConfig's terminal styles.
#include "app/config.h"
#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/settings.h"
#include "link/kezlogin.h"
#include "link/quicklogin.h"
#include "platform/commandbars/commandbars.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// One value of the settings file as it lies there: its key, name and stored type.
struct Stored {
    QString key;
    QString name;
    QString type;  // "sz" or "dword"
};

// The settings file read back in its own order (values of a key in the order of their
// first write).
std::vector<Stored> readBack() {
    // A file that cannot be opened gives an empty list, so a test that expects rows fails on the
    // comparison.
    std::vector<Stored> out;
    QFile f(settingsFilePath());
    if (!f.open(QIODevice::ReadOnly)) return out;
    // Only the name and the type tag are captured. A name holding a quote or a backslash does not
    // match, and its line is passed over.
    static const QRegularExpression value(QStringLiteral("^\"([^\"\\\\]*)\"=(sz|dword|other):"));
    QString key;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // A bracketed line sets the key for the value lines after it, up to the next such line.
        if (line.startsWith(u'[') && line.endsWith(u']')) key = line.mid(1, line.size() - 2);
        else if (const auto m = value.match(line); m.hasMatch()) out.push_back({key, m.captured(1), m.captured(2)});
    }
    return out;
}

const QString baseKey = QStringLiteral("SOFTWARE\\Brightwell\\Kez for Windows");

// Gives each test fresh login, quick login and settings windows. These are reached through free
// functions and not owned by the fixture, so a box ticked in one test would still be ticked in the
// next if they were not unloaded on both sides.
class ConfigTest : public QorbinTest {
protected:
    void SetUp() override {
        QorbinTest::SetUp();
        unloadKezLogin();
        unloadQuickLogin();
        unloadYarSettings();
    }
    void TearDown() override {
        unloadKezLogin();
        unloadQuickLogin();
        unloadYarSettings();
        QorbinTest::TearDown();
    }
    // Value names of one key in file order.
    static QStringList names(const QString& key) {
        // The key must match exactly, so the values of a subkey such as terminaldim never mix with
        // those of the base key.
        QStringList out;
        for (const auto& v : readBack())
            if (v.key == key) out << v.name;
        return out;
    }
};

const QStringList styleValues = {"fontname", "fontsize", "fontbold", "fontitalic", "forecolor", "backcolor"};

// Lists the writes as a raw sequence, repeats included: "Hostname" comes twice, and the style
// names come four times although they belong to the subkeys. firstWrites turns this into what the
// base key shows in the file.
QStringList expectedRows(bool saveUser, bool remembered, bool frame) {
    QStringList rows{"Hostname"};
    for (int i = 0; i < 4; ++i) rows << styleValues;
    rows << "ShowTopMenu" << "ShowMenuPane" << "DashDefault" << "versionstartup" << "mousepointer"
         << "sendkeepalives" << "Login";
    if (saveUser) rows << "username" << "encrypted" << "password";
    rows << "showlogin";
    // The same three names as for saveUser. With both flags set they were already written before
    // "showlogin" and keep that place; with only this one they follow it.
    if (remembered) rows << "username" << "encrypted" << "password";
    rows << "spellcheck" << "spellcapitals" << "textdisplay" << "numberdisplay" << "ColorTheme" << "showtaskpane"
         << "showchartpane" << "showkeypane" << "showfindpane" << "showhistorypane" << "showshortpane"
         << "menudefault" << "kezdefault" << "ChangeCursor" << "ToolBars" << "useloginuser" << "useloginoper"
         << "HostProtocol" << "Hostname" << "Hostport" << "Account" << "Operator" << "encryptedoper"
         << "OperatorPass" << "ODBCUser" << "encryptedodbc" << "ODBCPassword" << "UniDKPath";
    if (frame) rows << "windowstate";
    rows << "DocPath" << "UpgradePath" << "SignaturePath" << "DebuggingMode";
    if (frame) rows << "WINDOWTOP" << "WINDOWLEFT" << "WINDOWWIDTH" << "WINDOWHEIGHT";
    rows << "TERMROWS" << "SkinPath";
    return rows;
}

// The rows of the base key in the order of their first write.
QStringList firstWrites(const QStringList& rows) {
    // A value written again keeps its first position, so later repeats are dropped. Style names
    // are dropped altogether because they are stored under the four terminal subkeys, which the
    // test compares separately.
    QStringList out;
    for (const QString& r : rows)
        if (!styleValues.contains(r) && !out.contains(r)) out << r;
    return out;
}

TEST_F(ConfigTest, SaveConfigWritesEveryRowInOrderWithConditionalRows) {
    struct Case {
        const char* what;
        bool saveUser;
        bool remembered;
        bool frame;
    };
    for (const Case& c : {Case{"plain", false, false, false}, Case{"saveuser", true, false, false},
                          Case{"remember me", false, true, false}, Case{"both and a frame", true, true, true}}) {
        SCOPED_TRACE(c.what);
        // Without this, rows left by the previous case would keep their places and conditional
        // rows of that case would still be there, so the order would not be that of this save.
        QFile::remove(settingsFilePath());
        kezLogin().saveuser->setChecked(c.saveUser);
        std::unique_ptr<QMainWindow> kez;
        if (c.frame) {
            // SaveConfig is given no window, so the object name is what marks this one as the
            // frame. It is destroyed at the end of each pass, which keeps the window rows out of
            // cases without a frame.
            kez = std::make_unique<QMainWindow>();
            kez->setObjectName(QStringLiteral("Kez"));
            kez->setGeometry(30, 40, 640, 480);
        }
        quickLogin().Remember->setChecked(c.remembered);
        quickLogin().setVisible(c.remembered);
        SaveConfig();
        // Hidden straight after the save so that the visible window does not carry over into the
        // checks or the next case.
        quickLogin().hide();
        EXPECT_EQ(names(baseKey), firstWrites(expectedRows(c.saveUser, c.remembered, c.frame)));
        for (const char* section : {"terminalnormal", "terminaldim", "terminalunder", "terminalreverse"})
            EXPECT_EQ(names(baseKey + u'\\' + QLatin1String(section)), styleValues) << section;
    }
}

TEST_F(ConfigTest, SaveConfigTypesAndTextSettingsKeepLeadingZeros) {
    KezLogin& l = kezLogin();
    yarsettings& ys = yarSettings();
    l.saveuser->setChecked(true);
    // This is the source of the "username" row, not a text box, and the row is written here
    // because saveuser is ticked.
    emul().hostuser = QStringLiteral("0042");
    l.txthostname->setText(QStringLiteral("  host1 "));
    l.txthostport->setText(QStringLiteral("2323"));
    l.txtaccount->setText(QStringLiteral("00123"));
    l.txtoperatorcode->setText(QStringLiteral("007"));
    l.odbcusername->setText(QStringLiteral("99999999999"));  // beyond a 32-bit number
    l.autologinunix->setChecked(true);
    l.Showlogin->setChecked(true);
    // A choice among several boxes is stored as one number: histdefault gives menudefault 3,
    // keydefault gives kezdefault 2 and themewhite gives ColorTheme 3.
    ys.histdefault->setChecked(true);
    ys.keydefault->setChecked(true);
    ys.themewhite->setChecked(true);
    ys.taskpane->setChecked(true);
    emul().hostprotocol = QStringLiteral("SSH");
    emul().termrows = 30;
    // Index 1 is the dim style, read back below from the terminaldim subkey.
    QFont f = ys.termset[1]->font();
    f.setPointSizeF(9.75);
    f.setBold(true);
    ys.termset[1]->setFont(f);

    SaveConfig();  // no "Write Permissions" message: the host name is compared trimmed

    // The expected values carry their type as well as their content. Account "00123" must come
    // back as text, since a number would lose the zeros, while the port is stored as a number.
    const auto text = [&](const char* n) { return RegValue::text(QLatin1String(n)); };
    const struct {
        const char* name;
        RegValue value;
    } expected[] = {
        {"Hostname", text("host1")},         {"Hostport", RegValue::number(2323)}, {"Account", text("00123")},
        {"Operator", text("007")},           {"ODBCUser", text("99999999999")},    {"username", text("0042")},
        {"Login", text("UNIX")},             {"showlogin", RegValue::number(1)},   {"menudefault", RegValue::number(3)},
        {"kezdefault", RegValue::number(2)}, {"ColorTheme", RegValue::number(3)},  {"showtaskpane", RegValue::number(1)},
        {"showkeypane", RegValue::number(0)}, {"HostProtocol", text("SSH")},       {"TERMROWS", RegValue::number(30)},
        {"encryptedodbc", RegValue::number(0)}, {"ODBCPassword", text("")},
    };
    for (const auto& e : expected) EXPECT_EQ(ReadConfigValue(QLatin1String(e.name)), e.value) << e.name;
    // The dim style: the size as a whole number (9.75 -> 10), bold as text.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("fontsize"), QStringLiteral("terminaldim")), RegValue::number(10));
    EXPECT_EQ(ReadConfigValue(QStringLiteral("fontbold"), QStringLiteral("terminaldim")), text("True"));
    // Red and green at 255 with no blue make 255 + 255 * 256 = 65535.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("forecolor"), QStringLiteral("terminaldim")),
              RegValue::number(0x00FFFF));  // yellow: red in the low byte
}

TEST_F(ConfigTest, CommandRowsFollowTheCheckMarksOfTheCommandBar) {
    QWidget dataform;
    CommandBars bars(&dataform, QStringLiteral("FKEYBAR"));
    bars.add(QStringLiteral("Function Keys"), BarTop);  // the options live on the third bar
    bars.add(QStringLiteral("Shifted"), BarTop);
    CommandBar* bar = bars.add(QStringLiteral("Options"), BarTop);
    // The first, fourth and seventh controls are checked, and the same positions in the expected
    // list below are the ones that are not 0.
    for (int id : {1093, 1087, 1067, 1079, 1075, 1076, 1077, 1078})
        bar->addControl(BarControlType::Button, id, QString::number(id))->setChecked(id == 1093 || id == 1079 || id == 1077);
    // The keep-alive row stores this interval in place of a plain 1 when its control is checked.
    emul().keepalive = 45000;
    SaveConfig();
    const struct {
        const char* name;
        int value;
    } expected[] = {{"DashDefault", 1}, {"versionstartup", 0}, {"mousepointer", 0}, {"sendkeepalives", 45000},
                    {"spellcheck", 0},  {"spellcapitals", 0},  {"textdisplay", 1},  {"numberdisplay", 0}};
    for (const auto& e : expected)
        EXPECT_EQ(ReadConfigValue(QLatin1String(e.name)), RegValue::number(e.value)) << e.name;

    bars.findControl(std::nullopt, 1079)->setChecked(false);  // keep-alives off: 0
    SaveConfig();
    // The row was listed as "sendkeepalives" and is found under this spelling too: names are
    // looked up without regard to case.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("SendKeepAlives")), RegValue::number(0));
}

TEST_F(ConfigTest, WriteCheckReportsAStoreThatCannotBeWrittenAndGoesOn) {
    // The settings folder's place is taken by a file: nothing can be written.
    const QString blocked = tmp->filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Set after the fixture's own set-up, so the test relies on the variable being read again when
    // the save runs.
    qputenv("QORBIN_CONFIG_DIR", blocked.toLocal8Bit());
    // The write check compares the host name with what reads back. The box needs some text,
    // because an empty one would equal the empty value that a failed write leaves.
    kezLogin().txthostname->setText(QStringLiteral("host1"));
    prompts.expectMsg(QStringLiteral("You do not have Write Permissions, the Save was NOT successful, call the IT "
                                     "department"));
    SaveConfig();  // one message, and the save runs to its end
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("Account")).isEmpty());
}

TEST_F(ConfigTest, FreshMachineDefaults) {
    // Nothing is stored yet, so each reader returns its fallback. configFlag takes that fallback
    // as its second argument.
    EXPECT_EQ(configFlag(QStringLiteral("DashDefault"), configdefault::DashDefault), 1);
    EXPECT_EQ(configFlag(QStringLiteral("ShowTopMenu"), configdefault::ShowTopMenu), 1);
    EXPECT_EQ(configFlag(QStringLiteral("showchartpane"), configdefault::showpane), 1);
    EXPECT_EQ(configFlag(QStringLiteral("menudefault"), configdefault::menudefault), 1);
    EXPECT_EQ(configFlag(QStringLiteral("kezdefault"), configdefault::kezdefault), 1);
    EXPECT_EQ(configFlag(QStringLiteral("mousepointer"), configdefault::mousepointer), 1);
    EXPECT_EQ(configFlag(QStringLiteral("numberdisplay"), configdefault::numberdisplay), 0);
    EXPECT_EQ(configTermRows(), 26);
    EXPECT_EQ(configKeepAlive(), 30000);
    EXPECT_EQ(configLoginStyle(), QStringLiteral("NT"));
    EXPECT_EQ(configHostProtocol(), QStringLiteral("Telnet"));
    // The default port depends on the protocol passed in: 23 for Telnet, 22 for both SSH and SSL.
    EXPECT_EQ(configHostPort(configHostProtocol()), 23);
    EXPECT_EQ(configHostPort(QStringLiteral("SSH")), 22);
    EXPECT_EQ(configHostPort(QStringLiteral("SSL")), 22);
    EXPECT_FALSE(configDocPath().isEmpty());
    EXPECT_FALSE(configUpgradePath().isEmpty());
    // The signature path is built from this folder at the time of the call, so it has to be set
    // first.
    emul().programfiles = QStringLiteral("/opt/pf");
    EXPECT_EQ(configSignaturePath(), QStringLiteral("/opt/pf/Kez Roundsman/ARCHIVE/"));
    // A password that was never stored reads as an empty string and raises no failure.
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), QString());

    // The styles of a fresh machine: the samples keep their creation values.
    LoadConfig();
    // The first index is the style, in the order normal, dim, underline, reverse. In the second, 1
    // is the background and 2 the foreground.
    const auto& pal = emul().attrpalette;
    EXPECT_EQ(pal[0][2], 15);  // normal: white on blue
    EXPECT_EQ(pal[0][1], 1);
    EXPECT_EQ(pal[1][2], 14);  // dim: yellow on blue
    EXPECT_EQ(pal[2][2], 12);  // underline: light red on blue
    EXPECT_EQ(pal[3][2], 1);   // reverse: blue on light grey
    EXPECT_EQ(pal[3][1], 7);
    // The creation size keeps its fraction because it never passed through the settings file,
    // where sizes are whole numbers.
    EXPECT_DOUBLE_EQ(yarSettings().termset[0]->font().pointSizeF(), 13.5);

    // Values that read as defaults.
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 1);
    WriteConfigValue(QStringLiteral("TERMROWS"), 0);
    WriteConfigValue(QStringLiteral("HostProtocol"), 0);
    EXPECT_EQ(configKeepAlive(), 30000);
    EXPECT_EQ(configTermRows(), 26);
    EXPECT_EQ(configHostProtocol(), QStringLiteral("Telnet"));
    // Zero is a real setting here and means that keep-alives are off, as a save with the unchecked
    // control writes it. It must not fall back to 30000.
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 0);
    EXPECT_EQ(configKeepAlive(), 0);
    WriteConfigValue(QStringLiteral("SendKeepAlives"), 45000);
    EXPECT_EQ(configKeepAlive(), 45000);
}

TEST_F(ConfigTest, LoadConfigMatchesPaletteColoursAndKeepsOthers) {
    const QString normal = QStringLiteral("terminalnormal");
    WriteConfigValue(QStringLiteral("forecolor"), toColorRef(QColor(0, 255, 0)), normal);  // light green, 10
    WriteConfigValue(QStringLiteral("backcolor"), toColorRef(QColor(1, 2, 3)), normal);    // no palette colour
    WriteConfigValue(QStringLiteral("fontname"), QStringLiteral("DejaVu Sans Mono"), normal);
    WriteConfigValue(QStringLiteral("fontsize"), 9.75, normal);
    WriteConfigValue(QStringLiteral("fontbold"), QStringLiteral("True"), normal);
    WriteConfigValue(QStringLiteral("fontitalic"), 1, QStringLiteral("terminaldim"));  // a number serves too
    // A marker that differs from the fresh value 1. If it is still 9 after loading, the index was
    // left alone and not set again to its default.
    emul().attrpalette[0][1] = 9;

    LoadConfig();

    QLabel* s = yarSettings().termset[0];
    EXPECT_EQ(foreColor(s), QColor(0, 255, 0));
    EXPECT_EQ(backColor(s), QColor(1, 2, 3));  // the sample takes the colour ...
    EXPECT_EQ(emul().attrpalette[0][2], 10);
    EXPECT_EQ(emul().attrpalette[0][1], 9);     // ... the palette index stays as it was
    EXPECT_EQ(s->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(s->font().pointSizeF(), 10);  // 9.75 was stored as 10
    EXPECT_TRUE(s->font().bold());
    // The number 1 was stored for the dim style alone; the underline style has no such row and
    // stays upright.
    EXPECT_TRUE(yarSettings().termset[1]->font().italic());
    EXPECT_FALSE(yarSettings().termset[2]->font().italic());
}

TEST_F(ConfigTest, StylesAndChoicesSurviveSaveAndLoad) {
    yarsettings& ys = yarSettings();
    QFont f = ys.termset[3]->font();
    f.setPointSizeF(9.75);
    f.setItalic(true);
    ys.termset[3]->setFont(f);
    // This background has no palette entry, while the foreground on the next line is palette
    // colour 13. The two therefore take different paths when loaded.
    setBackColor(ys.termset[3], QColor(10, 20, 30));
    setForeColor(ys.termset[3], QColor(255, 0, 255));
    ys.finddefault->setChecked(true);
    SaveConfig();
    EXPECT_EQ(ReadConfigValue(QStringLiteral("menudefault")), RegValue::number(2));

    // Drops the labels that hold the styles, so whatever the new window shows after LoadConfig
    // must have come from the file.
    unloadYarSettings();
    // Again a marker: the unmatched background must leave this index at 4.
    emul().attrpalette[3][1] = 4;
    LoadConfig();
    QLabel* s = yarSettings().termset[3];
    EXPECT_DOUBLE_EQ(s->font().pointSizeF(), 10);
    EXPECT_TRUE(s->font().italic());
    EXPECT_EQ(backColor(s), QColor(10, 20, 30));
    EXPECT_EQ(emul().attrpalette[3][2], 13);
    EXPECT_EQ(emul().attrpalette[3][1], 4);
}

TEST_F(ConfigTest, ABadStoredStyleGoesToTheErrorBox) {
    // A text that is neither true nor false cannot become a bold flag, which raises the type
    // mismatch.
    WriteConfigValue(QStringLiteral("fontbold"), QStringLiteral("maybe"), QStringLiteral("terminalunder"));
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in LoadConfig"), vbIgnore);
    // LoadConfig reports the failure itself and returns normally, so the caller needs no handler.
    // The underline sample keeps its weight.
    LoadConfig();
    EXPECT_FALSE(yarSettings().termset[2]->font().bold());
}

TEST_F(ConfigTest, Base64PasswordsOfOlderSetupsAreRead) {
    // Each password has its own flag: "encrypted" for "password", "encryptedodbc" for the ODBC one
    // and "encryptedoper" for the operator's. With 1 the text is decoded, with 0 it is returned as
    // stored.
    WriteConfigValue(QStringLiteral("encrypted"), 1);
    WriteConfigString(QStringLiteral("password"), QStringLiteral("c2VjcmV0"));  // "secret"
    WriteConfigValue(QStringLiteral("encryptedodbc"), 0);
    WriteConfigString(QStringLiteral("ODBCPassword"), QStringLiteral("plain"));
    WriteConfigString(QStringLiteral("OperatorPass"), QStringLiteral("b3Blcg=="));  // no flag of its own yet
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("password")), QStringLiteral("secret"));
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("ODBCPassword")), QStringLiteral("plain"));
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("OperatorPass")), QStringLiteral("oper"));
    // Before this write the missing flag made the operator's text decode to "oper". With an
    // explicit 0 the same stored text comes back undecoded.
    WriteConfigValue(QStringLiteral("encryptedoper"), 0);
    EXPECT_EQ(ReadStoredPassword(QStringLiteral("OperatorPass")), QStringLiteral("b3Blcg=="));
    // Eight characters, so the length check passes and the "*" fails with number 2. The decoder's
    // error reaches the caller of ReadStoredPassword.
    WriteConfigString(QStringLiteral("password"), QStringLiteral("c2Vj*mV0"));
    try {
        ReadStoredPassword(QStringLiteral("password"));
        ADD_FAILURE() << "a bad Base64 password must fail";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 2);
    }
}

// Needs no settings file, hence no fixture. Blanks at the ends, dots, slashes, backslashes and
// colons are removed, while an inner hyphen stays.
TEST(ConfigNames, ProfileNamesAreCleanedBeforeTheyReachAPath) {
    EXPECT_EQ(cleanProfileName(QStringLiteral("  P1  ")), QStringLiteral("P1"));
    EXPECT_EQ(cleanProfileName(QStringLiteral("../../etc/passwd")), QStringLiteral("etcpasswd"));
    EXPECT_EQ(cleanProfileName(QStringLiteral("a\\b:c")), QStringLiteral("abc"));
    EXPECT_EQ(cleanProfileName(QStringLiteral("u1-ACC1")), QStringLiteral("u1-ACC1"));
}

TEST_F(ConfigTest, SaveLayoutWritesTheDockingStateBesideTheSettings) {
    // The window must still exist when SaveConfig runs. Its object name also names the layout
    // file, which holds the bytes of saveState unchanged.
    QMainWindow dock;
    dock.setObjectName(QStringLiteral("DockingPane1"));
    SaveConfig();
    QFile f(layoutFilePath(QStringLiteral("DockingPane1")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dock.saveState());
}

}  // namespace
