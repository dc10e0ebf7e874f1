// Reads arbitrary bytes as a saved full movement path, then appends the
// result to a record of its own and saves both. A damaged record must be
// refused without allocating beyond what the bytes hold, and whatever a
// load leaves behind must append and save without reading outside a list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qv/fullMapPath.h"

namespace
{
struct FullPathFuzzEngine
{
    FullPathFuzzEngine()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FullPathFuzzEngine engine;
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    FullMapPath path;
    (void)path.loadFromStream(stream, 221);
    FullMapPath joined;
    joined.addStraight({0, 0}, {{1, 1}});
    joined += path;
    joined += joined;
    MemStream out(64);
    (void)joined.saveToStream(out);
    (void)path.saveToStream(out);
    fuzz::reachedReader();
    return 0;
}
