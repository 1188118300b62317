// The EDID extension functions on records lent by screens: a monitor whose
// IOKit EDID carries a CTA-861 extension, and one without extension blocks.
#include <gtest/gtest.h>

#include <vector>

#include "EdidExtensionBuilder.h"
#include "MacTestSupport.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;

// Puts two simulated monitors in place, runs KaFindScreens once and asks each screen's lent record
// for its extension data. The bytes written into the extension come back as decoded fields, while
// a record without an extension answers with zero flags and counts.
class ScreenEdidExtensions : public MacWorldTest {};

TEST_F(ScreenEdidExtensions, ALentRecordAnswersFromItsExtensionBlocks)
{
    std::vector<uint8_t> edid = macsim::makeEdid("SAM", 0x7016, 77, "Q800T");
    ka_test::EdidBlock cta =
        ka_test::ctaExtension({ka_test::hdrBlock({0x0D, 0x01}), ka_test::videoBlock({0x90, 4}),
                               ka_test::hdmiBlock({0x40, 0x00, 0x38, 60})});
    ka_test::FixBlockChecksum(cta);
    // The base block is brought to exactly 128 bytes so that the appended extension starts at the
    // offset of the second block.
    edid.resize(128);
    edid.insert(edid.end(), cta.begin(), cta.end());
    macsim::addIntelMonitor(5, edid, 0x4C2D, 0x7016, 77);
    macsim::addIntelMonitor(6, macsim::makeEdid("DEL", 0x4023, 9, "DELL P2415Q"), 0x10AC, 0x4023, 9,
                            1920);

    ASSERT_EQ(KaFindScreens(), 2u);
    KaEdid* tv = KaGetScreenEdid(KaGetScreenAtIndex(0));
    ASSERT_NE(tv, nullptr);
    const KaEdidHdrStaticMetadata hdr = KaGetEdidHdrStaticMetadata(tv);
    EXPECT_EQ(hdr.present, 1u);
    // 0x0D has bits 0, 2 and 3 set, which are SDR, PQ and HLG.
    EXPECT_EQ(hdr.eotfs, KA_EOTF_TRADITIONAL_SDR | KA_EOTF_PQ | KA_EOTF_HLG);
    EXPECT_EQ(hdr.codes, 0u);
    ASSERT_EQ(KaGetEdidVideoCodeCount(tv), 2u);
    // 0x90 is 0x80 + 16: the top bit marks the format as native and the rest is the code.
    EXPECT_EQ(KaGetEdidVideoCodeAtIndex(tv, 0).vic, 16u);
    EXPECT_EQ(KaGetEdidVideoCodeAtIndex(tv, 0).native, 1u);
    const KaEdidHdmi hdmi = KaGetEdidHdmi(tv);
    EXPECT_EQ(hdmi.physicalAddress, 0x4000u);
    EXPECT_EQ(hdmi.deepColor, KA_HDMI_DC_30BIT | KA_HDMI_DC_36BIT | KA_HDMI_DC_Y444);
    // The last byte counts in steps of 5 MHz: 60 * 5 = 300.
    EXPECT_EQ(hdmi.maxTmdsClockMHz, 300u);

    KaEdid* monitor = KaGetScreenEdid(KaGetScreenAtIndex(1));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(KaGetEdidHdrStaticMetadata(monitor).present, 0u);
    EXPECT_EQ(KaGetEdidVideoCodeCount(monitor), 0u);
    EXPECT_EQ(KaGetEdidTile(monitor).present, 0u);
}

} // namespace
