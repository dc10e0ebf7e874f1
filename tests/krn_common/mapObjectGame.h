// A small game for the tests of the map objects: the game systems, a 10 x 10
// map, a shape with hit boxes, sight nodes and "open", "close" and "start"
// sequences, what an object draws for the editor, and an in-process client
// and server pair (with their process lists) whose ghosts the tests look
// at. Everything made is deleted with the game.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "krn_common/gameMap.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeWorld.h"
#include "qv/gameSystems.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace test
{
/// Keeps the object instances (of one type) a frame submits.
class ObjectInstanceBin : public RenderBinManager
{
public:
    explicit ObjectInstanceBin(const RenderInstType& type = RenderPassManager::RIT_Object)
        : RenderBinManager(type, 1.0f, 1.0f)
    {
    }
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<DelegateRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<DelegateRenderInst*> kept;
};

/// What the object draws of its own in one frame with the world editor open
/// or not: the draws of each object instance it submits, in order.
inline std::vector<std::vector<GFXRecordingDevice::Draw>> editorDrawing(SceneObject& object, bool editing)
{
    GFXRecordingDevice device;
    SceneManager scene(false);
    auto* pass = new RenderPassManager; // owns its bins
    auto* objects = new ObjectInstanceBin;
    pass->addManager(objects);
    const bool wasEditing = gEditingMission;
    gEditingMission = editing;
    SceneRenderState state(&scene, SPT_Diffuse, cameraOnYAxis(-5.0f), pass);
    object.prepareRender(&state);
    std::vector<std::vector<GFXRecordingDevice::Draw>> drawn;
    for (DelegateRenderInst* inst : objects->kept)
    {
        device.draws.clear();
        inst->renderDelegate(inst, &state, nullptr);
        drawn.push_back(device.draws);
    }
    gEditingMission = wasEditing;
    delete pass;
    return drawn;
}

/// A vertex of a position-and-colour draw: the colour bytes in the device's
/// order.
struct DrawnVertex
{
    Point3F position;
    std::uint8_t color[4];
};

/// The vertices the draw used, read from its vertex bytes.
inline std::vector<DrawnVertex> drawnVertices(const GFXRecordingDevice::Draw& draw)
{
    std::uint32_t count = 0;
    switch (draw.type)
    {
    case GFXTriangleList:
        count = 3 * draw.primitiveCount;
        break;
    case GFXTriangleStrip:
    case GFXTriangleFan:
        count = draw.primitiveCount + 2;
        break;
    case GFXLineList:
        count = 2 * draw.primitiveCount;
        break;
    default:
        count = draw.primitiveCount + 1;
        break;
    }
    std::vector<DrawnVertex> vertices;
    for (std::uint32_t i = draw.startVertex; i < draw.startVertex + count; ++i)
    {
        const std::size_t at = std::size_t(i) * draw.vertexSize;
        if (draw.vertexSize < 16 || at + 16 > draw.bytes.size())
            break;
        DrawnVertex vertex;
        std::memcpy(&vertex.position, &draw.bytes[at], 12);
        std::memcpy(vertex.color, &draw.bytes[at + 12], 4);
        vertices.push_back(vertex);
    }
    return vertices;
}

/// The sample shape with meshes "HBa" and "HBc", nodes "los_doorA" at the
/// origin, "los_doorB" at (0, 0, 2) and "los_doorC" at (5, 0, 0), and the
/// sequences "open", "close", "start" and "ambient" of 0.75 s that do not
/// loop.
inline std::string mapObjectShapeBytes()
{
    std::unique_ptr<TSShape> shape = makeSampleShape();
    shape->names[0] = "los_doorA";
    shape->names[1] = "los_doorB";
    shape->names[2] = "HBa";
    shape->names[3] = "HBc";
    shape->names[10] = "los_doorC";
    for (const char* name : {"open", "close", "start", "ambient"})
    {
        TSShape::Sequence sequence = shape->sequences[0];
        sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
        sequence.duration = 0.75f;
        sequence.flags &= ~TSShape::Cyclic;
        shape->names.push_back(String(name));
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

class MapObjectGame : public ::testing::Test
{
protected:
    explicit MapObjectGame(const char* folder) : mFolder(folder)
    {
        NetConnection::setLastErrorText("%s", "");
        mFolder.write("mapobject.dts", mapObjectShapeBytes());
        gGameMap->Create(10, 10, 1);
        gGameMap->fillPassable(0, true);
    }
    ~MapObjectGame() override
    {
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
        gGameMap->Destroy();
        gGameMap->setPassabilityTestingMode(0);
        NetConnection::setLastErrorText("%s", "");
    }

    /// A registered, preloaded datablock of the test shape (or of no shape).
    template <class T>
    T* datablock(const char* name, bool withShape = true)
    {
        auto* data = new T();
        data->assignName(name);
        if (withShape)
            data->shapeName = StringTable::get().insert(mFolder.path("mapobject.dts").c_str());
        // A datablock id, so that the ghosts find it by its id.
        EXPECT_TRUE(data->assignId() && data->addToSim());
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        mMade.emplace_back(data);
        return data;
    }

    /// A server object with the datablock at the world point, its fields
    /// set before it is added.
    template <class T>
    T* place(const char* name, GameBaseData* data, const Point3F& position,
             const std::vector<std::pair<const char*, const char*>>& fields = {})
    {
        auto* object = new T();
        for (const auto& [field, value] : fields)
            object->setDataField(StringTable::get().insert(field), nullptr, value);
        EXPECT_TRUE(object->setDataBlock(data));
        MatrixF transform(true);
        transform.setPosition(position);
        object->setTransform(transform);
        EXPECT_TRUE(object->addToSim(name));
        mMade.emplace_back(object);
        return object;
    }

    /// Connects a local client and lets the first updates arrive.
    void connect()
    {
        ASSERT_TRUE(mPair.connect());
        mPair.server->activateGhosting();
        pump(8);
    }

    /// Steps of 32 ms: server ticks, packets both ways, client ticks.
    void pump(std::int32_t rounds) { mPair.step(rounds); }

    template <class T>
    T* ghostOf(T* object)
    {
        return mPair.ghostOf<T>(object, 1);
    }

    static std::string eval(const std::string& expression)
    {
        return Con::evaluateText(("return " + expression + ";").c_str()).getText();
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    SceneManagers mScenes;
    CGameSystems mSystems;
    MountedFolder mFolder;
    std::vector<SimObjectPtr<SimObject>> mMade;
    GamePair mPair;
};
} // namespace test
