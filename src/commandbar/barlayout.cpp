/*
 * Turns the bytes of a bar layout into a checked BarLayout, or into the reason it was refused.
 * readBarLayout decodes the text, Reader walks the XML once from front to back, and checkStructure
 * then tests the finished bars for the ids and popups that must exist. A failure at any depth
 * throws Refused, which readBarLayout catches, so no half-read layout gets out. The action list
 * takes a separate, lenient path: readActionList cuts it into lines and drops those ActionListLine
 * can't read.
 */
#include "commandbar/barlayout.h"

#include "core/text8bit.h"

#include <QSet>
#include <QXmlStreamReader>

namespace {

// The front end's option items that must be on the menu bar.
constexpr int OptionIds[] = {1067, 1068, 1069, 1075, 1076, 1077, 1078, 1079, 1082, 1087, 1093, 1094};
constexpr int StandardKeyId = 1095;
constexpr int SpecialKeyId = 1097;

// Thrown by the reader and the checks, and caught in readBarLayout, where why becomes the error
// text of the result.
struct Refused {
    QString why;
};

// A whole number written in decimal digits (an optional minus sign) that fits an int.
std::optional<int> wholeNumber(QStringView s) {
    // Blanks around the number are dropped, so " 12 " gives 12, while "", "12a" and 3000000000
    // (too big for an int) give nothing.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

// A single forward pass over one text. The methods share the stream's position, and controlCount
// runs on across bars, so each layout needs a Reader of its own.
class Reader {
public:
    explicit Reader(const QString& text) : xml(text) {}

    BarLayout read() {
        if (!nextElement()) throw Refused{QStringLiteral("no root element")};
        if (xml.name() != QLatin1String("commandbars"))
            throw Refused{QStringLiteral("the root element is <%1>, not <commandbars>").arg(xml.name())};
        if (xml.attributes().value(QLatin1String("version")) != QLatin1String("1"))
            throw Refused{QStringLiteral("unknown layout version \"%1\"").arg(value(QStringLiteral("version")))};
        BarLayout layout;
        // Each turn has to leave the stream at the end of the element it began with. An unknown
        // element is therefore skipped with all it contains; otherwise the next nextChild would
        // step into its children and take them for bars.
        while (nextChild()) {
            if (xml.name() != QLatin1String("bar")) {
                xml.skipCurrentElement();
                continue;
            }
            // Tested before the bar is added: the 16th bar still passes and the 17th refuses the
            // text.
            if (layout.bars.size() == barlimits::Bars)
                throw Refused{QStringLiteral("more than %1 bars").arg(barlimits::Bars)};
            LayoutBar bar;
            // The attributes belong to the current start element, so they must be read before
            // controls() moves the stream on.
            bar.id = idOf(QStringLiteral("bar"));
            bar.title = value(QStringLiteral("title"));
            bar.menuBar = value(QStringLiteral("kind")) == QLatin1String("menubar");  // else a toolbar
            bar.controls = controls(1);
            layout.bars.append(std::move(bar));
        }
        // Anything after the root element is still read, so that a broken tail is seen.
        while (!xml.atEnd()) xml.readNext();
        // The loop above also ends at an error, so only this test tells a broken tail from a
        // proper end.
        if (xml.hasError()) throw Refused{xmlError()};
        return layout;
    }

private:
    QString xmlError() const {
        return QStringLiteral("malformed XML at line %1, column %2: %3")
            .arg(xml.lineNumber())
            .arg(xml.columnNumber())
            .arg(xml.errorString());
    }

    // Moves to the next start element anywhere; false at the end.
    bool nextElement() {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) return true;
        }
        if (xml.hasError()) throw Refused{xmlError()};
        return false;
    }

    // Moves to the next child element of the current element; false at its end.
    bool nextChild() {
        // readNextStartElement gives false both at the parent's end and on broken XML; the error
        // test keeps the second from passing as a short but complete list.
        const bool found = xml.readNextStartElement();
        if (xml.hasError()) throw Refused{xmlError()};
        return found;
    }

    QString value(const QString& name) {
        // A missing attribute reads as an empty string, which idOf then refuses but the other
        // callers accept. A value of 255 characters passes, one of 256 refuses the whole layout.
        const QStringView v = xml.attributes().value(name);
        if (v.size() > barlimits::ValueLength)
            throw Refused{QStringLiteral("a %1 value longer than %2 characters").arg(name).arg(barlimits::ValueLength)};
        return v.toString();
    }

    int idOf(const QString& element) {
        const QString text = value(QStringLiteral("id"));
        const std::optional<int> id = wholeNumber(text);
        if (!id) throw Refused{QStringLiteral("a <%1> whose id \"%2\" is not a whole number").arg(element, text)};
        return *id;
    }

    // Reads the children of the current element up to its end tag, calling itself for popups.
    // depth is 1 for the controls directly on a bar.
    QVector<LayoutControl> controls(int depth) {
        QVector<LayoutControl> list;
        while (nextChild()) {
            const QStringView name = xml.name();
            LayoutControl c;
            if (name == QLatin1String("button"))
                c.kind = LayoutControl::Kind::Button;
            else if (name == QLatin1String("check"))
                c.kind = LayoutControl::Kind::Check;
            else if (name == QLatin1String("popup"))
                c.kind = LayoutControl::Kind::Popup;
            else {
                xml.skipCurrentElement();
                continue;
            }
            // Counts the controls of all bars and popups together, not per list. Unknown elements
            // were skipped above and don't count.
            if (++controlCount > barlimits::Controls)
                throw Refused{QStringLiteral("more than %1 controls").arg(barlimits::Controls)};
            const QString element = name.toString();
            c.id = idOf(element);
            c.caption = value(QStringLiteral("caption"));
            c.tooltip = value(QStringLiteral("tooltip"));
            c.parameter = value(QStringLiteral("parameter"));
            const QString shown = value(QStringLiteral("visible"));
            // Shown unless the attribute says "0" or "false" in any case; a missing attribute or
            // any other word leaves the control visible.
            c.visible = !(shown == QLatin1String("0") || shown.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
            if (c.kind == LayoutControl::Kind::Popup) {
                // A popup on the bar itself has depth 1, so the eighth nested popup is read and a
                // ninth is refused. This also bounds the recursion here and in the functions that
                // walk the finished tree.
                if (depth > barlimits::PopupDepth)
                    throw Refused{QStringLiteral("popups nested more than %1 deep").arg(barlimits::PopupDepth)};
                c.children = controls(depth + 1);
            } else {
                // A button or check may hold elements of its own; they are passed over so that the
                // next turn finds its sibling. For a popup the recursive call has already reached
                // the end tag.
                xml.skipCurrentElement();
            }
            list.append(std::move(c));
        }
        return list;
    }

    QXmlStreamReader xml;
    int controlCount = 0;
};

// Gathers the ids at every level. Duplicates merge in the set, so it answers only whether an id is
// present; countId is for how often.
void collectIds(const QVector<LayoutControl>& list, QSet<int>& ids) {
    for (const LayoutControl& c : list) {
        ids.insert(c.id);
        collectIds(c.children, ids);
    }
}

int countId(const QVector<LayoutControl>& list, int id) {
    int n = 0;
    // The comparison adds 1 for a match, and a popup's own id counts as well as those of its
    // items.
    for (const LayoutControl& c : list) n += (c.id == id) + countId(c.children, id);
    return n;
}

// A popup whose first twelve items carry the id (the function keys by position).
bool hasKeyPopup(const QVector<LayoutControl>& list, int id) {
    for (const LayoutControl& c : list) {
        if (c.kind != LayoutControl::Kind::Popup) continue;
        // The size test must come first, as it keeps begin() + 12 inside the list.
        if (c.children.size() >= 12 &&
            std::all_of(c.children.begin(), c.children.begin() + 12, [id](const LayoutControl& k) { return k.id == id; }))
            return true;
        if (hasKeyPopup(c.children, id)) return true;
    }
    return false;
}

// index counts from 0 while the messages count bars from 1. Only controls directly on the bar are
// counted, and both limits are included.
void checkKeyBar(const BarLayout& layout, int index, int id, int fewest, int most) {
    if (layout.bars.size() <= index) throw Refused{QStringLiteral("bar %1 is missing").arg(index + 1)};
    const LayoutBar& bar = layout.bars[index];
    if (bar.id != id) throw Refused{QStringLiteral("bar %1 has the id %2, not %3").arg(index + 1).arg(bar.id).arg(id)};
    const auto n = bar.controls.size();
    if (n < fewest || n > most)
        throw Refused{fewest == most ? QStringLiteral("bar %1 holds %2 controls, not %3").arg(id).arg(n).arg(most)
                                     : QStringLiteral("bar %1 holds %2 controls, not %3 to %4").arg(id).arg(n).arg(fewest).arg(most)};
    // Since popups are refused too, the controls of a key bar form a flat list whose positions can
    // be relied on.
    for (const LayoutControl& c : bar.controls)
        if (c.kind != LayoutControl::Kind::Button) throw Refused{QStringLiteral("bar %1 holds a control that is no button").arg(id)};
}

void checkStructure(const BarLayout& layout) {
    // The bars are found by position: first the one with id 1 and 10 to 12 buttons, then the one
    // with id 1030 and exactly 12. The third is the menu whatever its id, and further bars are
    // allowed.
    checkKeyBar(layout, 0, 1, 10, 12);
    checkKeyBar(layout, 1, 1030, 12, 12);
    if (layout.bars.size() < 3) throw Refused{QStringLiteral("the menu (bar 3) is missing")};
    const QVector<LayoutControl>& menu = layout.bars[2].controls;
    QSet<int> ids;
    collectIds(menu, ids);
    for (int id : OptionIds)
        if (!ids.contains(id)) throw Refused{QStringLiteral("the menu lacks the option item %1").arg(id)};
    // The two tests work together: one popup starts with twelve such items and the whole menu has
    // just twelve, so none can stand anywhere else.
    for (int id : {StandardKeyId, SpecialKeyId})
        if (countId(menu, id) != 12 || !hasKeyPopup(menu, id))
            throw Refused{QStringLiteral("the menu lacks a popup of twelve %1 items").arg(id)};
}

}  // namespace

LayoutReadResult readBarLayout(const QByteArray& text) {
    LayoutReadResult result;
    try {
        Reader reader(win1252ToString(text));
        BarLayout layout = reader.read();
        checkStructure(layout);
        // Set only after both reading and checking succeeded; on a refusal layout stays empty and
        // error holds the reason.
        result.layout = std::move(layout);
    } catch (const Refused& r) {
        result.error = r.why;
    }
    return result;
}

std::optional<ActionListEntry> ActionListLine(const QByteArray& line) {
    // The quoted values land at the odd positions: "7","Cap","Tip","Cat" cuts into nine pieces,
    // with 7 at 1, Cap at 3, Tip at 5 and Cat at 7. The even pieces are the commas and whatever
    // else stands between quotes.
    const QList<QByteArray> pieces = line.split('"');
    if (pieces.size() < 8) return std::nullopt;
    const std::optional<int> id = wholeNumber(QString::fromLatin1(pieces[1]));
    if (!id) return std::nullopt;
    ActionListEntry a;
    a.id = *id;
    a.caption = win1252ToString(pieces[3]);
    a.tooltip = win1252ToString(pieces[5]);
    a.category = win1252ToString(pieces[7]);
    if (pieces.size() >= 10) a.key = win1252ToString(pieces[9]);
    return a;
}

QVector<ActionListEntry> readActionList(const QByteArray& text) {
    QVector<ActionListEntry> list;
    // An empty line is a single piece and so is skipped. A CR before the LF falls behind the
    // closing quote and stays out of the values.
    for (const QByteArray& line : text.split('\n'))
        if (std::optional<ActionListEntry> a = ActionListLine(line)) list.append(std::move(*a));
    return list;
}
