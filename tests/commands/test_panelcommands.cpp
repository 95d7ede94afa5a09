// The context help box (C), the error panel (E) and the help window (H).
#include "commandtest.h"

#include "commandbar/widgetcolors.h"
#include "core/emulmain.h"
#include "interaction/yarhelp.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/hostpanels.h"

#include <QListWidget>
#include <QPushButton>

using namespace bytes;

namespace {
class PanelCommands : public CommandTest {};

QStringList entries(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}
}  // namespace

TEST_F(PanelCommands, ContextHelpBox) {
    // Width and height 000: 80 by 20; column and row 000: the top left corner.
    EXPECT_EQ(command(cmd('C', "X000000000000ABCDExy\nab\nLINE2..\ntail\x04")), "");
    QWidget* box = yarContextBox();
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(cellGeometry(box), QRectF(0, 0, 80, 20));
    EXPECT_EQ(cellGeometry(contextHelpList()), QRectF(0, 1, 80, 20));
    EXPECT_EQ(cellGeometry(contextHeadButton()).width(), 80);
    EXPECT_EQ(entries(contextHelpList()), (QStringList{"ABCDE", "LINE2"}));

    emul().rowoffset = 1;
    command(cmd('C', "X005003040010no line feed"));
    EXPECT_EQ(cellGeometry(box), QRectF(5, 4, 40, 10));
    EXPECT_TRUE(entries(contextHelpList()).isEmpty());

    EXPECT_EQ(command(cmd('C', "Cwhatever")), "");
    EXPECT_TRUE(box->isHidden());
}

TEST_F(PanelCommands, ErrorPanelPlacesColoursAndMovesIntoThePopup) {
    EMULMAIN& e = emul();
    e.screennumber = 3;
    e.popupscreen = 0;  // no popup
    // Nine characters and the EOT: 10 + 15 columns wide; the height field as it is.
    EXPECT_EQ(command(cmd('E', "H010005999002Bad value\x04")), "");
    QPushButton* panel = errorPanel();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->text(), "Bad value");
    EXPECT_EQ(foreColor(panel), QColor(255, 0, 0));
    EXPECT_EQ(cellGeometry(panel), QRectF(11, 5, 25, 2));
    EXPECT_EQ(panel->parentWidget(), dataform().AppWind);

    command(cmd('E', "X001002000000  Note  \x04"));
    EXPECT_EQ(foreColor(panel), QColor(0, 0, 255));
    EXPECT_EQ(cellGeometry(panel).height(), 0);
    EXPECT_EQ(panel->text(), "Note");

    // The popup on show: the panel goes into its frame at the same place on the window.
    QWidget* frame = popupFrame();
    setCellGeometry(frame, QRectF(3, 2, 30, 8));
    e.popupscreen = e.screennumber = 7;
    command(cmd('E', "H010005000001Inside\x04"));
    EXPECT_EQ(panel->parentWidget(), frame);
    EXPECT_EQ(cellGeometry(panel).topLeft(), QPointF(11 - 3, 5 - 2));
    // A second message while the panel is in the frame takes the same place.
    command(cmd('E', "H020006000001Again\x04"));
    EXPECT_EQ(panel->parentWidget(), frame);
    EXPECT_EQ(cellGeometry(panel).topLeft(), QPointF(21 - 3, 6 - 2));
    e.popupscreen = 0;
    command(cmd('E', "H010005000001Back\x04"));
    EXPECT_EQ(panel->parentWidget(), dataform().AppWind);

    EXPECT_EQ(command(cmd('E', "C")), "");
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(PanelCommands, ErrorOnTheLastRowIsAMessageAnsweredWithCr) {
    errorPanel()->hide();
    prompts.expectMsg(QStringLiteral("Record locked"));
    EXPECT_EQ(command(cmd('E', "H000024000000  Record locked \x04")), "");
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(sent(), "\r");
    EXPECT_TRUE(errorPanel()->isHidden());
    EXPECT_EQ(errorPanel()->text(), "");
}

TEST_F(PanelCommands, HelpWindowIsModalAndLeavesNothing) {
    QStringList shown;
    QString title;
    answerModal("YarHelp", "endhelp", [&](QWidget* w) {
        shown = entries(static_cast<YarHelp*>(w)->HELPBOX);
        title = w->windowTitle();
    });
    EXPECT_EQ(command(cmd('H', QByteArray("xFirst\0 lx\nSecondxy\nab\n\x04", 25))), "");
    EXPECT_TRUE(modalAnswered);
    EXPECT_EQ(title, "GENERAL HELP");
    EXPECT_EQ(shown, (QStringList{"First ", "Second", ""}));  // NULs go before the lines are cut
    // Each H finds the window new; a text without LF is one entry.
    answerModal("YarHelp", "cancelbutton", [&](QWidget* w) { shown = entries(static_cast<YarHelp*>(w)->HELPBOX); });
    EXPECT_EQ(command(cmd('H', "xonly text")), "");
    EXPECT_EQ(shown, QStringList{"only text"});
}
