// Converts CoreFoundation strings made from arbitrary bytes back to UTF-8 with
// KaGetStringFromCFString. A text that fits the converter's largest buffer
// comes back whole (up to its first zero byte), a longer one comes back empty,
// never cut; the string's reference stays the caller's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <CoreFoundation/CoreFoundation.h>
#include <macsim/macsim.h>

#include "screen/mac/KaCFString.h"

#include "fuzz_check.h"

namespace {

// The converter tries buffers of 256 to 2048 bytes, the terminating zero included.
constexpr size_t kLargestBuffer = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 3 * kLargestBuffer)
        return 0;
    const long liveBefore = macsim::totalLive();
    CFStringRef string = CFStringCreateWithBytes(
        kCFAllocatorDefault, data, static_cast<CFIndex>(size), kCFStringEncodingUTF8, false);
    if (string == nullptr) {
        FUZZ_CHECK(KaGetStringFromCFString(nullptr).empty());
        return 0;
    }

    const std::string text = KaGetStringFromCFString(string);
    const bool hasZero = size > 0 && std::memchr(data, 0, size) != nullptr;
    const bool hasByteOrderMark = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
    if (!hasZero && !hasByteOrderMark) {
        if (size < kLargestBuffer)
            FUZZ_CHECK(text == std::string(reinterpret_cast<const char*>(data), size));
        else
            FUZZ_CHECK(text.empty());
    }
    // Never a cut text: either empty or a prefix ending where the input had a zero byte.
    FUZZ_CHECK(text.size() < kLargestBuffer);
    FUZZ_CHECK(text.find('\0') == std::string::npos);

    CFRelease(string);
    FUZZ_CHECK(macsim::totalLive() == liveBefore);
    return 0;
}
