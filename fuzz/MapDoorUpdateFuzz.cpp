// Feeds arbitrary bytes, as a server's ghost updates, to client copies of a
// door, the game's lockable door, a character marker and a grid marker, on
// a game map that exists. An update must never be read past its end, make a
// tile of the map be written outside it, run a command, or leave a copy
// placed at a point that is not a number; nor may it reach an assertion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzAsserts.h"
#include "fuzzReach.h"
#include "krn_common/charMarker.h"
#include "krn_common/gameMap.h"
#include "krn_common/gridMarker.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapDoorQel.h"
#include "qv/gameSystems.h"
#include "scene/sceneManager.h"

namespace
{
template <class T>
class Ghost : public T
{
public:
    Ghost() { this->mNetFlags |= NetObject::ClientGhost; }
};

struct DoorWorld
{
    DoorWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        fuzz::failOnAssertions();
        systems = new CGameSystems();
        gGameMap->Create(16, 16, 2);
        Con::setVariableText("$fuzzRan", "0");
    }
    CGameSystems* systems = nullptr;
};

bool finite(const SceneObject& object)
{
    for (const float value : object.getTransform().m)
        if (!std::isfinite(value))
            return false;
    const Point3F& scale = object.getScale();
    return std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z);
}

template <class T>
void unpackInto(T& object, std::vector<std::uint8_t> bytes)
{
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    object.unpackUpdate(nullptr, &stream);
    if (!finite(object))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DoorWorld world;
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        Ghost<MapDoor> door;
        unpackInto(door, bytes);
        Ghost<MapDoorQel> qel;
        unpackInto(qel, bytes);
        if (qel.mLockMetal < LockMetalBronze || qel.mLockMetal > LockMetalMeteor)
            std::abort();
        Ghost<CharMarker> marker;
        unpackInto(marker, bytes);
        Ghost<GridMarker> grid;
        unpackInto(grid, bytes);
    }
    // No received command may run: the copies have no server copy here.
    if (Con::getVariableInt("$fuzzRan", 0) != 0)
        std::abort();
    gGameMap->clearAllOccupants();
    fuzz::reachedReader();
    return 0;
}
