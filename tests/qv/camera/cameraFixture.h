// The world the camera tests run in: the script engine, both scenes, the
// game's managers with a flat map, a local connection pair with ghosting on,
// and static boxes the cameras collide with.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/camera/cameraKRN.h"
#include "qv/camera/rtsCamera.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneTestSupport.h"
#include "scene/simPath.h"

namespace camtest
{
/// A static box in its side's scene (server unless made a ghost).
class CameraBox : public test::BoxSceneObject
{
    using Parent = test::BoxSceneObject;

public:
    explicit CameraBox(bool client) { mNetFlags |= client ? ClientGhost : 0u; }
    bool onAdd() override
    {
        if (!Parent::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        Parent::onRemove();
    }
};

/// A unit registered without a body to load. It stands for the client's
/// unit, so it is never ghosted: a ghost without a datablock would end the
/// connection.
class TrackedUnit : public RTSUnit
{
public:
    TrackedUnit() { mNetFlags &= ~static_cast<std::uint32_t>(Ghostable | ScopeAlways); }
    bool onAdd() override { return SceneObject::onAdd(); }
};

class CameraWorld
{
public:
    explicit CameraWorld(std::int32_t width = 64, std::int32_t height = 48)
    {
        gGameMap->setGridSize(width, height, 1);
        gGameMap->updateMidFloorHeights();
        connected = pair.connect();
        if (connected)
            pair.server->activateGhosting();
    }

    /// The client's copy of a server object after a few steps.
    template <class T>
    T* ghostOf(NetObject* object)
    {
        // Scope-always objects made while ghosting runs join by hand: the
        // pair's server connection is in no client group.
        pair.server->markInScope(object);
        return pair.ghostOf<T>(object, 6);
    }
    ~CameraWorld()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (it->getPointer())
                (*it)->deleteObject();
        gEditingMission = false;
        CGC::get()->mCharacters.clear();
        CGC::get()->mControlledCharId = -1;
        CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    }
    CameraWorld(const CameraWorld&) = delete;
    CameraWorld& operator=(const CameraWorld&) = delete;

    template <class Data>
    Data* data()
    {
        auto* made = new Data();
        // Ghosts name their datablock by an id of the datablock range.
        if (!made->addToSim(nextBlockId++))
            return nullptr;
        owned.emplace_back(made);
        return made;
    }

    /// A server camera at the position, in scope of the client.
    template <class Camera>
    Camera* serverCamera(GameBaseData* dataBlock, const Point3F& position)
    {
        auto* camera = new Camera();
        MatrixF at(true);
        at.setPosition(position);
        camera->setTransform(at);
        if (!camera->setDataBlock(dataBlock) || !camera->addToSim())
        {
            delete camera;
            return nullptr;
        }
        camera->setScopeAlways();
        owned.emplace_back(camera);
        return camera;
    }

    /// The box, of static-shape type, centred at the position.
    CameraBox* box(const Point3F& centre, const Point3F& halfSize, bool client)
    {
        auto* made = new CameraBox(client);
        made->place(Box3F(-halfSize, halfSize), centre, StaticShapeObjectType);
        if (!made->addToSim())
        {
            delete made;
            return nullptr;
        }
        owned.emplace_back(made);
        return made;
    }

    /// A living character of the controller's list with a registered client
    /// unit standing on the tile.
    CCharacter& character(std::int32_t id, std::int32_t x, std::int32_t y)
    {
        characters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *characters.back();
        made.setID(id);
        made.setHP(10);
        made.setGridPosRaw(TilePos{x, y, 0});
        auto* unit = new TrackedUnit();
        MatrixF at(true);
        at.setPosition(gGameMap->tileToWorld2D(x, y));
        unit->setTransform(at);
        if (unit->addToSim())
            owned.emplace_back(unit);
        else
            delete unit;
        made.setClientUnit(unit);
        CGC::get()->mCharacters.push_back(&made);
        return made;
    }

    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    CGameSystems systems;
    test::GamePair pair;
    bool connected = false;
    std::vector<SimObjectPtr<SimObject>> owned;
    std::vector<std::unique_ptr<CCharacter>> characters;
    SimObjectId nextBlockId = 300;
};

inline Move forwardMove(float y)
{
    Move move;
    move.y = y;
    return move;
}
} // namespace camtest
