// The query dialog and its answers to the host.
#include "interaction/query.h"

#include "commandbar/yarsettings.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <QVariant>

namespace {
// Holds the dialog without owning it. QPointer becomes null on destruction, which is how
// queryForm() knows that a new dialog is needed.
QPointer<Query>& instance() {
    static QPointer<Query> p;
    return p;
}
constexpr int DesignRows = 12;
// Both are in twips. Row i starts at 120 + 480 * (i - 1), so row 12 starts at 5400 and, being 375
// high, ends at 5775.
constexpr double RowTop = 120;
constexpr double RowStep = 480;
}  // namespace

QRectF Query::twips(const QWidget* w) { return twipsGeometry(w); }
void Query::setTwips(QWidget* w, const QRectF& r) { setTwipsGeometry(w, r); }

Query::Query(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Query"));
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    // A null at index 0 in both lists makes the row number the list index. upperIndex() reads only
    // labels, so the two lists must always grow together.
    labels.append(nullptr);
    boxes.append(nullptr);
    fonttest = new QWidget(this);
    fonttest->setObjectName(QStringLiteral("fonttest"));
    QFont measuring(QStringLiteral("Courier New"));
    measuring.setPointSizeF(8.25);
    measuring.setBold(true);
    fonttest->setFont(measuring);
    fonttest->hide();
    for (int i = 1; i <= DesignRows; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("flabel_%1").arg(i));
        setTwips(l, QRectF(120, RowTop + RowStep * (i - 1), 1695, 375));
        l->hide();
        labels.append(l);
        // makeBox() appends the box to boxes itself, so only the label is appended here; a second
        // append would shift every later row.
        setTwips(makeBox(i), QRectF(1920, RowTop + RowStep * (i - 1), 1935, 375));
    }
    QueryBar = new QToolBar(this);
    QueryBar->setObjectName(QStringLiteral("QueryBar"));
    QueryBar->setWindowTitle(QStringLiteral("Standard"));
    const std::pair<const char*, const char*> commands[] = {{"OK", "Click to choose the Selected item."},
                                                            {"Cancel", "Click to Cancel "}};
    int position = 0;
    for (const auto& [caption, tip] : commands) {
        ++position;
        QAction* a = QueryBar->addAction(QString::fromLatin1(caption));
        a->setData(position);
        a->setToolTip(QString::fromLatin1(tip));
        a->setObjectName(QStringLiteral("QueryBar_%1").arg(position));
        // position is captured by value because the counter keeps changing: OK keeps 1 and Cancel
        // keeps 2, the numbers barExecute() tests.
        connect(a, &QAction::triggered, this, [this, position] { barExecute(position); });
    }
    // Comes last because it also places QueryBar, which has to exist by then.
    applyFormTwips();
}

// Boxes must be made in row order, since the new one goes to the end of boxes while its key
// handler keeps the row number it was given.
QLineEdit* Query::makeBox(int row) {
    auto* b = new QLineEdit(this);
    b->setObjectName(QStringLiteral("querybox_%1").arg(row));
    b->setFrame(false);
    // The boxes keep their own white ground when the query takes the labels' colours.
    QPalette pal = b->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    b->setPalette(pal);
    b->hide();
    // Returns true for the two keys that boxKeyDown() acts on and false for the rest, which remain
    // ordinary typing.
    hookKeys(b, [this, row](int key, int) {
        if (key != vk::Enter && key != vk::F8) return false;
        boxKeyDown(row, key);
        return true;
    });
    boxes.append(b);
    return b;
}

// Index 0, negative numbers and numbers past the end give null, so callers can probe a row without
// checking upperIndex() first.
QLabel* Query::flabel(int i) const { return i >= 1 && i < labels.size() ? labels.at(i) : nullptr; }
QLineEdit* Query::querybox(int i) const { return i >= 1 && i < boxes.size() ? boxes.at(i) : nullptr; }

// Rows are only added, never removed: from 12 to 15 it makes 13, 14 and 15, and a smaller i does
// nothing. New rows lie on top of row 1 and stay hidden until the caller places and shows them.
void Query::growTo(int i) {
    while (upperIndex() < i) {
        const int n = upperIndex() + 1;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("flabel_%1").arg(n));
        setTwips(l, twips(labels.at(1)));
        l->hide();
        labels.append(l);
        setTwips(makeBox(n), twips(boxes.at(1)));
    }
}

// Must be called again after formTwips changes, as nothing else carries it to the window. The bar
// is placed after the resize because it is laid along the bottom edge using the new width and
// height.
void Query::applyFormTwips() {
    resize(twipsToPixels(formTwips.width()), twipsToPixels(formTwips.height()));
    move(twipsToPixels(formTwips.left()), twipsToPixels(formTwips.top()));
    QueryBar->setGeometry(0, height() - QueryBar->sizeHint().height(), width(), QueryBar->sizeHint().height());
}

// A Tag that was never set reads as 0, which makes a dialog without a query behave as one with no
// fields.
int Query::fieldCount() const { return flabel(1) ? flabel(1)->property("Tag").toInt() : 0; }

// With three fields reading "A", hidden and empty, the result is "A" Chr(1) Chr(1) CR: a hidden
// box leaves no trace, while an empty shown one still adds its Chr(1). No fields give a lone CR.
// isHidden() looks at the box's own flag, so shown boxes count even while the dialog itself is not
// on screen.
QByteArray Query::answers() const {
    QByteArray out;
    for (int i = 1; i <= fieldCount(); ++i)
        if (QLineEdit* b = querybox(i); b && !b->isHidden()) out += stringToWin1252(b->text()) + '\x01';
    return out + '\r';
}

// The texts must be read before this call, as the dialog goes away afterwards. unload() marks the
// close as the program's, so closeEvent() does not send a cancel after the answer.
void Query::answerAndUnload(const QByteArray& text) {
    senddata(text);
    unload();
}

void Query::barExecute(int position) {
    Operation op(QStringLiteral("queryBAR_EXECUTE"));
    op.step([&] {
        if (position == 1) answerAndUnload(answers());
        else if (position == 2) answerAndUnload(reply::Cancel);
    });
}

// F8 cancels from any row, whatever the box holds. Enter either ends, moves on or answers, tested
// in that order.
void Query::boxKeyDown(int row, int keyCode) {
    if (keyCode == vk::F8) {
        answerAndUnload(reply::Cancel);
        return;
    }
    if (keyCode != vk::Enter) return;
    QLineEdit* box = querybox(row);
    // The match is exact and case-sensitive, so "end" or "END " counts as an ordinary field text.
    // Hiding instead of closing keeps the dialog alive, and queryForm() returns the same one with
    // its texts.
    if (box && box->text() == QLatin1String("END")) {
        senddata(reply::End);
        hide();
        return;
    }
    // The next shown box takes the focus; Enter in the last one answers.
    const int n = fieldCount();
    // Hidden boxes are passed over: with three fields and row 2 hidden, Enter in row 1 goes to row
    // 3. In row 3 the loop does not run and the answers are sent.
    for (int next = row + 1; next <= n; ++next)
        if (QLineEdit* b = querybox(next); b && !b->isHidden()) {
            b->setFocus();
            return;
        }
    answerAndUnload(answers());
}

// ActivationChange arrives on losing activation as well, hence the isActiveWindow() test. The
// application font is taken over on each activation, so a change made meanwhile shows when the
// operator returns. fonttest set its own family, size and weight and keeps them.
void Query::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    Operation op(QStringLiteral("Query_Load"));
    op.step([&] {
        const QFont sample = yarSettings().ActiveAppcolor->font();
        QFont f = font();
        f.setFamily(sample.family());
        f.setPointSizeF(sample.pointSizeF());
        f.setItalic(sample.italic());
        f.setBold(sample.bold());
        setFont(f);
    });
}

// Enter belongs to the boxes; Escape is no answer.
void Query::keyPressEvent(QKeyEvent* event) {
    if (!takeDialogKey(event)) QDialog::keyPressEvent(event);
}

// unloading tells the two kinds of close apart: still false means the operator closed the window,
// so the host is sent a cancel. It is set before sending so that a further close during the send
// cannot cancel twice.
void Query::closeEvent(QCloseEvent* event) {
    if (!unloading) {
        unloading = true;
        Operation op(QStringLiteral("Query_queryunLoad"));
        op.step([] { senddata(reply::Cancel); });
    }
    Operation op(QStringLiteral("Query_unLoad"));
    op.step([&] {
        // Index 0 is null in both lists, so each entry is tested.
        for (QWidget* w : std::as_const(labels))
            if (w) w->hide();
        for (QWidget* w : std::as_const(boxes))
            if (w) w->hide();
    });
    event->accept();
}

// The flag must be set before close(), which runs closeEvent() at once. deleteLater() waits for
// the event loop, so a box's key handler that led here can still return through live objects.
void Query::unload() {
    unloading = true;
    close();
    deleteLater();  // also when hidden by an "END" answer
}

// With create false the result may be null. The new dialog has no parent, so it lives until its
// own close or unload() deletes it.
Query* queryForm(bool create) {
    if (!instance() && create) instance() = new Query();
    return instance();
}

// Does nothing when no dialog exists, so it can be called without asking first.
void unloadQuery() {
    if (Query* q = instance()) q->unload();
}
