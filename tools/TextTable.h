// TextTable.h - a plain text table that fits a given width by shortening its
// widest cells.
#ifndef KARVO2_TOOL_TEXTTABLE_H
#define KARVO2_TOOL_TEXTTABLE_H

#include <ostream>
#include <string>
#include <vector>

namespace karvo2 {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> header);
    void add(std::vector<std::string> row);
    // Columns are separated by two spaces; while a line would exceed `width`,
    // the widest column loses a character and its long cells end in "...".
    void print(std::ostream& out, size_t width) const;

private:
    std::vector<std::vector<std::string>> m_rows; // the header first
};

} // namespace karvo2

#endif
