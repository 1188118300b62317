// EdidDecodeExtensions.cpp - splitting edid-decode's extension blocks into
// their data blocks.
#include "EdidDecodeExtensions.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns edid-decode's text into one `ReferenceExtension` per extension block, reading line by
// line. A "Block N," line opens an extension, and indentation decides the rest: column 0 holds the
// block's checksum, two spaces hold section facts and data block headings, and other depths hold
// details of the latest heading. Empty-heading entries serve as separators during the walk and are
// removed at the end.
bool startsWith(const std::string& s, const char* prefix)
{
    // `compare` clamps the length to what `s` has, so a line shorter than the prefix simply
    // doesn't match.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

size_t indentOf(const std::string& s)
{
    const size_t i = s.find_first_not_of(' ');
    // A line of spaces alone counts as indented by its full length, which leaves an empty text
    // after the indent is cut off.
    return i == std::string::npos ? s.size() : i;
}

bool checksumWrong(const std::string& t)
{
    return startsWith(t, "Checksum:") && t.find("should be") != std::string::npos;
}

} // namespace

std::vector<ReferenceExtension> parseEdidDecodeExtensions(const std::string& text)
{
    std::vector<ReferenceExtension> out;
    // Points into `out`, whose growth may move its elements, so it is set anew after each
    // `emplace_back`. Null means that lines are being skipped.
    ReferenceExtension* current = nullptr;
    unsigned displayIdMajor = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        int index = 0;
        if (std::sscanf(line.c_str(), "Block %d,", &index) == 1) {
            out.emplace_back();
            current = &out.back();
            current->index = index;
            if (line.find("CTA-861 Extension Block") != std::string::npos)
                current->kind = ReferenceExtension::Kind::Cta;
            else if (line.find("DisplayID Extension Block") != std::string::npos)
                current->kind = ReferenceExtension::Kind::DisplayId;
            // The version belongs to one block and must be read before the headings that are
            // stamped with it.
            displayIdMajor = 0;
            // Block 0 is the base block: its entry is dropped and its lines are skipped until the
            // next "Block" line.
            if (index == 0)
                current = nullptr, out.pop_back();
            continue;
        }
        if (startsWith(line, "----") || startsWith(line, "Failures:") ||
            startsWith(line, "Warnings:") || startsWith(line, "EDID conformity")) {
            // These lines close the block, so the messages after them aren't taken for its data.
            current = nullptr;
            continue;
        }
        if (current == nullptr || line.empty())
            continue;
        const size_t indent = indentOf(line);
        const std::string t = line.substr(indent);
        if (indent == 0) {
            if (checksumWrong(t))
                current->blockChecksumWrong = true;
            continue;
        }
        if (indent == 2) {
            int major = 0, minor = 0;
            if (current->kind == ReferenceExtension::Kind::Cta &&
                std::sscanf(t.c_str(), "Revision: %d", &major) == 1) {
                current->ctaRevision = major;
            } else if (current->kind == ReferenceExtension::Kind::DisplayId &&
                       std::sscanf(t.c_str(), "Version: %d.%d", &major, &minor) == 2) {
                displayIdMajor = static_cast<unsigned>(major);
            } else if (checksumWrong(t)) {
                // At this depth the checksum is that of the section inside the block, kept apart
                // from the one at column 0.
                current->sectionChecksumWrong = true;
            } else if (!t.empty() && t.back() == ':') {
                ReferenceDataBlock block;
                block.heading = t;
                block.displayIdMajor =
                    current->kind == ReferenceExtension::Kind::DisplayId ? displayIdMajor : 0;
                current->blocks.push_back(block);
                continue;
            }
            // Any other line at the blocks' level ends the data block before it.
            current->blocks.push_back(ReferenceDataBlock());
            continue;
        }
        // Details following a separator belong to no heading and are dropped. The indent is stored
        // so that nesting can still be told.
        if (!current->blocks.empty() && !current->blocks.back().heading.empty())
            current->blocks.back().lines.push_back({indent, t});
    }
    // Drop the separators.
    for (ReferenceExtension& e : out) {
        std::vector<ReferenceDataBlock> kept;
        for (ReferenceDataBlock& b : e.blocks)
            if (!b.heading.empty())
                kept.push_back(b);
        e.blocks.swap(kept);
    }
    return out;
}
