// Reads arbitrary bytes as a level's decal file; a file that reads is
// written back. Damaged input must fail cleanly without allocating beyond
// what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qnr/decal/decalDataFile.h"

namespace
{
struct FuzzSim
{
    FuzzSim()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzSim sim;
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    DecalDataFile file;
    if (file.read(stream))
    {
        MemStream out(4096);
        (void)file.write(out);
    }
    fuzz::reachedReader();
    return 0;
}
