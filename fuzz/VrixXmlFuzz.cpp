// Arbitrary bytes read as a Vrix XML file from a memory volume: the XML
// loader, object and custom elements, references and child rules.
#include "fuzzReach.h"
#include "vrixFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    VrixFuzz::readAs("input.vrix", data, size);
    fuzz::reachedReader();
    return 0;
}
