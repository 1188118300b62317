// AtomicFile.cpp - temporary file and rename.
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace karvo2 {

bool writeFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error)
{
    std::string pattern = path + ".tmp.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    const std::string temp(name.data());
    std::string reason;
    if (!write(temp, &reason)) {
        std::remove(temp.c_str());
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        std::remove(temp.c_str());
        *error = "cannot write " + path + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

bool writeTextAtomically(const std::string& path, const std::string& content, std::string* error)
{
    return writeFileAtomically(
        path,
        [&](const std::string& temp, std::string* reason) {
            FILE* f = std::fopen(temp.c_str(), "wb");
            if (!f) {
                *reason = std::strerror(errno);
                return false;
            }
            const bool wrote = std::fwrite(content.data(), 1, content.size(), f) == content.size();
            const int writeErrno = errno;
            const bool closed = std::fclose(f) == 0;
            if (!wrote || !closed) {
                *reason = std::strerror(wrote ? errno : writeErrno);
                return false;
            }
            return true;
        },
        error);
}

} // namespace karvo2
