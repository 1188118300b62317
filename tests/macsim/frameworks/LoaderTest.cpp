// The framework loader seam: simulated images, missing images and symbols,
// and the real loader for other paths.
#include <CoreGraphics/CoreGraphics.h>
#include <dlfcn.h>
#include <macsim/loader.h>
#include <macsim/testing.h>

namespace {

using Loader = macsim::testing::WorldTest;
using ServicePortFn = io_service_t (*)(CGDirectDisplayID);
using InfoFn = CFDictionaryRef (*)(CGDirectDisplayID);

TEST_F(Loader, ServesCoreGraphicsAndCoreDisplay)
{
    // Only display 1 is added, and its info dictionary is set before any lookup. That is why the
    // calls below give a dictionary for 1 and null for 2.
    macsim::addDisplay(1).coreDisplayInfo = macsim::Value::dict({{"DisplayVendorID", 4268}});
    void* cg = macsim_framework_open(MACSIM_CORE_GRAPHICS_IMAGE, RTLD_LAZY);
    void* cd = macsim_framework_open(MACSIM_CORE_DISPLAY_IMAGE, RTLD_LAZY);
    ASSERT_NE(cg, nullptr);
    ASSERT_NE(cd, nullptr);
    // Both handles stay open until the closes at the end, so the two opens count as 2 live
    // handles.
    EXPECT_EQ(macsim::liveCounts().frameworkHandles, 2);
    auto port =
        reinterpret_cast<ServicePortFn>(macsim_framework_symbol(cg, "CGDisplayIOServicePort"));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port(1), 0u); // the display has no IOKit service
    auto info = reinterpret_cast<InfoFn>(
        macsim_framework_symbol(cd, "CoreDisplay_DisplayCreateInfoDictionary"));
    ASSERT_NE(info, nullptr);
    CFDictionaryRef d = info(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(CFDictionaryContainsKey(d, CFSTR("DisplayVendorID")));
    CFRelease(d);
    EXPECT_EQ(info(2), nullptr);
    EXPECT_EQ(macsim_framework_symbol(cd, "NoSuchSymbol"), nullptr);
    EXPECT_EQ(macsim_framework_close(cg), 0);
    EXPECT_EQ(macsim_framework_close(cd), 0);
    // This handle is already closed. A second close has to return non-zero and be counted as one
    // over-release.
    EXPECT_NE(macsim_framework_close(cd), 0);
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    macsim::reset();
}

TEST_F(Loader, WorldFlagsRemoveImagesAndSymbols)
{
    // Both flags are cleared before the first open. One takes away a whole image, the other a
    // single symbol from an image that still opens, so a caller has to check the handle and the
    // symbol separately.
    macsim::world().frameworks.coreDisplayImage = false;
    macsim::world().frameworks.cgDisplayIOServicePort = false;
    EXPECT_EQ(macsim_framework_open(MACSIM_CORE_DISPLAY_IMAGE, RTLD_LAZY), nullptr);
    EXPECT_EQ(
        macsim_framework_open("/System/Library/Frameworks/AppKit.framework/AppKit", RTLD_LAZY),
        nullptr);
    void* cg = macsim_framework_open(MACSIM_CORE_GRAPHICS_IMAGE, RTLD_LAZY);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(macsim_framework_symbol(cg, "CGDisplayIOServicePort"), nullptr);
    macsim_framework_close(cg);
}

TEST_F(Loader, OtherPathsUseTheRealLoader)
{
    // The journal has to be on before the first open, because argsOf at the end reads back what
    // was recorded.
    macsim::setJournalEnabled(true);
    EXPECT_EQ(macsim_framework_open("/nonexistent/libscrilo2.dylib", RTLD_LAZY), nullptr);
    void* libc = macsim_framework_open("libc.so.6", RTLD_LAZY);
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(macsim_framework_symbol(libc, "strlen"), nullptr);
    // The failed open leaves no handle behind, so the count is 1 and not 2. The journal still
    // lists both paths in call order.
    EXPECT_EQ(macsim::liveCounts().frameworkHandles, 1);
    EXPECT_EQ(macsim_framework_close(libc), 0);
    EXPECT_EQ(macsim::argsOf("macsim_framework_open"),
              (std::vector<std::string>{"/nonexistent/libscrilo2.dylib", "libc.so.6"}));
}

} // namespace
