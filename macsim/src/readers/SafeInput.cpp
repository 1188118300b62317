// SafeInput.cpp - non-blocking opening of regular files, bounded reads, a flat
// XML depth scan and a memory check before parsers that cannot fail softly.
#include "readers/SafeInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim {
namespace detail {

namespace {

std::string sizeText(size_t bytes)
{
    const size_t mib = size_t(1) << 20;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every path.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool readRegularFile(const std::string& path, size_t maxBytes, std::string* text,
                     std::string* reason)
{
    // O_NONBLOCK: opening a FIFO that no one writes to would otherwise wait
    // for a writer forever. Regular files ignore the flag when read.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(file.fd, &st) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *reason = "it is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = "it is not a regular file";
        return false;
    }
    const std::string tooLarge = "larger than " + sizeText(maxBytes);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        *reason = tooLarge;
        return false;
    }
    // The size may change while it is read (a file being written), so the
    // limit is also kept while reading.
    text->clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        if (text->size() + static_cast<size_t>(n) > maxBytes) {
            *reason = tooLarge;
            return false;
        }
        text->append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool xmlNestingWithin(const std::string& xml, int maxDepth, std::string* reason)
{
    int depth = 0;
    size_t line = 1;
    size_t counted = 0; // where the line count has got to
    const size_t size = xml.size();
    size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string::npos) {
        // Skips to just past `end`, or to the end of the text.
        auto skipPast = [&](const char* end) {
            const size_t at = xml.find(end, pos);
            pos = at == std::string::npos ? size : at + std::strlen(end);
        };
        if (xml.compare(pos, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (xml.compare(pos, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (xml.compare(pos, 2, "<?") == 0) {
            skipPast("?>");
        } else if (xml.compare(pos, 2, "<!") == 0) {
            skipPast(">");
        } else if (xml.compare(pos, 2, "</") == 0) {
            skipPast(">");
            if (depth > 0)
                --depth;
        } else {
            const size_t start = pos;
            // The end of the tag; '>' inside a quoted attribute value does not end it.
            char quote = 0;
            size_t i = pos + 1;
            for (; i < size; ++i) {
                const char c = xml[i];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            const bool selfClosing = i < size && xml[i - 1] == '/';
            pos = i < size ? i + 1 : size;
            if (!selfClosing && ++depth > maxDepth) {
                for (; counted < start; ++counted)
                    line += xml[counted] == '\n';
                *reason = "nested deeper than " + std::to_string(maxDepth) + " levels (line " +
                          std::to_string(line) + ")";
                return false;
            }
        }
    }
    return true;
}

bool memoryAvailable(size_t bytes, std::string* reason)
{
    // The block is touched by nothing: under an address-space limit the
    // allocation itself is what fails, and freeing it gives the space back.
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        *reason = "not enough memory to read it (" + sizeText(bytes) + " needed)";
        return false;
    }
    std::free(block);
    return true;
}

} // namespace detail
} // namespace macsim
