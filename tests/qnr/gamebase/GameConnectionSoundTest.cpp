// Sounds the server makes a client play: the two sound events over an
// in-process pair on the null device, their wire form, what is never sent,
// and a demo that plays a recorded sound again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "core/mountSystem.h"
#include "core/stream/bitStream.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mTransform.h"
#include "platform/posixVolume.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnectionEvents.h"
#include "sfx/sfxSoundFixture.h"
#include "support/exportedFunction.h"
#include "support/mountedFolder.h"

namespace
{
// The pair connects in SetUp, after both profiles exist, so each test starts with a connected
// client and nothing playing.
class GameConnectionSound : public test::SFXSoundFixture
{
protected:
    void SetUp() override
    {
        writeWav("long.wav", 44100);
        ASSERT_TRUE(system().createDevice("Null", "", false, 8));
        // The two descriptions differ only in their cone angles, and that difference decides
        // whether a rotation is sent. The maxDistance of 10 is the limit that the distance test
        // probes. Both profiles name the file written above without its extension.
        Con::evaluateText("datablock SFXDescription(GcFlatDesc) { is3D = true; maxDistance = 10; "
                          "coneInsideAngle = 0; coneOutsideAngle = 0; };"
                          "datablock SFXDescription(GcConeDesc) { is3D = true; maxDistance = 10; "
                          "coneInsideAngle = 90; coneOutsideAngle = 180; };"
                          "datablock SFXProfile(GcFlatSound) { description = GcFlatDesc; filename = "
                          "\"sfxsounds:/long\"; };"
                          "datablock SFXProfile(GcConeSound) { description = GcConeDesc; filename = "
                          "\"sfxsounds:/long\"; };");
        // The casts also check the class, so a datablock that failed to load stops the test here
        // instead of giving a null profile to every play call.
        mFlat = dynamic_cast<SFXProfile*>(Sim::lookupObject("GcFlatSound"));
        mCone = dynamic_cast<SFXProfile*>(Sim::lookupObject("GcConeSound"));
        ASSERT_NE(mFlat, nullptr);
        ASSERT_NE(mCone, nullptr);
        ASSERT_TRUE(mPair.connect());
    }

    // A sound that started earlier still counts while the system holds its source. Tests therefore
    // expect running totals: a new sound raises the number by one, and a sound that was not sent
    // leaves it unchanged.
    std::size_t playing() const { return system().getPlayOnceSources().size(); }

    // The matrix starts as identity, so only the position differs from an unrotated transform.
    static MatrixF at(float x, float y, float z)
    {
        MatrixF out(true);
        out.setPosition(Point3F(x, y, z));
        return out;
    }

    SFXProfile* mFlat = nullptr;
    SFXProfile* mCone = nullptr;
    test::GamePair mPair;
};
} // namespace

TEST_F(GameConnectionSound, ADemoBringsBackOtherGhostsAndPlaysItsSoundEventAgain)
{
    test::MountedFolder folder{"gcsounddemo"};
    // Demo file names expand to absolute names on the "c:" drive.
    Quenor::FS::FileSystemRef drive = new Quenor::Posix::PosixFileSystem(String("/"));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("c"), drive));
    auto* control = new test::TestControlObject();
    control->setPosition(Point3F(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(control->addToSim());
    auto* other = new test::TestControlObject();
    other->setPosition(Point3F(7.0f, 8.0f, 9.0f));
    ASSERT_TRUE(other->addToSim());
    other->setScopeAlways();
    mPair.server->activateGhosting();
    mPair.server->setControlObject(control);
    mPair.step(12);
    // Always-in-scope objects take the highest ghost indices.
    const std::int32_t otherIndex = mPair.server->getGhostIndexOf(other);
    ASSERT_GE(otherIndex, 0);
    ASSERT_NE(mPair.client->localGhostAt(otherIndex), nullptr);

    const std::string path = folder.native("sound.dem").string();
    // Recording starts only now, when the ghosts already exist on the client. The demo therefore
    // has to carry them in its start state, as they are not sent again while it records.
    ASSERT_TRUE(mPair.client->startRecording(path.c_str()));
    EXPECT_TRUE(mPair.server->play2D(mFlat));
    mPair.step(6);
    mPair.client->stopRecording();
    ASSERT_EQ(playing(), 1u);
    // The client end takes its server end with it.
    mPair.client->deleteObject();
    EXPECT_EQ(mPair.server.getPointer(), nullptr);

    auto* player = new GameConnection();
    ASSERT_TRUE(player->addToSim());
    // The player deletes itself when the demo ends, so the raw pointer must not be used after the
    // loop below. The weak reference shows whether it is gone.
    const WeakRefPtr<GameConnection> alive(player);
    ASSERT_TRUE(player->playDemo(path.c_str())) << NetConnection::getLastErrorText();
    // The start state holds both ghosts, the control object and the other.
    auto* otherGhost = dynamic_cast<test::TestControlObject*>(player->localGhostAt(otherIndex));
    ASSERT_NE(otherGhost, nullptr);
    EXPECT_EQ(otherGhost->getPosition(), Point3F(7.0f, 8.0f, 9.0f));
    auto* replayed = dynamic_cast<test::TestControlObject*>(player->getControlObject());
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    std::int32_t blocks = 0;
    // The bound of 10000 keeps the test from hanging if a demo never reports its end.
    while (blocks < 10000 && player->playNextDemoBlock())
        ++blocks;
    EXPECT_EQ(alive.getPointer(), nullptr);
    // The recorded sound event played once more, on the demo's side.
    EXPECT_EQ(playing(), 2u);

    // The mount system is global, so the drive has to be taken out again for the tests that
    // follow.
    Quenor::FS::getMountSystem().unmountFileSystem(drive);
    other->deleteObject();
    control->deleteObject();
}

TEST_F(GameConnectionSound, TwoAndThreeDimensionalSoundsPlayOnceOnTheClient)
{
    EXPECT_TRUE(mPair.server->play2D(mFlat));
    mPair.step(4);
    ASSERT_EQ(playing(), 1u);

    // Each coordinate is a multiple of 0.5 and so lies on the grid. The checks below still allow
    // one full grid step of error.
    const MatrixF where = at(1.0f, 2.5f, -3.0f);
    EXPECT_TRUE(mPair.server->play3D(mFlat, &where));
    mPair.step(4);
    ASSERT_EQ(playing(), 2u);
    // New sources are added at the end, so index 1 is the second sound.
    const MatrixF& played = system().getPlayOnceSources()[1]->getTransform();
    // The position travels compressed to the 0.5 grid.
    EXPECT_NEAR(played.getPosition().x, 1.0f, 0.5f);
    EXPECT_NEAR(played.getPosition().y, 2.5f, 0.5f);
    EXPECT_NEAR(played.getPosition().z, -3.0f, 0.5f);
    // Without a cone no rotation travels: the client plays it unrotated.
    MatrixF rotation = played;
    // With the position cleared, the whole matrix can be compared with identity. The comparison is
    // exact, because a rotation that was never encoded has no rounding error.
    rotation.setPosition(Point3F(0.0f, 0.0f, 0.0f));
    const MatrixF identity(true);
    EXPECT_EQ(std::vector<float>(rotation.m, rotation.m + 16),
              std::vector<float>(identity.m, identity.m + 16));

    // No profile: nothing is sent and the answer is false.
    EXPECT_FALSE(mPair.server->play2D(nullptr));
    EXPECT_FALSE(mPair.server->play3D(nullptr, &where));
}

TEST_F(GameConnectionSound, RotationTravelsInEightBitsAndASignBit)
{
    struct Case
    {
        float value;
        std::uint32_t bits;
    };
    // A component that is not a number travels as 0, not through an
    // overflowing conversion.
    for (const Case& c : {Case{1.0f, 255}, Case{0.0f, 127}, Case{-1.0f, 0}, Case{0.5f, 191},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(Sim3DAudioEvent::encodeRotation(c.value), c.bits) << c.value;

    // A cone profile sends its rotation; w keeps its sign.
    MatrixF turned(true);
    QuaternionF q;
    q.x = 0.0f;
    q.y = 0.0f;
    q.z = 0.70710678f;
    // The negative w is what the sign bit is for. If the sign were lost, the same z with a
    // positive w would be a turn in the opposite direction.
    q.w = -0.70710678f;
    q.setMatrix(turned);
    turned.setPosition(Point3F(2.0f, 0.0f, 0.0f));
    std::vector<std::uint8_t> bytes(64);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Sim3DAudioEvent sent(mCone, &turned);
    // The event is packed and unpacked by hand, so the received transform can be read directly,
    // without a sound having to play.
    sent.pack(mPair.server.getPointer(), &out);
    // A second stream over the same bytes starts reading at the beginning, where the first one
    // started writing.
    BitStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Sim3DAudioEvent received;
    received.unpack(mPair.client.getPointer(), &in);
    EXPECT_EQ(received.getProfile(), mCone);
    EXPECT_NEAR(received.getTransform().getPosition().x, 2.0f, 0.5f);
    const QuaternionF back(received.getTransform());
    // The same rotation, possibly as the negated quaternion.
    EXPECT_NEAR(std::fabs(back.z * q.z + back.w * q.w + back.x * q.x + back.y * q.y), 1.0f, 0.02f);
}

TEST_F(GameConnectionSound, ControlObjectAtTheMaximumDistanceHearsNothing)
{
    auto* control = new test::TestControlObject();
    control->setPosition(Point3F(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(control->addToSim());
    mPair.server->setControlObject(control);

    // The control object stands at the origin and the sound's maximum distance is 10, so this
    // point lies exactly on the limit, and the limit itself is already too far. The 9.999 below is
    // the nearest miss on the other side.
    const MatrixF edge = at(10.0f, 0.0f, 0.0f);
    // The answer is true even though nothing will play. It does not tell a caller whether the
    // sound was sent.
    EXPECT_TRUE(mPair.server->play3D(mFlat, &edge));
    mPair.step(4);
    EXPECT_EQ(playing(), 0u);

    const MatrixF inside = at(9.999f, 0.0f, 0.0f);
    EXPECT_TRUE(mPair.server->play3D(mFlat, &inside));
    mPair.step(4);
    EXPECT_EQ(playing(), 1u);

    // A transform that is not finite sends nothing.
    MatrixF broken = at(1.0f, 0.0f, 0.0f);
    broken.m[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(mPair.server->play3D(mFlat, &broken));
    mPair.step(4);
    // The one source is still the sound from inside the range.
    EXPECT_EQ(playing(), 1u);

    mPair.server->setControlObject(nullptr);
    control->deleteObject();
}

TEST_F(GameConnectionSound, IdsThatNameNoProfilePlayNothing)
{
    struct Case
    {
        const char* name;
        SimObjectId id;
    };
    // Both ids fit the range that an event can carry. The first finds an object of the wrong class
    // and the second finds no object.
    const Case cases[] = {
        {"a description, not a profile", Sim::lookupObject("GcFlatDesc")->getId()},
        {"nothing at all", SimDataBlock::LastId},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes(8, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        // The id travels as its offset from FirstId in 14 bits. It is written by hand here,
        // because an event built from a profile could not name anything else.
        out.writeInt(static_cast<std::int32_t>(c.id - SimDataBlock::FirstId), 14);
        BitStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        Sim2DAudioEvent event;
        event.unpack(mPair.client.getPointer(), &in);
        EXPECT_EQ(event.getProfile(), nullptr) << c.name;
        // Processing has to accept an event without a profile, since this is what a client does
        // with whatever it has unpacked.
        event.process(mPair.client.getPointer());
    }
    EXPECT_EQ(playing(), 0u);
}

TEST_F(GameConnectionSound, ScriptPlaysTakeTheProfileAndATransformText)
{
    const std::string server = std::to_string(mPair.server->getId());
    struct Case
    {
        std::string call;
        const char* result;
        std::size_t playingAfter;
    };
    // The rows share one client, so playingAfter is a running total. The last row returns "1" but
    // leaves the total at 2, because its position is not finite. The transform text is a position,
    // an axis and an angle: "1 2 3 0 0 1 0" is the point (1, 2, 3) with no turn about z.
    const Case cases[] = {
        {server + ".play2D(NoSuchProfile);", "0", 0},
        {server + ".play2D(GcFlatDesc);", "0", 0},
        {server + ".play2D(GcFlatSound);", "1", 1},
        {server + ".play3D(GcFlatSound, \"1 2 3 0 0 1 0\");", "1", 2},
        {server + ".play3D(GcFlatSound, \"nan 2 3 0 0 1 0\");", "1", 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(Con::evaluateText(("return " + c.call).c_str()).getText()), c.result) << c.call;
        // A sound plays only after its event has crossed to the client, so the pair is stepped
        // before the sources are counted.
        mPair.step(4);
        EXPECT_EQ(playing(), c.playingAfter) << c.call;
    }
}

TEST_F(GameConnectionSound, ThreeDimensionalExportTakesATransform)
{
    struct Play3DArgs
    {
        SFXProfile* profile;
        const TransformF* location;
    };
    const test::MethodExport<bool(GameConnection*, SFXProfile*, const TransformF*)> play3D(
        "fnGameConnection_play3D");
    ASSERT_NE(play3D, nullptr);
    // Exports refuse to run while this flag is off, and every row would then answer false. It is
    // set back after the loop.
    EngineAPI::setEngineInitialized(true);
    const TransformF where(Point3F(4.0f, -2.0f, 1.5f), AngAxisF(Point3F(0.0f, 0.0f, 1.0f), 0.0f));
    TransformF broken = where;
    broken.mPosition.y = std::numeric_limits<float>::infinity();
    struct Case
    {
        Play3DArgs args;
        bool result;
        std::size_t playingAfter;
    };
    // The total rises only in the last row. A missing profile answers false, while a transform
    // that is not finite answers true and still plays nothing.
    const Case cases[] = {
        {{nullptr, &where}, false, 0}, {{mFlat, &broken}, true, 0}, {{mFlat, &where}, true, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(play3D(mPair.server.getPointer(), c.args.profile, c.args.location), c.result);
        mPair.step(4);
        EXPECT_EQ(playing(), c.playingAfter);
    }
    EngineAPI::setEngineInitialized(false);
    // This has to be an ASSERT, because the next line reads the first source.
    ASSERT_EQ(playing(), 1u);
    const Point3F played = system().getPlayOnceSources()[0]->getTransform().getPosition();
    EXPECT_NEAR(played.x, 4.0f, 0.5f);
    EXPECT_NEAR(played.y, -2.0f, 0.5f);
    EXPECT_NEAR(played.z, 1.5f, 0.5f);
}
