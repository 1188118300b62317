// Signatures of the exported core classes: which members are static, which are
// const, what they take by const reference and what they return. A change here
// changes a mangled name or a caller's source, so each is pinned.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "KaEdid.h"
#include "KaEdidParser.h"
#include "KaScreen.h"
#include "KaScreenManager.h"
#include "KaString.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Screens = std::vector<KaScreen*>;

// The comparison is already settled at compile time. Storing it as a bool lets a mismatch show up
// as a named test failure instead of stopping the build at the first one.
struct SignatureCase {
    const char* member;
    bool matches;
};

// Takes the member and the exact type its address must have. The type is variadic so that one with
// a comma outside parentheses would still arrive whole. The member's address must be unambiguous
// and accessible from here: adding an overload, removing the member or making it private breaks
// the build rather than failing a test.
#define KA_SIGNATURE(member, ...)                                                                  \
    SignatureCase                                                                                  \
    {                                                                                              \
#member, std::is_same < decltype(&member), __VA_ARGS__> ::value                            \
    }

// A static member or free function has a plain pointer type, (*), while a non-static member has
// (Class::*), so turning one into the other is caught, as is a lost trailing const. The class in
// the type is the one that declares the member, so moving a function into a base class also counts
// as a change. Return types matter especially: the Itanium ABI leaves them out of the mangled
// names of ordinary functions, so a changed one would still link with callers built earlier and
// then misbehave. From C++17 on, adding noexcept changes the type as well.
const SignatureCase kSignatures[] = {
    // KaScreen: const accessors returning const references, the stored EDID pointer.
    KA_SIGNATURE(KaScreen::screenId, const std::string& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::bounds, const KaRect& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::colorDepth, const uint32_t& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::refreshRate, const double& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::scale, const KaScale& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::rotation, const KaRotation& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::isPrimary, const bool& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::isMirroring, const bool& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::edid, KaEdid* (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::renderingSize, KaSize (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::pixelRatio, const KaScale& (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::getProfile, std::string (KaScreen::*)() const),
    KA_SIGNATURE(KaScreen::setProfile, bool (KaScreen::*)(const char*) const),
    KA_SIGNATURE(KaScreen::ConvertLutSize,
                 std::vector<double> (*)(const std::vector<double>&, const size_t&)),

    // KaScreenManager: static members, const lookups, indices by const reference.
    KA_SIGNATURE(KaScreenManager::Supports, bool (*)()),
    KA_SIGNATURE(KaScreenManager::Instance, KaScreenManager* (*)()),
    KA_SIGNATURE(KaScreenManager::ReleaseInstance, void (*)()),
    KA_SIGNATURE(KaScreenManager::ExistsInstance, bool (*)()),
    KA_SIGNATURE(KaScreenManager::eventBase, int (KaScreenManager::*)() const),
    KA_SIGNATURE(KaScreenManager::empty, bool (KaScreenManager::*)() const),
    KA_SIGNATURE(KaScreenManager::screenAtIndex,
                 KaScreen* (KaScreenManager::*)(const uint32_t&) const),
    KA_SIGNATURE(KaScreenManager::screensForMonitor,
                 Screens (KaScreenManager::*)(const std::string&, const std::string&) const),
    KA_SIGNATURE(KaScreenManager::screenForMonitor,
                 KaScreen* (KaScreenManager::*)(const std::string&, const std::string&,
                                                const uint32_t&) const),
    KA_SIGNATURE(KaScreenManager::screensForPoint,
                 Screens (KaScreenManager::*)(const KaPoint&) const),
    KA_SIGNATURE(KaScreenManager::screenForPoint,
                 KaScreen* (KaScreenManager::*)(const KaPoint&, const uint32_t&) const),
    KA_SIGNATURE(KaScreenManager::containsEdid, bool (KaScreenManager::*)(KaEdid*) const),

    // KaEdid: the static decoder, clone, const accessors returning const references.
    KA_SIGNATURE(KaEdid::NewEdidFromBytes, KaEdid* (*)(const Bytes&)),
    KA_SIGNATURE(KaEdid::clone, KaEdid* (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::isZelvoMonitor, bool (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::manufacturerId, const uint16_t& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::productId, const uint16_t& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::serialId, const uint32_t& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::manufacturer, const std::string& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::product, const std::string& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::serial, const std::string& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::chromaticity, const KaChromaticity& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::preferredResolution, const KaSize& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::screenSize, const KaScreenSize& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::manufactureYear, const KaManufactureYear& (KaEdid::*)() const),
    KA_SIGNATURE(KaEdid::data, const Bytes& (KaEdid::*)() const),

    // KaEdidParser: the static letter decoder by value, its member twin by const reference.
    KA_SIGNATURE(KaEdidParser::GetManufacturerName, std::string (*)(uint16_t)),
    KA_SIGNATURE(KaEdidParser::get_manufacturer_name,
                 std::string (KaEdidParser::*)(const uint16_t&) const),
    KA_SIGNATURE(KaEdidParser::parse_18byte_descriptor_string,
                 std::string (KaEdidParser::*)(const Bytes&, const uint8_t&) const),
    KA_SIGNATURE(KaEdidParser::parse_chromaticity_component,
                 KaChromaticityComponent (KaEdidParser::*)(const Bytes&, const uint32_t&) const),
    KA_SIGNATURE(KaEdidParser::validate_checksum,
                 bool (KaEdidParser::*)(const Bytes&, size_t, size_t) const),

    // The string helpers: in-place ones take and return a modifiable reference.
    KA_SIGNATURE(KaStringToLower, std::string& (*)(std::string&)),
    KA_SIGNATURE(KaStringToUpper, std::string& (*)(std::string&)),
    KA_SIGNATURE(KaStringTrim, std::string (*)(const std::string&, const std::string&)),
    KA_SIGNATURE(KaStringSplit,
                 std::vector<std::string> (*)(const std::string&, const std::string&)),
    KA_SIGNATURE(KaStringReplace,
                 std::string& (*)(std::string&, const std::string&, const std::string&)),
};

#undef KA_SIGNATURE

// Walks the table once. To pin a further member, add a row to kSignatures; this loop needs no
// change.
TEST(CoreSignatures, MembersHaveTheirDocumentedTypes)
{
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, so one run lists all the
    // members that differ.
    for (const SignatureCase& c : kSignatures) {
        // The stored bool says only that something differs, so the member's name has to be added
        // to the message.
        EXPECT_TRUE(c.matches) << c.member << ": expected the documented signature";
    }
}

// The getters for these flags return const bool&, but the setters take a plain bool. Switching a
// setter to const bool& would look the same in a caller's source and still change its mangled
// name, leaving callers built earlier without the symbol they ask for.
TEST(CoreSignatures, SettersTakeTheirFlagByValue)
{
    // The doubled parentheses are needed because the preprocessor does not treat angle brackets as
    // grouping: without them the comma inside is_same would split this into two macro arguments.
    EXPECT_TRUE((std::is_same<decltype(&KaScreen::setPrimary), void (KaScreen::*)(bool)>::value));
    EXPECT_TRUE((std::is_same<decltype(&KaScreen::setMirroring), void (KaScreen::*)(bool)>::value));
}

} // namespace
