#pragma once
// The row filter of the lookup grids: the search boxes of a bar narrow a grid's
// records by words typed into them. One engine serves the four grids; only the word
// rule and how two matched columns combine differ.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

enum class FilterStyle {
    Product,    // words over both matched columns together
    Sales,      // the whole text is the one word
    PerColumn,  // customers and vendors: each matched column judged alone
};

// One search box: its caption (which names the columns it searches), its match mode
// ("B" begins-with, anything else contains) and its text (host bytes).
struct FilterBox {
    QString caption;
    QByteArray mode;
    QByteArray text;
};

// The text of the value stored in a record's cell at a grid column position.
class FilterCells {
public:
    virtual ~FilterCells() = default;
    virtual int recordCount() const = 0;
    // May return a view of scratch.
    virtual std::string_view cellText(int record, int column, std::string& scratch) const = 0;
};

// The first and the last column whose caption equals the box's caption or equals it
// without its own last character; -1 for none (second is -1 when only one matched).
struct ColumnMatch {
    int first = -1;
    int second = -1;
};
ColumnMatch matchColumns(const QString& boxCaption, const QStringList& columnCaptions);

// The words of a search text and how they combine.
enum class WordRule { Whole, All, Any };
struct SearchWords {
    WordRule rule = WordRule::Whole;
    std::vector<std::string> words;  // upper-cased, empty pieces dropped
};
SearchWords splitSearch(const QByteArray& text, FilterStyle style);

// Upper-cases Windows-1252 text in place.
void upperCase1252(std::string& s);

// Visibility of every record after all boxes (AND-ed); a box without text or without a
// matching column takes no part.
std::vector<char> filterRecords(FilterStyle style, const QStringList& columnCaptions,
                                const std::vector<FilterBox>& boxes, const FilterCells& cells);
