// The layout reader and the action list, on texts of their own and on the built-in files.
#include "commandbar/barlayout.h"
#include "commandbar/loadmenubars.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include "qorbin_sourcedir.h"

namespace {

// Feeds the layout reader, the action list reader and the record names with texts built here, then
// compares the built-in files with the ids the program relies on. The helpers produce a layout
// that just satisfies the reader, and a test adds, removes or replaces one piece of it, so that a
// refusal can be traced to that piece. The limits are tried from both sides: one step over is
// refused with a telling reason, and the limit itself passes. The last test reads the built-in
// texts through the same two readers, so it depends on the behaviour that the earlier ones check.
QByteArray repeat(const char* line, int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

// A layout that passes: the two key bars and a menu with the options and key popups.
// `menuExtra` goes into bar 3, `tail` after it (further bars).
QByteArray layout(const QByteArray& menuExtra = {}, const QByteArray& tail = {}, int keys = 10) {
    // With the default arguments this makes 3 bars and 61 controls: 10 and 12 keys, 3 popups, 12
    // options and twice 12 function keys. The limit checks below count on these numbers, so a
    // change here has to be carried over to them.
    QByteArray x = "<commandbars version=\"1\">\n<bar id=\"1\" title=\"Keys\" kind=\"menubar\">" +
                   repeat("<button id=\"1020\"/>", keys) + "</bar>\n<bar id=\"1030\" title=\"Shifted\">" +
                   repeat("<button id=\"1031\"/>", 12) + "</bar>\n<bar id=\"1038\" title=\"Menu\">\n<popup id=\"1047\" caption=\"Settings\">";
    // The option items that the menu has to hold; leaving out 1079, for one, gets the whole layout
    // refused.
    for (int id : {1067, 1068, 1069, 1075, 1076, 1077, 1078, 1079, 1082, 1087, 1093, 1094})
        x += "<check id=\"" + QByteArray::number(id) + "\"/>";
    // The extra controls come after the three popups, so the first of them is item 3 of the menu.
    x += "</popup><popup id=\"1051\">" + repeat("<button id=\"1095\"/>", 12) + "</popup><popup id=\"1052\">" +
         repeat("<button id=\"1097\"/>", 12) + "</popup>" + menuExtra + "</bar>" + tail + "</commandbars>";
    return x;
}

}  // namespace

TEST(BarLayoutReader, ReadsBarsControlsAndNestedPopups) {
    // Besides what should be read, the text holds an unknown element with a button inside, an
    // unknown attribute and an unknown element between bars. None of them may cause a refusal.
    const LayoutReadResult r = readBarLayout(layout(
        "<popup id=\"1200\" caption=\"Sales\"><button id=\"1110\" caption=\"Orders\" tooltip=\"Sales orders\" "
        "parameter=\"P123\"/><popup id=\"1201\" caption=\"More\"><button id=\"1111\" caption=\"Caf\xe9\" "
        "parameter=\"M12\" visible=\"0\"/></popup></popup><frobnicate id=\"x\"><button id=\"9\"/></frobnicate>",
        "<bar id=\"7\" title=\"Extra\" kind=\"toolbar\" colour=\"red\"/><sidebar/>"));
    ASSERT_TRUE(r.layout) << r.error.toStdString();
    const BarLayout& l = *r.layout;
    // The three standard bars and "Extra"; the sidebar element is not counted.
    ASSERT_EQ(l.bars.size(), 4);
    EXPECT_EQ(l.bars[0].id, 1);
    EXPECT_TRUE(l.bars[0].menuBar);
    EXPECT_EQ(l.bars[0].title, QStringLiteral("Keys"));
    // A bar without a kind is an ordinary bar, not a menu bar.
    EXPECT_FALSE(l.bars[1].menuBar);
    EXPECT_EQ(l.bars[3].id, 7);
    EXPECT_EQ(l.bars[3].title, QStringLiteral("Extra"));
    // The unknown element inside the menu and everything in it are passed over.
    const QVector<LayoutControl>& menu = l.bars[2].controls;
    // Three popups of the helper and "Sales". Had the reader gone into the unknown element, its
    // button 9 would make a fifth.
    ASSERT_EQ(menu.size(), 4);
    const LayoutControl& sales = menu[3];
    EXPECT_EQ(sales.kind, LayoutControl::Kind::Popup);
    ASSERT_EQ(sales.children.size(), 2);
    EXPECT_EQ(sales.children[0].parameter, QStringLiteral("P123"));
    EXPECT_EQ(sales.children[0].tooltip, QStringLiteral("Sales orders"));
    // Two popups down, to show that the order and the attributes survive nesting.
    const LayoutControl& customers = sales.children[1].children.at(0);
    EXPECT_EQ(customers.id, 1111);
    EXPECT_EQ(customers.caption, QStringLiteral("Caf\u00e9"));  // Windows-1252 bytes
    EXPECT_FALSE(customers.visible);
    // The first popup is the helper's Settings, whose items are check elements and keep that kind.
    EXPECT_EQ(menu[0].children[0].kind, LayoutControl::Kind::Check);
}

TEST(BarLayoutReader, RefusesEachBrokenLayoutAsAWhole) {
    // Popups inside one another, as many as asked for, with no other controls in them.
    auto nested = [](int depth) {
        QByteArray open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<popup id=\"1300\">";
            close += "</popup>";
        }
        return QByteArray(open + close);
    };
    // One level more than the eight that pass below.
    const QByteArray deep = nested(9);
    // One character more than the 255 that pass below.
    const QByteArray longValue(256, 'x');
    // The reason is a part of the reader's message, so a case cannot pass by failing for something
    // else. The helper's own bars and controls count too: 14 more bars make 17, over the limit of
    // 16. Some replacements keep the number right on purpose: the popup on a key bar takes the
    // place of one button, and the special keys outside a popup are still twelve, so the kind or
    // the place is what gets refused.
    const struct {
        const char* name;
        QByteArray text;
        const char* why;
    } cases[] = {
        {"empty", QByteArray(), "malformed"},
        {"malformed", layout("<button id=\"1\">"), "malformed"},
        {"truncated", layout().left(300), "malformed"},
        {"designer format", "<?xml version=\"1.0\"?><DesignerFile><CommandBars/></DesignerFile>", "<DesignerFile>"},
        {"other version", QByteArray(layout()).replace("version=\"1\"", "version=\"2\""), "version"},
        {"too many bars", layout({}, repeat("<bar id=\"9\"/>", 14)), "more than 16 bars"},
        {"too many controls", layout(repeat("<button id=\"1200\"/>", 4000)), "more than 4000 controls"},
        {"popups too deep", layout(deep), "nested"},
        {"value too long", layout("<button id=\"1200\" caption=\"" + longValue + "\"/>"), "longer than 255"},
        {"id not a number", layout("<button id=\"12a\"/>"), "not a whole number"},
        {"nine keys", layout({}, {}, 9), "bar 1 holds 9"},
        {"thirteen keys", layout({}, {}, 13), "bar 1 holds 13"},
        {"first bar not 1", QByteArray(layout()).replace("<bar id=\"1\"", "<bar id=\"2\""), "not 1"},
        {"shifted bar short",
         QByteArray(layout()).replace(repeat("<button id=\"1031\"/>", 12), repeat("<button id=\"1031\"/>", 11)),
         "holds 11"},
        {"popup on a key bar", QByteArray(layout()).replace("<button id=\"1020\"/></bar>", "<popup id=\"1020\"/></bar>"),
         "no button"},
        {"option missing", QByteArray(layout()).replace("<check id=\"1079\"/>", ""), "option item 1079"},
        {"eleven standard keys",
         QByteArray(layout()).replace(repeat("<button id=\"1095\"/>", 12), repeat("<button id=\"1095\"/>", 11)),
         "twelve 1095"},
        {"special keys outside a popup",
         QByteArray(layout()).replace(QByteArray("<popup id=\"1052\">" + repeat("<button id=\"1097\"/>", 12) + "</popup>"),
                                      repeat("<button id=\"1097\"/>", 12)),
         "twelve 1097"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutReadResult r = readBarLayout(c.text);
        // A refused layout gives no bars at all, not the part read before the error.
        EXPECT_FALSE(r.layout);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.why))) << r.error.toStdString();
    }
    // At the limits the layout passes.
    EXPECT_TRUE(readBarLayout(layout(repeat("<button id=\"1200\"/>", 4000 - 61))).layout);
    EXPECT_TRUE(readBarLayout(layout(nested(8))).layout);
    // Thirteen more bars and the helper's three make 16.
    EXPECT_TRUE(readBarLayout(layout({}, repeat("<bar id=\"9\"/>", 13))).layout);
    EXPECT_TRUE(readBarLayout(layout("<button id=\"1200\" caption=\"" + QByteArray(255, 'x') + "\"/>")).layout);
    // Twelve keys pass as the usual ten do, while nine and thirteen were refused above.
    EXPECT_TRUE(readBarLayout(layout({}, {}, 12)).layout);
}

TEST(ActionList, LinesCutAtQuotes) {
    // A line is cut at its quotes and the values are the second, fourth, sixth and eighth pieces,
    // so it does not matter what stands between or after them. A line with three quoted values has
    // seven pieces and no category, and is refused. No value for the id means that the line gives
    // no entry.
    const struct {
        const char* name;
        QByteArray line;
        std::optional<int> id;
        const char* caption;
        const char* tooltip;
        const char* category;
    } cases[] = {
        {"plain", "\"1037\",\"Open Session\",\"Open a session\",\"File\"", 1037, "Open Session", "Open a session", "File"},
        {"CR before the LF", "\"1039\",\"Save\",\"Save\",\"File\"\r", 1039, "Save", "Save", "File"},
        {"anything between and after", "x\"2000\" ; \"Status\"|\"Dashboard Status\"  \"KezActions\" tail\"more",
         2000, "Status", "Dashboard Status", "KezActions"},
        {"blanks around the id", "\" 1100 \",\"About\",\"About\",\"\"", 1100, "About", "About", ""},
        {"Windows-1252", "\"1200\",\"Caf\xe9\",\"\x80 rate\",\"\"", 1200, "Caf\u00e9", "\u20ac rate", ""},
        {"non-numeric id", "\"ID_OPEN\",\"Open Session\",\"Open Session\",\"File\"", std::nullopt, "", "", ""},
        {"empty id", "\"\",\"Open Session\",\"Open Session\",\"File\"", std::nullopt, "", "", ""},
        {"seven pieces", "\"1037\",\"Open Session\",\"Open Session\"", std::nullopt, "", "", ""},
        {"empty line", "", std::nullopt, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ActionListEntry> a = ActionListLine(c.line);
        // Has to stop the test on a mismatch, as the lines below read the entry and the expected
        // id without asking again.
        ASSERT_EQ(a.has_value(), c.id.has_value());
        if (!a) continue;
        EXPECT_EQ(a->id, *c.id);
        // The expected texts are UTF-8 while the lines are Windows-1252, so equal strings show
        // that the bytes were converted: \xe9 becomes é and \x80 the euro sign.
        EXPECT_EQ(a->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(a->tooltip, QString::fromUtf8(c.tooltip));
        EXPECT_EQ(a->category, QString::fromUtf8(c.category));
    }
}

TEST(ActionList, LineEndsAndBadLines) {
    // Two good lines with two bad ones between them: a bad line is passed over and does not end
    // the reading.
    const QByteArray lf = "\"1037\",\"Open\",\"Open\",\"\"\nbad line\n\"x\",\"No\",\"No\",\"\"\n\"1039\",\"Save\",\"Save\",\"\"\n";
    QByteArray crlf = lf;
    // The same text with CR LF must give the same list, with no CR left in the last value of a
    // line.
    crlf.replace("\n", "\r\n");
    for (const QByteArray& text : {lf, crlf}) {
        const QVector<ActionListEntry> list = readActionList(text);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0].id, 1037);
        EXPECT_EQ(list[1].id, 1039);
        EXPECT_EQ(list[1].category, QString());
    }
}

TEST(MenuRecords, NamesFromShowTopMenuAndTheMenuSet) {
    // Without the top menu the old names are used and the menu set is ignored. With it, the set's
    // name and a dot go in front, as in SALES.MENU.XML; an empty set adds neither.
    const struct {
        bool top;
        const char* set;
        const char* layout;
        const char* actions;
    } cases[] = {
        {false, "SALES", "OLDMENU.XML", "ACTLIST.OLD"},
        {false, "", "OLDMENU.XML", "ACTLIST.OLD"},
        {true, "SALES", "SALES.MENU.XML", "SALES.ACTLIST"},
        {true, "", "MENU.XML", "ACTLIST"},
    };
    for (const auto& c : cases) {
        const MenuRecordNames n = menuRecordNames(c.top, QLatin1String(c.set));
        EXPECT_EQ(n.layout, QLatin1String(c.layout));
        EXPECT_EQ(n.actions, QLatin1String(c.actions));
    }
}

// The built-in files hold the layout and the actions the front end's commands rely on.
TEST(BuiltinLayout, MatchesTheCommandTable) {
    const LayoutReadResult r = readBarLayout(builtinLayoutText());
    ASSERT_TRUE(r.layout) << r.error.toStdString();
    const BarLayout& l = *r.layout;
    ASSERT_EQ(l.bars.size(), 3);
    // The keys in the order of their positions, which is not the order of their ids: 1022 comes
    // first. A click on this bar sends the key of its position, so moving a button changes what it
    // sends.
    const QVector<int> keyIds = {1022, 1020, 1021, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
    QVector<int> ids;
    for (const LayoutControl& c : l.bars[0].controls) ids << c.id;
    EXPECT_EQ(ids, keyIds);
    // The two blanks at the end belong to the caption and must survive the reader.
    EXPECT_EQ(l.bars[0].controls[6].caption, QStringLiteral("Inquiry  "));
    EXPECT_EQ(l.bars[1].id, 1030);
    EXPECT_EQ(l.bars[2].id, 1038);
    EXPECT_EQ(l.bars[2].title, QStringLiteral("Menu"));

    // The menu's structure, popup by popup: id, then its items' ids in order.
    const QVector<LayoutControl>& menu = l.bars[2].controls;
    auto itemIds = [](const LayoutControl& p) {
        QVector<int> v;
        for (const LayoutControl& c : p.children) v << c.id;
        return v;
    };
    QVector<int> top;
    for (const LayoutControl& c : menu) top << c.id;
    // 1022 appears twice in the layout, as the first key of bar 1 and here as the Help popup, so
    // an id alone does not name one control.
    EXPECT_EQ(top, (QVector<int>{1036, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1099, 1022}));
    EXPECT_EQ(itemIds(menu[0]), (QVector<int>{1037, 1039, 1040, 1041, 1042, 1043, 1044, 1045}));
    EXPECT_EQ(itemIds(menu[1]), (QVector<int>{1053, 1054, 1055}));
    EXPECT_EQ(itemIds(menu[2]), (QVector<int>{1056, 1057, 1058, 1066, 1070, 1074, 1077, 1078, 1079}));
    EXPECT_EQ(itemIds(menu[2].children[2]), (QVector<int>{1059, 1060, 1061, 1062, 1063, 1064, 1065}));
    EXPECT_EQ(itemIds(menu[2].children[3]), (QVector<int>{1067, 1068, 1069}));
    EXPECT_EQ(itemIds(menu[2].children[4]), (QVector<int>{1071, 1072, 1073}));
    EXPECT_EQ(itemIds(menu[2].children[5]), (QVector<int>{1075, 1076}));
    EXPECT_EQ(itemIds(menu[3]), (QVector<int>{1080, 1081}));
    EXPECT_EQ(itemIds(menu[4]), (QVector<int>{1082, 1084, 1085, 1092, 1104}));
    EXPECT_EQ(itemIds(menu[4].children[2]), (QVector<int>{1086, 1087}));
    EXPECT_EQ(itemIds(menu[5]), (QVector<int>{1093, 1094}));
    // All twelve items share one id, so the key can only be told from the position in the popup.
    // The same holds for the next popup.
    EXPECT_EQ(itemIds(menu[6]), QVector<int>(12, 1095));
    EXPECT_EQ(itemIds(menu[7]), QVector<int>(12, 1097));
    EXPECT_EQ(menu[9].caption, QStringLiteral("Help"));
    EXPECT_EQ(itemIds(menu[9]), (QVector<int>{1100, 1101, 1102, 1103}));
    EXPECT_EQ(menu[2].children[3].children[0].kind, LayoutControl::Kind::Check);

    // One action per id of the layout, plus Status; tooltips equal captions but for the
    // function keys and Debug.
    const QVector<ActionListEntry> actions = readActionList(builtinActionListText());
    QHash<int, ActionListEntry> byId;
    for (const ActionListEntry& a : actions) byId.insert(a.id, a);
    // Inserting an id again replaces the earlier entry, so equal sizes prove that no id occurs
    // twice in the list.
    EXPECT_EQ(byId.size(), actions.size());
    // A set, because ids such as 1095 and 1022 occur more than once in the layout but have a
    // single action.
    QSet<int> layoutIds;
    // A std::function, since the lambda calls itself for the popups inside popups.
    std::function<void(const QVector<LayoutControl>&)> collect = [&](const QVector<LayoutControl>& v) {
        for (const LayoutControl& c : v) {
            layoutIds.insert(c.id);
            collect(c.children);
        }
    };
    for (const LayoutBar& b : l.bars) collect(b.controls);
    QSet<int> actionIds(byId.keyBegin(), byId.keyEnd());
    // Status has an action but no control in the layout; without it the two sets must match in
    // both directions, so a new control needs an action and a new action a control.
    actionIds.remove(2000);
    EXPECT_EQ(actionIds, layoutIds);
    EXPECT_EQ(byId[1020].tooltip, QStringLiteral("Click to Submit"));
    EXPECT_EQ(byId[1082].caption, QStringLiteral("Debug "));
    EXPECT_EQ(byId[1082].tooltip, QStringLiteral("Debug On/Off"));
    EXPECT_EQ(byId[1103].tooltip, QStringLiteral("YAR Support"));
    // The first entry also carries a key in text form, next to its number.
    EXPECT_EQ(byId[1037].key, QStringLiteral("ID_OPEN"));
    EXPECT_EQ(byId[2000].category, QStringLiteral("KezActions"));
    EXPECT_EQ(byId[2000].tooltip, QStringLiteral("Dashboard Status"));

    // The same bytes beside the program.
    QFile file(QStringLiteral(QORBIN_SOURCE_DIR "/src/commandbar/layout/DEFAULTMENU.XML"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a changed line end in the file has to show up in the
    // built-in text as well.
    EXPECT_EQ(file.readAll(), builtinLayoutText());
}
