/// @file
/// KaEdid.h - the EDID record of one monitor.
///
/// A record holds who made the monitor, which model and unit it is, its colour
/// primaries and white point, its preferred resolution, physical image size
/// and date of manufacture, and the raw bytes it was decoded from (empty for
/// records built from system display attributes). Records always live on the
/// heap and have exactly one owner: the screen record holding it, or the
/// caller that received it from NewEdidFromBytes(), clone() or
/// KaCreateEdidFromBytes(). Builders (the EDID parser and the macOS back end)
/// construct a record and write its public fields directly; m_data is fixed by
/// the constructor. Once handed to its owner a record is never changed.
/// Field order is part of the ABI.
#ifndef KA_EDID_H
#define KA_EDID_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KaExport.h"
#include "libkarvo2.h"

/// The EDID record of one monitor; see KaEdid.h for who owns it and who writes it.
/// @ingroup ka_cpp_records
class KA_EXPORT KaEdid {
public:
    /// Every field starts at zero or empty; m_data becomes a copy of bytes.
    explicit KaEdid(const std::vector<uint8_t>& bytes);
    virtual ~KaEdid();

    KaEdid(const KaEdid&) = delete;
    KaEdid& operator=(const KaEdid&) = delete;

    /// Decodes bytes into a new record owned by the caller; null when they are
    /// not a valid EDID (too short, wrong header, bad base-block checksum).
    static KaEdid* NewEdidFromBytes(const std::vector<uint8_t>& bytes);

    /// A new record owned by the caller, sharing no storage with this one.
    KaEdid* clone() const;

    /// Whether the manufacturer code is one of the maker's own ("QVA".."QVD").
    bool isZelvoMonitor() const;

    /// @name Accessors of the fields below
    /// References stay valid as long as the record lives.
    /// @{

    /// The field of the same name; the reference lives as long as the record.
    const uint16_t& manufacturerId() const { return m_manufacturerId; }
    const uint16_t& productId() const { return m_productId; }
    const uint32_t& serialId() const { return m_serialId; }
    const std::string& manufacturer() const { return m_manufacturer; }
    const std::string& product() const { return m_product; }
    const std::string& serial() const { return m_serial; }
    const KaChromaticity& chromaticity() const { return m_chromaticity; }
    const KaSize& preferredResolution() const { return m_preferredResolution; }
    const KaScreenSize& screenSize() const { return m_screenSize; }
    const KaManufactureYear& manufactureYear() const { return m_manufactureYear; }
    const std::vector<uint8_t>& data() const { return m_data; }
    /// @}

    /// EDID bytes 8-9 read little-endian (the letters are packed big-endian).
    uint16_t m_manufacturerId;
    /// EDID bytes 10-11, little-endian.
    uint16_t m_productId;
    /// EDID bytes 12-15, little-endian; 0 when all four bytes are 01.
    uint32_t m_serialId;
    /// Three-letter PNP code decoded from m_manufacturerId.
    std::string m_manufacturer;
    /// Monitor name; empty when unknown.
    std::string m_product;
    /// Serial text; the decimal numeric serial when the monitor gives none.
    std::string m_serial;
    /// Pixels; 0 x 0 when unknown.
    KaSize m_preferredResolution;
    /// Only x and y of red, green, blue and white are ever written.
    KaChromaticity m_chromaticity;
    /// Millimetres; 0.0 when unknown.
    KaScreenSize m_screenSize;
    /// Date of manufacture, or model year; type 0 when the EDID gives none.
    KaManufactureYear m_manufactureYear;
    /// The whole buffer the record was made from, extension blocks included.
    const std::vector<uint8_t> m_data;

private:
    friend class KaEdidParser;
    friend class KaDecodedEdid;
    // For the library's decoder and its records: m_data becomes a copy of the
    // size bytes at bytes, the one copy a decode makes. Internal, not exported.
    KA_HIDDEN KaEdid(const uint8_t* bytes, size_t size);
};

#endif // KA_EDID_H
