// Reads arbitrary text with macsim's readers of real Macs' dumps: the format
// detector, ioreg -a XML, system_profiler text, XML and JSON, the hex-dump
// form, and the world builder over the result. Each ends in a value or in an
// error, never in a crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <macsim/dumps.h>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)macsim::dumpKindName(macsim::detectDumpKind(text));

    std::string error;
    std::vector<macsim::Service> services;
    if (!macsim::servicesFromIoregXml(text, &services, &error))
        FUZZ_CHECK(!error.empty());

    std::vector<macsim::ProfiledDisplay> displays;
    error.clear();
    if (!macsim::parseSystemProfilerText(text, &displays, &error))
        FUZZ_CHECK(!error.empty());
    error.clear();
    if (!macsim::parseSystemProfilerJson(text, &displays, &error))
        FUZZ_CHECK(!error.empty());
    error.clear();
    if (!macsim::parseSystemProfilerXml(text, &displays, &error))
        FUZZ_CHECK(!error.empty());

    std::vector<uint8_t> bytes;
    error.clear();
    if (!macsim::parseIoregHexDump(text, &bytes, &error))
        FUZZ_CHECK(!error.empty());

    macsim::Value nodes;
    std::string warning;
    error.clear();
    if (!macsim::readIoregText(text, &nodes, &error, &warning))
        FUZZ_CHECK(!error.empty());

    // The whole import, alone and beside itself (registry and layout from "two files").
    macsim::ImportReport report;
    error.clear();
    if (macsim::worldFromDumps({{"fuzz", text}}, &report, &error))
        FUZZ_CHECK(!report.world.displays.empty() || !report.notes.empty());
    else
        FUZZ_CHECK(!error.empty());
    error.clear();
    if (!macsim::worldFromDumps({{"a", text}, {"b", text}}, &report, &error))
        FUZZ_CHECK(!error.empty());
    return 0;
}
