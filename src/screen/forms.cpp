/*
 * Finds named windows and controls and converts between character cells and pixels for them.
 * Placement runs through setCellGeometry, which keeps the requested cell rectangle on the widget
 * before rounding it to pixels; cellGeometry prefers that stored rectangle, so repeated moves add
 * up no rounding errors. The pixel size of a cell comes from the widget's parents, so a change of
 * container must be followed by setting the cells again, as moveInto does.
 */
#include "screen/forms.h"

#include "core/controls.h"
#include "core/emulmain.h"
#include "platform/commandbars/commandbars.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace {
constexpr double AppRows = 26;

// The size of one cell in pixels: the application window's unit, for its children and
// for controls inside its panels alike.
QSizeF cellSize(const QWidget* w) {
    // The search starts at the parent, so an AppWindow passed in is measured by what surrounds it
    // and not by its own unit.
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* app = qobject_cast<const AppWindow*>(p)) return {app->unitX(), app->unitY()};
    const QWidget* p = w ? w->parentWidget() : nullptr;
    const int columns = emul().screencolumns > 0 ? emul().screencolumns : 84;
    // Without an AppWindow above it the parent is divided up: 840 pixels over 84 columns give
    // cells 10 wide. No parent, or one without size, gives 8 by 16.
    return {p && p->width() > 0 ? double(p->width()) / columns : 8.0,
            p && p->height() > 0 ? double(p->height()) / AppRows : 16.0};
}

bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

QWidget* findForm(const QString& name) { return findNamedWidget(name); }

QWidget* dataformWindow() {
    static QPointer<QWidget> dataform;
    // The window is cached between calls. QPointer turns null when the widget is destroyed and the
    // name test catches a renamed one; both lead to a new search.
    if (!dataform || dataform->objectName() != QLatin1String("Dataform")) dataform = findForm(QStringLiteral("Dataform"));
    return dataform;
}

QWidget* dataformControl(const char* name) {
    QWidget* dataform = dataformWindow();
    return dataform ? dataform->findChild<QWidget*>(QLatin1String(name)) : nullptr;
}

CommandBars* fkeyBars() {
    QWidget* dataform = findForm(QStringLiteral("Dataform"));
    if (dataform) {
        if (auto* b = dataform->findChild<CommandBars*>(QStringLiteral("FKEYBAR"))) return b;
    }
    if (!haveWidgets()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = w->findChild<CommandBars*>(QStringLiteral("FKEYBAR"))) return b;
    return nullptr;
}

void setCellGeometry(QWidget* w, const QRectF& cells) {
    if (!w) return;
    w->setProperty("cellRect", cells);
    const QSizeF cell = cellSize(w);
    const double cw = cell.width() > 0 ? cell.width() : 8.0;
    const double ch = cell.height() > 0 ? cell.height() : 16.0;
    w->setGeometry(qRound(cells.left() * cw), qRound(cells.top() * ch), qMax(0, qRound(cells.width() * cw)),
                   qMax(0, qRound(cells.height() * ch)));
}

QRectF cellGeometry(const QWidget* w) {
    if (!w) return {};
    const QVariant v = w->property("cellRect");
    if (v.isValid()) return v.toRectF();
    const QSizeF cell = cellSize(w);
    const double cw = cell.width() > 0 ? cell.width() : 8.0;
    const double ch = cell.height() > 0 ? cell.height() : 16.0;
    const QRect g = w->geometry();
    return QRectF(g.x() / cw, g.y() / ch, g.width() / cw, g.height() / ch);
}

void setCellTop(QWidget* w, double top) {
    if (!w) return;
    QRectF r = cellGeometry(w);
    r.moveTop(top);
    setCellGeometry(w, r);
}

void moveInto(QWidget* w, QWidget* container) {
    if (!w || !container || w->parentWidget() == container) return;
    // Qt hides a widget when its parent changes, so the state is read before and restored after. A
    // widget without a stored cellRect keeps its pixel geometry.
    const bool hidden = w->isHidden();
    const QVariant cells = w->property("cellRect");
    w->setParent(container);
    if (cells.isValid()) setCellGeometry(w, cells.toRectF());
    if (!hidden) w->show();
}

void placeOnHostScreen(Dataform& f, QWidget* w, bool popup, QPointF at, std::optional<QSizeF> size) {
    if (!w) return;
    // Read before the move: without a stored rectangle the size is worked out from the present
    // parent's cells.
    const QSizeF cells = size ? *size : cellGeometry(w).size();
    QWidget* container = f.AppWind;
    if (popup) {
        container = f.popupframe;
        // Turns AppWind's cells into the frame's own: place (30, 12) with the frame at (20, 10)
        // becomes (10, 2).
        at -= cellGeometry(f.popupframe).topLeft();
    }
    moveInto(w, container);
    setCellGeometry(w, QRectF(at, cells));
}

void parkInputField(QWidget* field) {
    if (!field) return;
    field->setEnabled(false);
    setCellTop(field, 100);
}

QString controlText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->toPlainText();
    if (w) {
        const QVariant v = w->property("text");
        if (v.isValid()) return v.toString();
    }
    return {};
}
