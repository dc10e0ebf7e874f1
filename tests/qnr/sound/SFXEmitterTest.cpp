// Sound emitters on a local client and server pair with the null device:
// what the ghosts play and with which settings, the scale that mirrors the
// range, the legacy level fields, and updates from outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/sound/sfxEmitter.h"
#include "sfx/sfxSoundFixture.h"
#include "support/logCapture.h"

namespace
{
// Tests work on both ends of a connection: emitter() makes the server object from script, a
// GamePair carries it across, and connectedGhost() or ghostOf() returns the client's copy. The
// sound source is looked for on the ghost, since the server emitter has none. Ghost pointers come
// from the client side of the pair, so use them while that pair is alive.
class SFXEmitterTest : public test::SFXSoundFixture
{
protected:
    SFXEmitterTest()
    {
        // The sound has to exist before an emitter asks for it. The tests name it without its
        // extension, as sfxsounds:/hum.
        writeWav("hum.wav", 44100);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
    }
    ~SFXEmitterTest() override
    {
        // The weak reference turns null once the emitter is deleted, which prevents a second
        // delete here. Pairs are locals of the test bodies, so they are gone by the time this
        // runs.
        if (mEmitter.getPointer())
            mEmitter->deleteObject();
    }

    /// A server emitter of the fields, ghosted to every pair.
    SFXEmitter* emitter(const std::string& name, const std::string& fields)
    {
        // The fields are pasted into the object body as script, so each needs its own semicolon. A
        // second call replaces the reference and leaves the first emitter without cleanup; tests
        // that need further emitters build them directly and delete them by hand.
        mEmitter =
            test::scriptObject<SFXEmitter>("new SFXEmitter(" + name + ") { " + fields + " };", name.c_str());
        return mEmitter.getPointer();
    }
    static void connect(test::GamePair& pair)
    {
        // ASSERT needs a void function and leaves this helper alone, not the calling test. Callers
        // therefore still check the ghost for null.
        ASSERT_TRUE(pair.connect());
        pair.server->activateGhosting();
    }
    /// Connects the pair and lets the ghost arrive.
    static SFXEmitter* connectedGhost(test::GamePair& pair, SFXEmitter* server)
    {
        connect(pair);
        pair.step(4);
        return ghostOf(pair, server);
    }
    static SFXEmitter* ghostOf(test::GamePair& pair, SFXEmitter* server)
    {
        // Both ends of a connection know a ghost by the same index, so the server's index finds
        // the client's object. A negative index means the emitter is not ghosted on this
        // connection, and an object of another class gives null through the cast.
        const std::int32_t index = pair.server->getGhostIndexOf(server);
        return index < 0 ? nullptr : dynamic_cast<SFXEmitter*>(pair.client->localGhostAt(index));
    }

    WeakRefPtr<SFXEmitter> mEmitter;
};

TEST_F(SFXEmitterTest, AFileOnlyEmitterPlaysThreeDAndLoopingWhenAdded)
{
    SFXEmitter* server = emitter("EmitterTestFile", "fileName = \"sfxsounds:/hum\";");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getSource(), nullptr);
    // No range is given in the fields, so the scale shows the default of 100 on each axis.
    EXPECT_EQ(server->getScale(), Point3F(100, 100, 100));
    test::GamePair pair;
    SFXEmitter* ghost = connectedGhost(pair, server);
    ASSERT_NE(ghost, nullptr);
    SFXSource* source = ghost->getSource();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->getDescription()->mIs3D);
    EXPECT_TRUE(source->getDescription()->mIsLooping);
    // fadeInTime left at -1 arrives as 0.
    EXPECT_EQ(ghost->getDescription().mFadeInTime, 0.0f);
    EXPECT_EQ(test::fieldText(ghost, "fileName"), "sfxsounds:/hum");
}

TEST_F(SFXEmitterTest, TheTrackWinsOverTheFileAndClearingItFallsBack)
{
    // The description says 0.5 and the emitter below says 0.25, so the volume check can tell which
    // of the two was applied.
    Con::evaluateText("new SFXDescription(EmitterTestDesc) { volume = 0.5; is3D = true; isLooping = true; };"
                      "new SFXProfile(EmitterTestTrack) { description = EmitterTestDesc; "
                      "filename = \"sfxsounds:/hum\"; };");
    SFXEmitter* server =
        emitter("EmitterTestBoth", "track = EmitterTestTrack; fileName = \"sfxsounds:/hum\"; volume = 0.25;");
    test::GamePair pair;
    SFXEmitter* ghost = connectedGhost(pair, server);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->getSource(), nullptr);
    EXPECT_EQ(ghost->getSource()->getTrack(), Sim::lookupObject("EmitterTestTrack"));
    EXPECT_FLOAT_EQ(ghost->getSource()->getVolume(), 0.25f); // the emitter's own setting on top

    // Clearing the track travels as an ordinary update. The source is fetched from the ghost again
    // after it, because the switch to the file may put a new source in place of the old one.
    Con::evaluateText("EmitterTestBoth.track = \"\";");
    pair.step(2);
    ASSERT_NE(ghost->getSource(), nullptr);
    EXPECT_NE(ghost->getSource()->getTrack(), Sim::lookupObject("EmitterTestTrack"));
    EXPECT_TRUE(ghost->getSource()->isPlaying());
}

TEST_F(SFXEmitterTest, TrackDescriptionOnlyIgnoresTheSettingsButNotTheTransform)
{
    Con::evaluateText(
        "new SFXDescription(EmitterTestOnlyDesc) { volume = 0.5; is3D = true; maxDistance = 30; };"
        "new SFXProfile(EmitterTestOnlyTrack) { description = EmitterTestOnlyDesc; "
        "filename = \"sfxsounds:/hum\"; };");
    // Volume, pitch and range all differ from the track's description, so a setting that leaks
    // through shows up: the ghost must play at 0.5 and not 0.25, and at the default pitch of 1 and
    // not 2.
    SFXEmitter* server =
        emitter("EmitterTestOnly", "track = EmitterTestOnlyTrack; useTrackDescriptionOnly = true; "
                                   "volume = 0.25; pitch = 2; maxDistance = 10;");
    EXPECT_EQ(server->getScale(), Point3F(10, 10, 10)); // added: the emitter's own range
    server->inspectPostApply();
    EXPECT_EQ(server->getScale(), Point3F(30, 30, 30)); // edited: the track's
    test::GamePair pair;
    SFXEmitter* ghost = connectedGhost(pair, server);
    ASSERT_NE(ghost, nullptr);
    SFXSource* source = ghost->getSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(source->getPitch(), 1.0f);

    MatrixF moved(true);
    moved.setPosition(Point3F(3, 4, 5));
    server->setTransform(moved);
    pair.step(2);
    // The source pointer was taken before the move. The check therefore also relies on a transform
    // update moving the running source rather than building a new one.
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(3, 4, 5));
}

TEST_F(SFXEmitterTest, TheScaleMirrorsTheAudibleRange)
{
    SFXEmitter* server = emitter("EmitterTestScale", "referenceDistance = 1;");
    // The scale (2, 4, 6) gives a range of 4, the mean of its axes. (0.1, 0.2, 0.3) has a mean of
    // 0.2, which lies below the reference distance of 1 and comes out as 1. 300 goes past the
    // default of 100 and is kept.
    const struct
    {
        Point3F scale;
        float maxDistance;
    } cases[] = {{{2, 4, 6}, 4.0f}, {{0.1f, 0.2f, 0.3f}, 1.0f}, {{300, 300, 300}, 300.0f}};
    for (const auto& c : cases)
    {
        server->setScale(c.scale);
        EXPECT_FLOAT_EQ(server->getDescription().mMaxDistance, c.maxDistance);
        // The scale reads back uniform whatever was set: (2, 4, 6) becomes (4, 4, 4).
        EXPECT_EQ(server->getScale(), Point3F(c.maxDistance, c.maxDistance, c.maxDistance));
    }
}

TEST_F(SFXEmitterTest, EveryChangeReachesEveryClient)
{
    SFXEmitter* server = emitter("EmitterTestTwo", "fileName = \"sfxsounds:/hum\";");
    test::GamePair first;
    // Both clients are connected before either is stepped, so the server object has two ghosts at
    // once, each with its own pending changes.
    connect(first);
    test::GamePair second;
    connect(second);
    first.step(4);
    second.step(4);
    SFXEmitter* a = ghostOf(first, server);
    SFXEmitter* b = ghostOf(second, server);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // Volume, then pitch, before one update.
    Con::evaluateText("EmitterTestTwo.volume = 0.3; EmitterTestTwo.pitch = 1.5;");
    first.step(2);
    second.step(2);
    for (SFXEmitter* ghost : {a, b})
    {
        EXPECT_FLOAT_EQ(ghost->getDescription().mVolume, 0.3f);
        EXPECT_FLOAT_EQ(ghost->getDescription().mPitch, 1.5f);
        ASSERT_NE(ghost->getSource(), nullptr);
        EXPECT_FLOAT_EQ(ghost->getSource()->getVolume(), 0.3f);
    }

    // Stop and play from the server reach the ghosts.
    Con::evaluateText("EmitterTestTwo.stop();");
    // From here on just the first pair is stepped, so the checks look at its ghost alone.
    first.step(2);
    EXPECT_FALSE(a->getSource()->isPlaying());
    Con::evaluateText("EmitterTestTwo.play();");
    first.step(2);
    EXPECT_TRUE(a->getSource()->isPlaying());
}

TEST_F(SFXEmitterTest, TheChannelFieldIsAnArgumentNeverScript)
{
    Con::evaluateText(
        "function sfxOldChannelToGroup(%channel) { $emitterTestChannel = %channel; return \"\"; }"
        "$emitterTestRan = 0;");
    // The capture has to start before the emitter is made, because the error is logged while the
    // emitter is being added.
    test::LogCapture log;
    SFXEmitter* server = emitter("EmitterTestChannel", "channel = \"1); $emitterTestRan = 1; (\";");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Con::getVariableText("$emitterTestRan"), std::string("0"));
    // The whole text arrived as one argument, and the untouched 0 above shows that the assignment
    // inside it did not run.
    EXPECT_EQ(Con::getVariableText("$emitterTestChannel"), std::string("1); $emitterTestRan = 1; ("));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXEmitter::onAdd - could not resolve channel '1); "
                                                     "$emitterTestRan = 1; (' to SFXSource"));

    // A channel that names a source group becomes the emitter's group.
    test::plainSource("EmitterTestGroup");
    // Defining the function again replaces the recording version, so the next emitter gets a group
    // that exists.
    Con::evaluateText("function sfxOldChannelToGroup(%channel) { return EmitterTestGroup; }");
    SFXEmitter* grouped = test::scriptObject<SFXEmitter>(
        "new SFXEmitter(EmitterTestGrouped) { channel = 3; };", "EmitterTestGrouped");
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(test::fieldText(grouped, "sourceGroup"), "EmitterTestGroup");
    // The old field is emptied once it has been converted, so the channel and the group cannot
    // disagree later.
    EXPECT_EQ(test::fieldText(grouped, "channel"), "");
    grouped->deleteObject();

    // A legacy profile field becomes the track.
    Con::evaluateText("new SFXProfile(EmitterTestLegacy) { filename = \"sfxsounds:/hum\"; };");
    SFXEmitter* legacy = test::scriptObject<SFXEmitter>(
        "new SFXEmitter(EmitterTestLegacyEmitter) { profile = EmitterTestLegacy; };",
        "EmitterTestLegacyEmitter");
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->getTrack(), Sim::lookupObject("EmitterTestLegacy"));
    legacy->deleteObject();
}

TEST_F(SFXEmitterTest, AForeignTrackFallsBackToTheFileAndOutsideFilesAreNotOpened)
{
    // The file alone plays; a track reference naming a description is
    // refused and leaves no track.
    auto* notATrack = new SFXDescription;
    // The object is registered under 500 first, so the lookup below finds something, but of the
    // wrong class. That is a different case from an id nobody holds.
    ASSERT_TRUE(notATrack->addToSim(500));
    SFXEmitter server;
    server.setDataField(StringTable::get().insert("fileName"), nullptr, "sfxsounds:/hum");
    std::uint8_t buffer[1024] = {};
    {
        BitStream out(buffer, sizeof(buffer));
        // Packing and unpacking are called directly with a null connection. The server emitter is
        // never added to the simulation; the buffer is the whole link between the two sides.
        server.packUpdate(nullptr, SFXEmitter::InitialUpdateMask, &out);
    }
    {
        auto* ghost = new SFXEmitter;
        // The flag is set before the unpack and the add, so that both treat the object as a
        // client's copy.
        ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
        BitStream in(buffer, sizeof(buffer));
        ghost->unpackUpdate(nullptr, &in);
        ASSERT_TRUE(ghost->addToSim());
        EXPECT_NE(ghost->getSource(), nullptr);
        ghost->deleteObject();
    }
    {
        // An id of another class in the track slot.
        std::uint8_t bits[64] = {};
        BitStream out(bits, sizeof(bits));
        // These bits must stand in the order in which unpackUpdate reads them. A change to the
        // emitter's update format needs the same change here, or the id is read from the wrong
        // place.
        out.writeFlag(false); // scene flags
        out.writeFlag(false); // mount
        out.writeFlag(false); // not initial
        out.writeFlag(true);  // playOnAdd
        out.writeFlag(false); // no transform
        out.writeFlag(true);  // track follows
        out.writeFlag(true);
        out.writeFlag(false);
        out.writeRangedValue(500, 3, 16386);
        for (int i = 0; i < 16; ++i)
            out.writeFlag(false);
        test::LogCapture log;
        // This ghost stays outside the simulation, so it can live on the stack and needs no
        // deleteObject.
        SFXEmitter ghost;
        ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
        BitStream in(bits, sizeof(bits));
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_EQ(ghost.getTrack(), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "sfxResolve - Could not resolve networked SFXTrack datalock with id '500'"));
    }
    {
        // A file outside the mounted roots is not opened.
        SFXEmitter outside;
        // The path climbs out of the mounted directory. The ghost is still added successfully and
        // simply has no source, so a bad file name costs the sound and not the object.
        outside.setDataField(StringTable::get().insert("fileName"), nullptr,
                             "sfxsounds:/../../../../etc/hostname");
        BitStream out(buffer, sizeof(buffer));
        outside.packUpdate(nullptr, SFXEmitter::InitialUpdateMask, &out);
        auto* ghost = new SFXEmitter;
        ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
        BitStream in(buffer, sizeof(buffer));
        ghost->unpackUpdate(nullptr, &in);
        ASSERT_TRUE(ghost->addToSim());
        EXPECT_EQ(ghost->getSource(), nullptr);
        ghost->deleteObject();
    }
    notATrack->deleteObject();
}

TEST_F(SFXEmitterTest, ArbitraryUpdateBitsAreClampedAndNeverCrash)
{
    // A fixed seed gives the same byte sequences on each run, so a failing round can be repeated.
    std::mt19937 random(103);
    for (int round = 0; round < 200; ++round)
    {
        // Sizes run from 1 to 96 bytes: a remainder of 0 gives 1 and one of 95 gives 96. The
        // buffer is never empty, while short ones can end in the middle of an update.
        std::vector<std::uint8_t> bytes(1 + random() % 96);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        auto* ghost = new SFXEmitter;
        ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
        BitStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ghost->unpackUpdate(nullptr, &stream);
        const SFXDescription& d = ghost->getDescription();
        EXPECT_GE(d.mConeInsideAngle, 0);
        EXPECT_LE(d.mConeOutsideAngle, 360);
        // Comparisons with NaN are false, so this form also fails on a volume that is not a
        // number.
        EXPECT_TRUE(d.mVolume >= 0.0f && d.mVolume <= 1.0f);
        // Plain delete fits here because the ghost was never added to the simulation.
        delete ghost;
    }
}
} // namespace
