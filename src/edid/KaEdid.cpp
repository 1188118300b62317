// The EDID record: construction, cloning and the maker test.
#include "KaEdid.h"

#include <memory>

#include "KaEdidParser.h"
#include "edid/KaDecodedEdid.h"

// The zero values are written out rather than taken from KaSizeZero() and
// KaScreenSizeZero(), which are exported and so reached through the PLT.
KaEdid::KaEdid(const std::vector<uint8_t>& bytes)
    : m_manufacturerId(0), m_productId(0), m_serialId(0), m_preferredResolution{0, 0},
      m_chromaticity(), m_screenSize{0.0, 0.0}, m_manufactureYear(), m_data(bytes)
{
}

KaEdid::KaEdid(const uint8_t* bytes, size_t size)
    : m_manufacturerId(0), m_productId(0), m_serialId(0), m_preferredResolution{0, 0},
      m_chromaticity(), m_screenSize{0.0, 0.0}, m_manufactureYear(), m_data(bytes, bytes + size)
{
}

KaEdid::~KaEdid() = default;

KaEdid* KaEdid::NewEdidFromBytes(const std::vector<uint8_t>& bytes)
{
    // What a parser's parseEdidData does; the parser has no state to make.
    return KaEdidParser::decode_bytes(bytes.data(), bytes.size());
}

KaEdid* KaEdid::clone() const
{
    // Held by a unique_ptr until complete, so a failed string copy leaks nothing.
    // A record of the library's own kind, which keeps its extension facts.
    std::unique_ptr<KaEdid> copy(new KaDecodedEdid(m_data));
    copy->m_manufacturerId = m_manufacturerId;
    copy->m_productId = m_productId;
    copy->m_serialId = m_serialId;
    copy->m_manufacturer = m_manufacturer;
    copy->m_product = m_product;
    copy->m_serial = m_serial;
    copy->m_preferredResolution = m_preferredResolution;
    copy->m_chromaticity = m_chromaticity;
    copy->m_screenSize = m_screenSize;
    copy->m_manufactureYear = m_manufactureYear;
    return copy.release();
}

bool KaEdid::isZelvoMonitor() const
{
    static const char* const kMakerCodes[] = {"QVA", "QVB", "QVC", "QVD"};
    if (m_manufacturer.size() != 3) {
        return false;
    }
    for (const char* code : kMakerCodes) {
        if (m_manufacturer.compare(code) == 0) {
            return true;
        }
    }
    return false;
}
