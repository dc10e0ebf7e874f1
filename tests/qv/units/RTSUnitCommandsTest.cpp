// The other unit commands: collision switched back on by the server unit,
// interactions with map objects and characters, the start script of an
// animation command (never one from a save), attack animations that strike
// more than once, and the place swap with the attack's target.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gameSystems.h"
#include "qv/mapObjPersistentIds.h"
#include "support/logCapture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace unit_commands_test
{
// Drives the command handlers of server and ghost units through a character's command queue. A
// test places a character on the grid, pairs it with one or more body units, queues unitCmd
// entries and calls handleMiscCmds or handleAnimCmds by hand. It then reads what is left in the
// queue, along with positions, facings, script variables and log lines. The fixture supplies a
// shape and an animation scheme that the handlers can resolve, and its helpers link a ghost to a
// character and tick an animation to its end. Attack objects live on the stack, so a test detaches
// them from the character before they go out of scope.
constexpr float kPi = 3.14159265f;

/// The sample shape with a cyclic idle and two sequences that end: an
/// attack ("anim_strike") and the knockdown's end ("anim_strike_back").
std::string commandShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    for (const char* name : {"anim_amb_00", "anim_strike", "anim_strike_back"})
    {
        // A copy, so the flag edits below leave the sample's own sequence alone. The cyclic flag
        // is set or cleared explicitly, which makes the result independent of what the sample
        // carries.
        TSShape::Sequence sequence = shape->sequences[0];
        // Read before the name is pushed: with n names in the shape, the new one lands at index n.
        // Pushing first would leave the index one too high.
        sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
        if (std::string(name) == "anim_amb_00")
            sequence.flags |= TSShape::Cyclic;
        else
            sequence.flags &= ~TSShape::Cyclic;
        shape->names.push_back(String(name));
        shape->sequences.push_back(sequence);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// Notes what it is asked to interact with.
class InteractingCharacter : public CCharacter
{
public:
    // Records the pointer and nothing more. Because the base version is not called, an interaction
    // has no further effect and the list shows how often, and with what, it was asked for. The
    // pointers are not owned.
    void doInteract(SimObject* target) override { mTargets.push_back(target); }
    std::vector<SimObject*> mTargets;
};

/// A unit whose attack animations strike more than once when told so.
class MultiPenUnit : public test::BodyUnit
{
public:
    // Gives the same answer for whichever character is passed, so a test controls it through
    // mMultiPen alone. The counter is mutable because the override has to stay const.
    bool isCurrentAttackAnimationMultiPen(CCharacter&) const override
    {
        ++mAsked;
        return mMultiPen;
    }
    bool mMultiPen = false;
    mutable std::int32_t mAsked = 0;
};

class UnitCommands : public test::UnitGame
{
protected:
    // The base fixture turns the shape bytes into the datablock before this body runs. The script
    // text is evaluated as it stands, so %s is a script parameter here and not a format
    // placeholder.
    UnitCommands() : UnitGame("unitcommands", "CommandBody", commandShapeBytes())
    {
        // Every state but the idle one plays "anim_strike...".
        Con::evaluateText("function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; "
                          "return \"strike\"; }"
                          "loadAnimScheme(\"default\");");
    }
    // This body runs before the members are destroyed, so the script object goes while the
    // character it stands for is still alive. Tests that never fill mInteracting skip it.
    ~UnitCommands() override
    {
        if (mInteracting)
            if (SimObject* proxy = mInteracting->getScriptObject())
                proxy->deleteObject();
    }

    // Makes a ghost under the character's own id and links the two. The order counts: the
    // character gets its position and its client unit first, and the ghost takes its place from
    // the character's tile last.
    test::BodyUnit* ghostOf(CCharacter& made)
    {
        CGC::get()->mCharacters.push_back(&made);
        made.setPos(made.getGridPos(), false);
        test::BodyUnit* ghost = mBodies.make(made.getID(), true);
        made.setClientUnit(ghost);
        ghost->setPosFromCharGridPos();
        return ghost;
    }

    /// Runs the head animation command until it leaves the queue (at most
    /// eight ticks); the ticks it took, -1 when it stayed.
    static std::int32_t runAnimation(RTSUnit& ghost, CCharacter& made)
    {
        // The end is recognised by a smaller queue, so a command added during the run would hide
        // it. Time advances only after a tick that left the command in place: a result of 1 means
        // no simulated time passed, 2 means one step of 32 ms did.
        const std::uint32_t before = made.getCmdCount();
        for (std::int32_t tick = 1; tick <= 8; ++tick)
        {
            ghost.handleAnimCmds(made);
            if (made.getCmdCount() < before)
                return tick;
            Sim::advanceTime(32);
        }
        return -1;
    }

    /// A cyclic sequence by name that swaps places when it completes, on
    /// its second tick.
    static void queueSwappingAnimation(CCharacter& made)
    {
        // Code -1 goes with a sequence named in parameter 22 and is waited for; parameter 8 set to
        // 1 asks for the place swap. Callers expect runAnimation to return 2 for it.
        unitCmd animation(-1, unitCmd::CategoryAnimation);
        animation.setParamS(22, "anim_amb_00");
        animation.setParam(8, 1);
        made.addCmd(animation);
    }

    // Owned by the fixture because this character is built by hand, and because the destructor
    // must still reach its script object after the test body has ended.
    std::unique_ptr<InteractingCharacter> mInteracting;
};

TEST_F(UnitCommands, CollisionComesBackOnTheServerUnitOnly)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& ada = character(300, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(ada);
    test::BodyUnit* server = mBodies.make(300, false);
    ASSERT_TRUE(server->isServerObject());
    // Suspended twice on purpose: the count goes from 2 to 1, which tells one suspension taken
    // back apart from a reset to zero.
    server->suspendCollision();
    server->suspendCollision();
    ada.addCmd(unitCmd(13, unitCmd::CategoryOther));

    // The ghost goes first, while the command is still queued. It only counts its own pass in
    // mClientExecCount; had the server unit gone first, nothing would be left for the ghost to
    // meet.
    ghost->handleMiscCmds(ada);
    ASSERT_EQ(ada.getCmdCount(), 1u) << "the ghost leaves it for the server unit";
    EXPECT_EQ(ada.getCmd(0).mClientExecCount, 1u);

    server->handleMiscCmds(ada);
    EXPECT_EQ(ada.getCmdCount(), 0u);
    EXPECT_EQ(server->getCollisionSuspendCount(), 1u) << "one suspension taken back";
}

TEST_F(UnitCommands, AnInteractionFindsItsTargetByKindAndEndsEitherWay)
{
    ASSERT_NE(mData, nullptr);
    // The table is reached without an instance, so entries from another test could still be in it
    // and answer for an id that this test expects to be unknown.
    MapObjPersistentIds::clear();
    Con::evaluateText(
        "$cmdsChest = new GameBase() { persistentId = \"0000002a-0000-0000-0000-000000000000\"; };");
    auto* chest = dynamic_cast<GameBase*>(Sim::lookupObject(Con::getVariableText("$cmdsChest")));
    ASSERT_NE(chest, nullptr);
    chest->addToMapObjPersistentIdControl();
    const std::int32_t chestId = chest->getPersistentIntId();
    // Confirms the lookup works before the cases rely on it; otherwise a failed registration would
    // look like a fault in the command handler.
    ASSERT_EQ(MapObjPersistentIds::findUnit(std::uint32_t(chestId)), chest);

    // Bea gets a server unit and no client unit. The character case expects that server unit as
    // the target even though Ada's ghost handles the command.
    CCharacter& bea = character(311, {5, 5, 0});
    CGC::get()->mCharacters.push_back(&bea);
    test::BodyUnit* beaServer = mBodies.make(311, false);
    bea.setServerUnit(beaServer);

    // Built directly because the override is needed, so id, hit points, name and tile are set here
    // by hand before the character is linked to a ghost.
    mInteracting = std::make_unique<InteractingCharacter>();
    InteractingCharacter& ada = *mInteracting;
    ada.setID(310);
    ada.setHP(10);
    ada.setName("Ada");
    ada.setGridPosRaw({2, 2, 0});
    test::BodyUnit* ghost = ghostOf(ada);
    test::BodyUnit* server = mBodies.make(310, false);

    // Marks the case that sets no parameters at all, which differs from passing a kind the handler
    // does not know.
    constexpr std::int32_t kNone = -99;
    struct Case
    {
        const char* name;
        std::int32_t kind;
        std::int32_t id;
        SimObject* expected;
        bool onServer;
    };
    // Kinds 1, 3 and 4 look the id up among map objects and kind 2 among characters. Kind 7
    // carries the chest's valid id and still finds nothing, so the kind decides where to look.
    // Either side may handle the command, hence the server unit in one successful and one failing
    // case.
    const Case cases[] = {
        {"map object", 1, chestId, chest, false},
        {"map object, kind 3", 3, chestId, chest, false},
        {"map object, kind 4, met by the server unit", 4, chestId, chest, true},
        {"character", 2, 311, beaServer, false},
        {"unknown map object", 1, chestId + 1, nullptr, false},
        {"unknown character", 2, 999, nullptr, true},
        {"unknown kind", 7, chestId, nullptr, false},
        {"no parameters", kNone, kNone, nullptr, false},
    };
    const std::string unresolved =
        "Warning: RTSUnit::handleMiscCmds - CMD_INTERACT, couldn't resolve target object.";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ada.mTargets.clear();
        unitCmd interact(16, unitCmd::CategoryOther);
        if (c.kind != kNone)
        {
            interact.setParam(21, c.kind);
            interact.setParam(20, c.id);
        }
        ada.addCmd(interact);
        // A second command stands behind the interaction. It must survive the call, which shows
        // that the handler removes just the head entry whether or not a target was found.
        ada.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
        // Opened anew for each case, so a warning from an earlier one cannot satisfy or spoil this
        // one's check.
        test::LogCapture log;
        (c.onServer ? static_cast<RTSUnit*>(server) : ghost)->handleMiscCmds(ada);
        ASSERT_EQ(ada.getCmdCount(), 1u);
        EXPECT_EQ(ada.getCmd(0).getCode(), unitCmd::CodeUpdateBounds) << "only the interaction ends";
        ada.clearCmds();
        if (c.expected)
        {
            // Compares the whole list, so a second call for the same target would fail as well.
            EXPECT_EQ(ada.mTargets, std::vector<SimObject*>{c.expected});
            EXPECT_FALSE(log.contains(unresolved));
        }
        else
        {
            EXPECT_TRUE(ada.mTargets.empty());
            EXPECT_TRUE(log.contains(unresolved));
        }
    }
    chest->deleteObject();
    MapObjPersistentIds::clear();
}

TEST_F(UnitCommands, AnAnimationCommandRunsItsStartScriptOnceAsItStarts)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        std::int32_t code;
        const char* sequence;
        std::int32_t ticksToEnd;
    };
    // Code -1 waits for the sequence and needs a second tick; -2 sets a position and is done in
    // the first. Code 0 is refused and also leaves in the first tick, yet its start script has
    // still run once.
    const Case cases[] = {
        {"named sequence, waited for", -1, "anim_amb_00", 2},
        {"positioned sequence, ends at once", -2, "anim_strike", 1},
        {"animation type, refused", 0, nullptr, 1},
    };
    std::int32_t id = 320;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new character and ghost per case, with ids 321 to 323, so no queue or animation state
        // carries over.
        CCharacter& ada = character(++id, {2, 2, 0});
        test::BodyUnit* ghost = ghostOf(ada);
        // Reset before each case. The script increments the variable, so the waited-for command,
        // which is handled on two ticks, would leave 2 if the script ran on each of them.
        Con::setVariable("$cmdsStarted", "0");
        unitCmd animation(c.code, unitCmd::CategoryAnimation);
        if (c.sequence)
            animation.setParamS(22, c.sequence);
        animation.setParamF(23, 0.5f);
        animation.setParamS(unitCmd::KeyStartScript, "$cmdsStarted++;");
        ada.addCmd(animation);
        EXPECT_EQ(runAnimation(*ghost, ada), c.ticksToEnd);
        EXPECT_STREQ(Con::getVariableText("$cmdsStarted"), "1");
    }
}

TEST_F(UnitCommands, AStartScriptThatEmptiesTheQueueEndsTheTick)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& ada = character(330, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(ada);
    unitCmd animation(-1, unitCmd::CategoryAnimation);
    animation.setParamS(22, "anim_amb_00");
    // The script names the ghost by its object id and clears the very queue that holds the running
    // command. Once it returns, the handler must not go on using that command.
    animation.setParamS(unitCmd::KeyStartScript,
                        String((std::to_string(ghost->getId()) + ".clearCommands();").c_str()));
    ada.addCmd(animation);
    ghost->handleAnimCmds(ada);
    EXPECT_EQ(ada.getCmdCount(), 0u);
    EXPECT_EQ(ghost->mCurrentAnimType, -1) << "nothing played for the command that went";
}

TEST_F(UnitCommands, ASavedAnimationCommandNeverRunsItsStartScript)
{
    ASSERT_NE(mData, nullptr);
    unitCmd saved(-1, unitCmd::CategoryAnimation);
    saved.setParamS(22, "anim_amb_00");
    saved.setParamS(unitCmd::KeyStartScript, "$cmdsFromSave = 1;");
    MemStream out(1024);
    saved.saveToStream(out);
    // Copies only up to the write position; the stream's buffer is larger than what was saved.
    std::vector<std::uint8_t> bytes(out.getBuffer(), out.getBuffer() + out.getPosition());
    MemStream in(std::uint32_t(bytes.size()), bytes.data(), true, false);

    // Capturing starts before the load, because the script is dropped and the warning given there
    // and not when the command later runs.
    test::LogCapture log;
    unitCmd loaded;
    ASSERT_TRUE(loaded.loadFromStream(in));
    EXPECT_TRUE(
        log.contains("Warning: unitCmd::loadFromStream - dropped the start script of a saved animation "
                     "command -1."));
    EXPECT_FALSE(loaded.hasParamS(unitCmd::KeyStartScript));
    EXPECT_EQ(std::string(loaded.getParamS(22).c_str()), "anim_amb_00") << "the rest of the command holds";

    CCharacter& ada = character(340, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(ada);
    Con::setVariable("$cmdsFromSave", "0");
    ada.addCmd(loaded);
    // Two ticks, as for the same command when it was never saved. The animation did play, so the
    // untouched variable is not down to a command that failed to start.
    EXPECT_EQ(runAnimation(*ghost, ada), 2);
    EXPECT_STREQ(Con::getVariableText("$cmdsFromSave"), "0");
}

TEST_F(UnitCommands, AnAttackAnimationThatStrikesMoreThanOnceMarksTheAttack)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        std::int32_t type;
        bool strikesOften;
        bool withAttack;
        bool marked;
    };
    // The first case meets all three conditions: an attack animation, a unit that strikes more
    // than once and an attack in progress. The other three each drop one of them and expect no
    // mark.
    const Case cases[] = {
        {"attack striking more than once", 6, true, true, true},
        {"attack striking once", 6, false, true, false},
        {"not an attack", 7, true, true, false},
        {"no attack in progress", 6, true, false, false},
    };
    std::int32_t id = 350;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& ada = character(++id, {2, 2, 0});
        CGC::get()->mCharacters.push_back(&ada);
        ada.setPos(ada.getGridPos(), false);
        // Linked by hand because ghostOf makes a plain BodyUnit, whose answer could not be
        // switched from here.
        auto* ghost = mBodies.make<MultiPenUnit>(ada.getID(), true);
        ada.setClientUnit(ghost);
        ghost->mMultiPen = c.strikesOften;
        AttackObject attack;
        if (c.withAttack)
            ada.setCurrentAttack(&attack);
        ada.addCmd(unitCmd(c.type, unitCmd::CategoryAnimation));
        ghost->handleAnimCmds(ada);
        // The command is still queued after one tick, so the mark is set as the animation starts
        // and not when it completes.
        ASSERT_EQ(ada.getCmdCount(), 1u) << "the animation plays";
        EXPECT_EQ(attack.mMultiPen, c.marked);
        // The attack is local to this pass of the loop; the character must let go of it before it
        // is destroyed.
        ada.setCurrentAttack(nullptr);
    }
}

TEST_F(UnitCommands, OnCompletionTheAttackerAndItsTargetTradeTiles)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        bool targetKnockedDown;
        bool targetHasUnit;
        std::int32_t targetAnimation;
    };
    // A standing target goes to animation 0 and a knocked-down one to 15, which the scheme
    // resolves to a sequence. Without a client unit there is no animation to read, so that case's
    // -1 is not compared.
    const Case cases[] = {
        {"standing target idles", false, true, 0},
        {"knocked-down target lies at the end of its knockdown", true, true, 15},
        {"target without a client unit", false, false, -1},
    };
    std::int32_t id = 360;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& ada = character(++id, {2, 2, 0});
        CCharacter& bea = character(++id, {3, 2, 0});
        test::BodyUnit* ghost = ghostOf(ada);
        test::BodyUnit* targetGhost = nullptr;
        if (c.targetHasUnit)
            targetGhost = ghostOf(bea);
        else
        {
            // Without a unit, Bea still joins the character list and takes her tile, so the
            // exchange of tiles can be checked on its own.
            CGC::get()->mCharacters.push_back(&bea);
            bea.setPos(bea.getGridPos(), false);
        }
        if (c.targetKnockedDown)
            bea.setKnockdownTurns(2);
        // Chosen to pass a full turn: 1.5 pi plus pi is 2.5 pi, which wraps to 0.5 pi. The
        // target's 0.25 plus pi stays below two pi and needs no wrapping.
        ghost->mFacing = 1.5f * kPi;
        if (targetGhost)
            targetGhost->mFacing = 0.25f;
        AttackObject attack;
        attack.mTarget = &bea;
        attack.mPrimaryTarget = &bea;
        ada.setCurrentAttack(&attack);

        queueSwappingAnimation(ada);
        test::LogCapture log;
        EXPECT_EQ(runAnimation(*ghost, ada), 2);

        EXPECT_EQ(ada.getGridPos(), (TilePos{3, 2, 0}));
        EXPECT_EQ(bea.getGridPos(), (TilePos{2, 2, 0}));
        // The map's occupants must follow the characters' own tiles; if they did not, later
        // lookups by tile would find the wrong character.
        EXPECT_EQ(gGameMap->getOccupant(3, 2, 0).id, ada.getID());
        EXPECT_EQ(gGameMap->getOccupant(3, 2, 0).type, CGameMap::OccupantCharacter);
        EXPECT_EQ(gGameMap->getOccupant(2, 2, 0).id, bea.getID());
        EXPECT_NEAR(ghost->mFacing, 0.5f * kPi, 1e-4f) << "turned half round, wrapped";
        EXPECT_NEAR(ghost->getPosition().x, ada.getTileCentre().x, 1e-4f);
        EXPECT_EQ(ghost->mCurrentAnimType, 0) << "the attacker idles";
        if (targetGhost)
        {
            EXPECT_NEAR(targetGhost->mFacing, 0.25f + kPi, 1e-4f);
            EXPECT_EQ(targetGhost->mCurrentAnimType, c.targetAnimation);
            EXPECT_NEAR(targetGhost->getPosition().x, bea.getTileCentre().x, 1e-4f);
            if (c.targetKnockedDown)
            {
                EXPECT_STREQ(targetGhost->_getPrimarySeqName(), "anim_strike_back");
            }
        }
        else
        {
            // A missing client unit costs a warning and nothing else: the tiles have been traded
            // and the attacker has turned all the same.
            EXPECT_TRUE(log.contains("Warning: RTSUnit::handleAnimCmds - client unit for char " +
                                     std::to_string(bea.getID()) + " not found."));
        }
        ada.setCurrentAttack(nullptr);
        // The next case puts two new ids on the same tiles, so this one's occupants are taken off
        // first.
        gGameMap->clearOccupant(2, 2, 0);
        gGameMap->clearOccupant(3, 2, 0);
    }
}

TEST_F(UnitCommands, TheServerUnitsTurnAndMoveWithTheirGhosts)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(380, {2, 2, 0});
    CCharacter& bea = character(381, {2, 3, 0});
    std::vector<RTSUnit*> servers;
    std::vector<RTSUnit*> ghosts;
    for (CCharacter* made : {&ada, &bea})
    {
        // The server unit comes from the game's own path, and its ghost arrives over the
        // connection. The client unit is therefore asserted below and not set by hand.
        RTSUnit* server = CGC::get()->addCharacter(*made, false);
        ASSERT_NE(server, nullptr);
        mBodies.own(server);
        pair.server->activateGhosting();
        RTSUnit* ghost = pair.ghostOf<RTSUnit>(server);
        ASSERT_NE(ghost, nullptr);
        ASSERT_EQ(made->getClientUnit(false), ghost);
        // Only the ghost's facing is set. The server unit can match it at the end only if the
        // handler passes the turned facing across.
        ghost->mFacing = 0.5f;
        servers.push_back(server);
        ghosts.push_back(ghost);
    }
    AttackObject attack;
    // Setting mTarget is enough for the swap; the primary target is left alone here.
    attack.mTarget = &bea;
    ada.setCurrentAttack(&attack);
    queueSwappingAnimation(ada);
    EXPECT_EQ(runAnimation(*ghosts[0], ada), 2);
    ada.setCurrentAttack(nullptr);

    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ghosts[i]->mFacing, 0.5f + kPi, 1e-4f);
        EXPECT_FLOAT_EQ(servers[i]->mFacing, ghosts[i]->mFacing);
        EXPECT_EQ(servers[i]->getPosition(), ghosts[i]->getPosition());
    }
    // These two stand one tile apart in y, so y is the coordinate that shows the move from row 2
    // to row 3.
    EXPECT_NEAR(servers[0]->getPosition().y, ada.getTileCentre().y, 1e-4f);
    EXPECT_EQ(ada.getGridPos(), (TilePos{2, 3, 0}));
}

TEST_F(UnitCommands, WithoutAnAttackTargetNobodyMoves)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& ada = character(370, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(ada);
    // Covers both ways of having no target: no attack at all, and an attack whose target was never
    // set. The command must still complete on its second tick, since a stuck one would block the
    // queue for the next pass.
    for (const bool withAttack : {false, true})
    {
        AttackObject attack;
        if (withAttack)
            ada.setCurrentAttack(&attack);
        queueSwappingAnimation(ada);
        EXPECT_EQ(runAnimation(*ghost, ada), 2) << withAttack;
        EXPECT_EQ(ada.getGridPos(), (TilePos{2, 2, 0})) << withAttack;
        ada.setCurrentAttack(nullptr);
    }
}
} // namespace unit_commands_test
