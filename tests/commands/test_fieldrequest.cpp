// The field request: N sets the value, sizes and option; W fixes the kind and place,
// hands the value to the input control and draws.
#include "commands/commands.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "link/reconnect.h"
#include "platform/editbox/editbox.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {
const QByteArray head("\x1bH\x04");
}

class FieldRequest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        dataform().AppWind->setGeometry(0, 0, 840, 520);
        dataform().AppWind->setFixedSize(840, 520);
        reconnectOverride() = [] {};
    }
    void TearDown() override {
        reconnectOverride() = nullptr;
        ShellTest::TearDown();
    }
    static QByteArray run(const QByteArray& token) {
        emul().worktext = token;
        QPTEvaluations();
        return emul().worktext;
    }
};

TEST_F(FieldRequest, NCommandForms) {
    EMULMAIN& e = emul();
    struct Case {
        QByteArray args;
        int length, width;
        QByteArray display, data;
        int option;
        QByteArray left;
    } cases[] = {
        {"0010020shown\x03value\x01" "1\x04rest", 10, 20, "shown", "value", 1, "rest"},
        {"0010020\x01\x04", 10, 20, "", "", 0, ""},
        {"0005  5only display\x01" "3\x04", 5, 5, "only display", "", 3, ""},
        {"0abc  7\x01\x04tail", 0, 7, "", "", 0, "tail"},
        {"0010020no eot", 10, 20, "", "", 0, "no eot"},
        {"1  5010one^two\x01" "8\x04more", 5, 10, "", "one\r\ntwo", 8, ""},
        {"1010010data only", 10, 10, "", "data only", 0, "data only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.toStdString());
        e.fieldoption = 99;
        const QByteArray left = run(head + 'N' + c.args);
        EXPECT_EQ(e.fieldlength, c.length);
        EXPECT_EQ(e.fieldwidth, c.width);
        EXPECT_EQ(e.fielddisplay, c.display);
        EXPECT_EQ(e.fielddata, c.data);
        EXPECT_EQ(e.fieldoption, c.option);
        EXPECT_EQ(left, c.left);
    }
    // An option that is no number is a type mismatch.
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in QPTEvaluations"), vbIgnore);
    run(head + "N0010010x\x04");
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(FieldRequest, WCommandKindsValuesAndFlags) {
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    e.fieldcounter = "1";
    e.textcol = 20;
    e.textrow = 5;
    e.DATAON = false;  // nothing is drawn: only the request's state
    struct Case {
        QByteArray token;
        QByteArray display, data;
        int option;
        QByteArray kind;
        int upper;
        QByteArray mask;
    } cases[] = {
        {"W1\r001002003\x04", "", "abc", 0, "1", 0, ""},
        {"W11001002003\x04", "", "abc", 0, "1", 0, ""},
        {"W22001002003\x04", "", "secret", 0, "2", 1, "X"},
        {"W19\x04", "MM/DD/YY", "12/31/26", 0, "3", 1, ""},
        {"W50\x04", "", "gone", 0, "5", 0, ""},
        {"W40\x04", "", "long text", 0, "4", 0, ""},
    };
    int counter = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        e.fielddisplay = c.display;
        e.fielddata = c.data;
        e.fieldoption = c.option;
        run(head + c.token);
        EXPECT_EQ(e.fieldcounter, QByteArray::number(++counter));
        EXPECT_EQ(e.fieldkind, c.kind);
        EXPECT_EQ(e.uppercaseinput, c.upper);
        EXPECT_EQ(d.datainput->maskX(), !c.mask.isEmpty());
        EXPECT_EQ(e.fieldoriginal, c.data);
        EXPECT_TRUE(e.fielddata.isEmpty());
        EXPECT_EQ(e.fieldcol, 20);
        EXPECT_EQ(e.fieldrow, 5);
    }
    EXPECT_EQ(d.wpdatainput->toPlainText(), QStringLiteral("long text"));
    EXPECT_EQ(e.fieldoption, 6);  // a word-processor request without option: 6 rows
    EXPECT_EQ(e.wprows, 6);
    EXPECT_EQ(d.dateinput->text(), QStringLiteral("12/31/26"));
    EXPECT_EQ(d.datainput->text(), QStringLiteral("secret"));

    // A display text shows while the data value is empty; the length goes to the field.
    e.fielddisplay = "hint";
    e.fielddata.clear();
    e.fieldlength = 4;
    run(head + "W10\x04");
    EXPECT_EQ(d.datainput->text(), QStringLiteral("hint"));
    EXPECT_EQ(d.datainput->maxChars(), 4);

    // Not a field kind: only the grid block, counter, flag and mask change.
    d.datainput->setMaskX(true);
    e.fieldkind = "1";
    const QByteArray left = run(head + "W70007008009\x04" "after");
    EXPECT_EQ(e.fieldkind, "1");
    EXPECT_FALSE(d.datainput->maskX());
    EXPECT_EQ(e.editgrid, 7);
    EXPECT_EQ(e.editcol, 8);
    EXPECT_EQ(e.editrow, 9);
    EXPECT_EQ(left, QByteArray("07008009\x04" "after"));  // the text from position 8 on
    // A seven-character token leaves nothing and carries no grid block.
    EXPECT_TRUE(run(head + "W10\x04").isEmpty());
    EXPECT_EQ(e.editgrid, 0);
    // A flag that is a letter is a type mismatch.
    prompts.expectMsg(QStringLiteral("ERROR 13 Type mismatch in QPTEvaluations"), vbIgnore);
    run(head + "W1a\x04");
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(FieldRequest, StyleOnDataScreensAndRowOnMenus) {
    EMULMAIN& e = emul();
    e.DATAON = false;
    e.MENUSON = true;
    e.textrow = 23;
    e.fieldoption = 1;
    run(head + "W10\x04");
    EXPECT_EQ(e.fieldrow, 24);
    EXPECT_EQ(dataform().datainput->fieldStyle(), 0);  // style changes only on data screens

    e.MENUSON = false;
    e.DATAON = true;
    e.screennumber = 1;
    e.shownscreen = 999;
    e.screencolumns = 84;
    e.textrow = 23;
    e.textcol = 10;
    e.fieldoption = 1;
    run(head + "W10\x04");
    EXPECT_EQ(e.fieldrow, 23);
    EXPECT_EQ(dataform().datainput->fieldStyle(), 3);
    EXPECT_EQ(dataform().datainput->styleCompanion(), 99);
    EXPECT_EQ(e.shownscreen, 1);  // drawn
    EXPECT_EQ(e.basescreen, 1);
    EXPECT_TRUE(dataform().datainput->isEnabled());
    e.fieldoption = 0;
    run(head + "W10\x04");
    EXPECT_EQ(dataform().datainput->fieldStyle(), 0);
    EXPECT_EQ(dataform().datainput->styleCompanion(), 0);
}
