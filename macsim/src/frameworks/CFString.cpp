// CFString.cpp - macsim's CFString: creation from bytes and C strings in the
// encodings the back end uses, length, C-string copies, comparison and the
// interned constant strings.
#include "frameworks/CFTypes.h"
#include "frameworks/Utf8.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>

using namespace macsim;
using namespace macsim::detail;

// Wraps every C entry point: takes the lock.
#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

// ---- strings ----

static bool decodeToUtf8(const char* bytes, size_t n, CFStringEncoding encoding, std::string* out)
{
    // The Latin-1 branch appends to out, so anything the caller left there has to go first. It
    // also means that a refused input leaves out empty.
    out->clear();
    switch (encoding) {
    case kCFStringEncodingUTF8:
        // Later calls walk the stored text as UTF-8, so malformed bytes are turned away here
        // instead of being stored.
        if (!utf8::valid(bytes, n))
            return false;
        out->assign(bytes, n);
        return true;
    case kCFStringEncodingASCII:
        // ASCII bytes are the same in UTF-8, so after this scan the input can be copied as it is.
        // The cast matters where char is signed, since 0xE9 would otherwise be negative and pass
        // the test.
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return false;
        out->assign(bytes, n);
        return true;
    // Latin-1 byte values are Unicode code points, so this branch cannot fail, but the text may
    // grow: 0xE9 is stored as the two bytes C3 A9.
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingMacRoman:
        // MacRoman is treated as Latin-1: only its ASCII half is expected here.
        for (size_t i = 0; i < n; ++i)
            utf8::append(out, static_cast<unsigned char>(bytes[i]));
        return true;
    default:
        return false;
    }
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    MACSIM_LOCK;
    journalCall("CFStringCreateWithCString", {cStr ? cStr : "(null)"});
    // A null pointer is rejected before strlen could read it, and before shouldFail is asked.
    if (!cStr || shouldFail(Fault::StringCreate))
        return nullptr;
    std::string text;
    if (!decodeToUtf8(cStr, std::strlen(cStr), encoding, &text))
        return nullptr;
    return makeString(text);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean)
{
    MACSIM_LOCK;
    journalCall("CFStringCreateWithBytes", {std::to_string(numBytes)});
    // Null bytes are accepted only with a count of zero. A negative count must be stopped here,
    // because the cast to size_t below would turn -1 into a huge length.
    if ((!bytes && numBytes) || numBytes < 0 || shouldFail(Fault::StringCreate))
        return nullptr;
    std::string text;
    if (!decodeToUtf8(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes), encoding,
                      &text))
        return nullptr;
    return makeString(text);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    MACSIM_LOCK;
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringCreateCopy");
    return s ? makeString(s->utf8) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    MACSIM_LOCK;
    journalCall("CFStringGetLength");
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringGetLength");
    // Lengths are in UTF-16 units, not stored bytes: U+00E9 takes two bytes but counts 1, and a
    // character above U+FFFF takes four bytes and counts 2. A failed lookup also gives 0.
    return s ? static_cast<CFIndex>(utf8::utf16Length(s->utf8)) : 0;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    MACSIM_LOCK;
    journalCall("CFStringGetCString", {std::to_string(bufferSize)});
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringGetCString");
    // A size of zero or less has to be refused before room is computed as bufferSize - 1. A size
    // of 1 passes, with room for the terminator alone.
    if (!s || !buffer || bufferSize <= 0 || shouldFail(Fault::StringGetCString))
        return false;
    std::string encoded;
    if (encoding == kCFStringEncodingUTF8) {
        encoded = s->utf8;
    } else if (encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingISOLatin1 ||
               encoding == kCFStringEncodingMacRoman) {
        // Code points under the limit fit in one byte, which is what lets the loop push them
        // unchanged.
        const unsigned limit = encoding == kCFStringEncodingASCII ? 0x80 : 0x100;
        for (uint32_t cp : utf8::codePoints(s->utf8)) {
            // One character outside the encoding fails the whole call, and the buffer is still
            // untouched at this point.
            if (cp >= limit)
                return false;
            encoded.push_back(static_cast<char>(cp));
        }
    } else {
        return false;
    }
    const size_t room = static_cast<size_t>(bufferSize) - 1;
    // With "abc", a buffer of 4 has room 3 and succeeds, while a buffer of 3 has room 2, receives
    // "ab" and gets false. UTF-8 needs prefixLength because a plain byte limit could fall inside a
    // multi-byte character.
    if (encoded.size() > room) {
        // Like the real call: the characters that fit are written, with no terminator.
        size_t cut = encoding == kCFStringEncodingUTF8 ? utf8::prefixLength(encoded, room) : room;
        std::memcpy(buffer, encoded.data(), cut);
        return false;
    }
    std::memcpy(buffer, encoded.data(), encoded.size());
    buffer[encoded.size()] = '\0';
    return true;
}

// Null is an answer CoreFoundation allows here for any string, and callers are then expected to
// copy the text with CFStringGetCString.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding)
{
    MACSIM_LOCK;
    lookupAs<__CFString>(theString, kTypeString, "CFStringGetCStringPtr");
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0)
        return kCFNotFound;
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for two
    // units. Dividing the maximum first avoids a signed overflow in length * 3. The result leaves
    // out the terminator, so a caller adds one byte.
    if (encoding == kCFStringEncodingUTF8)
        return length > std::numeric_limits<CFIndex>::max() / 3 ? static_cast<CFIndex>(kCFNotFound)
                                                                : length * 3;
    return length;
}

// Compares the stored UTF-8 bytes, which sorts by code point. The options are ignored, so "A" and
// "a" differ whatever flags are passed.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags)
{
    MACSIM_LOCK;
    auto* a = lookupAs<__CFString>(theString1, kTypeString, "CFStringCompare");
    auto* b = lookupAs<__CFString>(theString2, kTypeString, "CFStringCompare");
    if (!a || !b)
        return kCFCompareEqualTo;
    int c = a->utf8.compare(b->utf8);
    // std::string::compare promises only the sign of its result, so it is mapped to the three enum
    // values.
    return c < 0 ? kCFCompareLessThan : (c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

// Equal text yields the same pointer on every call. CFURLGetString calls this while it already
// holds the lock, so the state mutex must let one thread lock it again.
CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    MACSIM_LOCK;
    // Interned for the life of the process, like the real constant strings.
    static auto* interned = new std::map<std::string, __CFString*>();
    std::string key = cStr ? cStr : "";
    auto it = interned->find(key);
    if (it != interned->end())
        return it->second;
    // Marked immortal because the map hands out this one object repeatedly without counting
    // references.
    auto* s = new __CFString(key, true);
    interned->emplace(key, s);
    return s;
}

} // extern "C"
