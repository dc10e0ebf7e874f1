/*
 * Checks what a party does for its members: whether its fighters can strike, the best skill level
 * among them, how the HUD and the controlled character follow joins and departures, and who enters
 * combat on seeing an enemy. One more test turns a civilian through a script command. The fixture
 * loads two weapons, sizes a one-level map and creates the party. Tests then set character state
 * directly and ask CPartySystem or the CGC controller for the outcome. Steps within a test build
 * on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../items/itemFixtures.h"
#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "qv/civilAiCmd.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/units/rtsUnit.h"
#include "sightScene.h"
#include "support/logCapture.h"
#include "support/turnOrder.h"

namespace
{
// The constructor registers each id twice, in the item database and in the fixture's item facts,
// so both must use the same number.
enum : std::uint32_t
{
    PartySword = 300,
    PartyBow = 301,
};

/// Records what the party system asks of the HUD.
class RecordingWindows : public CWindowManager
{
public:
    void combatQueueRemoveChar(std::int32_t characterId) override { mRemoved.push_back(characterId); }
    void combatQueueUpdateAll() override { ++mQueueRebuilds; }
    void updateInterface(bool, bool) override { ++mInterfaceUpdates; }

    // Keeps order and repeats, so comparing it with a whole list also proves that nobody else was
    // removed.
    std::vector<std::int32_t> mRemoved;
    std::int32_t mQueueRebuilds = 0;
    std::int32_t mInterfaceUpdates = 0;
};

/// A sword and a bow in the item database, and one party.
class PartyDuties : public test::CharacterGame
{
protected:
    PartyDuties()
    {
        InvItemInfo sword = test::makeItemInfo(PartySword, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.range = 1;
        sword.allowedAttacks = 1;
        InvItemInfo bow = test::makeItemInfo(PartyBow, ItemType::Weapon);
        bow.weaponClass = 5;
        bow.range = 8;
        bow.allowedAttacks = 1;
        const std::string bytes = test::itemsFile({sword, bow});
        // The stream gets a pointer into bytes, so the string is a named local that outlives the
        // load.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        // The base fixture answers item lookups from its own map and returns false for an id it
        // does not hold, so loading the database alone is not enough.
        item(PartySword, 1);
        item(PartyBow, 1);
        CGC::get()->mAttacks.resize(1);
        gGameMap->setGridSize(64, 64, 1);
        mParty = CPartySystem::get()->addParty("Watch", 0);
    }

    CCharacter& member(std::int32_t id, std::int32_t role = CPartySystem::Fighter)
    {
        // The character enters the controller's list first, so the party system can find it by id
        // when it joins.
        CCharacter& character = add(id);
        CPartySystem::get()->addMemberToParty(id, mParty, role);
        return character;
    }

    /// In combat against the target with the weapon in hand.
    static void fights(CCharacter& fighter, CCharacter& target, std::uint32_t weapon)
    {
        fighter.setInCombat(true);
        fighter.setCombatTarget(target.getID());
        // The slot filled here and the active slot set next must be the same one, or the fighter
        // would not hold this weapon.
        fighter.getEquipment()[6] = CInvItem(weapon, 1);
        fighter.setActiveWeaponSlot(6);
    }

    test::LogCapture mLog;
    std::int32_t mParty = -1;
};

TEST_F(PartyDuties, FightersFightWhenTheirWeaponReachesTheirTarget)
{
    CCharacter& archer = member(1);
    CCharacter& enemy = add(9);
    // The two stand apart by 0 and 2 tiles, which is within reach. Moving the enemy to x 11 makes
    // the offsets 1 and 2, counted as three tiles, and the answer turns false although the bow's
    // range is 8.
    archer.setGridPosRaw({10, 10, 0});
    enemy.setGridPosRaw({10, 12, 0});
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty)) << "not in combat yet";

    fights(archer, enemy, PartyBow);
    EXPECT_TRUE(CPartySystem::get()->partyFightersFight(mParty)) << "a ranged weapon two tiles away";
    enemy.setGridPosRaw({11, 12, 0});
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty)) << "three tiles away";

    // A sword does not reach three tiles either; without a target or a
    // weapon nobody fights.
    fights(archer, enemy, PartySword);
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty));
    archer.setCombatTarget(-1);
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty));

    // A member missing from the game is reported, a dead one skipped.
    CCharacter& ghost = member(2);
    // The enemy comes within one tile and the ghost holds a bow, so its zero hit points are the
    // only thing left to stop it. The archer still has no target and cannot make the result true.
    fights(ghost, enemy, PartyBow);
    enemy.setGridPosRaw({10, 11, 0});
    ghost.setGridPosRaw({10, 10, 0});
    ghost.setHP(0);
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty));
    // The archer was added first, so it is the front entry. Only the list forgets it: the party
    // still has id 1 and the fixture still owns the object, which produces the lookup warning.
    CGC::get()->mCharacters.erase(CGC::get()->mCharacters.begin());
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty));
    EXPECT_TRUE(mLog.contains(
        "Warning: CPartySystem::partyFightersFight - party member with charID=1 wasn't found."));
    EXPECT_FALSE(CPartySystem::get()->partyFightersFight(mParty + 1));
}

TEST_F(PartyDuties, MaxSkillLevelOfTheMembersOrOfEveryoneInCamp)
{
    CCharacter& first = member(1);
    CCharacter& second = member(2);
    CCharacter& outsider = add(3);
    first.getSkillEntry(8)->level = 4;
    second.getSkillEntry(8)->level = 6;
    outsider.getSkillEntry(8)->level = 9;
    CPartySystem& parties = *CPartySystem::get();
    EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty, 8), 6);

    // A dead member is left out and logged as one that can't be found, so the maximum falls from 6
    // to 4.
    second.setHP(0);
    EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty, 8), 4);
    EXPECT_TRUE(mLog.contains("Warning: CPartySystem::getPartyMaxSkillLevel - can't find character 2"));
    EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty + 5, 8), 0);
    EXPECT_TRUE(mLog.contains("Warning: CPartySystem::getPartyMaxSkillLevel - can't find party " +
                              std::to_string(mParty + 5)));

    // In camp every living character counts, party or not.
    Con::evaluateText("new ScriptObject(qel) { camp_active = 1; };");
    // The party index is unknown here, yet the result is the outsider's 9, because camp ignores
    // membership. Once the outsider dies too, only the first character's 4 remains.
    EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty + 5, 8), 9);
    outsider.setHP(0);
    EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty, 8), 4);
    // Removing the script object ends camp, so the checks below run under the ordinary rules.
    Con::evaluateText("qel.delete();");

    for (std::int32_t skill : {-1, 13})
    {
        EXPECT_EQ(parties.getPartyMaxSkillLevel(mParty, skill), 0);
        EXPECT_TRUE(mLog.contains("Warning: CPartySystem::getPartyMaxSkillLevel - wrong skill index: " +
                                  std::to_string(skill)));
    }
}

/// The play screen, while it lives.
struct PartyPlayScreen
{
    PartyPlayScreen() : view(new GuiRTSTSCtrl)
    {
        // ADD_FAILURE records the problem without returning, which a constructor needs, since
        // gtest's fatal assertions cannot be used in one.
        if (!view->addToSim("PlayGui"))
            ADD_FAILURE() << "the play screen could not be registered";
    }
    ~PartyPlayScreen() { view->deleteObject(); }
    // A copy would hold the same view and delete it a second time.
    PartyPlayScreen(const PartyPlayScreen&) = delete;
    PartyPlayScreen& operator=(const PartyPlayScreen&) = delete;
    GuiRTSTSCtrl* view;
};

TEST_F(PartyDuties, JoiningAndLeavingThePlayersPartyUpdateTheHud)
{
    RecordingWindows windows;
    CCharacter& pc = add(1, true);
    CCharacter& second = add(2);
    CCharacter& third = add(3);
    CPartySystem& parties = *CPartySystem::get();
    // Without a play screen (a headless level start) there is no queue
    // strip to rebuild; the HUD is still refreshed.
    parties.addMemberToParty(1, mParty, CPartySystem::Fighter);
    EXPECT_EQ(windows.mQueueRebuilds, 0);
    EXPECT_EQ(windows.mInterfaceUpdates, 1);
    parties.removeMemberFromParty(1);
    // Starts the count afresh, so that updates from the removal above do not mix with the three
    // joins below.
    windows.mInterfaceUpdates = 0;

    const PartyPlayScreen screen;
    for (std::int32_t id : {1, 2, 3})
        parties.addMemberToParty(id, mParty, CPartySystem::Fighter);
    EXPECT_EQ(windows.mQueueRebuilds, 3);
    EXPECT_EQ(windows.mInterfaceUpdates, 3);

    // Out of combat, control passes on from a controlled member that
    // leaves: to the first living member, the leaver being no member now.
    CGC& controller = *CGC::get();
    controller.mControlledCharId = 2;
    parties.removeMemberFromParty(2);
    EXPECT_EQ(controller.mControlledCharId, 1);
    controller.setNextControlledChar();
    EXPECT_EQ(controller.mControlledCharId, 3) << "the next member after the controlled one";
    // Three updates came from the joins, and removing member 2 and passing control on added just
    // one more.
    EXPECT_EQ(windows.mInterfaceUpdates, 4);
    EXPECT_EQ(second.getPartyID(), -1);

    // In combat, a member in the turn order leaves the combat queue.
    parties.addMemberToParty(2, mParty, CPartySystem::Fighter);
    controller.mInCombat = true;
    // Member 2 is in the party but not in this order, so its removal must not reach the combat
    // queue, while that of member 3 must.
    test::setInitiativeIds(controller.mCombatTurn, {3, 1});
    parties.removeMemberFromParty(2);
    parties.removeMemberFromParty(3);
    EXPECT_EQ(windows.mRemoved, std::vector<std::int32_t>{3});
    EXPECT_EQ(controller.mControlledCharId, 3) << "control stays in combat";
    EXPECT_EQ(third.getPartyID(), -1);
    controller.mInCombat = false;

    // Only the last member: control wraps to it; with nobody alive it stays.
    controller.mControlledCharId = 7;
    controller.setNextControlledChar();
    EXPECT_EQ(controller.mControlledCharId, 1);
    pc.setHP(0);
    controller.setNextControlledChar();
    EXPECT_EQ(controller.mControlledCharId, 1);
}

TEST_F(PartyDuties, CiviliansTurnTowardAPoint)
{
    CCharacter& walker = add(4);
    RTSUnit unit;
    // The unit carries only the character's id, through which the command reaches the walker's
    // queue.
    unit.mCharId = 4;
    CivilAiCmd("TypeRotateToPos", "2.5 -1 0").execForUnit(&unit);
    ASSERT_EQ(walker.getCmdCount(), 1u);
    const unitCmd& rotate = walker.getCmd(0);
    EXPECT_EQ(rotate.getCode(), unitCmd::CodeRotate);
    EXPECT_EQ(rotate.getCategory(), unitCmd::CategoryMovement);
    EXPECT_FLOAT_EQ(rotate.getParamF(unitCmd::KeyRotateX), 2.5f);
    EXPECT_FLOAT_EQ(rotate.getParamF(unitCmd::KeyRotateY), -1.0f);

    walker.setHP(0);
    walker.rotateTo(1.0f, 1.0f);
    EXPECT_EQ(walker.getCmdCount(), 1u) << "the dead do not turn";
}
TEST_F(PartyDuties, MembersThatSeeANewEnemyJoinTheRunningCombat)
{
    test::BoxSightScene scene;
    // Both ray casters point to the same scene, so any sight check meets the bodies and the wall
    // placed below.
    gGameMap->setRayCaster(false, &scene);
    gGameMap->setRayCaster(true, &scene);
    test::SightBody bodies[3];
    auto embody = [&](CCharacter& character, test::SightBody& body, const TilePos& tile)
    {
        // The tile, the body's place and the scene entry must agree, because the character's grid
        // position and its visible body are set separately.
        character.setGridPosRaw(tile);
        body.standOn(tile);
        character.setClientUnit(&body);
        scene.mObjects.push_back(&body);
    };
    CCharacter& watcher = member(1);
    CCharacter& blind = member(2);
    CCharacter& enemy = add(9);
    embody(watcher, bodies[0], {32, 32, 0});
    embody(blind, bodies[1], {40, 32, 0});
    embody(enemy, bodies[2], {32, 36, 0});
    SceneObject wall;
    // The watcher and the enemy share x 32, so the line between them runs clear of the wall. The
    // other member stands at x 40, on the wall's far side.
    wall.setObjBox(Box3F(4.0f, -5.0f, 0.0f, 5.0f, 10.0f, 3.0f));
    wall.setTypeMask(1);
    scene.mObjects.push_back(&wall);
    RecordingWindows windows;
    CPartySystem& parties = *CPartySystem::get();
    CGC& controller = *CGC::get();

    // Out of combat an enemy changes nobody's state.
    parties.addEnemyToParty(9, mParty);
    EXPECT_FALSE(watcher.isInCombat());
    // Taken off again so that the next call brings in the enemy as a new one, this time during
    // combat.
    parties.removeEnemyFromParty(9, mParty);

    controller.mInCombat = true;
    test::setInitiativeIds(controller.mCombatTurn, {9});
    parties.addEnemyToParty(9, mParty);
    EXPECT_TRUE(watcher.isInCombat());
    // The wall hides the enemy, but a joining member brings its party along.
    EXPECT_TRUE(blind.isInCombat());
    // Joiners go behind the enemy already in the order, the one who saw it first and then the
    // companion it brought.
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{9, 1, 2}));
    ASSERT_EQ(watcher.getCmdCount(), 2u);
    EXPECT_EQ(watcher.getCmd(0).getCategory(), unitCmd::CategoryAnimation);
    EXPECT_EQ(watcher.getCmd(1).getCode(), unitCmd::CodeUpdateBounds);
    // Two members joined, but the queue was rebuilt once for both.
    EXPECT_EQ(windows.mQueueRebuilds, 1);

    // An enemy party: members that see one of its members join; those in
    // combat already stay as they are.
    const std::int32_t raiders = parties.addParty("Raiders", 0);
    parties.addMemberToParty(9, raiders, CPartySystem::Fighter);
    // The wall was pushed last, so this removes it and now leaves the second member a clear view
    // as well. Order and command count must still not change.
    scene.mObjects.pop_back();
    parties.addEnemyParty(raiders, mParty);
    EXPECT_TRUE(blind.isInCombat());
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{9, 1, 2}));
    EXPECT_EQ(watcher.getCmdCount(), 2u);

    // The bodies are locals of this test while the characters belong to the fixture and live
    // longer, so the links are dropped before the bodies are destroyed.
    for (CCharacter* character : {&watcher, &blind, &enemy})
        character->clearUnits();
    controller.mInCombat = false;
}
} // namespace
