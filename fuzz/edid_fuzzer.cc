// Decodes arbitrary bytes as an EDID through the C interface and the C++ record:
// every getter (the extension blocks' included), the raw-byte copy, clone and release. A record
// must agree with its clone and with the parser's public steps field by field, answer the
// extension functions as a caller's own record of the same bytes does, and hold exactly the
// bytes it was made from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KaEdid.h"
#include "KaEdidParser.h"
#include "libkarvo2.h"

#include "fuzz_check.h"

namespace {

// Compares memory, not values. When given whole structs, any padding between fields takes part as
// well, so a match needs both sides to be filled the same way down to the last byte.
bool sameBytes(const void* a, const void* b, size_t size)
{
    // An empty vector may return a null data pointer, which memcmp must not be given even for zero
    // bytes, so the size is tested first.
    return size == 0 || std::memcmp(a, b, size) == 0;
}

// Takes two records of the same bytes that must be equal yet independent: the C and C++ factories'
// results, and a record with its clone.
void checkSameRecord(const KaEdid& a, const KaEdid& b)
{
    FUZZ_CHECK(a.manufacturerId() == b.manufacturerId());
    FUZZ_CHECK(a.productId() == b.productId());
    FUZZ_CHECK(a.serialId() == b.serialId());
    FUZZ_CHECK(a.manufacturer() == b.manufacturer());
    FUZZ_CHECK(a.product() == b.product());
    FUZZ_CHECK(a.serial() == b.serial());
    FUZZ_CHECK(sameBytes(&a.chromaticity(), &b.chromaticity(), sizeof(KaChromaticity)));
    FUZZ_CHECK(KaSizeEqual(a.preferredResolution(), b.preferredResolution()));
    FUZZ_CHECK(sameBytes(&a.screenSize(), &b.screenSize(), sizeof(KaScreenSize)));
    FUZZ_CHECK(sameBytes(&a.manufactureYear(), &b.manufactureYear(), sizeof(KaManufactureYear)));
    FUZZ_CHECK(a.data() == b.data());
    FUZZ_CHECK(a.isZelvoMonitor() == b.isZelvoMonitor());
    // The contents were just found equal, so this asks for separate storage: with a shared buffer,
    // releasing one record would leave the other pointing at freed memory. Empty data is exempt,
    // because two empty vectors may both return null.
    FUZZ_CHECK(a.data().empty() || a.data().data() != b.data().data());
}

// Declared ahead because readEveryGetter ends by calling it.
void readExtensions(KaEdid* edid, const std::vector<uint8_t>& bytes);

// Needs a non-null record and exactly the bytes it was decoded from. It runs on the original and
// again on the clone once the original is gone, so it must not depend on any other record.
void readEveryGetter(KaEdid* edid, const std::vector<uint8_t>& bytes)
{
    const uint16_t manufacturerId = KaGetEdidManufacturerId(edid);
    FUZZ_CHECK(manufacturerId == edid->manufacturerId());
    FUZZ_CHECK(KaGetEdidProductId(edid) == edid->productId());
    FUZZ_CHECK(KaGetEdidSerialId(edid) == edid->serialId());
    FUZZ_CHECK(KaIsEdidZelvoMonitor(edid) == edid->isZelvoMonitor());

    const char* manufacturer = KaGetEdidManufacturer(edid);
    const char* product = KaGetEdidProductName(edid);
    const char* serial = KaGetEdidSerialNumber(edid);
    // Must come before the strlen and std::string uses below, which cannot take null.
    FUZZ_CHECK(manufacturer && product && serial);
    FUZZ_CHECK(std::strlen(manufacturer) == 3);
    FUZZ_CHECK(edid->manufacturer() == KaEdidParser::GetManufacturerName(manufacturerId));
    // Descriptor texts hold at most 13 bytes.
    FUZZ_CHECK(edid->product().size() <= 13);
    // Unlike the product name, which may be empty here, the serial text must hold something for
    // every input that decodes, even one without a serial descriptor.
    FUZZ_CHECK(!edid->serial().empty());
    // c_str() ends the C++ text at its first zero byte, as the C getter's reader sees it.
    // Comparing with the std::string itself would also count bytes after an embedded zero.
    FUZZ_CHECK(std::string(product) == edid->product().c_str());
    FUZZ_CHECK(std::string(serial) == edid->serial().c_str());

    const KaSize resolution = KaGetEdidPreferredResolution(edid);
    FUZZ_CHECK(resolution.width >= 0 && resolution.height >= 0);
    const KaChromaticity chroma = KaGetEdidChromaticity(edid);
    // Each coordinate is a 10-bit fraction of 1024, so the largest is 1023/1024, about 0.999, and
    // 1.0 itself is out of range.
    for (const KaChromaticityComponent* c :
         {&chroma.red, &chroma.green, &chroma.blue, &chroma.white})
        FUZZ_CHECK(c->x >= 0.0 && c->x < 1.0 && c->y >= 0.0 && c->y < 1.0);
    const KaScreenSize size = KaGetEdidScreenSize(edid);
    FUZZ_CHECK(size.width >= 0.0 && size.height >= 0.0);
    const KaManufactureYear year = KaGetEdidManufactureYear(edid);
    FUZZ_CHECK(year.type >= 0 && year.type <= 2);
    // The week is a whole byte in the EDID, so arbitrary input can hold up to 255 there; nothing
    // above 54 may come through as a week.
    FUZZ_CHECK(year.week >= 0 && year.week <= 54);

    FUZZ_CHECK(KaGetEdidByteSize(edid) == bytes.size());
    // One byte larger than the record, with 0xA5 as a guard in the last place. For 128 bytes the
    // getter is told it has 129, must return 128 and must leave copy[128] alone.
    std::vector<unsigned char> copy(bytes.size() + 1, 0xA5);
    FUZZ_CHECK(KaGetEdidByteData(edid, copy.data(), static_cast<uint32_t>(copy.size())) ==
               bytes.size());
    FUZZ_CHECK(sameBytes(copy.data(), bytes.data(), bytes.size()));
    FUZZ_CHECK(copy[bytes.size()] == 0xA5);
    // A short buffer gets a prefix and nothing past its end.
    if (bytes.size() > 1) {
        // Sized exactly, so a write past the end leaves the allocation. A 128-byte record copied
        // into 64 bytes must report 64, the count copied, not the record's full size.
        std::vector<unsigned char> half(bytes.size() / 2);
        FUZZ_CHECK(KaGetEdidByteData(edid, half.data(), static_cast<uint32_t>(half.size())) ==
                   half.size());
        FUZZ_CHECK(sameBytes(half.data(), bytes.data(), half.size()));
    }
    readExtensions(edid, bytes);
}

// The extension functions: every value within what its bytes can hold, the
// lists bounded by the buffer, zeros past their ends and for absent blocks.
void readExtensions(KaEdid* edid, const std::vector<uint8_t>& bytes)
{
    const KaEdidHdrStaticMetadata hdr = KaGetEdidHdrStaticMetadata(edid);
    FUZZ_CHECK(hdr.present <= 1 && hdr.eotfs <= 0x3F && hdr.descriptors <= 0xFF && hdr.codes <= 7);
    FUZZ_CHECK(hdr.present || (hdr.eotfs == 0 && hdr.descriptors == 0 && hdr.codes == 0));
    // Both arrays must stay in the bit order of hdr.codes, since the loop matches entry i with bit
    // i.
    const uint32_t codes[3] = {hdr.maxLuminanceCode, hdr.maxFrameAverageLuminanceCode,
                               hdr.minLuminanceCode};
    const double luminances[3] = {hdr.maxLuminance, hdr.maxFrameAverageLuminance, hdr.minLuminance};
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(codes[i] <= 255);
        FUZZ_CHECK(std::isfinite(luminances[i]) && luminances[i] >= 0.0);
        // The largest code, 255, gives 50 * 2^(255/32), about 12,526; the added 1.0 leaves room
        // for rounding. The minimum luminance is held to the same loose bound.
        FUZZ_CHECK(luminances[i] <= 50.0 * std::pow(2.0, 255 / 32.0) + 1.0);
        if (!(hdr.codes & (1u << i)))
            FUZZ_CHECK(codes[i] == 0 && luminances[i] == 0.0);
    }
    // Code 0 already gives 50 * 2^0 = 50, so a maximum that is present cannot be lower; 0.0 is
    // left to mean absent.
    if (hdr.codes & KA_HDR_MAX_LUMINANCE)
        FUZZ_CHECK(hdr.maxLuminance >= 50.0);
    FUZZ_CHECK(KaGetEdidColorimetry(edid) <= 0xFFFF);
    FUZZ_CHECK(KaGetEdidSpeakerAllocation(edid) <= 0xFFFFFF);

    const uint32_t videoCount = KaGetEdidVideoCodeCount(edid);
    FUZZ_CHECK(videoCount < bytes.size());
    // Runs one index past the end on purpose: the entry at videoCount must be all zeros. With an
    // empty list, index 0 is the only call.
    for (uint32_t i = 0; i <= videoCount; ++i) {
        const KaEdidVideoCode v = KaGetEdidVideoCodeAtIndex(edid, i);
        if (i == videoCount) {
            FUZZ_CHECK(v.vic == 0 && v.native == 0);
        } else {
            FUZZ_CHECK(v.vic >= 1 && v.vic <= 255 && v.vic != 128 && v.native <= 1);
            // In a short video descriptor, bytes 129 to 192 are codes 1 to 64 with the native flag
            // in the top bit, so 129 reads as code 1, native. From 193 up the byte is the code
            // itself and has no flag. 128 would be code 0 with the flag, hence its exclusion
            // above.
            FUZZ_CHECK(!v.native || v.vic <= 64);
        }
    }
    const uint32_t audioCount = KaGetEdidAudioFormatCount(edid);
    // A short audio descriptor takes three bytes, so a 256-byte record can hold no more than 85.
    FUZZ_CHECK(audioCount <= bytes.size() / 3);
    for (uint32_t i = 0; i <= audioCount; ++i) {
        const KaEdidAudioFormat a = KaGetEdidAudioFormatAtIndex(edid, i);
        if (i == audioCount) {
            FUZZ_CHECK((a.format | a.maxChannels | a.sampleRates | a.detail) == 0);
        } else {
            FUZZ_CHECK(a.format <= 15 && a.maxChannels >= 1 && a.maxChannels <= 8);
            FUZZ_CHECK(a.sampleRates <= 0x7F && a.detail <= 0xFF);
        }
    }

    const KaEdidHdmi hdmi = KaGetEdidHdmi(edid);
    FUZZ_CHECK(hdmi.present <= 1 && hdmi.forumPresent <= 1);
    FUZZ_CHECK(hdmi.physicalAddress <= 0xFFFF && hdmi.deepColor <= 0xF);
    // Both rates are one byte in steps of 5 MHz, which makes 1275 the ceiling.
    FUZZ_CHECK(hdmi.maxTmdsClockMHz <= 255 * 5 && hdmi.maxTmdsCharacterRateMHz <= 255 * 5);
    FUZZ_CHECK(hdmi.present || (hdmi.physicalAddress | hdmi.deepColor | hdmi.maxTmdsClockMHz) == 0);
    // The character rate depends on forumPresent alone; the two flags are checked independently of
    // each other.
    FUZZ_CHECK(hdmi.forumPresent || hdmi.maxTmdsCharacterRateMHz == 0);

    const KaEdidTile tile = KaGetEdidTile(edid);
    FUZZ_CHECK(tile.present <= 1 && tile.vendor[3] == 0 && tile.oui <= 0xFFFFFF);
    if (tile.present) {
        // Tile counts are stored less one in six bits, so 0 means 1 and 63 means 64, while column
        // and row count from zero. The position is not compared with the counts: column 63 in a
        // grid one tile wide passes.
        FUZZ_CHECK(tile.horizontalTiles >= 1 && tile.horizontalTiles <= 64);
        FUZZ_CHECK(tile.verticalTiles >= 1 && tile.verticalTiles <= 64);
        FUZZ_CHECK(tile.column <= 63 && tile.row <= 63);
        // Also stored less one, in 16 bits: 0xFFFF means 65536, which no longer fits a 16-bit
        // field.
        FUZZ_CHECK(tile.tileWidth >= 1 && tile.tileWidth <= 65536);
        FUZZ_CHECK(tile.tileHeight >= 1 && tile.tileHeight <= 65536);
        // The vendor is named by letters or by an OUI, never by both.
        FUZZ_CHECK(tile.vendor[0] == 0 || tile.oui == 0);
    } else {
        FUZZ_CHECK(tile.horizontalTiles == 0 && tile.tileWidth == 0 && tile.vendor[0] == 0 &&
                   tile.productCode == 0 && tile.serialNumber == 0);
    }
}

// Compares bit patterns, which is stricter than ==: 0.0 and -0.0 differ, while a NaN matches its
// exact copy.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A decoded record answers from the facts it keeps after its first call; a
// caller's own record of the same bytes keeps none and walks them every call.
// Every answer must be the same, the lists and their ends included.
void checkSameExtensions(KaEdid* kept, KaEdid* walked)
{
    const KaEdidHdrStaticMetadata a = KaGetEdidHdrStaticMetadata(kept);
    const KaEdidHdrStaticMetadata b = KaGetEdidHdrStaticMetadata(walked);
    // Compared field by field, so padding plays no part, unlike in the sameBytes checks.
    FUZZ_CHECK(a.present == b.present && a.eotfs == b.eotfs && a.descriptors == b.descriptors &&
               a.codes == b.codes && a.maxLuminanceCode == b.maxLuminanceCode &&
               a.maxFrameAverageLuminanceCode == b.maxFrameAverageLuminanceCode &&
               a.minLuminanceCode == b.minLuminanceCode);
    FUZZ_CHECK(sameDouble(a.maxLuminance, b.maxLuminance) &&
               sameDouble(a.maxFrameAverageLuminance, b.maxFrameAverageLuminance) &&
               sameDouble(a.minLuminance, b.minLuminance));
    FUZZ_CHECK(KaGetEdidColorimetry(kept) == KaGetEdidColorimetry(walked));
    FUZZ_CHECK(KaGetEdidSpeakerAllocation(kept) == KaGetEdidSpeakerAllocation(walked));
    const uint32_t videoCount = KaGetEdidVideoCodeCount(kept);
    // Once the counts agree, one loop bound serves both records, and its last round compares their
    // answers past the end.
    FUZZ_CHECK(videoCount == KaGetEdidVideoCodeCount(walked));
    for (uint32_t i = 0; i <= videoCount; ++i) {
        const KaEdidVideoCode x = KaGetEdidVideoCodeAtIndex(kept, i);
        const KaEdidVideoCode y = KaGetEdidVideoCodeAtIndex(walked, i);
        FUZZ_CHECK(x.vic == y.vic && x.native == y.native);
    }
    const uint32_t audioCount = KaGetEdidAudioFormatCount(kept);
    FUZZ_CHECK(audioCount == KaGetEdidAudioFormatCount(walked));
    for (uint32_t i = 0; i <= audioCount; ++i) {
        const KaEdidAudioFormat x = KaGetEdidAudioFormatAtIndex(kept, i);
        const KaEdidAudioFormat y = KaGetEdidAudioFormatAtIndex(walked, i);
        FUZZ_CHECK(x.format == y.format && x.maxChannels == y.maxChannels &&
                   x.sampleRates == y.sampleRates && x.detail == y.detail);
    }
    const KaEdidHdmi h = KaGetEdidHdmi(kept);
    const KaEdidHdmi k = KaGetEdidHdmi(walked);
    FUZZ_CHECK(h.present == k.present && h.physicalAddress == k.physicalAddress &&
               h.deepColor == k.deepColor && h.maxTmdsClockMHz == k.maxTmdsClockMHz &&
               h.forumPresent == k.forumPresent &&
               h.maxTmdsCharacterRateMHz == k.maxTmdsCharacterRateMHz);
    const KaEdidTile t = KaGetEdidTile(kept);
    const KaEdidTile u = KaGetEdidTile(walked);
    FUZZ_CHECK(t.present == u.present && t.horizontalTiles == u.horizontalTiles &&
               t.verticalTiles == u.verticalTiles && t.column == u.column && t.row == u.row &&
               t.tileWidth == u.tileWidth && t.tileHeight == u.tileHeight &&
               std::memcmp(t.vendor, u.vendor, sizeof t.vendor) == 0 && t.oui == u.oui &&
               t.productCode == u.productCode && t.serialNumber == u.serialNumber);
}

// The whole decode runs as one pass of its own; each field must still be what
// the parser's public step for it gives.
void checkAgreesWithSteps(const KaEdid& edid, const std::vector<uint8_t>& bytes)
{
    // The steps are run straight on the bytes, so this is called only for input that has already
    // decoded.
    const KaEdidParser parser;
    FUZZ_CHECK(edid.manufacturerId() == parser.parse_manufacturer_id(bytes));
    FUZZ_CHECK(edid.productId() == parser.parse_product_id(bytes));
    FUZZ_CHECK(edid.serialId() == parser.parse_serial_id(bytes));
    FUZZ_CHECK(edid.manufacturer() == parser.get_manufacturer_name(edid.manufacturerId()));
    FUZZ_CHECK(edid.product() == parser.parse_product_name(bytes));
    FUZZ_CHECK(edid.serial() == parser.parse_serial(bytes));
    FUZZ_CHECK(KaSizeEqual(edid.preferredResolution(), parser.parse_resolution(bytes)));
    const KaChromaticity chroma = parser.parse_chromaticity_coordinates(bytes);
    FUZZ_CHECK(sameBytes(&edid.chromaticity(), &chroma, sizeof chroma));
    const KaScreenSize size = parser.parse_screen_size(bytes);
    FUZZ_CHECK(sameBytes(&edid.screenSize(), &size, sizeof size));
    const KaManufactureYear year = parser.parse_manufacture_year(bytes);
    FUZZ_CHECK(sameBytes(&edid.manufactureYear(), &year, sizeof year));

    // The preferred resolution is the walk over both steps' candidates.
    std::vector<KaEdidParser::Resolution> candidates;
    // The order of these two calls matters, because the first preferred candidate wins: a
    // preferred detailed timing goes before a preferred DisplayID one.
    parser.parse_detailed_timing_resolution(bytes, candidates);
    parser.parse_display_id_extension_block_resolution(bytes, candidates);
    // With no candidates this stays as it is, so the record must then report 0x0.
    KaEdidParser::Resolution choice = {0, 0, false};
    for (const KaEdidParser::Resolution& c : candidates) {
        // A preferred candidate ends the walk whatever its size: after 1920x1080 and 2560x1440, a
        // preferred 1280x720 is still the choice.
        if (c.preferred) {
            choice = c;
            break;
        }
        // Without a preferred one the largest area wins, and the strict comparison keeps the
        // earlier of two equals. The product is taken in 64 bits, since 65536 * 65536 is
        // 4,294,967,296 and overflows 32.
        if (int64_t{c.width} * c.height > int64_t{choice.width} * choice.height)
            choice = c;
    }
    FUZZ_CHECK(edid.preferredResolution().width == choice.width &&
               edid.preferredResolution().height == choice.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Real EDIDs hold at most 256 blocks of 128 bytes.
    if (size > 256 * 128)
        return 0;
    // An empty input may arrive as a null pointer with size 0, which gives an empty vector.
    const std::vector<uint8_t> bytes(data, data + size);

    // The cast loses nothing, as the size is at most 32768 here.
    KaEdid* edid = KaCreateEdidFromBytes(data, static_cast<uint32_t>(size));
    KaEdid* direct = KaEdid::NewEdidFromBytes(bytes);
    // The block below dereferences direct after testing only edid, so both must be null or
    // neither.
    FUZZ_CHECK((edid == nullptr) == (direct == nullptr));
    // The header and checksum alone decide whether the bytes decode.
    const KaEdidParser parser;
    // The range covers the 128-byte base block alone, so a wrong checksum in an extension block
    // must not stop the decode.
    const bool valid = parser.validate_header(bytes) && parser.validate_checksum(bytes, 0, 127);
    FUZZ_CHECK(valid == (edid != nullptr));

    if (edid) {
        FUZZ_CHECK(edid->data() == bytes);
        readEveryGetter(edid, bytes);
        // Built directly from the bytes and owned by this scope, so it must not be passed to
        // KaReleaseEdid. edid has answered the extension getters once by now, which is what makes
        // the comparison one of kept facts against a fresh walk.
        KaEdid own(bytes);
        checkSameExtensions(edid, &own);
        checkSameRecord(*edid, *direct);
        checkAgreesWithSteps(*edid, bytes);

        KaEdid* copy = edid->clone();
        FUZZ_CHECK(copy != nullptr && copy != edid);
        checkSameRecord(*edid, *copy);
        // Must come before the last read of the clone, so that anything it still borrowed would be
        // freed memory by then.
        KaReleaseEdid(edid);
        // The clone shares nothing with the original it outlives.
        readEveryGetter(copy, bytes);
        KaReleaseEdid(copy);
    }
    // Reached for rejected input too, where direct is null and delete does nothing.
    delete direct;
    return 0;
}
