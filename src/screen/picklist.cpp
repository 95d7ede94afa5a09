// The host's lists: the pick list window (FillAList) and the inquiry list under the
// input field (FillInqList).
#include "screen/screen.h"

#include "commandbar/widgetcolors.h"
#include "commandbar/yarsettings.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"
#include "interaction/inqlist.h"
#include "interaction/yarlist.h"
#include "screen/forms.h"
#include "screen/screenerrors.h"
#include "screen/screenlimits.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr char FieldMark = char(254);
constexpr double AppRows = 26;

double pixelsToTwipsF(double px) { return px * 1440.0 / screenDpi(); }

// Width of n letters "W" in the window's font, in twips.
double widthOfWs(const QFont& font, qsizetype n) {
    return pixelsToTwipsF(QFontMetricsF(font).horizontalAdvance(QString(int(n), QLatin1Char('W'))));
}

// Height of a text of lines in the window's font, in twips (an empty text is one line).
double textHeight(const QFont& font, const QString& text) {
    // A final line break opens no further line: "A\nB\n" splits into three parts and counts as
    // two.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return pixelsToTwipsF(QFontMetricsF(font).lineSpacing() * qMax<qsizetype>(1, lines.size()));
}

QColor dashColor(bool alternate) {
    yarsettings& s = yarSettings();
    return backColor(alternate ? s.ActiveDashcoloralt : s.ActiveDashcolor);
}

// Turns the rows in text, each closed by FieldMark, into records of the list window. A row ending
// in "~" is a heading that starts a colour group; other rows join the open group. step tells the
// failure handler in FillAList how far the work got.
void fillAListSteps(QByteArray& text, int& step) {
    step = 1;
    YarList* y = yarList();
    const QFont font = y->measureFont();
    // The header is measured first, because the top and height of the list are worked out from it.
    y->hdrRect.setHeight(textHeight(font, y->ListHdr->toPlainText()));
    y->listRect.moveTop(y->hdrRect.top() + y->hdrRect.height());
    y->listRect.setHeight(y->formSize.height() - y->hdrRect.top() - y->hdrRect.height() - 950);

    step = 2;
    ReportList* list = y->listbox;
    list->clearRecords();
    list->clearColumns();
    list->setNoRowsText(QStringLiteral("No records available, please use the search function."));
    list->addColumn(0, QStringLiteral("   "), twipsToPixels(y->listRect.width() - 200));

    step = 3;
    bool alternate = false;  // set: the current group took ActiveDashcolor
    bool headingSeen = false;
    bool inGroup = false;
    QColor groupColour;
    int separators = 0;  // blank rows of the open group: shown after its entries
    auto addRow = [&](const QString& shown, const QColor& back) {
        ReportItem& it = list->addRecord().item(0);
        it.value = shown;
        it.back = back;
    };
    qsizetype start = 0;
    for (qsizetype mark = text.indexOf(FieldMark); mark >= 0; mark = text.indexOf(FieldMark, start)) {
        const QByteArray row = text.mid(start, mark - start);
        start = mark + 1;
        step = 4;
        if (row.isEmpty()) {
            // Empty rows before the first heading are dropped; later ones are only counted here
            // and added when their group ends.
            if (headingSeen) ++separators;
            continue;
        }
        step = 5;
        const double wanted = widthOfWs(font, row.size() + 1);
        // The list only grows, with a tenth to spare: a row needing 5000 twips widens it to 5500,
        // and the header then gets 5600.
        if (y->listRect.width() < wanted) y->listRect.setWidth(wanted * 1.1);
        y->hdrRect.setWidth(y->listRect.width() + 100);

        step = 6;
        if (row.endsWith('~')) {
            // The blank rows held back belong to the previous group, so they go out before the new
            // heading.
            for (; separators > 0; --separators) addRow(QStringLiteral(" "), QColor());
            // The first heading turns alternate on and takes ActiveDashcolor, the second takes
            // ActiveDashcoloralt, and so on in turn.
            alternate = !alternate;
            groupColour = dashColor(!alternate);
            addRow(win1252ToString(TrimBlanks(row.chopped(1))), groupColour);
            inGroup = true;
            headingSeen = true;
        } else {
            step = 7;
            // a row before any heading stands alone
            addRow(win1252ToString(' ' + row), inGroup ? groupColour : dashColor(!alternate));
        }
        step = 8;
    }
    // The last group has no heading after it, so its blank rows are added here.
    for (; separators > 0; --separators) addRow(QStringLiteral(" "), QColor());
    list->populate();
    // A piece without its closing mark stays in text as an unfinished row; with no mark at all the
    // whole text stays.
    text = text.mid(start);

    step = 9;
    // A minimized or maximized window keeps its size; otherwise it takes the list's width and is
    // centred on the primary screen, in twips.
    if (!(y->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        y->formSize.setWidth(y->listRect.width() + 100);
        QRectF screen(0, 0, 0, 0);
        if (QScreen* sc = QGuiApplication::primaryScreen()) screen = sc->geometry();
        y->formPos = QPointF((pixelsToTwipsF(screen.width()) - y->formSize.width()) / 2,
                             (pixelsToTwipsF(screen.height()) - y->formSize.height()) / 2);
    }
    step = 10;
    if (QWidget* kez = findForm(QStringLiteral("Kez")))
        y->formPos += QPointF(pixelsToTwipsF(kez->x()), pixelsToTwipsF(kez->y()));

    step = 11;
    y->applyLayout();
    y->raise();
    if (!y->isVisible()) y->show();
}

void fillInqListSteps(QByteArray& text) {
    EMULMAIN& e = emul();
    const InquiryPanel inq = inquiryPanel();
    if (!inq.panel) throw AppError(errnum::ObjectNotSet);

    // The kind of field decides which control supplies the text to preselect and the column to
    // align with.
    const char* fieldName = e.fieldkind == "4" ? "wpdatainput" : e.fieldkind == "3" ? "dateinput" : "datainput";
    QWidget* field = dataformControl(fieldName);
    const QByteArray fieldText = stringToWin1252(controlText(field));
    const double fieldLeft = RoundHalfEven(cellGeometry(field).left());

    int t = e.fieldrow + e.rowoffset;
    // Low fields get the list further up: row 22 becomes 7, which puts the panel's top on row 8.
    if (t >= 22) t -= 15;
    int selected = 0;
    QRectF panel = cellGeometry(inq.panel);

    auto addLine = [&](const QByteArray& line) {
        // Lines beyond the limit are dropped without an error.
        if (inq.list->count() >= MaxInqListLines) return;
        inq.list->addItem(win1252ToString(line));
        // A later match replaces an earlier one, so the last line starting with the field's text
        // is selected; without a match it is the first line.
        if (!fieldText.isEmpty() && line.startsWith(fieldText)) selected = inq.list->count() - 1;
        // A line of 30 characters widens a panel of 20 cells to 33.
        if (panel.width() < line.size()) panel.setWidth(line.size() + 3);
        // The panel is 8 rows high unless it would pass the bottom or holds more than 40 lines.
        // With t at 21 the sum is 30, over 26, so the height is 3; with t at 7 it is 8, or 17 for
        // a long list.
        const bool longList = inq.list->count() > 40 || t + 1 + 8 > AppRows;
        panel.setHeight(longList ? AppRows - t - 2 : 8);
    };

    qsizetype start = 0;
    qsizetype mark = text.indexOf(FieldMark);
    // Text without a mark gives one empty line, so the list still has a row to select.
    if (mark < 0) addLine(QByteArray());
    for (; mark >= 0; mark = text.indexOf(FieldMark, start)) {
        const QByteArray row = text.mid(start, mark - start);
        start = mark + 1;
        if (row.endsWith('~')) addLine(TrimBlanks(row.chopped(1)));
        else if (row.isEmpty()) addLine(QByteArray());
        else addLine(' ' + row);
    }
    // Unlike FillAList, a piece without its closing mark is not kept for later.
    text.clear();

    const double columns = e.screencolumns > 0 ? e.screencolumns : 84;
    double left = fieldLeft;
    // Moves the panel left until it fits: at column 60 with width 33 on 84 columns it starts at
    // 51. A panel wider than the screen starts at column 1.
    if (left + panel.width() > columns) left = RoundHalfEven(columns - panel.width());
    if (left < 1) left = 1;
    panel.moveLeft(left);
    panel.moveTop(t + 1);
    setCellGeometry(inq.panel, panel);
    // Inside the panel one unit is one cell: the header on the first row, the list below.
    setCellGeometry(inq.header, QRectF(0, 0, panel.width() + 2, 1));
    setCellGeometry(inq.list, QRectF(0, 1, panel.width(), qMax(0.0, panel.height() - 1)));

    inq.panel->show();
    inq.panel->raise();
    inq.list->setCurrentRow(selected);
    inq.list->setFocus();
    if (QWidget* dataform = findForm(QStringLiteral("Dataform"))) dataform->unsetCursor();
    // Puts the input field behind its siblings so that it does not cover the panel.
    if (QWidget* data = dataformControl("datainput")) data->lower();
    DoEvents();
}
}  // namespace

void FillAList(QByteArray& text) {
    // Declared outside the steps so that the handler can still read the last value after a
    // failure.
    int step = 0;
    Operation op(QStringLiteral("FillAList"));
    op.handle([&](const AppError& err) {
        ErrorDetail d;
        d.boxTail = QStringLiteral(" on line %1 in FillAList").arg(step);
        d.logBeforeIn = QStringLiteral(" on line %1").arg(step);
        return reportFailure(QStringLiteral("FillAList"), err, d);
    });
    op.step([&] { fillAListSteps(text, step); });
}

void FillInqList(QByteArray& text) {
    Operation op(QStringLiteral("FillInqList"));
    op.step([&] { fillInqListSteps(text); });
    // Also empties the text when the step failed before its own clear, so no rows are left for the
    // caller.
    text.clear();
}
