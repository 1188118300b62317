// AtomicFile.cpp - temporary file and rename.
#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace karvo2 {
namespace {

// The file the rename must replace: `path` itself, or the file a symbolic link
// at `path` leads to, so that the link stays a link. Empty with a reason when
// the target exists and is not a regular file (a folder, a device, a pipe):
// renaming over those would replace them, not write into them.
std::string renameTarget(const std::string& path, std::string* reason)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return path; // nothing there yet (or an unreachable folder, which mkstemp reports)
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            target = resolved;
        } else {
            // A link to a file not there yet: create the file it names.
            const ssize_t n = readlink(path.c_str(), resolved, sizeof resolved - 1);
            if (n <= 0)
                return path;
            target.assign(resolved, static_cast<size_t>(n));
            const size_t slash = path.rfind('/');
            if (target[0] != '/' && slash != std::string::npos)
                target = path.substr(0, slash + 1) + target;
        }
        if (stat(target.c_str(), &st) != 0)
            return target;
    }
    if (S_ISDIR(st.st_mode)) {
        *reason = "it is a folder";
        return std::string();
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = "it is not a regular file";
        return std::string();
    }
    return target;
}

// The permissions a new file gets from open(2): rw for all, less the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool writeFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error)
{
    if (path.empty()) {
        *error = "cannot write a file with an empty name";
        return false;
    }
    std::string reason;
    const std::string target = renameTarget(path, &reason);
    if (target.empty()) {
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    // An existing file keeps its permissions; a new one gets the usual ones
    // rather than mkstemp's owner-only 0600.
    struct stat st;
    const mode_t mode = stat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : newFileMode();

    std::string pattern = target + ".tmp.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, mode);
    close(fd);
    const std::string temp(name.data());
    if (!write(temp, &reason)) {
        std::remove(temp.c_str());
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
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
