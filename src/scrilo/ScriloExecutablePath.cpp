/*
 * Finds the folder two levels above the main executable and returns it as UTF-8 text. Each step
 * derives a new CoreFoundation object from the previous one, and a failure at any step gives an
 * empty string. The owners release whatever was created up to that point.
 */
#include "scrilo/ScriloPaths.h"

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

namespace scrilo {

namespace {

constexpr CFIndex kFirstPathBufferSize = 1024;
constexpr int kPathConversionAttempts = 7; // 1024 bytes up to 65536

// Releases a CF object it was given on every path, an allocation failure included.
class OwnedCF {
public:
    explicit OwnedCF(CFTypeRef object) : m_object(object) {}
    ~OwnedCF()
    {
        if (m_object != nullptr)
            CFRelease(m_object);
    }
    OwnedCF(const OwnedCF&) = delete;
    OwnedCF& operator=(const OwnedCF&) = delete;

    // Lends the object without retaining it, so the result must not outlive this owner; the cast
    // does not check the object's real type.
    template <typename Ref> Ref as() const { return static_cast<Ref>(m_object); }
    explicit operator bool() const { return m_object != nullptr; }

private:
    CFTypeRef m_object;
};

// UTF-8 text of `string`, or empty when it does not fit the largest buffer.
std::string utf8_path(CFStringRef string)
{
    CFIndex size = kFirstPathBufferSize;
    for (int attempt = 0; attempt < kPathConversionAttempts; ++attempt, size *= 2) {
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        // The call fails when text and terminator do not fit, so a 1500-byte path fails at 1024
        // and succeeds at 2048.
        if (CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
            return std::string(buffer.data());
    }
    return std::string();
}

} // namespace

std::string get_executable_path()
{
    CFBundleRef bundle = CFBundleGetMainBundle(); // not owned
    if (bundle == nullptr)
        return std::string();
    OwnedCF executable(CFBundleCopyExecutableURL(bundle));
    if (!executable)
        return std::string();
    // For /A/Contents/MacOS/app this gives /A/Contents/MacOS, and the next step /A/Contents.
    OwnedCF folder(
        CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, executable.as<CFURLRef>()));
    if (!folder)
        return std::string();
    OwnedCF base(
        CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, folder.as<CFURLRef>()));
    if (!base)
        return std::string();
    OwnedCF path(CFURLCopyFileSystemPath(base.as<CFURLRef>(), kCFURLPOSIXPathStyle));
    if (!path)
        return std::string();
    return utf8_path(path.as<CFStringRef>());
}

} // namespace scrilo
