// How water draws on the recording device: the material chosen for the
// lighting and the camera, the basic-lighting underwater tint, the
// constants a material receives, the warning texture in the ripple slot,
// materials that do not exist, the sky cube and foam slots each material
// is given, and the underwater fog effect left alone while the camera is in
// another body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "WaterTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/materialManager.h"
#include "postFx/postEffect.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/reflector.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/solidPng.h"
#include "support/testLightManager.h"

namespace
{
/// A camera that reports the water body it is in.
class WaterTestCamera : public GameBase
{
public:
    SceneObject* getWaterObject() override { return inside; }
    // Null means the camera is in no water. The pointer does not own the body, so a test must keep
    // the body alive while the camera may be asked.
    SceneObject* inside = nullptr;
};

// Each test picks its lighting first, then adds bodies and draws them with drawFrom; results are
// read from mDrawnWith, constantsOf and the device. TearDown removes the materials and the
// lighting, and the destructor then removes the bodies, while the device and the kernel still
// exist.
class WaterRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These are the names a block looks for by default. The order matters too: mMaterials[0]
        // is WaterMat, which a test below makes fail to build.
        const char* names[4] = {"WaterMat", "UnderWaterMat", "WaterBasicMat", "UnderWaterBasicMat"};
        for (const char* name : names)
        {
            auto* material = new test::RecordingWaterMaterial();
            material->label = name;
            // Must be set before the first draw, since createMatInstance dereferences this
            // pointer.
            material->drawnWith = &mDrawnWith;
            ASSERT_TRUE(material->addToSim(name));
            mMaterials.push_back(material);
        }
    }
    void TearDown() override
    {
        // A SimObjectPtr turns null when its object is deleted, so a material already gone is
        // skipped.
        for (SimObjectPtr<test::RecordingWaterMaterial>& material : mMaterials)
            if (material)
                material->deleteObject();
        // Null when a test has already deactivated and reset its lighting, as the sky cube test
        // does.
        if (mLights)
            mLights->deactivate();
    }

    // The first letter of the id only chooses the manager's name; the id itself is passed on.
    // "BLM" makes bodies report basic lighting. An active manager must be deactivated before this
    // is called again, because the assignment destroys the old one.
    void useLighting(const char* id)
    {
        mLights = std::make_unique<test::TestLightManager>(
            id[0] == 'B' ? "Water Test Basic" : "Water Test Advanced", id);
        mLights->activate(gClientSceneGraph);
    }

    /// A ghost block at the origin (surface at z 0, 100 x 100 x 10).
    test::GhostOf<WaterBlock>* addBlock()
    {
        auto* block = new test::GhostOf<WaterBlock>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
        // pointer.
        EXPECT_TRUE(block->addToSim());
        mBodies.push_back(block);
        return block;
    }

    /// Draws one frame of the body from a camera at that height.
    void drawFrom(WaterObject& water, float height)
    {
        MatrixF camera(true);
        // x 1 and y 2 lie well within the 100 x 100 surface, so the height alone decides whether
        // the camera is above the water or in it. The block is 10 deep, so -1 and -2 are inside.
        camera.setPosition(Point3F(1.0f, 2.0f, height));
        ViewFrustum frustum;
        frustum.setFromFov(false, 1.0f, 4.0f / 3.0f, 0.1f, 500.0f, camera);
        MatrixF view = camera;
        view.affineInverse();
        MatrixF projection(true);
        frustum.getProjectionMatrix(projection);
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 640, 480), frustum, view, projection));
        // Uneven values let a test tell the ambient light from a default and notice swapped
        // channels.
        state.setAmbientLightColor(ColorF(0.25f, 0.5f, 0.75f, 1.0f));
        // The body is drawn directly with the same state it was prepared with; prepareRender comes
        // first, as in a real frame.
        water.prepareRender(&state);
        water.renderWaterInstance(nullptr, &state, nullptr);
    }

    // Returns a live reference: later draws with the same material overwrite the values seen
    // through it. Read what is needed before drawing again.
    const test::RecordedConstants& constantsOf(const char* name) const
    {
        for (const auto& material : mMaterials)
            if (material->label == name)
                return material->constants;
        // Gives an unknown name something to refer to. It is empty, so has() is false and at()
        // throws.
        static test::RecordedConstants none;
        return none;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::WaterRecordingDevice mDevice;
    test::SceneManagers mScenes;
    MaterialManager mMaterialManager;
    std::unique_ptr<test::TestLightManager> mLights;
    // One label for each material pass, in drawing order. It grows until a test clears it, so
    // tests that check a later draw alone clear it first.
    std::vector<std::string> mDrawnWith;
    std::vector<SimObjectPtr<test::RecordingWaterMaterial>> mMaterials;
    std::vector<SimObjectPtr<SimObject>> mBodies;

public:
    // Runs after TearDown but before the members are destroyed, so bodies can still release what
    // they hold on the device. Bodies a test has deleted itself have become null here.
    ~WaterRenderTest() override
    {
        for (SimObjectPtr<SimObject>& body : mBodies)
            if (body)
                body->deleteObject();
    }
};

/// A cube map that notes the stages it is set to.
class UnitRecordingCube : public GFXNullCubemap
{
public:
    void setToTexUnit(std::uint32_t stage) override { units.push_back(stage); }
    // Stages in the order they were set, so the last entry is where the cube ended up.
    std::vector<std::uint32_t> units;
};

// Searches from the newest draw back; the underwater tint is the fan the tests look for. The
// result points into the device's own list, so it should be read before anything else is drawn.
// Null when no fan was drawn.
const test::GFXRecordingDevice::Draw* lastFan(const test::GFXRecordingDevice& device)
{
    for (auto it = device.draws.rbegin(); it != device.draws.rend(); ++it)
        if (it->type == GFXTriangleFan)
            return &*it;
    return nullptr;
}
} // namespace

TEST_F(WaterRenderTest, BasicLightingPicksTheBasicMaterialsAndTintsUnderwater)
{
    useLighting("BLM");
    test::GhostOf<WaterBlock>* block = addBlock();
    block->mUnderwaterColor = ColorI(10, 20, 30, 200);

    drawFrom(*block, 20.0f);
    EXPECT_EQ(mDrawnWith, (std::vector<std::string>{"WaterBasicMat"}));
    EXPECT_TRUE(block->isBasicLighting());
    ASSERT_FALSE(mDevice.draws.empty());
    EXPECT_TRUE(mDevice.draws.back().indexed);
    EXPECT_EQ(mDevice.draws.back().vertexSize, 48u)
        << "the water vertex, whatever the material was built for";
    EXPECT_EQ(mDevice.draws.back().primitiveCount, 800u);
    EXPECT_EQ(lastFan(mDevice), nullptr) << "no tint above the water";

    mDrawnWith.clear();
    // The device's draws are not cleared, but no fan was found after the first frame, so one found
    // now belongs to this frame.
    drawFrom(*block, -2.0f);
    EXPECT_EQ(mDrawnWith, (std::vector<std::string>{"UnderWaterBasicMat"}));
    const test::GFXRecordingDevice::Draw* tint = lastFan(mDevice);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->primitiveCount, 2u);
    // Each tint vertex is 12 bytes of position followed by 4 of colour, and four of them make the
    // 64 bytes checked next.
    ASSERT_EQ(tint->vertexSize, 16u);
    ASSERT_GE(tint->bytes.size(), 64u);
    for (int i = 0; i < 4; ++i)
    {
        ColorI colour;
        std::memcpy(&colour, tint->bytes.data() + 16 * i + 12, 4);
        // The buffer holds the colour in the device's channel order. Applying the swizzle a second
        // time undoes it, which needs a swizzle that is its own inverse.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&colour, 4);
        EXPECT_EQ(colour, ColorI(10, 20, 30, 200)) << i;
    }
    // The first corner sits half a pixel off the bottom-left of the view.
    float corner[3];
    std::memcpy(corner, tint->bytes.data(), 12);
    // The view is 2 units across 640 pixels, so one pixel is 2/640 and half of one is 1/640; the
    // height gives 1/480 in the same way.
    EXPECT_FLOAT_EQ(corner[0], -1.0f - 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(corner[1], -1.0f + 1.0f / 480.0f);
}

// The materials are made for the vertices the body draws: a plain material
// reads their normal and is lit, and the scene data carries the state's
// ambient light as for any lit surface.
TEST_F(WaterRenderTest, MaterialsAreMadeForTheWaterVertex)
{
    useLighting("BLM");
    test::GhostOf<WaterBlock>* block = addBlock();
    // The draw comes first because the instance is looked up while drawing, and it records its
    // layout in init and the ambient light in each pass.
    drawFrom(*block, 20.0f);
    auto* instance =
        dynamic_cast<test::RecordingWaterInstance*>(block->getMaterialInstance(WaterObject::BasicWaterMat));
    ASSERT_NE(instance, nullptr);
    // Compares pointers: the instance must be given the water vertex's own layout object, not one
    // that merely looks alike.
    ASSERT_EQ(instance->initLayout, WaterVertex::getLayout());
    EXPECT_EQ(WaterVertex::getLayout()->getSizeInBytes(), 48u);
    bool normal = false;
    for (std::uint32_t i = 0; i < instance->initLayout->getElementCount(); ++i)
        normal = normal || instance->initLayout->getElement(i).semantic == String("NORMAL");
    EXPECT_TRUE(normal);
    EXPECT_EQ(instance->lastAmbient, ColorF(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(WaterRenderTest, AdvancedLightingPicksTheFullMaterials)
{
    useLighting("ADVLM");
    test::GhostOf<WaterBlock>* block = addBlock();
    drawFrom(*block, 20.0f);
    drawFrom(*block, -1.0f);
    // One block moves between the two materials as the camera goes under, and the list shows them
    // in that order.
    EXPECT_EQ(mDrawnWith, (std::vector<std::string>{"WaterMat", "UnderWaterMat"}));
    // Covers both frames: with advanced lighting even the underwater one has no tint fan.
    EXPECT_EQ(lastFan(mDevice), nullptr);
}

TEST_F(WaterRenderTest, RippleScalesDirectionsEmissiveAndTheReflectionSize)
{
    useLighting("ADVLM");
    struct Case
    {
        Point2F scale;
        Point2F sent;
    };
    // A positive scale is sent as its reciprocal, so 4 becomes 0.25 and 0.5 becomes 2. Zero and
    // negative values go through unchanged, which also avoids dividing by zero.
    const Case cases[] = {{Point2F(0, 0), Point2F(0, 0)},
                          {Point2F(4, 0.5f), Point2F(0.25f, 2)},
                          {Point2F(-2, 1), Point2F(-2, 1)}};
    test::GhostOf<WaterBlock>* block = addBlock();
    for (const Case& c : cases)
    {
        block->mRippleTexScale[0] = c.scale;
        block->mRippleDir[0] = Point2F(1, 0);
        drawFrom(*block, 20.0f);
        const test::RecordedConstants& k = constantsOf("WaterMat");
        ASSERT_TRUE(k.has("$rippleTexScale"));
        EXPECT_FLOAT_EQ(k.at("$rippleTexScale")[0], c.sent.x) << c.scale.x;
        EXPECT_FLOAT_EQ(k.at("$rippleTexScale")[1], c.sent.y) << c.scale.y;
        const std::vector<float>& rotation = k.at("$rippleMat");
        // Three waves of four floats each. The first four belong to wave 0, whose direction (1, 0)
        // gives a quarter turn.
        ASSERT_EQ(rotation.size(), 12u);
        const float expected[4] = {0, 1, -1, 0};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rotation[i], expected[i], 1e-6f) << i;
        // The direction is negated on its way to the material: 1 is sent as -1.
        EXPECT_EQ(k.at("$rippleDir")[0], -1.0f);
        EXPECT_EQ(k.at("$reflectTexSize"), (std::vector<float>{0, 0}));
        // The largest finite float, so the block sets no practical limit on the distance.
        EXPECT_EQ(k.at("$undulateMaxDist")[0], 3.4028235e38f);
        EXPECT_EQ(k.at("$reflectParams"), (std::vector<float>{0, 0, 1000, 1}))
            << "cubemap without reflection";
        EXPECT_EQ(k.at("$baseColor"), (std::vector<float>{0, 0, 1, 1}));
    }

    LightInfo* sun = mLights->getSpecialLight(LightManager::slSunLightType, true);
    ASSERT_NE(sun, nullptr);
    sun->setColor(ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    sun->setBrightness(2.0f);
    block->mSpecularColor = ColorF(0.2f, 0.4f, 0.6f, 1.0f);
    drawFrom(*block, 20.0f);
    const test::RecordedConstants& lit = constantsOf("WaterMat");
    EXPECT_EQ(lit.at("$ambientColor"), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // Specular is scaled by the sun's colour times its brightness: 0.5 * 2 = 1 leaves green at
    // 0.4. With the colour at 0.25 below, the factor is 0.5 and green drops to 0.2.
    EXPECT_NEAR(lit.at("$specularParams")[1], 0.4f, 1e-6f);
    sun->setColor(ColorF(0.25f, 0.25f, 0.25f, 1.0f));
    drawFrom(*block, 20.0f);
    EXPECT_NEAR(constantsOf("WaterMat").at("$specularParams")[1], 0.2f, 1e-6f) << "scaled by the sun";
    // An emissive body ignores the scene's light: ambient becomes white and the specular colour is
    // sent unscaled, though the sun is still at half strength.
    block->mEmissive = true;
    drawFrom(*block, 20.0f);
    const test::RecordedConstants& glowing = constantsOf("WaterMat");
    EXPECT_EQ(glowing.at("$ambientColor"), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(glowing.at("$specularParams"), (std::vector<float>{0.2f, 0.4f, 0.6f, 48.0f}));
}

TEST_F(WaterRenderTest, AnEmptyRippleTextureBindsTheWarningTexture)
{
    useLighting("ADVLM");
    test::MountedFolder folder{"water_render_warning"};
    // The file must exist before the block is added, because the block has its textures as soon as
    // it is in the simulation, before any draw.
    folder.write("core/art/warnmat.png", test::solidPngBytes(2, 2, ColorI(255, 0, 255)));
    test::GhostOf<WaterBlock>* block = addBlock();
    GFXTexHandle warning;
    ASSERT_TRUE(warning.setFromFile("core/art/warnmat", &GFXDefaultStaticDiffuseProfile, "test"));
    ASSERT_NE(block->getRippleTexture(), nullptr);
    // Pointer equality holds because loading the same file twice returns the one cached texture.
    EXPECT_EQ(block->getRippleTexture(), warning.getPointer());
    EXPECT_EQ(block->getFoamTexture(), warning.getPointer());
    // Clearing the log limits the search to this frame; stage 0 is where the recording material
    // puts "$bumpMap".
    mDevice.log.clear();
    drawFrom(*block, 20.0f);
    EXPECT_NE(mDevice.joinedLog().find("texture0+"), std::string::npos)
        << "the ripple slot: " << mDevice.joinedLog();
}

// Only the materials above the surface see the sky cube; the others have its
// slot cleared. Foam and depth gradient go to the full above-water one only.
TEST_F(WaterRenderTest, TheSkyCubeAndFoamGoOnlyToTheMaterialsThatUseThem)
{
    test::MountedFolder folder{"water_render_slots"};
    folder.write("core/art/warnmat.png", test::solidPngBytes(2, 2, ColorI(255, 0, 255)));
    auto* sky = new CubemapData();
    auto* cube = new UnitRecordingCube();
    // The sky object's handle keeps the cube alive, so the raw pointer may be used until the sky
    // is deleted at the end.
    sky->mCubemap = cube;
    ASSERT_TRUE(sky->addToSim("WaterRenderTestSky"));
    GFXCubemapHandle decoy(new UnitRecordingCube());
    struct Case
    {
        const char* lighting;
        float height;
        const char* material;
        bool cubeBound;
        bool foamBound;
    };
    const Case cases[] = {
        {"BLM", -2.0f, "UnderWaterBasicMat", false, false},
        {"ADVLM", -2.0f, "UnderWaterMat", false, false},
        {"BLM", 20.0f, "WaterBasicMat", true, false},
        {"ADVLM", 20.0f, "WaterMat", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.material);
        useLighting(c.lighting);
        test::GhostOf<WaterBlock>* block = addBlock();
        block->mCubemapName = "WaterRenderTestSky";
        // The block loaded its textures when it was added, before it had a cube name, so they are
        // loaded again to resolve it.
        block->loadWaterTextures();
        // Another cube in the sky slot and nothing in the foam slots, so
        // that what the draw binds or clears shows.
        mDevice.bindCubemap(3, decoy);
        mDevice.bindTexture(1, nullptr);
        mDevice.bindTexture(2, nullptr);
        // Pushes the bindings through to the device now. Left pending, they would be logged during
        // the draw and mistaken for the block's own.
        mDevice.applyPendingState(false);
        mDevice.log.clear();
        cube->units.clear();
        mDrawnWith.clear();
        drawFrom(*block, c.height);
        EXPECT_EQ(mDrawnWith, (std::vector<std::string>{c.material}));
        const std::string log = mDevice.joinedLog();
        // Stage 3 is the register of "$skyMap". The empty check comes first because back() needs
        // an element.
        EXPECT_EQ(!cube->units.empty() && cube->units.back() == 3u, c.cubeBound);
        EXPECT_EQ(log.find("texture3-") != std::string::npos, !c.cubeBound)
            << "the sky slot cleared: " << log;
        EXPECT_EQ(log.find("texture1+") != std::string::npos, c.foamBound) << log;
        EXPECT_EQ(log.find("texture2+") != std::string::npos, c.foamBound) << log;
        // The block and the lighting are removed so that the next row can start with another
        // manager; the fixture's pointer to the block turns null.
        block->deleteObject();
        mLights->deactivate();
        mLights.reset();
    }
    sky->deleteObject();
}

TEST_F(WaterRenderTest, AMaterialNameThatNamesNoMaterialDrawsNothingAndIsTriedAgain)
{
    useLighting("ADVLM");
    test::GhostOf<WaterBlock>* block = addBlock();
    // Slot 0 is the surface material for advanced lighting, the one a camera above the water asks
    // for.
    block->mSurfMatName[0] = "WaterRenderTestMissing";
    const std::size_t before = mDevice.draws.size();
    drawFrom(*block, 20.0f);
    EXPECT_EQ(mDevice.draws.size(), before);
    EXPECT_EQ(block->getMaterialInstance(0), nullptr);
    auto* late = new test::RecordingWaterMaterial();
    late->label = "late";
    late->drawnWith = &mDrawnWith;
    ASSERT_TRUE(late->addToSim("WaterRenderTestMissing"));
    // Nothing on the block has changed since the failed draw, so the name must be looked up again
    // when drawing.
    drawFrom(*block, 20.0f);
    EXPECT_EQ(mDrawnWith, (std::vector<std::string>{"late"}));
    // This material is not in mMaterials, so TearDown would not delete it.
    late->deleteObject();

    // One that does not build is dropped too.
    test::GhostOf<WaterBlock>* other = addBlock();
    // Must be set before the new block's first draw, since an instance copies the flag when it is
    // created.
    mMaterials[0]->builds = false;
    mDrawnWith.clear();
    drawFrom(*other, 20.0f);
    EXPECT_TRUE(mDrawnWith.empty());
    EXPECT_EQ(other->getMaterialInstance(0), nullptr);
}

TEST_F(WaterRenderTest, NoQueryIsBegunWhileTheLastOneStillWaits)
{
    useLighting("ADVLM");
    // Queries are made only while this is on. It spans the creation and the adding of the block,
    // and switching it off afterwards leaves exactly one query to watch.
    mDevice.makeQueries = true;
    auto* block = new test::GhostOf<WaterBlock>();
    // Set before the block is added, which is why addBlock is not used here.
    test::setWaterField(*block, "fullReflect", "1");
    ASSERT_TRUE(block->addToSim());
    mBodies.push_back(block);
    mDevice.makeQueries = false;
    ASSERT_TRUE(block->isReflectorRegistered());
    ASSERT_EQ(mDevice.queries.size(), 1u);
    test::CountingOcclusionQuery& query = *mDevice.queries[0];
    PlaneReflector& reflector = block->getReflector();
    ASSERT_EQ(reflector.getOcclusionQuery(), &query);
    ReflectParams params;
    params.culler.setFromFov(false, 1.0f, 4.0f / 3.0f, 0.1f, 500.0f, MatrixF(true));
    struct Step
    {
        GFXOcclusionQuery::OcclusionQueryStatus status;
        // A running total, not a count for the step: 1, 1, 1, then 2.
        int begunAfter;
    };
    // The first frame queries; while the answer waits none is begun; once
    // it has come, the next frame queries again.
    for (const Step& step : {Step{GFXOcclusionQuery::Unset, 1}, Step{GFXOcclusionQuery::Waiting, 1},
                             Step{GFXOcclusionQuery::Waiting, 1}, Step{GFXOcclusionQuery::NotOccluded, 2}})
    {
        // The status is changed before the score is worked out and the frame drawn, so both see
        // the new answer.
        query.status = step.status;
        (void)reflector.calcScore(params);
        drawFrom(*block, 5.0f);
        EXPECT_EQ(query.begun, step.begunAfter) << int(step.status);
        EXPECT_EQ(query.ended, query.begun);
    }
    // Without the field no query runs.
    test::setWaterField(*block, "useOcclusionQuery", "0");
    drawFrom(*block, 5.0f);
    EXPECT_EQ(query.begun, 2);
}

TEST_F(WaterRenderTest, TheFogEffectFollowsTheBodyTheCameraIsIn)
{
    useLighting("ADVLM");
    Con::evaluateText("function UnderwaterFogPostFx::onEnabled(%this) { return true; }");
    auto* effect = new PostEffect();
    ASSERT_TRUE(effect->addToSim("UnderwaterFogPostFx"));
    auto* connection = new GameConnection();
    ASSERT_TRUE(connection->addToSim());
    // The body reaches the camera through this global connection, so the connection, its camera
    // object and the camera's water must all be in place before the first draw.
    GameConnection::setConnectionToServer(connection);
    auto* camera = new WaterTestCamera();
    ASSERT_TRUE(camera->addToSim());
    connection->setCameraObject(camera);

    test::GhostOf<WaterBlock>* block = addBlock();
    test::setWaterField(*block, "waterFogDensity", "0.75");
    test::GhostOf<WaterBlock>* other = addBlock();

    camera->inside = block;
    drawFrom(*block, -1.0f);
    EXPECT_TRUE(effect->isEnabled());
    // The density set on the block has to arrive in the scene's own fog data.
    EXPECT_EQ(gClientSceneGraph->getWaterFogData().density, 0.75f);
    EXPECT_NE(NamedTexTarget::lookup("waterDepthGradMap"), nullptr);

    // In another body: this one leaves the effect and the scene's fog alone.
    camera->inside = other;
    // A marker value: if the block still wrote its fog, this would turn back into 0.75.
    gClientSceneGraph->getWaterFogData().density = 0.5f;
    drawFrom(*block, -1.0f);
    EXPECT_TRUE(effect->isEnabled());
    EXPECT_EQ(gClientSceneGraph->getWaterFogData().density, 0.5f);

    camera->inside = nullptr;
    drawFrom(*block, -1.0f);
    // In no water at all, the block does switch the effect off, unlike when the camera is in
    // another body.
    EXPECT_FALSE(effect->isEnabled());

    // The camera names this block but stands at height 5, above its surface, so the effect must
    // not come on again.
    camera->inside = block;
    drawFrom(*block, 5.0f);
    EXPECT_FALSE(effect->isEnabled()) << "above the surface";

    // The global pointer is cleared before the connection it names is deleted, so nothing finds a
    // dead one.
    GameConnection::setConnectionToServer(nullptr);
    camera->deleteObject();
    connection->deleteObject();
    // The bodies go here, ahead of the effect, instead of waiting for the destructor, which then
    // finds only null pointers.
    for (SimObjectPtr<SimObject>& body : mBodies)
        if (body)
            body->deleteObject();
    effect->deleteObject();
}
