// CoreFoundation semantics the back end relies on.
#include <CoreFoundation/CoreFoundation.h>
#include <macsim/testing.h>

#include <cstring>
#include <string>

namespace {

using CoreFoundation = macsim::testing::WorldTest;

// The count goes 1 after Create, 2 after CFRetain, then 1 and 0 with the two releases. The object
// stays live until the last one.
TEST_F(CoreFoundation, RetainAndReleaseCountReferences)
{
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "abc", kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(macsim::liveCounts().cfObjects, 1);
    CFRelease(s);
    EXPECT_EQ(macsim::liveCounts().cfObjects, 0);
}

// Misuse is counted instead of crashing the test. The second release of s and the release of null
// each add an over-release, giving 2; asking a dead string for its length gives 0 and adds an
// invalid object.
TEST_F(CoreFoundation, OverReleaseAndUseAfterReleaseAreFlagged)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    CFRelease(s);
    CFRelease(s);
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    EXPECT_EQ(CFStringGetLength(s), 0);
    EXPECT_EQ(macsim::liveCounts().invalidObjects, 1);
    CFRelease(nullptr);
    EXPECT_EQ(macsim::liveCounts().overReleases, 2);
    // Stays last, after the counters have been checked; the other tests here that misuse objects
    // on purpose also end with it.
    macsim::reset();
}

TEST_F(CoreFoundation, TypeIdsAreDistinctAndMatchObjects)
{
    const int32_t one = 1;
    const UInt8 bytes[2] = {1, 2};
    // Runs parallel to ids below: the object at index i must have the type ID at index i, so a new
    // type has to go into both arrays at the same place, and the loop bound of 6 has to grow with
    // them. The mutable dictionary reports the same type ID as an immutable one.
    CFTypeRef objects[] = {
        CFStringCreateWithCString(nullptr, "s", kCFStringEncodingUTF8),
        CFNumberCreate(nullptr, kCFNumberSInt32Type, &one),
        CFDataCreate(nullptr, bytes, 2),
        CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks),
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks),
        CFUUIDCreate(nullptr),
    };
    const CFTypeID ids[] = {CFStringGetTypeID(), CFNumberGetTypeID(),     CFDataGetTypeID(),
                            CFArrayGetTypeID(),  CFDictionaryGetTypeID(), CFUUIDGetTypeID()};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(CFGetTypeID(objects[i]), ids[i]) << i;
        // Comparing with the earlier entries alone covers each pair once, 15 pairs for six types.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
        CFRelease(objects[i]);
    }
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    // The main bundle comes from a Get function, so it is not released.
    EXPECT_NE(CFGetTypeID(CFBundleGetMainBundle()), CFURLGetTypeID());
    // Constants are immortal: releasing them changes nothing.
    CFRelease(kCFNull);
    CFRelease(kCFBooleanTrue);
}

// One conversion into a C string. bufferSize is the size claimed to CFStringGetCString, in bytes
// and with the terminator included. It may be zero or negative, but must not exceed the 64 bytes
// the test really has.
struct CStringCase {
    const char* text;
    CFIndex bufferSize;
    bool fits;
};

class CStringConversion : public macsim::testing::WorldTest,
                          public ::testing::WithParamInterface<CStringCase> {};

TEST_P(CStringConversion, FailsUnlessTextAndTerminatorFit)
{
    const CStringCase& c = GetParam();
    CFStringRef s = CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    char buf[64];
    // Filled with a non-zero byte so that a terminator the call failed to write cannot be there by
    // chance.
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(CFStringGetCString(s, buf, c.bufferSize, kCFStringEncodingUTF8) != 0, c.fits);
    // The contents are compared just on success; after a failed conversion the test expects
    // nothing of the buffer.
    if (c.fits)
        EXPECT_STREQ(buf, c.text);
    CFRelease(s);
}

// Sizes count UTF-8 bytes, not characters. "abc" needs 3 + 1 = 4. The accented e takes two bytes,
// so that word needs 5 + 1 = 6 and fails with 5. The euro sign takes three bytes and needs 4. Even
// empty text needs 1 for the terminator, so 0 fails, as does -1.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CStringConversion,
    ::testing::Values(CStringCase{"abc", 4, true}, CStringCase{"abc", 3, false},
                      CStringCase{"", 1, true}, CStringCase{"", 0, false},
                      CStringCase{"caf\xc3\xa9", 6, true}, CStringCase{"caf\xc3\xa9", 5, false},
                      CStringCase{"\xe2\x82\xac", 4, true}, CStringCase{"abc", -1, false}));

// The seven bytes of text are "a" (1 byte, 1 unit), an emoji (4 bytes, a surrogate pair of 2
// units) and an accented e (2 bytes, 1 unit), hence a length of 4.
TEST_F(CoreFoundation, StringsCountUtf16UnitsAndRejectBadInput)
{
    CFStringRef s =
        CFStringCreateWithCString(nullptr, "a\xf0\x9f\x98\x80\xc3\xa9", kCFStringEncodingUTF8);
    EXPECT_EQ(CFStringGetLength(s), 4);
    char buf[16];
    // The buffer is large enough; the conversion fails because ASCII cannot hold the last two
    // characters.
    EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingASCII));
    CFRelease(s);
    // The byte 0xFF never occurs in UTF-8, so creation fails and there is nothing to release. Null
    // text gives null as well.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xff\xfe", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    // No direct pointer is offered even for a constant ASCII string, so callers need the copying
    // CFStringGetCString as a fallback.
    EXPECT_EQ(CFStringGetCStringPtr(CFSTR("x"), kCFStringEncodingUTF8), nullptr);
}

// CFNumberGetValue converts between types and returns false when the value does not survive the
// conversion. Its result therefore has to be checked before the output is used.
TEST_F(CoreFoundation, NumbersReadAsCFIndexAndDouble)
{
    const int32_t i = -42;
    const double d = 59.94;
    // Needs 37 bits, so reading it back as a 32-bit integer further down must fail.
    const int64_t big = 0x1234567890LL;
    CFNumberRef ni = CFNumberCreate(nullptr, kCFNumberSInt32Type, &i);
    CFNumberRef nd = CFNumberCreate(nullptr, kCFNumberDoubleType, &d);
    CFNumberRef nb = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    CFIndex index = 0;
    double real = 0;
    int32_t narrow = 0;
    EXPECT_TRUE(CFNumberGetValue(ni, kCFNumberCFIndexType, &index));
    EXPECT_EQ(index, -42);
    EXPECT_TRUE(CFNumberGetValue(ni, kCFNumberDoubleType, &real));
    EXPECT_EQ(real, -42.0);
    EXPECT_TRUE(CFNumberGetValue(nd, kCFNumberDoubleType, &real));
    EXPECT_EQ(real, 59.94);
    EXPECT_FALSE(CFNumberGetValue(nd, kCFNumberCFIndexType, &index)); // lossy
    // The output is written even though the call returned false: 59.94 is truncated to 59,
    // replacing the -42 left from the earlier read.
    EXPECT_EQ(index, 59);
    EXPECT_FALSE(CFNumberGetValue(nb, kCFNumberSInt32Type, &narrow));
    EXPECT_TRUE(CFNumberIsFloatType(nd));
    EXPECT_FALSE(CFNumberIsFloatType(ni));
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
    CFRelease(ni);
    CFRelease(nd);
    CFRelease(nb);
}

TEST_F(CoreFoundation, DataAndArraysHoldTheirContents)
{
    const UInt8 bytes[4] = {0, 0xFF, 0xFF, 0x10};
    CFDataRef data = CFDataCreate(nullptr, bytes, 4);
    EXPECT_EQ(CFDataGetLength(data), 4);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), bytes, 4), 0);
    UInt8 out[2] = {};
    // CFRangeMake takes a location and a length, so (1, 2) copies bytes 1 and 2, the two 0xFF
    // values in the middle.
    CFDataGetBytes(data, CFRangeMake(1, 2), out);
    EXPECT_EQ(out[0], 0xFF);
    const void* values[] = {data, kCFNull};
    CFArrayRef array = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
    CFRelease(data); // the array keeps its own reference
    EXPECT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(CFArrayGetValueAtIndex(array, 0))), 4);
    // Reading past the end gives null and is counted as an invalid object, which is why this test
    // also finishes with reset().
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 5), nullptr);
    EXPECT_EQ(macsim::liveCounts().invalidObjects, 1);
    // The array held the last reference to the data, so releasing it must bring the live total to
    // 0.
    CFRelease(array);
    EXPECT_EQ(macsim::totalLive(), 0);
    macsim::reset();
}

// The key made at run time and the CFSTR constant are different objects with the same text. They
// meet in one entry because the CFType key callbacks compare with CFEqual, not by address.
TEST_F(CoreFoundation, DictionariesCompareStringKeysByValue)
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(nullptr, "DisplayVendorID", kCFStringEncodingUTF8);
    const int32_t vendor = 4268;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &vendor);
    CFDictionaryAddValue(d, key, n);
    CFDictionaryAddValue(d, CFSTR("DisplayVendorID"), kCFNull); // Add keeps the existing value
    // The dictionary retained both the key and the number, so the creator's references can go
    // while the entry stays usable.
    CFRelease(key);
    CFRelease(n);
    // Still one entry: the second CFDictionaryAddValue found an equal key and did nothing, so the
    // number 4268 is read back below, not kCFNull.
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    EXPECT_TRUE(CFDictionaryContainsKey(d, CFSTR("DisplayVendorID")));
    CFIndex v = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("DisplayVendorID"))),
                     kCFNumberCFIndexType, &v);
    EXPECT_EQ(v, 4268);
    // Unlike Add, Set replaces the value of an existing key.
    CFDictionarySetValue(d, CFSTR("DisplayVendorID"), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("DisplayVendorID")), kCFBooleanTrue);
    EXPECT_FALSE(CFDictionaryContainsKey(d, CFSTR("Missing")));
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("Missing")), nullptr);
    CFRelease(d);
}

// Each deletion removes one component: App goes first, leaving .../Contents/MacOS, then MacOS
// goes, leaving .../Contents. A relative place in an app bundle can be reached this way from its
// executable.
TEST_F(CoreFoundation, UrlsUsePosixPathsAndDeleteTheLastComponent)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(
        nullptr, CFSTR("/Applications/App.app/Contents/MacOS/App"), kCFURLPOSIXPathStyle, false);
    CFURLRef folder = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    CFURLRef contents = CFURLCreateCopyDeletingLastPathComponent(nullptr, folder);
    CFStringRef path = CFURLCopyFileSystemPath(contents, kCFURLPOSIXPathStyle);
    char buf[128];
    ASSERT_TRUE(CFStringGetCString(path, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "/Applications/App.app/Contents");
    EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
    CFURLRef root = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/"), kCFURLPOSIXPathStyle, true);
    CFURLRef above = CFURLCreateCopyDeletingLastPathComponent(nullptr, root);
    CFStringRef abovePath = CFURLCopyFileSystemPath(above, kCFURLPOSIXPathStyle);
    ASSERT_TRUE(CFStringGetCString(abovePath, buf, sizeof buf, kCFStringEncodingUTF8));
    // There is no component to delete at the root, so ".." is appended instead. The path does not
    // stay "/", and code that climbs until the path stops changing would not end here.
    EXPECT_STREQ(buf, "/..");
    // The casts give the braced list a single element type; the loop could not deduce one from the
    // mixed CF types.
    for (CFTypeRef o : {CFTypeRef(url), CFTypeRef(folder), CFTypeRef(contents), CFTypeRef(path),
                        CFTypeRef(root), CFTypeRef(above), CFTypeRef(abovePath)})
        CFRelease(o);
}

// Parsing and printing must give back the same 36 characters, which fit the 40-byte buffer with
// their terminator.
TEST_F(CoreFoundation, UuidsRoundTripThroughText)
{
    CFUUIDRef u = CFUUIDCreateFromString(nullptr, CFSTR("00000610-0000-B005-0000-0000042C0140"));
    ASSERT_NE(u, nullptr);
    CFStringRef text = CFUUIDCreateString(nullptr, u);
    char buf[40];
    ASSERT_TRUE(CFStringGetCString(text, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "00000610-0000-B005-0000-0000042C0140");
    // The byte fields count from 0, so byte2 is the third byte of 00 00 06 10.
    EXPECT_EQ(CFUUIDGetUUIDBytes(u).byte2, 0x06);
    EXPECT_EQ(CFUUIDCreateFromString(nullptr, CFSTR("not-a-uuid")), nullptr);
    CFUUIDRef a = CFUUIDCreate(nullptr), b = CFUUIDCreate(nullptr);
    // Two freshly created UUIDs must differ in value, as CFEqual compares contents, not addresses.
    EXPECT_FALSE(CFEqual(a, b));
    for (CFTypeRef o : {CFTypeRef(u), CFTypeRef(text), CFTypeRef(a), CFTypeRef(b)})
        CFRelease(o);
}

// With no path set in the world, the bundle reports the test program itself, recognised by part of
// its file name because its folder depends on the build. The URL and the path are owned and
// released; the bundle is not.
TEST_F(CoreFoundation, MainBundleExecutableIsTheRunningProgramOrTheWorldsPath)
{
    CFURLRef exe = CFBundleCopyExecutableURL(CFBundleGetMainBundle());
    ASSERT_NE(exe, nullptr);
    CFStringRef path = CFURLCopyFileSystemPath(exe, kCFURLPOSIXPathStyle);
    char buf[4096];
    ASSERT_TRUE(CFStringGetCString(path, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_NE(std::string(buf).find("macsim_test"), std::string::npos) << buf;
    CFRelease(path);
    CFRelease(exe);

    // Takes effect on the next call, although the main bundle has already been asked for its
    // executable once.
    macsim::world().mainExecutable = "/Applications/Demo.app/Contents/MacOS/Demo";
    exe = CFBundleCopyExecutableURL(CFBundleGetMainBundle());
    path = CFURLCopyFileSystemPath(exe, kCFURLPOSIXPathStyle);
    ASSERT_TRUE(CFStringGetCString(path, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "/Applications/Demo.app/Contents/MacOS/Demo");
    CFRelease(path);
    CFRelease(exe);
}

} // namespace

namespace {

// The text of an XML property list made by CFPropertyListCreateData, or "(null)".
std::string xmlOf(CFTypeRef plist, CFPropertyListFormat format = kCFPropertyListXMLFormat_v1_0)
{
    // Starts as its own address, a value that is certainly not null. The check after the call then
    // proves that the call wrote null there, which an initial null could not show. This holds for
    // refused input too: failure shows in the missing data, not in an error object.
    CFErrorRef error = reinterpret_cast<CFErrorRef>(&error);
    CFDataRef data = CFPropertyListCreateData(kCFAllocatorDefault, plist, format, 0, &error);
    EXPECT_EQ(error, nullptr);
    if (!data)
        return "(null)";
    // CFData has no terminator, so the text is built from the pointer and the length.
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return text;
}

// Writes a dictionary as XML and reads it with the loader's own parser, so the two must agree on
// the format. The values cover a negative integer, a fraction, raw bytes including zero, and a
// nested array with a boolean and a string.
TEST_F(CoreFoundation, PropertyListDataIsTheXmlTheWorldLoaderReads)
{
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    const int64_t big = -2;
    const double rate = 59.94;
    const UInt8 bytes[] = {0x00, 0xFF, 0x10};
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &rate);
    CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, kCFBooleanTrue);
    CFArrayAppendValue(a, CFSTR("text"));
    CFDictionarySetValue(d, CFSTR("Integer"), n);
    CFDictionarySetValue(d, CFSTR("Real"), r);
    CFDictionarySetValue(d, CFSTR("Data"), data);
    CFDictionarySetValue(d, CFSTR("Array"), a);
    const std::string xml = xmlOf(d);
    std::string error;
    bool ok = false;
    const macsim::Value v = macsim::valueFromPlistXml(xml, &error, &ok);
    // Prints the parser's message and the XML on failure, and stops before v is compared.
    ASSERT_TRUE(ok) << error << "\n" << xml;
    EXPECT_EQ(v, macsim::Value::dict({{"Integer", -2},
                                      {"Real", 59.94},
                                      {"Data", macsim::Value::data({0x00, 0xFF, 0x10})},
                                      {"Array", macsim::Value::array({true, "text"})}}));
    // Only XML is written; objects a property list cannot hold give no data.
    EXPECT_EQ(xmlOf(d, kCFPropertyListBinaryFormat_v1_0), "(null)");
    // One value that cannot be stored refuses the whole dictionary, the valid entries included. It
    // is added last because d cannot be written from here on.
    CFDictionarySetValue(d, CFSTR("Null"), kCFNull);
    EXPECT_EQ(xmlOf(d), "(null)");
    for (CFTypeRef o :
         {static_cast<CFTypeRef>(d), static_cast<CFTypeRef>(n), static_cast<CFTypeRef>(r),
          static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(a)})
        CFRelease(o);
}

// A CFDictionary accepts a number as a key, but property list keys must be strings. The value is
// plain text, so the key alone causes the refusal.
TEST_F(CoreFoundation, PropertyListDataRefusesNonTextKeys)
{
    const int one = 1;
    CFNumberRef key = CFNumberCreate(nullptr, kCFNumberIntType, &one);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, key, CFSTR("v"));
    EXPECT_EQ(xmlOf(d), "(null)");
    CFRelease(d);
    CFRelease(key);
}

} // namespace
