// Decodes every EDID read from a real monitor (KA_SHARED_DIR/edid/real) and
// checks that exactly the files with a valid base block decode, and that
// the decode agrees with the file name (PNP id and product code).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KaEdid.h"
#include "TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Written from the standard, independently of the library.
bool hasValidBaseBlock(const Bytes& b)
{
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (b.size() < 128 || !std::equal(header, header + 8, b.begin()))
        return false;
    unsigned sum = 0;
    for (size_t i = 0; i < 128; ++i)
        sum += b[i];
    return sum % 256 == 0;
}

TEST(RealEdids, ExactlyValidBaseBlocksDecode)
{
    const std::vector<std::string> names =
        ka_test::filesEndingWith(ka_test::realEdidDir(), {".bin"});
    if (names.empty())
        GTEST_SKIP() << "no real EDIDs at " << ka_test::realEdidDir();
    size_t decoded = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes bytes = ka_test::readBinaryFile(ka_test::realEdidDir() + "/" + name);
        const bool valid = hasValidBaseBlock(bytes);
        std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
        ASSERT_EQ(edid != nullptr, valid);
        if (!edid)
            continue;
        ++decoded;
        EXPECT_EQ(edid->data(), bytes);
        // Names are <PNP id>-<product code in 4 hex digits>-<hash>.bin.
        char code[5];
        std::snprintf(code, sizeof(code), "%04x", edid->productId());
        EXPECT_EQ(name.substr(0, 8), edid->manufacturer() + "-" + code);
        EXPECT_EQ(edid->manufacturer().size(), 3u);
        EXPECT_GE(edid->serial().size(), 1u);
        EXPECT_GE(edid->preferredResolution().width, 0);
        EXPECT_GE(edid->preferredResolution().height, 0);
    }
    std::printf("decoded %zu of %zu real EDIDs\n", decoded, names.size());
}

} // namespace
