// The extension answers of a decoded record, which keeps the facts of its
// blocks after the first call, against those of a caller's own record made
// from the same bytes, which walks the blocks on every call: lists of more
// blocks than the facts keep places for, reserved video codes between kept
// ones, buffers too large for facts, clones, and every real EDID.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <macsim/macsim.h>

#include "EdidExtensionAnswers.h"
#include "EdidExtensionBuilder.h"
#include "KaEdid.h"
#include "TestFiles.h"
#include "libkarvo2.h"

using namespace ka_test;

namespace {

Bytes edidWithBlocks(const std::vector<EdidBlock>& extensions)
{
    EdidBuilder builder;
    builder.manufacturer("DEL").detailedTiming(1920, 1080);
    for (const EdidBlock& e : extensions)
        builder.extension(e);
    return builder.build();
}

// The decoded record, asked twice (the second time from its kept facts), its
// clone, and a caller's own record of the same bytes all answer alike; gives
// the answers.
std::string answersAgree(const Bytes& bytes)
{
    KaEdid* decoded = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (decoded == nullptr) {
        ADD_FAILURE() << "not decoded";
        return std::string();
    }
    KaEdid own(bytes);
    const std::string walked = extensionAnswers(&own);
    EXPECT_EQ(extensionAnswers(decoded), walked);
    EXPECT_EQ(extensionAnswers(decoded), walked);
    std::unique_ptr<KaEdid> copy(decoded->clone());
    KaReleaseEdid(decoded);
    EXPECT_EQ(extensionAnswers(copy.get()), walked);
    return walked;
}

std::string videoList(KaEdid* edid)
{
    std::string out;
    const uint32_t count = KaGetEdidVideoCodeCount(edid);
    for (uint32_t i = 0; i < count; ++i) {
        const KaEdidVideoCode v = KaGetEdidVideoCodeAtIndex(edid, i);
        out += std::to_string(v.vic) + (v.native ? "n " : " ");
    }
    return out;
}

std::string audioChannels(KaEdid* edid)
{
    std::string out;
    const uint32_t count = KaGetEdidAudioFormatCount(edid);
    for (uint32_t i = 0; i < count; ++i)
        out += std::to_string(KaGetEdidAudioFormatAtIndex(edid, i).maxChannels) + " ";
    return out;
}

struct ListCase {
    const char* name;
    std::vector<EdidBlock> extensions;
    const char* video;
    const char* audio;
};

// One short audio descriptor of LPCM with the given channels.
Bytes lpcm(uint8_t channels)
{
    return {static_cast<uint8_t>(0x08 | (channels - 1)), 0x07, 0x07};
}

Bytes joined(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(ExtensionFacts, ListsOfMoreBlocksThanAreKeptAndReservedCodes)
{
    const std::vector<ListCase> cases = {
        {"four of each, reserved codes between and around",
         {ctaExtension({videoBlock({16}), audioBlock(lpcm(2)), videoBlock({0, 4, 128, 0x85, 0}),
                        audioBlock(joined({lpcm(6), lpcm(8)})), videoBlock({128}),
                        videoBlock({31, 32}), audioBlock(lpcm(1)), videoBlock({97}),
                        audioBlock(lpcm(3))})},
         "16 4 5n 31 32 97 ",
         "2 6 8 1 3 "},
        {"five of each across two extensions and DisplayID",
         {ctaExtension({videoBlock({1, 0}), audioBlock(lpcm(2)), videoBlock({2})}),
          displayIdSection(0x20, {displayIdCta({videoBlock({128, 3}), audioBlock(lpcm(4))})}),
          ctaExtension({videoBlock({4}), audioBlock(joined({lpcm(5), lpcm(6)})),
                        audioBlock(lpcm(7)), videoBlock({0x81, 0, 0xC0}), audioBlock(lpcm(8))})},
         "1 2 3 4 1n 64n ",
         "2 4 5 6 7 8 "},
        {"empty lists blocks take no place",
         {ctaExtension({videoBlock({}), videoBlock({0, 128}), audioBlock({}), audioBlock({1, 2}),
                        videoBlock({}), videoBlock({}), videoBlock({7}), audioBlock(lpcm(2)),
                        audioBlock({}), audioBlock({})})},
         "7 ",
         "2 "},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = edidWithBlocks(c.extensions);
        answersAgree(bytes);
        std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
        ASSERT_TRUE(edid);
        EXPECT_EQ(videoList(edid.get()), c.video);
        EXPECT_EQ(audioChannels(edid.get()), c.audio);
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

// Facts hold 16-bit offsets: a buffer of 65536 bytes or more answers from walks.
TEST(ExtensionFacts, BuffersAtTheSizeLimitOfFactsAnswerAlike)
{
    const EdidBlock last = ctaExtension({hdrBlock({0x05, 0x01, 120}), colorimetryBlock(0x80, 0),
                                         videoBlock({16, 0x84}), audioBlock(lpcm(2))});
    for (size_t blocks : {510u, 511u, 512u}) {
        SCOPED_TRACE(blocks);
        std::vector<EdidBlock> extensions(blocks - 1, ctaExtension({}));
        extensions.push_back(last);
        const Bytes bytes = edidWithBlocks(extensions);
        ASSERT_EQ(bytes.size(), (blocks + 1) * 128);
        answersAgree(bytes);
        std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
        ASSERT_TRUE(edid);
        EXPECT_EQ(videoList(edid.get()), "16 4n ");
        EXPECT_EQ(KaGetEdidHdrStaticMetadata(edid.get()).maxLuminanceCode, 120u);
        EXPECT_EQ(KaGetEdidColorimetry(edid.get()), 0x80u);
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ExtensionFacts, EveryRealEdidAnswersAsAWalkDoes)
{
    const std::string folder = realEdidDir();
    const std::vector<std::string> files = filesEndingWith(folder, {".bin"});
    if (files.empty())
        GTEST_SKIP() << "no real EDIDs in " << folder;
    size_t compared = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const Bytes bytes = readBinaryFile(folder + "/" + name);
        std::unique_ptr<KaEdid> decoded(KaEdid::NewEdidFromBytes(bytes));
        if (!decoded)
            continue;
        answersAgree(bytes);
        ++compared;
    }
    EXPECT_GT(compared, 400u);
    EXPECT_EQ(macsim::totalLive(), 0);
}
