// The EDID extension functions of the C interface: null-safe answers from the
// CTA-861 and DisplayID blocks a record's bytes hold. A record the library
// made answers from the facts it gathered on first use; any other record
// from a walk over its bytes. They allocate nothing; a record without bytes
// gives the neutral value.
#include <vector>

#include "KaEdid.h"
#include "edid/EdidExtensionFacts.h"
#include "edid/EdidExtensions.h"
#include "edid/KaDecodedEdid.h"
#include "libkarvo2.h"

using edid_extensions::ExtensionFacts;

namespace {

// The record's bytes, or an empty range for a null handle.
struct Bytes {
    const uint8_t* data;
    size_t size;
};

Bytes bytesOf(const KaEdid* edid)
{
    if (edid == nullptr) {
        return {nullptr, 0};
    }
    const std::vector<uint8_t>& data = edid->data();
    return {data.data(), data.size()};
}

} // namespace

extern "C" {

KaEdidHdrStaticMetadata KaGetEdidHdrStaticMetadata(KaEdid* edid)
{
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return facts->hdr;
    }
    const Bytes b = bytesOf(edid);
    return edid_extensions::hdrStaticMetadata(b.data, b.size);
}

uint32_t KaGetEdidColorimetry(KaEdid* edid)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::colorimetry(*facts, b.data);
    }
    return edid_extensions::colorimetry(b.data, b.size);
}

uint32_t KaGetEdidVideoCodeCount(KaEdid* edid)
{
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return facts->videoCodeCount;
    }
    const Bytes b = bytesOf(edid);
    return edid_extensions::videoCodeCount(b.data, b.size);
}

KaEdidVideoCode KaGetEdidVideoCodeAtIndex(KaEdid* edid, uint32_t index)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::videoCodeAt(*facts, b.data, b.size, index);
    }
    return edid_extensions::videoCodeAt(b.data, b.size, index);
}

KaEdidHdmi KaGetEdidHdmi(KaEdid* edid)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::hdmi(*facts, b.data);
    }
    return edid_extensions::hdmi(b.data, b.size);
}

uint32_t KaGetEdidAudioFormatCount(KaEdid* edid)
{
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return facts->audioFormatCount;
    }
    const Bytes b = bytesOf(edid);
    return edid_extensions::audioFormatCount(b.data, b.size);
}

KaEdidAudioFormat KaGetEdidAudioFormatAtIndex(KaEdid* edid, uint32_t index)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::audioFormatAt(*facts, b.data, b.size, index);
    }
    return edid_extensions::audioFormatAt(b.data, b.size, index);
}

uint32_t KaGetEdidSpeakerAllocation(KaEdid* edid)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::speakerAllocation(*facts, b.data);
    }
    return edid_extensions::speakerAllocation(b.data, b.size);
}

KaEdidTile KaGetEdidTile(KaEdid* edid)
{
    const Bytes b = bytesOf(edid);
    if (const ExtensionFacts* facts = extensionFactsOf(edid)) {
        return edid_extensions::tile(*facts, b.data);
    }
    return edid_extensions::tile(b.data, b.size);
}

} // extern "C"
