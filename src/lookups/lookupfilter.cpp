/*
 * Works out which records of a grid stay visible for the texts in its search boxes. Each box is
 * first paired with its columns and its text cut into words; boxes lacking either a column or a
 * text drop out there. The remaining boxes then run one after another over a single visibility
 * vector, which they can only clear, so a record must pass them all. Words and cell texts go
 * through the same upper-casing, which makes the comparison ignore case.
 */
#include "lookups/lookupfilter.h"

#include <array>

namespace {

// Windows-1252 upper case: a-z, the accented small letters, š œ ž ÿ.
const std::array<unsigned char, 256>& upperTable() {
    static const std::array<unsigned char, 256> t = [] {
        std::array<unsigned char, 256> u{};
        for (int i = 0; i < 256; ++i) u[size_t(i)] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) u[size_t(c)] = static_cast<unsigned char>(c - 32);
        // Capitals lie 32 below in this range. 0xF7 is the division sign, which would otherwise
        // turn into the multiplication sign.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) u[size_t(c)] = static_cast<unsigned char>(c - 32);
        // These four do not follow the distance of 32 and are set one by one.
        u[0x9A] = 0x8A;
        u[0x9C] = 0x8C;
        u[0x9E] = 0x8E;
        u[0xFF] = 0x9F;
        return u;
    }();
    return t;
}

bool wordMatches(std::string_view text, std::string_view word, bool beginsWith) {
    // Compares with the start of the whole cell text, not of each word in it; a text shorter than
    // the word cannot match.
    if (beginsWith) return text.substr(0, word.size()) == word;
    return text.find(word) != std::string_view::npos;
}

struct ActiveBox {
    ColumnMatch cols;
    bool beginsWith = false;
    SearchWords words;
};

}  // namespace

void upperCase1252(std::string& s) {
    const auto& t = upperTable();
    for (char& c : s) c = char(t[static_cast<unsigned char>(c)]);
}

ColumnMatch matchColumns(const QString& boxCaption, const QStringList& columnCaptions) {
    ColumnMatch m;
    for (int i = 0; i < columnCaptions.size(); ++i) {
        const QString& c = columnCaptions[i];
        // A box "Desc" finds the columns "Desc" and "Desc2", but not "Desc12".
        const bool hit = c == boxCaption || (!c.isEmpty() && c.left(c.size() - 1) == boxCaption);
        if (!hit) continue;
        if (m.first < 0) m.first = i;
        else m.second = i;
    }
    return m;
}

SearchWords splitSearch(const QByteArray& text, FilterStyle style) {
    SearchWords w;
    char sep = 0;
    if (style != FilterStyle::Sales) {
        // A blank takes precedence over a plus: "red+blue 5" becomes the words "RED+BLUE" and "5",
        // either of which is enough.
        if (text.contains(' ')) {
            sep = ' ';
            w.rule = WordRule::Any;
        } else if (text.contains('+')) {
            sep = '+';
            w.rule = WordRule::All;
        }
    }
    auto add = [&](const QByteArray& piece) {
        // Doubled, leading and trailing separators give empty pieces; an empty word would match
        // every cell.
        if (piece.isEmpty()) return;
        std::string s(piece.constData(), size_t(piece.size()));
        upperCase1252(s);
        w.words.push_back(std::move(s));
    };
    if (sep == 0) add(text);
    else
        for (const QByteArray& piece : text.split(sep)) add(piece);
    return w;
}

std::vector<char> filterRecords(FilterStyle style, const QStringList& columnCaptions,
                                const std::vector<FilterBox>& boxes, const FilterCells& cells) {
    const int n = cells.recordCount();
    std::vector<char> visible(size_t(n), 1);
    std::vector<ActiveBox> active;
    for (const FilterBox& b : boxes) {
        ActiveBox a;
        a.cols = matchColumns(b.caption, columnCaptions);
        if (a.cols.first < 0 || b.text.isEmpty()) continue;
        // With one match both positions are the same, so the loop below never asks for column -1.
        if (a.cols.second < 0) a.cols.second = a.cols.first;
        a.beginsWith = b.mode == "B";
        a.words = splitSearch(b.text, style);
        active.push_back(std::move(a));
    }
    std::string s1, s2, t1, t2;
    for (const ActiveBox& a : active) {
        const auto& words = a.words.words;
        const bool all = a.words.rule == WordRule::All;
        for (int r = 0; r < n; ++r) {
            if (!visible[size_t(r)]) continue;  // hidden by an earlier box: stays hidden
            // The view may point into s1, so the second column has its own scratch. The text is
            // copied because upper-casing works in place.
            std::string_view v1 = cells.cellText(r, a.cols.first, s1);
            t1.assign(v1);
            upperCase1252(t1);
            if (a.cols.second != a.cols.first) {
                std::string_view v2 = cells.cellText(r, a.cols.second, s2);
                t2.assign(v2);
                upperCase1252(t2);
            } else {
                t2 = t1;
            }
            bool pass = false;
            // Under the All rule one column must hold every word by itself: with "a+b", A in the
            // first column and B in the second fails here but passes in the other branch.
            if (style == FilterStyle::PerColumn) {
                for (const std::string* t : {&t1, &t2}) {
                    size_t hits = 0;
                    for (const std::string& w : words) hits += wordMatches(*t, w, a.beginsWith) ? 1 : 0;
                    if (hits > 0 && (!all || hits == words.size())) pass = true;
                }
            } else {
                // A word counts once even when both columns hold it, so hits can be compared with
                // the number of words.
                size_t hits = 0;
                for (const std::string& w : words)
                    hits += (wordMatches(t1, w, a.beginsWith) || wordMatches(t2, w, a.beginsWith)) ? 1 : 0;
                // hits must be above 0, so a text that leaves no words, such as "+", passes no
                // record.
                pass = hits > 0 && (!all || hits == words.size());
            }
            if (!pass) visible[size_t(r)] = 0;
        }
    }
    return visible;
}
