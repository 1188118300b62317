/// @file
/// KaEdidParser.h - decodes VESA E-EDID bytes into a KaEdid record.
///
/// The parser reads the 128-byte base block (E-EDID 1.3/1.4) and, for the
/// preferred resolution only, the first Type I timing of a DisplayID 1.x
/// extension block. It has no state: every operation reads only its arguments,
/// so parsers may be made freely and used from any thread. parseEdidData()
/// hands a new record to the caller; pointers returned by
/// get_display_id_extension_block_ptr() point into the caller's buffer.
///
/// Only parseEdidData, validate_header, validate_checksum and
/// get_display_id_extension_block_ptr check the buffer's size; every other
/// decoding step requires at least 128 bytes (parseEdidData checks first).
/// The steps are public so that the back end and tests can call them alone.
#ifndef KA_EDID_PARSER_H
#define KA_EDID_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KaExport.h"
#include "libkarvo2.h"

class KaEdid;

/// The stateless EDID decoder; see KaEdidParser.h for what it reads.
/// Exported for binary compatibility only (@ref ka_abi_only); new code decodes
/// with KaCreateEdidFromBytes().
/// @ingroup ka_abi_only
class KA_EXPORT KaEdidParser {
public:
    /// A candidate for the preferred resolution, in the order found.
    struct Resolution {
        int32_t width;  ///< Pixels.
        int32_t height; ///< Pixels.
        bool preferred; ///< Whether the timing is marked preferred.
    };

    KaEdidParser();  ///< A parser holds nothing.
    ~KaEdidParser(); ///< Nothing to release.

    /// A new record owned by the caller, or null when the buffer is shorter
    /// than 128 bytes, its header is wrong or the base-block checksum fails.
    /// Damaged extension blocks never make it fail.
    KaEdid* parseEdidData(const std::vector<uint8_t>& bytes) const;

    /// The three letters of a manufacturer ID in the form of EDID bytes 8-9
    /// read little-endian. Nothing is validated: a 5-bit 0 gives '@', 27-31
    /// the characters after 'Z'.
    static std::string GetManufacturerName(uint16_t id);

    /// At least 128 bytes and bytes 0-7 are 00 FF FF FF FF FF FF 00.
    bool validate_header(const std::vector<uint8_t>& bytes) const;
    /// The length bytes from offset plus the byte after them sum to 0 mod 256;
    /// false when the buffer does not hold them all.
    bool validate_checksum(const std::vector<uint8_t>& bytes, size_t offset, size_t length) const;

    /// Bytes 8-9 read little-endian.
    uint16_t parse_manufacturer_id(const std::vector<uint8_t>& bytes) const;
    /// Bytes 10-11 read little-endian.
    uint16_t parse_product_id(const std::vector<uint8_t>& bytes) const;
    /// Bytes 12-15 read little-endian; 0 when all four bytes are 01.
    uint32_t parse_serial_id(const std::vector<uint8_t>& bytes) const;
    /// GetManufacturerName() of id.
    std::string get_manufacturer_name(const uint16_t& id) const;

    /// The text of the first display descriptor with this tag (up to 13 bytes,
    /// ending at a line feed or zero byte); empty when none has the tag.
    std::string parse_18byte_descriptor_string(const std::vector<uint8_t>& bytes,
                                               const uint8_t& tag) const;
    /// The monitor name descriptor's text (tag FC); empty when there is none.
    std::string parse_product_name(const std::vector<uint8_t>& bytes) const;
    /// The serial descriptor's text, else the numeric serial in decimal,
    /// zero-padded to at least eight digits.
    std::string parse_serial(const std::vector<uint8_t>& bytes) const;

    /// The preferred resolution: a DisplayID timing marked preferred, else the
    /// candidate of largest area (the earlier one on ties); 0 x 0 without any.
    KaSize parse_resolution(const std::vector<uint8_t>& bytes) const;
    /// Appends the base block's detailed timings; true when it appended any.
    bool parse_detailed_timing_resolution(const std::vector<uint8_t>& bytes,
                                          std::vector<Resolution>& candidates) const;
    /// Appends the first DisplayID Type I timing, if any; true when appended.
    bool parse_display_id_extension_block_resolution(const std::vector<uint8_t>& bytes,
                                                     std::vector<Resolution>& candidates) const;
    /// The first whole extension block with a valid checksum, tag 70 and a
    /// valid DisplayID section checksum; null when there is none.
    const uint8_t* get_display_id_extension_block_ptr(const std::vector<uint8_t>& bytes) const;

    /// The red, green, blue and white points of bytes 25-34; the rest stays 0.0.
    KaChromaticity parse_chromaticity_coordinates(const std::vector<uint8_t>& bytes) const;
    /// One colour point, given the offset of its x high byte (27, 29, 31, 33).
    KaChromaticityComponent parse_chromaticity_component(const std::vector<uint8_t>& bytes,
                                                         const uint32_t& offset) const;
    /// Bytes 21-22 (cm) in millimetres; zero sizes stay 0.0.
    KaScreenSize parse_screen_size(const std::vector<uint8_t>& bytes) const;
    /// Bytes 16-17: the week and year of manufacture, or the model year.
    KaManufactureYear parse_manufacture_year(const std::vector<uint8_t>& bytes) const;

    /// @cond INTERNAL
    // What parseEdidData does, for the size bytes at bytes (null allowed when
    // size is 0), copying them once, into the record. Internal to the library
    // (the C interface decodes the caller's buffer with it), not exported.
    KA_HIDDEN static KaEdid* decode_bytes(const uint8_t* bytes, size_t size);
    /// @endcond
};

#endif // KA_EDID_PARSER_H
