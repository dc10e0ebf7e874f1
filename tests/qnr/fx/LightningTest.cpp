// Lightning: the server's automatic strikes and its choice of a target, the
// strike event between the two ends of a local connection, the client's
// strikes and thunders, the ghost and datablock forms and the drawing on
// the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "qnr/fx/effectRenderView.h"
#include "qnr/fx/lightning.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/shapeWorld.h"
#include "scene/sceneManager.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxTrack.h"
#include "sim/netConnection.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "terrain/terrMaterial.h"

namespace
{
using DamageSlot = void (*)(Lightning*, const Point3F*, const Point3F*, SceneObject*);
using SetDamageSlot = void (*)(DamageSlot);

// The damage slot is a plain function pointer and cannot capture a test's variables, so hits are
// gathered in this global. A test clears it before the strike it wants to look at.
std::vector<SceneObject*> gDamaged;

void recordDamage(Lightning*, const Point3F*, const Point3F* normal, SceneObject* object)
{
    // Checked on each hit: the surface normal handed to the slot points straight up.
    EXPECT_EQ(*normal, Point3F(0, 0, 1));
    gDamaged.push_back(object);
}

/// A server lightning over a small area, added to the server scene.
Lightning* serverLightning(const Point3F& at, const Point3F& scale)
{
    // Place and scale are set before the object joins the sim. The caller owns the result and must
    // call deleteObject() on it. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    auto* lightning = new Lightning;
    MatrixF transform(true);
    transform.setPosition(at);
    lightning->setTransform(transform);
    lightning->setScale(scale);
    EXPECT_TRUE(lightning->addToSim());
    return lightning;
}

/// The engine, the scenes and a connected pair, with a server lightning of
/// the default area at a place ghosted to the pair's client.
struct GhostedLightning
{
    explicit GhostedLightning(const Point3F& at)
    {
        // The order matters: the pair is connected and the lightning exists before ghosting is
        // activated, and after that the client's ghost is looked up. A constructor cannot use
        // ASSERT, so ghost may be null and the tests check it first.
        EXPECT_TRUE(pair.connect());
        lightning = serverLightning(at, Point3F(512, 512, 300));
        pair.server->activateGhosting();
        ghost = pair.ghostOf<Lightning>(lightning, 12);
    }
    // The destructor's body runs before the members are destroyed, so the lightning is deleted
    // while the connection, scenes and kernel are still there.
    ~GhostedLightning() { lightning->deleteObject(); }
    // A copy would delete the same lightning a second time.
    GhostedLightning(const GhostedLightning&) = delete;
    GhostedLightning& operator=(const GhostedLightning&) = delete;

    // Members are built in this order and destroyed in reverse, so the engine and kernel outlive
    // the scenes and the pair that are declared after them.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::GamePair pair;
    Lightning* lightning = nullptr;
    Lightning* ghost = nullptr;
};

/// Holds a client camera so thunder has a listener; the view sits near x 1.
struct CameraOnClient
{
    explicit CameraOnClient(GameConnection* client) : connection(client)
    {
        camera = new test::TestControlObject;
        EXPECT_TRUE(camera->addToSim());
        connection->setCameraObject(camera);
    }
    ~CameraOnClient()
    {
        // The connection lets go of the camera before it is deleted. The connection must outlive
        // this holder, which keeps a bare pointer to it.
        connection->clearCameraObject();
        camera->deleteObject();
    }
    GameConnection* connection;
    test::TestControlObject* camera;
};
} // namespace

TEST(Lightning, DefaultsStrikeOnTick157ThenEvery156AndNeverWhenOffOrHidden)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    struct Case
    {
        std::int32_t perMinute;
        bool hidden;
        std::vector<std::int32_t> strikeTicks;
    };
    const Case cases[] = {
        {12, false, {157, 313, 469}},
        {0, false, {}},
        {12, true, {}},
    };
    for (const Case& c : cases)
    {
        // A new lightning for each case, so that no countdown carries over from the one before.
        Lightning* lightning = serverLightning(Point3F(0, 0, 0), Point3F(10, 10, 10));
        lightning->strikesPerMinute = c.perMinute;
        lightning->setHidden(c.hidden);
        setGlobalRandomSeed(1);
        std::vector<std::int32_t> strikes;
        for (std::int32_t tick = 1; tick <= 500; ++tick)
        {
            // A strike draws from the global generator, so a changed seed marks the tick on which
            // one fell. At 12 a minute the ticks are 157, 157 + 156 = 313 and 469; the next would
            // be 625, past the 500 run here. A rate of zero or a hidden object must leave the seed
            // alone.
            const std::int32_t seed = globalRandom.getSeed();
            lightning->processTick(nullptr);
            if (globalRandom.getSeed() != seed)
                strikes.push_back(tick);
        }
        EXPECT_EQ(strikes, c.strikeTicks) << c.perMinute << " " << c.hidden;
        lightning->deleteObject();
    }
}

TEST(Lightning, TheHighestControlledTargetInSightIsDamagedAndAnUncontrolledPlayerIsNot)
{
    test::ShapeWorld world("lightningworld");
    auto* setSlot = test::exportedFunction<SetDamageSlot>("set_cbLightning_applyDamage");
    ASSERT_NE(setSlot, nullptr);
    setSlot(&recordDamage);

    auto* data = world.datablock<PlayerData>("LightningTestPlayerData");
    auto* lower = world.place<Player>(data, Point3F(0, 0, 0));
    auto* higher = world.place<Player>(data, Point3F(3, 0, 10));
    // A roof over the higher one hides it from the sky.
    world.staticBox(Point3F(3, 0, 20), Point3F(4, 4, 1));
    // This connection is never connected to anything. It serves to make both players count as
    // controlled, which the choice of a target asks for.
    auto* controller = new GameConnection;
    ASSERT_TRUE(controller->addToSim());
    lower->setControllingClient(controller);
    higher->setControllingClient(controller);

    Lightning* lightning = serverLightning(Point3F(0, 0, 0), Point3F(1, 1, 300));
    // With a chance of 1 the roll cannot pass the target over, so the result depends on height,
    // sight and control.
    lightning->chanceToHitTarget = 1.0f;
    gDamaged.clear();
    lightning->strikeRandomPoint();
    // The player at z 10 would win on height, but the roof at z 20 stands between it and the sky,
    // so the choice falls to the one at z 0.
    EXPECT_EQ(gDamaged, (std::vector<SceneObject*>{lower}));

    // With the lower player uncontrolled and the higher still under its roof, no target is left
    // and the slot is not called.
    lower->setControllingClient(nullptr);
    gDamaged.clear();
    lightning->strikeRandomPoint();
    EXPECT_TRUE(gDamaged.empty());

    // The slot is shared by the process, so it is put back to null for later tests. The player is
    // released before its controller is deleted.
    setSlot(nullptr);
    higher->setControllingClient(nullptr);
    lightning->deleteObject();
    controller->deleteObject();
}

TEST(Lightning, StrikesTravelToTheClientGhostAndItsStartSurvivesTenBits)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Lightning* lightning = serverLightning(Point3F(100, 200, 50), Point3F(512, 512, 300));
    lightning->strikeWidth = 3.0f;
    lightning->color = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<Lightning>(lightning, 12);
    ASSERT_NE(ghost, nullptr);
    // These settings are read on the ghost, so they have crossed the connection with its first
    // update.
    EXPECT_EQ(ghost->strikeWidth, 3.0f);
    EXPECT_EQ(ghost->color, ColorF(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(ghost->getScale(), Point3F(512, 512, 300));
    EXPECT_LT((ghost->getPosition() - Point3F(100, 200, 50)).length(), 1e-4f);

    // The event's own form, through both ends.
    LightningStrikeEvent sent;
    // mTarget is left unset, so the packed event carries no target and the received one must come
    // out with null.
    sent.mLightning = lightning;
    sent.mStart = Point2F(0.5f, 0.25f);
    std::vector<std::uint8_t> bytes(64);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    sent.pack(pair.server.getPointer(), &out);
    LightningStrikeEvent received;
    // The reader is given just the bytes that were written, so reading more than was packed cannot
    // go unnoticed in the spare part of the buffer.
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    received.unpack(pair.client.getPointer(), &in);
    // The event names the lightning by its ghost index, so the client's end resolves it to the
    // ghost and not to the server's object.
    EXPECT_EQ(received.mLightning.getPointer(), ghost);
    // Ten bits hold 0 to 1023 and the fraction is cut, not rounded: 0.5 * 1023 = 511.5 becomes
    // 511, and 0.25 * 1023 = 255.75 becomes 255.
    EXPECT_EQ(received.mStart.x, 511.0f / 1023.0f);
    EXPECT_EQ(received.mStart.y, 255.0f / 1023.0f);
    EXPECT_EQ(received.mTarget.getPointer(), nullptr);
    // A demo records what the packet carries.
    std::vector<std::uint8_t> recorded(64);
    BitStream demo(recorded.data(), static_cast<std::int32_t>(recorded.size()));
    sent.write(pair.server.getPointer(), &demo);
    // Equal bit counts are required before the bytes are compared. Both buffers start zeroed, so
    // unused bits in the last byte match as well.
    ASSERT_EQ(demo.getBitPosition(), out.getBitPosition());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + out.getPosition(), recorded.begin()));

    // A warning flash reaches the ghost as a strike of three bolts.
    lightning->warningFlashes();
    pair.step(4);
    ASSERT_NE(ghost->getStrikes(), nullptr);
    const LightningStrike& strike = *ghost->getStrikes();
    // The strike falls within half the area's width of its centre: 100 - 256 = -156 up to 356.
    EXPECT_GE(strike.xVal, 100.0f - 256.0f);
    EXPECT_LE(strike.xVal, 100.0f + 256.0f);
    for (const Bolt& bolt : strike.bolt)
    {
        EXPECT_EQ(bolt.width, 3.0f);
        EXPECT_EQ(bolt.endPoint.z, 0.0f) << "no ray hit and no terrain: the ground is at 0";
        // Bolts start at the top of the area, which is centred on the object: 50 + 300 / 2 = 200.
        EXPECT_EQ(bolt.startPoint.z, 50.0f + 150.0f);
        EXPECT_LE(bolt.renderTime, 0.25f);
    }
    // Strikes die once older than 1.6 s.
    ghost->advanceTime(1.0f);
    EXPECT_NE(ghost->getStrikes(), nullptr);
    ghost->advanceTime(0.7f);
    EXPECT_EQ(ghost->getStrikes(), nullptr);
    lightning->deleteObject();
}

// The ghost's box follows a scale the server sends, so that its strikes are
// culled by the area they fall in.
TEST(Lightning, AScaleSentToTheGhostResizesItsBox)
{
    GhostedLightning world(Point3F(100, 200, 50));
    Lightning* ghost = world.ghost;
    ASSERT_NE(ghost, nullptr);
    // The scale is the full size of the box around the object's position, so half goes to either
    // side. For 512, 512, 300 at z 50 the box runs from z -100 to 200.
    const auto expectBox = [ghost](const Point3F& scale)
    {
        const Box3F box = ghost->getWorldBox();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(box.minExtents[axis], Point3F(100, 200, 50)[axis] - scale[axis] / 2, 1e-3f) << axis;
            EXPECT_NEAR(box.maxExtents[axis], Point3F(100, 200, 50)[axis] + scale[axis] / 2, 1e-3f) << axis;
        }
    };
    // The first size is checked too, so that the later check shows a change and not a box that was
    // right from the start.
    expectBox(Point3F(512, 512, 300));

    world.lightning->setScale(Point3F(100, 40, 20));
    // Called after setScale() and before the steps that carry the new scale to the ghost. The box
    // should then span x 50 to 150, y 180 to 220 and z 40 to 60.
    world.lightning->inspectPostApply();
    world.pair.step(4);
    EXPECT_EQ(ghost->getScale(), Point3F(100, 40, 20));
    expectBox(Point3F(100, 40, 20));
}

TEST(Lightning, ATargetIndexNamingNothingIsLoggedAndStrikesTheGround)
{
    GhostedLightning world(Point3F(0, 0, 0));
    test::GamePair& pair = world.pair;
    Lightning* ghost = world.ghost;
    ASSERT_NE(ghost, nullptr);
    // The index is taken from the server's side of the pair, since that is the number the client
    // uses to find its ghost.
    const std::int32_t index = pair.server->getGhostIndexOf(world.lightning);

    std::vector<std::uint8_t> bytes(64);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The packet is written by hand in the order unpack() reads it: a flag and the lightning's
    // index, the two start values of ten bits, then a flag and the target's index. The ranges must
    // match the reader's, as they set how many bits a value takes.
    out.writeFlag(true);
    out.writeRangedValue(static_cast<std::uint32_t>(index), 0, 262144);
    out.writeInt(1023, 10);
    out.writeInt(0, 10);
    out.writeFlag(true);
    // The number 5000 is within the range, so it reads correctly, but the client has no ghost
    // under it.
    out.writeRangedValue(5000, 0, 262144);
    test::LogCapture log;
    LightningStrikeEvent event;
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    event.unpack(pair.client.getPointer(), &in);
    EXPECT_TRUE(log.contains("LightningStrikeEvent::unpack: could not resolve target ghost properly"));
    EXPECT_EQ(event.mTarget.getPointer(), nullptr);
    // The lost target does not cancel the strike: the lightning itself was resolved, so process()
    // still adds one.
    event.process(pair.client.getPointer());
    ASSERT_NE(ghost->getStrikes(), nullptr);
    // The start value 1023 is the fraction 1 and 0 is 0. Measured from the centre of a 512 wide
    // area, (1 - 0.5) * 512 = 256 and (0 - 0.5) * 512 = -256.
    EXPECT_EQ(ghost->getStrikes()->xVal, 256.0f);
    EXPECT_EQ(ghost->getStrikes()->yVal, -256.0f);
}

TEST(Lightning, ThunderWaitsForTheSoundAndPlaysAtOnceNearby)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CameraOnClient camera(pair.client.getPointer());
    auto* data = new LightningData;
    ASSERT_TRUE(data->addToSim());
    data->numThunders = 1;

    // Not added to the sim, so it is freed with delete at the end, before the datablock it uses.
    auto* lightning = new Lightning;
    // A client object with the data, straight from the connection's point of view.
    lightning->onNewDataBlock(data, false);
    struct Case
    {
        float x;
        bool pending;
    };
    // The camera's view sits at x 1 and beyond from the first transform asked.
    for (const Case& c : {Case{5.0f, false}, Case{1000.0f, true}})
    {
        LightningStrike strike;
        strike.xVal = c.x;
        strike.yVal = 0.0f;
        lightning->queueThunder(&strike);
        // From a view near x 1 the strike at x 5 is about 4 units off, some 0.01 s of sound, and
        // leaves nothing waiting. The one at x 1000 must be queued.
        EXPECT_EQ(lightning->getThunders() != nullptr, c.pending) << c.x;
        if (c.pending)
        {
            const float wait = lightning->getThunders()->time;
            // Sound covers 330 units a second. The view's x follows viewFrames, so with a value of
            // 1 the wait is 999 / 330, about 3.03 s.
            EXPECT_NEAR(wait, (1000.0f - static_cast<float>(camera.camera->viewFrames)) / 330.0f, 1e-3f);
            // The first step stops 0.01 s short and the second goes 0.01 s beyond, so the thunder
            // must leave the list between the two.
            lightning->advanceTime(wait - 0.01f);
            EXPECT_NE(lightning->getThunders(), nullptr);
            lightning->advanceTime(0.02f);
            EXPECT_EQ(lightning->getThunders(), nullptr);
        }
    }
    // With a count of zero there is no sound to pick, and queueThunder() must return with nothing
    // waiting.
    data->numThunders = 0;
    LightningStrike near;
    lightning->queueThunder(&near);
    EXPECT_EQ(lightning->getThunders(), nullptr);
    delete lightning;
    data->deleteObject();
}

TEST(Lightning, TheGhostUpdateCarriesTheSettingsButNotTheAlphas)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Lightning from;
    // A negative rate shows that the number keeps its sign on the way.
    from.strikesPerMinute = -3;
    from.strikeWidth = 1.5f;
    from.chanceToHitTarget = 0.25f;
    from.strikeRadius = 7.0f;
    from.boltStartRadius = 9.0f;
    // Alphas other than 1 are set on both colours, because the receiving side ends with 1 whatever
    // was sent from here.
    from.color = ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    from.fadeColor = ColorF(0.5f, 0.6f, 0.7f, 0.8f);
    from.useFog = false;
    std::vector<std::uint8_t> bytes(512);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)from.packUpdate(nullptr, SceneObject::InitialUpdateMask, &out);
    Lightning to;
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    to.unpackUpdate(nullptr, &in);
    EXPECT_EQ(to.strikesPerMinute, -3);
    EXPECT_EQ(to.strikeWidth, 1.5f);
    EXPECT_EQ(to.chanceToHitTarget, 0.25f);
    EXPECT_EQ(to.strikeRadius, 7.0f);
    EXPECT_EQ(to.boltStartRadius, 9.0f);
    EXPECT_EQ(to.color, ColorF(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(to.fadeColor, ColorF(0.5f, 0.6f, 0.7f, 1.0f));
    EXPECT_FALSE(to.useFog);
    // The sender's scale was left alone, so this is the default area.
    EXPECT_EQ(to.getScale(), Point3F(512, 512, 300));
}

TEST(LightningData, EmptyThunderSlotsGoLastAndUnresolvedSoundsAreLoggedAndEmptied)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    LightningData source;
    // Textures go in slots 0 and 5 with empty ones between, so an unpack that closed the gaps
    // would put the second in the wrong place.
    source.strikeTextures[0] = StringTable::get().insert("lightningTestBolt.png");
    source.strikeTextures[5] = StringTable::get().insert("lightningTestOther.png");
    std::vector<std::uint8_t> bytes(1024);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    source.packData(&out);

    LightningData copy;
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    copy.unpackData(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_STREQ(copy.strikeTextures[0].c_str(), "lightningTestBolt.png");
    EXPECT_STREQ(copy.strikeTextures[5].c_str(), "lightningTestOther.png");

    // Ids that name nothing: counted, then emptied with the error.
    copy.pendingThunderSounds[2].id = 16000;
    copy.pendingThunderSounds[6].id = 16001;
    test::LogCapture log;
    String error;
    // A sound that cannot be resolved does not fail the preload: it returns true and the trouble
    // goes to the log.
    EXPECT_TRUE(copy.preload(false, error));
    // The count is taken before the ids are resolved and is not lowered afterwards. Two slots are
    // counted although slot 0 ends up empty, so code that picks a thunder can meet a null sound.
    EXPECT_EQ(copy.numThunders, 2u);
    EXPECT_TRUE(
        log.contains("LightningData::preload: Invalid packet: sfxResolve - Could not resolve networked "
                     "SFXTrack datalock with id '16000'"));
    EXPECT_EQ(copy.thunderSounds[0].getPointer(), nullptr);
}

TEST(LightningData, ThunderSlotsSortByTheirDatablockIdsDescending)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // Resolved tracks, as a server holds them, of ids 40, 41 and 42.
    auto* description = new SFXDescription();
    ASSERT_TRUE(description->addToSim(39));
    std::vector<SFXTrack*> tracks;
    // The ids are given outright, so tracks[0] is 40, tracks[1] is 41 and tracks[2] is 42, and the
    // expected order can be read from the indices.
    for (SimObjectId id = 40; id < 43; ++id)
    {
        tracks.push_back(new SFXTrack(description));
        ASSERT_TRUE(tracks.back()->addToSim(id));
    }
    LightningData server;
    // Slots 1, 4 and 6 hold ids 40, 42 and 41. Sorted from the highest down they become 42, 41, 40
    // in slots 0 to 2, and the empty slots follow.
    server.thunderSounds[1] = tracks[0];
    server.thunderSounds[4] = tracks[2];
    server.thunderSounds[6] = tracks[1];
    String error;
    EXPECT_TRUE(server.preload(true, error));
    EXPECT_EQ(server.numThunders, 3u);
    EXPECT_EQ(server.thunderSounds[0].getPointer(), tracks[2]);
    EXPECT_EQ(server.thunderSounds[1].getPointer(), tracks[1]);
    EXPECT_EQ(server.thunderSounds[2].getPointer(), tracks[0]);
    for (int i = 3; i < LightningData::MaxThunders; ++i)
        EXPECT_EQ(server.thunderSounds[i].getPointer(), nullptr) << i;

    // Networked ids, as a client holds them before resolving.
    LightningData client;
    client.pendingThunderSounds[0].id = 20;
    client.pendingThunderSounds[3].id = 90;
    client.pendingThunderSounds[7].id = 55;
    // Passing true keeps the ids pending, where the false of the test above resolves them. Ids 20,
    // 90 and 55 in slots 0, 3 and 7 can thus be seen sorted to 90, 55, 20.
    EXPECT_TRUE(client.preload(true, error));
    EXPECT_EQ(client.numThunders, 3u);
    EXPECT_EQ(client.pendingThunderSounds[0].id, 90u);
    EXPECT_EQ(client.pendingThunderSounds[1].id, 55u);
    EXPECT_EQ(client.pendingThunderSounds[2].id, 20u);
    // Slot 3 held id 90 before the sort; it must be empty now, or the id would be there twice.
    EXPECT_FALSE(client.pendingThunderSounds[3].isPending());
    // The tracks were built on the description, so they are deleted before it.
    for (SFXTrack* track : tracks)
        track->deleteObject();
    description->deleteObject();
}

TEST(Lightning, OnlyTheFirstStrikeTextureIsBound)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::GFXRecordingDevice device;
    auto* data = new LightningData;
    ASSERT_TRUE(data->addToSim());
    // A texture in slot 1 while slot 0 is empty: the strike must still be drawn, without falling
    // back on the second texture.
    data->strikeTextureHandles[1] = new test::RecordingTexture;

    auto* lightning = new Lightning;
    lightning->onNewDataBlock(data, false);
    LightningStrikeEvent event;
    event.mStart = Point2F(0.5f, 0.5f);
    setGlobalRandomSeed(4);
    lightning->processStrikeEvent(&event);
    // Bolts wait up to 0.25 s before they show, so 0.3 s has them all started while the strike is
    // still well inside its 1.6 s.
    lightning->advanceTime(0.3f);

    test::EffectRenderView view;
    device.log.clear();
    lightning->renderStrikes(nullptr, view.state(), nullptr);
    EXPECT_EQ(device.draws.size() > 0, true);
    EXPECT_EQ(device.joinedLog().find("texture1"), std::string::npos);
    for (const test::GFXRecordingDevice::Draw& draw : device.draws)
        EXPECT_EQ(draw.type, GFXTriangleStrip);

    // The same strike is drawn again with slot 0 filled. The log is cleared first, so the bind
    // found in it belongs to this second render.
    data->strikeTextureHandles[0] = new test::RecordingTexture;
    device.log.clear();
    lightning->renderStrikes(nullptr, view.state(), nullptr);
    EXPECT_NE(device.joinedLog().find("texture0+"), std::string::npos);
    EXPECT_EQ(device.joinedLog().find("texture1"), std::string::npos);

    delete lightning;
    data->deleteObject();
}

TEST(Lightning, GroundHeightIsTheWorldHeightOfTheTerrainUnderThePoint)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::MountedFolder folder("lightningterrain");
    auto* material = new TerrainMaterial;
    material->setInternalName("lightningTestGround");
    ASSERT_TRUE(material->addToSim());
    TerrainFile file;
    file.mMaterials.push_back(material);
    file.setSize(16);
    // 20 units high everywhere, in the block's own frame.
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            file.setHeight(x, y, std::uint16_t(20 * 32));
    // Heights are stored in steps of 1/32 unit, so 20 units are 20 * 32 = 640. The file has to be
    // on disk before the script below creates a block that names it.
    ASSERT_TRUE(file.save(folder.path("flat.ter").c_str()));
    Con::evaluateFormatted("$lightningTestBlock = new TerrainBlock() { terrainFile = \"%s\"; squareSize = 4; "
                           "position = \"-30 -30 100\"; };",
                           folder.path("flat.ter").c_str());
    // The script keeps the block's id in a variable, and the object is looked up through it. A
    // failed load or creation shows up as null here.
    auto* block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(Con::getVariableText("$lightningTestBlock")));
    ASSERT_NE(block, nullptr);

    Lightning* lightning = serverLightning(Point3F(0, 0, 0), Point3F(10, 10, 300));
    // The block's own height is added to the stored one: 100 + 20 = 120. The point's z of 500
    // plays no part in the result.
    EXPECT_FLOAT_EQ(lightning->findGroundHeight(Point3F(1, 2, 500)), 120.0f);
    // Sixteen squares of 4 units from x -30 reach x 34, so x 500 has no terrain under it and the
    // height falls back to 0.
    EXPECT_EQ(lightning->findGroundHeight(Point3F(500, 2, 500)), 0.0f) << "off the block";
    lightning->deleteObject();
    // The block goes before the material its terrain file uses.
    block->deleteObject();
    material->deleteObject();
}
