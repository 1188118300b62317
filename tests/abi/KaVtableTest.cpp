// Virtual slot order of the exported classes, read from pointers to their
// virtual member functions (see ItaniumSlot.h).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ItaniumSlot.h"
#include "KaScreen.h"
#include "KaScreenMac.h"
#include "KaScreenManager.h"
#if __has_include("KaScreenManagerMac.h")
#include "KaScreenManagerMac.h"
// Set only where the header can be found, so that the macOS manager's suite drops out of builds
// without it instead of breaking them.
#define KA_HAVE_SCREEN_MANAGER_MAC 1
#endif

namespace {

using ka_test::kItaniumVirtualBitInPointer;
using ka_test::slotOf;

// Both numbers are signed like the result of slotOf, so a function that stops being virtual shows
// up as -1 against its expected slot.
struct SlotCase {
    const char* name;
    long slot;
    long expected;
};

// The slots are computed when the suites are registered, before a test runs and on every
// architecture. The numbers mean nothing where the virtual flag is kept elsewhere, so SetUp has to
// stop the comparison.
class VirtualSlot : public ::testing::TestWithParam<SlotCase> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, and the report then shows the tests as
        // skipped rather than passed.
        if (!kItaniumVirtualBitInPointer) {
            GTEST_SKIP() << "slot decoding is written for the x86 Itanium ABI";
        }
    }
};

TEST_P(VirtualSlot, HoldsItsPlace)
{
    EXPECT_EQ(GetParam().slot, GetParam().expected) << GetParam().name;
}

// The member's spelling becomes the failure text, and its address goes to slotOf. An overloaded
// name would be ambiguous here and would not compile.
#define KA_SLOT(member, expected)                                                                  \
    SlotCase                                                                                       \
    {                                                                                              \
#member, slotOf(&member), expected                                                         \
    }

// Callers built earlier call these functions by slot number, so the order of declaration is part
// of the interface. A virtual function inserted after pixelRatio, for example, would move
// deviceName from 4 to 5, and an old caller asking for the name would reach the new function.
// Slots 0 and 1 belong to the destructor, so counting starts at 2.
INSTANTIATE_TEST_SUITE_P(
    KaScreen, VirtualSlot,
    ::testing::Values(KA_SLOT(KaScreen::renderingSize, 2), KA_SLOT(KaScreen::pixelRatio, 3),
                      KA_SLOT(KaScreen::deviceName, 4), KA_SLOT(KaScreen::deviceId, 5),
                      KA_SLOT(KaScreen::displayId, 6), KA_SLOT(KaScreen::displayLocation, 7),
                      KA_SLOT(KaScreen::displayName, 8), KA_SLOT(KaScreen::supportsProfile, 9),
                      KA_SLOT(KaScreen::getProfile, 10), KA_SLOT(KaScreen::setProfile, 11),
                      KA_SLOT(KaScreen::supportsGraphicsCardGamma, 12),
                      KA_SLOT(KaScreen::getGraphicsCardGamma, 13),
                      KA_SLOT(KaScreen::setGraphicsCardGamma, 14)));

// The macOS record overrides in place: it adds no slot and moves none.
INSTANTIATE_TEST_SUITE_P(
    KaScreenMac, VirtualSlot,
    ::testing::Values(KA_SLOT(KaScreenMac::renderingSize, 2), KA_SLOT(KaScreenMac::pixelRatio, 3),
                      KA_SLOT(KaScreenMac::displayId, 6), KA_SLOT(KaScreenMac::displayLocation, 7),
                      KA_SLOT(KaScreenMac::supportsProfile, 9),
                      KA_SLOT(KaScreenMac::getProfile, 10), KA_SLOT(KaScreenMac::setProfile, 11),
                      KA_SLOT(KaScreenMac::supportsGraphicsCardGamma, 12),
                      KA_SLOT(KaScreenMac::getGraphicsCardGamma, 13),
                      KA_SLOT(KaScreenMac::setGraphicsCardGamma, 14)));

// The manager's virtual functions follow its destructor in the same way. eventBase is listed with
// them: making it non-virtual would turn its 4 into -1.
INSTANTIATE_TEST_SUITE_P(KaScreenManager, VirtualSlot,
                         ::testing::Values(KA_SLOT(KaScreenManager::update, 2),
                                           KA_SLOT(KaScreenManager::release, 3),
                                           KA_SLOT(KaScreenManager::eventBase, 4)));

#ifdef KA_HAVE_SCREEN_MANAGER_MAC
// The numbers equal those of the base class because overriding reuses the base's slot. That is
// what lets a call through a KaScreenManager pointer reach the macOS version.
INSTANTIATE_TEST_SUITE_P(KaScreenManagerMac, VirtualSlot,
                         ::testing::Values(KA_SLOT(KaScreenManagerMac::update, 2),
                                           KA_SLOT(KaScreenManagerMac::release, 3),
                                           KA_SLOT(KaScreenManagerMac::eventBase, 4)));
#endif

// Checks the decoder's other answer. This is a plain TEST without the VirtualSlot fixture, so it
// needs its own skip.
TEST(VirtualSlotDecoding, NonVirtualMembersAreNotSlots)
{
    if (!kItaniumVirtualBitInPointer) {
        GTEST_SKIP() << "slot decoding is written for the x86 Itanium ABI";
    }
    // A pointer to a non-virtual member holds the function's address, whose low bit is clear, and
    // slotOf reads that as no slot.
    EXPECT_EQ(slotOf(&KaScreenManager::clear), -1);
    EXPECT_EQ(slotOf(&KaScreen::setPrimary), -1);
}

} // namespace
