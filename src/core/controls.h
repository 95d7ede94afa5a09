#pragma once
// Building the system's named controls: every control carries its name as objectName,
// so code and tests find it by that name.
#include <QString>
#include <QWidget>

#include <initializer_list>

class QRadioButton;

// A new control of type W on parent, named; the caption goes to controls with a text.
template <class W>
W* named(QWidget* parent, const QString& name, const QString& caption = {}) {
    W* w = new W(parent);
    w->setObjectName(name);
    if constexpr (requires { w->setText(caption); }) {
        if (!caption.isEmpty()) w->setText(caption);
    }
    return w;
}

// The window or control of the program with this objectName: a top-level window of that
// name first, else the first control of that name inside one (nullptr when absent or
// when no widgets run). Finds windows without creating them.
QWidget* findNamedWidget(const QString& name);

// Radios of one group exclude each other, yet code may clear them all (Qt's own
// exclusive groups never let the last one be cleared).
void exclusive(std::initializer_list<QRadioButton*> group);
