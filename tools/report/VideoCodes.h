// VideoCodes.h - the video formats of CTA-861-H's table of video
// identification codes (VICs 1-127 and 193-219): active pixels, scan, field
// rate and picture aspect, for naming the codes an EDID lists.
#ifndef KARVO2_TOOL_VIDEOCODES_H
#define KARVO2_TOOL_VIDEOCODES_H

#include <cstdint>
#include <string>

namespace karvo2 {

struct VideoFormat {
    uint16_t width = 0;  // active pixels per line
    uint16_t height = 0; // active lines per frame
    bool interlaced = false;
    double hertz = 0;   // the nominal field (interlaced) or frame rate
    const char* aspect; // picture aspect ratio, "16:9"
};

// The format of a VIC, or null for a code the table does not define.
const VideoFormat* videoFormatOf(uint32_t vic);

// "1920x1080p 60 Hz 16:9", "1920x1080i 59.94 Hz 16:9"; empty for null.
std::string videoFormatText(const VideoFormat* format);

} // namespace karvo2

#endif
