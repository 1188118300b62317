// AtomicFile.cpp - temporary file, fsync, rename, fsync of the folder.
//
// Every write, flush and close is checked; the temporary file reaches the disk
// before its new name does, and the folder's entry after it, so that a full
// disk or a power cut leaves the old file or the whole new one. Any failure,
// an exception included, removes the temporary file.
#include "session/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace karvo2 {
namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMaxLinkHops = 40;

// The folder part of `path` with its slash ("" for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a write to `path` must replace: `path` itself, or the end of the
// chain of symbolic links that starts there, so that every link stays a link
// and a missing last file is created. Empty with a reason for a loop or a
// chain too long, and for a file that exists and is not a regular file (a
// folder, a device, a pipe): renaming over those would replace them, not
// write into them.
std::string renameTarget(const std::string& path, std::string* reason)
{
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0)
            return current; // nothing there yet (or an unreachable folder, which mkstemp reports)
        if (S_ISLNK(st.st_mode)) {
            if (hop == kMaxLinkHops) {
                *reason = std::strerror(ELOOP);
                return std::string();
            }
            std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
            const ssize_t n = readlink(current.c_str(), link.data(), link.size() - 1);
            if (n <= 0) {
                *reason = std::strerror(n < 0 ? errno : ENOENT);
                return std::string();
            }
            const std::string next(link.data(), static_cast<size_t>(n));
            current = next[0] == '/' ? next : folderOf(current) + next;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            *reason = "it is a folder";
            return std::string();
        }
        if (!S_ISREG(st.st_mode)) {
            *reason = "it is not a regular file";
            return std::string();
        }
        return current;
    }
}

// What mkstemp adds to a temporary name, and its six letters' alphabet.
const char* const kTemporaryMark = ".tmp.";
const size_t kTemporaryLetters = 6;

// When this process started, for telling stale temporary files from live ones.
const time_t g_processStart = time(nullptr);

// The start of the temporary names for `target`: its folder, its name cut
// short enough that the whole temporary name stays within the folder's limit
// on a name (a valid 250-byte name gets room for the 11 bytes added), then
// ".tmp.".
std::string temporaryPrefix(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string name = target.substr(folder.size());
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const size_t maxName = limit > 0 ? static_cast<size_t>(limit) : 255;
    const size_t added = std::strlen(kTemporaryMark) + kTemporaryLetters;
    const size_t keep = maxName > added ? std::min(name.size(), maxName - added) : 0;
    return folder + name.substr(0, keep) + kTemporaryMark;
}

// Removes temporary files that an earlier run for the same target left behind
// (a kill -9 during its save): only names of this tool's own pattern, regular
// files, not changed since before this process started, so that a save
// running beside this one keeps its file.
void removeStaleTemporaries(const std::string& prefix)
{
    const std::string folder = folderOf(prefix);
    const std::string start = prefix.substr(folder.size());
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != start.size() + kTemporaryLetters || name.compare(0, start.size(), start))
            continue;
        bool letters = true;
        for (size_t i = start.size(); i < name.size(); ++i) {
            const char c = name[i];
            letters = letters &&
                      ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        struct stat st;
        const std::string path = folder + name;
        if (letters && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime < g_processStart)
            ::unlink(path.c_str());
    }
    closedir(dir);
}

// The permissions a new file gets from open(2): rw for all, less the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Flushes `path` (a file or a folder) to the disk; false with errno set.
bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        errno = saved;
    return synced && closed;
}

// Removes the temporary file and says why the write failed.
bool failWith(const std::string& temp, const std::string& path, const std::string& reason,
              std::string* error)
{
    if (!temp.empty())
        ::unlink(temp.c_str());
    *error = "cannot write " + path + ": " + reason;
    return false;
}

// Writes all of `data` to `fd`, going on after short writes; false with errno set.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

namespace {

void (*g_warningReporter)(const std::string& warning) = nullptr;

bool writeThroughTemporary(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error, std::vector<char>* name, bool* renamed);

} // namespace

void setWriteWarningReporter(void (*report)(const std::string& warning))
{
    g_warningReporter = report;
}

bool writeFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error)
{
    // An allocation failure anywhere (the names, the reasons) leaves no
    // temporary file and the target as it was.
    std::vector<char> name;
    bool renamed = false;
    try {
        return writeThroughTemporary(path, write, error, &name, &renamed);
    } catch (const std::bad_alloc&) {
        // Once renamed, the new file is in place and only the folder's flush
        // is in doubt; before, the temporary file goes.
        if (renamed)
            return true;
        if (!name.empty() && name.back() == '\0' && name.front() != '\0')
            ::unlink(name.data());
        *error = "cannot write " + path + ": out of memory";
        return false;
    }
}

namespace {

bool writeThroughTemporary(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error, std::vector<char>* name, bool* renamed)
{
    if (path.empty()) {
        *error = "cannot write a file with an empty name";
        return false;
    }
    std::string reason;
    const std::string target = renameTarget(path, &reason);
    if (target.empty())
        return failWith("", path, reason, error);
    // An existing file keeps its permissions and, where the system allows it
    // (as root), its owner; a new one gets the usual permissions rather than
    // mkstemp's owner-only 0600.
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    const mode_t mode = exists ? st.st_mode & 07777 : newFileMode();

    const std::string prefix = temporaryPrefix(target);
    removeStaleTemporaries(prefix);
    const std::string pattern = prefix + "XXXXXX";
    std::vector<char> chosen(pattern.begin(), pattern.end());
    chosen.push_back('\0');
    const int fd = mkstemp(chosen.data());
    if (fd < 0)
        return failWith("", path, std::strerror(errno), error);
    // From here on the caller removes the file should an allocation fail.
    name->swap(chosen);
    const std::string temp(name->data());
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only root may give a file away; anyone else becomes its owner.
    }
    const bool modeSet = fchmod(fd, mode) == 0;
    const int modeErrno = errno;
    if (::close(fd) != 0 || !modeSet)
        return failWith(temp, path, std::strerror(modeSet ? errno : modeErrno), error);

    bool written = false;
    try {
        written = write(temp, &reason);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unexpected failure";
    }
    if (!written)
        return failWith(temp, path, reason, error);
    // The data reaches the disk before the new name does: otherwise a power
    // cut may keep the rename and lose the content.
    if (!syncPath(temp, 0))
        return failWith(temp, path, std::strerror(errno), error);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return failWith(temp, path, std::strerror(errno), error);
    *renamed = true;
    // And the folder's new entry after it. The file is in place now; only the
    // durability of its name is in doubt.
    const std::string folder = folderOf(target);
    if (!syncPath(folder.empty() ? "." : folder, O_DIRECTORY)) {
        const std::string why = std::strerror(errno);
        if (g_warningReporter != nullptr) {
            g_warningReporter("wrote " + path + ", but its folder did not reach the disk: " + why);
            return true;
        }
        return failWith("", path, "written, but its folder did not reach the disk: " + why, error);
    }
    return true;
}

} // namespace

bool writeTextAtomically(const std::string& path, const std::string& content, std::string* error)
{
    return writeFileAtomically(
        path,
        [&](const std::string& temp, std::string* reason) {
            const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) {
                *reason = std::strerror(errno);
                return false;
            }
            const bool wrote = writeAll(fd, content.data(), content.size());
            const int writeErrno = errno;
            const bool closed = ::close(fd) == 0;
            if (!wrote || !closed) {
                *reason = std::strerror(wrote ? errno : writeErrno);
                return false;
            }
            return true;
        },
        error);
}

bool sameOutputFile(const std::string& a, const std::string& b)
{
    std::string reason;
    const std::string first = renameTarget(a, &reason);
    const std::string second = renameTarget(b, &reason);
    if (first.empty() || second.empty())
        return false; // at least one cannot be written at all, which its write reports
    struct stat sa, sb;
    if (stat(first.c_str(), &sa) == 0 && stat(second.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Not there yet: the same name in the same folder.
    auto nameOf = [](const std::string& path) {
        const std::string folder = folderOf(path);
        struct stat fs;
        const std::string dir = folder.empty() ? "." : folder;
        const std::string id = stat(dir.c_str(), &fs) == 0
                                   ? std::to_string(fs.st_dev) + ":" + std::to_string(fs.st_ino)
                                   : dir;
        return id + "/" + path.substr(folder.size());
    };
    return nameOf(first) == nameOf(second);
}

} // namespace karvo2
