// EdidDecodeExtensions.h - the data blocks of the extension blocks in
// edid-decode's text output (the 2022 format Debian ships), in block order,
// and what they say about HDR, colorimetry, video, HDMI, audio, speakers and
// tiles, in the words edid-decode prints.
#ifndef KA_TESTS_EDIDDECODEEXTENSIONS_H
#define KA_TESTS_EDIDDECODEEXTENSIONS_H

#include <string>
#include <vector>

// One data block as edid-decode prints it: its heading and the lines below
// it, left-trimmed, with their indent.
struct ReferenceLine {
    size_t indent = 0;
    std::string text;
};
struct ReferenceDataBlock {
    std::string heading;         // "HDR Static Metadata Data Block:" ...
    unsigned displayIdMajor = 0; // 0 inside a CTA-861 extension, else 1 or 2
    std::vector<ReferenceLine> lines;
};

// An extension block edid-decode printed, and whether it found it broken.
struct ReferenceExtension {
    int index = 0;
    enum class Kind { Cta, DisplayId, Other } kind = Kind::Other;
    bool blockChecksumWrong = false;
    bool sectionChecksumWrong = false; // DisplayID only
    int ctaRevision = 0;
    std::vector<ReferenceDataBlock> blocks;
};

std::vector<ReferenceExtension> parseEdidDecodeExtensions(const std::string& text);

#endif
