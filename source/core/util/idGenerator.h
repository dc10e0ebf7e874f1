// Hands out small integer ids from a fixed range and takes them back, so that
// an id given back is the next one handed out again.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"

class IdGenerator
{
public:
    IdGenerator(std::uint32_t base, std::uint32_t count) : mBase(base), mLimit(count), mNextId(base) {}

    /// The most recently returned id when there is one, else the next unused
    /// id; 0 when the whole range is in use.
    std::uint32_t alloc();
    /// Takes an id back; an id just below the unused range shrinks the range
    /// instead of being listed.
    void free(std::uint32_t id);

    std::uint32_t getNextId() const { return mNextId; }
    std::uint32_t returnedCount() const { return mReturned.size(); }

private:
    /// Drops returned ids that sit right below the unused range into it.
    void reclaim();

    std::uint32_t mBase;
    std::uint32_t mLimit;
    std::uint32_t mNextId;
    Vector<std::uint32_t> mReturned;
};
