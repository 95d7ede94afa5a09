// FKEYBAR_Execute: function keys by bar and position, the key items of the Standard and
// Special Functions popups, the word-processor panel's rules, host menu commands and the
// ids handled in the dispatcher itself.
#include "commandbar_fixture.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

// Checks which bytes reach the host when a control is executed. A case picks a control by bar and
// position, by popup and position, or by id, and the result depends on whether a host menu is
// active, whether the word-processor panel is enabled, whether its text was changed, and on the
// host's level. The fixture adds one host command to the menu, and the cases give it different
// parameters. Since reading the sent bytes also empties them, one case does not see those of
// another.
constexpr int StandardPopup = 1051;
constexpr int SpecialPopup = 1052;
// An id that the built-in layout does not use, so the dispatcher has to treat the control as a
// host command.
constexpr int HostCommandId = 5000;

class Dispatch : public CommandBarTest {
public:
    void SetUp() override {
        CommandBarTest::SetUp();
        // After a skip in the base the bars pointer is still null, and the addControl below would
        // go through it.
        if (IsSkipped()) return;
        Dataform& d = dataform();
        d.datainput->setEnabled(false);
        d.wpdatainput->setEnabled(false);
        d.wpdatainput->setPlainText(QStringLiteral("hello"));
        emul().hostversion = 11;
        // A host menu command at the end of the menu.
        hostCommand = bars->bar(3)->addControl(BarControlType::Button, HostCommandId, QStringLiteral("Orders"));
    }
    CommandBarControl* hostCommand = nullptr;
};

// The bytes expected for the panel's "hello": the start mark, the text with a CR, then an end that
// differs by key.
QByteArray wpText(const QByteArray& end) { return "\x01&WPSTART&hello\r" + end; }

}  // namespace

TEST_F(Dispatch, ControlsToBytes) {
    // The flags are set before the click runs, which is why the click is stored as a function and
    // not made while the table is built.
    struct Case {
        const char* name;
        std::function<void(Dispatch&)> click;
        bool menuson = false;
        bool panel = false;
        int docchanged = 0;
        int hostversion = 11;
        QByteArray bytes;
    };
    auto bar = [](int b, int p) { return [b, p](Dispatch& t) { t.clickBar(b, p); }; };
    auto popup = [](int id, int p) { return [id, p](Dispatch& t) { t.clickInPopup(id, p); }; };
    auto id = [](int i) { return [i](Dispatch& t) { t.click(i); }; };
    auto host = [](const char* parameter) {
        return [parameter](Dispatch& t) {
            t.hostCommand->setParameter(QLatin1String(parameter));
            t.hostCommand->execute();
        };
    };
    // After the \x01 the keys count up from '@': key 3 is 'B', key 5 'D', key 8 'G'. Shifted
    // position p is key p + 12, so position 4 is key 16 and sends 'c', and position 12 is key 24
    // and sends 'k'. The literals are split after \x01 because a following B, c or D would be read
    // as part of the hex number.
    const Case cases[] = {
        {"F3 on bar 1", bar(1, 3), false, false, 0, 11, "\x01" "B\r"},
        {"fourth shifted key is key 16", bar(2, 4), false, false, 0, 11, "\x01" "c\r"},
        {"twelfth shifted key is key 24", bar(2, 12), false, false, 0, 11, "\x01" "k\r"},
        {"Standard Functions item 5", popup(StandardPopup, 5), false, false, 0, 11, "\x01" "D\r"},
        {"Special Functions item 4 is key 16", popup(SpecialPopup, 4), false, false, 0, 11, "\x01" "c\r"},
        {"F10 on a host of level 10 is F12", bar(1, 10), false, false, 0, 10, "\x01" "K\r"},
        {"F10 on a host of level 11", bar(1, 10), false, false, 0, 11, "\x01" "I\r"},
        {"Help for Current Application", id(1101), false, false, 0, 11, "\x01@\r"},
        {"Help for Current Application with the panel open", id(1101), false, true, 1, 11, "\x01@\r"},
        {"host command P123 on a menu", host("P123"), true, false, 0, 11, "%P123\r"},
        {"host command M12 on a menu", host("M12"), true, false, 0, 11, "12\r"},
        {"host command off a menu", host("P123"), false, false, 0, 11, ""},
        {"a popup is a host command", id(1046), true, false, 0, 11, "\r"},
        {"Check Version popup does nothing", id(1085), true, false, 0, 11, ""},
        {"panel: F2 sends the text without a key", bar(1, 2), false, true, 0, 11, wpText("&WPDONE&\r")},
        {"panel: F5 ends the text with the key", bar(1, 5), false, true, 0, 11, wpText("&WPDONECMD&\r\x01" "D\r")},
        {"panel: F8 on unchanged text", bar(1, 8), false, true, 0, 11, wpText("&WPDONECMD&\r\x01G\r")},
        {"panel: Standard Functions item 2", popup(StandardPopup, 2), false, true, 0, 11, wpText("&WPDONE&\r")},
        {"panel: Special Functions item 8 never asks", popup(SpecialPopup, 8), false, true, 1, 11,
         wpText("&WPDONECMD&\r\x01g\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EMULMAIN& e = emul();
        // Host commands send nothing unless this is on.
        e.MENUSON = c.menuson;
        e.docchanged = c.docchanged;
        e.hostversion = c.hostversion;
        // The enabled state of the field is what brings in the panel's rules, not the text in it.
        dataform().wpdatainput->setEnabled(c.panel);
        dataform().wpdatainput->setPlainText(QStringLiteral("hello"));  // each send empties it
        c.click(*this);
        EXPECT_EQ(sent(), c.bytes);
    }
    // No case may ask, not even Special Functions item 8 on changed text.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Dispatch, CancelOnChangedPanelTextAsksFirst) {
    emul().docchanged = 1;
    dataform().wpdatainput->setEnabled(true);
    prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbYes);
    clickBar(1, 8);
    EXPECT_EQ(sent(), "\x01G\r");  // the key alone, the text is dropped
    // The question has to come again, so the Yes above must leave the text marked as changed. A No
    // sends neither the key nor the text.
    prompts.expectMsg(QStringLiteral("Text Changes will be lost, are you sure?"), vbNo);
    clickBar(1, 8);
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.shown().at(0).buttons, int(vbYesNo));
}

TEST_F(Dispatch, ReleaseOfTheAnsweredScreenLockSendsNothing) {
    EMULMAIN& e = emul();
    // The lock counts as answered when both values are equal; its release then clears the
    // remembered one.
    e.fieldcounter = "7";
    e.lastanswered = "7";
    // The built-in menu has no item with this id, so the test adds one and executes it at once.
    bars->bar(3)->addControl(BarControlType::Button, 1106, QStringLiteral("Unlock"))->execute();
    EXPECT_TRUE(e.lastanswered.isEmpty());
    EXPECT_EQ(sent(), "");
}

TEST_F(Dispatch, RightClickOnAControlIsReported) {
    CommandBarControl* reported = nullptr;
    QObject::connect(bars, &CommandBars::controlRightClicked, bars, [&](CommandBarControl* c) { reported = c; });
    dataform().show();
    QWidget* button = hostCommand->widget();
    // The signal below is emitted by this widget, so the test cannot go on without one.
    ASSERT_NE(button, nullptr);
    // The Shortcuts pane hears it too: a host command without a parameter is not added.
    prompts.expectMsg(QStringLiteral("Orders cannot be added to your shortcut list"));
    // Stands in for the mouse; the handlers run inside the emit, so the result can be checked on
    // the next line.
    Q_EMIT button->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(reported, hostCommand);
    EXPECT_TRUE(prompts.allAnswered());
}
