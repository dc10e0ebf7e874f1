// The world the camera tests run in: the script engine, both scenes, the
// game's managers with a flat map, a local connection pair with ghosting on,
// and static boxes the cameras collide with.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/camera/cameraKRN.h"
#include "qv/camera/rtsCamera.h"
#include "qv/gameSystems.h"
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

    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    CGameSystems systems;
    test::GamePair pair;
    bool connected = false;
    std::vector<SimObjectPtr<SimObject>> owned;
    SimObjectId nextBlockId = 300;
};

inline Move forwardMove(float y)
{
    Move move;
    move.y = y;
    return move;
}
} // namespace camtest
