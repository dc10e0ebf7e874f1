// Whether a fuzz target's inputs get through its set-up to the reader it is
// named after. Every target marks the end of its path with reachedReader();
// the seed run fails when no seed got there, so a set-up that fails first
// (an object that cannot register, a world that does not start) cannot pass
// every input untested.
#pragma once

#include <cstddef>

namespace fuzz
{
/// Inputs that ran the target's whole path in this process.
inline std::size_t& readerRuns()
{
    static std::size_t runs = 0;
    return runs;
}

inline void reachedReader()
{
    ++readerRuns();
}
} // namespace fuzz
