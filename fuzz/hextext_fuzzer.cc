// Reads arbitrary text with the tool's hex-text EDID reader. A failure leaves
// no bytes and gives a reason; bytes that were read, written back as hex text
// in any of the accepted spellings, read back the same. The raw input, written
// as hex text, reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "HexText.h"

#include "fuzz_check.h"

namespace {

std::string toHex(const std::vector<uint8_t>& bytes, unsigned style)
{
    static const char* const kSeparators[] = {"", " ", "\n", ",", ", ", "\t"};
    const char* separator = kSeparators[style % 6];
    const bool prefixed = (style / 6) % 2 == 1;
    const bool upper = (style / 12) % 2 == 1;
    std::string text;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += separator;
        if (prefixed)
            text += upper ? "0X" : "0x";
        std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

void checkReadsBack(const std::vector<uint8_t>& bytes, unsigned style)
{
    const std::string text = toHex(bytes, style);
    std::vector<uint8_t> again{0xEE};
    std::string error;
    FUZZ_CHECK(karvo2::parseHexText(text.data(), text.size(), &again, &error));
    FUZZ_CHECK(again == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<uint8_t> bytes{0x11, 0x22};
    std::string error;
    const bool ok = karvo2::parseHexText(text, size, &bytes, &error);
    (void)karvo2::looksLikeText(data, size);
    // The error pointer is optional.
    std::vector<uint8_t> quiet;
    FUZZ_CHECK(karvo2::parseHexText(text, size, &quiet, nullptr) == ok);
    if (!ok) {
        FUZZ_CHECK(bytes.empty() && quiet.empty());
        FUZZ_CHECK(!error.empty());
    } else {
        FUZZ_CHECK(quiet == bytes);
        checkReadsBack(bytes, size > 0 ? data[0] : 0);
    }

    const std::vector<uint8_t> raw(data, data + size);
    checkReadsBack(raw, size > 1 ? data[size - 1] : 1);
    return 0;
}
