// The host dialogs and lists: I query dialog, K find list, L pick lists, M text input.
#include "commandtest.h"

#include "core/emulmain.h"
#include "core/ui.h"
#include "core/vb.h"
#include "dashboard/dashpanes.h"
#include "interaction/inqlist.h"
#include "interaction/query.h"
#include "interaction/textinput.h"
#include "interaction/yarlist.h"
#include "shell/dataform.h"
#include "shell/kez.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace bytes;

namespace {
class DialogCommands : public CommandTest {
protected:
    // The pick lists draw the data screen first: it goes by the last field request.
    void dataScreen() {
        command(cmd('S', "xORDER$") + EOT);
        command(cmd('N', "0005005\x01") + EOT);
        command(cmd('W', "10") + EOT);
    }
};

QByteArray field(const QByteArray& label, const QByteArray& kind) { return label + "\xfd" + kind + "\xfc" "10\xfe"; }

int measured(const QLabel* l) {
    return int(RoundHalfEven(pixelsToTwips(QFontMetrics(l->font()).horizontalAdvance(l->text()))));
}
}  // namespace

TEST_F(DialogCommands, QueryDialogLaysOutItsRowsInTwips) {
    command(cmd('I', "x" + field("Name", "TEXT") + field("A much longer label", "DISPLAY") + field("Qty", "NUM")));
    Query* q = queryForm(false);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isVisible());
    EXPECT_FALSE(q->isModal());
    EXPECT_EQ(q->flabel(1)->property("Tag").toString(), "3");
    EXPECT_EQ(q->flabel(2)->text(), "A much longer label");
    EXPECT_TRUE(q->querybox(1)->isVisible());
    EXPECT_FALSE(q->querybox(2)->isVisible());
    EXPECT_TRUE(q->querybox(3)->isVisible());
    EXPECT_FALSE(q->flabel(4)->isVisible());

    const int w = std::max({measured(q->flabel(1)), measured(q->flabel(2)), measured(q->flabel(3))}) + 300;
    for (int i = 1; i <= 3; ++i) {
        const QRectF l = Query::twips(q->flabel(i));
        const QRectF b = Query::twips(q->querybox(i));
        EXPECT_EQ(l.width(), w);
        EXPECT_EQ(l.left(), 120);
        EXPECT_EQ(l.top(), 120 + 480 * (i - 1));
        EXPECT_EQ(b.left(), 120 + w + 2);
    }
    const QRectF b3 = Query::twips(q->querybox(3));
    EXPECT_EQ(q->formTwips.height(), b3.top() + b3.height() + 1500);
    EXPECT_EQ(q->formTwips.width(), Query::twips(q->querybox(1)).width() + 120 + w + 400);
    EXPECT_EQ(q->formTwips.left(), 3015 + pixelsToTwips(kez().x()));
    // A second I keeps the dialog on its place relative to the main frame.
    command(cmd('I', "x" + field("Name", "TEXT")));
    EXPECT_EQ(q->formTwips.left(), 3015 + pixelsToTwips(kez().x()));
}

TEST_F(DialogCommands, QueryRowsBeyondTwelveAndTheCuts) {
    QByteArray list;
    for (int i = 1; i <= 14; ++i) list += field("F" + QByteArray::number(i), "T");
    command(cmd('I', "x" + list));
    Query* q = queryForm(false);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->flabel(1)->property("Tag").toString(), "14");
    EXPECT_EQ(Query::twips(q->flabel(14)).top(), 120 + 480 * 13);
    EXPECT_EQ(Query::twips(q->querybox(13)).top(), 120 + 480 * 12);
    EXPECT_EQ(q->formTwips.height(), 120 + 480 * 13 + 375 + 1500);

    // Behind each separator only 999 characters are read on: the second entry is lost
    // (999 behind the label's separator, less the kind and the length).
    const QByteArray left = command(cmd('I', "x" + field("One", "T") + QByteArray(999, '.') + field("Two", "T")));
    EXPECT_EQ(q->flabel(1)->property("Tag").toString(), "1");
    EXPECT_EQ(left, QByteArray(999 - 5, '.'));

    // Text without any field: the size step fails and is reported; after Ignore the
    // dialog shows without fields. An empty list leaves it hidden.
    prompts.expectMsg(QStringLiteral("ERROR 340"), vbIgnore);
    command(cmd('I', "xjunk"));
    EXPECT_TRUE(q->isVisible());
    command(cmd('I', "x"));
    EXPECT_FALSE(q->isVisible());
}

TEST_F(DialogCommands, FindListRows) {
    EXPECT_EQ(command(cmd('K', " Orders |ORD\r,norow," + QByteArray(120, 'c').prepend("Long|"))), "");
    const QList<FindRecord> r = dashfindlistRecords();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][0].text, "ORD\r");
    EXPECT_EQ(r[0][1].text, " Orders ");
    EXPECT_EQ(r[0][1].tooltip, "Orders");
    EXPECT_EQ(r[0][2].icon, 2);
    EXPECT_EQ(r[0][2].tooltip, "Click for Help on this Menu Item");
    EXPECT_EQ(r[1][0].text, "");  // no "|": both parts empty
    EXPECT_EQ(r[1][1].text, "");
    EXPECT_EQ(r[2][0].text, QByteArray(99, 'c'));
    command(cmd('K'));
    EXPECT_TRUE(dashfindlistRecords().isEmpty());

    // A closing EOT ends the rows; the host text behind it is left for the screen.
    EXPECT_EQ(command(cmd('K', "Stock|STK\r") + EOT + "tail"), "tail");
    ASSERT_EQ(dashfindlistRecords().size(), 1);
    EXPECT_EQ(dashfindlistRecords()[0][0].text, "STK\r");
}

TEST_F(DialogCommands, FindListRowsNeverReachTheMenuScreen) {
    // The find answer comes while a menu screen is on, in whatever video mode the host
    // left: its rows fill the find list and are not stored as screen text (nor fail there).
    EMULMAIN& e = emul();
    command(cmd('S', "xSALESMENU") + EOT);
    ASSERT_TRUE(e.MENUSON);
    for (const int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        feed(at(11, 7));
        e.videomode = mode;
        const int items = e.itemcount[e.screennumber];
        EXPECT_EQ(feed(cmd('K', "Invoices|INV\r,Invoice Print|INVP\r")), "");
        EXPECT_EQ(e.itemcount[e.screennumber], items);
        EXPECT_EQ(dashfindlistRecords().size(), 2);
    }
}

TEST_F(DialogCommands, PickListModesAndHeaders) {
    EMULMAIN& e = emul();
    dataScreen();
    // Mode 1: leading characters outside A..z dropped; a repeated header shown once.
    const QByteArray left = command(cmd('L', "1 12HDR\x01HDR\x01" "APPLE\xfePEAR\xfe"));
    EXPECT_EQ(e.listactive, -1);
    EXPECT_EQ(e.listmode, 1);
    EXPECT_FALSE(dataform().datainput->isEnabled());
    EXPECT_FALSE(dataform().wpdatainput->isEnabled());
    YarList* y = yarList(false);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->ListHdr->toPlainText(), "   HDR\n");
    EXPECT_GT(y->listbox->rowCount(), 0);
    EXPECT_FALSE(y->barControl(4)->isVisible());
    EXPECT_FALSE(y->barControl(5)->isVisible());
    EXPECT_TRUE(left.isEmpty()) << left.toStdString();

    command(cmd('L', "4ROW\xfe"));
    EXPECT_TRUE(yarList(false)->barControl(4)->isVisible());

    // Mode 9 closes the list without touching header or rows.
    command(cmd('L', "9ROW\xfe"));
    EXPECT_EQ(e.listactive, 0);
    EXPECT_TRUE(waitUntil([] { return yarList(false) == nullptr; }));
}

TEST_F(DialogCommands, InquiryListRunsItsHeadersTogether) {
    EMULMAIN& e = emul();
    dataScreen();
    command(cmd('L', "5ONE\x01TWO\x01" "first line\xfesecond line\xfe"));
    const InquiryPanel p = inquiryPanel();
    ASSERT_NE(p.panel, nullptr);
    EXPECT_EQ(p.header->text(), "ONETWO");
    EXPECT_GT(p.list->count(), 0);
    EXPECT_FALSE(p.panel->isHidden());
    EXPECT_EQ(e.listactive, -1);
}

TEST_F(DialogCommands, EmptyPickListAnswersMinusOne) {
    EMULMAIN& e = emul();
    dataScreen();
    prompts.expectMsg(QStringLiteral("No items found"));
    command(cmd('L', "1HDR\x01" "x"));
    EXPECT_EQ(sent(), "-1\r");
    EXPECT_EQ(e.listactive, 0);
    // No list text at all: the first test fails and is reported, then the same path.
    prompts.expectMsg(QStringLiteral("ERROR 5"), vbIgnore).expectMsg(QStringLiteral("No items found"));
    command(cmd('L', "1"));
    EXPECT_EQ(sent(), "-1\r");
    // A mode that is no digit is a type mismatch.
    prompts.expectMsg(QStringLiteral("ERROR 13"), vbIgnore).expectMsg(QStringLiteral("No items found"));
    command(cmd('L', "xA"));
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(DialogCommands, TextInputDialog) {
    const QByteArray notL = cmd('M', "X1text");
    EXPECT_EQ(command(notL), notL);
    EXPECT_EQ(textInputForm(false), nullptr);

    QString caption, text;
    bool help = false;
    answerModal("TextInput", "OkButton", [&](QWidget* w) {
        auto* t = static_cast<TextInput*>(w);
        caption = t->windowTitle();
        text = t->TextBox->toPlainText();
        help = t->HelpButton->isVisible();
    });
    EXPECT_EQ(command(cmd('M', "L1Notes\x01one\xfctwo\xfcthree\x04")), "");
    EXPECT_TRUE(modalAnswered);
    EXPECT_EQ(caption, "Notes");
    EXPECT_EQ(text, "one\ntwo\nthree");
    EXPECT_TRUE(help);

    answerModal("TextInput", "CancelButton", [&](QWidget* w) {
        auto* t = static_cast<TextInput*>(w);
        caption = t->windowTitle();
        text = t->TextBox->toPlainText();
        help = t->HelpButton->isVisible();
    });
    command(cmd('M', "LXabc"));
    EXPECT_EQ(caption, "Text Input");
    EXPECT_EQ(text, "Xabc");
    EXPECT_FALSE(help);
}
