// PointerSet.h - a set of object addresses kept in one flat table, for the
// registry of live objects: every CF object made and freed goes in and out of
// it, and every call that takes an object asks it, so it must be cheap. Open
// addressing with linear probing; an erase shifts the entries after it back,
// so there are no tombstones, and it never allocates.
#ifndef MACSIM_POINTER_SET_H
#define MACSIM_POINTER_SET_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace macsim {
namespace detail {

template <class T> class PointerSet {
public:
    // Adds p (not null); false when it was there. May throw std::bad_alloc
    // when the table grows, and then leaves the set as it was.
    bool insert(T* p)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        size_t i = home(p);
        while (m_slots[i] != nullptr) {
            if (m_slots[i] == p)
                return false;
            i = (i + 1) & mask();
        }
        m_slots[i] = p;
        ++m_size;
        return true;
    }

    // Removes p; false when it was not there.
    bool erase(T* p) noexcept
    {
        if (m_size == 0)
            return false;
        size_t i = home(p);
        while (m_slots[i] != p) {
            if (m_slots[i] == nullptr)
                return false;
            i = (i + 1) & mask();
        }
        // Each later entry of the run moves into the hole when the hole lies
        // between its home slot and where it is, so every lookup still finds it.
        size_t hole = i;
        for (size_t j = (i + 1) & mask(); m_slots[j] != nullptr; j = (j + 1) & mask()) {
            const size_t h = home(m_slots[j]);
            const bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
            if (movable) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = nullptr;
        --m_size;
        return true;
    }

    size_t count(T* p) const noexcept
    {
        if (m_size == 0)
            return 0;
        for (size_t i = home(p); m_slots[i] != nullptr; i = (i + 1) & mask())
            if (m_slots[i] == p)
                return 1;
        return 0;
    }

    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }

    void clear() noexcept
    {
        for (T*& slot : m_slots)
            slot = nullptr;
        m_size = 0;
    }

    // Calls f(p) for every member, in no particular order; f must not change the set.
    template <class F> void forEach(F f) const
    {
        for (T* slot : m_slots)
            if (slot != nullptr)
                f(slot);
    }

private:
    std::vector<T*> m_slots;
    size_t m_size = 0;

    size_t mask() const noexcept { return m_slots.size() - 1; }

    size_t home(T* p) const noexcept
    {
        // Objects are at least 16 bytes apart: the low bits say nothing.
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) >> 4;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 17) & mask();
    }

    void grow()
    {
        std::vector<T*> old(m_slots.empty() ? 64 : m_slots.size() * 2, nullptr);
        old.swap(m_slots);
        m_size = 0;
        for (T* p : old)
            if (p != nullptr) {
                size_t i = home(p);
                while (m_slots[i] != nullptr)
                    i = (i + 1) & mask();
                m_slots[i] = p;
                ++m_size;
            }
    }
};

} // namespace detail
} // namespace macsim

#endif
