// CFURLBundle.cpp - macsim's CFURL (file URLs with POSIX paths), CFUUID
// and the main bundle.
#include "HexDigit.h"
#include "frameworks/CFTypes.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

using namespace macsim;
using namespace macsim::detail;

// Turns paths into file URL objects and converts UUIDs between text, raw bytes and CF objects. The
// extern "C" calls take the state lock, look up their arguments and then use the detail helpers,
// which take no lock themselves and rely on the caller for it. URLs built by makeUrl hold an
// absolute path whose trailing slash marks a directory, and the later path operations depend on
// that form. The main bundle is this single immortal object, and its executable URL comes from the
// configured world or else from the running process.
static __CFBundle g_mainBundle;

namespace macsim {
namespace detail {

CFURLRef makeUrl(const std::string& path, bool isDirectory)
{
    std::string p = path;
    // Relative paths are resolved once, at creation, so a later change of working directory does
    // not move the URL. If getcwd fails, the root serves as the base.
    if (p.empty() || p[0] != '/') {
        char cwd[PATH_MAX];
        std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        // The size test avoids a doubled slash: "a" becomes "/tmp/a" under "/tmp", but "/a" under
        // "/".
        p = base + (base.size() > 1 ? "/" : "") + p;
    }
    // Trailing slashes are removed before one is added back, so "/a//" becomes "/a/" for a
    // directory and "/a" otherwise. The size test keeps the root from becoming empty.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (isDirectory && p != "/")
        p += '/';
    auto* u = create<__CFURL>();
    u->path = p;
    return u;
}

CFUUIDRef makeUuid(const uint8_t bytes[16])
{
    auto* u = create<__CFUUID>();
    std::memcpy(u->bytes, bytes, 16);
    return u;
}

bool parseUuid(const std::string& text, uint8_t out[16])
{
    // 8-4-4-4-12 hex digits.
    static const size_t dashes[] = {8, 13, 18, 23};
    // The fixed length is what keeps text[i + 1] in range below: each group between dashes has an
    // even number of digits, so a pair never crosses a dash or the end.
    if (text.size() != 36)
        return false;
    size_t b = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3]) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        int hi = hexDigitValue(text[i]), lo = hexDigitValue(text[i + 1]);
        // A bad digit can be found after some bytes were written, so out is meaningful only when
        // the result is true.
        if (hi < 0 || lo < 0 || b >= 16)
            return false;
        out[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return b == 16;
}

std::string formatUuid(const uint8_t u[16])
{
    // The text needs 36 characters and a terminator. It is upper case, and parseUuid reads it back
    // to the same bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", u[0],
                  u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13],
                  u[14], u[15]);
    return buf;
}

// The pointer leads into the UUID object itself, so it must not be used after that object is gone.
// Null means the lookup failed.
const uint8_t* uuidBytes(CFUUIDRef uuid)
{
    auto* u = lookupAs<__CFUUID>(uuid, kTypeUUID, "CFUUID");
    return u ? u->bytes : nullptr;
}

// Null, unknown and non-string refs all give an empty string, so callers can pass a ref of
// unchecked type. The result is a copy and outlives the string object.
std::string stringText(CFStringRef s)
{
    const Object* obj = lookup(s, nullptr);
    if (!obj || obj->typeId != kTypeString)
        return std::string();
    return static_cast<const __CFString*>(obj)->utf8;
}

} // namespace detail
} // namespace macsim

#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

CFTypeID CFURLGetTypeID(void)
{
    return kTypeURL;
}
CFTypeID CFUUIDGetTypeID(void)
{
    return kTypeUUID;
}
CFTypeID CFBundleGetTypeID(void)
{
    return kTypeBundle;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory)
{
    MACSIM_LOCK;
    auto* s = lookupAs<__CFString>(filePath, kTypeString, "CFURLCreateWithFileSystemPath");
    journalCall("CFURLCreateWithFileSystemPath",
                {s ? s->utf8 : "(null)", std::to_string(pathStyle)});
    // The call is journalled before these tests, so refused calls show up too. Only POSIX paths
    // are supported.
    if (!s || pathStyle != kCFURLPOSIXPathStyle || shouldFail(Fault::URLCreate))
        return nullptr;
    return makeUrl(s->utf8, isDirectory != 0);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    MACSIM_LOCK;
    auto* u = lookupAs<__CFURL>(anURL, kTypeURL, "CFURLCopyFileSystemPath");
    journalCall("CFURLCopyFileSystemPath", {u ? u->path : "(null)", std::to_string(pathStyle)});
    if (!u || pathStyle != kCFURLPOSIXPathStyle || shouldFail(Fault::URLCopyFileSystemPath))
        return nullptr;
    std::string p = u->path;
    // The directory mark is internal to the URL: "/a/" is reported as "/a", while the root stays
    // "/".
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return makeString(p);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    MACSIM_LOCK;
    auto* u = lookupAs<__CFURL>(url, kTypeURL, "CFURLCreateCopyDeletingLastPathComponent");
    journalCall("CFURLCreateCopyDeletingLastPathComponent", {u ? u->path : "(null)"});
    if (!u || shouldFail(Fault::URLDeletingLastPathComponent))
        return nullptr;
    std::string p = u->path;
    auto* out = create<__CFURL>();
    // Going up from "/" gives "/../", and going up again gives "/../../". The second test catches
    // any path already ending in "../", which must grow, not shrink.
    if (p == "/" || (p.size() >= 3 && p.compare(p.size() - 3, 3, "../") == 0)) {
        // Above the root the real call appends "../" rather than failing.
        out->path = p + "../";
        return out;
    }
    // The directory slash goes first, or rfind would find it and remove nothing: "/a/b/" becomes
    // "/a/b" and then "/a/". The new path keeps its final slash, as it names a directory.
    if (p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    out->path = slash == std::string::npos ? "/" : p.substr(0, slash + 1);
    return out;
}

CFStringRef CFURLGetString(CFURLRef anURL)
{
    MACSIM_LOCK;
    auto* u = lookupAs<__CFURL>(anURL, kTypeURL, "CFURLGetString");
    if (!u)
        return nullptr;
    // Borrowed from the URL, like the real Get call: interned, never released.
    return __CFStringMakeConstantString(("file://" + u->path).c_str());
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    MACSIM_LOCK;
    // Seeded once, on the first call. The generator is shared and not thread-safe by itself, so it
    // depends on the lock taken above.
    static std::mt19937_64 rng(std::random_device{}());
    uint8_t b[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t v = rng();
        std::memcpy(b + i, &v, 8);
    }
    // The high half of byte 6 becomes 4, the version number of random UUIDs, so 0xAB turns into
    // 0x4B. The next line sets the top two bits of byte 8 to the standard variant, so 0xFF turns
    // into 0xBF.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    return makeUuid(b);
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr)
{
    MACSIM_LOCK;
    auto* s = lookupAs<__CFString>(uuidStr, kTypeString, "CFUUIDCreateFromString");
    uint8_t b[16];
    if (!s || !parseUuid(s->utf8, b))
        return nullptr;
    return makeUuid(b);
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes)
{
    MACSIM_LOCK;
    uint8_t b[16];
    std::memcpy(b, &bytes, 16);
    return makeUuid(b);
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid)
{
    MACSIM_LOCK;
    const uint8_t* b = uuidBytes(uuid);
    return b ? makeString(formatUuid(b)) : nullptr;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    MACSIM_LOCK;
    CFUUIDBytes out;
    // A UUID that fails its lookup yields sixteen zero bytes, since the struct return has no room
    // for an error.
    std::memset(&out, 0, sizeof out);
    if (const uint8_t* b = uuidBytes(uuid))
        std::memcpy(&out, b, 16);
    return out;
}

CFBundleRef CFBundleGetMainBundle(void)
{
    MACSIM_LOCK;
    journalCall("CFBundleGetMainBundle");
    return &g_mainBundle;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    MACSIM_LOCK;
    journalCall("CFBundleCopyExecutableURL");
    if (!lookupAs<__CFBundle>(bundle, kTypeBundle, "CFBundleCopyExecutableURL") ||
        shouldFail(Fault::BundleExecutableURL))
        return nullptr;
    std::string path;
    // A configured path takes precedence over the real process, so tests can place the executable
    // anywhere.
    if (state().world.mainExecutable) {
        path = *state().world.mainExecutable;
    } else {
        char buf[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned count.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return nullptr;
        path.assign(buf, static_cast<size_t>(n));
    }
    // An empty configured path has to stop here, because makeUrl would resolve it to the working
    // directory.
    if (path.empty())
        return nullptr;
    return makeUrl(path, false);
}

} // extern "C"
