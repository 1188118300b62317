// KaCFString.cpp - CoreFoundation string to UTF-8 text.
#include "screen/mac/KaCFString.h"

#include <vector>

namespace {

const CFIndex kFirstBufferSize = 256;
const int kAttempts = 4;

} // namespace

std::string KaGetStringFromCFString(CFStringRef string)
{
    std::string result;
    if (string == nullptr)
        return result;

    // CFStringGetCString fails rather than truncating when the buffer is too
    // small, so the buffer doubles until the text fits or the attempts run out.
    // No buffer is made after the last attempt.
    std::vector<char> buffer(static_cast<size_t>(kFirstBufferSize), '\0');
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            buffer.assign(buffer.size() * 2, '\0');
        if (CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                               kCFStringEncodingUTF8)) {
            result.assign(buffer.data());
            return result;
        }
    }
    return result;
}
