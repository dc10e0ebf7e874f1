// Reflector descriptions and their network form, cube reflectors and plane
// reflectors, rendered on the recording null device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simObjectRef.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"
#include "materials/material.h"
#include "materials/reflectionMatInstance.h"
#include "qnr/level/levelInfo.h"
#include "renderInstance/renderPassManager.h"
#include "scene/cubeReflector.h"
#include "scene/planeReflector.h"
#include "scene/reflectionManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// A box that notes what the scene looked like when it was asked to render.
class ReflectedBox : public test::BoxSceneObject
{
public:
    ReflectedBox(const Point3F& at, std::uint32_t mask)
        : test::BoxSceneObject(Box3F(-1, -1, -1, 1, 1, 1), at, mask)
    {
    }
    // Runs in the middle of a reflection update, so it can read state that the update puts back
    // before it returns, such as the shortened view distance. The count adds up over all renders
    // while the other fields keep just the latest one, so after a cube update they describe the
    // last face that showed this box.
    void prepareRender(SceneRenderState* state) override
    {
        ++renders;
        reflectPass = state->isReflectPass();
        visibleDistance = gClientSceneGraph->getVisibleDistance();
        cameraTransform = state->getCameraTransform();
    }

    std::uint32_t renders = 0;
    bool reflectPass = false;
    float visibleDistance = 0.0f;
    MatrixF cameraTransform{true};
};

/// A camera at a point looking along +y.
ReflectParams reflectParamsAt(const Point3F& position, std::uint32_t startMs = 1000)
{
    ReflectParams params;
    params.cameraMatrix.setPosition(position);
    // The culler is built from the camera matrix, so the position has to be set first. Its angle
    // and distances must stay equal to the fields below.
    params.culler.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, params.cameraMatrix);
    params.viewportExtent.set(640, 480);
    params.startOfUpdateMs = startMs;
    params.fov = std::numbers::pi_v<float> / 2;
    params.nearDist = 0.1f;
    params.farDist = 100.0f;
    return params;
}

// Shared setting for the tests that render: a simulation, a recording device, the scene managers,
// a reflection manager and one description. Reflectors registered with mDesc read it when they
// score or update, so a test may change its fields after registering. Reflectors are locals of the
// test bodies and so are gone before the fixture's members are destroyed.
class ReflectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        // Occlusion queries are on by default in a new description. Switching them off keeps the
        // expected scores and updates free of what a query on the null device would answer.
        mDesc.mUseOcclusionQuery = false;
    }
    void TearDown() override { mPass->deleteObject(); }

    // Members are built from top to bottom and destroyed in reverse, so the kernel and the device
    // outlive the scene managers and the reflection manager. TearDown runs before any of them
    // goes, which is why the pass manager can still be deleted through the simulation there.
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    test::SceneManagers mScenes;
    ReflectionManager mManager;
    RenderPassManager* mPass = nullptr;
    ReflectorDesc mDesc;
};
} // namespace

// ---- ReflectorDesc -----------------------------------------------------------------

TEST(ReflectorDesc, FieldsScriptTypeAndExports)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Con::evaluateText("datablock ReflectorDesc(ReflectorTestDesc) { texSize = 64; priority = -1; "
                      "objectTypeMask = 0x10; useOcclusionQuery = false; };");
    auto* desc = dynamic_cast<ReflectorDesc*>(Sim::lookupObject("ReflectorTestDesc"));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->mTexSize, 64);
    EXPECT_EQ(desc->mPriority, -1.0f);
    EXPECT_EQ(desc->mObjectTypeMask, 0x10u);
    EXPECT_FALSE(desc->mUseOcclusionQuery);
    EXPECT_FLOAT_EQ(desc->mNearDist, 0.1f);
    EXPECT_EQ(desc->mMaxRateMs, 15);

    // The reference type finds a description by id or by name, nothing else.
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeReflectorDescRef);
    ASSERT_NE(type, nullptr);
    void* value = type->newNativeValue();
    for (const std::string& text : {std::string("ReflectorTestDesc"), std::string(desc->getIdString())})
    {
        const char* argv[] = {text.c_str()};
        type->setData(value, 1, argv, nullptr, 0);
        EXPECT_EQ(static_cast<SimObjectRef*>(value)->resolve(), desc) << text;
    }
    type->deleteNativeValue(value);

    using CreateFn = ReflectorDesc* (*)();
    using TypeFn = const EngineTypeInfo* (*)();
    auto create = test::exportedFunction<CreateFn>("fnReflectorDesc_create");
    auto staticType = test::exportedFunction<TypeFn>("fnReflectorDesc_staticGetType");
    ASSERT_TRUE(create && staticType);
    EXPECT_EQ(staticType(), ReflectorDesc::staticGetType());
    ReflectorDesc* made = create();
    ASSERT_NE(made, nullptr);
    made->deleteObject();
}

TEST(ReflectorDesc, PacksInFieldOrderAndShortStreamsChangeNothing)
{
    ReflectorDesc sent;
    sent.mTexSize = 1000000000;
    sent.mNearDist = 0.5f;
    sent.mFarDist = 250.0f;
    sent.mObjectTypeMask = 0x4Eu;
    sent.mDetailAdjust = 0.75f;
    sent.mPriority = 2.5f;
    sent.mMaxRateMs = 0;
    sent.mUseOcclusionQuery = false;
    std::uint8_t buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    // Seven 4-byte values and a flag.
    EXPECT_EQ(out.getBitPosition(), 7 * 32 + 1);
    // Reads the first four bytes as the host would hold an integer. This pins the place of the
    // texture size and its plain 32-bit form, in which even 1000000000 crosses whole.
    std::int32_t firstWord = 0;
    std::memcpy(&firstWord, buffer, 4);
    EXPECT_EQ(firstWord, 1000000000);

    ReflectorDesc received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    EXPECT_EQ(received.mTexSize, 1000000000);
    EXPECT_EQ(received.mFarDist, 250.0f);
    EXPECT_EQ(received.mObjectTypeMask, 0x4Eu);
    EXPECT_EQ(received.mDetailAdjust, 0.75f);
    EXPECT_EQ(received.mPriority, 2.5f);
    EXPECT_EQ(received.mMaxRateMs, 0);
    EXPECT_FALSE(received.mUseOcclusionQuery);

    // A value that is not a number refuses the packet and changes nothing.
    sent.mPriority = std::numeric_limits<float>::quiet_NaN();
    BitStream nanOut(buffer, sizeof(buffer));
    sent.packData(&nanOut);
    // The texture size is the first word of the packet and is valid here. That it still reads 256
    // afterwards shows that unpackData holds the values back until the whole packet has been
    // accepted, so a bad one cannot leave a half-changed description.
    ReflectorDesc refused;
    BitStream nanIn(buffer, sizeof(buffer));
    refused.unpackData(&nanIn);
    EXPECT_TRUE(nanIn.hasError());
    EXPECT_EQ(refused.mTexSize, 256);
    EXPECT_TRUE(refused.mUseOcclusionQuery);

    ReflectorDesc truncated;
    // Ten bytes are 80 bits: the first two words fit and the third is cut off. The texture size
    // could thus be read in full, yet it keeps its default, so a stream that ends early is treated
    // like a refused packet.
    BitStream shortStream(buffer, 10);
    truncated.unpackData(&shortStream);
    EXPECT_EQ(truncated.mTexSize, 256);
    EXPECT_EQ(truncated.mFarDist, 1000.0f);
    EXPECT_TRUE(truncated.mUseOcclusionQuery);
}

// ---- CubeReflector -----------------------------------------------------------------

TEST_F(ReflectorTest, CubeFacesRenderAroundTheObjectAtTheirClampedSize)
{
    // Both neighbours stand five units from the owner, on opposite sides, so a cube drawn around
    // the owner looks at each of them. They differ in their type, and that alone keeps otherType
    // out.
    ReflectedBox owner(Point3F(0, 10, 0), StaticShapeObjectType);
    ReflectedBox shown(Point3F(5, 10, 0), StaticShapeObjectType);
    ReflectedBox otherType(Point3F(-5, 10, 0), TerrainObjectType);
    for (ReflectedBox* box : {&owner, &shown, &otherType})
        gClientSceneGraph->registerSceneObject(box);
    gClientSceneGraph->setVisibleDistance(500.0f);
    mDesc.mObjectTypeMask = StaticShapeObjectType;
    mDesc.mFarDist = 42.0f;

    // Each row works out as max(32, min(texSize, 480)), since 480 is the smaller side of 640 by
    // 480; the last row lies inside the limits and passes unchanged.
    const struct
    {
        std::int32_t texSize;
        Point2I extent;
        std::int32_t faceSize;
    } sizes[] = {
        {16, {640, 480}, 32},          // never below 32
        {0, {640, 480}, 32},           // nor for nothing
        {1000000000, {640, 480}, 480}, // never above the viewport's smaller side
        {128, {640, 480}, 128},
    };
    for (const auto& c : sizes)
    {
        CubeReflector cube;
        cube.registerReflector(&owner, &mDesc);
        mDesc.mTexSize = c.texSize;
        ReflectParams params = reflectParamsAt(Point3F(0, 0, 0));
        params.viewportExtent = c.extent;
        mDevice.clears.clear();
        cube.updateReflection(params);
        EXPECT_EQ(cube.getLastTexSize(), c.faceSize) << c.texSize;
        ASSERT_NE(cube.getCubemap(), nullptr);
        ASSERT_EQ(mDevice.clears.size(), 6u);
        EXPECT_EQ(mDevice.clears[0].color, gCanvasClearColor);
        EXPECT_EQ(mDevice.clears[0].flags, 7u);
        EXPECT_FALSE(cube.isRendering());
        // Rendered whole, the cube needs no reflector per face.
        EXPECT_EQ(cube.getFaceCount(), 0u);
    }
    // Six faces, each drawing only the types of the description, with the
    // scene's view distance cut to the description's far distance.
    EXPECT_GT(shown.renders, 0u);
    EXPECT_EQ(otherType.renders, 0u);
    EXPECT_TRUE(shown.reflectPass);
    EXPECT_EQ(shown.visibleDistance, 42.0f);
    // The scene reads 42 while a face renders and 500 afterwards, so the update has to put the
    // distance back; otherwise later scene renders would be cut short as well.
    EXPECT_EQ(gClientSceneGraph->getVisibleDistance(), 500.0f);
    EXPECT_EQ(mDevice.getWorldStackDepth(), 0);
    for (ReflectedBox* box : {&owner, &shown, &otherType})
        gClientSceneGraph->unregisterSceneObject(box);
}

TEST_F(ReflectorTest, CubeFacesScoreByWhereTheCameraLooks)
{
    ReflectedBox owner(Point3F(0, 10, 0), StaticShapeObjectType);
    CubeReflector cube;
    cube.registerReflector(&owner, &mDesc);
    // A face's reflector is made when it is first asked for, once.
    EXPECT_EQ(cube.getFaceCount(), 0u);
    cube.getFace(2).registerReflector(&owner, &mDesc);
    cube.getFace(3).registerReflector(&owner, &mDesc);
    EXPECT_EQ(cube.getFaceCount(), 2u);
    EXPECT_EQ(&cube.getFace(2), &cube.getFace(2 + GFXCubemap::FaceCount));
    EXPECT_EQ(cube.getFace(3).getFaceIndex(), 3u);
    EXPECT_EQ(cube.getFaceCount(), 2u);
    mDesc.mMaxRateMs = 100;
    // 1000 ms since the last update at a rate of 100: a base score of 9.
    const ReflectParams params = reflectParamsAt(Point3F(0, 0, 0), 1000);
    // The base is 1000 / 100 - 1 = 9, as the last update time still stands at 0. The cube's own
    // score changes along with its faces' scores: 0.9 after this one, 9 after face 3.
    EXPECT_FLOAT_EQ(cube.getFace(2).calcScore(params), 0.9f); // +y faces the camera's way: a tenth
    EXPECT_FLOAT_EQ(cube.getScore(), 0.9f);
    EXPECT_FLOAT_EQ(cube.getFace(3).calcScore(params), 9.0f); // -y looks back at the camera
    EXPECT_FLOAT_EQ(cube.getScore(), 9.0f);

    mDesc.mPriority = -1.0f;
    // Face 2 scored 0.9 under the same camera and time. With a priority of -1 neither the elapsed
    // time nor the tenth for the viewing direction shows any more, and the score is a flat 100.
    EXPECT_FLOAT_EQ(cube.getFace(2).calcScore(params), 100.0f);

    // A face update renders that one face.
    mDevice.clears.clear();
    // Face 4 is made by this very call and was not registered like faces 2 and 3, yet it can
    // render; the cube it belongs to is registered with the owner and the description.
    cube.getFace(4).updateReflection(params);
    EXPECT_EQ(mDevice.clears.size(), 1u);
}

TEST_F(ReflectorTest, ANaNPriorityIsNeverUpdated)
{
    ReflectedBox owner(Point3F(0, 10, 0), StaticShapeObjectType);
    mDesc.mPriority = std::numeric_limits<float>::quiet_NaN();
    CubeReflector cube;
    cube.registerReflector(&owner, &mDesc);
    ReflectionCameraQuery query;
    // At 5000 ms with the default rate of 15 ms the cube would be long overdue, so time is no
    // reason for it to be passed over. Zero for both the texture size and the update time is the
    // state of a reflector that has never been updated.
    mManager.update(1.0f, Point2I(640, 480), query, 5000);
    EXPECT_EQ(cube.getLastTexSize(), 0);
    EXPECT_EQ(cube.getLastUpdateMs(), 0u);
}

// ---- PlaneReflector ----------------------------------------------------------------

TEST_F(ReflectorTest, TheCameraMirrorsAcrossThePlane)
{
    PlaneReflector plane;
    plane.refPlane = Plane3F(0, 0, 1, -2); // z = 2
    MatrixF camera(Point3F(-0.5f, 0, 0.3f), Point3F(1, 2, 7));
    const MatrixF mirrored = plane.getCameraReflection(camera);
    // A point at height z lands at 2 * 2 - z, so the camera at 7 comes out at -3, while x and y
    // lie along the plane and stay.
    EXPECT_NEAR(mirrored.getPosition().z, -3.0f, 1e-5f);
    EXPECT_NEAR(mirrored.getPosition().x, 1.0f, 1e-5f);
    // All three axes have their z negated and nothing else changed. That makes the result a true
    // reflection, which turns a right-handed frame into a left-handed one; a rotation could not
    // produce it.
    for (int axis = 0; axis < 3; ++axis)
    {
        const Point3F before = camera.getColumn3F(axis);
        const Point3F after = mirrored.getColumn3F(axis);
        EXPECT_NEAR(after.x, before.x, 1e-5f);
        EXPECT_NEAR(after.z, -before.z, 1e-5f);
    }
    EXPECT_EQ(mirrored(3, 3), 1.0f);
}

TEST_F(ReflectorTest, TheObliqueProjectionPutsTheNearPlaneOnTheWater)
{
    PlaneReflector plane;
    plane.refPlane = Plane3F(0, 0, 1, 0);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    // The device is given its frustum first, since setupReflectionView works on the device's state
    // and leaves its projection and world matrix there. Their product, taken below, carries a
    // world point straight to clip space.
    mDevice.setFrustum(frustum);
    // A camera 5 above the water, looking along +y and tilted down.
    MatrixF camera(Point3F(-0.3f, 0, 0), Point3F(0, 0, 5));
    plane.setupReflectionView(camera);
    const MatrixF full = mDevice.getProjectionMatrix() * mDevice.getWorldMatrix();
    // Returns clip z and w apart instead of their quotient, so that a test can check w before
    // dividing. After the division 0 is the near plane and 1 the far end, which is what the
    // comparisons below rely on.
    auto depth = [&](const Point3F& p)
    {
        Point4F clip;
        full.mul(Point4F(p.x, p.y, p.z, 1.0f), clip);
        return Point2F(clip.z, clip.w);
    };
    // The points lie at distances from 10 to 40 and to different sides. An ordinary near plane,
    // square to the view, could not give depth 0 for all three; one that lies in the water does.
    for (const Point3F& onWater : {Point3F(0, 20, 0), Point3F(3, 40, 0), Point3F(-2, 10, 0)})
    {
        const Point2F zw = depth(onWater);
        EXPECT_GT(zw.y, 0.0f);
        EXPECT_NEAR(zw.x / zw.y, 0.0f, 1e-3f);
    }
    // Above the water is in front of the near plane, below it behind.
    const Point2F above = depth(Point3F(0, 20, 3));
    const Point2F below = depth(Point3F(0, 20, -3));
    EXPECT_GT(above.x / above.y, 0.0f);
    EXPECT_LT(above.x / above.y, 1.0f);
    EXPECT_LT(below.x / below.y, 0.0f);
}

TEST_F(ReflectorTest, PlaneScoresGrowWithCameraMovesAndTheFirstUpdateIsUrgent)
{
    ReflectedBox water(Point3F(0, 10, 0), WaterObjectType);
    PlaneReflector plane;
    plane.registerReflector(&water, &mDesc);
    mDesc.mMaxRateMs = 100;
    const ReflectParams params = reflectParamsAt(Point3F(0, 0, 0), 1000);
    EXPECT_GT(plane.calcScore(params), 1.0e30f);
    // Records the camera's position and direction, which later scores are measured against. Called
    // directly like this it leaves the last update time alone: the base score right after it is
    // still 1000 / 100 - 1 = 9.
    plane.updateReflection(params);
    EXPECT_EQ(plane.getLastPos(), Point3F(0, 0, 0));
    EXPECT_EQ(plane.getLastDir(), Point3F(0, 1, 0));

    // Neither moved nor turned: the base score alone.
    EXPECT_FLOAT_EQ(plane.calcScore(params), 9.0f);
    // Moved 3 units: plus 9.
    EXPECT_FLOAT_EQ(plane.calcScore(reflectParamsAt(Point3F(3, 0, 0), 1000)), 18.0f);
    // Turned a quarter round: plus 1000.
    ReflectParams turned = params;
    // The copy keeps the position, so the turn is all that adds to the base of 9. The check allows
    // a small tolerance because pi / 2 as a float is not exact and the turn weighs a thousand.
    turned.cameraMatrix = MatrixF(Point3F(0, 0, std::numbers::pi_v<float> / 2));
    EXPECT_NEAR(plane.calcScore(turned), 1009.0f, 1e-2f);

    // Registering again forgets the last camera.
    plane.registerReflector(&water, &mDesc);
    EXPECT_GT(plane.calcScore(params), 1.0e30f);
}

TEST_F(ReflectorTest, PlaneUpdatesClearToTheAmbientAndRenderEveryType)
{
    ReflectedBox water(Point3F(0, 10, 0), WaterObjectType);
    ReflectedBox terrain(Point3F(3, 10, 1), TerrainObjectType);
    for (ReflectedBox* box : {&water, &terrain})
        gClientSceneGraph->registerSceneObject(box);
    // With no duration the fade reaches its target at once, so the update sees the full colour.
    // Green of 0.5 is 127.5 out of 255 and comes out as 128.
    gClientSceneGraph->getAmbientFade().setDuration(0);
    gClientSceneGraph->getAmbientFade().setTarget(ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    mDesc.mObjectTypeMask = WaterObjectType; // plane reflections ignore it
    mDesc.mTexSize = 2000;

    PlaneReflector plane;
    plane.refPlane = Plane3F(0, 0, 1, 0);
    plane.registerReflector(&water, &mDesc);
    const MatrixF projection = mDevice.getProjectionMatrix();
    const ReflectParams params = reflectParamsAt(Point3F(0, 0, 5));
    plane.updateReflection(params);

    EXPECT_EQ(plane.getLastTexSize(), 480);
    ASSERT_NE(plane.getReflectTex(), nullptr);
    EXPECT_EQ(plane.getReflectTex()->getWidth(), 480);
    ASSERT_EQ(mDevice.clears.size(), 1u);
    EXPECT_EQ(mDevice.clears[0].color, ColorI(255, 128, 0, 255));
    EXPECT_GT(terrain.renders, 0u);
    EXPECT_TRUE(terrain.reflectPass);
    // Lit from the real camera, not the mirrored one.
    EXPECT_EQ(terrain.cameraTransform.getPosition(), Point3F(0, 0, 5));
    EXPECT_FALSE(plane.isRendering());
    EXPECT_EQ(mDevice.getProjectionMatrix(), projection);
    EXPECT_EQ(mDevice.getWorldStackDepth(), 0);
    for (ReflectedBox* box : {&water, &terrain})
        gClientSceneGraph->unregisterSceneObject(box);
}

// The null device makes every texture three-byte, whatever format is asked
// for: the reflection texture is still made once, not at every update.
TEST_F(ReflectorTest, ThePlaneKeepsItsTextureWhileItsSizeAndFormatStay)
{
    ReflectedBox water(Point3F(0, 10, 0), WaterObjectType);
    PlaneReflector plane;
    plane.registerReflector(&water, &mDesc);
    const ReflectParams params = reflectParamsAt(Point3F(0, 0, 5));
    plane.updateReflection(params);
    GFXTextureObject* const first = plane.getReflectTex();
    ASSERT_NE(first, nullptr);
    // A condition of the test, not a result: the stored format must really differ from the
    // requested one. If they were equal, a reflector that compared the wrong format would pass
    // too.
    ASSERT_NE(first->getFormat(), mManager.getReflectFormat());
    const std::uint32_t pooled = mDevice.getTextureManager()->getPoolSize();
    for (int update = 0; update < 5; ++update)
        plane.updateReflection(params);
    EXPECT_EQ(plane.getReflectTex(), first);
    EXPECT_EQ(mDevice.getTextureManager()->getPoolSize(), pooled);

    // Another format asked for makes it again.
    const GFXFormat format = mManager.getReflectFormat();
    // The reflector has to remember the format it asked for, as the texture's own format never
    // matched it and so cannot tell a change.
    mManager.setReflectFormat(GFXFormatR16G16B16A16F);
    plane.updateReflection(params);
    EXPECT_NE(plane.getReflectTex(), first);
    mManager.setReflectFormat(format);
}

TEST_F(ReflectorTest, AnObjectSpacePlaneMovesWithItsOwner)
{
    ReflectedBox water(Point3F(0, 0, 0), WaterObjectType);
    PlaneReflector plane;
    plane.refPlane = Plane3F(0, 0, 1, 0);
    plane.objectSpace = true;
    plane.registerReflector(&water, &mDesc);
    MatrixF raised(true);
    raised.setPosition(Point3F(0, 0, 2));
    // The owner is raised after registering, so the plane has to be carried into the world at the
    // time of the view setup and not when the reflector is registered.
    water.setTransform(raised);

    MatrixF camera(true);
    camera.setPosition(Point3F(0, 0, 5));
    plane.setupReflectionView(camera);
    // The world matrix set by the view setup takes world points into the camera, so its inverse
    // holds the camera's position: 2 * 2 - 5 = -1. Had the owner's transform been ignored, it
    // would be -5.
    MatrixF mirrored = mDevice.getWorldMatrix();
    mirrored.inverse();
    // Mirrored across z = 2, not z = 0.
    EXPECT_NEAR(mirrored.getPosition().z, -1.0f, 1e-4f);
}

TEST(ReflectionManagerScript, SetReflectFormatTakesAFormatName)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ReflectionManager manager;
    EXPECT_EQ(manager.getReflectFormat(), GFXFormatR8G8B8A8);
    Con::evaluateText("setReflectFormat(GFXFormatR16G16B16A16F);");
    EXPECT_EQ(manager.getReflectFormat(), GFXFormatR16G16B16A16F);

    // Numbers outside the formats change nothing.
    Con::evaluateText("setReflectFormat(9999);");
    EXPECT_EQ(manager.getReflectFormat(), GFXFormatR16G16B16A16F);

    // The export works only once the engine runs.
    const test::FunctionExport<void(GFXFormat)> exported("fnsetReflectFormat");
    ASSERT_NE(exported, nullptr);
    test::LogCapture log;
    // The capture must already exist for this call. The engine still counts as not initialized, so
    // the export logs the message and returns without touching the format.
    exported(GFXFormatR8G8B8A8);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling setReflectFormat"));
    EXPECT_EQ(manager.getReflectFormat(), GFXFormatR16G16B16A16F);
    // The flag is shared by the whole process, so it is lowered again right after the call; left
    // raised, it would change what later tests see.
    EngineAPI::setEngineInitialized(true);
    exported(GFXFormatR8G8B8A8);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(manager.getReflectFormat(), GFXFormatR8G8B8A8);
}

// ---- Refraction texture ------------------------------------------------------------

namespace
{
/// A render target of a chosen size that counts its copies.
class RefractCopyTarget : public GFXTextureTarget
{
public:
    Point2I getSize() override { return size; }
    GFXFormat getFormat() const override { return format; }
    void attachTexture(RenderSlot, GFXTextureObject*, std::uint32_t) override {}
    void resolveTo(GFXTextureObject* texture) override
    {
        ++copies;
        lastCopy = texture;
    }
    void releaseForReset() override {}
    void resurrect() override {}

    Point2I size{400, 300};
    GFXFormat format = GFXFormatR8G8B8A8;
    std::uint32_t copies = 0;
    GFXTextureObject* lastCopy = nullptr;
};
} // namespace

TEST_F(ReflectorTest, TheRefractionTextureCopiesTheTargetOncePerFrameAndEye)
{
    StrongRef<RefractCopyTarget> target = new RefractCopyTarget;
    mDevice.setActiveRenderTarget(target.getPointer());
    GFXTexHandle refract = mManager.getRefractTex();
    ASSERT_NE(refract.getPointer(), nullptr);
    EXPECT_EQ(refract->getWidth(), 200);
    EXPECT_EQ(refract->getHeight(), 150);
    EXPECT_EQ(refract->getProfile(), &RefractTextureProfile);
    EXPECT_EQ(target->copies, 1u);
    EXPECT_EQ(target->lastCopy, refract.getPointer());

    // Once per frame and per stereo eye; the right eye's event changes nothing.
    const struct
    {
        GFXDevice::GFXDeviceEventType event;
        // The running total after the event, not the number it causes. One copy has been made
        // before the first row, so the end of a frame leaves it at 1, and the start of the next
        // raises it to 2.
        std::uint32_t copies;
    } events[] = {
        {GFXDevice::deEndOfFrame, 1},
        {GFXDevice::deRightStereoFrameRendered, 1},
        {GFXDevice::deStartOfFrame, 2},
        {GFXDevice::deLeftStereoFrameRendered, 3},
    };
    for (const auto& e : events)
    {
        EXPECT_TRUE(GFXDevice::raiseDeviceEvent(e.event));
        // The first request after an event may copy; the second must not, whatever the event was.
        // Asking twice is what tells once per frame from once per request.
        EXPECT_EQ(mManager.getRefractTex().getPointer(), refract.getPointer()) << e.event;
        EXPECT_EQ(mManager.getRefractTex().getPointer(), refract.getPointer()) << e.event;
        EXPECT_EQ(target->copies, e.copies) << e.event;
    }

    // A new size or format makes a new texture, copied at once.
    target->size.set(800, 601);
    GFXTexHandle larger = mManager.getRefractTex();
    ASSERT_NE(larger.getPointer(), nullptr);
    EXPECT_EQ(larger->getWidth(), 400);
    EXPECT_EQ(larger->getHeight(), 300);
    EXPECT_EQ(target->copies, 4u);
    // The device may store another format than asked for: the format asked
    // for decides.
    target->format = GFXFormatR16G16B16A16F;
    GFXTexHandle floating = mManager.getRefractTex();
    ASSERT_NE(floating.getPointer(), nullptr);
    EXPECT_NE(floating.getPointer(), larger.getPointer());
    EXPECT_EQ(mManager.getRefractTex().getPointer(), floating.getPointer());
    EXPECT_EQ(target->copies, 5u);

    // The device's end releases it: the next use copies into a new one.
    EXPECT_TRUE(GFXDevice::raiseDeviceEvent(GFXDevice::deDestroy));
    ASSERT_NE(mManager.getRefractTex().getPointer(), nullptr);
    EXPECT_EQ(target->copies, 6u);

    // Scales that leave no pixel, or more than any device draws, give none.
    for (float scale : {0.0f, -1.0f, 0.001f, 1.0e30f, std::numeric_limits<float>::quiet_NaN()})
    {
        // With a target of 800 by 601 a scale of 0.001 gives 0.8 by 0.6, which is no whole pixel.
        // NaN needs care because range comparisons with it are false.
        ReflectionManager::smRefractTexScale = scale;
        EXPECT_EQ(mManager.getRefractTex().getPointer(), nullptr) << scale;
    }
    // The scale is static and outlives this test, so it goes back to 0.5. The unchanged count of 6
    // shows that the refused scales did not copy before giving up.
    ReflectionManager::smRefractTexScale = 0.5f;
    EXPECT_EQ(target->copies, 6u);
    const StrongRef<GFXTextureTarget> other = mDevice.allocTextureTarget();
    mDevice.setActiveRenderTarget(other.getPointer());
}

namespace
{
/// Notes, for each render, which eye it served and what the device showed.
class EyeReflectedBox : public test::BoxSceneObject
{
public:
    explicit EyeReflectedBox(const Point3F& at)
        : test::BoxSceneObject(Box3F(-1, -1, -1, 1, 1, 1), at, WaterObjectType)
    {
    }
    // Reads the device while the eye is being drawn, since the update restores viewport, target
    // and matrices before it returns. The inverted world matrix gives the mirrored camera, whereas
    // the scene state's camera transform is the real one, and both are kept.
    void prepareRender(SceneRenderState* state) override
    {
        GFXDevice* device = GFXDevice::get();
        MatrixF camera = device->getWorldMatrix();
        camera.inverse();
        // The values are matched to the members of Render by position, so a member added or moved
        // there needs the same change here.
        seen.push_back({state->getSceneRenderStyle(), state->getSceneRenderField(), state->isReflectPass(),
                        state->getCameraTransform().getPosition(), camera.getPosition(),
                        device->getViewport(), device->getActiveRenderTarget(),
                        state->getMaterialDelegate().isSet()});
    }
    struct Render
    {
        std::int32_t style;
        std::int32_t field;
        bool reflectPass;
        Point3F cameraTransform;
        Point3F mirroredCamera;
        RectI viewport;
        GFXTarget* target;
        bool reflectionMaterials;
    };
    std::vector<Render> seen;
};
} // namespace

TEST_F(ReflectorTest, StereoPlaneUpdatesRenderEachEyeFromItsMirroredCamera)
{
    EyeReflectedBox box(Point3F(0, 10, 1));
    gClientSceneGraph->registerSceneObject(&box);
    mDesc.mTexSize = 256;

    const RectI viewports[2] = {RectI(0, 0, 320, 480), RectI(320, 0, 320, 480)};
    const GFXDevice::EyeFovPort ports[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    MatrixF eyes[2] = {MatrixF(true), MatrixF(true)};
    // The eyes are 0.2 apart at height 5, so mirrored at z = 0 they keep their x and go to -5. The
    // differing x is what shows that each view used its own eye.
    eyes[0].setPosition(Point3F(-0.1f, 0, 5));
    eyes[1].setPosition(Point3F(0.1f, 0, 5));
    StrongRef<RefractCopyTarget> left = new RefractCopyTarget;
    StrongRef<RefractCopyTarget> right = new RefractCopyTarget;
    left->size.set(640, 480);
    right->size.set(640, 480);
    GFXTextureTarget* const targets[2] = {left.getPointer(), right.getPointer()};
    mDevice.setStereoViewports(viewports);
    mDevice.setStereoFovPorts(ports);
    mDevice.setStereoEyeTransforms(eyes);
    mDevice.setStereoTargets(targets);
    mDevice.setRenderStyle(GFXDevice::RS_StereoSideBySide);
    mDevice.setViewport(RectI(0, 0, 640, 480));
    const MatrixF projection = mDevice.getProjectionMatrix();
    const MatrixF world = mDevice.getWorldMatrix();
    GFXTarget* const active = mDevice.getActiveRenderTarget();

    PlaneReflector plane;
    plane.refPlane = Plane3F(0, 0, 1, 0);
    plane.registerReflector(&box, &mDesc);
    ReflectParams params = reflectParamsAt(Point3F(0, 0, 5));
    params.eyeTransforms[0] = eyes[0];
    params.eyeTransforms[1] = eyes[1];
    plane.updateReflection(params);

    ASSERT_EQ(box.seen.size(), 2u);
    for (std::int32_t eye = 0; eye < 2; ++eye)
    {
        const EyeReflectedBox::Render& render = box.seen[eye];
        const float x = eye == 0 ? -0.1f : 0.1f;
        EXPECT_EQ(render.style, SRS_SideBySide);
        EXPECT_EQ(render.field, eye);
        EXPECT_TRUE(render.reflectPass);
        EXPECT_EQ(render.cameraTransform, Point3F(x, 0, 5));
        EXPECT_NEAR(render.mirroredCamera.x, x, 1e-5f);
        EXPECT_NEAR(render.mirroredCamera.z, -5.0f, 1e-4f);
        EXPECT_EQ(render.viewport, viewports[eye]);
        EXPECT_EQ(render.target, targets[eye]);
        EXPECT_TRUE(render.reflectionMaterials);
    }
    // One clear of the reflection texture, before the eyes.
    EXPECT_EQ(mDevice.clears.size(), 1u);
    EXPECT_EQ(plane.getLastTexSize(), 256);
    EXPECT_EQ(mDevice.getViewport(), RectI(0, 0, 640, 480));
    EXPECT_EQ(mDevice.getProjectionMatrix(), projection);
    EXPECT_EQ(mDevice.getWorldMatrix(), world);
    EXPECT_EQ(mDevice.getActiveRenderTarget(), active);
    EXPECT_FALSE(plane.isRendering());

    GFXTextureTarget* const none[2] = {nullptr, nullptr};
    mDevice.setStereoTargets(none);
    mDevice.setRenderStyle(GFXDevice::RS_Standard);
    gClientSceneGraph->unregisterSceneObject(&box);
}

TEST_F(ReflectorTest, ReflectionMaterialsAreMadeOncePerInstance)
{
    EXPECT_EQ(mManager.getReflectionMaterial(nullptr), nullptr);

    // Materials cannot build their reflection variant yet: the instance
    // itself draws, and the failed attempt is kept so it is not retried.
    Material material;
    material.mTranslucent = true;
    material.mTranslucentBlendOp = 1;
    MatInstance base(&material);
    EXPECT_EQ(mManager.getReflectionMaterial(&base), &base);
    // The hook is where the result of the attempt is stored. It exists although it holds no
    // material, and that is how a failed attempt differs from none at all.
    auto* hook = dynamic_cast<ReflectionMaterialHook*>(base.getHook(ReflectionMaterialHook::Type));
    ASSERT_NE(hook, nullptr);
    EXPECT_STREQ(hook->getHookType().getName(), "Reflection");
    EXPECT_EQ(hook->getReflectMat(), nullptr);
    EXPECT_EQ(mManager.getReflectionMaterial(&base), &base);
    EXPECT_EQ(base.getHook(ReflectionMaterialHook::Type), hook);

    // An instance of no standard material gets a hook as well.
    MatInstance bare(nullptr);
    EXPECT_EQ(mManager.getReflectionMaterial(&bare), &bare);
    EXPECT_NE(bare.getHook(ReflectionMaterialHook::Type), nullptr);

    // An instance that already has its reflection variant hands it out.
    ReflectionMatInstance* variant = new ReflectionMatInstance(&material, nullptr);
    MatInstance prepared(&material);
    prepared.attachHook(new ReflectionMaterialHook(variant));
    EXPECT_EQ(mManager.getReflectionMaterial(&prepared), variant);
}
