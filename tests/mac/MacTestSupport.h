// MacTestSupport.h - a fixture for the macOS back-end tests: an empty macsim
// world, the messages the recording logging library received, and zero
// accounting after the screens are released.
#ifndef KA_TESTS_MAC_TEST_SUPPORT_H
#define KA_TESTS_MAC_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <string>
#include <vector>

#include "../logging/ScriloStandin.h"
#include "libkarvo2.h"

namespace ka_mac_test {

// The stand-in the library loads from <build>/libs, opened a second time to
// read what it received.
inline ScriloStandin& standin()
{
    static ScriloStandin library(std::string(KA_BINARY_DIR) + "/libs/libscrilo2.dylib");
    return library;
}

// The dictionary keys read since the journal was enabled, in the order read,
// keeping only those named.
inline std::vector<std::string> keysRead(const std::vector<std::string>& among)
{
    std::vector<std::string> keys;
    for (const std::string& key : macsim::argsOf("CFDictionaryGetValueIfPresent")) {
        for (const std::string& wanted : among) {
            if (key == wanted)
                keys.push_back(key);
        }
    }
    return keys;
}

class MacWorldTest : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        KaReleaseScreens();
        standin().clear();
    }
    void TearDown() override
    {
        KaReleaseScreens();
        WorldTest::TearDown();
    }

    // The texts received since SetUp; every one must have come at level 2.
    static std::vector<std::string> logTexts()
    {
        std::vector<std::string> texts;
        for (const ReceivedMessage& message : standin().messages()) {
            EXPECT_EQ(message.level, 2) << message.text;
            texts.push_back(message.text);
        }
        return texts;
    }

    // Skips the test when the recording logging library is not built.
    static bool loggingAvailable() { return standin().opened(); }
};

} // namespace ka_mac_test

#endif // KA_TESTS_MAC_TEST_SUPPORT_H
