// The shared storage routine of Vector.
#include "core/util/tVector.h"

#include <cstdio>

bool resizeVectorStorage(std::uint32_t& capacity, std::uint32_t& count, void*& array, std::uint32_t newCount,
                         std::uint32_t elementSize)
{
    if (newCount == 0)
    {
        std::free(array);
        array = nullptr;
        capacity = 0;
        count = 0;
        return true;
    }

    const std::uint64_t blocks = (std::uint64_t(newCount) + VectorBlockSize - 1) / VectorBlockSize;
    const std::uint64_t newCapacity = blocks * VectorBlockSize;
    const std::uint64_t bytes = newCapacity * elementSize;
    void* resized = newCapacity <= UINT32_MAX ? std::realloc(array, bytes) : nullptr;
    if (!resized)
    {
        // The callers have no way to continue with a vector that did not grow.
        std::fprintf(stderr, "resizeVectorStorage - out of memory (%u elements of %u bytes)\n", newCount,
                     elementSize);
        std::abort();
    }
    array = resized;
    capacity = static_cast<std::uint32_t>(newCapacity);
    count = newCount;
    return true;
}
