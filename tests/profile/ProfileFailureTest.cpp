// Every early failure of the profile operations gives the neutral result and
// releases what was obtained (the fixture checks macsim's accounting).
#include <gtest/gtest.h>

#include "KaScreen.h"
#include "ProfileWorld.h"

namespace profiletest {
namespace {

using macsim::Fault;

// Each case names one simulated system call that fails, and the tests run a profile read or write
// while it does. The fault is set once the screen has been enumerated and is cleared again before
// the last read, which shows that the failed operation left the assigned profile in place. Reads
// and writes depend on different calls, so two aliases of one fixture carry separate lists of
// faults.
struct FaultCase {
    const char* name;
    Fault fault;
};

std::string faultName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return info.param.name;
}

class FaultTest : public ProfileWorldTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Both a factory and a custom profile are present, so a final read that gives the custom path
    // proves that the assignment survived, not merely that some profile was found.
    KaScreen* customScreen()
    {
        addDisplay(
            Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)},
                         {"CustomProfiles", Value::dict({{"1", Value::url(kCustomPath)}})}}));
        return screen();
    }
};

using ReadFaultTest = FaultTest;

TEST_P(ReadFaultTest, GivesEmpty)
{
    KaScreen* s = customScreen();
    ASSERT_NE(s, nullptr);
    // Setting the fault any earlier could disturb the enumeration in customScreen instead of the
    // read under test.
    macsim::setFault(GetParam().fault);
    EXPECT_EQ(s->getProfile(), "");
    // The 5 is a marker: a failed size query must leave the caller's variable alone rather than
    // set it to 0.
    uint32_t size = 5;
    EXPECT_FALSE(KaGetScreenProfile(s, nullptr, &size));
    EXPECT_EQ(size, 5u);
    macsim::clearFaults();
    EXPECT_EQ(s->getProfile(), kCustomPath);
}

// The conversion fault has to hold for every attempt, since a single failure is made good by a
// retry with a larger buffer and would still give the path.
INSTANTIATE_TEST_SUITE_P(Faults, ReadFaultTest,
                         ::testing::Values(FaultCase{"NoUuid", Fault::DisplayUUID},
                                           FaultCase{"NoDeviceInfo", Fault::ColorSyncDeviceInfo},
                                           FaultCase{"NoPathString", Fault::URLCopyFileSystemPath},
                                           FaultCase{"ConversionFails", Fault::StringGetCString}),
                         faultName);

using WriteFaultTest = FaultTest;

TEST_P(WriteFaultTest, GivesFalseWithoutAsking)
{
    KaScreen* s = customScreen();
    ASSERT_NE(s, nullptr);
    macsim::setJournalEnabled(true);
    macsim::setFault(GetParam().fault);
    EXPECT_FALSE(KaSetScreenProfile(s, "/tmp/Other.icc"));
    // The failure has to be noticed before ColorSync is asked. A request built from a missing part
    // could otherwise alter or remove the current assignment.
    EXPECT_FALSE(macsim::called("ColorSyncDeviceSetCustomProfiles"));
    macsim::clearFaults();
    EXPECT_EQ(s->getProfile(), kCustomPath);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest,
                         ::testing::Values(FaultCase{"NoUuid", Fault::DisplayUUID},
                                           FaultCase{"NoDictionary", Fault::DictionaryCreate},
                                           FaultCase{"NoString", Fault::StringCreate},
                                           FaultCase{"NoUrl", Fault::URLCreate}),
                         faultName);

// A null path needs neither string nor URL, so their failure does not matter.
TEST_F(ProfileWorldTest, NullPathIgnoresStringAndUrlFaults)
{
    // The custom profile has to exist first; without it the factory path read at the end would not
    // show that anything was removed.
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)},
                            {"CustomProfiles", Value::dict({{"1", Value::url(kCustomPath)}})}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    macsim::setFault(Fault::StringCreate);
    macsim::setFault(Fault::URLCreate);
    EXPECT_TRUE(KaSetScreenProfile(s, nullptr));
    macsim::clearFaults();
    EXPECT_EQ(s->getProfile(), kFactoryPath);
}

// A conversion that fails once is retried in a larger buffer.
TEST_F(ProfileWorldTest, SingleConversionFailureIsRetried)
{
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    macsim::setJournalEnabled(true);
    // The factory path would fit in 1023 bytes, so the second attempt with 2 * 1023 + 1 = 2047
    // comes from the failure alone. The retry does not tell a buffer that is too small from
    // another cause.
    macsim::setFaultOnCall(Fault::StringGetCString, 1);
    EXPECT_EQ(s->getProfile(), kFactoryPath);
    EXPECT_EQ(macsim::argsOf("CFStringGetCString"), (std::vector<std::string>{"1023", "2047"}));
}

} // namespace
} // namespace profiletest
