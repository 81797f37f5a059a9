/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail.
 * FailNth arms a size and a countdown; each form of new goes through allocate, which asks refuse
 * first. The state is shared by all threads, hence the atomics.
 */
#include "testsupport/failingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> armedSize{0};
std::atomic<int> countdown{0};
std::atomic<bool> refused{false};
std::atomic<bool> nothrowOnly{false};

bool refuse(std::size_t size, bool nothrow)
{
    // Requests of another size, or throwing ones when only nothrow counts, pass without using up
    // the countdown.
    if (countdown.load(std::memory_order_relaxed) <= 0 || size != armedSize.load(std::memory_order_relaxed) ||
        (nothrowOnly && !nothrow))
        return false;
    // fetch_sub returns the value before the decrement. With nth 3, matching requests see 3, 2 and
    // 1, and only the one that sees 1 is refused. If threads race past the check above, still only
    // one of them sees 1.
    if (countdown.fetch_sub(1) != 1)
        return false;
    refused = true;
    return true;
}

void* allocate(std::size_t size, std::size_t alignment, bool nothrow = true) noexcept
{
    if (refuse(size, nothrow))
        return nullptr;
    // operator new must not return null for a size of 0, but malloc(0) may. The change comes after
    // refuse, which therefore sees the size as requested.
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // posix_memalign needs a power of two that is a multiple of sizeof(void*); alignments that
    // reach this point are larger than max_align_t's.
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

// Passes nothrow as false, so a test armed with onlyNothrow leaves these requests alone. A refusal
// and real exhaustion both end in bad_alloc.
void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* p = allocate(size, alignment, false);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

namespace failingnew {

void FailNth(std::size_t size, int nth, bool onlyNothrow)
{
    refused = false;
    nothrowOnly = onlyNothrow;
    armedSize = size;
    // Set last, because a positive countdown is what arms refuse; the size and mode must be in
    // place by then.
    countdown = nth;
}

// Leaves `refused` as it is, so Refused() can still be asked afterwards, until the next FailNth.
void Disarm() { countdown = 0; }

bool Refused() { return refused; }

}  // namespace failingnew

constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t n) { return allocateOrThrow(n, kPlain); }
void* operator new[](std::size_t n) { return allocateOrThrow(n, kPlain); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}

// Memory from malloc and from posix_memalign is both released with free, so every form of delete
// can ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
