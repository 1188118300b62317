// InputFile.cpp - opening what the tool is given without waiting, and reading it whole.
#include "input/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karvo2 {
namespace {

// A descriptor for reading `path`, or -1 with a reason. Without O_NONBLOCK,
// opening a pipe that no one writes to waits forever.
int openForReading(const std::string& path, std::string* reason, bool regularOnly)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    const char* refused = nullptr;
    if (known && S_ISDIR(st.st_mode))
        refused = "it is a folder";
    else if (known && regularOnly && !S_ISREG(st.st_mode))
        refused = "it is not a regular file";
    if (refused) {
        ::close(fd);
        *reason = refused;
        return -1;
    }
    return fd;
}

} // namespace

bool openableFile(const std::string& path, std::string* reason, bool regularOnly)
{
    const int fd = openForReading(path, reason, regularOnly);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

InputFailure readInputFile(const std::string& path, size_t maxBytes, std::string* data,
                           std::string* reason)
{
    data->clear();
    const bool fromStdin = path == "-";
    const int fd = fromStdin ? STDIN_FILENO : openForReading(path, reason, false);
    if (fd < 0)
        return InputFailure::Unreadable;
    // Opened, the descriptor reads as usual: a pipe with a writer is waited
    // for, one without gives its end at once.
    if (!fromStdin) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    char chunk[8192];
    int failure = 0;
    while (data->size() <= maxBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        data->append(chunk, static_cast<size_t>(n));
    }
    if (!fromStdin)
        ::close(fd);
    if (failure) {
        data->clear();
        *reason = std::strerror(failure);
        return InputFailure::Unreadable;
    }
    if (data->size() > maxBytes) {
        data->clear();
        return InputFailure::TooLarge;
    }
    return InputFailure::None;
}

} // namespace karvo2
