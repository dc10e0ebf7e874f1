// Point and spot lights: their light info, scaling and clamping, dirty
// bits, submission, mount following and the ghost update with what it
// refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/lights/lightAnimData.h"
#include "qnr/lights/lightFlareData.h"
#include "qnr/lights/pointLight.h"
#include "qnr/lights/spotLight.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "support/gfxRecordingDevice.h"
#include "support/testLightManager.h"

namespace
{
// Provides the script engine, the sim and the scene managers, plus one animation and one flare
// datablock for lights to refer to. SetUp creates the datablocks through script, so the engine and
// kernel members must already be running.
class LightObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Con::evaluateText("datablock LightAnimData(LightObjTestAnim) { brightnessA = 0; brightnessZ = 1; "
                          "brightnessPeriod = 1; brightnessKeys = \"az\"; };"
                          "datablock LightFlareData(LightObjTestFlare) { elementDist[0] = 0; };");
        mAnim = dynamic_cast<LightAnimData*>(Sim::lookupObject("LightObjTestAnim"));
        mFlare = dynamic_cast<LightFlareData*>(Sim::lookupObject("LightObjTestFlare"));
        ASSERT_NE(mAnim, nullptr);
        ASSERT_NE(mFlare, nullptr);
        // The connection error text is static and outlives a test. It is emptied here and again in
        // TearDown, so that an error provoked on purpose is not seen by another test.
        NetConnection::setLastErrorText("%s", "");
    }
    void TearDown() override { NetConnection::setLastErrorText("%s", ""); }

    /// Packs the light with the mask and unpacks it into the copy.
    static void sendUpdate(LightBase& from, LightBase& to, std::uint32_t mask)
    {
        std::vector<std::uint8_t> bytes(2048);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)from.packUpdate(nullptr, mask, &out);
        // The reader's size is what was written, not the whole buffer, so an unpack that reads
        // more than the pack wrote runs into the end of the stream instead of the zeros behind it.
        BitStream in(bytes.data(), out.getPosition());
        to.unpackUpdate(nullptr, &in);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    LightAnimData* mAnim = nullptr;
    LightFlareData* mFlare = nullptr;
};

// The mask for a full update; a single bit sends just that group, as the later DatablockMask
// update does.
constexpr std::uint32_t kAllLightBits =
    LightBase::EnabledMask | LightBase::TransformMask | LightBase::UpdateMask | LightBase::DatablockMask;
} // namespace

TEST_F(LightObjectTest, EveryFieldOfTheUpdateRoundTrips)
{
    SpotLight spot;
    spot.mIsEnabled = false;
    spot.mColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    spot.mBrightness = 3.0f;
    spot.mCastShadows = true;
    spot.mStaticRefreshFreq = 100;
    spot.mDynamicRefreshFreq = 16;
    spot.mCastStaticTypeShadows = false;
    spot.mCastDynamicTypeShadows = false;
    spot.mPriority = 2.5f;
    spot.mAnimState.active = false;
    spot.mAnimState.animationPeriod = 4.0f;
    spot.mAnimState.animationPhase = 0.25f;
    spot.mFlareScale = 0.5f;
    spot.mRange = 12.0f;
    spot.mInnerConeAngle = 20.0f;
    spot.mOuterConeAngle = 30.0f;
    spot.mAnimationData = mAnim;
    spot.mFlareData = mFlare;
    MatrixF at(true);
    at.setPosition(Point3F(1, 2, 3));
    spot.setTransform(at);

    SpotLight copy;
    sendUpdate(spot, copy, kAllLightBits);
    // An empty text shows that both datablock references were accepted, since a refused one leaves
    // an error here.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_FALSE(copy.mIsEnabled);
    EXPECT_EQ(copy.mColor, spot.mColor);
    EXPECT_EQ(copy.mBrightness, 3.0f);
    EXPECT_TRUE(copy.mCastShadows);
    EXPECT_EQ(copy.mStaticRefreshFreq, 100);
    EXPECT_EQ(copy.mDynamicRefreshFreq, 16);
    EXPECT_FALSE(copy.mCastStaticTypeShadows);
    EXPECT_FALSE(copy.mCastDynamicTypeShadows);
    EXPECT_EQ(copy.mPriority, 2.5f);
    EXPECT_FALSE(copy.mAnimState.active);
    EXPECT_EQ(copy.mAnimState.animationPeriod, 4.0f);
    EXPECT_EQ(copy.mAnimState.animationPhase, 0.25f);
    EXPECT_EQ(copy.mFlareScale, 0.5f);
    EXPECT_EQ(copy.mRange, 12.0f);
    EXPECT_EQ(copy.mInnerConeAngle, 20.0f);
    EXPECT_EQ(copy.mOuterConeAngle, 30.0f);
    EXPECT_EQ(copy.mAnimationData, mAnim);
    EXPECT_EQ(copy.mFlareData, mFlare);
    // The position is compared within a tolerance, unlike the fields above, which must come back
    // exactly.
    EXPECT_LT((copy.getTransform().getPosition() - Point3F(1, 2, 3)).length(), 1e-4f);

    PointLight point;
    point.mRadius = 9.0f;
    PointLight pointCopy;
    sendUpdate(point, pointCopy, kAllLightBits);
    EXPECT_EQ(pointCopy.mRadius, 9.0f);

    // Cleared presence flags clear both references.
    spot.mAnimationData = nullptr;
    spot.mFlareData = nullptr;
    // Sends the datablock group alone. The copy still holds both pointers from the first update,
    // so finding null proves that this update cleared them.
    sendUpdate(spot, copy, LightBase::DatablockMask);
    EXPECT_EQ(copy.mAnimationData, nullptr);
    EXPECT_EQ(copy.mFlareData, nullptr);
}

TEST_F(LightObjectTest, UpdatesWithBadContentStopOrAreRefused)
{
    // An id of another class: the connection's error, the packet stops,
    // the reference stays null.
    std::vector<std::uint8_t> bytes(512);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    PointLight source;
    // The flare's address is stored as an animation pointer so that the packet carries a reference
    // to an object of the wrong class. The pointer is reset below, before the source is used
    // again.
    source.mAnimationData = reinterpret_cast<LightAnimData*>(mFlare);
    (void)source.packUpdate(nullptr, LightBase::DatablockMask, &out);
    PointLight target;
    // Starts with a valid reference, so the null expected below has to come from the refused
    // update.
    target.mAnimationData = mAnim;
    BitStream in(bytes.data(), out.getPosition());
    target.unpackUpdate(nullptr, &in);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Light::unpackUpdate() - invalid LightAnimData!");
    EXPECT_EQ(target.mAnimationData, nullptr);
    source.mAnimationData = nullptr;

    // A transform that is not a number is not taken.
    MatrixF bad(true);
    bad.setPosition(Point3F(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    std::vector<std::uint8_t> buffer(512);
    BitStream write(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // The packet is written by hand in the order unpackUpdate reads it, with the base class part
    // packed under mask 0. The flag just before writeTransform announces the transform, and the
    // two cleared flags after it end the packet with no further groups.
    write.writeFlag(false);
    (void)source.SceneObject::packUpdate(nullptr, 0, &write);
    write.writeFlag(true);
    write.writeFlag(true);
    write.writeTransform(bad);
    write.writeFlag(false);
    write.writeFlag(false);
    PointLight kept;
    BitStream read(buffer.data(), write.getPosition());
    kept.unpackUpdate(nullptr, &read);
    // Only x was made NaN, so a finite x is enough to show that the transform was refused.
    EXPECT_TRUE(std::isfinite(kept.getTransform().getPosition().x));

    // Cut short anywhere: nothing read past the end, nothing out of range.
    SpotLight full;
    full.mAnimationData = mAnim;
    std::vector<std::uint8_t> whole(2048);
    BitStream fullOut(whole.data(), static_cast<std::int32_t>(whole.size()));
    (void)full.packUpdate(nullptr, kAllLightBits, &fullOut);
    // Tries every shorter length in bytes, from an empty stream to one byte less than the full
    // update. Each round unpacks into a new light, so values read in a longer or shorter round
    // cannot hide a bad one.
    for (std::int32_t cut = 0; cut < static_cast<std::int32_t>(fullOut.getPosition()); ++cut)
    {
        SpotLight partial;
        BitStream part(whole.data(), cut);
        partial.unpackUpdate(nullptr, &part);
        EXPECT_TRUE(std::isfinite(partial.mRange)) << cut;
    }
}

TEST_F(LightObjectTest, ScalingAndClampsShapeTheLight)
{
    SpotLight spot;
    spot.setScale(Point3F(2, 4, 2));
    // The y scale becomes the range, and the cone is fitted to the width: twice the arcsine of 2 /
    // 4 is 2 * 30 = 60 degrees. The original scale must still read back.
    EXPECT_FLOAT_EQ(spot.mRange, 4.0f);
    EXPECT_NEAR(spot.mOuterConeAngle, 60.0f, 1e-4f);
    EXPECT_EQ(spot.getScale(), Point3F(2, 4, 2));
    EXPECT_NE(spot.getDirtyMask() & LightBase::UpdateMask, 0u);

    PointLight point;
    point.setScale(Point3F(3, 6, 9));
    // A point light has one radius, so an uneven scale is reduced to a single number, and getScale
    // returns that number on all three axes.
    EXPECT_FLOAT_EQ(point.mRadius, 6.0f);
    EXPECT_EQ(point.getScale(), Point3F(6, 6, 6));

    SpotLight clamped;
    clamped.mOuterConeAngle = 0.0f;
    clamped.mRange = 0.0f;
    // updateLightInfo writes the limits back into the light's own fields as well as into the light
    // info, so a zero angle becomes 0.01 and a zero range 0.05 in both places.
    clamped.updateLightInfo();
    EXPECT_FLOAT_EQ(clamped.mOuterConeAngle, 0.01f);
    EXPECT_FLOAT_EQ(clamped.mRange, 0.05f);
    EXPECT_EQ(clamped.getLightInfo()->getRange(), Point3F(0.05f, 0.05f, 0.05f));
    clamped.mInnerConeAngle = 60.0f;
    clamped.mOuterConeAngle = 45.0f;
    clamped.updateLightInfo();
    // When the angles conflict, the inner one is lowered to the outer one; the outer angle stays
    // at 45.
    EXPECT_FLOAT_EQ(clamped.mInnerConeAngle, 45.0f);
    EXPECT_FLOAT_EQ(clamped.getLightInfo()->getOuterConeAngle(), 45.0f);
    EXPECT_EQ(clamped.getLightInfo()->getType(), LightInfo::Spot);

    // A point light's radius is taken as it is; only a spot light's range
    // has a floor.
    point.mRadius = 0.0f;
    point.updateLightInfo();
    EXPECT_FLOAT_EQ(point.mRadius, 0.0f);
    EXPECT_EQ(point.getLightInfo()->getRange(), Point3F(0.0f, 0.0f, 0.0f));

    // The shadow-caster exclusion word.
    for (const auto& [both, word] : {std::pair{true, 0u}, std::pair{false, 768u}})
    {
        // Both flags are switched together. Casting both kinds excludes nothing, word 0; casting
        // neither sets two bits, 512 + 256 = 768.
        point.mCastStaticTypeShadows = both;
        point.mCastDynamicTypeShadows = both;
        point.updateLightInfo();
        EXPECT_EQ(point.getLightInfo()->getShadowFreeTypes(), word);
    }
    EXPECT_EQ(point.getTypeMask(), 66u);
}

TEST_F(LightObjectTest, EnableSubmitAndAnimationMarkOnlyChanges)
{
    auto* light = new PointLight;
    ASSERT_TRUE(light->addToSim());
    // Clears the bits left from construction and registration, so that the masks below show only
    // what each call adds.
    light->clearDirtyBits(0xffffffffu);
    light->setLightEnabled(true);
    // A new light is already enabled, so enabling it again is no change and must not cause a
    // network update.
    EXPECT_EQ(light->getDirtyMask(), 0u);
    light->setLightEnabled(false);
    EXPECT_EQ(light->getDirtyMask(), static_cast<std::uint32_t>(LightBase::EnabledMask));

    test::TestLightManager manager("Light Object Test Lighting", "LOTL");
    light->submitLights(&manager, false);
    EXPECT_TRUE(manager.getFrameLights().empty());
    light->setLightEnabled(true);
    // With the second argument true, even an enabled light submits nothing.
    light->submitLights(&manager, true);
    EXPECT_TRUE(manager.getFrameLights().empty());
    light->submitLights(&manager, false);
    ASSERT_EQ(manager.getFrameLights().size(), 1u);
    // The manager receives the light's own LightInfo, not a copy. The frame list is therefore
    // emptied while the light still exists.
    EXPECT_EQ(manager.getFrameLights()[0], light->getLightInfo());
    manager.clearFrameLights();

    light->clearDirtyBits(0xffffffffu);
    light->playAnimation();
    // The animation is active by default, so playing it changes nothing. Pausing does, and playing
    // with a datablock afterwards changes both the active state and the reference, hence two bits.
    EXPECT_EQ(light->getDirtyMask(), 0u);
    light->pauseAnimation();
    EXPECT_EQ(light->getDirtyMask(), static_cast<std::uint32_t>(LightBase::UpdateMask));
    light->clearDirtyBits(0xffffffffu);
    light->playAnimation(mAnim);
    EXPECT_EQ(light->getDirtyMask(),
              static_cast<std::uint32_t>(LightBase::UpdateMask | LightBase::DatablockMask));
    light->deleteObject();
}

TEST_F(LightObjectTest, MountedLightFollowsItsMountWithoutDirtyBits)
{
    auto* mount =
        new test::BoxSceneObject(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 0, 0), StaticShapeObjectType);
    ASSERT_TRUE(mount->addToSim());
    auto* light = new SpotLight;
    ASSERT_TRUE(light->addToSim());
    MatrixF offset(true);
    // The offset is the identity, so the light is expected exactly where the mount is.
    ASSERT_TRUE(mount->mountObject(light, 0, offset));
    MatrixF moved(true);
    moved.setPosition(Point3F(5, 6, 7));
    mount->setTransform(moved);
    mount->setRenderTransform(moved);
    // Cleared after the mount has moved, so that only bits raised by advanceTime are counted.
    light->clearDirtyBits(0xffffffffu);
    light->advanceTime(0.016f);
    EXPECT_LT((light->getLightInfo()->getPosition() - Point3F(5, 6, 7)).length(), 1e-4f);
    EXPECT_LT((light->getTransform().getPosition() - Point3F(5, 6, 7)).length(), 1e-4f);
    // Only the mounted bit is excused. Following the mount must not raise the transform bit, which
    // would send a transform update for each frame of movement.
    EXPECT_EQ(light->getDirtyMask() & ~static_cast<std::uint32_t>(SceneObject::MountedMask), 0u);
    light->deleteObject();
    mount->deleteObject();
}

TEST_F(LightObjectTest, GhostOverALocalConnectionCarriesTheLight)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* spot = new SpotLight;
    spot->mRange = 15.0f;
    spot->mColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
    MatrixF at(true);
    at.setPosition(Point3F(4, 5, 6));
    spot->setTransform(at);
    ASSERT_TRUE(spot->addToSim());
    pair.server->activateGhosting();
    // Ghosting takes several exchanges, so the pair is stepped before the ghost is looked up.
    pair.step(12);
    const std::int32_t index = pair.server->getGhostIndexOf(spot);
    ASSERT_NE(index, -1);
    // The server's ghost index also identifies the object on the client side. The cast checks that
    // the ghost was created as a spot light, not merely as some network object.
    auto* ghost = dynamic_cast<SpotLight*>(pair.client->localGhostAt(index));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mRange, 15.0f);
    EXPECT_EQ(ghost->mColor, ColorF(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_LT((ghost->getLightInfo()->getPosition() - Point3F(4, 5, 6)).length(), 1e-3f);
    EXPECT_EQ(ghost->getLightInfo()->getType(), LightInfo::Spot);

    // Changes made from script reach the ghost with the next update.
    spot->mBrightness = 0.5f;
    spot->mAnimationData = mAnim;
    // The two fields above were assigned directly, which marks nothing dirty. inspectPostApply
    // queues them for sending, while setLightEnabled marks its own change.
    spot->inspectPostApply();
    spot->setLightEnabled(false);
    pair.step(6);
    EXPECT_EQ(ghost->mBrightness, 0.5f);
    // The light info is checked besides the field, because the unpacked value has to be carried
    // over into it as well.
    EXPECT_EQ(ghost->getLightInfo()->getBrightness(), 0.5f);
    EXPECT_EQ(ghost->mAnimationData, mAnim);
    EXPECT_FALSE(ghost->isLightEnabled());
    // Deletes the server's object and lets the connection run on, so the removal can reach the
    // client. The ghost pointer must not be used after this.
    spot->deleteObject();
    pair.step(2);
}

namespace
{
// Collects editor render instances instead of drawing them, so that the test can call their
// delegates itself. The cast in addElement holds only while delegate instances are all that is
// submitted to this bin.
class EditorKeepingBin : public RenderBinManager
{
public:
    EditorKeepingBin() : RenderBinManager(RenderPassManager::RIT_Editor, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<DelegateRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<DelegateRenderInst*> kept;
};
} // namespace

TEST_F(LightObjectTest, VisualizationDrawsTheReachEvenWhenDisabled)
{
    test::GFXRecordingDevice device;
    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    auto* bin = new EditorKeepingBin;
    pass->addManager(bin);
    SceneManager scene(true);
    MatrixF camera(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, camera);
    SceneRenderState state(&scene, SPT_Diffuse, SceneCameraView(RectI(0, 0, 64, 64), frustum, camera, camera),
                           pass);

    PointLight point;
    point.mRadius = 3.0f;
    point.mColor = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
    point.setLightEnabled(false);
    point.prepareRender(&state);
    EXPECT_TRUE(bin->kept.empty());
    LightBase::smRenderViz = true;
    point.prepareRender(&state);
    // The flag is static and shared by all lights. It is switched off before the assertion below,
    // which could otherwise leave the test with it still on.
    LightBase::smRenderViz = false;
    ASSERT_EQ(bin->kept.size(), 1u);
    // Drops whatever was recorded so far, so that the draws counted next come from the delegate
    // alone.
    device.draws.clear();
    bin->kept[0]->renderDelegate(bin->kept[0], &state, nullptr);
    EXPECT_FALSE(device.draws.empty());
    // Half intensity rounds up, 0.5 * 255 = 127.5 to 128, and the alpha is 16 although the light's
    // own alpha is 1.
    EXPECT_EQ(lightVizColor(point.mColor), ColorI(255, 128, 0, 16));
    // An override material draws nothing.
    device.draws.clear();
    // The light's address serves merely as a non-null material pointer. The delegate has to return
    // on seeing it, without dereferencing it.
    bin->kept[0]->renderDelegate(bin->kept[0], &state, reinterpret_cast<BaseMatInstance*>(&point));
    EXPECT_TRUE(device.draws.empty());
    // Ends the frame's instances, so the pointers in bin->kept must not be used from here on.
    pass->clearFrame();
    pass->deleteObject();
}

TEST_F(LightObjectTest, APlacedLightStartsItsAnimationAWholePhaseIn)
{
    PointLight point;
    const struct
    {
        const char* field;
        const char* value;
    } defaults[] = {{"animate", "1"}, {"animationPeriod", "1"}, {"animationPhase", "1"}};
    // Field names go through the string table because field lookup works with interned names. The
    // values come back as text, so the defaults are compared as strings: a phase of 1 with a
    // period of 1.
    for (const auto& d : defaults)
        EXPECT_STREQ(point.getDataField(StringTable::get().insert(d.field), nullptr), d.value) << d.field;
}
