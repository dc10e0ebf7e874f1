// What a unit offers the frame beside its shape: its place in the game's
// object registry, the lights of its mounted images and the debug drawing
// of its box and of the last picking ray.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "console/simTestSupport.h"
#include "krn_common/krnRegistry.h"
#include "lighting/iSceneLight.h"
#include "lighting/lightManager.h"
#include "qnr/shapes/shapeImage.h"
#include "qnr/shapes/shapeWorld.h"
#include "qv/gameSystems.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testLightManager.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// Turns the sample shape into the contents of a shape file. The string is built from an iterator
// range, so zero bytes inside the binary data do not cut it short.
std::string drawShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// Asks for exactly one entry, so a unit registered twice fails just as a missing one does. Only
// pointer values are compared and the unit itself is not read, which lets a test ask about one it
// has already deleted.
bool listedAsUnit(const RTSUnit* unit)
{
    const std::vector<RTSUnit*> units = KrnRegistry::getTypedVec<RTSUnit>();
    return std::count(units.begin(), units.end(), unit) == 1;
}

/// Keeps the object instances it receives.
class ObjectBin : public RenderBinManager
{
public:
    ObjectBin() : RenderBinManager(RenderPassManager::RIT_Object, 1.0f, 1.0f) {}
    // The cast is unchecked: it relies on what arrives for RIT_Object being a DelegateRenderInst.
    // The bin notes the pointers and does not delete them.
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<DelegateRenderInst*>(inst)); }
    // Left empty because the test calls the kept delegates itself, one at a time.
    void render(SceneRenderState*) override {}
    std::vector<DelegateRenderInst*> kept;
};

class UnitDraw : public ::testing::Test
{
protected:
    UnitDraw()
    {
        test::LogCapture quiet;
        mData =
            mBodies.define(mFolder, "draw.dts", drawShapeBytes(), "DrawBody", "boundingBox = \"0.8 0.6 2\";");
    }

    // Members are destroyed in reverse order, so the bodies go first and the kernel and script
    // engine they live in go last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitdraw"};
    test::UnitBodies mBodies;
    RTSUnitData* mData = nullptr;
};
} // namespace

TEST_F(UnitDraw, AUnitIsListedUnderItsClassWhileItLives)
{
    ASSERT_NE(mData, nullptr);
    // The size is taken first and later compared as a difference, so units that are already listed
    // do not matter.
    const std::size_t before = KrnRegistry::getOrCreateVec(typeid(RTSUnit)).size();
    // A plain unit and a test body without a key of its own, both as units.
    auto* plain = new RTSUnit();
    test::LogCapture quiet;
    ASSERT_TRUE(plain->setDataBlock(mData));
    ASSERT_TRUE(plain->addToSim());
    mBodies.own(plain);
    RTSUnit* body = mBodies.make(3, true);
    EXPECT_TRUE(listedAsUnit(plain));
    EXPECT_TRUE(listedAsUnit(body));
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(RTSUnit)).size(), before + 2);
    EXPECT_EQ(plain->getRegistryType(), &typeid(RTSUnit));
    EXPECT_EQ(body->getRegistryType(), &typeid(RTSUnit)) << "never under the test body's class";
    EXPECT_FALSE(KrnRegistry::getVecByTypeName("RTSUnit").empty());

    body->deleteObject();
    EXPECT_FALSE(listedAsUnit(body));
    EXPECT_TRUE(listedAsUnit(plain));
    plain->deleteObject();
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(RTSUnit)).size(), before);
}

TEST_F(UnitDraw, TheLightsOfMountedImagesReachTheSceneThroughTheLightInterface)
{
    ASSERT_NE(mData, nullptr);
    auto* torch = new ShapeBaseImageData();
    torch->assignName("DrawTorch");
    torch->lightType = ShapeBaseImageData::ConstantLight;
    torch->lightRadius = 5.0f;
    torch->lightColor = ColorF(1.0f, 0.8f, 0.2f, 1.0f);
    ASSERT_TRUE(torch->addToSim());
    RTSUnit* unit = mBodies.make(0, true);
    ASSERT_TRUE(unit->mountImage(torch, 1, true, NetStringRef()));

    // Going through SimObject makes this a cross-cast decided at run time on the whole object. It
    // gives null if the unit has no ISceneLight base or has it twice, so the check below covers
    // both.
    ISceneLight* lights = dynamic_cast<ISceneLight*>(static_cast<SimObject*>(unit));
    ASSERT_NE(lights, nullptr) << "one light interface, the shape object's";
    EXPECT_EQ(lights->getLightInfo(), nullptr);
    test::TestLightManager manager("UnitDrawLights", "UDL");
    lights->submitLights(&manager, true);
    EXPECT_TRUE(manager.getFrameLights().empty()) << "no image light in static lighting";
    lights->submitLights(&manager, false);
    ASSERT_EQ(manager.getFrameLights().size(), 1u);
    EXPECT_EQ(manager.getFrameLights()[0]->getType(), LightInfo::Point);
    // The image's radius of 5 becomes the range on all three axes.
    EXPECT_EQ(manager.getFrameLights()[0]->getRange(), Point3F(5, 5, 5));
    EXPECT_EQ(manager.getFrameLights()[0]->getColor(), ColorF(1.0f, 0.8f, 0.2f, 1.0f));
    // The manager lists lights by pointer, so its list is emptied before the image goes, and the
    // image is unmounted before its datablock is deleted.
    manager.clearFrameLights();
    unit->unmountImage(1);
    torch->deleteObject();
}

TEST_F(UnitDraw, TheDebugBoxAndRayArrowAreSubmittedOnlyWhileTheirSwitchesAreOn)
{
    ASSERT_NE(mData, nullptr);
    test::GFXRecordingDevice device;
    SceneManager scene(false);
    auto* pass = new RenderPassManager;
    auto* objects = new ObjectBin;
    pass->addManager(objects);
    RTSUnit* unit = mBodies.make(0, true);

    // Both switches are static and shared with other tests in the process, so their values are
    // kept here and put back at the end.
    const bool boxesWere = SceneManager::smRenderBoundingBoxes;
    const RTSUnit::DebugRayState rayWas = RTSUnit::smDebugRay;
    RTSUnit::smDebugRay.start = Point3F(0, -5, 1);
    RTSUnit::smDebugRay.end = Point3F(0, 0, 1);
    // The object instances a frame submits; each one's drawing is recorded.
    const auto frame = [&](bool boxes, bool ray)
    {
        SceneManager::smRenderBoundingBoxes = boxes;
        RTSUnit::smDebugRay.enabled = ray;
        objects->kept.clear();
        SceneRenderState state(&scene, SPT_Diffuse, test::cameraOnYAxis(-5.0f), pass);
        unit->prepareRender(&state);
        std::vector<std::size_t> draws;
        for (DelegateRenderInst* object : objects->kept)
        {
            // Emptied for each object, so an entry of the result is the draw count of that object
            // alone and not a running total.
            device.draws.clear();
            object->renderDelegate(object, &state, nullptr);
            draws.push_back(device.draws.size());
        }
        return draws;
    };
    // With both switches off nothing reaches the object bin, so what the later frames keep comes
    // from the debug drawing and not from the unit's shape.
    EXPECT_TRUE(frame(false, false).empty());
    const std::vector<std::size_t> box = frame(true, false);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0], 1u) << "the corners are one line list";
    const std::vector<std::size_t> ray = frame(false, true);
    ASSERT_EQ(ray.size(), 1u);
    EXPECT_GT(ray[0], 1u) << "the arrow is its cone and its shaft";
    EXPECT_EQ(frame(true, true).size(), 2u);

    SceneManager::smRenderBoundingBoxes = boxesWere;
    RTSUnit::smDebugRay = rayWas;
    delete pass;
}
