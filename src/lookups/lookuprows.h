#pragma once
// The rows a lookup query fetched: Windows-1252 bytes of every cell in one buffer
// with null flags, and the fields as the driver described them. A grid record
// indexes these rows; nothing is copied per cell.
#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LookupField {
    QByteArray name;  // the alias the query gave
    int sqlType = 0;  // ODBC SQL type
    int scale = 0;    // decimal digits (0 when the driver gives none)
};

class LookupRows {
public:
    std::vector<LookupField> fields;

    int columnCount() const { return int(fields.size()); }
    int rowCount() const { return columnCount() ? int(ends.size() / size_t(columnCount())) : 0; }
    std::string_view cell(int row, int column) const {
        const size_t i = size_t(row) * fields.size() + size_t(column);
        const uint32_t start = i ? ends[i - 1] : 0;
        return std::string_view(bytes.data() + start, ends[i] - start);
    }
    bool isNull(int row, int column) const {
        const size_t i = size_t(row) * fields.size() + size_t(column);
        return (nulls[i / 8] >> (i % 8)) & 1;
    }
    // Appends one cell of the row being added (rows are complete once columnCount()
    // cells were added).
    void addCell(std::string_view text, bool null) {
        const size_t i = ends.size();
        if (i / 8 >= nulls.size()) nulls.push_back(0);
        if (null) nulls[i / 8] = uint8_t(nulls[i / 8] | (1u << (i % 8)));
        bytes.append(text.data(), text.size());
        ends.push_back(uint32_t(bytes.size()));
    }
    void clear() {
        bytes.clear();
        ends.clear();
        nulls.clear();
    }
    void reserve(int rows, int bytesPerRow);
    // Memory held beside the cell bytes themselves (offsets, flags).
    size_t overheadBytes() const { return ends.capacity() * sizeof(uint32_t) + nulls.capacity(); }
    size_t textBytes() const { return bytes.size(); }
    size_t heldBytes() const { return bytes.capacity() + overheadBytes(); }

private:
    std::string bytes;
    std::vector<uint32_t> ends;
    std::vector<uint8_t> nulls;
};
