// DumpLayout.h - the monitors the ioreg dumps show, and laying them out with
// the displays of the system_profiler dumps as a world's displays and screens.
// Internal to macsim.
#ifndef MACSIM_DUMP_LAYOUT_H
#define MACSIM_DUMP_LAYOUT_H

#include <macsim/dumps.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

enum class MonitorKind { Silicon, Intel };

// One monitor node of the dumps, becoming one CoreGraphics display.
struct Monitor {
    MonitorKind kind = MonitorKind::Silicon;
    size_t service = 0; // the framebuffer, or the IODisplayConnect service
    std::string name;   // for messages
    std::string serialText;
    bool builtin = false;
    int64_t vendor = 0, model = 0, serial = 0;
    uint32_t width = 0, height = 0;
    double refresh = 0;
    std::string layoutSource; // where width/height/refresh came from
    const ProfiledDisplay* profiled = nullptr;
};

// Pairs the system_profiler displays with the monitors (the others become
// displays of their own), settles sizes and flags, the main display, the
// arrangement and the display IDs, and adds a display and a screen for each
// to report->world. What had to be made up goes to report->invented, one
// sentence each.
void layOutDisplays(std::vector<Monitor>& monitors, const std::vector<ProfiledDisplay>& profiled,
                    ImportReport* report);

} // namespace detail
} // namespace macsim

#endif // MACSIM_DUMP_LAYOUT_H
