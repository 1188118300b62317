// KaDecodedEdid: the library's records, and the facts of their extension
// blocks gathered once, on first use, by whichever thread asks first.
#include "edid/KaDecodedEdid.h"

using edid_extensions::ExtensionFacts;

// The facts are written only by the thread that claims them, before it
// publishes them; until then nothing reads them.
KaDecodedEdid::KaDecodedEdid(const uint8_t* bytes, size_t size)
    : KaEdid(bytes, size), m_factsState(kFactsNotGathered)
{
}

KaDecodedEdid::KaDecodedEdid(const std::vector<uint8_t>& bytes)
    : KaEdid(bytes), m_factsState(kFactsNotGathered)
{
}

KaDecodedEdid::~KaDecodedEdid() = default;

const ExtensionFacts* KaDecodedEdid::gatherFacts() const
{
    uint8_t state = kFactsNotGathered;
    if (m_data.size() > edid_extensions::kMaxFactsBufferSize ||
        !m_factsState.compare_exchange_strong(state, kFactsBeingGathered,
                                              std::memory_order_acquire)) {
        return state == kFactsGathered ? &m_facts : nullptr;
    }
    edid_extensions::gatherExtensionFacts(m_data.data(), m_data.size(), m_facts);
    m_factsState.store(kFactsGathered, std::memory_order_release);
    return &m_facts;
}
