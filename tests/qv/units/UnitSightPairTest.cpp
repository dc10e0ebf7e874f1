// What the party sees of a level as it starts: characters whose server
// units are made before the client has their bodies, ghosted over a local
// game connection pair. The look at a character needs its body on the
// client; once that body arrives the character is looked at again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/partySystem.h"
#include "qv/units/unitGame.h"
#include "scene/sceneManager.h"

namespace unit_sight_pair_test
{
/// Sight lines of the map's side: the ray runs along the ground from foot to
/// foot (the test body has no eye node) and hits the first body of that side
/// whose box, reaching a little below the ground, it enters.
class BodyRays : public SceneRayCaster
{
public:
    BodyRays(const std::vector<std::unique_ptr<CCharacter>>& characters, bool serverSide)
        : mCharacters(characters), mServerSide(serverSide)
    {
    }
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, RayHitInfo& hit) override
    {
        bool any = false;
        for (const auto& character : mCharacters)
        {
            RTSUnit* unit = mServerSide ? character->getServerUnit(false) : character->getClientUnit(false);
            if (!unit || !unit->isCollisionEnabled() || !(unit->getTypeMask() & typeMask))
                continue;
            Box3F box = unit->getWorldBox();
            box.minExtents.z -= 0.1f;
            float t = 0.0f;
            Point3F normal;
            if (box.collideLine(start, end, &t, &normal) && (!any || t < hit.t))
            {
                hit.object = unit;
                hit.t = t;
                any = true;
            }
        }
        return any;
    }

private:
    const std::vector<std::unique_ptr<CCharacter>>& mCharacters;
    bool mServerSide;
};

/// Hostile parties; everyone sees ten tiles.
class UnitSightPair : public test::UnitGame
{
protected:
    UnitSightPair() : UnitGame("unitsightpair", "SightPairBody", test::unitShapeBytes("obj_", {}))
    {
        Con::evaluateText("function getSightDist(%perception, %key) { return 10; }");
        mGhouls = CPartySystem::get()->addParty("Ghouls", 0);
        gGameMap->setRayCaster(true, &mServerRays);
        gGameMap->setRayCaster(false, &mClientRays);
        mSavedScenes[0] = gClientSceneGraph;
        mSavedScenes[1] = gServerSceneGraph;
        gClientSceneGraph = &mClientScene;
        gServerSceneGraph = &mServerScene;
    }
    ~UnitSightPair() override
    {
        // The bodies leave the scenes before the scenes go.
        for (const auto& made : mCharacters)
            if (RTSUnit* unit = made->getServerUnit(false))
                unit->deleteObject();
        mPair.step(2);
        gClientSceneGraph = mSavedScenes[0];
        gServerSceneGraph = mSavedScenes[1];
        gGameMap->setRayCaster(true, nullptr);
        gGameMap->setRayCaster(false, nullptr);
        Con::evaluateText("deleteFunction(\"getSightDist\");");
    }

    /// A member of the party on the tile with its server unit; the client
    /// has no body for it yet.
    CCharacter& member(std::int32_t id, std::int32_t party, const TilePos& tile)
    {
        CCharacter& made = character(id, tile);
        RTSUnit* server = CGC::get()->addCharacter(made, false);
        EXPECT_NE(server, nullptr) << id;
        if (server)
            mBodies.own(server);
        CPartySystem::get()->addMemberToParty(id, party, 0);
        return made;
    }

    // The bodies stand in scenes of their own side, as in the game.
    SceneManager mClientScene{true};
    SceneManager mServerScene{false};
    SceneManager* mSavedScenes[2] = {};
    BodyRays mServerRays{mCharacters, true};
    BodyRays mClientRays{mCharacters, false};
    test::GamePair mPair;
    std::int32_t mGhouls = -1;
};

// A unit faces +y at first: a ghoul three tiles ahead of the player is in
// sight, one behind is not. Which body reaches the client first does not
// matter: both orders of making them are played. Each case's player leads
// a party of its own, twenty tiles from the others.
TEST_F(UnitSightPair, AHostileInSightIsShownOnceTheBodiesReachTheClient)
{
    ASSERT_NE(mData, nullptr);
    ASSERT_TRUE(mPair.connect());
    struct Case
    {
        bool playerFirst;
        std::int32_t ahead;
        bool seen;
    };
    const Case cases[] = {{true, 3, true}, {false, 3, true}, {true, -3, false}};
    CCharacter* previous = nullptr;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "player first " << c.playerFirst << ", ghoul ahead " << c.ahead);
        const std::int32_t x = 10 + 20 * i;
        const std::int32_t heroes = CPartySystem::get()->addParty(("Heroes" + std::to_string(i)).c_str(), 0);
        CPartySystem::get()->addEnemyParty(mGhouls, heroes);
        CPartySystem::get()->addEnemyParty(heroes, mGhouls);
        if (previous)
            previous->setPC(false);
        CGC::get()->mControlledCharId = 10 * i + 1;
        CCharacter* pc = nullptr;
        if (c.playerFirst)
            pc = &member(10 * i + 1, heroes, {x, 20, 0});
        CCharacter& ghoul = member(10 * i + 2, mGhouls, {x, 20 + c.ahead, 0});
        if (!c.playerFirst)
            pc = &member(10 * i + 1, heroes, {x, 20, 0});
        pc->setPC(true);
        previous = pc;
        RTSUnit* ghoulUnit = ghoul.getServerUnit(false);
        ASSERT_NE(ghoulUnit, nullptr);
        ghoul.updateUnitVisibility();
        EXPECT_FALSE(ghoulUnit->isVisibleToPlayer()) << "no body on the client to look at yet";

        mPair.server->activateGhosting();
        mPair.step(10);
        ASSERT_NE(ghoul.getClientUnit(false), nullptr);
        ASSERT_NE(pc->getClientUnit(false), nullptr);
        EXPECT_EQ(ghoulUnit->isVisibleToPlayer(), c.seen);
        EXPECT_TRUE(pc->getServerUnit(false)->isVisibleToPlayer()) << "the player always sees itself";
    }
}
} // namespace unit_sight_pair_test
