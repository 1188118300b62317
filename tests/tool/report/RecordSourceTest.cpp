// RecordSourceTest.cpp - how the tool names the source of a screen's
// record from what it could observe, and that without observation (a Mac,
// where the library's calls cannot be watched) it says "unknown" rather than
// guess.
#include "report/ScreenReport.h"

#include <gtest/gtest.h>

using namespace karvo2;

TEST(RecordSource, NamesWhatWasObservedAndOtherwiseSaysUnknown)
{
    const std::string clcd =
        "IOService:/AppleARMPE/arm-io@10F00000/AppleT810xIO/disp0@0/AppleCLCD2";
    EnumerationEvidence observed;
    observed.observed = true;
    observed.coreDisplayAsked = {7};
    observed.framebufferClasses = {{clcd, "AppleCLCD2"}};
    const EnumerationEvidence unobserved = [&] {
        EnumerationEvidence e = observed;
        e.observed = false; // the same facts, but not seen by the tool
        return e;
    }();

    struct Case {
        const char* what;
        bool hasEdid;
        uint32_t byteCount;
        uint32_t displayId;
        std::string location;
        const EnumerationEvidence& evidence;
        const char* source;
    };
    const Case cases[] = {
        {"no record", false, 0, 7, clcd, observed, "none"},
        {"no record, unobserved", false, 0, 7, clcd, unobserved, "none"},
        {"EDID bytes", true, 128, 7, clcd, observed, "IOKit EDID"},
        {"EDID bytes, unobserved", true, 128, 7, clcd, unobserved, "IOKit EDID"},
        {"CoreDisplay asked", true, 0, 7, "", observed, "CoreDisplay"},
        {"framebuffer service", true, 0, 8, clcd, observed, "AppleCLCD2"},
        {"location of no such service", true, 0, 8, clcd + "x", observed, "unknown"},
        {"no location", true, 0, 8, "", observed, "unknown"},
        {"CoreDisplay asked, unobserved", true, 0, 7, "", unobserved, "unknown"},
        {"framebuffer service, unobserved", true, 0, 8, clcd, unobserved, "unknown"},
    };
    for (const Case& c : cases) {
        EdidFacts edid;
        edid.byteCount = c.byteCount;
        EXPECT_EQ(sourceOfRecord(c.hasEdid, edid, c.displayId, c.location, c.evidence), c.source)
            << c.what;
    }
}
