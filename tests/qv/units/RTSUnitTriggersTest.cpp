// What the animation triggers of a ghost do: the blow resolved and the
// target's reaction queued, the impact with its blood, the launch of
// projectiles, the acknowledgement of repeated and unknown triggers, and the
// dialogue screen that silences them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/attackData.h"
#include "qv/character/characterFixture.h"
#include "qv/character/combatDoubles.h"
#include "qv/combat/attackObject.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemFixtures.h"
#include "qv/pathfinder2.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "support/turnOrder.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// The four numbers are keys into the item data the fixture loads. Tests build items with make()
// from them, so a new number also needs an entry in the items file and an item() registration in
// the constructor.
constexpr std::uint32_t TrigSword = 640;
constexpr std::uint32_t TrigBow = 641;
constexpr std::uint32_t TrigArrow = 642;
constexpr std::uint32_t TrigShield = 643;
// Attack indices are positions in the controller's mAttacks, so they hold only while the
// constructor pushes the swing first and the volley second.
constexpr std::int32_t SwordAttack = 0;
constexpr std::int32_t VolleyAttack = 1;

/// Ambient idles without triggers and one attack that raises the blow
/// (trigger 3) at 0.3 and the impact (trigger 4) at 0.6 of its length.
std::string triggerShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // The swing's striking point: the sample's node standing 5 along x.
    shape->names[10] = "pen_anim_d_swing";
    // The model is a copy, not a reference: the loop below appends to the same sequences vector,
    // which may move its elements. With its trigger count at zero, the idles cloned from it raise
    // nothing.
    TSShape::Sequence model = shape->sequences[0];
    model.numTriggers = 0;
    // The datablock deals ambient variations 1 to 7.
    for (const char* name : {"anim_amb_00", "anim_amb_01", "anim_amb_02", "anim_amb_03", "anim_amb_04",
                             "anim_amb_05", "anim_amb_06", "anim_amb_07", "anim_d_swing"})
    {
        TSShape::Sequence sequence = model;
        // The index is read before the name is appended, so the current size is exactly the slot
        // the new name is about to take.
        sequence.nameIndex = std::int32_t(shape->names.size());
        shape->names.push_back(String(name));
        if (std::strcmp(name, "anim_d_swing") == 0)
        {
            // The swing drops the flags it took from the model, while the idles keep theirs.
            sequence.flags = 0;
            // As with the name, the first trigger's index is the list's size before the two
            // pushes. The two entries must stay adjacent, since a sequence knows its triggers by
            // first index and count.
            sequence.firstTrigger = std::int32_t(shape->triggers.size());
            sequence.numTriggers = 2;
            // Trigger number n is stored as bit n - 1: trigger 3 is 1 << 2 and trigger 4 is 1 <<
            // 3. The float beside it is the position within the sequence.
            shape->triggers.push_back({1u << 2, 0.3f});
            shape->triggers.push_back({1u << 3, 0.6f});
        }
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// An attack whose rolls the test sets; every roll is recorded as the
/// attack would, and the impact deals the set damage.
class ScriptedAttack : public AttackObject
{
public:
    // A preview or a missing target still counts as a roll but leaves no record. The record is
    // what a later impact reads, so tests that raise the blow and then the impact depend on it.
    Attempt tryToHit(CCharacter* target, bool preview) override
    {
        ++mRolls;
        Attempt attempt;
        attempt.result = mResult;
        attempt.passiveDefence = mPassive;
        if (target && !preview)
            recordAttempt(target->getID(), attempt);
        return attempt;
    }
    // The target and the three flags are ignored. Starting from a fresh HitResult leaves the
    // fields not scripted here at their defaults instead of carrying over values from an earlier
    // hit.
    void calcHitData(HitResult& result, CCharacter*, bool, bool, bool) override
    {
        result = HitResult();
        result.damage = mDamage;
        result.dr = mDr;
        result.secondAttackIndex = mSecondAttack;
        result.secondDamage = mSecondDamage;
        result.pushForbidden = mPushForbidden;
    }

    std::int32_t mResult = Hit;
    std::int32_t mDamage = 0;
    std::int32_t mDr = 0;
    bool mPassive = false;
    // An index into the controller's mAttacks; -1 means the blow carries no second attack.
    std::int32_t mSecondAttack = -1;
    std::int32_t mSecondDamage = 0;
    bool mPushForbidden = false;
    // Counts calls of tryToHit, previews included, so a test can show that a blow was resolved
    // exactly once or not at all.
    std::int32_t mRolls = 0;
};

/// A ghost that records the projectiles it launches instead of making them.
class LaunchingUnit : public test::BodyUnit
{
public:
    struct Launch
    {
        // Held by value, because createProjectile receives the target as a reference that need not
        // outlive the call.
        Point3F target;
        std::string datablock;
        float sideOffset;
    };
    void createProjectile(Point3F& target, const char* datablockName, AttackObject&,
                          float sideOffset) override
    {
        // A null datablock name is stored as an empty string, since building a std::string from a
        // null pointer is undefined.
        mLaunches.push_back({target, datablockName ? datablockName : "", sideOffset});
    }
    std::vector<Launch> mLaunches;
};

/// The combat log's outcome reports as lines; with mWrite the dodge also
/// writes its log and damage lines.
class OutcomeReports : public test::ControllerDouble
{
public:
    void reportDodge(CCharacterCommon* attacker, CCharacterCommon* dodger, bool expert) override
    {
        // The line reads attacker, then dodger, then the expert flag, so character 1 missing a
        // dodging character 2 without expertise gives "dodge 1>2 0".
        mCalls.push_back(test::callLine("dodge %d>%d %d", attacker->getID(), dodger->getID(), expert));
        if (mWrite)
            CGC::reportDodge(attacker, dodger, expert);
    }
    // Off by default, so that a dodge is merely recorded and needs no text box or view. Misses and
    // blocks are recorded without reaching the base controller whatever this says.
    bool mWrite = false;
    void reportMiss(CCharacterCommon* attacker, CCharacterCommon* victim) override
    {
        mCalls.push_back(test::callLine("miss %d>%d", attacker->getID(), victim->getID()));
    }
    void reportBlock(CCharacterCommon* attacker, CCharacterCommon* blocker, std::int32_t amount,
                     std::int32_t dr, bool expert) override
    {
        // Amount and resistance are joined by a slash and followed by the expert flag: 7 damage
        // against resistance 3 with an expert block gives "block 1>2 7/3 1".
        mCalls.push_back(
            test::callLine("block %d>%d %d/%d %d", attacker->getID(), blocker->getID(), amount, dr, expert));
    }
};

// Sets up two characters with ghost bodies and a scripted attack between them. Tests adjust
// mAttack, raise triggers on the attacker's shape, then read the command queues, the recorded
// calls and the emitters. The attacker keeps a pointer to mAttack, so the attack is rewritten in
// place and released before the fixture goes.
class UnitTriggers : public test::CharacterGame
{
protected:
    UnitTriggers()
    {
        // The scheme turns Ambient into "amb" and other names into "d_" plus the name, which
        // matches the anim_amb_ and anim_d_ sequences built into the shape.
        Con::evaluateText("function AnimScheme_default(%s) {"
                          "  if (%s $= \"Ambient\") return \"amb\"; return \"d_\" @ %s; }"
                          "loadAnimScheme(\"default\");");
        InvItemInfo sword = test::makeItemInfo(TrigSword, ItemType::Weapon);
        sword.weaponClass = 1;
        InvItemInfo bow = test::makeItemInfo(TrigBow, ItemType::Weapon);
        bow.weaponClass = 5;
        // This name is the key looked up in the volley's animations below. The value found there,
        // TrigVolley, names the script function SpecAttack_TrigVolley that the volley tests
        // define.
        std::strncpy(bow.specialAttackName, "trigbow", sizeof(bow.specialAttackName) - 1);
        std::strncpy(bow.projectileName, "TrigArrowProjectile", sizeof(bow.projectileName) - 1);
        InvItemInfo arrow = test::makeItemInfo(TrigArrow, ItemType::Ammo);
        InvItemInfo shield = test::makeItemInfo(TrigShield, ItemType::Shield);
        const std::string bytes = test::itemsFile({sword, bow, arrow, shield});
        // The stream reads straight from the string's buffer, so the string has to outlive it. It
        // is opened for reading and not for writing, which is why casting away const does no harm.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        // The weapon classes given in the items file are repeated on the records item() returns,
        // so both descriptions of a weapon agree: 1 for the sword, 5 for the bow.
        item(TrigSword, ItemType::Weapon).weaponClass = 1;
        item(TrigBow, ItemType::Weapon).weaponClass = 5;
        item(TrigArrow, ItemType::Ammo);
        item(TrigShield, ItemType::Shield);

        AttackData swing;
        // The push order gives the attacks their indices: the plain swing becomes 0 and the volley
        // 1.
        CGC::get()->mAttacks.push_back(swing);
        AttackData volley;
        volley.tags = 1u << 6;
        volley.animations[String("trigbow")] = String("TrigVolley");
        CGC::get()->mAttacks.push_back(volley);

        mBodies.define(mFolder, "trig.dts", triggerShapeBytes(), "TrigBody");

        mAttacker = &add(1);
        mTarget = &add(2);
        // The grid puts the two on neighbouring tiles, one step apart along y. Pushes are worked
        // out from these tiles, while the side a blow comes from follows the units' transforms set
        // below.
        mAttacker->setGridPosRaw({10, 10, 0});
        mTarget->setGridPosRaw({10, 11, 0});
        mAttackerUnit = mBodies.make<LaunchingUnit>(1, true);
        mTargetUnit = mBodies.make<LaunchingUnit>(2, true);
        MatrixF placement(true);
        placement.setPosition(Point3F(1.0f, 4.0f, 0.0f));
        // Moves the target's body to (1, 4), independently of its tile. The rotation stays the
        // identity, so it faces along +y.
        mTargetUnit->setTransform(placement);
        mAttacker->setClientUnit(mAttackerUnit);
        mTarget->setClientUnit(mTargetUnit);

        freshSwing(AttackObject::Hit);
        mAttacker->setCurrentAttack(&mAttack);
    }
    ~UnitTriggers() override
    {
        // The destructor's body runs before the members are destroyed, so the attacker lets go of
        // mAttack while the attack still exists.
        mAttacker->setCurrentAttack(nullptr);
        CGC::get()->mAttacks.clear();
    }

    /// A new sword swing of the attacker at the target that rolls result.
    void freshSwing(std::int32_t result)
    {
        // The assignment resets counters, weapon, damage and recorded results but keeps the
        // object's address, so the attacker's current attack remains valid. Anything a test
        // scripts beyond the result has to be set after this call.
        mAttack = ScriptedAttack();
        mAttack.mAttacker = mAttacker;
        mAttack.mPrimaryTarget = mTarget;
        mAttack.mTarget = mTarget;
        mAttack.mAttackIndex = SwordAttack;
        mAttack.mResult = result;
    }
    TSShapeInstance& shape() { return *mAttackerUnit->getShapeInstance(); }
    /// Raises the triggers on the attacker's shape and lets it handle them once.
    void raiseAndHandle(std::initializer_list<std::int32_t> triggers)
    {
        // Raising triggers directly bypasses the animation clock, so a test can play the impact
        // without the blow. In that case it must record the attempt's result itself.
        for (std::int32_t number : triggers)
            shape().fireTrigger(number);
        mAttackerUnit->handleTriggers(*mAttacker);
    }

    // Published over the game's own managers for the length of the test.
    OutcomeReports mReports;
    test::AudioDouble mAudio;
    test::WindowsDouble mWindows;
    // Declared before mBodies, which defines its shape in this folder, so the folder is also
    // destroyed after mBodies.
    test::MountedFolder mFolder{"unittriggers"};
    test::UnitBodies mBodies;
    ScriptedAttack mAttack;
    CCharacter* mAttacker = nullptr;
    CCharacter* mTarget = nullptr;
    LaunchingUnit* mAttackerUnit = nullptr;
    LaunchingUnit* mTargetUnit = nullptr;
};

TEST_F(UnitTriggers, ADodgedBlowOfTheAttackSequenceQueuesTheDodgeAndTheWait)
{
    // The constructor cannot use a fatal assertion, so each test first checks that the body was
    // defined. Without it the units would have no shape to raise triggers on.
    ASSERT_NE(mBodies.data, nullptr);
    mTarget->setCreatureType(2);
    // The result is set on the attack the fixture already prepared; attacker, target and index
    // stay as freshSwing left them.
    mAttack.mResult = AttackObject::Dodge;
    ASSERT_EQ(mAttackerUnit->setPrimaryAnimation("anim_d_swing", 0.0f, true, true, 0.0f, false, false), 0);
    // Moves the simulation clock on before the blow, so that the time stored in the wait command
    // can be told from a zero left by default.
    Sim::advanceTime(40);
    // Read before the update: the wait below must carry this very time, the moment the blow was
    // handled.
    const std::int32_t clock = std::int32_t(Sim::getCurrentTime());

    // The frame passes the blow and the impact: both are handled in turn.
    mAttackerUnit->updateAnimation(1.0f);
    EXPECT_TRUE(shape().noTriggersPending());
    // The blow rolls once and the impact reuses its recorded result. A second roll at the impact
    // could contradict the reaction already queued.
    EXPECT_EQ(mAttack.mRolls, 1);
    EXPECT_EQ(mAttack.mBlowCount, 1);
    EXPECT_EQ(mAttack.mImpactCount, 1);

    ASSERT_EQ(mTarget->getCmdCount(), 1u);
    // The reference points into the target's queue, so it is used up before anything changes that
    // queue.
    const unitCmd& dodge = mTarget->getCmd(0);
    EXPECT_EQ(dodge.getCode(), 8);
    EXPECT_EQ(dodge.getCategory(), unitCmd::CategoryAnimation);
    // First the dodge must be one of the two variants, then it must be the one that matches where
    // the attacker stands: -2 for in front, -1 for behind.
    EXPECT_TRUE(dodge.getParam(0) == -1 || dodge.getParam(0) == -2);
    EXPECT_EQ(dodge.getParam(0), mTarget->isFrontChar(*mAttacker) ? -2 : -1);

    // The attacker gets a wait of its own alongside the target's dodge; the two queues are
    // separate and hold one command each.
    ASSERT_EQ(mAttacker->getCmdCount(), 1u);
    const unitCmd& wait = mAttacker->getCmd(0);
    EXPECT_EQ(wait.getCode(), 11);
    EXPECT_EQ(wait.getCategory(), unitCmd::CategoryOther);
    EXPECT_EQ(wait.getParam(14), 2);
    // Equal to the clock read before the update, since updateAnimation does not move simulation
    // time.
    EXPECT_EQ(wait.getParam(15), clock);

    EXPECT_EQ(mReports.mCalls, (test::CallLog{"dodge 1>2 0"}));
    // The impact of a dodged blow only whooshes.
    EXPECT_EQ(mAudio.mCalls, (test::CallLog{"audio 2 {0 0 0}  -1"}));
    EXPECT_FALSE(mTargetUnit->mEmitters[RTSUnit::BloodSlot].active);
}

TEST_F(UnitTriggers, ADodgedBlowWritesOneLogLineAndOneDamageLine)
{
    ASSERT_NE(mBodies.data, nullptr);
    // The text box's addline appends each line in brackets, so the final string shows both the
    // text and the number of lines: two lines would read "[...][...]". The message uses
    // placeholders to prove that the names are filled in.
    Con::evaluateText(
        "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
        "new ScriptObject(TriggerTextBox); $activeTextBox = \"TriggerTextBox\"; $triggerLines = \"\";"
        "function TriggerTextBox::addline(%this, %text) { $triggerLines = $triggerLines @ \"[\" @ "
        "%text @ \"]\"; }"
        "$msg_npc_dodges_pc0 = \"<victim> ducks under <attacker_s> blow\";"
        "$phrase_DamageLine_dodged = \"dodged\";");
    auto* view = new GuiRTSTSCtrl();
    // The view goes by the name PlayGui and is named before it is registered.
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    // Handing the view to mBodies ties its lifetime to the fixture instead of leaving it to the
    // end of the test body.
    mBodies.own(view);
    mAttacker->setName("Ada");
    mTarget->setName("Bea");
    // The message defined above is the one for an NPC dodging a player character, so the attacker
    // has to be a player character.
    mAttacker->setPC(true);
    mTarget->setCreatureType(0);
    // Lets the recorded dodge go on to the base controller, which writes the log and damage lines
    // under test.
    mReports.mWrite = true;
    freshSwing(AttackObject::Dodge);
    raiseAndHandle({3});
    // A single pair of brackets shows one line. The template "<victim> ducks under <attacker_s>
    // blow" has become Bea and Ada's, behind the log's " - ".
    EXPECT_STREQ(Con::getVariableText("$triggerLines"), "[ - Bea ducks under Ada's blow]");
    ASSERT_EQ(view->getOverheadInfos().size(), 1u);
    EXPECT_EQ(view->getOverheadInfos()[0].unitId, mTargetUnit->getId());
    ASSERT_EQ(view->getOverheadInfos()[0].damageLines.size(), 1u);
    EXPECT_EQ(view->getOverheadInfos()[0].damageLines[0].trailingText, String("dodged"));
    // A dodge has no damage figure, so the line consists of its trailing text alone.
    EXPECT_FALSE(view->getOverheadInfos()[0].damageLines[0].hasMain);
    // Script objects and globals live in the console and not in the fixture, so they would
    // otherwise remain for later tests in the same process.
    Con::evaluateText(
        "TriggerTextBox.delete(); deleteVariables(\"$triggerLines\"); deleteVariables(\"$msg_*\");"
        "deleteVariables(\"$phrase_*\");");
}

TEST_F(UnitTriggers, AMeleeSwingFollowsItsStrikingPoint)
{
    ASSERT_NE(mBodies.data, nullptr);
    MatrixF placement(true);
    placement.setPosition(Point3F(2.0f, 3.0f, 0.0f));
    mAttackerUnit->setTransform(placement);
    // A marker far from the striking point. If it is still in mPenPoint after the update, the
    // update did not write there.
    const Point3F unset(-7.0f, -7.0f, -7.0f);
    // The expected point is the unit's position plus the node's offset at time 0 of the swing,
    // which is the pose the zero-length update below keeps.
    const Point3F striking =
        Point3F(2.0f, 3.0f, 0.0f) + mAttackerUnit->getNodeOffset("pen_anim_d_swing", 0.0f);
    // Guards the test itself: with an offset near zero, following the node could not be told from
    // following the unit's own position.
    ASSERT_GT((striking - Point3F(2.0f, 3.0f, 0.0f)).length(), 1.0f);
    struct Case
    {
        const char* what;
        std::int8_t animationType;
        std::uint32_t weapon;
        bool penFlag;
        bool follows;
    };
    // The rows after the first two each break one condition: the animation type, the weapon's
    // class, or the attack record's flag. The point is followed only when all three hold.
    const Case cases[] = {
        {"attack with a sword", 5, TrigSword, true, true},
        {"critical attack", 6, TrigSword, true, true},
        {"not an attack", 1, TrigSword, true, false},
        {"a bow is no melee weapon", 5, TrigBow, true, false},
        {"the attack record asks for no striking point", 5, TrigSword, false, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(mAttackerUnit->setPrimaryAnimation("anim_d_swing", 0.0f, true, true, 0.0f, false, false),
                  0);
        // Set after the animation has been started, so that the row's type is the one in force
        // when the update runs.
        mAttackerUnit->mCurrentAnimType = c.animationType;
        mAttack.mWeapon = make(c.weapon);
        CGC::get()->mAttacks[SwordAttack].penFlag = c.penFlag;
        mAttackerUnit->mPenPoint = unset;
        // A step of zero keeps the pose at the start and passes neither trigger, so the striking
        // point is the only thing put to the test.
        mAttackerUnit->updateAnimation(0.0f);
        const Point3F expected = c.follows ? striking : unset;
        EXPECT_NEAR((mAttackerUnit->mPenPoint - expected).length(), 0.0f, 1e-4f) << c.what;
    }
}

TEST_F(UnitTriggers, ACreatureDodgesAwayFromTheSideTheBlowComesFrom)
{
    ASSERT_NE(mBodies.data, nullptr);
    mTarget->setCreatureType(2);
    // The target stands at (1, 4) facing along +y.
    struct Case
    {
        Point3F attackerAt;
        std::int32_t variant;
    };
    // The target's y is 4 and it faces +y, so an attacker at y = 8 is ahead of it and one at y = 0
    // is at its back. The tiles stay the same in both rows, which shows that the bodies'
    // transforms decide the side.
    const Case cases[] = {
        {Point3F(1.0f, 8.0f, 0.0f), -2}, // in front
        {Point3F(1.0f, 0.0f, 0.0f), -1}, // behind
    };
    for (const Case& c : cases)
    {
        MatrixF placement(true);
        placement.setPosition(c.attackerAt);
        mAttackerUnit->setTransform(placement);
        // The queue is emptied for each row, so the count of one below can only be this row's
        // dodge.
        mTarget->clearCmds();
        freshSwing(AttackObject::Dodge);
        raiseAndHandle({3});
        ASSERT_EQ(mTarget->getCmdCount(), 1u);
        EXPECT_EQ(mTarget->getCmd(0).getParam(0), c.variant) << c.attackerAt.y;
    }
}

TEST_F(UnitTriggers, AShieldKeepsTheIdleFromVarying)
{
    ASSERT_NE(mBodies.data, nullptr);
    for (const bool shielded : {true, false})
    {
        // Slot 7 holds the shield; a default CInvItem leaves it empty.
        mAttacker->getEquipment()[7] = shielded ? make(TrigShield) : CInvItem();
        // Both rounds start from the swing, so that a name still beginning with anim_d_swing means
        // no variation was started.
        ASSERT_EQ(mAttackerUnit->setPrimaryAnimation("anim_d_swing", 0.0f, true, true, 0.0f, false, false),
                  0);
        test::ScriptedRandom rolls({CRandomSystem::SourceMax}); // the one time in ten
        test::LogCapture log;
        raiseAndHandle({2});
        // Out of combat a variation of the ambient idle plays.
        const std::string playing = mAttackerUnit->_getPrimarySeqName();
        // Searching backwards from position 0 tests for a prefix. The prefix anim_amb_0 accepts
        // whichever variation the random source deals.
        EXPECT_EQ(playing.rfind(shielded ? "anim_d_swing" : "anim_amb_0", 0), 0u) << playing;
        // An empty log shows that trigger 2 was handled as a known trigger; an unknown one would
        // leave a warning.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(shape().noTriggersPending());
    }
}

TEST_F(UnitTriggers, TheBlowAndImpactOfAGhostOverALocalConnectionLandTheHit)
{
    ASSERT_NE(mBodies.data, nullptr);
    // The controller spawns these units itself, so creature type 0 must lead to the test body, or
    // the ghosts would lack the swing and its triggers.
    CConverter::get()->addCreatureType(0, "Human", "TrigBody");
    gGameMap->setGridSize(64, 64, 1);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& striker = add(3);
    CCharacter& struck = add(4);
    striker.setGridPosRaw({20, 20, 0});
    struck.setGridPosRaw({20, 21, 0});
    // The controller makes the server units. Their client copies come into being over the
    // connection and are fetched further down.
    RTSUnit* serverUnits[2] = {CGC::get()->addCharacter(striker, true),
                               CGC::get()->addCharacter(struck, true)};
    // The controller gives each spawned character a script object, which
    // goes after the server units that point to it.
    struct SpawnCleanup
    {
        // SimObjectPtr turns null when its object is deleted, so a unit that is already gone, or
        // was never made, is skipped.
        SimObjectPtr<SimObject> units[2];
        CCharacter* characters[2];
        // The destructor also runs when a fatal assertion returns early. The struct is declared
        // after the connection pair, so it removes the units before the connection is torn down.
        ~SpawnCleanup()
        {
            for (SimObjectPtr<SimObject>& unit : units)
                if (unit.getPointer())
                    unit->deleteObject();
            for (CCharacter* character : characters)
                if (SimObject* proxy = character->getScriptObject())
                    proxy->deleteObject();
        }
    } cleanup{{serverUnits[0], serverUnits[1]}, {&striker, &struck}};
    for (RTSUnit* unit : serverUnits)
    {
        ASSERT_NE(unit, nullptr);
        mBodies.own(unit);
    }
    // Ghost lookups make sense only after this call; until then the client has no copies of the
    // server units.
    pair.server->activateGhosting();
    auto* strikerGhost = pair.ghostOf<RTSUnit>(serverUnits[0]);
    auto* struckGhost = pair.ghostOf<RTSUnit>(serverUnits[1]);
    ASSERT_NE(strikerGhost, nullptr);
    ASSERT_NE(struckGhost, nullptr);
    // Each character has to be linked to its ghost, since blow and impact find the bodies through
    // the characters.
    ASSERT_EQ(striker.getClientUnit(false), strikerGhost);
    ASSERT_EQ(struck.getClientUnit(false), struckGhost);

    // A local attack, unlike the fixture's, so the striker must be released from it before the
    // test body ends.
    ScriptedAttack attack;
    attack.mAttacker = &striker;
    attack.mTarget = &struck;
    attack.mAttackIndex = SwordAttack;
    attack.mDamage = 4;
    striker.setCurrentAttack(&attack);
    ASSERT_EQ(strikerGhost->setPrimaryAnimation("anim_d_swing", 0.0f, true, true, 0.0f, false, false), 0);
    // The one step passes both the blow at 0.3 and the impact at 0.6, so a whole attack is played
    // on the ghost.
    strikerGhost->updateAnimation(1.0f);
    striker.setCurrentAttack(nullptr);

    // One roll in total: the server unit and its ghost stand for the same character, and the blow
    // must not be resolved for both.
    EXPECT_EQ(attack.mRolls, 1);
    // The character starts with 10 hit points, and 10 - 4 leaves 6. Damage applied twice would
    // leave 2.
    EXPECT_EQ(struck.getHP(), 6);
    ASSERT_EQ(struck.getCmdCount(), 1u) << "the hit reaction, no dodge or block";
    EXPECT_EQ(struck.getCmd(0).getCode(), 9);
    EXPECT_TRUE(struckGhost->mEmitters[RTSUnit::BloodSlot].active);
    EXPECT_TRUE(struckGhost->mEmitters[RTSUnit::BloodSecondarySlot].active);
    EXPECT_FALSE(serverUnits[1]->mEmitters[RTSUnit::BloodSlot].active) << "effects are the ghost's";
    EXPECT_TRUE(strikerGhost->getShapeInstance()->noTriggersPending());
}

TEST_F(UnitTriggers, ALandedHitRunsOnHitAndStartsBothBloodSlots)
{
    ASSERT_NE(mBodies.data, nullptr);
    mAttack.mResult = AttackObject::Hit;
    mAttack.mDamage = 3;
    // The blow alone rolls and records the hit; damage, blood and the victim's record wait for the
    // impact raised further down.
    raiseAndHandle({3});
    EXPECT_EQ(mTarget->getCmdCount(), 0u) << "a hit queues no reaction";
    EXPECT_EQ(mAttacker->getCmdCount(), 0u);
    raiseAndHandle({4});

    // 10 hit points less the scripted 3.
    EXPECT_EQ(mTarget->getHP(), 7);
    EXPECT_EQ(mAttack.mLastVictim, mTarget);
    for (const RTSUnit::EmitterSlotIndex index : {RTSUnit::BloodSlot, RTSUnit::BloodSecondarySlot})
    {
        const RTSUnit::EmitterSlot& slot = mTargetUnit->mEmitters[index];
        EXPECT_TRUE(slot.active) << index;
        // The spray direction must be a unit vector; a zero axis would give the emitter no
        // direction.
        EXPECT_NEAR(slot.axis.length(), 1.0f, 1e-4f) << index;
    }
    EXPECT_FALSE(mAttackerUnit->mEmitters[RTSUnit::SparksSlot].active);
    EXPECT_TRUE(shape().noTriggersPending());
}

TEST_F(UnitTriggers, ABlockAgainstAKnockedDownTargetIsReportedAsAMiss)
{
    ASSERT_NE(mBodies.data, nullptr);
    struct Case
    {
        std::int32_t result;
        bool knockedDown;
        // Serves for both queues: a standing target's block brings one reaction and one wait,
        // while a target on the ground brings neither.
        std::uint32_t targetCommands;
        const char* report;
    };
    // A target on the ground cannot dodge or block, so all three defensive results turn into a
    // miss. The last row is the counterpart: standing, the same block queues its reaction.
    const Case cases[] = {
        {AttackObject::Block, true, 0, "miss 1>2"},
        {AttackObject::HitShield, true, 0, "miss 1>2"},
        {AttackObject::Dodge, true, 0, "miss 1>2"},
        {AttackObject::Block, false, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        mReports.mCalls.clear();
        mTarget->clearCmds();
        mAttacker->clearCmds();
        freshSwing(c.result);
        // Two turns of knockdown are left for a target on the ground; 0 has it standing.
        mTarget->setKnockdownTurns(c.knockedDown ? 2 : 0);
        raiseAndHandle({3});
        EXPECT_EQ(mTarget->getCmdCount(), c.targetCommands) << c.result;
        EXPECT_EQ(mAttacker->getCmdCount(), c.targetCommands) << "the wait follows a reaction only";
        if (c.report)
            EXPECT_EQ(mReports.mCalls, (test::CallLog{c.report})) << c.result;
        else
        {
            // The blow of a standing block reports nothing yet; the damage and resistance are
            // reported at the impact.
            EXPECT_TRUE(mReports.mCalls.empty());
            EXPECT_EQ(mTarget->getCmd(0).getCode(), 7);
        }
    }
    mTarget->setKnockdownTurns(0);
}

TEST_F(UnitTriggers, AParriedBlowRecoilsFromTheBlock)
{
    ASSERT_NE(mBodies.data, nullptr);
    struct Case
    {
        const char* what;
        bool parries;
        std::int32_t result;
        bool recoils;
    };
    // Recoil needs both a parrying attack and a block as the result; each of the other rows lacks
    // one of them.
    const Case cases[] = {
        {"a parrying attack met by a block", true, AttackObject::Block, true},
        {"a parrying attack on the shield", true, AttackObject::HitShield, false},
        {"a plain attack met by a block", false, AttackObject::Block, false},
    };
    for (const Case& c : cases)
    {
        CGC::get()->mAttacks[SwordAttack].parries = c.parries;
        // The swing is restarted for each row, because a recoil leaves the thread running
        // backwards and would colour the next result.
        ASSERT_EQ(mAttackerUnit->setPrimaryAnimation("anim_d_swing", 0.0f, true, true, 0.0f, false, false),
                  0);
        freshSwing(c.result);
        // The impact looks up the result recorded for the target. No blow is raised here, so the
        // record is made by hand.
        mAttack.setAttackAttemptResult(mTarget->getID(), c.result);
        raiseAndHandle({4});
        TSThread* thread = mAttackerUnit->getPrimaryThread();
        ASSERT_NE(thread, nullptr);
        // A recoil shows in three places that must agree: a negative time scale on the thread, the
        // forward flag cleared and the cyclic flag set.
        EXPECT_EQ(thread->getTimeScale() < 0.0f, c.recoils) << c.what;
        EXPECT_EQ(mAttackerUnit->mPrimaryForward, !c.recoils) << c.what;
        EXPECT_EQ(mAttackerUnit->mCyclicStarted, c.recoils) << c.what;
    }
    CGC::get()->mAttacks[SwordAttack].parries = false;
}

TEST_F(UnitTriggers, ABlockedImpactReportsTheHitsDamageAndResistanceAndAnExpertBlock)
{
    ASSERT_NE(mBodies.data, nullptr);
    struct Case
    {
        const char* what;
        std::int32_t result;
        bool passive;
        bool knockedDown;
        const char* report;
    };
    // In the first row 7 damage, resistance 3 and a passive defence give "block 1>2 7/3 1". The
    // passive defence is what sets the final expert flag; without it the line ends in 0.
    const Case cases[] = {
        {"a block by the passive defence", AttackObject::Block, true, false, "block 1>2 7/3 1"},
        {"a blow on the shield", AttackObject::HitShield, false, false, "block 1>2 7/3 0"},
        {"a target that cannot react", AttackObject::HitShield, false, true, nullptr},
    };
    for (const Case& c : cases)
    {
        mReports.mCalls.clear();
        freshSwing(c.result);
        mAttack.mDamage = 7;
        mAttack.mDr = 3;
        // Set before the roll below, which records the whole attempt. Recording a bare result
        // would not pass on the passive defence.
        mAttack.mPassive = c.passive;
        (void)mAttack.tryToHit(mTarget, false);
        mTarget->setKnockdownTurns(c.knockedDown ? 2 : 0);
        raiseAndHandle({4});
        // Keeps the block reports only, so other outcome reports made during the impact do not
        // affect the comparison.
        const test::CallLog blocks = [this]
        {
            test::CallLog found;
            for (const std::string& call : mReports.mCalls)
                if (call.rfind("block ", 0) == 0)
                    found.push_back(call);
            return found;
        }();
        // A null report stands for an empty list: a target on the ground must not be reported as
        // having blocked.
        EXPECT_EQ(blocks, c.report ? test::CallLog{c.report} : test::CallLog{}) << c.what;
    }
    mTarget->setKnockdownTurns(0);
}

TEST_F(UnitTriggers, AShieldBreaksUnderTheBlowOrItsSecondAttack)
{
    ASSERT_NE(mBodies.data, nullptr);
    AttackData splitting;
    // This one effect is all that sets the splitting attack apart from the plain default record
    // pushed after it.
    splitting.effects.push_back({13, 0.0f, 0.0f, String()});
    // Taken before the push, so it is the index the new attack is about to receive.
    const std::int32_t splittingAttack = std::int32_t(CGC::get()->mAttacks.size());
    CGC::get()->mAttacks.push_back(splitting);
    const std::int32_t plainAttack = std::int32_t(CGC::get()->mAttacks.size());
    CGC::get()->mAttacks.push_back(AttackData());
    struct Case
    {
        const char* what;
        std::int32_t attack;
        std::int32_t second;
        bool breaks;
    };
    // The shield breaks when either the blow or its second attack carries the effect. The last row
    // shows that merely having a second attack is not enough.
    const Case cases[] = {
        {"a plain blow", SwordAttack, -1, false},
        {"a splitting blow", splittingAttack, -1, true},
        {"a plain blow carrying a splitting second attack", SwordAttack, splittingAttack, true},
        {"a plain blow carrying a plain second attack", SwordAttack, plainAttack, false},
    };
    for (const Case& c : cases)
    {
        mTarget->setHP(10);
        // A broken shield leaves slot 7 empty, so a new one is put on for each row.
        mTarget->getEquipment()[7] = make(TrigShield);
        freshSwing(AttackObject::Hit);
        mAttack.mAttackIndex = c.attack;
        mAttack.mSecondAttack = c.second;
        mAttack.setAttackAttemptResult(mTarget->getID(), AttackObject::Hit);
        raiseAndHandle({4});
        EXPECT_EQ(mTarget->getEquipment()[7].isEmpty(), c.breaks) << c.what;
    }
    // Removes the two attacks added here and keeps the swing and the volley at their fixed
    // indices.
    CGC::get()->mAttacks.resize(2);
}

TEST_F(UnitTriggers, TheBlowsChargesRunDownWithTheDamageTheyAdded)
{
    ASSERT_NE(mBodies.data, nullptr);
    struct Case
    {
        std::int32_t damage;
        std::int32_t secondDamage;
        std::int32_t coatingLeft;
        std::int32_t sharpenedLeft;
    };
    // The weapon starts with 2 coating charges and 3 of sharpening. Main damage above zero uses
    // one coating charge, so 2 becomes 1. Sharpening falls from 3 to 2 only when the main and the
    // second damage are both above zero; second damage alone uses up nothing.
    const Case cases[] = {
        {3, 0, 1, 3},
        {3, 2, 1, 2},
        {0, 2, 2, 3},
    };
    for (const Case& c : cases)
    {
        mTarget->setHP(10);
        CInvItem sword = make(TrigSword);
        sword.properties[CInvItem::PropCoatingCharges] = 2;
        sword.properties[CInvItem::PropSharpened] = 3;
        // The slot gets its own copy of the sword, and the attack gets another below. The charges
        // have to run down on the held one.
        mAttacker->getEquipment()[6] = sword;
        mAttacker->setActiveWeaponSlot(6);
        freshSwing(AttackObject::Hit);
        mAttack.mWeapon = sword;
        mAttack.mDamage = c.damage;
        mAttack.mSecondDamage = c.secondDamage;
        mAttack.setAttackAttemptResult(mTarget->getID(), AttackObject::Hit);
        raiseAndHandle({4});
        // Read back from the equipment, since neither the local sword nor the attack's copy shows
        // what the character still holds.
        const CInvItem& held = mAttacker->getEquipment()[6];
        EXPECT_EQ(held.properties[CInvItem::PropCoatingCharges], c.coatingLeft) << c.damage << c.secondDamage;
        EXPECT_EQ(held.properties[CInvItem::PropSharpened], c.sharpenedLeft) << c.damage << c.secondDamage;
    }
    mAttacker->getEquipment()[6] = CInvItem();
}

TEST_F(UnitTriggers, AHitThatForbidsAPushLeavesTheVictimWhereItStands)
{
    ASSERT_NE(mBodies.data, nullptr);
    gGameMap->setGridSize(64, 64, 1);
    // With no tile blocked, a push that fails to happen can only be due to the hit forbidding it.
    test::setBlockedTiles({});
    // The tag is a bit position; shifting a 64-bit one keeps the result defined for positions
    // beyond 31.
    CGC::get()->mAttacks[SwordAttack].tags = std::uint64_t(1) << AttackData::TagPush;
    for (const bool forbidden : {false, true})
    {
        mTarget->setHP(10);
        // The flag stays set after a push, so it is cleared for each round, or the forbidden one
        // would see the earlier push.
        mTarget->setBeingPushed(false);
        mTarget->clearCmds();
        freshSwing(AttackObject::Hit);
        mAttack.mDamage = 1;
        mAttack.mPushForbidden = forbidden;
        mAttack.setAttackAttemptResult(mTarget->getID(), AttackObject::Hit);
        raiseAndHandle({4});
        EXPECT_EQ(mTarget->isBeingPushed(), !forbidden) << forbidden;
    }
    CGC::get()->mAttacks[SwordAttack].tags = 0;
    mTarget->setBeingPushed(false);
    mTarget->clearCmds();
}

// An enemy's push in the enemy's own turn moves the player's character:
// the push is the blow's, not an order the player gives out of turn.
TEST_F(UnitTriggers, AnEnemysPushMovesThePlayersCharacterInTheEnemysTurn)
{
    ASSERT_NE(mBodies.data, nullptr);
    gGameMap->setGridSize(64, 64, 1);
    test::setBlockedTiles({});
    // The pushed character gets a real path here, so the pathfinder must know the same 64 by 64
    // grid as the map.
    ASSERT_TRUE(CPathfinder2::get()->init(64, 64));
    CGC* controller = CGC::get();
    CombatTurn& turn = controller->mCombatTurn;
    controller->mInCombat = true;
    // The controlled character is the victim, which makes the push a movement of the player's
    // character outside the player's turn.
    controller->mControlledCharId = mTarget->getID();
    turn.mTurnNumber = 1;
    // The order is target, then attacker. Active index 1 therefore means the attacker's turn, and
    // the current character's id below has to agree with it.
    test::setInitiativeIds(turn, {mTarget->getID(), mAttacker->getID()});
    turn.mActiveIndex = 1;
    turn.mCurrentCharId = mAttacker->getID();
    mTarget->setAP(10);
    CGC::get()->mAttacks[SwordAttack].tags = std::uint64_t(1) << AttackData::TagPush;
    mTarget->setHP(10);
    freshSwing(AttackObject::Hit);
    mAttack.mDamage = 1;
    mAttack.setAttackAttemptResult(mTarget->getID(), AttackObject::Hit);
    raiseAndHandle({4});
    EXPECT_TRUE(mTarget->isBeingPushed());
    // A reference to the character's own path, so it is read before the clean-up at the end
    // empties it.
    const std::vector<TilePoint>& path = mTarget->getMovePath();
    ASSERT_FALSE(path.empty()) << "the push was refused";
    // The attacker stands on (10, 10) and the target on (10, 11), so the push goes one tile along
    // +y and ends on (10, 12).
    EXPECT_EQ(path.back(), (TilePoint{10, 12})) << "one tile on, away from the attacker";
    // A path alone moves nobody; the push must also have queued the move command that walks it.
    EXPECT_NE(mTarget->findCmd(unitCmd::CodeMove, unitCmd::CategoryMovement, unitCmd::ReservedKey), nullptr);

    // The combat state belongs to the controller, so it is put back to no combat, no controlled
    // character and no turn.
    CGC::get()->mAttacks[SwordAttack].tags = 0;
    controller->mInCombat = false;
    controller->mControlledCharId = -1;
    turn.mInitiativeOrder.clear();
    turn.mActiveIndex = -1;
    turn.mCurrentCharId = -1;
    turn.mTurnNumber = 0;
    mTarget->setBeingPushed(false);
    mTarget->getMovePath().clear();
    mTarget->clearCmds();
}

// The blow of a reaction follows up its walker: a spear's interrupt that
// lands sends it back to the tile it came from, a blow in passing that lands
// ends the walk it paused. A blow on the shield does neither. The striker's
// own step ends the reaction.
TEST_F(UnitTriggers, AReactionsLandedImpactSendsBackOrStopsTheWalkerItMet)
{
    ASSERT_NE(mBodies.data, nullptr);
    gGameMap->setGridSize(64, 64, 1);
    test::setBlockedTiles({});
    ASSERT_TRUE(CPathfinder2::get()->init(64, 64));
    struct Case
    {
        const char* what;
        std::int32_t kind;
        std::int32_t result;
        bool sentBack;
        bool stopped;
    };
    // Kind 1 is the interrupt and kind 2 the blow in passing. A landed hit sends the walker back
    // for kind 1 and stops it for kind 2; the shield rows keep the kind and change only the
    // result.
    const Case cases[] = {
        {"an interrupt that lands", 1, AttackObject::Hit, true, false},
        {"an interrupt on the shield", 1, AttackObject::HitShield, false, false},
        {"a blow in passing that lands", 2, AttackObject::Hit, false, true},
        {"a blow in passing on the shield", 2, AttackObject::HitShield, false, false},
    };
    // The tile beyond the target as seen from the attacker, and the one the walker is made to have
    // come from.
    const TilePos previous{10, 12, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mTarget->setHP(10);
        mTarget->clearCmds();
        mTarget->getMovePath().clear();
        mTarget->setPrevGridPos(previous);
        // Set beforehand so that a follow-up shows by clearing it; a blow on the shield must leave
        // it set.
        mTarget->setMovingBackwards(true);
        mTarget->setBeingPushed(false);
        // Stands for the walk paused by a blow in passing, so it is raised for kind 2 alone.
        mTarget->getCombatState().aiEventFlag = c.kind == 2;
        // Marks the attacker's coming blow as a reaction of this kind, which is what the impact
        // consults.
        mAttacker->setFollowUp(c.kind);
        freshSwing(c.result);
        mAttack.mDamage = 1;
        mAttack.setAttackAttemptResult(mTarget->getID(), c.result);
        raiseAndHandle({4});

        const bool followed = c.sentBack || c.stopped;
        // A follow-up uses up the kind and sets it to 0, so it cannot happen twice; on the shield
        // the kind stays.
        EXPECT_EQ(mAttacker->getCombatState().reactionKind, followed ? 0 : c.kind);
        // Still pending in all four rows, since the impact does not end the reaction itself.
        EXPECT_TRUE(mAttacker->getCombatState().reactionPending);
        EXPECT_EQ(mTarget->isBeingPushed(), c.sentBack);
        EXPECT_EQ(mTarget->isMovingBackwards(), !followed);
        // The flag survives in one row only, the blow in passing on the shield: the paused walk
        // may go on.
        EXPECT_EQ(mTarget->getCombatState().aiEventFlag, c.kind == 2 && !c.stopped);
        const std::vector<TilePoint>& path = mTarget->getMovePath();
        // The path must lead back to (10, 12) when the walker is sent back and must not end there
        // otherwise.
        EXPECT_EQ(!path.empty() && path.back() == (TilePoint{previous.x, previous.y}), c.sentBack);
        const unitCmd* move =
            mTarget->findCmd(unitCmd::CodeMove, unitCmd::CategoryMovement, unitCmd::ReservedKey);
        EXPECT_EQ(move != nullptr, c.sentBack);
    }
    // The reaction state is cleared by hand, because the impacts above leave it pending.
    mAttacker->setFollowUpFlag(false);
    mAttacker->getCombatState().reactionKind = 0;
    mTarget->getCombatState().aiEventFlag = false;
    mTarget->setMovingBackwards(false);
    mTarget->setBeingPushed(false);
    mTarget->clearCmds();
}

TEST_F(UnitTriggers, ASpecialVolleyLaunchesItsProjectilesFannedOut)
{
    ASSERT_NE(mBodies.data, nullptr);
    // The script hands its answer over in globals: three projectiles, a side distance of 0.5 and
    // an angle of 10 degrees. Returning 1 reports that the data was gathered.
    Con::evaluateText("function SpecAttack_TrigVolley() { $proj_num = 3; $proj_dist = 0.5; $proj_angle = 10;"
                      " return 1; }");
    struct Case
    {
        std::int32_t arrowsInInventory;
        std::vector<float> turns;
    };
    // The first shot goes straight and the next ones turn to alternate sides. One loaded arrow and
    // one in the inventory allow two shots of the three asked for, so the turn of +10 is missing
    // from the second row.
    const Case cases[] = {
        {5, {0.0f, -10.0f, 10.0f}},
        {1, {0.0f, -10.0f}},
    };
    for (const Case& c : cases)
    {
        mAttackerUnit->mLaunches.clear();
        mAttacker->clearCmds();
        mAttacker->getInventory().mItems.clear();
        CInvItem bow = make(TrigBow);
        bow.setLoadedAmmo(CInvItem(TrigArrow, 1));
        mAttacker->getEquipment()[6] = bow;
        mAttacker->setActiveWeaponSlot(6);
        mAttacker->getInventory().add(CInvItem(TrigArrow, c.arrowsInInventory));
        mAttack.mAttackIndex = VolleyAttack;
        mAttack.mWeapon = bow;

        raiseAndHandle({5});
        const Point3F origin = mAttackerUnit->getLosNodePosition(4);
        // The aim runs between the same node of both bodies, and each shot is compared with this
        // line.
        const Point3F aim = mTargetUnit->getLosNodePosition(4) - origin;
        ASSERT_EQ(mAttackerUnit->mLaunches.size(), c.turns.size()) << c.arrowsInInventory;
        for (std::size_t i = 0; i < c.turns.size(); ++i)
        {
            const LaunchingUnit::Launch& launch = mAttackerUnit->mLaunches[i];
            const Point3F shot = launch.target - origin;
            // With x passed before y, the angle is measured from +y towards +x. The difference
            // from the aim is the shot's turn in degrees.
            const float turn = float((std::atan2(shot.x, shot.y) - std::atan2(aim.x, aim.y)) * 180.0 / M_PI);
            EXPECT_NEAR(turn, c.turns[i], 1e-3f) << i;
            EXPECT_NEAR(shot.length(), aim.length(), 1e-4f);
            EXPECT_EQ(launch.datablock, "TrigArrowProjectile");
            // The side offset grows with the turn: -10 degrees gives 0.5 * -10 / 10 = -0.5, and
            // the straight shot gets 0.
            EXPECT_FLOAT_EQ(launch.sideOffset, 0.5f * c.turns[i] / 10.0f);
        }
        // A bow shot uses up the loaded arrow and reloads.
        EXPECT_FALSE(mAttacker->getEquipment()[6].hasLoadedAmmo());
        // The first shot uses the loaded arrow and the others draw on the inventory: 5 - 2 leaves
        // 3, and 1 - 1 leaves 0.
        EXPECT_EQ(mAttacker->getItemCount(TrigArrow), c.arrowsInInventory - std::int32_t(c.turns.size() - 1));
        ASSERT_EQ(mAttacker->getCmdCount(), 2u);
        EXPECT_EQ(mAttacker->getCmd(0).getCode(), 7);
        EXPECT_EQ(mAttacker->getCmd(0).getParam(6), 6);
        EXPECT_EQ(mAttacker->getCmd(1).getCode(), 9);
        // The recorded sounds are not cleared between the rows, so the last one is checked.
        EXPECT_EQ(mAudio.mCalls.back(), "audio 4 {0 0 0}  -1");
    }
}

TEST_F(UnitTriggers, AVolleyWhoseGatheringFailsIsAnErrorAndRunsNoForeignText)
{
    ASSERT_NE(mBodies.data, nullptr);
    Con::evaluateText("$TrigInjected = 0; function SpecAttack_TrigQuiet() { return 0; }");
    // The first function exists but returns 0, and the second is not defined. The third would, if
    // pasted into console text as it is, read as a call, an assignment and a return; the
    // assignment must not run.
    const char* names[] = {"TrigQuiet", "TrigAbsent", "x(); $TrigInjected = 1; return SpecAttack_TrigQuiet"};
    for (const char* name : names)
    {
        CGC::get()->mAttacks[VolleyAttack].animations[String("trigbow")] = String(name);
        // Set anew for each name, as these globals supply the projectile count when the function
        // supplies nothing.
        Con::evaluateText("$proj_num = 1; $proj_dist = 0; $proj_angle = 0;");
        CInvItem bow = make(TrigBow);
        bow.setLoadedAmmo(CInvItem(TrigArrow, 1));
        mAttacker->getEquipment()[6] = bow;
        mAttacker->setActiveWeaponSlot(6);
        mAttack.mAttackIndex = VolleyAttack;
        mAttackerUnit->mLaunches.clear();

        test::FatalRecorder fatal;
        test::LogCapture log;
        raiseAndHandle({5});
        // The same message covers a function that returns 0 and one that is not there, and it
        // quotes the name unchanged.
        const std::string error =
            std::string("RTSUnit::handleTriggers - couldn't gather attack data, SpecAttack_") + name +
            "() is missing.";
        EXPECT_TRUE(log.contains("Error: " + error)) << name;
        EXPECT_EQ(mAttackerUnit->mLaunches.size(), 1u) << "the globals still count";
    }
    // Still 0 after all three names, so the assignment inside the third was not executed.
    EXPECT_EQ(Con::getVariableInt("$TrigInjected", 0), 0);
}

TEST_F(UnitTriggers, AThrownWeaponIsReplacedByItsCopyOrTheIdleFollows)
{
    ASSERT_NE(mBodies.data, nullptr);
    struct Case
    {
        bool copyInInventory;
        bool secondWeapon;
        test::CallLog commands;
    };
    // A copy in the inventory queues one command to take it in hand. A second weapon without a
    // copy brings two other commands, and with neither only the closing 9/4 remains, which ends
    // all three lists.
    const Case cases[] = {
        {true, false, {"5/3 p5=0 p6=6 p24=0", "9/4"}},
        {false, true, {"17/4", "10/4 p16=1", "9/4"}},
        {false, false, {"9/4"}},
    };
    for (const Case& c : cases)
    {
        mAttacker->clearCmds();
        mAttacker->getInventory().mItems.clear();
        mAttackerUnit->mLaunches.clear();
        mAttacker->getEquipment()[6] = make(TrigSword);
        // Slot 8 holds the second weapon; it is emptied explicitly so that the previous row's
        // sword does not stay there.
        mAttacker->getEquipment()[8] = c.secondWeapon ? make(TrigSword) : CInvItem();
        mAttacker->setActiveWeaponSlot(6);
        if (c.copyInInventory)
            mAttacker->getInventory().add(make(TrigSword));
        raiseAndHandle({5});

        EXPECT_EQ(mAttackerUnit->mLaunches.size(), 1u);
        // This holds even when a copy is available: the replacement is only queued, and the hand
        // stays empty until that command runs.
        EXPECT_TRUE(mAttacker->getEquipment()[6].isEmpty()) << "the hand is emptied";
        test::CallLog commands;
        for (std::uint32_t i = 0; i < mAttacker->getCmdCount(); ++i)
        {
            const unitCmd& command = mAttacker->getCmd(i);
            std::string line = test::callLine("%d/%d", command.getCode(), command.getCategory());
            // Only parameters that are present are printed, so an unexpected one changes the line
            // and fails the comparison.
            for (std::int32_t key : {5, 6, 16, 24})
                if (command.hasParam(key))
                    line += test::callLine(" p%d=%d", key, command.getParam(key));
            commands.push_back(line);
        }
        EXPECT_EQ(commands, c.commands) << c.copyInInventory << c.secondWeapon;
        EXPECT_EQ(mAudio.mCalls.back(), "audio 2 {0 0 0}  -1");
    }
}

// A shot or a throw by the controlled character changes what its hands
// hold (the arrow off the string, the weapon out of the hand): the panel
// redraws the hand slots, or the emptied hand would keep its picture.
TEST_F(UnitTriggers, AShotOrAThrowOfTheControlledCharacterRedrawsItsHands)
{
    ASSERT_NE(mBodies.data, nullptr);
    Con::evaluateText("function SpecAttack_TrigVolley() { $proj_num = 1; $proj_dist = 0; $proj_angle = 0;"
                      " return 1; }");
    // Character 1 is the attacker, so the shot and the throw are made by the controlled character.
    CGC::get()->mControlledCharId = 1;
    for (const bool bow : {true, false})
    {
        SCOPED_TRACE(bow ? "an arrow shot" : "a sword thrown");
        mAttacker->clearCmds();
        mAttacker->getInventory().mItems.clear();
        CInvItem held = make(bow ? TrigBow : TrigSword);
        if (bow)
            held.setLoadedAmmo(CInvItem(TrigArrow, 1));
        mAttacker->getEquipment()[6] = held;
        mAttacker->setActiveWeaponSlot(6);
        mAttack.mAttackIndex = bow ? VolleyAttack : SwordAttack;
        mAttack.mWeapon = held;
        // Cleared after the weapon has been put in hand, so that the redraw found below comes from
        // the trigger and not from the preparation.
        mWindows.mCalls.clear();

        raiseAndHandle({5});
        // The shot leaves the bow in the hand without its arrow, while the throw empties the slot
        // itself.
        EXPECT_EQ(bow ? !mAttacker->getEquipment()[6].hasLoadedAmmo() : mAttacker->getEquipment()[6].isEmpty(),
                  true);
        // Searched for among all recorded window calls, since its place in their order does not
        // matter here.
        EXPECT_NE(std::find(mWindows.mCalls.begin(), mWindows.mCalls.end(), "interface 1 0"), mWindows.mCalls.end())
            << "the hand slots redrawn";
    }
    CGC::get()->mControlledCharId = -1;
}

TEST_F(UnitTriggers, ATriggerRaisedTwiceIsHandledTwiceWithItsOccurrence)
{
    ASSERT_NE(mBodies.data, nullptr);
    // The hook notes each call as sequence and occurrence, so one string shows the number of
    // calls, their order and their arguments.
    Con::evaluateText("$TrigSeen = \"\";"
                      "function useExtraBloodSettings(%sequence, %occurrence) {"
                      "  $TrigSeen = $TrigSeen @ %sequence @ \":\" @ %occurrence @ \" \"; }");
    ASSERT_EQ(mAttackerUnit->setPrimaryAnimation("anim_amb_00", 0.0f, true, true, 0.0f, false, false), 0);
    // Raises add up instead of merging into one flag: two raises need two rounds of handling.
    shape().fireTrigger(10);
    shape().fireTrigger(10);
    mAttackerUnit->handleTriggers(*mAttacker);
    EXPECT_FALSE(shape().noTriggersPending()) << "one of two raises acknowledged";
    mAttackerUnit->handleTriggers(*mAttacker);
    EXPECT_TRUE(shape().noTriggersPending());
    // Occurrences count from 0, so the first handling passes 0 and the second 1, both with the
    // name of the playing sequence.
    EXPECT_STREQ(Con::getVariableText("$TrigSeen"), "anim_amb_00:0 anim_amb_00:1 ");
    EXPECT_TRUE(mAttackerUnit->mEmitters[RTSUnit::SecondBloodSlot].active);
    Con::evaluateText("$TrigSeen = \"\";");
}

TEST_F(UnitTriggers, TheDialogueScreenAcknowledgesEveryTriggerWithoutEffect)
{
    ASSERT_NE(mBodies.data, nullptr);
    mAttack.mResult = AttackObject::Dodge;
    mWindows.setWindowState(WindowTable::DialogueScreen, true);
    test::LogCapture log;
    // Outside the dialogue each of these would leave a trace: 3 a roll, 4 an impact, 7 a footstep
    // and 20 a warning.
    raiseAndHandle({3, 4, 7, 20});
    // The triggers must be acknowledged and not just ignored, or they would all take effect once
    // the dialogue closes.
    EXPECT_TRUE(shape().noTriggersPending());
    EXPECT_EQ(mAttack.mRolls, 0);
    EXPECT_EQ(mAttack.mBlowCount, 0);
    EXPECT_EQ(mTarget->getCmdCount(), 0u);
    EXPECT_TRUE(mAudio.mCalls.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UnitTriggers, AnUnknownTriggerIsWarnedAndCleared)
{
    ASSERT_NE(mBodies.data, nullptr);
    test::LogCapture log;
    // A known trigger is raised together with an unknown one, to show that the warning does not
    // stop the other from being handled.
    raiseAndHandle({7, 20});
    EXPECT_TRUE(shape().noTriggersPending());
    EXPECT_TRUE(log.contains("Warning: RTSUnit::handleTriggers - unhandled trigger 20 is set."));
    EXPECT_EQ(mAudio.mCalls, (test::CallLog{"audio 6 {2 0 0}  -1"})) << "the footstep still sounds";
}
} // namespace
