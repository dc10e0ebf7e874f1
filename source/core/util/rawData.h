// The byte block that signals and journaled calls pass around. A block that
// owns its bytes frees them; a copy only borrows them, so a receiver that
// keeps the bytes beyond the call copies them itself.
#pragma once

#include <cstdint>
#include <new>

struct RawData
{
    char* data = nullptr;
    std::uint32_t size = 0;
    bool ownMemory = false;

    RawData() = default;
    RawData(char* bytes, std::uint32_t byteCount, bool owns = false)
        : data(bytes), size(byteCount), ownMemory(owns)
    {
    }
    RawData(const RawData& other) : data(other.data), size(other.size), ownMemory(false) {}
    RawData& operator=(const RawData& other)
    {
        if (this != &other)
        {
            reset();
            data = other.data;
            size = other.size;
        }
        return *this;
    }
    ~RawData() { reset(); }

    /// Frees owned bytes and leaves the block empty.
    void reset()
    {
        if (ownMemory)
            delete[] data;
        data = nullptr;
        size = 0;
        ownMemory = false;
    }

    /// Replaces the contents by byteCount new owned bytes (not cleared).
    /// False, and an empty block, when the memory is not available.
    [[nodiscard]] bool alloc(std::uint32_t byteCount)
    {
        reset();
        data = new (std::nothrow) char[byteCount];
        if (!data)
            return false;
        size = byteCount;
        ownMemory = true;
        return true;
    }
};
