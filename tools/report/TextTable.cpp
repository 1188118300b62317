// TextTable.cpp - column layout of the tool's tables.
#include "report/TextTable.h"

#include <algorithm>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace karvo2 {
namespace {

constexpr size_t kGap = 2;
// A cut cell keeps at least one character before its "...".
constexpr size_t kMinColumn = 4;

// Returns exactly width bytes: short cells are padded with spaces, long ones cut. "framebuffer" at
// width 8 becomes "frame...". At 3 or less there is no room for text before the dots, so the cell
// is cut plainly.
std::string fit(const std::string& cell, size_t width)
{
    if (cell.size() <= width)
        return cell + std::string(width - cell.size(), ' ');
    if (width <= 3)
        return cell.substr(0, width);
    return cell.substr(0, width - 3) + "...";
}

} // namespace

size_t outputWidth(bool wide)
{
    if (wide || !isatty(STDOUT_FILENO))
        return kWholeValues;
    struct winsize size {};
    // A terminal may report 0 columns when it does not know its size, and that must not be used as
    // a width.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultTerminalWidth;
}

std::string wrapText(const std::string& text, size_t width)
{
    std::istringstream words(text);
    std::string out, line;
    for (std::string word; words >> word;) {
        // The 1 is the space before the word. A word longer than the width is not split but gets a
        // line of its own, since an empty line accepts any word.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return line.empty() ? out : out + line + '\n';
}

TextTable::TextTable(std::vector<std::string> header) : m_cuts(header.size(), Cut::Value)
{
    m_rows.push_back(std::move(header));
}

void TextTable::setCut(size_t column, Cut cut)
{
    if (column < m_cuts.size())
        m_cuts[column] = cut;
}

void TextTable::add(std::vector<std::string> row)
{
    // Gives each row as many cells as the header, because print indexes all rows by the header's
    // columns. Short rows get empty cells, and surplus ones are dropped.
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
    // The widest column of the kind that gives way first, or none.
    auto nextToCut = [&]() -> size_t {
        // Free text gives way before values. Never columns are in neither kind, so they keep their
        // full width. Among equally wide columns the leftmost is chosen.
        for (Cut kind : {Cut::FreeText, Cut::Value}) {
            size_t widest = columns;
            for (size_t c = 0; c < columns; ++c)
                if (m_cuts[c] == kind && widths[c] > kMinColumn &&
                    (widest == columns || widths[c] > widths[widest]))
                    widest = c;
            if (widest < columns)
                return widest;
        }
        return columns;
    };
    // Takes one character per round, so wide columns shrink to each other's width before narrower
    // ones lose anything. When no column can give way, the loop stops and the lines stay wider
    // than asked.
    while (total() > width) {
        const size_t c = nextToCut();
        if (c == columns)
            break;
        --widths[c];
    }
    for (const auto& row : m_rows) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            if (c)
                line += std::string(kGap, ' ');
            line += fit(row[c], widths[c]);
        }
        // Drops the padding that fit added to the last cells.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

} // namespace karvo2
