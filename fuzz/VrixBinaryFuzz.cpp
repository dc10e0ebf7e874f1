// Arbitrary bytes read as a Vrix binary file from a memory volume: header,
// plain and inflated record bodies, counts, lengths, nesting and references.
#include "fuzzReach.h"
#include "vrixFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    VrixFuzz::readAs("input.vrixbin", data, size);
    fuzz::reachedReader();
    return 0;
}
