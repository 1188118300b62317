// KaDecodedEdid.h - the records the library makes: a KaEdid that also keeps
// the facts of its extension blocks, gathered from its bytes on first use, so
// that the extension functions do not walk the blocks on every call.
#ifndef KA_DECODED_EDID_H
#define KA_DECODED_EDID_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "KaEdid.h"
#include "edid/EdidExtensionFacts.h"

// Its layout is the library's own: callers see a KaEdid, whose layout is
// unchanged; the facts sit after it in the same allocation.
class KA_HIDDEN KaDecodedEdid final : public KaEdid {
public:
    KaDecodedEdid(const uint8_t* bytes, size_t size);
    explicit KaDecodedEdid(const std::vector<uint8_t>& bytes);
    ~KaDecodedEdid() override;

    KaDecodedEdid(const KaDecodedEdid&) = delete;
    KaDecodedEdid& operator=(const KaDecodedEdid&) = delete;

    // The facts of the record's bytes; null while another thread gathers them
    // (the caller then reads the bytes itself) and for buffers too large for
    // facts. Safe on any number of threads at once: the thread that first
    // claims the facts gathers them, and publishes them when complete.
    const edid_extensions::ExtensionFacts* extensionFacts() const
    {
        if (m_factsState.load(std::memory_order_acquire) == kFactsGathered) {
            return &m_facts;
        }
        return gatherFacts();
    }

private:
    // The facts once gathered by this thread; null when another claimed them first.
    const edid_extensions::ExtensionFacts* gatherFacts() const;

    enum : uint8_t { kFactsNotGathered, kFactsBeingGathered, kFactsGathered };
    mutable std::atomic<uint8_t> m_factsState;
    mutable edid_extensions::ExtensionFacts m_facts;
};

// The kept facts of a record the library made; null for a null handle, a
// record made otherwise (a caller's own KaEdid) and when extensionFacts() is.
// The type test compares the type_info objects themselves: the library has
// exactly one for its own class, and where a platform's RTTI might give a
// second, the answer is only null, never wrong.
inline const edid_extensions::ExtensionFacts* extensionFactsOf(const KaEdid* edid)
{
    if (edid == nullptr || &typeid(*edid) != &typeid(KaDecodedEdid)) {
        return nullptr;
    }
    return static_cast<const KaDecodedEdid*>(edid)->extensionFacts();
}

#endif // KA_DECODED_EDID_H
