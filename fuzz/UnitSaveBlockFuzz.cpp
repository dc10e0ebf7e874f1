// Feeds arbitrary bytes, as the unit block of a saved game of any version,
// to a client copy of a unit. A bad block must be refused with a warning,
// never a crash, a hang or an allocation sized by the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "qnr/units/rtsUnit.h"

namespace
{
/// A client copy, as a connection makes it.
class GhostUnit : public RTSUnit
{
public:
    GhostUnit() { mNetFlags |= ClientGhost; }
};

bool startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = startWorld();
    if (!started || size < 1 || size > 4096)
        return 0;
    // The first byte picks the version among those a save file may carry.
    const std::uint32_t version = 202u + data[0] % 20u;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    auto* unit = new GhostUnit;
    if (!unit->addToSim())
    {
        delete unit;
        return 0;
    }
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    (void)unit->loadFromStream(stream, version);
    unit->deleteObject();
    return 0;
}
