// TextTable.cpp - column layout of the tool's tables.
#include "TextTable.h"

#include <algorithm>

namespace karvo2 {
namespace {

// Lays out rows of text in aligned columns within a given width. The header comes first and fixes
// the column count for every later row; print measures, shrinks and pads.
constexpr size_t kGap = 2;
constexpr size_t kMinColumn = 6;

// Cuts with dots when there is room: "abcdefgh" at width 6 becomes "abc...".
std::string fit(const std::string& cell, size_t width)
{
    if (cell.size() <= width)
        return cell + std::string(width - cell.size(), ' ');
    if (width <= 3)
        return cell.substr(0, width);
    return cell.substr(0, width - 3) + "...";
}

} // namespace

TextTable::TextTable(std::vector<std::string> header)
{
    m_rows.push_back(std::move(header));
}

void TextTable::add(std::vector<std::string> row)
{
    // Short rows gain empty cells and long ones lose the extra, so print can index every column.
    row.resize(m_rows.front().size());
    m_rows.push_back(std::move(row));
}

void TextTable::print(std::ostream& out, size_t width) const
{
    const size_t columns = m_rows.front().size();
    std::vector<size_t> widths(columns, 0);
    for (const auto& row : m_rows)
        for (size_t c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto total = [&] {
        size_t sum = kGap * (columns - 1);
        for (size_t w : widths)
            sum += w;
        return sum;
    };
    // Takes one character at a time from the widest column, sparing narrow ones. At kMinColumn it
    // stops, even if the table is still too wide.
    while (total() > width) {
        auto widest = std::max_element(widths.begin(), widths.end());
        if (*widest <= kMinColumn)
            break;
        --*widest;
    }
    for (const auto& row : m_rows) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            if (c)
                line += std::string(kGap, ' ');
            line += fit(row[c], widths[c]);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

} // namespace karvo2
