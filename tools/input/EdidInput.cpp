// EdidInput.cpp - reading EDID files (binary or hex text) and naming their defects.
#include "input/EdidInput.h"

#include "input/EdidText.h"
#include "input/HexText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace karvo2 {
namespace {

constexpr size_t kBaseBlockSize = 128;
constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool readAll(FILE* f, std::vector<uint8_t>* data, std::string* error)
{
    uint8_t chunk[8192];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        data->insert(data->end(), chunk, chunk + n);
        if (data->size() > kMaxEdidInputBytes) {
            *error = "unreadable: larger than 1 MiB";
            return false;
        }
        if (n < sizeof chunk)
            break;
    }
    if (std::ferror(f)) {
        *error = std::string("unreadable: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace

bool readEdidInput(const std::string& path, std::vector<EdidPiece>* pieces, std::string* error)
{
    pieces->clear();
    std::vector<uint8_t> data;
    errno = 0;
    if (path == "-") {
        if (!readAll(stdin, &data, error))
            return false;
    } else {
        std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
        if (!f) {
            *error = std::string("unreadable: ") + std::strerror(errno);
            return false;
        }
        if (!readAll(f.get(), &data, error))
            return false;
    }
    // A binary EDID starts with a zero byte, so it never passes for text.
    if (looksLikeText(data.data(), data.size()))
        return readEdidText(reinterpret_cast<const char*>(data.data()), data.size(), pieces, error);
    pieces->emplace_back();
    pieces->back().bytes = std::move(data);
    return true;
}

std::string edidDefect(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kBaseBlockSize)
        return "too short: " + std::to_string(bytes.size()) + " bytes, an EDID has at least 128";
    if (std::memcmp(bytes.data(), kHeader, sizeof kHeader) != 0)
        return "wrong header";
    unsigned sum = 0;
    for (size_t i = 0; i < kBaseBlockSize; ++i)
        sum += bytes[i];
    if (sum % 256 != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "bad checksum: base block sums to 0x%02X, not 0x00",
                      sum % 256);
        return text;
    }
    return std::string();
}

} // namespace karvo2
