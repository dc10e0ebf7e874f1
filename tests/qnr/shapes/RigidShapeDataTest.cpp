// The rigid shape datablock: its defaults, preload's corrections and
// refusal, and its network form with sound and emitter references.
#include <gtest/gtest.h>

#include <string>

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "qnr/shapes/rigidShape.h"
#include "support/logCapture.h"

namespace
{
// Exercises the datablock on its own, with no shape placed in a scene: the tests set fields, call
// preload, then read back the corrected values, the result, the error text and the captured log.
// The network tests pack one datablock into a zeroed buffer, unpack it into a fresh one and expect
// both streams to stop at the same bit. Sound and emitter references arrive as ids or names and
// become pointers in preload, so unpackData has to come first. A preload also needs a shape file,
// which useShape picks from the two that SetUp writes.
class RigidShapeDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.write("rigid.dts", test::physicsShapeBytes(true));
        mFolder.write("nocol.dts", test::physicsShapeBytes(false));
    }

    /// A datablock on the fixture shape with a collision detail.
    void useShape(RigidShapeData& data, const char* file = "rigid.dts")
    {
        data.shapeName = StringTable::get().insert(mFolder.path(file).c_str());
    }

    // Members are destroyed in reverse order, so the folder goes first, while the kernel and the
    // script engine still exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"rigiddata"};
};

} // namespace

TEST_F(RigidShapeDataTest, DefaultsAndTheDragForceFloor)
{
    RigidShapeData data;
    EXPECT_TRUE(data.shadowEnable);
    EXPECT_FLOAT_EQ(data.drag, 0.7f);
    EXPECT_FLOAT_EQ(data.density, 4.0f);
    EXPECT_FLOAT_EQ(data.bodyRestitution, 1.0f);
    EXPECT_EQ(data.integration, 1);
    useShape(data);
    String error;
    {
        test::LogCapture log;
        ASSERT_TRUE(data.preload(false, error)) << error.c_str();
        // Nothing has assigned dragForce yet, so the default itself lies below the floor: the
        // first preload warns once and raises it to 0.01.
        EXPECT_EQ(log.count("RigidShapeData::preload: dragForce must be at least 0.01"), 1u);
        EXPECT_FLOAT_EQ(data.dragForce, 0.01f);
    }
    // 0.01 itself passes quietly; 0.0099 is raised.
    const struct
    {
        // Goes into dragForce, not into the datablock's separate drag field.
        float drag;
        bool warned;
    } drags[] = {{0.01f, false}, {0.0099f, true}, {2.0f, false}};
    for (const auto& c : drags)
    {
        // The datablock is reused, so each row overwrites the value that the last preload left
        // behind. The log capture is new for each row, which keeps the expected count at 0 or 1.
        data.dragForce = c.drag;
        test::LogCapture log;
        ASSERT_TRUE(data.preload(true, error));
        EXPECT_EQ(log.count("RigidShapeData::preload: dragForce must be at least 0.01"),
                  c.warned ? 1u : 0u)
            << c.drag;
        EXPECT_GE(data.dragForce, 0.01f);
    }
}

TEST_F(RigidShapeDataTest, PreloadCorrectsVertFactorAndIntegration)
{
    // An out-of-range value moves to the nearer bound and warns: -0.5 becomes 0, 1.5 becomes 1, 40
    // becomes 32 and -1 becomes 0. The bounds themselves pass quietly, and a correction to one
    // field must not touch the other or log its warning.
    const struct
    {
        float vert;
        std::int32_t integration;
        float vertAfter;
        std::int32_t integrationAfter;
        bool vertWarned;
        bool integrationWarned;
    } cases[] = {
        {-0.5f, 1, 0.0f, 1, true, false},          {1.5f, 4, 1.0f, 4, true, false},
        {0.5f, 40, 0.5f, 32, false, true},         {0.5f, -1, 0.5f, 0, false, true},
        {0.0f, 0, 0.0f, 0, false, false},          {1.0f, 32, 1.0f, 32, false, false},
        {0.5f, 2147483647, 0.5f, 32, false, true},
    };
    for (const auto& c : cases)
    {
        RigidShapeData data;
        useShape(data);
        // Above the 0.01 floor, so the drag force correction stays out of these cases.
        data.dragForce = 1.0f;
        data.vertFactor = c.vert;
        data.integration = c.integration;
        test::LogCapture log;
        String error;
        ASSERT_TRUE(data.preload(true, error)) << error.c_str();
        EXPECT_FLOAT_EQ(data.vertFactor, c.vertAfter) << c.vert;
        EXPECT_EQ(data.integration, c.integrationAfter) << c.integration;
        EXPECT_EQ(
            log.contains(ConsoleLogEntry::Warning, "RigidShapeData::preload: vert factor must be [0, 1]"),
            c.vertWarned)
            << c.vert;
        EXPECT_EQ(
            log.contains(ConsoleLogEntry::Warning, "RigidShapeData::preload: integration must be [0, 32]"),
            c.integrationWarned)
            << c.integration;
    }
}

TEST_F(RigidShapeDataTest, AShapeWithoutACollisionDetailIsRefused)
{
    RigidShapeData data;
    useShape(data, "nocol.dts");
    test::LogCapture log;
    String error;
    // The failure is reported twice: the log names the missing collision detail, while the
    // caller's error string gives only the general message with the shape's path.
    EXPECT_FALSE(data.preload(false, error));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "RigidShapeData::preload failed: Rigid shapes must define a collision-1 detail"));
    EXPECT_EQ(std::string(error.c_str()),
              "RigidShapeData: Couldn't load shape \"" + mFolder.path("nocol.dts") + "\"");
}

TEST_F(RigidShapeDataTest, SoundsTravelByIdInsideTheDataBlockRangeElseByName)
{
    // The ids sent as numbers run from 3 to 16386, which is 16384 values, as many as 14 bits can
    // hold. 16387 is one past the end, so that track goes by name.
    const struct
    {
        SimObjectId id;
        bool byName;
    } cases[] = {{3, false}, {16386, false}, {16387, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        SFXTrack track;
        track.setId(c.id);
        track.assignName("RigidWireTrack");
        RigidShapeData sent;
        sent.sounds[RigidShapeData::HardImpactSound] = &track;
        sent.sounds[RigidShapeData::WaterWake] = &track;

        std::uint8_t buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.packData(&out);
        RigidShapeData received;
        BitStream in(buffer, sizeof(buffer));
        received.unpackData(&in);
        // Equal positions show that the reader consumed exactly what the writer produced; a slot
        // read too long or too short would shift all that follows it.
        EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
        for (std::int32_t slot : {RigidShapeData::HardImpactSound, RigidShapeData::WaterWake})
        {
            const SFXPendingReference& pending = received.pendingSounds[slot];
            if (c.byName)
                EXPECT_STREQ(pending.name.c_str(), "RigidWireTrack");
            else
                EXPECT_EQ(pending.id, c.id);
            // Unpacking only records the reference. The pointer stays null until preload resolves
            // it.
            EXPECT_EQ(received.sounds[slot].getPointer(), nullptr);
        }
        EXPECT_FALSE(received.pendingSounds[RigidShapeData::SoftImpactSound].isPending());
    }
    // A track id in range costs 2 + 14 bits.
    SFXTrack track;
    track.setId(3);
    RigidShapeData none, one;
    one.sounds[RigidShapeData::SoftImpactSound] = &track;
    std::uint8_t a[2048] = {}, b[2048] = {};
    BitStream outA(a, sizeof(a)), outB(b, sizeof(b));
    none.packData(&outA);
    one.packData(&outB);
    // An empty slot already costs its one flag bit, so filling it adds 16 - 1 = 15.
    EXPECT_EQ(outB.getBitPosition() - outA.getBitPosition(), 15);
}

TEST_F(RigidShapeDataTest, TheNetworkFormRoundTripsAndEmittersResolveOnPreload)
{
    // The particle is registered first because the emitter refers to it by id.
    auto* particle = new ParticleData;
    ASSERT_TRUE(particle->addToSim());
    auto* emitter = new ParticleEmitterData;
    emitter->particleIds = {particle->getId()};
    ASSERT_TRUE(emitter->assignId());
    ASSERT_TRUE(emitter->addToSim());
    RigidShapeData sent;
    // Restitution and integration both default to 1, so reading back 0.25 and 4 proves that they
    // came through the stream.
    sent.bodyRestitution = 0.25f;
    sent.bodyFriction = 0.5f;
    sent.minImpactSpeed = 5.0f;
    sent.integration = 4;
    sent.massCenter.set(1, 2, 3);
    sent.massBox.set(4, 5, 6);
    sent.cameraRoll = false;
    sent.cameraLag = 0.3f;
    sent.dragForce = 0.2f;
    sent.vertFactor = 0.6f;
    sent.splashEmitterList[1] = emitter;
    sent.dustTrailEmitter = emitter;

    std::uint8_t buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    RigidShapeData received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_FLOAT_EQ(received.bodyRestitution, 0.25f);
    EXPECT_FLOAT_EQ(received.bodyFriction, 0.5f);
    EXPECT_FLOAT_EQ(received.minImpactSpeed, 5.0f);
    EXPECT_EQ(received.integration, 4);
    EXPECT_EQ(received.massCenter, Point3F(1, 2, 3));
    EXPECT_EQ(received.massBox, Point3F(4, 5, 6));
    EXPECT_FALSE(received.cameraRoll);
    EXPECT_FLOAT_EQ(received.cameraLag, 0.3f);
    EXPECT_FLOAT_EQ(received.dragForce, 0.2f);
    EXPECT_FLOAT_EQ(received.vertFactor, 0.6f);
    // An emitter that was not set arrives as id 0.
    EXPECT_EQ(received.dustId, 0u);
    EXPECT_EQ(received.splashEmitterIdList[0], 0u);
    EXPECT_EQ(received.splashEmitterIdList[1], emitter->getId());
    EXPECT_EQ(received.dustTrailId, emitter->getId());
    EXPECT_EQ(received.splashEmitterList[1], nullptr);

    // Without the dust trail emitter the form ends in one 0 bit instead of 15.
    RigidShapeData shorter = RigidShapeData();
    // The remaining fields keep their defaults here but take as many bits as the changed ones in
    // sent, so only the missing emitter counts: 15 - 1 = 14.
    shorter.splashEmitterList[1] = emitter;
    shorter.bodyRestitution = 0.25f;
    std::uint8_t other[2048] = {};
    BitStream outShort(other, sizeof(other));
    shorter.packData(&outShort);
    EXPECT_EQ(out.getBitPosition() - outShort.getBitPosition(), 14);

    useShape(received);
    // No object here has the id 9999, which is the 0x270f in the logged message. A bad emitter id
    // is logged and leaves its pointer null, yet preload still succeeds and resolves the other
    // emitters.
    received.dustId = 9999;
    test::LogCapture log;
    String error;
    ASSERT_TRUE(received.preload(false, error)) << error.c_str();
    EXPECT_EQ(received.splashEmitterList[1], emitter);
    EXPECT_EQ(received.dustTrailEmitter, emitter);
    EXPECT_EQ(received.dustEmitter, nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "RigidShapeData::preload Invalid packet, bad datablockId(dustEmitter): 0x270f"));
    emitter->deleteObject();
    particle->deleteObject();
}

TEST_F(RigidShapeDataTest, UnresolvedSoundsAreEmptiedButPreloadSucceeds)
{
    RigidShapeData data;
    useShape(data);
    // Puts the slot in the state that unpackData leaves for a track sent by name.
    data.pendingSounds[RigidShapeData::ImpactWaterHard].name = StringTable::get().insert("NoSuchRigidTrack");
    String error;
    ASSERT_TRUE(data.preload(false, error));
    // The error text is filled although preload returned true, so a caller has to go by the result
    // and not by whether the string is empty.
    EXPECT_EQ(std::string(error.c_str()),
              "sfxResolve - Could not resolve local SFXTrack datablock with name 'NoSuchRigidTrack'");
    // The pending reference is cleared even when the lookup fails.
    EXPECT_FALSE(data.pendingSounds[RigidShapeData::ImpactWaterHard].isPending());
    EXPECT_EQ(data.sounds[RigidShapeData::ImpactWaterHard].getPointer(), nullptr);
}
