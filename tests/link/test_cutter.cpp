// The token cutter Picktext and the receive pipeline's routing of tokens.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "core/timinglog.h"
#include "link/receiveroad.h"
#include "link/terminalreceive.h"
#include "shell/kez.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace {

struct CutRow {
    const char* name;
    int guimode;
    bool dataon;
    int checkzz;
    const char* buffer;
    QList<const char*> tokens;  // cut one per call until a call gives nothing
    const char* rest;           // what stays in the buffer
};

}  // namespace

class CutterTest : public LinkTest {};

TEST_F(CutterTest, PicktextTable) {
    const QList<CutRow> rows = {
        {"plain, cursor address with text, ESC Y", 0, false, 1, "abc\\e=!!def\\eY", {"abc", "\\e=!!def", "\\eY"}, ""},
        {"RS cuts again; an RS in front stays in front", 0, false, 1, "ab\\x1ecd\\eT", {"ab", "\\x1ecd", "\\eT"}, ""},
        {"ESC A14 runs to one before the ESC after the next", 0, false, 1, "\\eA14\\ex\\ey",
         {"\\eA14\\e", "x", "\\ey"}, ""},
        {"ESC A14 without a further ESC keeps its last character back", 0, false, 1, "\\eA14\\exyz",
         {"\\eA14\\exy", "z"}, ""},
        {"terminal mode cuts an incomplete host command at once", 0, false, 1, "\\eH\\x04W012", {"\\eH\\x04W012"}, ""},
        {"GUI: incomplete ESC H waits", 1, false, 1, "\\eH\\x04W012", {}, "\\eH\\x04W012"},
        {"GUI: ESC H at the very end waits", 1, false, 1, "ab\\eH", {}, "ab\\eH"},
        {"GUI: second EOT completes it", 1, false, 1, "\\eH\\x04W012\\x04", {"\\eH\\x04W012\\x04"}, ""},
        {"GUI: ETX completes it", 1, false, 1, "\\eH\\x04Q\\x03", {"\\eH\\x04Q\\x03"}, ""},
        {"GUI on a data screen with the end check cuts at once", 1, true, 1, "\\eH\\x04W012", {"\\eH\\x04W012"}, ""},
        {"GUI on a data screen without the end check waits", 1, true, 0, "\\eH\\x04W012", {}, "\\eH\\x04W012"},
        {"GUI: a short cursor address waits", 1, false, 1, "\\e=!", {}, "\\e=!"},
        {"GUI: a whole cursor address is cut", 1, false, 1, "\\e=!!", {"\\e=!!"}, ""},
        {"GUI: tokens before a later incomplete command", 1, false, 1, "\\eH\\x04D\\x04abc\\eH\\x04W12",
         {"\\eH\\x04D\\x04abc"}, "\\eH\\x04W12"},
    };
    for (const CutRow& row : rows) {
        SCOPED_TRACE(row.name);
        emul().guimode = row.guimode;
        emul().DATAON = row.dataon;
        emul().CHECKZZ = row.checkzz;
        QByteArray buffer = bytes(row.buffer);
        QList<QByteArray> got;
        for (int i = 0; i < 10 && !buffer.isEmpty(); ++i) {
            long cut = -1;
            const QByteArray before = buffer;
            const QByteArray t = Picktext(1, cut, buffer);
            EXPECT_EQ(t, emul().worktext);
            if (t.isEmpty()) {
                EXPECT_EQ(buffer, before) << "a buffer that is not ready stays as it is";
                break;
            }
            EXPECT_EQ(cut, t.size());
            got << t;
        }
        QList<QByteArray> want;
        for (const char* t : row.tokens) want << bytes(t);
        EXPECT_EQ(got, want);
        EXPECT_EQ(buffer, bytes(row.rest));
    }
}

// The pipeline joins a plain token to the one before (ESC "A14" ESC + "x"), unless the
// terminal echo or an inquiry list is on.
TEST_F(CutterTest, JoiningAfterEscA14) {
    emul().receivebuffer = bytes("\\eA14\\ex\\ey");
    terminalreceive();
    EXPECT_EQ(tokens, (QList<QByteArray>{bytes("\\eA14\\e"), bytes("\\eA14\\ex"), bytes("\\ey")}));
    EXPECT_TRUE(emul().receivebuffer.isEmpty());

    tokens.clear();
    emul().termecho = -1;
    emul().receivebuffer = bytes("\\eA14\\ex\\ey");
    terminalreceive();
    EXPECT_EQ(tokens, (QList<QByteArray>{bytes("\\eA14\\e"), "x", bytes("\\ey")}));
}

TEST_F(CutterTest, GridCellsAreStoredNotRouted) {
    emul().guimode = 1;
    emul().DATAON = true;
    emul().receivebuffer = bytes("\\eHL0,2,10,3|ABC\\eHL0,2,10,3|XYZ\\eHL0,2.5,4,1|half\\eHL0,4,5nobar\\eHL7,8|few");
    terminalreceive();
    EXPECT_EQ(emul().gridcells.value("2:10:3"), "XYZ") << "a second cell text replaces the first";
    EXPECT_EQ(emul().gridcells.value("2:4:1"), "half") << "numbers round half to even";
    EXPECT_EQ(emul().gridcells.size(), 2) << "no bar, or fewer than four fields: dropped";
    EXPECT_TRUE(tokens.isEmpty()) << "grid cells never reach the parsers";
}

TEST_F(CutterTest, CrLfOnAHostScreenIsEmptied) {
    emul().guimode = 1;
    emul().DATAON = true;
    emul().CHECKZZ = 0;
    emul().receivebuffer = "\r\n";
    terminalreceive();
    EXPECT_EQ(tokens, QList<QByteArray>{QByteArray()});

    tokens.clear();
    emul().guimode = 0;
    emul().receivebuffer = "\r\n";
    terminalreceive();
    EXPECT_EQ(tokens, QList<QByteArray>{"\r\n"});
}

// While the login runs every token goes to it first: in state 4 any token ends the
// login (state 5), and the tokens after it no longer go there.
TEST_F(CutterTest, LoginSeesTokensWhileLoggingIn) {
    emul().loginstate = 4;
    emul().receivebuffer = bytes("abc\\eY");
    terminalreceive();
    EXPECT_EQ(emul().loginstate, 5);
    EXPECT_EQ(tokens, (QList<QByteArray>{"abc", bytes("\\eY")})) << "and then to the interpreter, in every case";
}

TEST_F(CutterTest, SessionCommandShowsTheSessionManagerOncePerCall) {
    emul().receivebuffer = "xx ENTERSESSIONCOMMAND: yy";
    // No host database here: the main window's load and the list each ask for its host name.
    // The command bar's layout and action list reads in between say they could not connect.
    prompts.expectInput(QStringLiteral("Kez Host Name:"), std::nullopt);
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectMsg(QStringLiteral("Unable to open connection"));
    prompts.expectInput(QStringLiteral("Kez Host Name:"), std::nullopt);
    takePendingTimingLines();
    terminalreceive();
    EXPECT_EQ(timingLogText().count(" Session Load started. "), 1);
    EXPECT_EQ(tokens, QList<QByteArray>{"xx ENTERSESSIONCOMMAND: yy"}) << "the text is processed as usual";
    unloadShellWindows();
    takePendingTimingLines();
}

// What the interpreter left of the token is compared from its fifth character on.
TEST_F(CutterTest, TypeaheadTrimmedByTheEcho) {
    QByteArray typeahead = "ab";
    trimTypeahead(bytes("\\e=!!abc"), typeahead);
    EXPECT_EQ(typeahead, "") << "the cursor address is followed by the echo of ab";
    typeahead = "ab";
    trimTypeahead(bytes("\\e=!!xbc"), typeahead);
    EXPECT_EQ(typeahead, "ab");
    typeahead = "abc";
    trimTypeahead(bytes("\\e=!!ab"), typeahead);
    EXPECT_EQ(typeahead, "c");
}

// A direct call made while a call runs (from inside the message loop) is not run a
// second time: the running call takes what was added, in order.
TEST_F(CutterTest, DirectCallInsideARunningCallIsNotReentered) {
    int depth = 0, maxDepth = 0;
    linkTokenTap() = [&](const QByteArray& t) {
        tokens << t;
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        if (t == "one") {
            emul().receivebuffer += bytes("\\etwo");
            terminalreceive();
        }
        --depth;
    };
    emul().receivebuffer = "one";
    terminalreceive();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(tokens, (QList<QByteArray>{"one", bytes("\\etwo")}));
    EXPECT_TRUE(emul().receivebuffer.isEmpty());
}

// Megabytes of hostile bytes: no crash, and nothing waits beyond the documented limit.
TEST_F(CutterTest, HostileInputStaysBounded) {
    // Host commands in the noise open modal windows (the help window): each is closed as
    // soon as it shows, as an operator would.
    struct CloseModals : QObject {
        bool eventFilter(QObject* o, QEvent* ev) override {
            if (ev->type() == QEvent::Show)
                if (auto* d = qobject_cast<QDialog*>(o); d && d->isModal())
                    QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            return false;
        }
    } closeModals;
    qApp->installEventFilter(&closeModals);
    quint32 seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const char pick[] = {27, 'H', 4, 3, 30, '=', 'A', '1', '4', 'Z', char(255), char(250), char(253), 'x', '\r'};
    // Host commands with malformed arguments are reported by the command channel (and
    // answered Ignore); nothing else may ask.
    prompts.onUnexpected = [](const QString& what) {
        if (!what.contains(QLatin1String(" in QPTEvaluations"))) ADD_FAILURE() << what.toStdString();
    };
    for (int mode = 0; mode < 2; ++mode) {
        emul().guimode = mode;
        for (int round = 0; round < 40; ++round) {
            QByteArray chunk;
            for (int i = 0; i < 4096; ++i) chunk += pick[(next() >> 16) % sizeof pick];
            emul().receivebuffer += chunk;
            terminalreceive();
            ASSERT_LE(emul().receivebuffer.size(), MaxHeldText + chunk.size());
        }
        // An endless host command in GUI mode: handed on once the limit is passed.
        emul().receivebuffer = bytes("\\eH\\x04W") + QByteArray(MaxHeldText + 10, 'q');
        terminalreceive();
        EXPECT_LE(emul().receivebuffer.size(), 1);
        emul().receivebuffer.clear();
    }
}

// Host data is binary-clean: however many data bytes 255 (IAC IAC) and commands the text
// holds, one pass over it takes them all out, up to a command still arriving or the start
// of a transparent print capture (whose bytes stay as they came).
TEST_F(CutterTest, TelnetCommandsLeaveTheTextInOnePass) {
    QByteArray text, clean;
    for (int i = 0; i < 20000; ++i) {
        text += i % 7 == 0 ? QByteArray("a\xff\xf1" "b\xff\xff", 6) : QByteArray("ab\xff\xff", 4);
        clean += QByteArray("ab\xff", 3);
    }
    struct Row {
        const char* name;
        QByteArray tail, cleanTail;
        qsizetype unfinishedFrom;  // -1: none
    };
    const QByteArray capture = bytes("\\e[?5i\\x12\\xff\\xffq");
    const QList<Row> rows = {
        {"to the end", "", "", -1},
        {"up to a command still arriving", bytes("z\\xff\\xfa\\x18\\x01"), bytes("z\\xff\\xfa\\x18\\x01"), 1},
        {"up to a transparent capture", capture, capture, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReceiveRoad r;
        QByteArray buf = "x" + text + row.tail;
        const qsizetype at = telnetInText(buf, r, buf.indexOf(char(0xff)));
        EXPECT_EQ(buf, "x" + clean + row.cleanTail);
        EXPECT_EQ(at, row.unfinishedFrom < 0 ? -1 : 1 + clean.size() + row.unfinishedFrom);
        EXPECT_EQ(r.dataTo, row.tail.isEmpty() ? buf.size() : 1 + clean.size() + (row.unfinishedFrom < 0 ? 0 : 1));
    }
    // Through the road in one read: every 255 reaches the terminal once.
    emul().receivebuffer = text;
    terminalreceive();
    EXPECT_EQ(tokensJoined(), clean);
}
