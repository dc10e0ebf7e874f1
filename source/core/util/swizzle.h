// Channel reordering of packed pixel data, e.g. RGBA bytes into the BGRA order
// a graphics device expects. One process-wide swizzle exists per order.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

/// Reorders the N channels of each element: output channel k takes input
/// channel map[k]. Only whole elements are touched; trailing bytes that do not
/// fill one stay as they are. Reentrant: works on the caller's memory only.
template <class T, std::size_t N>
class Swizzle
{
public:
    constexpr explicit Swizzle(const std::size_t (&map)[N])
    {
        for (std::size_t k = 0; k < N; ++k)
        {
            assert(map[k] < N && "Swizzle - channel index out of range");
            mMap[k] = map[k] < N ? map[k] : k;
        }
    }
    virtual ~Swizzle() = default;

    /// Reorders the elements of size bytes of memory where they lie.
    virtual void applyInPlace(void* memory, std::size_t size) const { copyTo(memory, memory, size); }

    /// Writes the reordered elements of size bytes of source to destination.
    /// The two may be the same memory.
    virtual void copyTo(void* destination, const void* source, std::size_t size) const
    {
        // Each element goes through a small copy of its own, so reordering in
        // place needs no scratch space however large the image.
        const std::size_t elements = size / (N * sizeof(T));
        T* out = static_cast<T*>(destination);
        const T* in = static_cast<const T*>(source);
        for (std::size_t e = 0; e < elements; ++e, out += N, in += N)
        {
            T element[N];
            std::memcpy(element, in, sizeof(element));
            for (std::size_t k = 0; k < N; ++k)
                out[k] = element[mMap[k]];
        }
    }

    std::size_t getChannel(std::size_t k) const { return mMap[k]; }

protected:
    /// The identity order.
    constexpr Swizzle()
    {
        for (std::size_t k = 0; k < N; ++k)
            mMap[k] = k;
    }

    std::size_t mMap[N] = {};
};

/// Leaves the channel order alone: copying is a plain byte copy and applying
/// in place does nothing.
template <class T, std::size_t N>
class NullSwizzle : public Swizzle<T, N>
{
public:
    constexpr NullSwizzle() = default;

    void applyInPlace(void*, std::size_t) const override {}
    void copyTo(void* destination, const void* source, std::size_t size) const override
    {
        if (size && destination != source)
            std::memmove(destination, source, size);
    }
};

// The process-wide swizzles (maps list the input channel of each output channel).
extern const Swizzle<std::uint8_t, 4> SwizzleBgra; // 2, 1, 0, 3
extern const Swizzle<std::uint8_t, 4> SwizzleArgb; // 3, 0, 1, 2
extern const Swizzle<std::uint8_t, 4> SwizzleRgba; // 0, 1, 2, 3
extern const Swizzle<std::uint8_t, 4> SwizzleAbgr; // 3, 2, 1, 0
extern const Swizzle<std::uint8_t, 3> SwizzleBgr;  // 2, 1, 0
extern const Swizzle<std::uint8_t, 3> SwizzleRgb;  // 0, 1, 2
extern const NullSwizzle<std::uint8_t, 4> SwizzleNull;
