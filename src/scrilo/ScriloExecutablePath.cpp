#include "scrilo/ScriloPaths.h"

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

namespace scrilo {

namespace {

constexpr CFIndex kFirstPathBufferSize = 1024;
constexpr int kPathConversionAttempts = 7; // 1024 bytes up to 65536

// UTF-8 text of `string`, or empty when it does not fit the largest buffer.
std::string utf8_path(CFStringRef string)
{
    CFIndex size = kFirstPathBufferSize;
    for (int attempt = 0; attempt < kPathConversionAttempts; ++attempt, size *= 2) {
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        if (CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
            return std::string(buffer.data());
    }
    return std::string();
}

// Releases the CoreFoundation object it holds when it goes out of scope, so
// that a failed allocation during the conversion releases it too.
class OwnedRef {
public:
    explicit OwnedRef(CFTypeRef ref) : m_ref(ref) {}
    ~OwnedRef()
    {
        if (m_ref != nullptr)
            CFRelease(m_ref);
    }
    OwnedRef(const OwnedRef&) = delete;
    OwnedRef& operator=(const OwnedRef&) = delete;

private:
    CFTypeRef m_ref;
};

} // namespace

std::string get_executable_path()
{
    std::string result;
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr)
        return result;
    CFURLRef executable = CFBundleCopyExecutableURL(bundle);
    if (executable == nullptr)
        return result;
    const OwnedRef executableOwner(executable);
    CFURLRef folder = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, executable);
    const OwnedRef folderOwner(folder);
    CFURLRef base = folder != nullptr ? CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, folder)
                                      : nullptr;
    const OwnedRef baseOwner(base);
    CFStringRef path = base != nullptr ? CFURLCopyFileSystemPath(base, kCFURLPOSIXPathStyle) : nullptr;
    const OwnedRef pathOwner(path);
    if (path != nullptr)
        result = utf8_path(path);
    return result;
}

} // namespace scrilo
