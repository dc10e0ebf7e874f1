// Feeds arbitrary bytes, as a server's ghost updates, to client copies of
// the level objects: the level settings, the mission area, the markers, the
// spawn sphere and the prefab. An update must never be read past its end,
// allocate without bound or leave a copy unusable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/level/levelInfo.h"
#include "qnr/level/missionArea.h"
#include "qnr/shapes/missionMarker.h"
#include "qnr/level/prefab.h"
#include "qnr/shapes/spawnSphere.h"
#include "scene/sceneManager.h"

namespace
{
/// Makes any networked class a client copy.
template <class T>
class ClientCopy : public T
{
public:
    ClientCopy() { this->mNetFlags |= NetObject::ClientGhost; }
};

struct LevelObjectWorld
{
    LevelObjectWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
};

void unpack(NetObject& object, std::vector<std::uint8_t>& bytes)
{
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    object.unpackUpdate(nullptr, &stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LevelObjectWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);

    ClientCopy<LevelInfo> info;
    unpack(info, bytes);
    info.applyToScene();
    if (!(info.nearClip > 0.0f))
        std::abort();

    ClientCopy<MissionArea> area;
    unpack(area, bytes);

    ClientCopy<MissionMarker> marker;
    unpack(marker, bytes);
    ClientCopy<WayPoint> point;
    unpack(point, bytes);
    ClientCopy<CameraBookmark> bookmark;
    unpack(bookmark, bytes);
    ClientCopy<SpawnSphere> sphere;
    unpack(sphere, bytes);

    ClientCopy<Prefab> prefab;
    unpack(prefab, bytes);
    const Box3F& box = prefab.getObjBox();
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (!std::isfinite(box.minExtents[i]) || !std::isfinite(box.maxExtents[i]))
            std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
