// How a unit names and plays its body animations: the names by creature
// type and state, and the primary thread of a ghost.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "qv/attackData.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/character/characterFixture.h"
#include "qv/items/itemFixtures.h"
#include "qv/partySystem.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr std::uint32_t Sword = 620;
constexpr std::uint32_t Buckler = 621;

/// The sample shape with one sequence per name; a name ending in "_still"
/// lasts no time at all.
std::string animatedShapeBytes(const std::vector<std::string>& sequences)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Copied by value, because the push_back calls below may move the vector's storage and would
    // leave a reference dangling. The added sequences share this one's keyframe data and differ in
    // name and, where asked, duration.
    const TSShape::Sequence model = shape->sequences[0];
    for (const std::string& name : sequences)
    {
        TSShape::Sequence sequence = model;
        // The index is taken before the name is pushed, so it is the slot the name is about to
        // fill. Swapping the two steps would point each sequence one past its own name.
        sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
        // The length check keeps size() - 6 from wrapping around on short names. A name that is
        // nothing but "_still" is not treated as a still one.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "_still") == 0)
            sequence.duration = 0.0f;
        shape->names.push_back(String(name.c_str()));
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

class UnitAnimation : public test::CharacterGame
{
protected:
    UnitAnimation()
    {
        // Each scheme function turns a logical name into the middle part of a sequence name. The
        // default scheme maps "Ambient" to "amb", and a name it does not list, such as "Walk",
        // becomes "d_Walk", found in the shape as "anim_d_Walk". The sword scheme overrides the
        // idle with "ambient_sword". The functions have to exist before the loadAnimScheme calls
        // at the end of the text.
        Con::evaluateText("function AnimScheme_default(%s) {"
                          "  switch$ (%s) {"
                          "  case \"Ambient\": return \"amb\";"
                          "  case \"WasHit\": return \"washit\";"
                          "  case \"Dodge\": return \"dodge\";"
                          "  case \"Death\": return \"death\";"
                          "  case \"DeathCrit\": return \"\";"
                          "  case \"Getup\": return \"getup\";"
                          "  }"
                          "  return \"d_\" @ %s; }"
                          "function AnimScheme_sword(%s) { if (%s $= \"Ambient\") return \"ambient_sword\";"
                          "  return \"sw_\" @ %s; }"
                          "loadAnimScheme(\"default\"); loadAnimScheme(\"sword\");");
        InvItemInfo sword = test::makeItemInfo(Sword, ItemType::Weapon);
        // This text is the key that ties the weapon to the rest of the setup: it matches the name
        // of the sword scheme and the entry in the attack's animation map below.
        std::strncpy(sword.specialAttackName, "sword", sizeof(sword.specialAttackName) - 1);
        sword.weaponClass = 1;
        InvItemInfo buckler = test::makeItemInfo(Buckler, ItemType::Shield);
        const std::string bytes = test::itemsFile({sword, buckler});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        item(Sword, 1).weaponClass = 1;
        item(Buckler, 13);
        AttackData bite;
        // With the sword in hand, an attack request finds "attack_bite" under this key, which the
        // table test sees as "anim_attack_bite_shield" once the buckler adds its suffix.
        bite.animations[String("sword")] = String("attack_bite");
        CGC::get()->mAttacks.push_back(bite);

        // The shape holds only the sequences that playback tests need. It deliberately matters
        // what is absent: there is no sword idle, so a character holding a sword asks for a name
        // that cannot be found.
        mData = mBodies.define(
            mFolder, "anim.dts",
            animatedShapeBytes({"anim_amb_00", "anim_amb_01", "anim_amb_shield_00", "anim_getup_forward", "anim_death_forward00",
                                "anim_knockdown_back", "anim_zero_still", "anim_d_Walk", "anim_d_WalkBack",
                                "anim_d_Run", "anim_combat_impale"}),
            "AnimBody");
    }
    // The attack list belongs to the shared CGC object and not to the fixture, so the entry pushed
    // in the constructor is taken out again.
    ~UnitAnimation() override { CGC::get()->mAttacks.clear(); }

    /// A ghost body of the character, or its server object.
    RTSUnit* body(std::int32_t characterId, bool ghost = true) { return mBodies.make(characterId, ghost); }

    test::MountedFolder mFolder{"unitanim"};
    test::UnitBodies mBodies;
    RTSUnitData* mData = nullptr;
};

TEST_F(UnitAnimation, NamesByStateAndCreature)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& knight = add(7);
    RTSUnit* unit = body(7);
    // Slot 6 holds the weapon and slot 7 the shield. The active slot is set once here and stays at
    // 6 while the loop below swaps the contents.
    knight.getEquipment()[6] = make(Sword);
    knight.getEquipment()[7] = make(Buckler);
    knight.setActiveWeaponSlot(6);

    // One request and its outcome. A null warning means that the log is not checked for that row,
    // not that silence is required.
    struct Case
    {
        std::int32_t creature;
        std::int32_t state;
        std::int32_t param;
        bool armed;
        const char* name;
        const char* warning;
    };
    // The parameter often packs two values. For an armed human, ambient 7 yields the sword idle,
    // the shield suffix and variant 07, while 205 picks the throwing mode with variant 05 and 305
    // names a mode that does not exist. In state 16, 3101 splits into idle 03 and ambient 01, and
    // 12000 into idle 12 getting ready. The double underscore in the dodge row is where the
    // unknown direction left an empty piece.
    const Case cases[] = {
        {0, 0, 7, true, "anim_ambient_sword_shield_07", nullptr},
        {0, 0, 205, true, "anim_combat_throw_balls_05", nullptr},
        {0, 0, 305, true, "", "Warning: RTSUnit::_buildHumanAnimationName - unknown combat ambient mode."},
        {0, 0, 3, false, "anim_amb_03", nullptr},
        {0, 9, 5, true, "anim_washit_impale_sit", nullptr},
        {0, 9, 10, true, "anim_washit_psy_shield", nullptr},
        {0, 8, 0, true, "anim_dodge__shield",
         "Warning: RTSUnit::_buildHumanAnimationName - unknown dodge anim param: 0."},
        {0, 16, 3101, true, "anim_idle03_ambient_01", nullptr},
        {0, 16, 12000, true, "anim_idle12_getready", nullptr},
        {0, 10, 150000, true, "anim_knockdown_back",
         "Warning: RTSUnit::_buildHumanAnimationName - animations anim_ wasn't found, using knockdown anim."},
        {0, 5, 0, true, "anim_attack_bite_shield", nullptr},
        {0, 18, 0, true, "", "Warning: RTSUnit::buildAnimationName() - unknown animation state: 18"},
        {1, 11, 0, true, "<not_required>", nullptr},
        {1, 9, -2, true, "anim_washit_back", nullptr},
        {2, 3, 0, true, "", "Warning: RTSUnit::_buildScolopendraAnimationName - unsupported anim state 3."},
        {3, 2, 2, true, "anim_walk_interrupt", nullptr},
        {3, 8, -1, true, "anim_dodge_forward", nullptr},
        {7, 0, 4, true, "anim_combat_weaponless_04", nullptr},
        {5, 15, 1, true, "anim_knockdown_back", nullptr},
        {6, 9, 5, true, "anim_washit_S", nullptr},
        {10, 0, 0, true, "error", "Warning: RTSUnit::buildAnimationName - unknown creature type."},
    };
    for (const Case& c : cases)
    {
        // Creature and equipment are set anew for each row, since both persist on the same
        // character and the unarmed row would otherwise disarm those after it.
        knight.setCreatureType(c.creature);
        knight.getEquipment()[6] = c.armed ? make(Sword) : CInvItem();
        knight.getEquipment()[7] = c.armed ? make(Buckler) : CInvItem();
        // A fresh capture per row, so a warning from an earlier row cannot satisfy this one.
        test::LogCapture log;
        EXPECT_EQ(std::string(unit->buildAnimationName(c.state, c.param).c_str()), c.name)
            << c.creature << " " << c.state << " " << c.param;
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(c.warning)) << c.warning;
        }
    }
}

TEST_F(UnitAnimation, TheWormBitesByWhereItsTargetStands)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& worm = add(7);
    worm.setCreatureType(5);
    worm.setGridPosRaw({10, 10, 0});
    worm.getEquipment()[6] = make(Sword);
    worm.setActiveWeaponSlot(6);
    CCharacter& prey = add(8);
    RTSUnit* unit = body(7);
    struct Case
    {
        TilePos at;
        const char* name;
    };
    // The worm stands at (10, 10), so the offsets are what count. (0, 2) lies straight along y and
    // gives bite03, (1, 1) is the diagonal and gives bite02, and (1, 0) gives bite01. The last
    // case, (2, 1), is off the axis but leans towards x, and still gives bite01.
    for (const Case& c : {Case{{10, 12, 0}, "anim_attack_bite03"}, Case{{11, 11, 0}, "anim_attack_bite02"},
                          Case{{11, 10, 0}, "anim_attack_bite01"}, Case{{12, 11, 0}, "anim_attack_bite01"}})
    {
        prey.setGridPosRaw(c.at);
        worm.setCombatTarget(8);
        EXPECT_EQ(std::string(unit->buildAnimationName(5, 0).c_str()), c.name) << c.at.x << "," << c.at.y;
    }
    // Without a target there is no offset to judge, and the name falls back to bite01. This
    // request also uses state 6 instead of 5, so both states are seen to reach the bite names.
    worm.setCombatTarget(-1);
    EXPECT_EQ(std::string(unit->buildAnimationName(6, 0).c_str()), "anim_attack_bite01") << "no target";
}

TEST_F(UnitAnimation, ACarriedObjectNameReachesTheScriptOnlyAsText)
{
    ASSERT_NE(mData, nullptr);
    Con::evaluateText(
        "$carryAsked = \"\"; function get_mapped_carry_anim(%n) { $carryAsked = %n; return \"box\"; }"
        "$carryInjected = 0;");
    add(7);
    RTSUnit* unit = body(7);
    // The name contains a quote, a closing parenthesis and a whole statement. If it were pasted
    // into the text of a script call, the call would end early and the assignment would run,
    // setting $carryInjected to 1. Passed as an argument, it arrives unchanged.
    unit->mCarriedObjectName = "crate\"); $carryInjected = 1; (\"";
    // The mapped word "box" becomes the suffix, and the plain "ambient" and "walk" stems are used
    // in place of the scheme's "amb" and "d_Walk".
    EXPECT_EQ(std::string(unit->buildAnimationName(0, 0).c_str()), "anim_ambient_box");
    EXPECT_EQ(std::string(unit->buildAnimationName(2, 0).c_str()), "anim_walk_box");
    EXPECT_STREQ(Con::getVariableText("$carryAsked"), "crate\"); $carryInjected = 1; (\"");
    EXPECT_STREQ(Con::getVariableText("$carryInjected"), "0");
}

TEST_F(UnitAnimation, AnIdleTheShapeLacksWarnsOnceThoughEveryTickAsksForIt)
{
    ASSERT_NE(mData, nullptr);
    // The sword's idle is no sequence of this shape.
    CCharacter& knight = add(8);
    // The sword selects the sword scheme, so each idle request asks for "anim_ambient_sword_00",
    // which the fixture's shape does not have.
    knight.getEquipment()[6] = make(Sword);
    knight.setActiveWeaponSlot(6);
    RTSUnit* ghost = body(8);
    knight.setClientUnit(ghost);
    test::LogCapture log;
    for (std::int32_t tick = 0; tick < 32; ++tick)
        ghost->processTick(nullptr);
    // The link is dropped while the body still exists: the fixture's own members, mBodies among
    // them, are destroyed before the base class that set up the character.
    knight.setClientUnit(nullptr);
    std::size_t warnings = 0;
    // Lines are counted by a fragment of the message, so a repeated warning would show up even if
    // it named another sequence. The full text is checked separately below.
    for (const auto& line : log.lines())
        warnings += line.text.find("could not find sequence") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "a second of ticks; the log keeps one line, not 32";
    EXPECT_TRUE(log.contains("Warning: RTSUnit::setPrimaryAnimation - could not find sequence: anim_ambient_sword_00"))
        << (log.lines().empty() ? std::string() : log.lines()[0].text);
}

TEST_F(UnitAnimation, PlaybackOnTheGhost)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = add(7);
    // One ghost carries through the whole test, so the steps depend on their order: later ones
    // rely on what is already playing, and the death at the end shuts out whatever follows.
    RTSUnit* ghost = body(7);
    TSThread* thread = ghost->getPrimaryThread();
    ASSERT_NE(thread, nullptr);

    // The very first animation never blends.
    EXPECT_TRUE(ghost->playAnimation(0, 0, true, false, -1.0f));
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");
    EXPECT_EQ(ghost->mCurrentAnimType, 0);

    // The current ambient type again: no blend, the new variant plays.
    EXPECT_TRUE(ghost->playAnimation(0, 1, true, false, -1.0f));
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_01");
    EXPECT_EQ(ghost->mCurrentAnimVariant, 1);
    EXPECT_TRUE(ghost->playAnimation(0, 1, true, false, -1.0f)) << "already playing counts";
    // The results of setPrimaryAnimation seen in this test are 0 for started, 1 for nothing to
    // play and 2 for already playing. playAnimation reports the last of these as true, as the line
    // above shows.
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_01", 0.0f, true, false, 0.0f, false, false), 2);

    // Backwards without blend starts at the end; positioned it stays put.
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_00", 0.0f, false, true, 0.0f, false, false), 0);
    // Compared with a tolerance because the position sits just under 1 rather than on it.
    EXPECT_NEAR(thread->getPos(), 1.0f, 1e-3f) << "a cyclic sequence keeps below its end";
    EXPECT_FLOAT_EQ(thread->getTimeScale(), -1.0f);
    // The same sequence and direction as before, but with the flag that fixes the position. The
    // thread is then at the given 0 instead of the end, and updateAnimation leaves it there. Since
    // playing backwards finishes at 0, it already counts as ended.
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_00", 0.0f, false, true, 0.0f, true, false), 0);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);
    ghost->updateAnimation(0.1f);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);
    EXPECT_TRUE(ghost->isPrimaryAnimationAtEnd()) << "backwards ends at 0";

    // A blend makes a transition; a sequence without length never divides.
    EXPECT_TRUE(ghost->playAnimation(14, 0, true, false, 0.5f)) << ghost->_getPrimarySeqName();
    // The request did ask for a blend of 0.5, so it is the animation type that suppresses it. The
    // next call passes the same 0.5 for an ordinary idle and does get a transition.
    EXPECT_FALSE(thread->isInTransition()) << "getting up never blends";
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_01", 0.5f, true, false, 0.0f, false, false), 0);
    EXPECT_TRUE(thread->isInTransition());
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_zero_still", 0.0f, true, false, 0.0f, false, false), 0);
    // Advancing by time over duration would divide by zero here. The position has to stay at 0 and
    // not turn into infinity or NaN.
    ghost->updateAnimation(0.1f);
    EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);

    {
        test::LogCapture log;
        // All three requests return 1, but they differ in the log: the placeholder name is
        // accepted quietly, while the null pointer and the unknown name write one line each, which
        // makes the two lines counted below.
        EXPECT_EQ(ghost->setPrimaryAnimation("<not_required>", 0.0f, true, false, 0.0f, false, false), 1);
        EXPECT_EQ(ghost->setPrimaryAnimation(nullptr, 0.0f, true, false, 0.0f, false, false), 1);
        EXPECT_EQ(ghost->setPrimaryAnimation("anim_none", 0.0f, true, false, 0.0f, false, false), 1);
        ASSERT_EQ(log.lines().size(), 2u) << "the not-required name is silent";
        EXPECT_TRUE(log.contains("Warning: RTSUnit::setPrimaryThread - seq param is nullptr."));
        EXPECT_TRUE(
            log.contains("Warning: RTSUnit::setPrimaryAnimation - could not find sequence: anim_none"));
        // Asked for on every tick, a missing sequence warns once per name.
        for (int tick = 0; tick < 31; ++tick)
            EXPECT_EQ(ghost->setPrimaryAnimation("anim_none", 0.0f, true, false, 0.0f, false, false), 1);
        EXPECT_EQ(log.lines().size(), 2u);
        // This name begins with the one already reported, so a new line proves that whole names
        // are remembered and not prefixes. Asking twice still adds just one, taking the count from
        // 2 to 3.
        EXPECT_EQ(ghost->setPrimaryAnimation("anim_none_either", 0.0f, true, false, 0.0f, false, false), 1);
        EXPECT_EQ(ghost->setPrimaryAnimation("anim_none_either", 0.0f, true, false, 0.0f, false, false), 1);
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[2].text, "Warning: RTSUnit::setPrimaryAnimation - could not find sequence: "
                                       "anim_none_either");
    }

    // In combat the combat speed drives the thread, negated backwards.
    Con::setVariable("$pref::Video::combatAnimationSpeed", "2");
    CGC::get()->mInCombat = true;
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_00", 0.0f, true, true, 0.0f, false, false), 0);
    EXPECT_FLOAT_EQ(thread->getTimeScale(), 2.0f);
    EXPECT_EQ(ghost->setPrimaryAnimation("anim_amb_00", 0.0f, false, true, 0.0f, false, false), 0);
    EXPECT_FLOAT_EQ(thread->getTimeScale(), -2.0f);
    // Both the combat flag and the speed variable are global, so they are put back before the next
    // steps.
    CGC::get()->mInCombat = false;
    Con::setVariable("$pref::Video::combatAnimationSpeed", "1");

    // A knocked-down body dies where it lies; getting up still plays.
    walker.setKnockdownTurns(2);
    // A refused death must not set the denial, otherwise the getting up two lines below would be
    // refused too. With the knockdown turns back at 0, the same request goes through and does set
    // it.
    EXPECT_FALSE(ghost->playAnimation(10, 0, true, false, -1.0f));
    EXPECT_FALSE(ghost->animationsDenied());
    EXPECT_TRUE(ghost->playAnimation(14, 0, true, false, -1.0f));
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_getup_forward");
    walker.setKnockdownTurns(0);

    // A death denies every later request.
    EXPECT_TRUE(ghost->playAnimation(10, 0, true, false, -1.0f));
    EXPECT_TRUE(ghost->animationsDenied());
    EXPECT_FALSE(ghost->playAnimation(0, 0, true, false, -1.0f));
}

TEST_F(UnitAnimation, TheServerObjectOnlyRecordsForcedRequests)
{
    ASSERT_NE(mData, nullptr);
    add(7);
    RTSUnit* server = body(7, false);
    test::LogCapture log;
    // An ordinary request fails on the server object through either entry point. Only the call
    // whose last argument is true is accepted further down.
    EXPECT_FALSE(server->playAnimation(0, 0, true, false, -1.0f));
    EXPECT_TRUE(log.contains("Warning: RTSUnit::playAnimation - not usable on server side."));
    EXPECT_EQ(server->setPrimaryAnimation("anim_amb_00", 0.0f, true, false, 0.0f, false, false), 1);
    // Starting from clean bits means that the animation bit checked below can only come from the
    // forced request. That request stores the sequence index and direction, and marks the change
    // for sending to ghosts.
    server->clearDirtyBits(~0u);
    EXPECT_EQ(server->setPrimaryAnimation("anim_amb_01", 0.5f, false, false, 0.0f, false, true), 0);
    EXPECT_EQ(server->mPrimarySequence, mData->shapeResource->getSequenceIndex(String("anim_amb_01")));
    EXPECT_FALSE(server->mPrimaryForward);
    EXPECT_NE(server->getDirtyMask() & RTSUnit::PrimaryAnimationBit, 0u);

    // The denial flags belong to the ghost: the server object warns, keeps
    // nothing and reads as not denied.
    server->denyAnimations();
    server->denyAmbientWhileHasAiCmds();
    EXPECT_FALSE(server->mAnimationsDenied);
    EXPECT_FALSE(server->mAmbientDeniedWhileAiCmds);
    EXPECT_FALSE(server->animationsDenied());
    // The third name is in the list because animationsDenied was called just above; even the query
    // warns on a server object, so that call is needed for this loop to pass.
    for (const char* name :
         {"RTSUnit::denyAnimations", "RTSUnit::denyAmbientWhileHasAiCmds", "RTSUnit::animationsDenied"})
        EXPECT_TRUE(log.contains(std::string("Warning: ") + name + " - not usable on server side.")) << name;
}

TEST_F(UnitAnimation, TheScreensRestartTheAnimationWithItsStoredBlend)
{
    ASSERT_NE(mData, nullptr);
    const std::int32_t party = CPartySystem::get()->addParty("AnimRestartParty", 0);
    // The screens reach the body through the character and its party, so the member has to be in
    // the party and linked to the ghost before either restart is tried.
    CCharacter& member = add(7, true, party);
    CPartySystem::get()->addMemberToParty(7, party, 0);
    RTSUnit* ghost = body(7);
    member.setClientUnit(ghost);
    // The lambdas capture nothing, which is what allows them to be stored as plain function
    // pointers.
    struct Case
    {
        const char* screen;
        void (*restart)(CCharacter&);
    };
    const Case cases[] = {
        {"the decompose screen closing", [](CCharacter&) { CWindowManager::get()->DecomposeScreenClose(); }},
        {"the inventory's view",
         [](CCharacter& shown)
         {
             CInvManager& inventory = *CInvManager::get();
             // The inventory restarts the animation of the character in its working copy, so the
             // copy is opened first and closed afterwards. A failed ASSERT here leaves just the
             // lambda, not the test.
             ASSERT_TRUE(inventory.beginWorkingCopy({&shown}, 0));
             inventory.restartCharAnimation();
             inventory.endWorkingCopy();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        // Variant 0 comes first so that variant 1 is a real change on both rounds. On the second
        // round the ghost is still on variant 1, and asking for it again would count as already
        // playing and start no blend.
        ASSERT_TRUE(ghost->playAnimation(0, 0, true, true, -1.0f));
        ASSERT_TRUE(ghost->playAnimation(0, 1, true, true, 0.5f));
        c.restart(member);
        EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_01");
        EXPECT_TRUE(ghost->getPrimaryThread()->isInTransition());
        EXPECT_FLOAT_EQ(ghost->mPrimaryBlend, 0.5f);
    }
    CPartySystem::get()->setParties({});
}

TEST_F(UnitAnimation, EquippingPlaysTheIdleWithWhatWasEquipped)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = add(9);
    // The buckler is the only item added here, and index 0 is what the equip call below takes.
    // With no weapon the default scheme applies, so the expected idle is "amb" plus the shield
    // suffix and variant 00.
    walker.getInventory().add(make(Buckler));
    RTSUnit* ghost = body(9);
    walker.setClientUnit(ghost);
    walker.setMovementState(0);
    ghost->setMoveState(0.0f);
    // A precondition: the body must be away from its idle, or the check after equipping could pass
    // without the animation having changed.
    ASSERT_STRNE(ghost->_getPrimarySeqName(), "anim_amb_00") << "on the move";
    EXPECT_TRUE(walker._equipInvItem(0, -1, false));
    walker.setClientUnit(nullptr);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_shield_00") << "the idle with a shield, not the run";
    EXPECT_EQ(ghost->mCurrentAnimType, 0);
}

TEST_F(UnitAnimation, AnEndedDialogueSendsThePartysBodiesBackToIdle)
{
    ASSERT_NE(mData, nullptr);
    const std::int32_t party = CPartySystem::get()->addParty("DialogueEndParty", 0);
    CCharacter& leader = add(7, true, party);
    CCharacter& follower = add(8, false, party);
    CPartySystem::get()->addMemberToParty(7, party, 0);
    CPartySystem::get()->addMemberToParty(8, party, 1);
    const std::vector<std::pair<CCharacter*, RTSUnit*>> members = {{&leader, body(7)}, {&follower, body(8)}};
    // Both bodies are set moving first. If they were idle from the start, the checks after the
    // dialogue would hold even if FinishDialogue did nothing to them.
    for (const auto& [member, ghost] : members)
    {
        member->setClientUnit(ghost);
        member->setMovementState(0);
        ghost->setMoveState(0.0f);
        ASSERT_STRNE(ghost->_getPrimarySeqName(), "anim_amb_00") << "on the move";
    }
    // The dialogue screen is opened by hand so there is a dialogue for FinishDialogue to end;
    // isInDialogue confirms afterwards that it closed.
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    CDialogueManager::get()->FinishDialogue(false);
    EXPECT_FALSE(CWindowManager::get()->isInDialogue());
    for (const auto& [member, ghost] : members)
    {
        EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00") << member->getID();
        // State 3 is the standing state: setAmbientState leaves a character in it as well, while
        // walking is 0 and running 1. Leader and follower are both checked, so the reset is not
        // limited to the leader.
        EXPECT_EQ(member->getMovementState(), 3) << member->getID();
        member->setClientUnit(nullptr);
    }
    CPartySystem::get()->setParties({});
}

TEST_F(UnitAnimation, IdleAndMovementStatesPickTheirAnimations)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = add(7);
    RTSUnit* ghost = body(7);
    struct Case
    {
        bool combat;
        bool backwards;
        bool running;
        std::int32_t state;
        const char* sequence;
    };
    // Backwards wins over running: with both set, the result is the backward walk and state 0. The
    // last row shows that combat alone makes a character run although its running flag is off.
    for (const Case& c :
         {Case{false, false, false, 0, "anim_d_Walk"}, Case{false, true, true, 0, "anim_d_WalkBack"},
          Case{false, false, true, 1, "anim_d_Run"}, Case{true, false, false, 1, "anim_d_Run"}})
    {
        CGC::get()->mInCombat = c.combat;
        walker.setMovingBackwards(c.backwards);
        walker.setRunning(c.running);
        // The state is put back to 0 on each round so that a 1 left by the row before cannot pass
        // for this row's result.
        walker.setMovementState(0);
        ghost->setMoveState(0.0f);
        EXPECT_EQ(walker.getMovementState(), c.state) << c.sequence;
        EXPECT_STREQ(ghost->_getPrimarySeqName(), c.sequence);
    }

    // A bystander of a fight keeps its ambient idle.
    walker.setImpaledTurns(2);
    // The last row of the table left the game in combat, but the character itself is not a part of
    // it. The game's flag alone is therefore not enough for the impaled idle, even with impaled
    // turns pending.
    ghost->setAmbientState(false);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");
    // The idle in combat of an impaled character; the walk stops.
    walker.setInCombat(true);
    // Walking and moving backwards are set on purpose, so that the checks below can see
    // setAmbientState clear them: the state goes from 0 to 3 and the backward flag goes off.
    walker.setMovementState(0);
    walker.setMovingBackwards(true);
    ghost->setAmbientState(false);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_combat_impale");
    EXPECT_EQ(walker.getMovementState(), 3);
    EXPECT_FALSE(walker.isMovingBackwards());
    EXPECT_FALSE(ghost->mGroundTransform);
    // The game's combat flag is shared beyond this test and has to be cleared. With both combat
    // flags and the impaled turns gone, the same call returns to the plain idle.
    CGC::get()->mInCombat = false;
    walker.setInCombat(false);
    walker.setImpaledTurns(0);
    ghost->setAmbientState(false);
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");

    // A second body for the same character, this time a server object. Both calls only need to log
    // their refusal.
    RTSUnit* server = body(7, false);
    test::LogCapture log;
    server->setAmbientState(false);
    server->setMoveState(0.0f);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::setAmbientState - not usable on server side."));
    EXPECT_TRUE(log.contains("Warning: RTSUnit::setMoveState - not usable on server side."));
}
} // namespace
