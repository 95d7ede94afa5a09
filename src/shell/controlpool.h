#pragma once
// A control array of a window: members addressed by index, member 0 from the window's
// design. Members are created on demand (load) and take member 0's place, size, font,
// colours and style; they start hidden. Spare members are hidden, never destroyed.
// Each member's objectName is the array's name, "_" and its index ("normaldisplay_3").
#include <QMap>
#include <QString>
#include <functional>

class QWidget;

class ControlPool {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    ControlPool() = default;
    ControlPool(QString name, QWidget* parent, Factory make);

    // Member i, created when missing (i >= 0).
    QWidget* load(int i);
    template <class T>
    T* load(int i) {
        return static_cast<T*>(load(i));
    }
    // Member i, nullptr when it does not exist.
    QWidget* get(int i) const { return members.value(i, nullptr); }
    template <class T>
    T* get(int i) const {
        return static_cast<T*>(get(i));
    }
    bool exists(int i) const { return members.contains(i); }
    // Highest index (0 when only the design member exists).
    int ubound() const { return members.isEmpty() ? -1 : members.lastKey(); }
    int lbound() const { return members.isEmpty() ? -1 : members.firstKey(); }
    int count() const { return int(members.size()); }
    const QString& name() const { return arrayName; }
    QWidget* parentWidget() const { return owner; }
    // Hides every member above 0.
    void hideAll();
    // Runs for every member created from now on, with its index.
    void onCreated(std::function<void(QWidget*, int)> hook) { created = std::move(hook); }

private:
    QString arrayName;
    QWidget* owner = nullptr;
    Factory factory;
    QMap<int, QWidget*> members;
    std::function<void(QWidget*, int)> created;
};
