// Minimal query dialog until host dialogs are built: the named controls and their
// designed places; its answers to the host come with the dialogs.
#include "interaction/query.h"

#include "app/ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace {
// Does not own the dialog; QPointer becomes null once the closed dialog is destroyed, and
// queryForm() then makes a new one.
QPointer<Query>& instance() {
    static QPointer<Query> p;
    return p;
}
constexpr int DesignRows = 12;
}  // namespace

// Reads back the exact twips stored by setTwips(), not a value recomputed from rounded pixels. A
// widget never placed through setTwips() gives an empty rectangle.
QRectF Query::twips(const QWidget* w) { return w->property("twips").toRectF(); }

// The property and the pixel geometry are set together. Moving a control with setGeometry() alone
// would leave twips() reporting the old place.
void Query::setTwips(QWidget* w, const QRectF& r) {
    w->setProperty("twips", r);
    w->setGeometry(twipsToPixels(r.left()), twipsToPixels(r.top()), twipsToPixels(r.width()),
                   twipsToPixels(r.height()));
}

Query::Query(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Query"));
    setWindowTitle(QStringLiteral("Query"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Null placeholders at index 0 let row numbers serve as list indexes.
    labels.append(nullptr);
    boxes.append(nullptr);
    fonttest = new QWidget(this);
    fonttest->setObjectName(QStringLiteral("fonttest"));
    fonttest->hide();
    for (int i = 1; i <= DesignRows; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("flabel_%1").arg(i));
        // Rows are 480 twips apart: row 1 starts at 120, row 2 at 600 and row 12 at 5400.
        setTwips(l, QRectF(120, 120 + 480.0 * (i - 1), 1695, 375));
        l->hide();
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("querybox_%1").arg(i));
        setTwips(b, QRectF(1920, 120 + 480.0 * (i - 1), 3495, 375));
        b->hide();
        labels.append(l);
        boxes.append(b);
    }
    applyFormTwips();
}

// Null for 0, for negative numbers and for rows past the end.
QLabel* Query::flabel(int i) const { return i >= 1 && i < labels.size() ? labels.at(i) : nullptr; }
QLineEdit* Query::querybox(int i) const { return i >= 1 && i < boxes.size() ? boxes.at(i) : nullptr; }

// Copies the place of row 1, so extra rows overlap it, hidden, until they are moved. Label and box
// are appended in the same pass because upperIndex() counts only labels. An i already covered adds
// nothing.
void Query::growTo(int i) {
    while (upperIndex() < i) {
        const int n = upperIndex() + 1;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("flabel_%1").arg(n));
        setTwips(l, twips(labels.at(1)));
        l->hide();
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("querybox_%1").arg(n));
        setTwips(b, twips(boxes.at(1)));
        b->hide();
        labels.append(l);
        boxes.append(b);
    }
}

// Run once by the constructor; a later change to formTwips needs another call to reach the window.
void Query::applyFormTwips() {
    resize(twipsToPixels(formTwips.width()), twipsToPixels(formTwips.height()));
    move(twipsToPixels(formTwips.left()), twipsToPixels(formTwips.top()));
}

// Returns null only when create is false and no dialog exists.
Query* queryForm(bool create) {
    if (!instance() && create) instance() = new Query();
    return instance();
}
