// EdidExtensionComparison.h - compares the library's extension functions on
// one EDID with what edid-decode printed for it, field by field.
#ifndef KA_TESTS_EDIDEXTENSIONCOMPARISON_H
#define KA_TESTS_EDIDEXTENSIONCOMPARISON_H

#include <string>
#include <vector>

#include "EdidDecodeExtensions.h"
#include "libkarvo2.h"

// One field on which the two disagree: "hdr.maxLuminanceCode", what the
// library says and what edid-decode says.
struct ExtensionDifference {
    std::string field;
    std::string library;
    std::string reference;
};

// What one comparison saw, for the corpus summary.
struct ExtensionKinds {
    bool hdr = false, colorimetry = false, video = false, hdmi = false, hdmiForum = false,
         audio = false, speakers = false, tile = false;
    bool brokenBlockSkipped = false; // an extension edid-decode reports as broken held data blocks
};

// The differences between the library's answers for edid and edid-decode's
// output; the kinds edid-decode shows in the blocks both read go to kinds.
std::vector<ExtensionDifference>
compareExtensions(KaEdid* edid, const std::vector<ReferenceExtension>& ref, ExtensionKinds* kinds);

#endif
