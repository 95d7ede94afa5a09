// The input field of a drawing: placement by kind, widening over a label, maximum
// length, the completion's enabling, the error panel and the caption.
#include "render/rendertest.h"

#include "commands/commands.h"
#include "core/ui.h"
#include "platform/editbox/editbox.h"
#include "render/render.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

class InputField : public RenderTest {
protected:
    double endWidth() {
        return QFontMetricsF(form().AppWind->font()).horizontalAdvance(QStringLiteral("_END_")) / form().AppWind->unitX();
    }
};

TEST_F(InputField, DataFieldPlacedFullAndUpdateWithStyle) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    ASSERT_LT(endWidth(), 10);
    for (int style : {0, 3}) {
        SCOPED_TRACE(style);
        d.datainput->setFieldStyle(style);
        field("1", 5, 20, 10, 10);
        drawFull();
        const double margin = style == 3 ? 3 : 1;
        EXPECT_EQ(cells(d.datainput), QRectF(20, 5, 10 + margin, 1.1));
        EXPECT_TRUE(d.datainput->isEnabled());
        EXPECT_TRUE(d.datainput->hasFocus() || !d.window()->isActiveWindow());
        EXPECT_TRUE(d.dateinput->isHidden() || cells(d.dateinput).top() == 100);
        EXPECT_FALSE(d.dateinput->isEnabled());
        EXPECT_TRUE(d.wppanel->isHidden());
        draw();  // the slot on show: the update
        EXPECT_EQ(cells(d.datainput).width(), 10 + margin);
        EXPECT_EQ(e.fieldpending, 1);
    }
}

TEST_F(InputField, MaximumLengthFullAndUpdate) {
    Dataform& d = form();
    struct Case {
        int length, full, update;
    } cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {7, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        field("1", 5, 20, c.length, 4);
        drawFull();
        EXPECT_EQ(d.datainput->maxChars(), c.full);
        draw();
        EXPECT_EQ(d.datainput->maxChars(), c.update);
    }
    // 0 is the edit box's "no limit": text still goes in.
    d.datainput->setText(QStringLiteral("123456"));
    EXPECT_EQ(d.datainput->text(), QStringLiteral("123456"));
}

TEST_F(InputField, WideningOverALabelAtTheFieldsPlace) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    display(1, "A,19,6,4,0,0,,,0|abcdef");   // at column 20, row 5: the field's place
    display(1, "B,19,12,4,0,0,,,0|abcdefghijkl");  // the same place, a higher index
    display(1, "C,20,30,4,0,0,,,0|one column off");
    field("1", 5, 20, 4, 4);
    drawFull();
    EXPECT_EQ(cells(d.datainput).width(), 13);
    d.datainput->setFieldStyle(3, 99);
    drawFull();
    EXPECT_EQ(cells(d.datainput).width(), 15);
    field("3", 5, 20, 4, 4);
    drawFull();
    EXPECT_EQ(cells(d.dateinput).width(), 17);
    EXPECT_TRUE(d.dateinput->isEnabled());
    EXPECT_FALSE(d.datainput->isEnabled());
    EXPECT_EQ(cells(d.datainput).top(), 100);
    field("4", 5, 20, 30, 12);
    drawFull();
    EXPECT_EQ(cells(d.wppanel).width(), 30);  // never widened

    // Inside the popup frame a label is compared at its place plus the frame's corner.
    ClearDataScreen();
    d.datainput->setFieldStyle(0);
    setCellGeometry(d.popupframe, QRectF(10, 2, 40, 10));
    display(2, "P,19,9,4,0,0,,,0|123456789");
    e.popupscreen = 2;
    e.basescreen = 1;
    field("1", 5, 20, 4, 4);
    drawFull(2);
    EXPECT_EQ(label(1)->parentWidget(), d.popupframe);
    EXPECT_EQ(cells(d.datainput).width(), 10);
}

TEST_F(InputField, DateAndWordProcessorAndNoControl) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    // A date field longer than "_END_": fieldlength + 3; the update makes it fieldwidth + 5.
    e.fielddata = "12/31/26";
    field("3", 6, 30, 12, 8);
    drawFull();
    EXPECT_EQ(cells(d.dateinput), QRectF(30, 6, 15, 1.1));
    EXPECT_EQ(d.dateinput->text(), QStringLiteral("12/31/26"));
    EXPECT_EQ(e.fieldoriginal, "12/31/26");
    EXPECT_TRUE(e.fielddata.isEmpty());
    draw();
    EXPECT_EQ(cells(d.dateinput).width(), 13);

    // The word-processor panel: fieldlength wide in full, fieldwidth in an update; its
    // height comes from the requested rows at every drawing.
    // With no value waiting in fielddata the panel keeps its text (the request put it there).
    e.wprows = 6;
    e.fielddisplay = "a display text";
    d.wpdatainput->setPlainText(QStringLiteral("typed so far"));
    field("4", 3, 10, 50, 40);
    drawFull();
    const double okHeight = cells(d.wpok).height();
    EXPECT_EQ(cells(d.wppanel), QRectF(10, 3, 50, 6 * 0.9 + okHeight));
    EXPECT_EQ(d.wpdatainput->toPlainText(), QStringLiteral("typed so far"));
    EXPECT_FALSE(d.wppanel->isHidden());
    EXPECT_TRUE(d.wpdatainput->isEnabled());
    EXPECT_EQ(e.docchanged, 0);
    for (int i = 0; i < 3; ++i) drawFull();  // redraws without a new request keep the height
    EXPECT_DOUBLE_EQ(cells(d.wppanel).height(), 6 * 0.9 + okHeight);
    draw();
    EXPECT_EQ(cells(d.wppanel).width(), 40);
    EXPECT_DOUBLE_EQ(cells(d.wpok).top(), cells(d.wpdatainput).bottom());

    // Kind 5: nothing placed, the value kept as the original and emptied.
    e.fielddisplay.clear();
    e.fielddata = "kept";
    field("5", 3, 10);
    drawFull();
    EXPECT_EQ(e.fieldoriginal, "kept");
    EXPECT_TRUE(e.fielddata.isEmpty());
    EXPECT_FALSE(d.datainput->isEnabled());
    EXPECT_TRUE(d.wppanel->isHidden());
    // An update of kind 5 leaves every control as it was.
    d.datainput->setEnabled(true);
    draw();
    EXPECT_TRUE(d.datainput->isEnabled());
}

// The real field request on a screen not yet on show: the request hands the host's value
// to the control and to fieldoriginal and empties fielddata, then the screen is drawn in
// full. The drawing keeps what the request gave (the answer rules read fieldoriginal).
TEST_F(InputField, AFullDrawingKeepsWhatTheFieldRequestGave) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    const struct {
        QByteArray token, display, data;
        std::function<QString()> shown;  // the control's text, when it has one
    } cases[] = {
        {"W10\x04", "", "00012", [&] { return d.datainput->text(); }},
        {"W19\x04", "MM/DD/YY", "12/31/26", [&] { return d.dateinput->text(); }},
        {"W40\x04", "", "Old notes", [&] { return d.wpdatainput->toPlainText(); }},
        {"W50\x04", "", "no control", nullptr},
    };
    e.fieldcounter = "1";
    e.textcol = 10;
    e.textrow = 3;
    e.fieldlength = 50;
    e.fieldwidth = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        e.fielddisplay = c.display;
        e.fielddata = c.data;
        e.shownscreen = 0;  // the screen is drawn in full
        e.worktext = "\x1bH\x04" + c.token;
        QPTEvaluations();
        ASSERT_EQ(e.shownscreen, 1);
        EXPECT_EQ(e.fieldoriginal, c.data);
        if (c.shown) {
            EXPECT_EQ(c.shown(), QString::fromLatin1(c.data));
        }
        EXPECT_TRUE(e.fielddata.isEmpty());
    }
    EXPECT_EQ(e.docchanged, 0);

    // A drawing with no request before it takes a value still waiting in fielddata.
    field("4", 3, 10, 50, 40);
    e.fielddata = "fresh";
    drawFull();
    EXPECT_EQ(d.wpdatainput->toPlainText(), QStringLiteral("fresh"));
    EXPECT_EQ(e.fieldoriginal, "fresh");
}

TEST_F(InputField, AFieldLeftEnabledIsPlacedNotParked) {
    Dataform& d = form();
    field("1", 5, 20);
    drawFull();
    ASSERT_TRUE(d.datainput->isEnabled());
    field("1", 8, 40);
    drawFull();  // the old field was still enabled: the new place holds
    EXPECT_EQ(cells(d.datainput).topLeft(), QPointF(40, 8));
    EXPECT_TRUE(d.datainput->isEnabled());
}

TEST_F(InputField, ErrorPanelCaptionAndTerminalPane) {
    EMULMAIN& e = emul();
    Dataform& d = form();
    e.account = QStringLiteral("KEZ");
    e.hostsession.clear();
    d.ErrorPANEL->show();
    field("1", 5, 20);
    drawFull();
    EXPECT_FALSE(d.ErrorPANEL->isHidden());
    EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral("-KEZ-ORDER$ENTRY-"))) << d.windowTitle().toStdString();
    d.ErrorPANEL->hide();
    drawFull();
    EXPECT_TRUE(d.ErrorPANEL->isHidden());

    EXPECT_EQ(e.dockterminal, 12);
}
