#pragma once
// A control array of a window: members addressed by index, member 0 from the window's
// design. Members are created on demand (load) and take member 0's place, size, font,
// colours and style; they start hidden. Spare members are hidden, never destroyed.
// Each member's objectName is the array's name, "_" and its index ("normaldisplay_3").
//
// Members can be reserved ahead (reserve): they count as members (exists, ubound, count)
// but their widget is made only when first asked for (get or load), from member 0 as it
// is then, and prepared as the reservation says. A reserved member keeps the stacking
// place it was reserved at: a plain object holds the place until it is made.
// Loops over every member that need not make the reserved ones use made().
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

class QObject;
class QWidget;

class ControlPool {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    using Prepare = std::function<void(QWidget*)>;
    ControlPool() = default;
    ControlPool(QString name, QWidget* parent, Factory make);

    // Member i, created when missing (i >= 0).
    QWidget* load(int i);
    template <class T>
    T* load(int i) {
        return static_cast<T*>(load(i));
    }
    // Member i (a reserved one is made now), nullptr when it does not exist.
    QWidget* get(int i);
    template <class T>
    T* get(int i) {
        return static_cast<T*>(get(i));
    }
    // Member i when its widget has been made, else nullptr (a reserved member stays unmade).
    QWidget* made(int i) const { return members.value(i, nullptr); }
    template <class T>
    T* made(int i) const {
        return static_cast<T*>(made(i));
    }
    bool exists(int i) const { return members.contains(i); }
    // Highest index (0 when only the design member exists).
    int ubound() const { return members.isEmpty() ? -1 : members.lastKey(); }
    int lbound() const { return members.isEmpty() ? -1 : members.firstKey(); }
    int count() const { return int(members.size()); }
    const QString& name() const { return arrayName; }
    QWidget* parentWidget() const { return owner; }
    // Hides every member above 0 (the reserved ones stay hidden when made).
    void hideAll();
    // Runs for every member created from now on, with its index.
    void onCreated(std::function<void(QWidget*, int)> hook) { created = std::move(hook); }
    // Reserves members first..last that do not exist; each is made when first asked for,
    // then prepared (after the onCreated hook).
    void reserve(int first, int last, Prepare prepare);

private:
    QWidget* make(int i);

    QString arrayName;
    QWidget* owner = nullptr;
    Factory factory;
    QMap<int, QWidget*> members;  // nullptr: reserved, not made yet
    QMap<int, QObject*> standIns;  // a plain object (no widget) keeps a reserved member's place
    Prepare prepareReserved;
    QSet<int> hiddenWhenMade;
    std::function<void(QWidget*, int)> created;
};
