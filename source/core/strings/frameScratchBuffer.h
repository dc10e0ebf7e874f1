// The process-wide stack of temporary memory for short-lived conversions.
// Users save the watermark, allocate above it and restore it when done, so
// space is released in strict last-in, first-out order. Main thread only.
#pragma once

#include <cstdint>

class FrameScratchBuffer
{
public:
    static constexpr std::uint32_t Size = 33554432;

    /// Allocates the block (engine start-up); later calls do nothing. Any use
    /// before start-up creates it too.
    static void init();
    /// Frees the block (engine shutdown).
    static void shutdown();

    /// n bytes at the watermark rounded up to a multiple of 4. A request that
    /// does not fit in the block is a broken invariant: it is reported and the
    /// process ends, since callers cannot handle a missing buffer.
    static void* alloc(std::uint32_t n);
    /// Every script call saves and restores the watermark: both stay inline.
    static std::uint32_t getWatermark() { return smWatermark; }
    /// Restores a watermark saved before allocating.
    static void setWatermark(std::uint32_t saved)
    {
        if (saved > Size)
            reportBadWatermark(saved);
        smWatermark = saved;
    }

private:
    [[noreturn]] static void reportBadWatermark(std::uint32_t saved);
    static std::uint32_t smWatermark;
};

/// Scoped scratch space for count elements of T, released (the saved
/// watermark restored) when the holder goes out of scope.
template <typename T>
class FrameScratchTemp
{
public:
    explicit FrameScratchTemp(std::uint32_t count)
        : mSaved(FrameScratchBuffer::getWatermark()),
          mData(static_cast<T*>(FrameScratchBuffer::alloc(bytesFor(count))))
    {
    }
    ~FrameScratchTemp() { FrameScratchBuffer::setWatermark(mSaved); }
    FrameScratchTemp(const FrameScratchTemp&) = delete;
    FrameScratchTemp& operator=(const FrameScratchTemp&) = delete;

    T* get() const { return mData; }
    operator T*() const { return mData; }

private:
    static std::uint32_t bytesFor(std::uint32_t count)
    {
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
        // Anything this large cannot fit; alloc reports it.
        return bytes > FrameScratchBuffer::Size ? FrameScratchBuffer::Size + 1
                                                : static_cast<std::uint32_t>(bytes);
    }

    std::uint32_t mSaved;
    T* mData;
};
