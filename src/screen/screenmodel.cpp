// The screen model: item stores per slot (PositionText), the screen cache
// (screencheck, FindScreenNumber, ScreenWipe) and the bounds on what a slot may hold.
#include "screen/screen.h"

#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/text8bit.h"
#include "core/vb.h"
#include "link/linkui.h"
#include "link/senddata.h"
#include "link/session.h"
#include "link/terminalreceive.h"
#include "render/render.h"
#include "screen/forms.h"
#include "screen/screenerrors.h"
#include "screen/screenlimits.h"

#include <QSet>

namespace {
constexpr char EOT = 4;

using Store = QHash<QByteArray, QByteArray>;

bool validSlot(int s) { return s >= 0 && s < ScreenSlots; }

// The slot the model writes to; a value outside 0..52 (never set by this program) is a
// subscript failure of the caller.
int currentSlot() {
    const int s = emul().screennumber;
    if (!validSlot(s)) throw AppError(9);
    return s;
}

QByteArray decimal(qint64 n) { return QByteArray::number(n); }

// ---- bounds ---------------------------------------------------------------------------

qint64 entryCost(const QByteArray& key, const QByteArray& value, bool trackedKey) {
    return key.size() + value.size() + EntryOverhead + (trackedKey ? key.size() + EntryOverhead : 0);
}

qint64 costNow(const Store& h, const QByteArray& key, bool trackedKey) {
    const auto it = h.constFind(key);
    return it == h.constEnd() ? 0 : entryCost(key, it.value(), trackedKey);
}

[[noreturn]] void refuse(int slot) {
    throw AppError(errnum::OutOfMemory, QStringLiteral("Too many items on host screen %1").arg(slot));
}

// What the slot holds in its store entries, counted afresh.
qint64 recount(int s) {
    EMULMAIN& e = emul();
    qint64 total = 0;
    for (const QByteArray& k : e.displaykeys[s]) total += costNow(e.displayitems, k, true);
    for (const QByteArray& k : e.dimkeys[s]) total += costNow(e.dimitems, k, true);
    for (int n = 1; n <= e.itemlistmax[s]; ++n) total += costNow(e.itemlist, numberKey(s, n), false);
    for (int n = 1; n <= e.displaylistmax[s]; ++n) total += costNow(e.displaylist, numberKey(s, n), false);
    for (int n = 1; n <= e.reversemax[s]; ++n) total += costNow(e.reverseitems, numberKey(s, n), false);
    return total;
}

// Drops repeated names from a numbered list (the first of each stays, in order) and the
// entries beyond its count.
void compactNumbered(Store& list, int s, int& count, int& max) {
    QSet<QByteArray> seen;
    int out = 0;
    for (int n = 1; n <= count; ++n) {
        const QByteArray name = list.value(numberKey(s, n));
        if (seen.contains(name)) continue;
        seen.insert(name);
        ++out;
        if (out != n) list.insert(numberKey(s, out), name);
    }
    for (int n = out + 1; n <= max; ++n) list.remove(numberKey(s, n));
    count = out;
    max = out;
}

// Drops repeated names from a "name|name|" list.
QByteArray compactNames(const QByteArray& names) {
    QSet<QByteArray> seen;
    QByteArray out;
    for (const QByteArray& n : names.split('|')) {
        if (n.isEmpty() || seen.contains(n)) continue;
        seen.insert(n);
        out += n + '|';
    }
    return out;
}

// Removes the tracked keys of a slot's item store that no list names.
void dropUnlisted(Store& items, QList<QByteArray>& keys, const QSet<QByteArray>& listed) {
    QList<QByteArray> kept;
    for (const QByteArray& k : keys) {
        if (listed.contains(k)) kept.append(k);
        else items.remove(k);
    }
    keys = kept;
}

// Makes the slot's lists hold each name once and drops what no list refers to any more.
void compactSlot(int s) {
    EMULMAIN& e = emul();
    compactNumbered(e.displaylist, s, e.displaycount[s], e.displaylistmax[s]);
    compactNumbered(e.itemlist, s, e.itemcount[s], e.itemlistmax[s]);
    e.dimnames[s] = compactNames(e.dimnames[s]);
    e.newdimnames[s] = compactNames(e.newdimnames[s]);

    QSet<QByteArray> listed;
    for (int n = 1; n <= e.displaycount[s]; ++n) listed.insert(nameKey(s, e.displaylist.value(numberKey(s, n))));
    for (int n = 1; n <= e.itemcount[s]; ++n) listed.insert(nameKey(s, e.itemlist.value(numberKey(s, n))));
    dropUnlisted(e.displayitems, e.displaykeys[s], listed);

    listed.clear();
    for (const QByteArray* names : {&e.dimnames[s], &e.newdimnames[s]})
        for (const QByteArray& n : names->split('|'))
            if (!n.isEmpty()) listed.insert(nameKey(s, n));
    dropUnlisted(e.dimitems, e.dimkeys[s], listed);

    for (int n = e.reversecount[s] + 1; n <= e.reversemax[s]; ++n) e.reverseitems.remove(numberKey(s, n));
    e.reversemax[s] = qMin(e.reversemax[s], e.reversecount[s]);

    e.slotbytes[s] = recount(s);
}

// Makes room for need more bytes in slot s, or refuses. Compaction runs at most once per
// quarter budget of growth (or after a clear), so a full slot costs little per item.
void ensureRoom(int s, qint64 need) {
    EMULMAIN& e = emul();
    if (e.slotfull[s]) refuse(s);
    if (e.slotbytes[s] + need <= SlotByteBudget) return;
    if (e.slotbytes[s] - e.slotmark[s] >= SlotByteBudget / 4) {
        compactSlot(s);
        e.slotmark[s] = e.slotbytes[s];
        if (e.slotbytes[s] + need <= SlotByteBudget) return;
    }
    e.slotfull[s] = true;
    refuse(s);
}

// Stores value under key in one of the slot's stores, keeping the byte count.
void storeEntry(Store& h, int s, const QByteArray& key, const QByteArray& value, QList<QByteArray>* newKeys) {
    EMULMAIN& e = emul();
    const bool tracked = newKeys != nullptr;
    const qint64 after = entryCost(key, value, tracked);
    if (after > costNow(h, key, tracked)) ensureRoom(s, after - costNow(h, key, tracked));
    const qint64 before = costNow(h, key, tracked);
    auto it = h.find(key);
    if (it == h.end()) {
        h.insert(key, value);
        if (newKeys) newKeys->append(key);
    } else {
        it.value() = value;
    }
    e.slotbytes[s] += after - before;
}

// Appends text to one of the slot's name lists within its bound.
void appendToList(QByteArray& list, int s, const QByteArray& text, bool names) {
    if (list.size() + text.size() > MaxNameListBytes) {
        if (names) list = compactNames(list);
        if (list.size() + text.size() > MaxNameListBytes) refuse(s);
    }
    list += text;
}

// Releases what a cleared slot's lists held, so the next items may compact again.
void resetBounds(int s) {
    EMULMAIN& e = emul();
    e.slotfull[s] = false;
    e.slotmark[s] = 0;
}

// ---- host grids of a slot -------------------------------------------------------------

// The host grids that slot s's listed display and dim items stand for (field 8).
QSet<int> gridsOf(int s) {
    const EMULMAIN& e = emul();
    QSet<int> grids;
    auto take = [&](const QByteArray& record) {
        ScreenItem item;
        if (!ScreenItem::parse(record, item)) return;
        const double g = item.number(8);
        if (g >= 1 && g <= 3000) grids.insert(int(g));
    };
    for (int n = 1; n <= e.displaycount[s]; ++n)
        take(e.displayitems.value(nameKey(s, e.displaylist.value(numberKey(s, n)))));
    for (const QByteArray& name : e.dimnames[s].split('|'))
        if (!name.isEmpty()) take(e.dimitems.value(nameKey(s, name)));
    return grids;
}

// Drops the cells of the grids that slot s names and no other slot does.
void dropGridCellsOf(int s) {
    if (emul().gridcells.isEmpty()) return;  // nothing stored: the items need not be read
    QSet<int> grids = gridsOf(s);
    if (grids.isEmpty()) return;
    const EMULMAIN& e = emul();
    for (int t = 0; t < ScreenSlots && !grids.isEmpty(); ++t)
        if (t != s && !e.screennames[t].isEmpty()) grids -= gridsOf(t);
    if (grids.isEmpty()) return;
    emul().gridcells.removeIf([&](const QHash<QByteArray, QByteArray>::iterator it) {
        const QByteArray& key = it.key();
        return grids.contains(key.left(key.indexOf(':')).toInt());
    });
}

// ---- PositionText steps -------------------------------------------------------------

// Splits "attributes|text"; false without "|".
bool splitItem(const QByteArray& text, QByteArray& attributes, QByteArray& itemText) {
    const qsizetype bar = text.indexOf('|');
    if (bar < 0) return false;
    attributes = text.left(bar);
    itemText = text.mid(bar + 1);
    return true;
}

QByteArray itemName(const QByteArray& attributes) {
    // Fields 0, 1 and 3 of the comma-separated attributes, found without splitting them all.
    qsizetype comma[4] = {-1, -1, -1, attributes.size()};
    for (int i = 0, from = 0; i < 4; ++i) {
        const qsizetype c = attributes.indexOf(',', from);
        if (c < 0) break;
        comma[i] = c;
        from = int(c + 1);
    }
    if (comma[2] < 0) throw AppError(9);  // an item needs a0, a1 and a3 for its name
    const QByteArrayView a(attributes);
    QByteArray name;
    name.reserve(comma[1] + 1 + (comma[3] - comma[2]));
    name.append(a.first(comma[0])).append('-').append(a.sliced(comma[0] + 1, comma[1] - comma[0] - 1)).append('-');
    name.append(a.sliced(comma[2] + 1, comma[3] - comma[2] - 1));
    return name;
}

QByteArray cutAtEot(const QByteArray& s) {
    const qsizetype p = s.indexOf(EOT);
    return p < 0 ? s : s.left(p);
}

void storeDim(int s, const QByteArray& name, const QByteArray& record, int& step, int storedStep) {
    EMULMAIN& e = emul();
    storeEntry(e.dimitems, s, nameKey(s, name), record, &e.dimkeys[s]);
    step = storedStep;
    appendToList(e.newdimnames[s], s, name + '|', true);
    appendToList(e.dimnames[s], s, name + '|', true);
    step = storedStep + 1;
}

void positionTextSteps(QByteArray text, int& step) {
    EMULMAIN& e = emul();
    step = 0;
    if (e.cursorrow < 1 || e.cursorrow > 24) return;
    if (text.isEmpty()) return;
    if (uchar(text.back()) < 32) text.chop(1);
    if (text.isEmpty()) return;
    if (text.size() > MaxItemBytes) throw AppError(errnum::Overflow, QStringLiteral("Screen item too long"));
    const int s = currentSlot();

    QByteArray attributes, itemText;
    switch (e.videomode) {
    case 1: {
        if (!splitItem(text, attributes, itemText)) return;
        step = 1;
        const QByteArray name = itemName(attributes);
        step = 15;
        const QList<QByteArray> f = attributes.split(',');
        if (f.at(0).startsWith('L')) {
            const QByteArray key = decimal(CIntChecked(Val(f.at(1)))) + ':' + decimal(CIntChecked(Val(f.at(2)))) +
                                   ':' + decimal(CIntChecked(Val(f.at(3))));
            if (!storeGridCell(key, itemText))
                throw AppError(errnum::OutOfMemory, QStringLiteral("Too many host grid cells"));
            return;
        }
        step = 2;
        storeEntry(e.displayitems, s, nameKey(s, name), text, &e.displaykeys[s]);
        step = 3;
        const int item = e.itemcount[s] + 1;
        storeEntry(e.itemlist, s, numberKey(s, item), name, nullptr);
        e.itemcount[s] = item;
        e.itemlistmax[s] = qMax(e.itemlistmax[s], item);
        step = 4;
        const int full = e.displaycount[s] + 1;
        storeEntry(e.displaylist, s, numberKey(s, full), name, nullptr);
        e.displaycount[s] = full;
        e.displaylistmax[s] = qMax(e.displaylistmax[s], full);
        step = 5;
        return;
    }
    case 2: {
        if (!splitItem(text, attributes, itemText)) return;
        step = 6;
        const QByteArray name = itemName(attributes);
        storeDim(s, name, attributes + '|' + cutAtEot(itemText), step, 7);
        return;
    }
    case 4: {
        const qsizetype bar = text.indexOf('|');
        itemText = bar < 0 ? text : text.mid(bar + 1);
        const QByteArray col = decimal(e.cursorcol);
        const QByteArray row = decimal(e.cursorrow - 1);
        attributes = "P," + col + ',' + decimal(itemText.size()) + ',' + row + ",0,0,0,L,0,,,,,,,,,H,";
        itemText = cutAtEot(itemText);
        step = 9;
        storeDim(s, "P-" + col + '-' + row, attributes + '|' + itemText, step, 10);
        return;
    }
    case 3: {
        if (!splitItem(text, attributes, itemText)) return;
        step = 12;
        // A reverse item sent again under its name (a status line the host rewrites)
        // keeps its number and replaces its record; a new one takes the next number.
        const QList<QByteArray> f = attributes.split(',');
        const QByteArray name = f.size() >= 4 ? f.at(0) + '-' + f.at(1) + '-' + f.at(3) : QByteArray();
        int n = name.isEmpty() ? 0 : e.reversenumbers[s].value(name, 0);
        const bool fresh = n == 0;
        if (fresh) n = e.reversecount[s] + 1;
        storeEntry(e.reverseitems, s, numberKey(s, n), text, nullptr);
        if (fresh) {
            e.reversecount[s] = n;
            e.reversemax[s] = qMax(e.reversemax[s], n);
            if (!name.isEmpty()) e.reversenumbers[s].insert(name, n);
        }
        step = 13;
        appendToList(e.reverselist[s], s, ' ' + decimal(n) + '|', true);
        return;
    }
    default:
        return;  // 5 (underline) and anything else: not stored
    }
}

// ---- screencheck ------------------------------------------------------------------------

// Hands out the next slot of the ring to a new name, sparing the slot on show.
int nextFreeSlot() {
    EMULMAIN& e = emul();
    e.nextslot += 1;
    if (e.nextslot >= 52 || e.nextslot < 1) {
        e.nextslot = e.shownscreen == 1 ? 2 : 1;
        ScreenWipe(e.nextslot);
    } else if (!e.screennames[e.nextslot].isEmpty()) {
        if (e.nextslot == e.shownscreen) {
            e.nextslot += 1;
            if (e.nextslot == 52) e.nextslot = 1;
        }
        ScreenWipe(e.nextslot);
    }
    return e.nextslot;
}
}  // namespace

// ---- ScreenItem and MenuLine ----------------------------------------------------------

bool ScreenItem::parse(const QByteArray& record, ScreenItem& out) {
    const qsizetype bar = record.indexOf('|');
    if (bar < 0) return false;
    out.fields = record.left(bar).split(',');
    out.text = record.mid(bar + 1);
    return true;
}

double ScreenItem::number(int i) const { return Val(field(i)); }

QByteArray ScreenItem::name() const {
    if (fields.size() < 4) return {};
    return fields.at(0) + '-' + fields.at(1) + '-' + fields.at(3);
}

MenuLine MenuLine::parse(const QByteArray& line) {
    const QList<QByteArray> f = line.split(EOT);
    MenuLine m;
    m.entry = f.value(0);
    // The key comes from at most the 99 characters after the first EOT.
    m.key = f.size() > 1 ? line.mid(m.entry.size() + 1, 99).split(EOT).value(0) : QByteArray();
    m.flag = int(RoundHalfEven(Val(f.value(2))));
    m.kind = int(RoundHalfEven(Val(f.value(3))));
    return m;
}

QByteArray nameKey(int slot, const QByteArray& name) { return decimal(slot) + ':' + name; }
QByteArray numberKey(int slot, int n) { return decimal(slot) + ':' + decimal(n); }

// ---- PositionText ---------------------------------------------------------------------

void PositionText(const QByteArray& text) {
    int step = 0;
    Operation op(QStringLiteral("PositionText"));
    op.handle([&](const AppError& err) {
        ErrorDetail d;
        d.boxTail = QStringLiteral(" in PositionText %1 %2=").arg(step).arg(win1252ToString(text));
        return reportFailure(QStringLiteral("PositionText"), err, d);
    });
    op.step([&] { positionTextSteps(text, step); });
}

void clearSlotLists(int slot) {
    if (!validSlot(slot)) return;
    EMULMAIN& e = emul();
    // The cells of the grids only this screen shows go with its lists; grids that another
    // screen shows (the base screen under a popup) keep theirs.
    dropGridCellsOf(slot);
    e.itemcount[slot] = 0;
    e.displaycount[slot] = 0;
    e.newdimnames[slot].clear();
    e.dimnames[slot].clear();
    resetReverseItems(slot);
    resetBounds(slot);
    // What the host stores next is the whole screen: the next drawing of the slot on show
    // is a full one, which numbers its controls afresh and parks those no longer used.
    if (e.shownscreen == slot) e.shownscreen = 0;
}

void resetReverseItems(int slot) {
    if (!validSlot(slot)) return;
    EMULMAIN& e = emul();
    e.reverselist[slot].clear();
    for (int n = 1; n <= e.reversemax[slot]; ++n) e.reverseitems.remove(numberKey(slot, n));
    e.reversecount[slot] = 0;
    e.reversemax[slot] = 0;
    e.reversenumbers[slot].clear();
    e.slotbytes[slot] = recount(slot);
}

// ---- the screen cache -----------------------------------------------------------------

int FindScreenNumber(const QByteArray& name) {
    const EMULMAIN& e = emul();
    for (int s = 0; s <= 51; ++s)
        if (e.screennames[s] == name) return s;
    return -1;
}

void ScreenWipe(int slot) {
    Operation op(QStringLiteral("ScreenWipe"));
    op.step([&] {
        if (!validSlot(slot)) throw AppError(9);
        EMULMAIN& e = emul();
        e.boxused[slot] = 0;
        e.boxcount[slot] = 0;
        e.dimused[slot] = 0;
        e.reverseused[slot] = 0;
        e.normalused[slot] = 0;
        e.screennames[slot].clear();
        e.newdimnames[slot].clear();
        e.dimnames[slot].clear();
        e.itemcount[slot] = 0;
        e.displaycount[slot] = 0;
        e.reverselist[slot].clear();
        for (int r = 1; r <= GraphicsRows; ++r) e.graphicsgrid[slot][r] = QByteArray(GraphicsColumns, ' ');

        // The slot's display and dim items and list entries can no longer be drawn (its
        // lists are empty); free them so the ring of slots does not grow memory. The
        // reverse items up to reversecount stay, as the count does.
        for (const QByteArray& k : e.displaykeys[slot]) e.displayitems.remove(k);
        for (const QByteArray& k : e.dimkeys[slot]) e.dimitems.remove(k);
        e.displaykeys[slot].clear();
        e.dimkeys[slot].clear();
        for (int n = 1; n <= e.itemlistmax[slot]; ++n) e.itemlist.remove(numberKey(slot, n));
        for (int n = 1; n <= e.displaylistmax[slot]; ++n) e.displaylist.remove(numberKey(slot, n));
        e.itemlistmax[slot] = 0;
        e.displaylistmax[slot] = 0;
        for (int n = e.reversecount[slot] + 1; n <= e.reversemax[slot]; ++n)
            e.reverseitems.remove(numberKey(slot, n));
        e.reversemax[slot] = qMin(e.reversemax[slot], e.reversecount[slot]);
        e.slotbytes[slot] = recount(slot);
        resetBounds(slot);
    });
}

void screencheck(const QByteArray& terminator) {
    Operation op(QStringLiteral("screencheck"));
    QByteArray name;
    op.steps({
        [&] {
            const QByteArray& w = emul().worktext;
            if (w.size() <= 5) throw AppError(errnum::InvalidArgument, QStringLiteral("No screen name"));
            int p = InStr(5, w, terminator);
            if (p == 0 || p == 5) p = int(w.size());
            name = Mid(w, 6, p - 6);
        },
        [&] { emul().termecho = 0; },
        [&] {
            EMULMAIN& e = emul();
            const bool query = e.worktext.size() >= 4 && e.worktext.at(3) == 'Q';
            const int found = FindScreenNumber(name);
            if (found < 0) {
                e.screennumber = nextFreeSlot();
                e.screennames[e.screennumber] = name;
                if (query) senddata(QByteArrayLiteral("0\r"));
            } else {
                e.screennumber = found;
                if (query) senddata(QByteArrayLiteral("1\r"));
            }
        },
        [&] {
            EMULMAIN& e = emul();
            if (name.contains('$')) {
                e.DATAON = true;
                e.MENUSON = false;
                HideInputFields();
            } else {
                e.MENUSON = true;
                ClearDataform();
                ClearDataScreen();
                e.shownscreen = 0;
                e.DATAON = false;
            }
        },
        [&] {
            const EMULMAIN& e = emul();
            linkui::setSessionCaption({win1252ToString(e.screennames[e.screennumber]), e.hostsession});
        },
        [&] {
            const EMULMAIN& e = emul();
            if (e.debugon == 1) DebugWrite("LoadScreen:<<" + decimal(e.screennumber) + ' ' + name + ">>");
        },
    });
}
