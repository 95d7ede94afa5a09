// The Received hand-over: the hold rules, the end check ESC "ZZ", "sHiT", the limit,
// and text that arrives while a hand-over runs.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "core/ui.h"
#include "link/handover.h"
#include "link/receiveroad.h"
#include "link/senddata.h"

namespace {

struct HoldRow {
    const char* name;
    int guimode;
    bool dataon;
    int checkzz;
    QList<const char*> pieces;    // each arrives as one Received
    QList<const char*> handed;    // what is handed over, in order
    const char* held;             // left in HOLDTEXT
};

}  // namespace

class HandoverTest : public LinkTest {};

TEST_F(HandoverTest, DecisionTable) {
    const QList<HoldRow> rows = {
        {"terminal mode hands over at once, even a lone ESC", 0, false, 1, {"\\e", "Yb"}, {"\\e", "Yb"}, ""},
        {"screen + end check: held until ESC ZZ ends it", 1, true, 1, {"\\eH\\x04W1\\x04ab", "cd", "ef\\eZZ"},
         {"\\eH\\x04W1\\x04abcdef\\eZZ"}, ""},
        {"screen + end check: shorter than 3 is held", 1, true, 1, {"ab"}, {}, "ab"},
        {"screen load ESC H EOT S sets the screen flag", 1, false, 1, {"\\eH\\x04SNAME\\x04x"}, {},
         "\\eH\\x04SNAME\\x04x"},
        {"mode switch G0: the partial tests decide", 1, true, 1, {"\\eH\\x04G0\\x04abc"}, {"\\eH\\x04G0\\x04abc"}, ""},
        {"mode switch G1: the partial tests decide", 1, true, 1, {"\\eH\\x04G1\\x04abc"}, {"\\eH\\x04G1\\x04abc"}, ""},
        {"end check off: no partial test holds", 1, true, 0, {"abc"}, {"abc"}, ""},
        {"command without its second EOT is held", 1, false, 1, {"\\eH\\x04W123", "\\x04"}, {"\\eH\\x04W123\\x04"}, ""},
        {"command N waits for EOT, not ETX", 1, false, 1, {"\\eH\\x04Nabc\\x03", "\\x04"},
         {"\\eH\\x04Nabc\\x03\\x04"}, ""},
        {"any other letter is released by ETX", 1, false, 1, {"\\eH\\x04Wabc\\x03"}, {"\\eH\\x04Wabc\\x03"}, ""},
        {"ESC H with one character after it is held", 1, false, 1, {"\\eH\\x04"}, {}, "\\eH\\x04"},
        {"path sequence waits for CR", 1, false, 1, {"\\e\\x02<c:\\\\x", "\\r"}, {"\\e\\x02<c:\\\\x\\r"}, ""},
        {"lone ESC is held", 1, false, 1, {"\\e", "Y"}, {"\\eY"}, ""},
        {"cursor address of 4 is held", 1, false, 1, {"\\e=!!", "!"}, {"\\e=!!!"}, ""},
        {"cursor address of 5 ending in a special is held", 1, false, 1, {"\\e=!!`", "x"}, {"\\e=!!`x"}, ""},
        {"cursor address of 5 otherwise goes", 1, false, 1, {"\\e=!!a"}, {"\\e=!!a"}, ""},
        {"ESC z of 2 is held", 1, false, 1, {"\\ez", "0ab\\r"}, {"\\ez0ab\\r"}, ""},
        {"ESC z label without CR or DEL is held", 1, false, 1, {"\\ez0abc", "\\x7f"}, {"\\ez0abc\\x7f"}, ""},
        {"ESC z with SOH fourth and no DEL is held", 1, false, 1, {"\\ez0\\x01a\\r", "\\x7f"}, {"\\ez0\\x01a\\r\\x7f"}, ""},
        {"one special character is held", 1, false, 1, {"^", "x"}, {"^x"}, ""},
        {"ESC = ` of 3 is held", 1, false, 1, {"\\e=`", "!x"}, {"\\e=`!x"}, ""},
        {"sHiT is removed", 0, false, 1, {"absHiTcd"}, {"abcd"}, ""},
        {"sHiT split over a held text is removed", 1, true, 1, {"absHi", "Tcd\\eZZ"}, {"abcd\\eZZ"}, ""},
        {"sHiT split in terminal mode is not", 0, false, 1, {"absHi", "Tcd"}, {"absHi", "Tcd"}, ""},
    };
    // Transparent printing takes every token handed over, so the parsers never act on
    // the table's texts: only the hand-over itself is looked at.
    emul().printing = 1;
    emul().printtransparent = 1;
    for (const HoldRow& row : rows) {
        SCOPED_TRACE(row.name);
        handovers.clear();
        EMULMAIN& e = emul();
        e.HOLDTEXT.clear();
        e.receivebuffer.clear();
        e.guimode = row.guimode;
        e.DATAON = row.dataon;
        e.MENUSON = false;
        e.CHECKZZ = row.checkzz;
        for (const char* p : row.pieces) receiveText(bytes(p));
        QList<QByteArray> want;
        for (const char* h : row.handed) want << bytes(h);
        EXPECT_EQ(handovers, want);
        EXPECT_EQ(e.HOLDTEXT, bytes(row.held));
        EXPECT_EQ(e.receiveidle, 1);
        EXPECT_TRUE(e.receivebuffer.isEmpty());
    }
    EXPECT_TRUE(tokens.isEmpty());
}

// A held text that never ends is handed over at the documented limit.
TEST_F(HandoverTest, EndlessHeldTextIsHandedOverAtTheLimit) {
    emul().guimode = 1;
    emul().DATAON = true;
    const QByteArray chunk(64 * 1024, 'x');
    qsizetype total = 0;
    while (handovers.isEmpty() && total <= 2 * MaxHeldText) {
        receiveText(chunk);
        total += chunk.size();
        ASSERT_LE(emul().HOLDTEXT.size(), MaxHeldText);
    }
    ASSERT_EQ(handovers.size(), 1);
    EXPECT_EQ(handovers.first().size(), MaxHeldText);
}

// Over loopback: a host screen arrives in pieces and is handed over in one piece when
// ESC "ZZ" arrives; text that arrives while that hand-over runs is handed over right
// after it, in order, and the pipeline is never entered twice.
TEST_F(HandoverTest, ScreenInPiecesAndTextDuringAHandOver) {
    ASSERT_TRUE(startHost("send \"one\"\nwait 200\nsend \"two\"\nwait 200\nsend \"\\eZZ\"\n"
                          "expect \"go\"\nsend \"three\"\nwait 100\nsend \"four\\eZZ\"\nexpect-close\n",
                          {QStringLiteral("--once")}));
    emul().guimode = 1;
    emul().DATAON = true;
    int depth = 0, maxDepth = 0;
    bool asked = false;
    linkTokenTap() = [&](const QByteArray& t) {
        tokens << t;
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        if (!asked && t.endsWith("\x1bZZ")) {
            // The interpreter lets the message loop run while the host sends more.
            asked = true;
            senddata("go");
            waitUntil([] { return emul().HOLDTEXT.contains("four"); });
            EXPECT_EQ(handovers.size(), 1) << "nothing is handed over while a hand-over runs";
        }
        --depth;
    };
    ASSERT_TRUE(connectTo(QStringLiteral("Telnet"), QStringLiteral("telnet")));
    ASSERT_TRUE(waitUntil([&] { return handovers.size() >= 2 && emul().HOLDTEXT.isEmpty(); }));
    EXPECT_EQ(handovers.first(), bytes("onetwo\\eZZ"));
    EXPECT_EQ(handovers.mid(1), QList<QByteArray>{bytes("threefour\\eZZ")}) << "held on the screen until its ESC ZZ";
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(tokens.mid(tokens.size() - 2), (QList<QByteArray>{"threefour", bytes("\\eZZ")}));
    dconnect(1);
    EXPECT_TRUE(scenarioPassed());
}
