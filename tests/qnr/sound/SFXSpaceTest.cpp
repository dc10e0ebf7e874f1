// Ambient sound spaces: their default box and containment, the guarded
// ambience field, the 3D sound world's tracking of their ghosts, and the
// ambience reference in the ghost update.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "qnr/sound/sfx3DWorld.h"
#include "qnr/sound/sfxSpace.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Carries the ghost flag from construction on, so the add and the unpack treat it as a client's
// object without a connection.
class ClientSpace : public SFXSpace
{
public:
    ClientSpace() { mNetFlags |= ClientGhost; }
};

// Puts a private 3D world behind the global pointer for the length of one test, so links made by
// one test cannot be seen by the next. Updates are packed into a plain buffer and unpacked by
// hand, with no client and server pair.
class SFXSpaceTest : public ::testing::Test
{
protected:
    SFXSpaceTest()
    {
        SFXSystem::init();
        // The previous world is kept and put back later, because spaces find the world through
        // this global pointer.
        mSavedWorld = gSFX3DWorld;
        gSFX3DWorld = mWorld.get();
    }
    ~SFXSpaceTest() override
    {
        // The pointer is restored before the world is freed, so that it does not point at a dead
        // object in between. The sound system goes last, after the world that was used with it.
        gSFX3DWorld = mSavedWorld;
        mWorld.reset();
        SFXSystem::destroy();
    }

    static SFXAmbience* ambience(const char* name)
    {
        return test::scriptObject<SFXAmbience>(std::string("datablock SFXAmbience(") + name + ") {};", name);
    }

    /// The bits of a server space's update with the ambience bit set.
    static std::uint32_t packAmbience(SFXSpace& server, std::uint8_t* buffer, std::uint32_t size)
    {
        // Each call starts at the front of the buffer, so a new update overwrites the previous
        // one.
        BitStream out(buffer, size);
        server.packUpdate(nullptr, SFXSpace::SoundAmbienceMask, &out);
        return static_cast<std::uint32_t>(out.getBitPosition());
    }

    test::SFXScriptFixture mScript;
    std::unique_ptr<SFX3DWorld> mWorld = std::make_unique<SFX3DWorld>();
    SFX3DWorld* mSavedWorld = nullptr;
};

TEST_F(SFXSpaceTest, ANewSpaceIsATenMetreBoxCountingItsFaces)
{
    SFXSpace space;
    // A scale of 10 around the origin reaches 5 to each side, hence the corners at -5 and 5.
    EXPECT_EQ(space.getScale(), Point3F(10, 10, 10));
    EXPECT_EQ(space.getWorldBox().minExtents, Point3F(-5, -5, -5));
    EXPECT_EQ(space.getWorldBox().maxExtents, Point3F(5, 5, 5));
    // The corner at -5 belongs to the box and the one at 5 does not, so of two boxes laid side by
    // side one holds a point on the shared face.
    const struct
    {
        Point3F point;
        bool inside;
    } cases[] = {{{0, 0, 0}, true},     {{4.9f, -4.9f, 0}, true},
                 {{-5, -5, -5}, true},  {{5, 5, 5}, false}, // the default box is half-open
                 {{5.1f, 0, 0}, false}, {{0, 0, -6}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(space.isPointInside(c.point), c.inside) << c.point.x << " " << c.point.z;

    MatrixF moved(true);
    // The box now spans 95 to 105 on x: 104 is inside, and the origin, inside before, is not.
    moved.setPosition(Point3F(100, 0, 0));
    space.setTransform(moved);
    EXPECT_TRUE(space.isPointInside(Point3F(104, 0, 0)));
    EXPECT_FALSE(space.isPointInside(Point3F(0, 0, 0)));
    EXPECT_EQ(space.getEditorColor(), ColorI(244, 135, 18, 45));
    EXPECT_EQ(Con::getVariableText("$SFXSpace::isRenderable"), std::string("0"));
    EXPECT_EQ(Con::getVariableText("$SFXSpace::isSelectable"), std::string("1"));
}

TEST_F(SFXSpaceTest, APolyhedronFromTheLevelShapesTheSpace)
{
    // A wedge: the unit cube cut by the plane x + y = 0.5 (planes face in,
    // as level files write them), scaled tenfold.
    auto* space = test::scriptObject<SFXSpace>(
        "new SFXSpace(SpaceTestWedge) {"
        "  plane = \"1 0 0 0.5\"; plane = \"-1 0 0 0.5\"; plane = \"0 1 0 0.5\";"
        "  plane = \"0 -1 0 0.5\"; plane = \"0 0 1 0.5\"; plane = \"0 0 -1 0.5\";"
        "  plane = \"-0.70710678 -0.70710678 0 0.35355339\";"
        "  point = \"-0.5 -0.5 -0.5\"; point = \"0.5 0.5 0.5\"; };",
        "SpaceTestWedge");
    ASSERT_NE(space, nullptr);
    // The three fields are the polyhedron's, not dynamic fields.
    if (SimFieldDictionary* dynamic = space->getFieldDictionary())
    {
        for (const char* name : {"plane", "point", "edge"})
        {
            EXPECT_EQ(dynamic->findDynamicField(StringTable::get().insert(name)), nullptr) << name;
        }
    }
    // Six faces of the cube and the cut make seven.
    EXPECT_EQ(space->getPolyhedron().getNumPlanes(), 7u);
    // Scaled by ten, the cut keeps points with x + y up to 5. (4, 4) sums to 8 and (3, 3) to 6, so
    // both are outside although they lie within the cube; (-4, -4) and (4, -4) sum to -8 and 0 and
    // are inside.
    const struct
    {
        Point3F point;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true}, {{-4, -4, 0}, true}, {{4, 4, 0}, false}, {{3, 3, 4}, false}, {{4, -4, 0}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(space->isPointInside(c.point), c.inside) << c.point.x << " " << c.point.y;
    // It is a scene space: the editor draws it as one.
    EXPECT_NE(dynamic_cast<SceneSpace*>(space), nullptr);
    space->deleteObject();
}

TEST_F(SFXSpaceTest, AGhostIsTrackedOnceItHasAnAmbience)
{
    SFXAmbience* hum = ambience("SpaceTestHum");
    auto* space = new ClientSpace;
    ASSERT_TRUE(space->addToSim());
    // The add alone does not start tracking, as there is no ambience yet. Setting one afterwards
    // has to create the link, since an ambience can reach a ghost later than the ghost itself.
    EXPECT_EQ(mWorld->findTrackingLink(space), nullptr);

    space->setSoundAmbience(hum);
    EXPECT_NE(mWorld->findTrackingLink(space), nullptr);
    EXPECT_EQ(space->getAmbience(), hum);
    space->deleteObject();
}

TEST_F(SFXSpaceTest, TheFieldTakesOnlyAmbiences)
{
    SFXAmbience* hum = ambience("SpaceTestField");
    Con::evaluateText("new SFXDescription(SpaceTestNotAnAmbience);"
                      "new SFXSpace(SpaceTestSpace) { soundAmbience = SpaceTestField; };");
    auto* space = dynamic_cast<SFXSpace*>(Sim::lookupObject("SpaceTestSpace"));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getAmbience(), hum);
    EXPECT_EQ(test::fieldText(space, "soundAmbience"), "SpaceTestField");
    // The bit is already set by the assignment in the object body, so the first update carries the
    // ambience.
    EXPECT_TRUE(space->getDirtyMask() & SFXSpace::SoundAmbienceMask);
    // An object of another class clears the field and does not leave the old ambience in place.
    // The network path, tested below, does the opposite with a reference it cannot resolve.
    Con::evaluateText("SpaceTestSpace.soundAmbience = SpaceTestNotAnAmbience;");
    EXPECT_EQ(space->getAmbience(), nullptr);
    space->deleteObject();
}

TEST_F(SFXSpaceTest, TheAmbienceTravelsByIdOrNameAndABadOneKeepsTheOld)
{
    // The two ambiences take the two routes: the one with id 400 is sent by its id, while this
    // one, renumbered to 20000, has to be found by its name.
    SFXAmbience* local = ambience("SpaceTestLocal");
    local->setId(20000); // made on this side only
    auto* networked = new SFXAmbience;
    ASSERT_TRUE(networked->addToSim(400));

    SFXSpace server;
    server.setSoundAmbience(networked);
    std::uint8_t buffer[512] = {};
    packAmbience(server, buffer, sizeof(buffer));
    // The same client takes all four updates, so each one starts from the ambience the previous
    // one left. This is what makes keeping the old one visible.
    ClientSpace client;
    {
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
    }
    EXPECT_EQ(client.getAmbience(), networked);

    server.setSoundAmbience(local);
    packAmbience(server, buffer, sizeof(buffer));
    {
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
    }
    EXPECT_EQ(client.getAmbience(), local);

    // The ambience the client does not know: logged, the old one stays.
    SFXAmbience unknown;
    // The object has an id but is not registered. The server can pack it through its pointer,
    // while the lookup of 401 on the reading side finds nothing.
    unknown.setId(401);
    server.setSoundAmbience(&unknown);
    packAmbience(server, buffer, sizeof(buffer));
    test::LogCapture log;
    {
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
    }
    EXPECT_EQ(client.getAmbience(), local);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SceneAmbientSoundObject::unpackUpdate - bad packet: sfxResolve - Could not resolve "
                     "networked SFXAmbience datalock with id '401'"));

    // No ambience is a valid value and clears the client's, unlike the failed lookup before it.
    server.setSoundAmbience(nullptr);
    packAmbience(server, buffer, sizeof(buffer));
    {
        BitStream in(buffer, sizeof(buffer));
        client.unpackUpdate(nullptr, &in);
    }
    EXPECT_EQ(client.getAmbience(), nullptr);
}
} // namespace
