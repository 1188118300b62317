// Assigning and removing a custom profile, read back through ColorSync.
#include <gtest/gtest.h>

#include "KaScreen.h"
#include "ProfileWorld.h"

namespace profiletest {
namespace {

// Each test sets up a display, assigns a path or passes null to remove the assignment, and then
// looks at the result from one of two sides. Reading the profile back shows what ColorSync now
// holds, while the journal shows which calls were made and what they were given. The journal is
// switched on just before the step of interest, so that setup calls do not count.
class ProfileWriteTest : public ProfileWorldTest {
protected:
    KaScreen* factoryScreen()
    {
        addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)}}));
        return screen();
    }
};

TEST_F(ProfileWriteTest, AssignedPathIsReadBack)
{
    KaScreen* s = factoryScreen();
    ASSERT_NE(s, nullptr);
    macsim::setJournalEnabled(true);
    EXPECT_TRUE(KaSetScreenProfile(s, kCustomPath));
    const auto sent = macsim::callsNamed("ColorSyncDeviceSetCustomProfiles");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].args.size(), 3u);
    // The pair is keyed by the default-profile key and not by the identifier "1" that the factory
    // profiles use. The read below still finds the path, so the simulated ColorSync resolves the
    // key to that identifier.
    EXPECT_EQ(sent[0].args[2], std::string("DeviceDefaultProfileID=url:") + kCustomPath);
    EXPECT_EQ(profileOf(s), kCustomPath);
}

TEST_F(ProfileWriteTest, NullPathRemovesTheCustomProfile)
{
    KaScreen* s = factoryScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(KaSetScreenProfile(s, kCustomPath));
    // The assignment above creates a string and a URL of its own. Recording from here on keeps
    // them from spoiling the checks that a null path creates neither.
    macsim::setJournalEnabled(true);
    EXPECT_TRUE(KaSetScreenProfile(s, nullptr));
    EXPECT_EQ(profileOf(s), kFactoryPath);
    // Nothing is made from a null path.
    EXPECT_FALSE(macsim::called("CFStringCreateWithCString"));
    EXPECT_FALSE(macsim::called("CFURLCreateWithFileSystemPath"));
    // The only pair sent maps the default-profile key itself to kCFNull.
    const auto sent = macsim::callsNamed("ColorSyncDeviceSetCustomProfiles");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].args.size(), 3u);
    EXPECT_EQ(sent[0].args[2], "DeviceDefaultProfileID=null");
}

// The pair sent for a null path resets only the default profile's assignment.
TEST_F(ProfileWriteTest, NullPathResetsOnlyTheDefaultProfile)
{
    addDisplay(Value::dict(
        {{"FactoryProfiles", factoryProfiles(kFactoryPath)},
         {"CustomProfiles",
          Value::dict({{"1", Value::url(kCustomPath)}, {"2", Value::url("/tmp/Other.icc")}})}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KaSetScreenProfile(s, nullptr));
    // The device information is inspected directly because the C interface reports just the
    // profile in use and could not show that entry "2" survived.
    const macsim::Value* custom =
        macsim::world().findDisplay(kDisplayId)->colorSync->find("CustomProfiles");
    ASSERT_NE(custom, nullptr);
    // Entry "1" has to be gone altogether, not kept with a null value, and entry "2" must be
    // unchanged.
    EXPECT_EQ(*custom, Value::dict({{"2", Value::url("/tmp/Other.icc")}}))
        << macsim::describe(*custom);
    // A custom-profiles dictionary without the default entry names no profile.
    EXPECT_EQ(profileOf(s), "");
}

TEST_F(ProfileWriteTest, NonAsciiPathRoundTripsAsUtf8)
{
    // The u8 prefix fixes the bytes as UTF-8 whatever the compiler's execution character set. It
    // initializes a std::string up to C++17; from C++20 on such literals have another character
    // type and this line would not compile.
    const std::string path = u8"/Users/José/Färgprofiler/Écran 日本語 ☀.icc";
    KaScreen* s = factoryScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KaSetScreenProfile(s, path.c_str()));
    EXPECT_EQ(profileOf(s), path);
    // ColorSync holds the same UTF-8 text.
    const macsim::Display* display = macsim::world().findDisplay(kDisplayId);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->colorSync.has_value());
    // Looking at the stored text as well rules out two conversion errors that cancel each other
    // out on the way in and back.
    EXPECT_NE(macsim::describe(*display->colorSync).find(path), std::string::npos)
        << macsim::describe(*display->colorSync);
}

// Whatever was created is released afterwards: UUID, string, URL, dictionary.
TEST_F(ProfileWriteTest, CreatedObjectsAreReleasedInOrder)
{
    // The UUID goes first here, before the string and URL are released, while a read keeps it
    // until last. A null path creates neither string nor URL, which leaves two releases.
    const struct {
        const char* name;
        const char* path;
        std::vector<std::string> released;
    } cases[] = {
        {"path", kCustomPath, {"CFUUID", "CFString", "CFURL", "CFDictionary"}},
        {"null path", nullptr, {"CFUUID", "CFDictionary"}},
    };
    KaScreen* s = factoryScreen();
    ASSERT_NE(s, nullptr);
    for (const auto& c : cases) {
        // Without clearing, the second round would also see the releases of the first and the
        // comparison would fail.
        macsim::clearJournal();
        macsim::setJournalEnabled(true);
        EXPECT_TRUE(s->setProfile(c.path)) << c.name;
        macsim::setJournalEnabled(false);
        EXPECT_EQ(macsim::argsOf("CFRelease"), c.released) << c.name;
    }
}

TEST_F(ProfileWriteTest, RefusalIsReported)
{
    KaScreen* s = factoryScreen();
    ASSERT_NE(s, nullptr);
    // Unlike the faults that stop a write early, this one makes the ColorSync request itself fail,
    // so its result has to reach the caller for both a path and null.
    macsim::setFault(macsim::Fault::SetCustomProfiles);
    EXPECT_FALSE(KaSetScreenProfile(s, kCustomPath));
    EXPECT_FALSE(KaSetScreenProfile(s, nullptr));
    macsim::clearFaults();
    EXPECT_EQ(profileOf(s), kFactoryPath);
}

TEST_F(ProfileWriteTest, UnknownDeviceRefuses)
{
    // The display gets no device information, so the refusal comes about without any fault being
    // set.
    macsim::addDisplay(kDisplayId);
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(KaSetScreenProfile(s, kCustomPath));
}

} // namespace
} // namespace profiletest
