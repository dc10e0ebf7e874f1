// Feeds arbitrary bytes, as a server's ghost updates, to a client copy of
// the combat tile marker. An update must never be read past its end,
// allocate without bound or leave the copy placed at a point that is not a
// number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qv/combat/combatMarker.h"
#include "scene/sceneManager.h"

namespace
{
class GhostMarker : public CombatMarker
{
public:
    GhostMarker() { mNetFlags |= ClientGhost; }
};

struct MarkerWorld
{
    MarkerWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MarkerWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    GhostMarker marker;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    marker.unpackUpdate(nullptr, &stream);
    for (const float value : marker.getTransform().m)
        if (!std::isfinite(value))
            std::abort();
    const Point3F& scale = marker.getScale();
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        std::abort();
    fuzz::reachedReader();
    return 0;
}
