// TextTable.h - a plain text table that fits a given width by shortening its
// widest cells, the width of the output it goes to, and wrapped notes.
#ifndef KARVO2_TOOL_TEXTTABLE_H
#define KARVO2_TOOL_TEXTTABLE_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace karvo2 {

constexpr size_t kWholeValues = SIZE_MAX;
// The width a terminal has by default when it cannot say.
constexpr size_t kDefaultTerminalWidth = 100;

// The width tables on standard output keep to: kWholeValues with `wide` or
// when standard output is not a terminal (a file or a pipe keeps every value
// whole); otherwise the terminal's width, or kDefaultTerminalWidth.
size_t outputWidth(bool wide);

// `text` as lines of at most `width` characters, broken at spaces (a longer
// word stays whole on its own line); one line with kWholeValues.
std::string wrapText(const std::string& text, size_t width);

class TextTable {
public:
    // How a column gives way on a narrow terminal: free text (names, paths)
    // first, then the other values; an identifier never.
    enum class Cut { FreeText, Value, Never };

    explicit TextTable(std::vector<std::string> header);
    void add(std::vector<std::string> row);
    void setCut(size_t column, Cut cut);
    // Columns are separated by two spaces; while a line would exceed `width`,
    // the widest free-text column loses a character (then, when they are all
    // at their least, the widest value column) and its long cells end in
    // "...". kWholeValues cuts nothing.
    void print(std::ostream& out, size_t width) const;

private:
    std::vector<std::vector<std::string>> m_rows; // the header first
    std::vector<Cut> m_cuts;
};

} // namespace karvo2

#endif
