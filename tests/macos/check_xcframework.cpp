// check_xcframework.cpp - holds a libkarvo2.xcframework to what Xcode reads:
// its Info.plist, read with libplist, and the files that plist names.
//   check_xcframework <path/libkarvo2.xcframework> <arch>...
// Exits 0 and prints one line when all holds; otherwise one line per fault.
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Raised by fault() and read once at the end of main, so a single run can report several faults
// before it exits with 1.
int faults = 0;

void fault(const std::string& what)
{
    std::fprintf(stderr, "check_xcframework: %s\n", what.c_str());
    ++faults;
}

// A missing path and a directory both give false. stat follows symbolic links, so a link to a
// regular file counts as a file.
bool isFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The string at key of a dictionary, or "" with a fault when it is missing.
std::string stringAt(plist_t dict, const char* key, const std::string& where)
{
    // The node belongs to the dictionary and is not freed here; it goes when main frees the root.
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        fault(where + ": no string " + key);
        return std::string();
    }
    // plist_get_string_val allocates a copy that the caller must free, so the text is moved into a
    // std::string first.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string value = text != nullptr ? text : "";
    std::free(text);
    return value;
}

void expectString(plist_t dict, const char* key, const std::string& expected,
                  const std::string& where)
{
    const std::string value = stringAt(dict, key, where);
    // stringAt has already reported a missing key and returned "", so the empty value is passed
    // over to avoid a second fault for the same key.
    if (!value.empty() && value != expected)
        fault(where + ": " + key + " is \"" + value + "\", expected \"" + expected + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    // At least one architecture is needed after the path. Wrong usage exits with 2, apart from the
    // 1 that stands for a faulty framework.
    if (argc < 3) {
        std::fprintf(stderr, "usage: check_xcframework XCFRAMEWORK ARCH...\n");
        return 2;
    }
    const std::string root = argv[1];
    // Sorting makes the order of the arguments irrelevant: "x86_64 arm64" and "arm64 x86_64" both
    // lead to the identifier macos-arm64_x86_64, with a dash before the first name and underscores
    // between the others.
    std::vector<std::string> archs(argv + 2, argv + argc);
    std::sort(archs.begin(), archs.end());
    std::string identifier = "macos";
    for (size_t i = 0; i < archs.size(); ++i)
        identifier += (i == 0 ? "-" : "_") + archs[i];

    // A file that cannot be opened reads as empty text, which leaves info null and ends in the
    // same fault as text that does not parse.
    std::ifstream file(root + "/Info.plist", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    plist_t info = nullptr;
    if (!xml.empty())
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &info);
    if (info == nullptr || plist_get_node_type(info) != PLIST_DICT) {
        fault(root + "/Info.plist is not a property list dictionary");
        return 1;
    }
    expectString(info, "XCFrameworkFormatVersion", "1.0", "Info.plist");
    expectString(info, "CFBundlePackageType", "XFWK", "Info.plist");

    plist_t libraries = plist_dict_get_item(info, "AvailableLibraries");
    if (libraries == nullptr || plist_get_node_type(libraries) != PLIST_ARRAY ||
        plist_array_get_size(libraries) != 1) {
        fault("Info.plist: AvailableLibraries is not an array of one library");
    } else {
        // This node and those read from it are owned by info, so they must not be used after
        // plist_free.
        plist_t library = plist_array_get_item(libraries, 0);
        const std::string where = "AvailableLibraries[0]";
        if (plist_get_node_type(library) != PLIST_DICT) {
            fault(where + " is not a dictionary");
        } else {
            expectString(library, "LibraryIdentifier", identifier, where);
            expectString(library, "LibraryPath", "libkarvo2.dylib", where);
            expectString(library, "HeadersPath", "Headers", where);
            expectString(library, "SupportedPlatform", "macos", where);
            // Stays empty when the list is missing or not an array. As archs has at least one
            // name, the comparison below then reports it.
            std::vector<std::string> listed;
            plist_t list = plist_dict_get_item(library, "SupportedArchitectures");
            if (list != nullptr && plist_get_node_type(list) == PLIST_ARRAY) {
                for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
                    // Reset for each item: an item that is not a string leaves it null and is
                    // entered as "", so it still counts in the comparison. Freeing null does
                    // nothing.
                    char* text = nullptr;
                    plist_t item = plist_array_get_item(list, i);
                    if (plist_get_node_type(item) == PLIST_STRING)
                        plist_get_string_val(item, &text);
                    listed.push_back(text != nullptr ? text : "");
                    std::free(text);
                }
            }
            // The vectors are compared in order, and archs is sorted, so the plist has to name the
            // architectures in sorted order too.
            if (listed != archs)
                fault(where + ": SupportedArchitectures does not list exactly the built ones");
            if (plist_dict_get_item(library, "SupportedPlatformVariant") != nullptr)
                fault(where + ": a macOS library has no SupportedPlatformVariant");
        }
    }
    // Frees the root with all nodes below it; what follows uses only strings already copied.
    plist_free(info);

    // What the plist names is there: the library and its headers with the module map.
    const std::string folder = root + "/" + identifier;
    for (const char* name : {"libkarvo2.dylib", "Headers/libkarvo2.h", "Headers/KaExport.h",
                             "Headers/libkarvo2_version.h", "Headers/module.modulemap"}) {
        if (!isFile(folder + "/" + name))
            fault(folder + "/" + name + " is missing");
    }
    if (faults != 0)
        return 1;
    std::printf("libkarvo2.xcframework: Info.plist (format 1.0, XFWK, %s) and its files\n",
                identifier.c_str());
    return 0;
}
