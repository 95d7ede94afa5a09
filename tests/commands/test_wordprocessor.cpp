// The word-processor panel: the block its text goes as, its keys and typing on the real
// editor, and the spell check on real Hunspell dictionaries.
#include "commandtest.h"

#include "commandbar/commandchecks.h"
#include "commands/wordprocessor.h"
#include "core/emulmain.h"
#include "interaction/inqlist.h"
#include "platform/spell/spellchecker.h"
#include "shell/dataform.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace bytes;

namespace {

const QByteArray Start("\x01&WPSTART&");
const QByteArray Done("&WPDONE&\r");
const QByteArray DoneCmd("&WPDONECMD&\r");
const QByteArray F3("\x01" "B\r");
const QByteArray ShiftF3("\x01" "b\r");
const QByteArray F8("\x01" "G\r");

class WordProcessor : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        f = &dataform();
        wp = f->wpdatainput;
        // The other editor stays out of the spell checker's way unless a test enables it.
        f->datainput->setEnabled(false);
        // Focus moves only in an active window.
        QWidget* top = f->window();
        top->show();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    }
    void TearDown() override {
        dataform().VSSpell1->setAsker({});
        setCommandChecked(1075, false);
        CommandTest::TearDown();
    }

    // The panel as a field request of kind 4 leaves it: shown, enabled, filled, the host
    // waiting for the answer.
    void openPanel(const QString& text, int length = 40, const QByteArray& data = {}) {
        EMULMAIN& e = emul();
        e.fieldkind = "4";
        e.fieldlength = length;
        // As the field request leaves it: the value in the editor and in fieldoriginal.
        e.fieldoriginal = data;
        e.fielddata.clear();
        e.fielddisplay.clear();
        e.MENUSON = false;
        e.fieldpending = 1;
        e.inputopen = 1;
        f->wppanel->show();
        wp->setEnabled(true);
        wp->setPlainText(text);
        e.docchanged = 0;
        clearSent();
    }
    void type(const QString& s) { QTest::keyClicks(wp, s); }

    Dataform* f = nullptr;
    TextEditBox* wp = nullptr;
};

}  // namespace

TEST(WordProcessorLines, CutRules) {
    struct Case {
        QByteArray text;
        int length;
        QList<QByteArray> lines;
    } cases[] = {
        // The blank stays and begins the next line.
        {"abcd efgh ijkl", 10, {"abcd efgh", " ijkl"}},
        {"abcdefghijklmno", 5, {"abcde", "fghij", "klmno"}},
        {"one^two", 10, {"one^", "two"}},
        {"one two^three", 5, {"one", " two^", "three"}},
        {"^^x", 10, {"^", "^", "x"}},
        // The rest fits: no cut at a blank.
        {"abcd efgh", 9, {"abcd efgh"}},
        // A blank only at the line's first place: cut hard.
        {" abcdefghijk", 5, {" abcd", "efghi", "jk"}},
        // No line length: one line per "^", never a loop.
        {"one two three^four", 0, {"one two three^", "four"}},
        {"a b c", -3, {"a b c"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.length));
        EXPECT_EQ(wpLines(c.text, c.length), c.lines);
    }
}

TEST_F(WordProcessor, OkSendsTheBlockAndEmptiesTheEditor) {
    struct Case {
        QString text;
        int length;
        QByteArray data;
        bool menu;
        QByteArray expect;
    } cases[] = {
        {"abcd efgh ijkl", 10, {}, false, Start + "abcd efgh\r ijkl\r" + Done},
        {"first line\nsecond", 40, {}, false, Start + "first line^\rsecond\r" + Done},
        {"", 40, "old", false, Start + "DELETE\r" + Done},
        {"", 40, {}, false, Start + Done},
        {"", 40, "old", true, "3\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        openPanel(c.text, c.length, c.data);
        emul().MENUSON = c.menu;
        emul().menuchoice = 3;
        f->wpok->click();
        EXPECT_EQ(sent(), c.expect);
        EXPECT_TRUE(wp->toPlainText().isEmpty());
        EXPECT_EQ(emul().fieldpending, 1);  // OK leaves the field waiting
    }
}

TEST_F(WordProcessor, FunctionKeysSendTheTextThenTheKey) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QByteArray expect;
        int pending;
    } cases[] = {
        {Qt::Key_F2, Qt::NoModifier, Start + "hello\r" + Done, 1},
        {Qt::Key_F2, Qt::ControlModifier, Start + "hello\r" + Done, 1},
        {Qt::Key_Tab, Qt::NoModifier, Start + "hello\r" + Done, 1},
        {Qt::Key_F3, Qt::NoModifier, Start + "hello\r" + DoneCmd + F3, 0},
        {Qt::Key_F3, Qt::ShiftModifier, Start + "hello\r" + DoneCmd + ShiftF3, 0},
        // Shift with another modifier is not the shifted key.
        {Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier, Start + "hello\r" + DoneCmd + F3, 0},
        // Shift+F8 goes as the other shifted keys do: the text with key 20.
        {Qt::Key_F8, Qt::ShiftModifier, Start + "hello\r" + DoneCmd + "\x01g\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(QKeySequence(c.key | c.mods)));
        openPanel(QStringLiteral("hello"));
        QTest::keyClick(wp, Qt::Key(c.key), c.mods);
        EXPECT_EQ(sent(), c.expect);
        EXPECT_EQ(emul().fieldpending, c.pending);
    }
    // Tab never lands in the text.
    openPanel(QStringLiteral("x"));
    emul().fieldpending = 0;
    QTest::keyClick(wp, Qt::Key_Tab);
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("x"));
}

TEST_F(WordProcessor, KeysAfterAFunctionKeyDoNothingUntilHostText) {
    openPanel(QStringLiteral("one"));
    QTest::keyClick(wp, Qt::Key_F5);
    EXPECT_EQ(sent(), Start + "one\r" + DoneCmd + "\x01" "D\r");
    wp->setPlainText(QStringLiteral("two"));
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F2, Qt::Key_Tab, Qt::Key_F8}) QTest::keyClick(wp, k);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("two"));
}

TEST_F(WordProcessor, F8AndCancelAskBeforeDroppingAChangedText) {
    // Unchanged: only the key, no question.
    openPanel(QStringLiteral("kept"));
    QTest::keyClick(wp, Qt::Key_F8);
    EXPECT_EQ(sent(), F8);
    EXPECT_EQ(emul().fieldpending, 0);
    openPanel(QStringLiteral("kept"));
    f->wpcancel->click();
    EXPECT_EQ(sent(), F8);

    for (bool viaCancel : {false, true}) {
        SCOPED_TRACE(viaCancel ? "Cancel" : "F8");
        openPanel(QStringLiteral("text"));
        wp->moveCursor(QTextCursor::End);
        type(QStringLiteral("s"));
        EXPECT_EQ(emul().docchanged, 1);
        auto press = [&] {
            if (viaCancel)
                f->wpcancel->click();
            else
                QTest::keyClick(wp, Qt::Key_F8);
        };
        prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbNo);
        press();
        EXPECT_EQ(sent(), "");
        EXPECT_EQ(wp->toPlainText(), QStringLiteral("texts"));
        EXPECT_EQ(QApplication::focusWidget(), wp);
        EXPECT_EQ(emul().fieldpending, 1);
        prompts.expectMsg(QStringLiteral("Text Changes will be lost"), vbYes);
        press();
        EXPECT_EQ(sent(), F8);
        // The editor keeps the text until the host answers.
        EXPECT_EQ(wp->toPlainText(), QStringLiteral("texts"));
        EXPECT_TRUE(prompts.allAnswered());
    }
}

TEST_F(WordProcessor, ShiftOrCtrlPauseBreaksToTheTerminal) {
    openPanel(QStringLiteral("abc"));
    QTest::keyClick(wp, Qt::Key_Pause);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(emul().guimode, 1);
    QTest::keyClick(wp, Qt::Key_Pause, Qt::ShiftModifier);
    EXPECT_EQ(sent(), "\x03");
    EXPECT_EQ(emul().guimode, 0);
}

TEST_F(WordProcessor, TypingRules) {
    EMULMAIN& e = emul();
    // Capitals; Backspace takes the last typed key back but never the first.
    openPanel(QString());
    e.uppercaseinput = 1;
    e.typedkeys.clear();
    type(QStringLiteral("ab1"));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("AB1"));
    EXPECT_EQ(e.typedkeys, "AB1");
    QTest::keyClick(wp, Qt::Key_Backspace);
    QTest::keyClick(wp, Qt::Key_Backspace);
    QTest::keyClick(wp, Qt::Key_Backspace);
    EXPECT_EQ(e.typedkeys, "A");
    EXPECT_EQ(wp->toPlainText(), QString());
    e.uppercaseinput = 0;

    // The display text goes at the first key typed over it.
    openPanel(QStringLiteral("Type here"), 20);
    e.fielddisplay = "Type here";
    wp->moveCursor(QTextCursor::End);
    type(QStringLiteral("xy"));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("xy"));

    // An open inquiry list is answered "-1" and hidden.
    openPanel(QString());
    QWidget* inq = inquiryPanel().panel;
    ASSERT_TRUE(inq);
    inq->show();
    type(QStringLiteral("q"));
    EXPECT_EQ(sent(), "-1\r");
    EXPECT_TRUE(inq->isHidden());

    // Nothing of this while the field is closed for typing.
    openPanel(QString());
    e.inputopen = 0;
    e.uppercaseinput = 1;
    e.typedkeys = "z";
    type(QStringLiteral("a"));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(e.typedkeys, "z");
    e.uppercaseinput = 0;
}

TEST_F(WordProcessor, OnlyTheOperatorsEditsCountAsChanges) {
    openPanel(QStringLiteral("from the host"));
    EXPECT_EQ(emul().docchanged, 0);
    wp->clear();
    EXPECT_EQ(emul().docchanged, 0);
    type(QStringLiteral("x"));
    EXPECT_EQ(emul().docchanged, 1);
    // Losing the focus on a word-processor field empties the field's data.
    emul().fielddata = "data";
    f->wpok->setFocus();
    wp->setFocus();
    f->wpok->setFocus();
    EXPECT_TRUE(emul().fielddata.isEmpty());
}

TEST_F(WordProcessor, CommandBarF8RuleSendsOrDrops) {
    openPanel(QStringLiteral("note"));
    int dropped = 0;
    wpBackRule(F8, [&] { ++dropped; });
    EXPECT_EQ(sent(), Start + "note\r" + DoneCmd + F8);
    openPanel(QStringLiteral("note"));
    emul().docchanged = 1;
    prompts.expectMsg(QStringLiteral("Text Changes"), vbNo);
    wpBackRule(F8, [&] { ++dropped; });
    EXPECT_EQ(dropped, 0);
    prompts.expectMsg(QStringLiteral("Text Changes"), vbYes);
    wpBackRule(F8, [&] { ++dropped; });
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(sent(), "");
}

// ---- spell check

namespace {

// A dictionary of a few words, made for the test.
QString tinyDictionary(const QString& folder) {
    const QString base = folder + QStringLiteral("/tiny");
    QFile aff(base + QStringLiteral(".aff"));
    aff.open(QIODevice::WriteOnly);
    aff.write("SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n");
    QFile dic(base + QStringLiteral(".dic"));
    dic.open(QIODevice::WriteOnly);
    dic.write("5\nthe\ncat\nsat\nmat\ncafé\n");
    return base;
}

class SpellCheck : public WordProcessor {
protected:
    void SetUp() override {
        WordProcessor::SetUp();
        spell = f->VSSpell1;
        spell->setDictionary(tinyDictionary(tmp->path()));
    }
    void TearDown() override {
        spell->setDictionary(QStringLiteral("/usr/share/hunspell/en_US"));
        setCommandChecked(1076, false);
        WordProcessor::TearDown();
    }
    // Answers each question in turn, keeping what was asked and the selection then.
    void answers(std::vector<SpellChecker::Decision> list) {
        script = std::move(list);
        asked.clear();
        spell->setAsker([this](const QString& word, const QStringList&) {
            asked << word + QLatin1Char('=') + wp->textCursor().selectedText();
            if (script.empty()) return SpellChecker::Decision{};
            const SpellChecker::Decision d = script.front();
            script.erase(script.begin());
            return d;
        });
    }

    SpellChecker* spell = nullptr;
    std::vector<SpellChecker::Decision> script;
    QStringList asked;
};

using A = SpellChecker::Answer;

}  // namespace

TEST_F(SpellCheck, ChangeSelectsReplacesAndLeavesTheClipboard) {
    openPanel(QStringLiteral("the cst sat on teh mat"));
    answers({{A::Change, QStringLiteral("cat")}, {A::Ignore, {}}, {A::Cancel, {}}});
    f->wpspell->click();
    // Each word is selected while asked; "teh", ignored once, is asked again by the
    // second check, which Cancel ends.
    EXPECT_EQ(asked, (QStringList{"cst=cst", "on=on", "teh=teh", "on=on"}));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("the cat sat on teh mat"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cat"));
    EXPECT_EQ(emul().docchanged, 1);
    EXPECT_EQ(QApplication::focusWidget(), wp);
}

TEST_F(SpellCheck, ChangeAllAndIgnoreAllCarryThroughBothChecks) {
    openPanel(QStringLiteral("teh cat, teh mat; zzz teh zzz"));
    answers({{A::ChangeAll, QStringLiteral("the")}, {A::IgnoreAll, {}}});
    f->wpspell->click();
    EXPECT_EQ(asked, (QStringList{"teh=teh", "zzz=zzz"}));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("the cat, the mat; zzz the zzz"));
    EXPECT_EQ(spell->resultCount(), 0);  // the second check found nothing to change
}

TEST_F(SpellCheck, BothEnabledEditorsFollowTheChecker) {
    openPanel(QStringLiteral("the cst"));
    EditBox* d = f->datainput;
    d->setEnabled(true);
    d->setText(QStringLiteral("the cst"));
    QString selectedInField;
    spell->setAsker([&](const QString&, const QStringList&) {
        selectedInField = d->selectedText();
        return SpellChecker::Decision{A::Change, QStringLiteral("cat")};
    });
    spell->text = wp->toPlainText();
    spell->check();
    EXPECT_EQ(selectedInField, QStringLiteral("cst"));
    EXPECT_EQ(d->text(), QStringLiteral("the cat"));
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("the cat"));
    EXPECT_EQ(spell->text, QStringLiteral("the cat"));
    EXPECT_EQ(spell->resultCount(), 1);
    // Finished: the field first, then the word-processor editor keeps the focus.
    EXPECT_EQ(QApplication::focusWidget(), wp);
}

TEST_F(SpellCheck, CapitalsOnlyWithTheirOption) {
    openPanel(QStringLiteral("XYZ cat Qqq"));
    answers({});
    f->wpspell->click();
    // Each check's question is cancelled; the second check asks again.
    EXPECT_EQ(asked, (QStringList{"Qqq=Qqq", "Qqq=Qqq"}));
    ASSERT_TRUE(setCommandChecked(1076, true));
    answers({});
    f->wpspell->click();
    EXPECT_EQ(asked, (QStringList{"XYZ=XYZ", "XYZ=XYZ"}));
}

TEST_F(SpellCheck, EmptyTextAndMissingDictionary) {
    openPanel(QString());
    answers({});
    f->wpspell->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(wp->toPlainText().isEmpty());

    spell->setDictionary(tmp->path() + QStringLiteral("/none"));
    openPanel(QStringLiteral("cst"));
    prompts.expectMsg(QStringLiteral("The spelling dictionary could not be loaded."));
    f->wpspell->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(wp->toPlainText(), QStringLiteral("cst"));
}

TEST_F(SpellCheck, TypedWordMarksOnlyWithCheckSpelling) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(setCommandChecked(1075, on));
        openPanel(QString());
        wp->clearFocus();
        wp->setFocus();
        ASSERT_TRUE(waitUntil([&] { return wp->hasFocus(); }));
        EXPECT_EQ(spellOptions().mode, on ? 3 : 0);
        EXPECT_EQ(spellOptions().flag, on ? 1 : 0);
        type(QStringLiteral("the cst sat "));
        QCoreApplication::processEvents();
        using Marks = QList<QPair<int, int>>;
        const Marks expected = on ? Marks{{4, 7}} : Marks{};
        EXPECT_EQ(wp->marks(), expected);
        EXPECT_EQ(wp->toPlainText(), QStringLiteral("the cst sat "));
        if (on) {
            EXPECT_EQ(spell->switchS, 0);
        }
    }
    // With the item switched off while the editor follows, the event changes nothing.
    ASSERT_TRUE(setCommandChecked(1075, true));
    openPanel(QString());
    wp->clearFocus();
    wp->setFocus();
    setCommandChecked(1075, false);
    type(QStringLiteral("cst "));
    QCoreApplication::processEvents();
    EXPECT_TRUE(wp->marks().isEmpty());
}

TEST_F(SpellCheck, EnglishDictionaryThroughTheDialog) {
    spell->setDictionary(QStringLiteral("/usr/share/hunspell/en_US"));
    if (!spell->available()) GTEST_SKIP() << "the en_US dictionary of hunspell-en-us is not installed";
    openPanel(QStringLiteral("I recieve teh letter."));
    QStringList shown;
    auto look = [&](QWidget* dlg) {
        shown << dlg->findChild<QLabel*>(QStringLiteral("wordlabel"))->text();
        auto* list = dlg->findChild<QListWidget*>(QStringLiteral("suggestions"));
        shown << (list->count() > 0 ? list->item(0)->text() : QString());
    };
    // Change takes the first suggestion; the next questions (one in each check) are
    // cancelled.
    QStringList buttons{QStringLiteral("change"), QStringLiteral("cancel"), QStringLiteral("cancel")};
    QObject context;
    QObject::connect(spell, &SpellChecker::foundWord, &context, [&] {
        if (!buttons.isEmpty()) answerModal("SpellDialog", qPrintable(buttons.takeFirst()), look);
    });
    f->wpspell->click();
    EXPECT_TRUE(buttons.isEmpty());
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0], QStringLiteral("Not in dictionary: recieve"));
    EXPECT_EQ(shown[1], QStringLiteral("receive"));
    EXPECT_EQ(shown[2], QStringLiteral("Not in dictionary: teh"));
    EXPECT_TRUE(wp->toPlainText().startsWith(QStringLiteral("I receive teh")));
}
