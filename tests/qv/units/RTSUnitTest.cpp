// The unit object: spawning by the controller and its ghost over a local
// connection, the twin links, the visibility fade, bounds and hit boxes,
// and where the unit stands and faces.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/itemFixtures.h"
#include "scene/sceneContainer.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The sample shape with its box object named as the first hit box.
std::string bodyShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Overwriting entries of the name table renames the objects that refer to them by index,
    // without touching the objects. The indices 2 and 3 rest on the layout of the sample shape.
    // "sword" is the mesh the weapon test looks for.
    shape->names[2] = "HBa";
    shape->names[3] = "sword";
    TSShape::Sequence idle = shape->sequences[0];
    // Taken before the push_back below, so the index is that of the entry about to be added. The
    // copied sequence keeps its frames and gains a name that the ambient animation "amb" resolves
    // to.
    idle.nameIndex = static_cast<std::int32_t>(shape->names.size());
    shape->names.push_back(String("anim_amb_00"));
    shape->sequences.push_back(idle);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// Joined into one text for the failure messages, so that an unexpected line shows up in the test's
// output.
std::string allLines(const test::LogCapture& log)
{
    std::string text;
    for (const test::LoggedLine& line : log.lines())
        text += line.text + "\n";
    return text;
}

/// A unit whose fade state the test reads and sets.
class ProbeUnit : public test::BodyUnit
{
public:
    float fadeElapsed() const { return mFadeElapsed; }
    void setFadeElapsed(float elapsed) { mFadeElapsed = elapsed; }
    bool fadingOut() const { return mFadeOut; }
    float fadeTime() const { return mFadeTime; }
};

using test::setBlockedTiles;

/// A path finder that finds a way from anywhere.
class OpenPaths : public CPathfinder2
{
public:
    // Answers any query with success, so reachability as the path finder sees it never rules a
    // tile out. Constructing one is enough for the unit's search to use it: the tests declare it
    // and pass it to nobody.
    std::int32_t FindPathToClosestFreeTile(const TilePos&, const TilePos&, std::int32_t limit,
                                           PathSearchRequest&) override
    {
        // Kept so that a test can check which limit the caller asked for.
        lastLimit = limit;
        return 1;
    }
    std::int32_t lastLimit = 0;
};

// Holds the engine, the simulation, the game systems and a 64 by 64 map, and makes characters and
// bodies. A unit finds its character by matching mCharId against the controller's mCharacters, so
// a test that builds the pair by hand has to push the character there: character() does not.
// CGC::addCharacter() makes the unit and the links itself.
class UnitCore : public ::testing::Test
{
protected:
    UnitCore()
    {
        // Later tests count on these numbers: the box of 0.8 by 0.6 by 2, the walk speed 1.5 and
        // the pushed speed 0.5.
        mData = mBodies.define(mFolder, "body.dts", bodyShapeBytes(), "CoreBody",
                               "boundingBox = \"0.8 0.6 2\"; walkSpeed = 1.5; pushedSpeed = 0.5;");
        // Creature type 0, which character() sets, leads to the datablock "CoreBody". No other
        // type is registered, which the failing spawn relies on.
        CConverter::get()->addCreatureType(0, "Human", "CoreBody");
        // On this map a tile's centre lies at tile - 32 + 0.5 in the world: tile 32 is at 0.5,
        // tile 40 at 8.5 and tile 1 at -30.5. The positions expected below follow from this.
        gGameMap->setGridSize(64, 64, 1);
        // A call replaces the whole set of blocked tiles, so an empty set opens the map again.
        setBlockedTiles({});
    }
    ~UnitCore() override
    {
        // The controller's list holds plain pointers to characters this fixture owns. It is
        // emptied before they are destroyed, so that no dangling pointer stays behind.
        CGC::get()->mCharacters.clear();
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
    }

    CCharacter& character(std::int32_t id, const TilePos& tile)
    {
        // Characters are held by pointer, so a reference returned earlier stays valid when the
        // vector grows; leaderOfTwo() uses its leader after making the second character.
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setName("Ada");
        made.setCreatureType(0);
        made.setGridPosRaw(tile);
        return made;
    }

    /// A server unit (or a ghost) of the datablock, deleted with the test.
    ProbeUnit* unit(bool ghost = false) { return mBodies.make<ProbeUnit>(0, ghost); }

    /// The leader (1) of a new party standing on the tile, with its body
    /// there, and the party's other member (2) far off at (40, 40).
    ProbeUnit* leaderOfTwo(const char* partyName, const TilePos& tile, CCharacter*& follower)
    {
        CCharacter& leader = character(1, tile);
        follower = &character(2, {40, 40, 0});
        // The party takes its members by id, so both characters are put in the controller's list
        // before they join.
        for (CCharacter* member : {&leader, follower})
            CGC::get()->mCharacters.push_back(member);
        const std::int32_t party = CPartySystem::get()->addParty(partyName, 0);
        CPartySystem::get()->addMemberToParty(1, party, 0);
        CPartySystem::get()->addMemberToParty(2, party, 0);
        leader.setPos(tile, false);
        ProbeUnit* body = unit();
        // The id comes first because setPosFromCharGridPos() reads the tile of the character it
        // names. That character was moved to the tile just above, so the body lands on the tile's
        // centre.
        body->mCharId = 1;
        body->setPosFromCharGridPos();
        return body;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitcore"};
    RTSUnitData* mData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    // Declared last and so destroyed first: the bodies go while the map, the systems and the
    // simulation they belong to still exist.
    test::UnitBodies mBodies;
};

TEST_F(UnitCore, TheControllerSpawnsTheServerUnitAndItsGhostLinksBack)
{
    ASSERT_NE(mData, nullptr);
    // These functions have to exist before the spawn. The first counts how often a datablock is
    // announced to script; the scheme answers "Ambient" with "amb", from which the ghost picks
    // "anim_amb_00" for its idle.
    Con::evaluateText(
        "$coreNewData = 0; function CoreBody::onNewDataBlock(%db, %obj) { $coreNewData++; }"
        "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; return \"\"; }"
        "loadAnimScheme(\"default\");");
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(7, {32, 32, 0});

    // Held by pointer so that the capture can end at reset() while the unit found meanwhile stays
    // in scope.
    auto log = std::make_unique<test::LogCapture>();
    RTSUnit* server = CGC::get()->addCharacter(ada, false);
    ASSERT_NE(server, nullptr);
    mBodies.own(server);
    EXPECT_STREQ(server->getName().c_str(), "sc7");
    EXPECT_EQ(server->mCharId, 7);
    EXPECT_EQ(ada.getServerUnit(false), server);
    EXPECT_EQ(server->getCharacter(), &ada);
    // Failing to make the combat marker is a warning and not a failed spawn: the unit is returned
    // all the same, and its marker is null.
    EXPECT_TRUE(log->contains("Warning: RTSUnit::createCombatMarker - failed to spawn combat marker."));
    log.reset();
    EXPECT_EQ(server->getCombatMarkerObject(), nullptr);
    EXPECT_EQ(test::variable("$coreNewData"), "2") << "twice on the server";
    EXPECT_NEAR(server->getPosition().x, 0.5f, 1e-5f) << "placed on its tile";

    auto replication = std::make_unique<test::LogCapture>();
    pair.server->activateGhosting();
    RTSUnit* ghost = pair.ghostOf<RTSUnit>(server);
    ASSERT_NE(ghost, nullptr) << allLines(*replication);
    replication.reset();
    EXPECT_STREQ(ghost->getName().c_str(), "cc7");
    EXPECT_EQ(ghost->mCharId, 7);
    EXPECT_EQ(ada.getClientUnit(false), ghost);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00") << "the ghost idles from its first update";
    EXPECT_EQ(ghost->mCurrentAnimType, 0);
    EXPECT_EQ(test::variable("$coreNewData"), "2") << "never on the ghost";
    EXPECT_NE(ghost->getPrimaryThread(), nullptr);
    EXPECT_EQ(server->getClientMe(false), ghost);
    EXPECT_EQ(ghost->getServerMe(false), server);
    EXPECT_EQ(server->getTwin(), ghost);
    EXPECT_EQ(ghost->getTwin(), server);

    // Asking a unit for the side it is already on gives the unit itself. The call passing true
    // warns about this, the one passing false stays silent, so the two calls leave one line in the
    // log.
    test::LogCapture self;
    EXPECT_EQ(ghost->getClientMe(true), ghost);
    EXPECT_EQ(server->getServerMe(false), server);
    EXPECT_EQ(self.count("Warning: RTSUnit::getClientMe - trying to get a link to ourselves."), 1u);
    EXPECT_EQ(self.lines().size(), 1u) << allLines(self);

    // Deleting the server unit clears the character's server link at once. The ghost goes when its
    // removal has crossed the connection, so the client link is checked after some steps.
    server->deleteObject();
    EXPECT_EQ(ada.getServerUnit(false), nullptr);
    pair.step(8);
    EXPECT_EQ(ada.getClientUnit(false), nullptr);
}

TEST_F(UnitCore, AddingACharacterWithoutItsCreatureTypeFails)
{
    CCharacter& stranger = character(8, {10, 10, 0});
    stranger.setCreatureType(4);
    test::LogCapture log;
    EXPECT_EQ(CGC::get()->addCharacter(stranger, false), nullptr);
    EXPECT_TRUE(log.contains("Warning: CGC::addCharacter - failed to find a creature type 4."));
    // A failed spawn leaves nothing half done: the character was not put in the controller's list.
    EXPECT_TRUE(CGC::get()->mCharacters.empty());
}

TEST_F(UnitCore, VisibilityFadesAndTurnsRound)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    ASSERT_TRUE(body->isVisibleToPlayer());

    body->setVisible(false, true);
    EXPECT_TRUE(body->isFading());
    EXPECT_TRUE(body->fadingOut());
    EXPECT_FLOAT_EQ(body->fadeTime(), 1.0f);
    // Set by hand so that a restarted fade, which would begin again at 0, can be told from one
    // that simply goes on.
    body->setFadeElapsed(0.1f);
    body->setVisible(false, true);
    EXPECT_FLOAT_EQ(body->fadeElapsed(), 0.1f) << "one fade-out, not a second";

    // Turning round mirrors the time within the fade of 1 second: 0.3 into the fade-out, the unit
    // is 0.7 visible, so the fade-in starts at 1 - 0.3 = 0.7 and the unit does not jump in
    // brightness.
    body->setFadeElapsed(0.3f);
    // Cleared first, so that the FadeBit found below can come from nothing but the change of
    // direction.
    body->clearDirtyBits(~0u);
    body->setVisible(true, true);
    EXPECT_FALSE(body->fadingOut());
    EXPECT_FLOAT_EQ(body->fadeElapsed(), 0.7f);
    EXPECT_NE(body->getDirtyMask() & RTSUnit::FadeBit, 0u);

    // Without a fade the unit goes at once; a finished fade-out on the
    // server turns rendering off.
    body->setVisible(false, false);
    EXPECT_FALSE(body->isVisibleToPlayer());
    body->setVisible(true, false);
    EXPECT_TRUE(body->isVisibleToPlayer());
    body->setVisible(false, true);
    // A fade of 1 second takes about 32 ticks of 32 ms. The bound of 40 leaves some room and keeps
    // a fade that never ends from hanging the test.
    for (std::int32_t tick = 0; tick < 40 && body->isFading(); ++tick)
        body->processTick(nullptr);
    EXPECT_FALSE(body->isFading());
    EXPECT_FALSE(body->isVisibleToPlayer());
}

TEST_F(UnitCore, BoundsFollowTheDatablockAndLieDownWithTheDead)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    const auto extents = [&]() { return body->getObjBox().maxExtents - body->getObjBox().minExtents; };
    {
        test::LogCapture log;
        // No character has this id yet: updateBounds() warns but still takes the size from the
        // datablock.
        body->mCharId = 3;
        body->updateBounds();
        EXPECT_TRUE(log.contains("Warning: RTSUnit::updateBounds - can't get a character."));
    }
    EXPECT_EQ(extents(), Point3F(0.8f, 0.6f, 2.0f));
    // The box is centred on the unit in x and y and stands on its origin: half of 0.8 and of 0.6
    // to either side, and z from 0 upwards.
    EXPECT_EQ(body->getObjBox().minExtents, Point3F(-0.4f, -0.3f, 0.0f));

    CCharacter& bearer = character(3, {20, 20, 0});
    CGC::get()->mCharacters.push_back(&bearer);
    bearer.setHP(0);
    bearer.setID(CCharacterCommon::NoProxyId);
    bearer.setServerUnit(body);
    // The id must be 3 again before updateBounds() runs, as the unit looks its character up by
    // that number.
    bearer.setID(3);
    test::LogCapture quiet;
    body->updateBounds();
    EXPECT_TRUE(quiet.lines().empty()) << allLines(quiet);
    // With no hit points left the box is 0.2 high instead of 2, while its width stays as it was.
    EXPECT_NEAR(extents().z, 0.2f, 1e-6f);
    EXPECT_NEAR(extents().x, 0.8f, 1e-6f);
    // A size replaces its axis when it is above zero. Here x becomes 2, while -1 and 0 leave y at
    // 0.6 and z at the 0.2 of the dead.
    body->setBoxSize(2.0f, -1.0f, 0.0f);
    EXPECT_EQ(extents(), Point3F(2.0f, 0.6f, 0.2f));
}

TEST_F(UnitCore, RaysPickThroughTheHitBoxesAndSkipHiddenUnitsDuringACursorPick)
{
    ASSERT_NE(mData, nullptr);
    // Holds because the shape's box object was renamed "HBa". Without a hit box the unit would be
    // picked by its body box, and the ray at 1.5 would hit.
    ASSERT_TRUE(mData->hasHitBoxes);
    ProbeUnit* body = unit();
    struct Case
    {
        float z;
        bool hits;
    };
    // The hit box is the box of half size 0.5 at the last detail; the body
    // box reaches up to 2.
    for (const Case& c : {Case{0.25f, true}, Case{1.5f, false}, Case{3.0f, false}})
    {
        RayHitInfo info;
        EXPECT_EQ(body->intersectRay(Point3F(-5.0f, 0.1f, c.z), Point3F(5.0f, 0.1f, c.z), &info), c.hits)
            << c.z;
        if (c.hits)
        {
            EXPECT_EQ(info.object, body);
            // The ray runs 10 units from x = -5 and meets the face at x = -0.5 after 4.5 of them,
            // so t is 0.45.
            EXPECT_NEAR(info.t, 0.45f, 1e-4f);
            EXPECT_NEAR(info.point.x, -0.5f, 1e-4f);
        }
    }
    // With hit boxes skipped the body box counts, and the same height of 1.5 now hits. The flags
    // are static and shared by the units, so this one is put back at once. The hit record may be
    // null when just the answer is wanted.
    RTSUnit::smPicking.skipHitBoxes = true;
    EXPECT_TRUE(body->intersectRay(Point3F(-5.0f, 0.1f, 1.5f), Point3F(5.0f, 0.1f, 1.5f), nullptr));
    RTSUnit::smPicking.skipHitBoxes = false;

    // A unit not rendered is passed over unless anyUnit is set, even where the ray goes straight
    // through its hit box.
    body->setRenderEnabled(false);
    RTSUnit::smPicking.anyUnit = false;
    EXPECT_FALSE(body->intersectRay(Point3F(-5.0f, 0.1f, 0.25f), Point3F(5.0f, 0.1f, 0.25f), nullptr));
    RTSUnit::smPicking.anyUnit = true;
    EXPECT_TRUE(body->intersectRay(Point3F(-5.0f, 0.1f, 0.25f), Point3F(5.0f, 0.1f, 0.25f), nullptr));
}

TEST_F(UnitCore, TurningTakesTheShortWayByAtMostTheStep)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    EXPECT_FLOAT_EQ(body->mRotationStep, mData->rotSpeed);
    const Point3F at(0.0f, 0.0f, 0.0f);
    const float twoPi = 6.2831855f;
    struct Case
    {
        float yaw;
        float heading;
        bool smooth;
        float expected;
        bool faces;
    };
    // The step is 0.2617994, and angles wrap into 0 to two pi. From 0.1 to 6.2 the short way is
    // back through zero, 0.183 long and within one step, so it arrives; from 0.1 to 5.5 it is
    // 0.883, so one step back gives -0.1618, stored as 6.1214. A smooth turn returns false even in
    // the call that arrives, and true once the unit already faces the heading.
    const Case cases[] = {
        {0.1f, 6.2f, true, 0.1f - (0.1f + twoPi - 6.2f) + twoPi, false},
        {0.1f, 1.0f, true, 0.1f + 0.2617994f, false},
        {6.2f, 0.05f, true, 0.05f, false},
        {0.1f, 5.5f, true, 0.1f - 0.2617994f + twoPi, false},
        {0.1f, 2.0f, false, 2.0f, true},
        {1.0f, 1.0f, true, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        body->mFacing = c.yaw;
        // The target is given as a point at distance 1 from the unit: heading 0 looks along +y,
        // and the angle grows towards +x. Hence sine for x and cosine for y.
        EXPECT_EQ(body->rotateTowards(at, nullptr, std::sin(c.heading), std::cos(c.heading), c.smooth, false),
                  c.faces)
            << c.yaw << " to " << c.heading;
        EXPECT_NEAR(body->mFacing, c.expected, 1e-4f) << c.yaw << " to " << c.heading;
    }
    // A target on the unit gives no direction. The facing goes to 0 at once, though 2.0 is far
    // more than one smooth step away, and the unit counts as facing it.
    body->mFacing = 2.0f;
    EXPECT_TRUE(body->rotateTowards(at, nullptr, 0.0f, 0.0f, true, false)) << "a target on the unit";
    EXPECT_FLOAT_EQ(body->mFacing, 0.0f);

    // Walking backwards the unit faces away from its target.
    CCharacter& walker = character(4, {32, 32, 0});
    walker.setMovingBackwards(true);
    // The target lies along +y, heading 0, so walking backwards turns the unit half a circle away,
    // to pi.
    body->rotateTowards(at, &walker, 0.0f, 1.0f, false, true);
    EXPECT_NEAR(body->mFacing, 3.1415927f, 1e-5f);
}

TEST_F(UnitCore, TheMoveSpeedFollowsTheMoveStateAndTheCombatSpeed)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    {
        test::LogCapture log;
        // A unit without a character does not move: the speed is 0, with a warning.
        EXPECT_EQ(body->getMoveSpeed(), 0.0f);
        body->mCharId = 5;
        EXPECT_TRUE(log.contains("Warning: RTSUnit::getMoveSpeed - can't get a character."));
    }
    CCharacter& walker = character(5, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    struct Case
    {
        std::int32_t state;
        bool pushed;
        bool combat;
        float speed;
    };
    // The factor stays at 2 through all the cases but applies in combat alone: walking gives 1.5
    // outside it and 1.5 * 2 = 3 inside. State 3 stands still, and 0 stays 0 under the factor.
    Con::setVariable("$pref::Video::combatAnimationSpeed", "2");
    for (const Case& c :
         {Case{0, false, false, 1.5f}, Case{0, true, false, 0.5f}, Case{1, false, false, 3.5f},
          Case{2, false, false, 5.0f}, Case{3, false, false, 0.0f}, Case{0, false, true, 3.0f},
          Case{3, false, true, 0.0f}})
    {
        walker.setMovementState(c.state);
        walker.setBeingPushed(c.pushed);
        CGC::get()->mInCombat = c.combat;
        test::LogCapture log;
        EXPECT_FLOAT_EQ(body->getMoveSpeed(), c.speed) << c.state << c.pushed << c.combat;
        EXPECT_TRUE(log.lines().empty());
    }
    // Combat and the script variable are shared state and are put back. With them neutral, the 1.0
    // for the unknown state 7 below is the fallback speed itself, not a product.
    CGC::get()->mInCombat = false;
    Con::setVariable("$pref::Video::combatAnimationSpeed", "1");
    walker.setMovementState(7);
    test::LogCapture log;
    EXPECT_FLOAT_EQ(body->getMoveSpeed(), 1.0f);
    EXPECT_TRUE(log.contains(
        "Error: RTSUnit::handleMovement() - couldn't determine movement speed, unknown move state."));
}

TEST_F(UnitCore, TheGroundTransformSpeedIsZeroDuringATransition)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* ghost = unit(true);
    CCharacter& walker = character(6, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    ghost->mCharId = 6;
    TSThread* thread = ghost->getPrimaryThread();
    ASSERT_NE(thread, nullptr);
    {
        test::LogCapture log;
        // While mGroundTransform is off the point passed in is not used: the unit's own position
        // comes back, with a warning.
        const Point3F stay = ghost->getPosFromGroundTransfrom(Point3F(3.0f, 4.0f, 0.0f));
        EXPECT_EQ(stay, ghost->getPosition());
        EXPECT_TRUE(
            log.contains("Warning: RTSUnit::getPosFromGroundTransfrom - there is no ground transform here."));
    }
    ghost->mGroundTransform = true;
    // The thread is put at a definite place in a sequence first, so that the transition started
    // next has something to blend from and is still running at the check.
    ghost->getShapeInstance()->setThreadSequence(thread, 0, 0.0f);
    ghost->getShapeInstance()->transitionThreadToSequence(thread, 0, 0.5f, 0.25f, true);
    ASSERT_TRUE(thread->isInTransition());
    // A recognisable value: during the transition getMoveSpeed() must give 0 and leave this as it
    // is, so that the blend is not taken for distance walked.
    ghost->mLastGroundTranslation = Point3F(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(ghost->getMoveSpeed(), 0.0f);
    EXPECT_EQ(ghost->mLastGroundTranslation, Point3F(1.0f, 2.0f, 3.0f));
}

TEST_F(UnitCore, FormationPlacesStandBehindTheLeaderAndTheSearchLeavesTheMapAsItWas)
{
    ASSERT_NE(mData, nullptr);
    CCharacter* walker = nullptr;
    ProbeUnit* body = leaderOfTwo("Walkers", {32, 32, 0}, walker);
    CCharacter& follower = *walker;
    EXPECT_EQ(body->getPosition(), Point3F(0.5f, 0.5f, 0.0f));
    EXPECT_NE(body->getDirtyMask() & RTSUnit::PositionBit, 0u);

    {
        test::LogCapture log;
        // Index 4 lies outside the formation, and the second call has no follower. Either way the
        // leader's position is the answer, with one warning per call.
        EXPECT_EQ(body->getPartyFormationPos(&follower, 4), body->getPosition());
        EXPECT_EQ(body->getPartyFormationPos(nullptr, 1), body->getPosition());
        EXPECT_EQ(log.count("Warning: RTSUnit::getPartyFormationPos - incorrect formation data!"), 2u);
    }
    // The leader's own tile is passable only while occupants are ignored.
    gGameMap->setPassabilityTestingMode(CGameMap::PassTestIgnoreOccupants);
    EXPECT_EQ(body->getPartyFormationPos(&follower, 0), body->getPosition());
    // The testing mode belongs to the map, not to the call, so it is set back before the next
    // search. Slot n lies n tiles behind the leader: slot 2 is tile (32, 30), at 30 - 32 + 0.5 =
    // -1.5.
    gGameMap->setPassabilityTestingMode(CGameMap::PassTestDefault);
    EXPECT_EQ(body->getPartyFormationPos(&follower, 2), Point3F(0.5f, -1.5f, 0.0f)) << "two tiles behind";

    // A blocked slot sends the search to the tiles around the slots, and
    // every tile keeps its occupant afterwards.
    setBlockedTiles({{32, 31}});
    // Records type and id of the occupants on 12 by 10 tiles around the leader. The search may
    // change occupants while it works, so the records before and after are compared to find a tile
    // left changed.
    const auto occupants = [&]()
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> all;
        for (std::int32_t y = 26; y < 36; ++y)
            for (std::int32_t x = 26; x < 38; ++x)
            {
                const CGameMap::Occupant o = gGameMap->getOccupant(x, y, 0);
                all.push_back({o.type, o.id});
            }
        return all;
    };
    const auto before = occupants();
    {
        // With no way to any tile near the slots the follower is not sent
        // into the blocked slot: it stays where it stands.
        test::LogCapture log;
        // This is the centre of the follower's own tile (40, 40): 40 - 32 + 0.5 = 8.5.
        EXPECT_EQ(body->getPartyFormationPos(&follower, 1), Point3F(8.5f, 8.5f, 0.0f));
        EXPECT_TRUE(log.contains("Warning: RTSUnit::getPartyFormationPos - couldn't find unoccupied "
                                 "connected tile for character."));
        // Standing where it may not (a load put it in a wall), it takes the
        // nearest free tile connected to its own.
        setBlockedTiles({{32, 31}, {40, 40}});
        const Point3F moved = body->getPartyFormationPos(&follower, 1);
        const float dx = moved.x - 8.5f;
        const float dy = moved.y - 8.5f;
        // One tile away along one axis, not diagonally. Which of the four neighbours is taken is
        // left open.
        EXPECT_FLOAT_EQ(std::fabs(dx) + std::fabs(dy), 1.0f) << moved.x << " " << moved.y;
        setBlockedTiles({{32, 31}});
    }
    EXPECT_EQ(occupants(), before);
    EXPECT_EQ(gGameMap->getOccupant(32, 32, 0).id, 1) << "the leader keeps its tile";

    // The first of the tiles two steps from the blocked slot that the
    // four-neighbour search meets around the last slot.
    OpenPaths paths;
    // In tiles this is (33, 30): one to the side and one behind the blocked slot (32, 31), so two
    // steps from it.
    EXPECT_EQ(body->getPartyFormationPos(&follower, 1), Point3F(1.5f, -1.5f, 0.0f));
    EXPECT_EQ(paths.lastLimit, 50);
    EXPECT_EQ(occupants(), before);
}

// A wall across the map two tiles behind the leader parts its room from the
// next: neither the slot beyond the wall nor a tile beside a slot in the
// wall is a follower's place, for it could never walk back from there. It
// stands beside the free slot on the leader's side.
TEST_F(UnitCore, FormationPlacesPastAWallAreNotTheFollowersPlace)
{
    ASSERT_NE(mData, nullptr);
    CCharacter* walker = nullptr;
    ProbeUnit* body = leaderOfTwo("WalledWalkers", {32, 32, 0}, walker);
    CCharacter& follower = *walker;
    std::set<std::pair<std::int32_t, std::int32_t>> wall;
    for (std::int32_t x = 0; x < 64; ++x)
        wall.insert({x, 30});
    setBlockedTiles(wall);
    // This path finder approves any tile, so the wall has to be respected by the search itself and
    // not just by the path query.
    OpenPaths paths;
    for (const std::int32_t index : {2, 3})
    {
        SCOPED_TRACE(index);
        const TilePoint tile = gGameMap->worldToTile(body->getPartyFormationPos(&follower, index));
        // Row 31 is the row of slot 1, and a distance of 1 in x means that the follower stands
        // beside that slot, not on it. Either side will do.
        EXPECT_EQ(tile.y, 31) << tile.x;
        EXPECT_EQ(std::abs(tile.x - 32), 1) << tile.x;
    }
    // With a way round the wall's end within reach the slot beyond it is
    // the follower's again.
    wall.erase({36, 30});
    setBlockedTiles(wall);
    EXPECT_EQ(body->getPartyFormationPos(&follower, 3), Point3F(0.5f, -2.5f, 0.0f));
}

// A leader by the map's edge has formation slots beyond it: they count as
// blocked, and the follower is placed on the tiles the map holds.
TEST_F(UnitCore, FormationSlotsBeyondTheMapsEdgeAreNotTheFollowersPlace)
{
    ASSERT_NE(mData, nullptr);
    CCharacter* walker = nullptr;
    ProbeUnit* body = leaderOfTwo("EdgeWalkers", {32, 1, 0}, walker);
    CCharacter& follower = *walker;
    ASSERT_EQ(body->getPosition(), Point3F(0.5f, -30.5f, 0.0f));
    OpenPaths paths;
    test::LogCapture log;
    // Slot 2 lies two tiles behind, on row -1: the follower goes to the
    // map's last row, beside the slot the leader leaves free behind it.
    const Point3F place = body->getPartyFormationPos(&follower, 2);
    // Row 0 has its centre at 0 - 32 + 0.5 = -31.5. The follower stands one tile to the left or
    // right of the leader's column.
    EXPECT_FLOAT_EQ(place.y, -31.5f);
    EXPECT_FLOAT_EQ(std::fabs(place.x - 0.5f), 1.0f) << place.x;
    // No range complaint may appear in the log: tiles beyond the edge have to be sorted out before
    // the map is asked about them.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("checkRange"), std::string::npos) << line.text;
}

TEST_F(UnitCore, HeightsComeFromTheTilesAroundTheUnit)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(9, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    gGameMap->setFloorHeightAt(32, 32, 0, 1.0f);
    gGameMap->setFloorHeightAt(33, 32, 0, 2.0f);
    ProbeUnit* body = unit();
    body->mCharId = 9;

    // The 9.0 is a height the tile cannot give, so the result shows that the incoming z is
    // replaced and not adjusted.
    Point3F standing(0.7f, 0.5f, 9.0f);
    body->updateZPos(&standing);
    EXPECT_FLOAT_EQ(standing.z, 1.0f) << "nothing to walk: the tile's own height";

    // A follower on a cell centre plans its tile's height for the next tick.
    walker.addCmd(unitCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement));
    Point3F centre(0.5f, 0.5f, 0.0f);
    body->updateZPos(&centre);
    // With a follow command at the head of the queue, the planned height is stored in the
    // command's parameter 12, and that is where the test looks for it.
    EXPECT_FLOAT_EQ(walker.getCmd(0).getParamF(12), 1.0f);

    // Halfway to the higher neighbour, facing it.
    body->mFacing = 1.5707964f;
    Point3F between(0.75f, 0.5f, 0.0f);
    body->updateZPos(&between);
    // The point is 0.25 past the tile's centre at 0.5, and the neighbour's centre is 1 away: 1 +
    // 0.25 * (2 - 1) = 1.25. The facing of half pi, along +x, selects that neighbour.
    EXPECT_NEAR(walker.getCmd(0).getParamF(12), 1.25f, 1e-5f);
}

TEST_F(UnitCore, AWalkClimbsTowardsItsNextTileNotItsNextTurn)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(10, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    // One step up, then level: the smoothed path's one node lies at the end.
    gGameMap->setFloorHeightAt(32, 32, 0, 1.0f);
    for (std::int32_t x = 33; x <= 36; ++x)
        gGameMap->setFloorHeightAt(x, 32, 0, 2.0f);
    // The two paths differ on purpose: the full path lists the tiles walked, the smoothed one just
    // the turn at the end, four tiles away. Climbing towards that turn would give 1 + 0.5 / 4 =
    // 1.125 at x = 1.0, instead of the 1.5 expected.
    walker.getMovePath() = {{33, 32}, {34, 32}, {35, 32}, {36, 32}};
    walker.getSmoothPath() = {{36, 32}};
    walker.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    ProbeUnit* body = unit();
    body->mCharId = 10;
    struct Case
    {
        float x;
        float height;
    };
    // From the centre at 0.5 to the next tile's centre at 1.5 the height rises evenly from 1 to 2;
    // at 1.5 the climb is done.
    const Case cases[] = {{0.5f, 1.0f}, {0.75f, 1.25f}, {1.0f, 1.5f}, {1.5f, 2.0f}};
    for (const Case& c : cases)
    {
        Point3F at(c.x, 0.5f, 0.0f);
        body->updateZPos(&at);
        EXPECT_NEAR(at.z, c.height, 1e-5f) << c.x;
    }
    walker.clearCmds();
}

/// A unit whose command handlers note what reached them.
class HandlerUnit : public ProbeUnit
{
public:
    // The digits are the category numbers, so mCalls shows both which handler ran and in what
    // order. The overrides do not finish the command, which therefore stays in the queue.
    void handleMovementCmds(const Point3F&, CCharacterCommon&) override { mCalls += "1"; }
    void handleAnimCmds(CCharacterCommon&) override { mCalls += "2"; }
    void handleEquipmentCmds(CCharacterCommon&) override { mCalls += "3"; }
    void handleMiscCmds(CCharacterCommon&) override { mCalls += "4"; }
    std::string mCalls;
};

TEST_F(UnitCore, TheTickHandsTheHeadCommandToItsHandlerAndDropsAnUnknownOne)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(12, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    HandlerUnit* unit = mBodies.make<HandlerUnit>(12, false);
    for (std::int32_t category = 1; category <= 4; ++category)
    {
        // The previous command is still at the head, as its handler did not remove it, and would
        // be handed out again instead of the new one.
        walker.clearCmds();
        walker.addCmd(unitCmd(0, category));
        unit->processTick(nullptr);
    }
    EXPECT_EQ(unit->mCalls, "1234");
    walker.clearCmds();
    walker.addCmd(unitCmd(0, 7));
    // A known command waits behind the unknown one. The first tick warns and removes the head
    // without going on to the next; the second tick hands out category 4, which adds the last "4"
    // to the calls.
    walker.addCmd(unitCmd(0, 4));
    test::LogCapture log;
    unit->processTick(nullptr);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::processTick() - unknown cmd type."));
    ASSERT_EQ(walker.getCmdCount(), 1u) << "the unknown command leaves the queue";
    unit->processTick(nullptr);
    EXPECT_EQ(unit->mCalls, "12344");
}

/// Reads a unit's own section of an update it packed with the mask.
class UnitSection
{
public:
    // The parent's part is packed alone to learn its length in bits; then the whole update is
    // packed and that many bits are skipped. This relies on the unit writing the parent's part
    // first and on both passes producing the same length for the same mask.
    UnitSection(RTSUnit& unit, std::uint32_t mask) : mBytes(4096, 0)
    {
        std::vector<std::uint8_t> parent(4096, 0);
        BitStream before(parent.data(), std::int32_t(parent.size()));
        (void)unit.GameBase::packUpdate(nullptr, mask, &before);
        BitStream full(mBytes.data(), std::int32_t(mBytes.size()));
        (void)unit.packUpdate(nullptr, mask, &full);
        mStream = std::make_unique<BitStream>(mBytes.data(), std::int32_t(mBytes.size()));
        // readBits() needs somewhere to put what is skipped: the bit count rounded up to whole
        // bytes, and one to spare.
        std::vector<std::uint8_t> skip((before.getBitPosition() + 7) / 8 + 1, 0);
        mStream->readBits(std::int32_t(before.getBitPosition()), skip.data());
    }
    BitStream& operator*() { return *mStream; }
    BitStream* operator->() { return mStream.get(); }

private:
    // The stream reads directly from this buffer, so the buffer is declared first and outlives it.
    std::vector<std::uint8_t> mBytes;
    std::unique_ptr<BitStream> mStream;
};

TEST_F(UnitCore, TheInitialUpdateWritesClearFlagsForWhatTheUnitDoesNotHave)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    ASSERT_TRUE(body->assignName("sc44"));
    const std::uint32_t all = 0x3ffffffu;
    // The reads below have to follow the order of writing exactly. A clear flag has no data after
    // it, so the next read is already the next part; one read too many or too few shifts the rest.
    UnitSection in(*body, all);
    EXPECT_TRUE(in->readFlag()) << "a section";
    EXPECT_TRUE(in->readFlag()) << "initial";
    char name[256] = {};
    ASSERT_TRUE(in->readString(name));
    EXPECT_STREQ(name, "sc44");
    EXPECT_EQ(in->readInt(32), 0) << "no marker";
    EXPECT_FALSE(in->readFlag()) << "threads";
    EXPECT_FALSE(in->readFlag()) << "sounds";
    EXPECT_TRUE(in->readFlag()) << "position";
    float x = 1.0f, y = 1.0f, z = 1.0f, yaw = 1.0f;
    ASSERT_TRUE(in->read(&x) && in->read(&y) && in->read(&z) && in->read(&yaw));
    EXPECT_EQ(Point3F(x, y, z), body->getPosition());
    EXPECT_FALSE(in->readFlag()) << "snap";
    EXPECT_TRUE(in->readFlag()) << "fade";
    EXPECT_FALSE(in->readFlag()) << "cloaked";
    EXPECT_FALSE(in->readFlag()) << "fading";
    EXPECT_TRUE(in->readFlag()) << "fully shown";
    EXPECT_FALSE(in->readFlag()) << "primary animation";
    EXPECT_TRUE(in->readFlag()) << "rescale";
}

TEST_F(UnitCore, ADeadCharactersUnitSendsNoThreads)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* body = unit();
    CCharacter& bearer = character(13, {20, 20, 0});
    CGC::get()->mCharacters.push_back(&bearer);
    bearer.setID(CCharacterCommon::NoProxyId);
    bearer.setServerUnit(body);
    bearer.setID(13);
    body->mCharId = 13;
    ASSERT_TRUE(body->setScriptThreadSequence(0, 0, true));
    const std::uint32_t threadMask = ShapeBase::ThreadBit;
    {
        UnitSection in(*body, threadMask);
        EXPECT_TRUE(in->readFlag());
        EXPECT_FALSE(in->readFlag()) << "not initial";
        EXPECT_TRUE(in->readFlag()) << "threads of the living";
        EXPECT_TRUE(in->readFlag()) << "thread 0";
        EXPECT_EQ(in->readInt(32), 0);
    }
    // The thread is still set on the unit and the mask is the same, so the character's death alone
    // makes the flag come out clear.
    bearer.setHP(0);
    UnitSection in(*body, threadMask);
    EXPECT_TRUE(in->readFlag());
    EXPECT_FALSE(in->readFlag());
    EXPECT_FALSE(in->readFlag()) << "no threads of the dead";
}

TEST_F(UnitCore, AGhostUpdateNamingASequenceTheShapeLacksIsAPacketError)
{
    ASSERT_NE(mData, nullptr);
    ProbeUnit* server = unit();
    ProbeUnit* ghost = unit(true);
    // The server unit takes the index without checking it against the shape, so the bad number
    // reaches the stream and the ghost has to be the one to reject it.
    server->_setPrimaryAnimation(9999, 0.0f, true, false, 0.0f, false, true);
    std::vector<std::uint8_t> bytes(4096, 0);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server->packUpdate(nullptr, RTSUnit::PrimaryAnimationBit, &out);
    BitStream in(bytes.data(), std::int32_t(bytes.size()));
    // The error text is global. It is emptied first, so that text found after the update stems
    // from this update, and emptied again before the second part of the test.
    NetConnection::setLastErrorText("%s", "");
    const std::uint32_t frame = ShapeBase::smRenderFrameKey;
    // The frame key is shared by all shapes. It is set to a recognisable 77 for this one update
    // and then restored.
    ShapeBase::smRenderFrameKey = 77;
    ghost->unpackUpdate(nullptr, &in);
    ShapeBase::smRenderFrameKey = frame;
    EXPECT_EQ(ghost->getLastRenderFrame(), 77u) << "an update counts as drawn in its frame";
    EXPECT_STRNE(NetConnection::getLastErrorText(), "");
    NetConnection::setLastErrorText("%s", "");
    // A rejected sequence is not stored: the ghost still has none, marked by -1.
    EXPECT_EQ(ghost->mPrimarySequence, -1);

    // An unnamed server object leaves the ghost unnamed.
    std::vector<std::uint8_t> first(4096, 0);
    BitStream initial(first.data(), std::int32_t(first.size()));
    (void)server->packUpdate(nullptr, RTSUnit::InitialUpdateBit, &initial);
    BitStream read(first.data(), std::int32_t(first.size()));
    // With the bits cleared, the ScaleBit checked below can only have been set by unpacking the
    // initial update.
    ghost->clearDirtyBits(~0u);
    ghost->unpackUpdate(nullptr, &read);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_TRUE(ghost->getName().isNull() || *ghost->getName().c_str() == '\0');
    EXPECT_NE(ghost->getDirtyMask() & RTSUnit::ScaleBit, 0u) << "the initial update refreshes the scale";
}

TEST_F(UnitCore, TheGhostOfASpawnedCharacterIdlesThroughItsFramesAndShowsANewWeapon)
{
    ASSERT_NE(mData, nullptr);
    // The scheme has to be loaded before the ghost arrives, as the ghost chooses its idle
    // animation on its first update.
    Con::evaluateText(
        "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; return \"\"; }"
        "loadAnimScheme(\"default\");");
    constexpr std::uint32_t Blade = 650;
    InvItemInfo blade = test::makeItemInfo(Blade, ItemType::Weapon);
    blade.meshKind = 1;
    std::strncpy(blade.meshName, "sword", sizeof(blade.meshName) - 1);
    const std::string bytes = test::itemsFile({blade});
    // The stream reads from the string's own memory, so the string has to outlive it. The
    // const_cast merely suits the constructor: the stream is opened for reading and not for
    // writing.
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(7, {32, 32, 0});
    RTSUnit* server = CGC::get()->addCharacter(ada, false);
    ASSERT_NE(server, nullptr);
    mBodies.own(server);
    pair.server->activateGhosting();
    RTSUnit* ghost = pair.ghostOf<RTSUnit>(server);
    ASSERT_NE(ghost, nullptr);
    TSThread* thread = ghost->getPrimaryThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");
    const float before = thread->getPos();
    pair.step(3);
    EXPECT_NE(thread->getPos(), before) << "the frames advance the idle animation";

    const std::int32_t sword = ghost->getShapeInstance()->getShape()->findObject(String("sword"));
    ASSERT_GE(sword, 0);
    EXPECT_TRUE(ghost->isMeshHidden(sword));
    // The weapon is found through two things, the item in a slot and the slot made active.
    // updateModel() then shows the mesh the item names, "sword", which was hidden until now.
    ada.getEquipment()[6] = CInvItem(Blade, 1);
    ada.setActiveWeaponSlot(6);
    ghost->updateModel();
    EXPECT_FALSE(ghost->isMeshHidden(sword));
    // The removal has to travel to the ghost while the connection is still there, hence the steps
    // after it.
    server->deleteObject();
    pair.step(4);
    EXPECT_EQ(ada.getClientUnit(false), nullptr);
}

TEST_F(UnitCore, AnInstantBurstEmitsOnceAtTheRateOfItsMoment)
{
    auto* particle = new ParticleData;
    particle->lifetimeMS = 1000;
    // The particle needs its id before the emitter data can refer to it, and the emitter data must
    // be registered under its name before a body's datablock can name it.
    ASSERT_TRUE(particle->addToSim());
    Sim::getDataBlockGroup()->addObject(particle);
    auto* emitterData = new ParticleEmitterData;
    emitterData->particleIds = {particle->getId()};
    ASSERT_TRUE(emitterData->addToSim("CoreBurstEmitter"));
    Sim::getDataBlockGroup()->addObject(emitterData);
    String error;
    ASSERT_TRUE(emitterData->preload(false, error)) << error.c_str();

    test::UnitBodies bursting;
    ASSERT_NE(bursting.define(mFolder, "burst.dts", bodyShapeBytes(), "CoreBurstBody",
                              "bloodEmitterData = CoreBurstEmitter;"),
              nullptr);
    ProbeUnit* ghost = bursting.make<ProbeUnit>(0, true);
    RTSUnit::EmitterSlot& slot = ghost->mEmitters[RTSUnit::SecondBloodSlot];
    // The one blood datablock fills both blood slots: this one with duration 0, a single burst,
    // and the other with 100. A slot whose datablock is not given, like the sparks, has no
    // emitter.
    ASSERT_NE(slot.emitter.getPointer(), nullptr);
    EXPECT_EQ(slot.duration, 0u);
    EXPECT_EQ(ghost->mEmitters[RTSUnit::BloodSlot].duration, 100u);
    EXPECT_EQ(ghost->mEmitters[RTSUnit::SparksSlot].emitter.getPointer(), nullptr) << "no sparks datablock";
    // Two different rates show which one was used. The emit clock moves by the time passed times
    // the rate: 100 ms at 1.0 gives 100, and at 0.5 gives 50.
    slot.startRate = 1.0f;
    slot.endRate = 0.5f;

    // Started and run at once: the start rate, then no more.
    slot.start();
    std::uint32_t clock = slot.emitter->getEmitClock();
    ghost->updateEmitters(0.1f);
    EXPECT_EQ(slot.emitter->getEmitClock() - clock, 100u);
    // Any time passed is beyond a duration of 0, so the next update ends the slot without
    // emitting: the clock stands still.
    Sim::advanceTime(32);
    clock = slot.emitter->getEmitClock();
    ghost->updateEmitters(0.1f);
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.emitter->getEmitClock(), clock);

    // Run only after time passed: the end rate, then no more.
    slot.start();
    Sim::advanceTime(32);
    clock = slot.emitter->getEmitClock();
    ghost->updateEmitters(0.1f);
    EXPECT_EQ(slot.emitter->getEmitClock() - clock, 50u);
    // The burst had not been emitted when its time ran out, so this update still emits it and
    // leaves the slot active; the following one switches it off.
    EXPECT_TRUE(slot.active);
    ghost->updateEmitters(0.1f);
    EXPECT_FALSE(slot.active);
}

TEST_F(UnitCore, BetweenTicksAWalkingGhostIsDrawnPartWayToItsTarget)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(14, {32, 32, 0});
    CGC::get()->mCharacters.push_back(&walker);
    ProbeUnit* ghost = unit(true);
    ghost->mCharId = 14;
    walker.setMovementState(0);
    unitCmd move(unitCmd::CodeMove, unitCmd::CategoryMovement);
    move.mClientExecCount = 1;
    walker.addCmd(move);
    ghost->setPosition(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    // The target is 5 away, so the direction is (3/5, 4/5). That is where the factors 0.6 and 0.8
    // below come from.
    ghost->mMoveTarget[0] = 3.0f;
    ghost->mMoveTarget[1] = 4.0f;
    // The distance of one tick: the walk speed 1.5 times 32 ms, which is 0.048.
    const float step = 1.5f * 0.032f;
    struct Case
    {
        const char* running;
        float delta;
        float along;
    };
    // The delta is the part of the tick still to come. At 1 the ghost is drawn where it stands; at
    // 0.25 it is drawn 0.75 * 0.048 = 0.036 along, or (0.0216, 0.0288). While the game is not
    // running it is not moved.
    for (const Case& c : {Case{"1", 0.25f, 0.75f * step}, Case{"1", 1.0f, 0.0f}, Case{"0", 0.25f, 0.0f}})
    {
        Con::setVariable("$Qel::GameRunning", c.running);
        ghost->interpolateTick(c.delta);
        const Point3F drawn = ghost->getRenderPosition();
        EXPECT_NEAR(drawn.x, 0.6f * c.along, 1e-5f) << c.running << " " << c.delta;
        EXPECT_NEAR(drawn.y, 0.8f * c.along, 1e-5f) << c.running << " " << c.delta;
        // Puts the drawn place back on the real one, so that the offset of this case does not
        // carry over into the next.
        ghost->setRenderTransform(ghost->getTransform());
    }
    Con::setVariable("$Qel::GameRunning", "0");
    EXPECT_EQ(ghost->getPosition(), Point3F(0.0f, 0.0f, 0.0f)) << "only the drawing moves";
}

TEST_F(UnitCore, TheServerUnitOffersItselfToTheTriggersItOverlaps)
{
    ASSERT_NE(mData, nullptr);
    Con::setVariableText("Qel::GameRunning", "1");
    Con::evaluateText(
        "$coreEntered = \"\";"
        "function CoreTriggerData::onEnterTrigger(%this, %trigger, %obj) { $coreEntered = %obj.getName(); }");
    auto* data = new TriggerData();
    // The datablock's name is also the script namespace in which onEnterTrigger is found, so it
    // has to match the function defined above.
    data->assignName("CoreTriggerData");
    ASSERT_TRUE(data->addToSim());
    auto* trigger = new Trigger();
    ASSERT_TRUE(trigger->setDataBlock(data));
    // The text is a corner followed by three edge vectors. From (-1, -1, -1) with edges of length
    // 2 it spans -1 to 1 on the three axes, and so encloses the origin, where the unit is placed.
    ASSERT_TRUE(TriggerPolyhedron::parseText("-1 -1 -1 2 0 0 0 2 0 0 0 2", trigger->mPolyhedron));
    ASSERT_TRUE(trigger->addToSim());
    // Without a scene the test bins both objects in the server container.
    if (!trigger->getContainer())
    {
        ASSERT_TRUE(gServerContainer.addObject(trigger));
    }

    ProbeUnit* body = unit();
    ASSERT_TRUE(body->assignName("coreWalker"));
    body->setPosition(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    if (!body->getContainer())
    {
        ASSERT_TRUE(gServerContainer.addObject(body));
    }
    // Asked from inside another search, the unit waits for the next tick.
    gServerContainer.findObjects(
        body->getWorldBox(), PlayerObjectType,
        [](SceneObject* object, void*)
        {
            // The call comes from within a running container search, where the unit must not start
            // a second one. It sets mTriggerQueryPending instead and leaves the trigger alone, so
            // the trigger has no object yet.
            if (auto* found = dynamic_cast<RTSUnit*>(object))
                found->queryTriggerVolumes();
        },
        nullptr);
    EXPECT_TRUE(body->mTriggerQueryPending);
    EXPECT_EQ(trigger->getNumObjects(), 0);
    // No tick runs in this test, so the mark is cleared by hand. The direct call that follows is
    // outside a search and reaches the trigger at once.
    body->mTriggerQueryPending = false;
    body->queryTriggerVolumes();
    EXPECT_FALSE(body->mTriggerQueryPending);
    EXPECT_EQ(trigger->getNumObjects(), 1);
    trigger->processTick(nullptr);
    EXPECT_STREQ(Con::getVariableText("$coreEntered"), "coreWalker");

    // The trigger goes before the datablock it uses.
    trigger->deleteObject();
    data->deleteObject();
    Con::setVariableText("Qel::GameRunning", "");
}
} // namespace
