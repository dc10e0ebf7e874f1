// What the scene lighting tests share: a client scene with the basic light
// manager active, a connection to the server, lights placed in the scene and
// small flat terrains whose files live in a mounted scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "gfx/gfxShader.h"
#include "lighting/basic/basicLightManager.h"
#include "lighting/common/sceneLighting.h"
#include "lighting/iSceneLight.h"
#include "qnr/gamebase/gameConnection.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "terrain/terrData.h"

namespace test
{
/// The recording device with pixel shaders of a chosen version on an
/// adapter of a chosen kind, as the light managers ask.
class LightingDevice : public GFXRecordingDevice
{
public:
    float getPixelShaderVersion() const override { return pixelShaderVersion; }
    GFXAdapterType adapterType() override { return adapter; }
    float pixelShaderVersion = 3.0f;
    GFXAdapterType adapter = Direct3D9;
};

/// Whether shaders compiled now see the global macro.
inline bool hasGlobalMacro(const char* name)
{
    for (const ShaderMacro& macro : GFXShader::getGlobalMacros())
        if (macro.name == name)
            return true;
    return false;
}

/// A light object carrying one light.
class PlacedLight : public BoxSceneObject, public ISceneLight
{
public:
    PlacedLight(LightInfo::Type type, const Point3F& direction)
        : BoxSceneObject(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), Point3F(0, 0, 500), LightObjectType)
    {
        light.setType(type);
        light.setDirection(direction);
        light.setRange(50.0f);
        light.setPosition(Point3F(0, 0, 500));
    }
    void submitLights(LightManager* manager, bool) override { manager->addFrameLight(&light, this); }
    LightInfo* getLightInfo() override { return &light; }
    LightInfo light;
};

/// A box that shadows the ground, as static shapes do.
class ShadowBox : public test::FacedBoxSceneObject
{
public:
    ShadowBox(const Box3F& box) : FacedBoxSceneObject(box, Point3F(0, 0, 0), StaticShapeObjectType) {}
};

class SceneLightingFixture : public ::testing::Test
{
protected:
    SceneLightingFixture()
    {
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(mPass->addToSim());
        mManager = std::make_unique<BasicLightManager>();
        EXPECT_TRUE(gClientSceneGraph->setLightManager(mManager.get()));
        GameConnection::setConnectionToServer(&mConnection);
        mConnection.setMissionCrc(0x1234u);
        Con::setVariable("$Client::MissionFile", "levels/keep.mis");
        SceneLighting::setCacheFolder(mFolder.native("").c_str());
    }
    ~SceneLightingFixture() override
    {
        // The connection deletes a run it still holds.
        mConnection.deleteAllObjects();
        GameConnection::setConnectionToServer(nullptr);
        for (SceneObject* object : mObjects)
            gClientSceneGraph->unregisterSceneObject(object);
        mTerrains.clear();
        mLights.clear();
        mBoxes.clear();
        gClientSceneGraph->setLightManager(nullptr);
        mManager.reset();
        mPass->deleteObject();
        SceneLighting::setCacheFolder("");
        Con::setVariable("$Client::MissionFile", "");
        Con::setVariable("$sceneLighting::cacheLighting", "");
    }

    /// A flat terrain of size squares with a size x size light map; its file
    /// holds seed so that terrains differ in their checksums.
    TerrainBlock* addTerrain(const std::string& name, std::uint32_t size = 16, float squareSize = 1.0f)
    {
        mFolder.write(name, "terrain " + name);
        auto* file = new TerrainFile;
        file->setSize(size);
        std::fill(file->mHeightMap.begin(), file->mHeightMap.end(), TerrainFile::metresToHeight(10.0f));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load(String(mFolder.path(name).c_str())), file);
        auto terrain = std::make_unique<TerrainBlock>();
        terrain->setFile(handle);
        terrain->setSquareSize(squareSize);
        terrain->setDataField(StringTable::get().insert("lightMapSize"), nullptr,
                              std::to_string(size).c_str());
        terrain->_updateBounds();
        terrain->setTypeMask(TerrainObjectType);
        terrain->clearLightMap();
        add(terrain.get());
        mTerrains.push_back(std::move(terrain));
        return mTerrains.back().get();
    }
    PlacedLight* addLight(LightInfo::Type type, const Point3F& direction = Point3F(0, 0, -1))
    {
        mLights.push_back(std::make_unique<PlacedLight>(type, direction));
        add(mLights.back().get());
        return mLights.back().get();
    }
    ShadowBox* addBox(const Box3F& box)
    {
        mBoxes.push_back(std::make_unique<ShadowBox>(box));
        add(mBoxes.back().get());
        return mBoxes.back().get();
    }
    void add(SceneObject* object)
    {
        gClientSceneGraph->registerSceneObject(object);
        mObjects.push_back(object);
    }
    void remove(SceneObject* object)
    {
        gClientSceneGraph->unregisterSceneObject(object);
        mObjects.erase(std::find(mObjects.begin(), mObjects.end(), object));
    }

    /// Advances simulation time one millisecond at a time until the run is
    /// over; the number of advances, or -1 when it did not end.
    int runToTheEnd(int limit = 200)
    {
        for (int steps = 1; steps <= limit; ++steps)
        {
            Sim::advanceTime(1);
            if (!SceneLighting::running())
                return steps;
        }
        return -1;
    }

    bool lightScene(const char* mode, const char* callback = "")
    {
        return mManager->lightScene(callback, mode);
    }

    std::string cacheFile() const
    {
        SceneLighting* run = SceneLighting::running();
        return run ? run->getCacheFile() : std::string();
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    LightingDevice mDevice;
    SceneManagers mScenes;
    MountedFolder mFolder{"scenelit"};
    RenderPassManager* mPass = nullptr;
    std::unique_ptr<BasicLightManager> mManager;
    GameConnection mConnection;
    std::vector<SceneObject*> mObjects;
    std::vector<std::unique_ptr<TerrainBlock>> mTerrains;
    std::vector<std::unique_ptr<PlacedLight>> mLights;
    std::vector<std::unique_ptr<ShadowBox>> mBoxes;
};
} // namespace test
