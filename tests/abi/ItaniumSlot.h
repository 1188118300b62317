// ItaniumSlot.h - reads the vtable slot out of a pointer to a virtual member
// function. On the x86 Itanium C++ ABI such a pointer holds 1 + the byte
// offset of its slot; the destructor takes slots 0 and 1 (complete, deleting).
#ifndef KA_TEST_ITANIUM_SLOT_H
#define KA_TEST_ITANIUM_SLOT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ka_test {

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kItaniumVirtualBitInPointer = true;
#else
// ARM's variant of the ABI keeps the virtual flag in the adjustment word.
constexpr bool kItaniumVirtualBitInPointer = false;
#endif

// The slot a pointer to a virtual member function names, or -1 when it does
// not name a virtual function.
template <typename MemberFunction> long slotOf(MemberFunction function)
{
    struct Raw {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(function) == sizeof(raw), "not an Itanium member function pointer");
    std::memcpy(&raw, &function, sizeof raw);
    if ((raw.pointer & 1) == 0) {
        return -1;
    }
    return static_cast<long>((raw.pointer - 1) / sizeof(void*));
}

} // namespace ka_test

#endif // KA_TEST_ITANIUM_SLOT_H
