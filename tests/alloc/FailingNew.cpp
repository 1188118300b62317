// FailingNew.cpp - the replaced allocation functions (see FailingNew.h).
#include "FailingNew.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace alloc_failure {
namespace {

// Counts allocations while armed and makes a chosen one fail. The operators below pass through
// `allocateOrThrow` or `allocateOrNull`, which ask `shouldFail` first and only then take memory
// from `allocate`. `shouldFail` walks the call stack and compares each frame with the code ranges
// that `collectMacsim` recorded, so the ranges must be located before `g_armed` is set; `arm`
// keeps that order. Memory goes back through `release`, which keeps `g_live` in step whether armed
// or not.
struct Range {
    uintptr_t begin;
    uintptr_t end;
};

constexpr int kMaxRanges = 16;
Range g_macsim[kMaxRanges];
int g_macsimCount = 0;
bool g_located = false;

std::atomic<bool> g_armed{false};
std::atomic<long> g_counted{0};
std::atomic<long> g_failAt{0};
std::atomic<bool> g_fired{false};
std::atomic<long> g_live{0};
// Set while this thread is inside `shouldFail`, so an allocation made by the stack walk or the
// trace is neither counted nor able to recurse. Being per thread, it leaves other threads'
// allocations counted meanwhile.
thread_local bool t_inside = false;

int collectMacsim(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libmacsim") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && g_macsimCount < kMaxRanges; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        // Only executable segments matter, since the addresses compared later are instruction
        // pointers. `p_vaddr` is relative to the load address, hence the sum with `dlpi_addr`.
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
            const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
            g_macsim[g_macsimCount++] = Range{begin, begin + header.p_memsz};
        }
    }
    // Zero keeps `dl_iterate_phdr` going through the remaining loaded objects; a nonzero value
    // would end the walk.
    return 0;
}

bool inMacsim(uintptr_t pc)
{
    for (int i = 0; i < g_macsimCount; ++i)
        if (pc >= g_macsim[i].begin && pc < g_macsim[i].end)
            return true;
    return false;
}

_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* found)
{
    if (inMacsim(static_cast<uintptr_t>(_Unwind_GetIP(context)))) {
        *static_cast<bool*>(found) = true;
        // One matching frame settles the answer, so any code other than `_URC_NO_REASON` serves to
        // stop the unwinder early.
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

bool calledFromMacsim()
{
    bool found = false;
    _Unwind_Backtrace(visitFrame, &found);
    return found;
}

// Whether this allocation is the one chosen to fail.
bool shouldFail()
{
    // The disarmed case returns before the stack walk, which is far too slow to run on every
    // allocation.
    if (!g_armed.load(std::memory_order_relaxed) || t_inside)
        return false;
    t_inside = true;
    bool fail = false;
    if (!calledFromMacsim()) {
        const long n = ++g_counted;
        // With `arm(3)`, the counted allocations numbered 1 and 2 succeed, 3 fails and 4 succeeds
        // again. The count starts at 1 here, so `arm(0)` matches nothing.
        if (n == g_failAt.load()) {
            g_fired = true;
            fail = true;
            // KA_ALLOC_TRACE=1 prints the stack of every allocation made to fail.
            static const bool trace = std::getenv("KA_ALLOC_TRACE") != nullptr;
            if (trace) {
                void* frames[48];
                const int depth = backtrace(frames, 48);
                dprintf(STDERR_FILENO, "-- allocation %ld fails here:\n", n);
                backtrace_symbols_fd(frames, depth, STDERR_FILENO);
            }
        }
    }
    t_inside = false;
    return fail;
}

void* allocate(std::size_t size, std::size_t alignment)
{
    // `malloc(0)` may return null, which would be taken for a failure, while operator new must
    // give a non-null pointer for size zero.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        // `posix_memalign` reports failure by its return value and need not set `p`, so `p` is
        // made null explicitly.
        if (posix_memalign(&p, alignment, size) != 0)
            p = nullptr;
    } else {
        p = std::malloc(size);
    }
    // Failed requests leave the live count alone, matching `release`, which ignores null.
    if (p)
        ++g_live;
    return p;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (shouldFail())
        throw std::bad_alloc();
    void* p = allocate(size, alignment);
    // A real shortage of memory throws as well, but leaves `g_fired` unchanged.
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    if (shouldFail())
        return nullptr;
    return allocate(size, alignment);
}

void release(void* p) noexcept
{
    if (p) {
        --g_live;
        std::free(p);
    }
}

} // namespace

void arm(long failAt)
{
    if (!g_located) {
        dl_iterate_phdr(collectMacsim, nullptr);
        g_located = true;
    }
    // The count, flag and target are reset before `g_armed` is raised, so the new sweep step
    // doesn't start with values from the previous one.
    g_counted = 0;
    g_fired = false;
    g_failAt = failAt;
    g_armed = true;
}

long disarm()
{
    // The count and the fired flag survive disarming and can be read until the next `arm`.
    g_armed = false;
    return g_counted.load();
}

bool fired()
{
    return g_fired.load();
}

long liveBlocks()
{
    return g_live.load();
}

bool macsimLocated()
{
    if (!g_located) {
        dl_iterate_phdr(collectMacsim, nullptr);
        g_located = true;
    }
    // With no range recorded, `inMacsim` is false for every address and macsim's own allocations
    // would be counted too.
    return g_macsimCount > 0;
}

} // namespace alloc_failure

using alloc_failure::allocateOrNull;
using alloc_failure::allocateOrThrow;
using alloc_failure::release;

namespace {
constexpr std::size_t kDefault = alignof(std::max_align_t);
}

void* operator new(std::size_t size)
{
    return allocateOrThrow(size, kDefault);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size, kDefault);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(a));
}

// Every delete form ends in `release`: memory from both `malloc` and `posix_memalign` is returned
// with `free`, so size and alignment arguments can be ignored.
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
// The nothrow forms are called when a constructor throws inside a `new (std::nothrow)` expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
