// TestFiles.h - finding and reading the files tests take as input (the real
// EDIDs of the shared data, KA_SHARED_DIR, and the example worlds) and those
// they leave behind.
#ifndef KA_TEST_FILES_H
#define KA_TEST_FILES_H

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace ka_test {

// The folder of EDIDs read from real monitors; absent on machines without the shared data.
inline std::string realEdidDir()
{
    return std::string(KA_SHARED_DIR) + "/edid/real";
}

// The names (not paths) of the files in dir ending in one of the suffixes,
// sorted; empty when the folder cannot be read.
inline std::vector<std::string> filesEndingWith(const std::string& dir,
                                                std::initializer_list<const char*> suffixes)
{
    std::vector<std::string> names;
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr)
        return names;
    while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        for (const char* suffix : suffixes) {
            const std::string end = suffix;
            if (name.size() > end.size() &&
                name.compare(name.size() - end.size(), end.size(), end) == 0) {
                names.push_back(name);
                break;
            }
        }
    }
    closedir(handle);
    std::sort(names.begin(), names.end());
    return names;
}

// The names (not paths) of everything in dir but "." and "..", in the order the
// folder lists them; empty when the folder cannot be read.
inline std::vector<std::string> namesInFolder(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* handle = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(handle)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(handle);
    }
    return names;
}

// The whole file as bytes; empty when it cannot be read.
inline std::vector<uint8_t> readBinaryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// A word for /bin/sh that stands for text exactly, whatever characters it holds.
inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace ka_test

#endif // KA_TEST_FILES_H
