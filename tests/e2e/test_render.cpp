// A host screen drawn on the real Dataform: kezhost plays gui_render.txt over Telnet
// (a data screen, an in-place update, a popup, then fields of kinds 2, 3, 4 and 5); the
// test checks the controls by name after each step and answers with the line the
// scenario expects next, so every reply byte is checked by the host.
//
// With QORBIN_RENDER_SHOT set (the Xvfb run of test_render_screenshot.cpp) the
// application window is photographed into that file after the first screen.
#include "core/emulmain.h"
#include "interaction/hostgridmodel.h"
#include "link/receiveroad.h"
#include "link/senddata.h"
#include "link/session.h"
#include "platform/editbox/editbox.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "support/hostscenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include "qorbin_sourcedir.h"

namespace {

QWidget* control(const char* name) { return dataform().findChild<QWidget*>(QLatin1String(name)); }
QString textOf(const char* name) { return controlText(control(name)); }
QRectF cellsOf(const char* name) { return cellGeometry(control(name)); }

}  // namespace

class RenderEndToEnd : public HostScenarioTest<ShellTest> {
protected:
    // Waits until the field request numbered counter has been drawn.
    ::testing::AssertionResult drawn(int counter) {
        const EMULMAIN& e = emul();
        if (waitUntil([&] { return e.fieldcounter == QByteArray::number(counter) && e.rendering == 0; }, 15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "field request " << counter << " not drawn (counter "
                                             << e.fieldcounter.toStdString() << "); host: "
                                             << host.errorOutput().toStdString();
    }
};

TEST_F(RenderEndToEnd, DataScreenUpdatePopupAndFieldKinds) {
    ASSERT_TRUE(startHost(QStringLiteral("gui_render.txt")));
    EMULMAIN& e = emul();
    Dataform& d = dataform();
    kez().show();
    d.subWindow()->showMaximized();
    kez().resize(1280, 900);
    e.screencolumns = 84;
    e.fieldcounter = "1";
    ASSERT_TRUE(connectAndLogIn());

    // 1. The data screen in full.
    ASSERT_TRUE(drawn(2));
    EXPECT_EQ(e.screennumber, 1);
    EXPECT_EQ(e.shownscreen, 1);
    EXPECT_FALSE(d.AppWind->isHidden());
    EXPECT_EQ(textOf("normaldisplay_1"), QStringLiteral("Customer:"));
    EXPECT_EQ(cellsOf("normaldisplay_1"), QRectF(2, 3, 9, 0.9));
    EXPECT_EQ(textOf("normaldisplay_2"), QStringLiteral("ACME & CO"));
    EXPECT_TRUE(qobject_cast<QLabel*>(control("normaldisplay_2"))->alignment() & Qt::AlignRight);
    EXPECT_EQ(textOf("normaldisplay_4"), QStringLiteral("      "));
    EXPECT_FALSE(control("LINKBUTTON_2")->isHidden());
    EXPECT_EQ(cellsOf("LINKBUTTON_2").topLeft(), QPointF(22, 3));
    EXPECT_FALSE(qobject_cast<QToolButton*>(control("LINKBUTTON_2"))->icon().isNull());
    EXPECT_EQ(control("IMAGEBUTTON_3")->property("Picture").toInt(), 1);
    EXPECT_EQ(control("IMAGEBUTTON_4")->property("Picture").toInt(), 2);
    EXPECT_FALSE(control("LINKBUTTON_4")->isHidden());
    EXPECT_FALSE(control("igrid_2")->isHidden());
    EXPECT_EQ(hostGridModel(2)->cellText(1, 3), "42.50");
    EXPECT_EQ(textOf("dimdisplay_1"), QStringLiteral("Qty"));
    EXPECT_EQ(control("dimdisplay_1")->property("Tag").toString(), QStringLiteral(" 1, 5"));
    EXPECT_EQ(textOf("reversedisplay_1"), QStringLiteral("00012"));
    EXPECT_EQ(cellsOf("reversedisplay_1").topLeft(), QPointF(10, 5));
    EXPECT_EQ(cellsOf("reversedisplay_2").width(), 6);
    EXPECT_EQ(e.boxused[1], 2);
    EXPECT_EQ(cellsOf("box_1"), QRectF(1, 14, 3, 4));
    EXPECT_EQ(cellsOf("box_2"), QRectF(4, 14, 3, 4));
    EXPECT_TRUE(d.box.get(3)->isHidden());  // made only now: a spare box is not made
    // The field where the host last wrote: column 7, row 6, four wide, style 3.
    EXPECT_TRUE(d.datainput->isEnabled());
    EXPECT_EQ(cellsOf("datainput").topLeft(), QPointF(7, 6));
    EXPECT_EQ(d.datainput->fieldStyle(), 3);
    EXPECT_EQ(d.datainput->maxChars(), 6);
    EXPECT_EQ(cellsOf("datainput").height(), 1.1);
    EXPECT_TRUE(d.windowTitle().contains(QLatin1String("-ORDER$ENTRY-"))) << d.windowTitle().toStdString();
    if (const QString shot = qEnvironmentVariable("QORBIN_RENDER_SHOT"); !shot.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window()));
        QTest::qWait(200);
        const QImage image = d.AppWind->grab().toImage();
        QDir().mkpath(QFileInfo(shot).absolutePath());
        EXPECT_TRUE(image.save(shot)) << shot.toStdString();
    }
    senddata("next1\r");

    // 2. Updated in place.
    ASSERT_TRUE(drawn(3));
    EXPECT_EQ(textOf("normaldisplay_5"), QStringLiteral("Total paid"));
    EXPECT_EQ(textOf("normaldisplay_6"), QStringLiteral("Notes"));
    EXPECT_EQ(textOf("dimdisplay_2"), QStringLiteral("Price"));
    EXPECT_EQ(textOf("reversedisplay_3"), QStringLiteral("9.95"));
    EXPECT_EQ(cellsOf("datainput").topLeft(), QPointF(19, 8));
    EXPECT_EQ(cellsOf("datainput").width(), 9);
    EXPECT_EQ(d.datainput->maxChars(), 8);
    EXPECT_EQ(d.datainput->fieldStyle(), 0);
    senddata("next2\r");

    // 3. The popup: the base screen's labels, then the popup's inside the frame.
    ASSERT_TRUE(drawn(4));
    EXPECT_EQ(e.popupscreen, 2);
    EXPECT_FALSE(d.popupframe->isHidden());
    EXPECT_FALSE(d.popuphead->isHidden());
    const int base = e.normalused[1];
    const QByteArray popupLabel = "normaldisplay_" + QByteArray::number(base + 1);
    EXPECT_EQ(textOf(popupLabel.constData()), QStringLiteral("Confirm?"));
    EXPECT_EQ(control(popupLabel.constData())->parentWidget(), d.popupframe);
    EXPECT_EQ(cellsOf(popupLabel.constData()).topLeft(), QPointF(2, 1));
    EXPECT_EQ(cellsOf("datainput").topLeft(), QPointF(38, 13));
    EXPECT_EQ(e.shownscreen, 2);
    senddata("next3\r");

    // 4. Kind 2: the data field, masked by the edit box.
    ASSERT_TRUE(drawn(5));
    EXPECT_TRUE(d.datainput->maskX());
    EXPECT_EQ(d.datainput->text(), QStringLiteral("secret"));
    EXPECT_TRUE(d.popupframe->isHidden());
    senddata("next4\r");
    // 5. A date.
    ASSERT_TRUE(drawn(6));
    EXPECT_EQ(e.fieldkind, "3");
    EXPECT_EQ(d.dateinput->text(), QStringLiteral("12/31/26"));
    EXPECT_TRUE(d.dateinput->isEnabled());
    EXPECT_FALSE(d.datainput->isEnabled());
    EXPECT_EQ(cellsOf("datainput").top(), 100);
    senddata("next5\r");
    // 6. A long text in the word-processor panel, four rows.
    ASSERT_TRUE(drawn(7));
    EXPECT_FALSE(d.wppanel->isHidden());
    EXPECT_TRUE(d.wpdatainput->isEnabled());
    EXPECT_EQ(cellsOf("wppanel").topLeft(), QPointF(12, 15));
    EXPECT_DOUBLE_EQ(cellsOf("wpdatainput").height(), 4 * 0.9);
    senddata("next6\r");
    // 7. No input control: the update leaves the controls as they were.
    ASSERT_TRUE(drawn(8));
    EXPECT_EQ(e.fieldkind, "5");
    EXPECT_TRUE(e.fielddata.isEmpty());
    EXPECT_FALSE(d.wppanel->isHidden());
    senddata("next7\r");

    EXPECT_TRUE(hostPassed());
}
