// Counts every heap allocation of a benchmark program: malloc and its
// relatives are replaced in the program (glibc lets an executable define
// them) and forward to the C library's own, and operator new goes through
// malloc. So allocations the engine makes through its object pools and the C
// runtime count as well as those of operator new. Include it from exactly one
// file of a benchmark program: it defines the replaced functions.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// GCC sees the replaced operators inlined into each other and takes malloc
// and free behind them for a mismatched pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
constinit std::atomic<std::uint64_t> gAllocations{0};
} // namespace

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* memory);

    void* malloc(std::size_t size)
    {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_calloc(count, size);
    }

    void* realloc(void* memory, std::size_t size)
    {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_realloc(memory, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        return memalign(alignment, size);
    }

    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        void* memory = memalign(alignment, size);
        if (!memory)
            return ENOMEM;
        *out = memory;
        return 0;
    }

    void free(void* memory)
    {
        __libc_free(memory);
    }
}

void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
