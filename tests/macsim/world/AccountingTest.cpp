// Accounting, journal and faults as a test sees them.
#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/IOKitLib.h>
#include <macsim/testing.h>

#include <thread>
#include <vector>

namespace {

using Accounting = macsim::testing::WorldTest;

TEST_F(Accounting, CountsEachKindUntilGivenBack)
{
    macsim::addDisplay(1);
    macsim::addService("IODisplayConnect", "IOService:/display0");
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    CGDisplayModeRef mode = CGDisplayCopyDisplayMode(1);
    io_iterator_t it = 0;
    // IOServiceGetMatchingServices consumes the reference to the matching dictionary. That is why
    // the test does not release it and why the count of CF objects below is 1 and not 2.
    IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IODisplayConnect"), &it);
    io_service_t svc = IOIteratorNext(it);
    // The string is one CF object, the mode one display mode, and the iterator and the service it
    // returned are two IO objects: 1 + 1 + 2 = 4.
    macsim::Counts c = macsim::liveCounts();
    EXPECT_EQ(c.cfObjects, 1);
    EXPECT_EQ(c.displayModes, 1);
    EXPECT_EQ(c.ioObjects, 2);
    EXPECT_EQ(macsim::totalLive(), 4);
    std::vector<std::string> report = macsim::accountingReport();
    EXPECT_EQ(report.size(), 4u);
    // The caller owns all four objects, and each goes back through the release call of its own
    // kind.
    CFRelease(s);
    CGDisplayModeRelease(mode);
    IOObjectRelease(svc);
    IOObjectRelease(it);
}

TEST_F(Accounting, JournalRecordsCallsAndKeyArguments)
{
    EXPECT_FALSE(macsim::journalEnabled());
    CFStringRef s = CFStringCreateWithCString(nullptr, "hello", kCFStringEncodingUTF8);
    EXPECT_FALSE(macsim::called("CFStringCreateWithCString")); // off by default
    macsim::setJournalEnabled(true);
    // "hello" needs 6 bytes with its terminator, so the first buffer is too small and the second
    // is large enough. Both calls must be recorded, whatever their result, with the buffer size as
    // the argument.
    char small[2], big[16];
    CFStringGetCString(s, small, sizeof small, kCFStringEncodingUTF8);
    CFStringGetCString(s, big, sizeof big, kCFStringEncodingUTF8);
    CFRelease(IOServiceMatching("AppleCLCD2"));
    EXPECT_EQ(macsim::argsOf("CFStringGetCString"), (std::vector<std::string>{"2", "16"}));
    EXPECT_EQ(macsim::callsNamed("IOServiceMatching").at(0).args.at(0), "AppleCLCD2");
    EXPECT_TRUE(macsim::calledInOrder({"CFStringGetCString", "IOServiceMatching", "CFRelease"}));
    // No CFStringGetCString follows the IOServiceMatching call, so the reversed order must not
    // match.
    EXPECT_FALSE(macsim::calledInOrder({"IOServiceMatching", "CFStringGetCString"}));
    EXPECT_FALSE(macsim::called("CGDisplayBounds"));
    macsim::clearJournal();
    EXPECT_EQ(macsim::callCount("CFStringGetCString"), 0u);
    CFRelease(s);
}

TEST_F(Accounting, FaultsCanHitOnlyTheNthCall)
{
    // The count makes the fault hit just once: the first string is created, the second comes back
    // null, and the third is created again.
    macsim::setFaultOnCall(macsim::Fault::StringCreate, 2);
    CFStringRef a = CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, "b", kCFStringEncodingUTF8);
    CFStringRef c = CFStringCreateWithCString(nullptr, "c", kCFStringEncodingUTF8);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    CFRelease(a);
    CFRelease(c);
    // Set without a call number, the fault stays on until it is switched off with false below.
    macsim::setFault(macsim::Fault::DictionaryCreate);
    EXPECT_EQ(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks),
              nullptr);
    macsim::setFault(macsim::Fault::DictionaryCreate, false);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    EXPECT_NE(d, nullptr);
    CFRelease(d);
    macsim::setFault(macsim::Fault::URLCreate);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a"), kCFURLPOSIXPathStyle, false),
              nullptr);
    macsim::setFault(macsim::Fault::StringGetCString);
    char buf[8];
    // The buffer has ample room for "a", so only the fault can make this fail.
    EXPECT_FALSE(CFStringGetCString(CFSTR("a"), buf, sizeof buf, kCFStringEncodingUTF8));
}

TEST_F(Accounting, ResetFreesEverythingAndEmptiesTheWorld)
{
    macsim::addDisplay(1);
    macsim::setJournalEnabled(true);
    // The result is dropped on purpose to leave one live object. This must come before the string
    // fault is set, or nothing would be created to leak.
    CFStringCreateWithCString(nullptr, "leaked", kCFStringEncodingUTF8);
    macsim::setFault(macsim::Fault::StringCreate);
    macsim::reset();
    EXPECT_EQ(macsim::totalLive(), 0);
    EXPECT_TRUE(macsim::world().displays.empty());
    EXPECT_FALSE(macsim::journalEnabled());
    // Succeeds only if reset also cleared the fault set above.
    CFStringRef s = CFStringCreateWithCString(nullptr, "ok", kCFStringEncodingUTF8);
    EXPECT_NE(s, nullptr);
    CFRelease(s);
}

TEST_F(Accounting, CallsFromSeveralThreadsAreSerialised)
{
    macsim::addDisplay(1);
    macsim::setJournalEnabled(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each pass creates and releases its own string and mode, so the threads share nothing but
        // the simulator's own state.
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
                CGDisplayModeRef m = CGDisplayCopyDisplayMode(1);
                CGDisplayModeRelease(m);
                CFRelease(s);
            }
        });
    }
    // All threads must have finished before the journal is read: 4 threads of 200 passes give 800
    // calls.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(macsim::callCount("CGDisplayCopyDisplayMode"), 800u);
}

} // namespace
