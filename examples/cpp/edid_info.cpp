// edid_info.cpp - a C++ application of libkarvo2: decodes EDID files with the
// exported C++ classes, and names the screen that shows each monitor.
//
//     edid_info EDID-FILE...
//
// Exit status: 0, or 1 when a file is not a readable EDID.
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KaEdid.h"
#include "libkarvo2.h"

namespace {

bool describe(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        std::cerr << "edid_info: cannot open " << path << '\n';
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    // NewEdidFromBytes gives the caller a record of its own, or null.
    const std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
    if (!edid) {
        std::cerr << "edid_info: " << path << " is not an EDID\n";
        return false;
    }
    const KaSize& resolution = edid->preferredResolution();
    const KaScreenSize& size = edid->screenSize();
    std::cout << path << ": " << edid->manufacturer() << " \"" << edid->product() << "\" serial \""
              << edid->serial() << "\", " << resolution.width << "x" << resolution.height << ", "
              << size.width << "x" << size.height << " mm, " << edid->data().size() << " bytes\n";
    // The screens showing this monitor: same serial text, same product name.
    const uint32_t showing =
        KaGetScreenCountForMonitor(edid->serial().c_str(), edid->product().c_str());
    std::cout << "  shown on " << showing << " of " << KaGetScreenCount() << " screens\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::cout << "libkarvo2 " << KA_VERSION_STRING << " (word 0x" << std::hex << std::setfill('0')
              << std::setw(8) << KaLibraryVersion() << std::dec << ")\n";
    KaFindScreens();
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = describe(argv[i]) && ok;
    KaReleaseScreens();
    return ok ? 0 : 1;
}
