// EdidDecodeOutput.h - the fields of edid-decode's text output that the
// comparison with the library's decoder reads.
#ifndef KA_TESTS_EDIDDECODEOUTPUT_H
#define KA_TESTS_EDIDDECODEOUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceTiming {
    int width = 0;
    int height = 0; // as edid-decode prints it: frame lines, also for interlaced timings
    bool interlaced = false;
    bool preferred = false; // DisplayID Type I "preferred" flag
};

struct ReferenceDecode {
    std::string manufacturer;
    unsigned model = 0;
    uint64_t serial = 0; // 0 when edid-decode prints no serial number
    enum class Date { None, Made, ModelYear } date = Date::None;
    int year = 0;
    int week = 0; // 0 when "Made in: <year>" gives no week
    bool hasName = false, hasSerialText = false;
    std::string name, serialText;
    int widthCm = 0, heightCm = 0; // 0 when no "Maximum image size" line
    bool hasColor = false;
    double color[8] = {};                     // red x, y, green x, y, blue x, y, white x, y
    std::vector<ReferenceTiming> baseTimings; // block 0 detailed timings, in order
    // The first DisplayID extension block whose checksums edid-decode accepts.
    bool hasDisplayId = false;
    bool displayIdFirstIsTypeI = false; // its first data block is Type I timings
    bool hasDisplayIdTiming = false;
    ReferenceTiming displayIdTiming; // the first Type I timing of that block
};

// Parses edid-decode's default output; false when no base block was printed.
bool parseEdidDecodeOutput(const std::string& text, ReferenceDecode* out);

#endif
