// The client explosion on a local client and server pair: when its effect
// starts, how long it lives with and without a shape, its debris, camera
// shake, light and sub-explosions, and calcExplosionCoverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "console/sim/simGroup.h"
#include "explosionFixture.h"
#include "lighting/lightManager.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/debris.h"
#include "qnr/shapes/staticShape.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "sfx/sfxSoundFixture.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Tests share one route: data() names and tracks a datablock, the test sets its fields, load()
// registers and preloads it, and explode() makes an explosion from it on the client side of the
// pair. Datablocks and helper objects go into mMade, which TearDown empties. Explosions do not, so
// a test either deletes them itself or leaves them in the client connection's group.
class ExplosionTest : public test::SFXSoundFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPair.connect());
        // The effects manager is one object for the whole process, so shakes left by an earlier
        // test would be counted here. TearDown clears it again for the tests that follow.
        CameraEffectsManager::get().clear();
    }
    void TearDown() override
    {
        CameraEffectsManager::get().clear();
        // Deletion runs from newest to oldest, so an explosion datablock goes before the debris
        // datablock it points to. An entry whose object was already deleted reads as null and is
        // skipped.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (it->getPointer())
                (*it)->deleteObject();
    }

    /// A registered datablock, deleted after the test.
    ExplosionData* data(const char* name)
    {
        // The object is only named and tracked here. It reaches the simulation in load(), which
        // leaves room to set its fields in between.
        auto* d = new ExplosionData();
        d->assignName(name);
        mMade.push_back(d);
        return d;
    }
    // Set the fields that preloading reads, such as the shape name, before this call. A failed
    // ASSERT returns from this helper only; the calling test carries on, though it is marked as
    // failed.
    void load(ExplosionData* d)
    {
        ASSERT_TRUE(d->addToSim());
        String error;
        ASSERT_TRUE(d->preload(false, error)) << error.c_str();
    }

    /// An explosion made as its creators make one; null when refused.
    Explosion* explode(ExplosionData* d, const Point3F& at = Point3F(0, 0, 0),
                       const Point3F& normal = Point3F(0, 0, 1))
    {
        // Datablock, transform and initial state must all be in place before addToSim(), because
        // an explosion without delay starts while it is being registered. The result of
        // setDataBlock() is dropped on purpose: a missing datablock shows up as a refused
        // registration.
        auto* explosion = new Explosion();
        (void)explosion->setDataBlock(d);
        MatrixF transform(true);
        transform.setPosition(at);
        explosion->setTransform(transform);
        explosion->setInitialState(at, normal, 1.0f);
        if (!explosion->addToSim())
        {
            // A refused object was never taken over by the simulation, so plain delete is right
            // here. A registered one has to go through deleteObject().
            delete explosion;
            return nullptr;
        }
        return explosion;
    }

    // All debris in the client connection's group, whichever explosion threw it, so a test that
    // wants the count for one explosion has to delete the earlier pieces. The returned vector is a
    // copy, which lets the caller delete pieces while looping over it.
    std::vector<Debris*> debrisPieces() const
    {
        std::vector<Debris*> out;
        for (SimObject* object : *mPair.client.getPointer())
            if (auto* debris = dynamic_cast<Debris*>(object))
                out.push_back(debris);
        return out;
    }

    // Members are destroyed in reverse order, so the scene managers outlive the connected pair
    // that uses them.
    test::SceneManagers mScenes;
    test::GamePair mPair;
    // These pointers turn null when their object is deleted, so a test may delete a tracked object
    // early.
    std::vector<SimObjectPtr<SimObject>> mMade;
};
} // namespace

TEST_F(ExplosionTest, WithoutDelayTheEffectStartsDuringRegistration)
{
    writeWav("boom.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(ExplosionBoomDesc);");
    SFXProfile* boom =
        profile("ExplosionBoom", "description = ExplosionBoomDesc; filename = \"sfxsounds:/boom\";");
    ASSERT_NE(boom, nullptr);
    auto* debris = new DebrisData();
    ASSERT_TRUE(debris->addToSim());
    mMade.push_back(debris);

    ExplosionData* d = data("exNow");
    d->soundProfile = boom;
    d->particleEmitter = test::quietEmitterData();
    d->particleDensity = 5;
    d->debrisList[0] = debris;
    d->debrisNum = 3;
    load(d);

    // Taken just before the explosion, so the later checks count only the sounds started from here
    // on.
    const std::size_t sounds = system().getPlayOnceSources().size();
    Explosion* now = explode(d);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isActive());
    EXPECT_EQ(system().getPlayOnceSources().size(), sounds + 1);
    EXPECT_EQ(debrisPieces().size(), 3u);
    ASSERT_NE(now->getBurstEmitter(), nullptr);
    EXPECT_EQ(now->getBurstEmitter()->getLiveCount(), 5);
    EXPECT_EQ(now->getGroup(), mPair.client.getPointer());
    EXPECT_NE(now->getTypeMask() & (ExplosionObjectType | LightObjectType), 0u);

    // With a delay of 100 ms the fourth tick (128 ms) starts it.
    d->delayMS = 100;
    // The datablock is shared and read when an explosion starts, so the new delay holds for this
    // explosion and leaves the running one alone.
    Explosion* later = explode(d);
    ASSERT_NE(later, nullptr);
    SimObjectPtr<Explosion> watch = later;
    // Each tick adds 32 ms: three ticks reach 96 ms, still short of 100. Sound and debris must
    // stay at their old counts until the fourth.
    for (int tick = 1; tick <= 3; ++tick)
    {
        later->processTick(nullptr);
        EXPECT_FALSE(later->isActive()) << tick;
    }
    EXPECT_EQ(system().getPlayOnceSources().size(), sounds + 1);
    later->processTick(nullptr);
    EXPECT_TRUE(later->isActive());
    EXPECT_EQ(system().getPlayOnceSources().size(), sounds + 2);
    // Three pieces from each explosion; those of the first are still in the group.
    EXPECT_EQ(debrisPieces().size(), 6u);
    now->deleteObject();
    later->deleteObject();
}

// The ambient sequence of 2 s is divided by the play speed: 2000 / 2 = 1000 ms and 2000 / 0.05 =
// 40000 ms. Since lifetimeMS is also 1000, the slow case is the one that shows the sequence
// overriding it. The still shape has no ambient length, so lifetimeMS stands, no shape instance is
// made and the scale stays at 1.
TEST_F(ExplosionTest, AnAmbientShapeSetsTheLifeAndWithoutOneNothingIsDrawn)
{
    mFolder.write("ambient.dts", test::explosionShapeBytes(2.0f));
    mFolder.write("still.dts", test::explosionShapeBytes(0.0f));
    const struct
    {
        const char* name;
        const char* file;
        float playSpeed;
        std::uint32_t endingMS;
        bool drawn;
    } cases[] = {
        {"exFast", "ambient.dts", 2.0f, 1000, true},
        {"exSlow", "ambient.dts", 0.05f, 40000, true},
        {"exStill", "still.dts", 2.0f, 1000, false},
    };
    for (const auto& c : cases)
    {
        ExplosionData* d = data(c.name);
        // The field holds a bare pointer, so the path goes into the string table, whose text
        // outlives the path string built here.
        d->explosionShape = StringTable::get().insert(mFolder.path(c.file).c_str());
        d->playSpeed = c.playSpeed;
        d->lifetimeMS = 1000;
        d->explosionScale = Point3F(2, 2, 2);
        load(d);
        Explosion* explosion = explode(d);
        ASSERT_NE(explosion, nullptr) << c.name;
        EXPECT_EQ(explosion->getEndingMS(), c.endingMS) << c.name;
        EXPECT_EQ(explosion->getShapeInstance() != nullptr, c.drawn) << c.name;
        EXPECT_EQ(explosion->getScale(), c.drawn ? Point3F(2, 2, 2) : Point3F(1, 1, 1)) << c.name;
        // Only a drawn shape has an ambient thread; the still case would hand back nothing to ask.
        if (c.drawn)
        {
            EXPECT_FLOAT_EQ(explosion->getAmbientThread()->getTimeScale(), c.playSpeed) << c.name;
        }
        explosion->deleteObject();
    }
}

// With 4 pieces and a variance of 2, every count must lie between 2 and 6. Each round deletes its
// pieces and its explosion, so no round sees the debris of another.
TEST_F(ExplosionTest, DebrisCountVariesAndStartsHalfAUnitUp)
{
    auto* debris = new DebrisData();
    ASSERT_TRUE(debris->addToSim());
    mMade.push_back(debris);
    ExplosionData* d = data("exPieces");
    d->debrisList[0] = debris;
    d->debrisNum = 4;
    d->debrisNumVariance = 2;
    d->debrisVelocity = 3.0f;
    load(d);
    std::vector<std::size_t> counts;
    // Twelve rounds make a chance failure of the last check remote: if the five possible counts
    // were equally likely, all twelve would agree about once in 5^11, or 49 million, runs.
    for (int round = 0; round < 12; ++round)
    {
        Explosion* explosion = explode(d, Point3F(1, 2, 3));
        ASSERT_NE(explosion, nullptr);
        const std::vector<Debris*> pieces = debrisPieces();
        counts.push_back(pieces.size());
        EXPECT_GE(pieces.size(), 2u);
        EXPECT_LE(pieces.size(), 6u);
        for (Debris* piece : pieces)
        {
            // The pieces have not ticked yet, so despite their velocity they still sit at the
            // starting point: z = 3 plus the half unit gives 3.5.
            EXPECT_EQ(piece->getPosition(), Point3F(1, 2, 3.5f));
            piece->deleteObject();
        }
        explosion->deleteObject();
    }
    // The count really varies.
    EXPECT_NE(*std::min_element(counts.begin(), counts.end()),
              *std::max_element(counts.begin(), counts.end()));
}

// The distance is the one between the explosion and the client's control object, which stands at
// the origin. At 5 of 10 units the amplitude is down to 1/36, so 36 becomes 1 and 72 becomes 2,
// where a linear fall would leave 18 and 36. The radius itself is already outside: 10 units give
// no shake.
TEST_F(ExplosionTest, TheCameraShakeFallsOffWithDistanceInsideItsRadius)
{
    mFolder.write("still.dts", test::explosionShapeBytes(0.0f));
    auto* shapeData = new StaticShapeData();
    shapeData->shapeName = StringTable::get().insert(mFolder.path("still.dts").c_str());
    ASSERT_TRUE(shapeData->addToSim());
    mMade.push_back(shapeData);
    String error;
    ASSERT_TRUE(shapeData->preload(false, error)) << error.c_str();
    auto* control = new StaticShape();
    // The flag marks the shape as a client object and must be set before registration.
    control->setNetFlags(control->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(control->setDataBlock(shapeData));
    ASSERT_TRUE(control->addToSim());
    mMade.push_back(control);
    mPair.client->setControlObject(control);

    ExplosionData* d = data("exShake");
    d->shakeCamera = true;
    d->camShakeRadius = 10.0f;
    d->camShakeAmp = Point3F(36, 72, 0);
    d->camShakeDuration = 2.0f;
    load(d);
    const struct
    {
        float distance;
        std::size_t shakes;
    } cases[] = {{5.0f, 1}, {10.0f, 0}, {12.0f, 0}};
    for (const auto& c : cases)
    {
        // Without this the shake of the previous case would be counted again.
        CameraEffectsManager::get().clear();
        Explosion* explosion = explode(d, Point3F(c.distance, 0, 0));
        ASSERT_NE(explosion, nullptr);
        ASSERT_EQ(CameraEffectsManager::get().getEffectCount(), c.shakes) << c.distance;
        if (c.shakes)
        {
            auto* shake = dynamic_cast<CameraShake*>(CameraEffectsManager::get().getEffects().front());
            ASSERT_NE(shake, nullptr);
            // At the start the fade is 1: the amplitude is what it was given.
            shake->fadeAmplitude();
            EXPECT_NEAR(shake->getAmplitude().x, 1.0f, 1e-5f);
            EXPECT_NEAR(shake->getAmplitude().y, 2.0f, 1e-5f);
            EXPECT_EQ(shake->getAmplitude().z, 0.0f);
        }
        explosion->deleteObject();
    }
    // The connection lets go of the shape before TearDown deletes it.
    mPair.client->setControlObject(nullptr);
}

// Nine ticks of 32 ms make 288 ms, so the explosion is still alive at the end of the loop; a tenth
// would reach its life of 320 ms. At tick 5, t = 160 / 320 = 0.5, which gives a range of 2 and a
// blue of 0.5.
TEST_F(ExplosionTest, TheLightRangeFallsLinearlyOverTheLife)
{
    test::TestLightManager manager("ExplosionTestLM", "EXLM");
    ExplosionData* d = data("exLight");
    d->lightStartRadius = 4.0f;
    d->lightEndRadius = 0.0f;
    d->lightStartColor = ColorF(1, 0, 0, 1);
    d->lightEndColor = ColorF(0, 0, 1, 1);
    d->lightNormalOffset = 0.5f;
    d->lifetimeMS = 320;
    load(d);
    Explosion* explosion = explode(d, Point3F(0, 0, 2), Point3F(1, 0, 0));
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->getLightInfo()->getType(), LightInfo::Point);
    for (int tick = 0; tick < 9; ++tick)
    {
        const float t = float(tick * 32) / 320.0f;
        // A call with true, for static lighting, must add nothing; the same call with false adds
        // exactly one light.
        explosion->submitLights(&manager, true);
        EXPECT_TRUE(manager.getFrameLights().empty());
        explosion->submitLights(&manager, false);
        ASSERT_EQ(manager.getFrameLights().size(), 1u);
        const LightInfo* light = manager.getFrameLights().front();
        EXPECT_NEAR(light->getRange().x, 4.0f * (1.0f - t), 1e-5f) << tick;
        EXPECT_NEAR(light->getColor().blue, t, 1e-5f) << tick;
        // The light is pushed along the normal: (0, 0, 2) + 0.5 * (1, 0, 0).
        EXPECT_EQ(light->getPosition(), Point3F(0.5f, 0, 2));
        // Frame lights pile up until cleared, and the size check expects just this tick's light.
        manager.clearFrameLights();
        explosion->processTick(nullptr);
    }
    explosion->deleteObject();

    // Without radii the light stays the manager's and is never submitted.
    ExplosionData* dark = data("exDark");
    load(dark);
    Explosion* unlit = explode(dark);
    ASSERT_NE(unlit, nullptr);
    EXPECT_NE(unlit->getLightInfo()->getType(), LightInfo::Point);
    unlit->submitLights(&manager, false);
    EXPECT_TRUE(manager.getFrameLights().empty());
    unlit->deleteObject();
}

// Keys 0 and 1 share time 0, so interpolating between them would divide zero by zero. The lookup
// has to step past the pair and use the later key.
TEST_F(ExplosionTest, TheSizeKeysNeverGiveANaNScale)
{
    ExplosionData* d = data("exKeys");
    d->times[0] = 0.0f;
    d->times[1] = 0.0f;
    d->times[2] = 1.0f;
    d->sizes[0] = Point3F(1, 1, 1);
    d->sizes[1] = Point3F(3, 3, 3);
    d->sizes[2] = Point3F(5, 5, 5);
    d->lifetimeMS = 320;
    load(d);
    Explosion* explosion = explode(d);
    ASSERT_NE(explosion, nullptr);
    // t = 0 meets two equal key times: the later key.
    const MatrixF start = explosion->computeRenderTransform(Point3F(0, -10, 0));
    // The scale is set as a side effect of computeRenderTransform(), so it can only be checked
    // after that call. The second half of the test drops the returned matrix for the same reason.
    EXPECT_EQ(explosion->getScale(), Point3F(3, 3, 3));
    EXPECT_FALSE(std::isnan(start.getColumn3F(0).x));
    for (int tick = 0; tick < 5; ++tick)
        explosion->processTick(nullptr);
    (void)explosion->computeRenderTransform(Point3F(0, -10, 0));
    // Five ticks give t = 160 / 320 = 0.5, halfway between key 1 (size 3) and key 2 (size 5).
    EXPECT_NEAR(explosion->getScale().x, 4.0f, 1e-5f);
    explosion->deleteObject();
}

TEST_F(ExplosionTest, SubExplosionsStartAtOnceAndASelfListingOneStopsEightDeep)
{
    ExplosionData* child = data("exChild");
    load(child);
    ExplosionData* parent = data("exParent");
    // Slot 0 stays empty, which shows that a gap is skipped and does not end the list.
    parent->explosionList[1] = child;
    load(parent);
    // Ids grow, so a sub-explosion with a larger one was made after this point.
    const SimObjectId next = Sim::getNextObjectId();
    Explosion* explosion = explode(parent, Point3F(4, 5, 6), Point3F(0, 1, 0));
    ASSERT_NE(explosion, nullptr);
    Explosion* sub = nullptr;
    // explode() returns only the parent, so the child is found in the connection's group by its
    // datablock.
    for (SimObject* object : *mPair.client.getPointer())
        if (auto* e = dynamic_cast<Explosion*>(object); e && e->getExplosionData() == child)
            sub = e;
    ASSERT_NE(sub, nullptr);
    EXPECT_GT(sub->getId(), next);
    EXPECT_TRUE(sub->isActive());
    EXPECT_EQ(sub->getPosition(), Point3F(4, 5, 6));
    EXPECT_EQ(sub->getInitialNormal(), Point3F(0, 1, 0));

    ExplosionData* loop = data("exLoop");
    // Sub-explosions start during registration, so a datablock that lists itself would recurse
    // without end if the depth were not capped.
    loop->explosionList[0] = loop;
    load(loop);
    test::LogCapture log;
    const std::size_t before = mPair.client->size();
    ASSERT_NE(explode(loop), nullptr);
    // One outer explosion plus the eight nested ones: nine new objects in the group.
    EXPECT_EQ(mPair.client->size(), before + 1 + Explosion::MaxSubExplosionDepth);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Explosion::explode - sub-explosions of exLoop nest deeper than 8 levels"));
}

TEST_F(ExplosionTest, RegistrationNeedsAServerConnectionAndAnExplosionData)
{
    ExplosionData* d = data("exAlone");
    load(d);
    test::LogCapture log;
    auto* none = new Explosion();
    EXPECT_FALSE(none->addToSim());
    // Registration failed, so the test still owns the object and deletes it directly. The same
    // goes for the one below, which is never registered.
    delete none;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Explosion::onAdd - Fail - No datablok"));
    auto* other = new Explosion();
    auto* debris = new DebrisData();
    ASSERT_TRUE(debris->addToSim());
    mMade.push_back(debris);
    EXPECT_FALSE(other->setDataBlock(debris));
    delete other;

    // This has to come last, because it takes away the client half of the pair. explode() then
    // gets a refusal and returns null.
    mPair.client->deleteObject();
    EXPECT_EQ(explode(d), nullptr);
}

// The ray from the origin to the target at x = 10 runs along z = 0 and hits the wall at x = 5,
// whose top is at z = 0.4. Coverage stays 1 because the way over the wall is open, and drops to 0
// once that is closed as well.
TEST_F(ExplosionTest, CoverageIsBlockedOnlyWhenTheWayOverTheWallIsClosedToo)
{
    SceneContainer* container = gServerSceneGraph->getContainer();
    auto* target = new test::BoxSceneObject(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)),
                                            Point3F(10, 0, 0), StaticObjectType);
    // The coverage function looks its target up by id, so the target must be registered. The wall
    // and ceiling only need to be in the container.
    ASSERT_TRUE(target->addToSim());
    mMade.push_back(target);
    container->addObject(target);
    test::BoxSceneObject wall(Box3F(Point3F(-0.2f, -5, -5), Point3F(0.2f, 5, 0.4f)), Point3F(5, 0, 0),
                              StaticObjectType);
    container->addObject(&wall);

    EXPECT_EQ(calcExplosionCoverage(Point3F(0, 0, 0), target->getId(), StaticObjectType), 1.0f);
    {
        // The slab covers z = 0.8 to 1.0 right above the start, so it leaves the straight line
        // alone and shuts only the way up.
        test::BoxSceneObject ceiling(Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 0.2f)), Point3F(0, 0, 0.8f),
                                     StaticObjectType);
        container->addObject(&ceiling);
        EXPECT_EQ(calcExplosionCoverage(Point3F(0, 0, 0), target->getId(), StaticObjectType), 0.0f);
        // Both blockers live on the stack and must leave the container before they go out of
        // scope, or it would keep a dangling pointer.
        container->removeObject(&ceiling);
    }
    // Another mask sees no wall at all.
    EXPECT_EQ(calcExplosionCoverage(Point3F(0, 0, 0), target->getId(), WaterObjectType), 1.0f);
    // Whatever they returned, the calls above must leave the target's collision switched on.
    EXPECT_TRUE(target->isCollisionEnabled());
    container->removeObject(&wall);

    test::LogCapture log;
    // An id without an object counts as fully covered, with a warning. Going through the script
    // call tests the console binding too.
    EXPECT_EQ(Con::evaluateText("return calcExplosionCoverage(\"0 0 0\", 999999, 0);").getFloat(), 1.0f);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "calcExplosionCoverage: couldn't find object: 999999"));
    // A client object that is in no container gets the same answer, 1, and a different warning.
    auto* ghost = new test::BoxSceneObject();
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(ghost->addToSim());
    mMade.push_back(ghost);
    EXPECT_EQ(calcExplosionCoverage(Point3F(0, 0, 0), ghost->getId(), StaticObjectType), 1.0f);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "calcExplosionCoverage: object is on the client, or not in the container system"));
}

// An offset of 0.0005 is treated as none; if it were applied, the 1e-5 tolerance would catch it.
// For the others only the length and the side are checked, so the direction may be anything in the
// normal's half space, down to perpendicular within rounding.
TEST_F(ExplosionTest, AnOffsetMovesTheCentreToTheNormalsSide)
{
    const struct
    {
        float offset;
        float moved;
    } cases[] = {{0.0005f, 0.0f}, {1.0f, 1.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        // The datablocks stay registered until TearDown, so each case needs its own name.
        ExplosionData* d = data(c.offset < 0.001f ? "exNoOffset"
                                : c.offset < 2.0f ? "exOffset"
                                                  : "exFarOffset");
        d->offset = c.offset;
        load(d);
        for (const Point3F& normal : {Point3F(0, 0, 1), Point3F(1, 0, 0)})
        {
            Explosion* explosion = explode(d, Point3F(5, 5, 5), normal);
            ASSERT_NE(explosion, nullptr);
            const Point3F shift = explosion->getPosition() - Point3F(5, 5, 5);
            EXPECT_NEAR(shift.length(), c.moved, 1e-5f) << c.offset;
            EXPECT_GE(mDot(shift, normal), -1e-6f) << c.offset;
            explosion->deleteObject();
        }
    }
}

TEST_F(ExplosionTest, AShapeExplosionAnimatesAndDrawsWithTheDeviceStateKept)
{
    test::GFXRecordingDevice device;
    mFolder.write("ambient.dts", test::explosionShapeBytes(2.0f));
    ExplosionData* d = data("exDrawn");
    d->explosionShape = StringTable::get().insert(mFolder.path("ambient.dts").c_str());
    d->playSpeed = 2.0f;
    d->faceViewer = true;
    load(d);
    Explosion* explosion = explode(d, Point3F(0, 10, 0));
    ASSERT_NE(explosion, nullptr);
    ASSERT_NE(explosion->getAmbientThread(), nullptr);
    explosion->advanceTime(0.5f);
    // Half a second at speed 2 covers one second of the 2 s sequence, which is position 0.5.
    EXPECT_NEAR(explosion->getAmbientThread()->getPos(), 0.5f, 1e-5f);

    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    MatrixF camera(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, camera);
    SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 100, 100), frustum, camera, camera), pass);
    // Kept for comparison, since prepareRender() may change the device's world matrix but has to
    // put it back.
    const Point3F worldPosition = device.getWorldMatrix().getPosition();
    explosion->prepareRender(&state);
    EXPECT_EQ(device.getWorldMatrix().getPosition(), worldPosition);
    // Facing the viewer: the shape's forward axis points away from the camera.
    const MatrixF drawn = explosion->computeRenderTransform(Point3F(0, 0, 0));
    // Column 1 is the forward axis, normalized so that scale in the matrix does not matter. With
    // the camera at the origin and the explosion at (0, 10, 0), away from the camera is +y.
    Point3F forward = drawn.getColumn3F(1);
    forward.normalizeSafe();
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
    EXPECT_EQ(drawn.getPosition(), Point3F(0, 10, 0));
    // The pass drops its collected render instances before it is deleted.
    pass->clearFrame();
    pass->deleteObject();
    explosion->deleteObject();
}

// Both are made on each client and never sent, so neither has a network class.
TEST(ClientEffectRegistration, ExplosionsAndEmittersAreNotNetworked)
{
    // The casts give both entries one type, which the braced list needs because the two class reps
    // differ.
    for (const AbstractClassRep* rep : {static_cast<const AbstractClassRep*>(&Explosion::sClassRep),
                                        static_cast<const AbstractClassRep*>(&ParticleEmitter::sClassRep)})
    {
        EXPECT_EQ(rep->getClassKind(), AbstractClassRep::NotNetworked) << rep->getClassName();
    }
}
