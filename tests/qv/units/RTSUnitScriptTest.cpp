// The unit's script methods, called by script on the server object of a
// spawned character whose ghost lives over a local connection.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "krn_common/aiObjectQel.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Spawns units through the controller and drives them by script text. spawn() gives a server unit
// the script name "sc<id>", eval() runs an expression on it, and the tests compare the returned
// text with the state of the character or the ghost. What the helpers create is handed to mBodies,
// so the tests delete nothing themselves.
class UnitScript : public test::UnitGame
{
protected:
    // The shape carries what the tests refer to by name: the mesh object "i_jug", which picking up
    // "jug" shows, and the two sequences the animation test switches between.
    UnitScript()
        : UnitGame("unitscript", "ScriptedBody", test::unitShapeBytes("i_jug", {"anim_amb_00", "anim_wave"}))
    {
    }

    /// A character standing on the tile with its server unit "sc<id>" and,
    /// once ghosting runs, its ghost.
    RTSUnit* spawn(std::int32_t id, const TilePos& tile)
    {
        CCharacter& made = character(id, tile);
        // A null result is expected against rather than asserted, because a gtest ASSERT cannot be
        // used in a function that returns a value. The tests that use the pointer assert it
        // themselves.
        RTSUnit* server = CGC::get()->addCharacter(made, false);
        EXPECT_NE(server, nullptr);
        if (server)
            mBodies.own(server);
        return server;
    }
    // The index is the order of creation, not the character's id: after spawning 7, 8, 9 and 10,
    // person(3) is character 10.
    CCharacter& person(std::size_t index) { return *mCharacters[index]; }

    /// The text of a script expression.
    static std::string eval(const std::string& expression)
    {
        // The value goes through one global script variable and is read back as text, so numbers
        // and truth values are compared as strings such as "-1" or "0". A call that yields nothing
        // reads as empty text. The next eval() overwrites the variable.
        Con::evaluateText(("$unitScriptResult = " + expression + ";").c_str());
        return Con::getVariableText("$unitScriptResult");
    }

    AiObjectQel* aiObject(const char* name, const char* type, const Point3F& at)
    {
        // The datablock is registered and preloaded before the object takes it, and the position
        // is set before the object is registered, so the object enters the simulation with its
        // type and place already known.
        auto* data = new AiObjectQelData;
        data->interactiveType = String(type);
        String error;
        EXPECT_TRUE(data->addToSim() && data->preload(true, error));
        auto* made = new AiObjectQel;
        EXPECT_TRUE(made->setDataBlock(data));
        made->setPosition(at);
        EXPECT_TRUE(made->addToSim(name));
        // Deleted in this order: the object before its datablock.
        mBodies.own(made);
        mBodies.own(data);
        return made;
    }

    // Stays unconnected until a test calls connect(). The animation test does; the others work on
    // the server unit alone.
    test::GamePair mPair;
};

TEST_F(UnitScript, CommandsAndSignalsReachTheCharactersQueues)
{
    ASSERT_NE(mData, nullptr);
    spawn(7, {32, 32, 0});
    CCharacter& ada = person(0);
    // The type name is matched without regard to case: "typeidle" is queued as TypeIdle.
    eval("sc7.addAiCommand(\"typeidle\")");
    eval("sc7.addAiCommand(\"TypeWaitTime\", \"2\")");
    ASSERT_EQ(ada.getAiCmds().size(), 2u);
    EXPECT_EQ(ada.getAiCmds()[0].getType(), CivilAiCmd::TypeIdle);
    EXPECT_STREQ(ada.getAiCmds()[1].getParam().c_str(), "2");
    {
        test::LogCapture log;
        eval("sc7.addAiCommand(\"jump\")");
        EXPECT_TRUE(log.contains("Warning: CivilAiCmd::CivilAiCmd - unknown civilAiCmd type."));
        EXPECT_EQ(ada.getAiCmds().size(), 2u) << "an unknown type is not queued";
    }

    eval("sc7.addAiSignal(\"go\")");
    eval("sc7.addAiSignal(\"stop\", \"now\")");
    ASSERT_EQ(ada.getAiSignals().size(), 2u);
    EXPECT_STREQ(ada.getAiSignals()[0].signal.c_str(), "go");
    // The second argument is optional; left out, the signal is queued with an empty parameter.
    EXPECT_STREQ(ada.getAiSignals()[0].param.c_str(), "");
    EXPECT_STREQ(ada.getAiSignals()[1].param.c_str(), "now");

    ada.setCivilAiScheme("farmer");
    EXPECT_EQ(eval("sc7.getCivilAiName()"), "farmer");
    // getCivilAi() gives the id of the character's script object, so that object has to exist
    // before its id can be compared.
    ASSERT_NE(ada.getScriptObject(), nullptr);
    EXPECT_EQ(eval("sc7.getCivilAi()"), std::to_string(ada.getScriptObject()->getId()));

    eval("sc7.clearCommands()");
    EXPECT_TRUE(ada.getAiCmds().empty());
}

TEST_F(UnitScript, WithoutACharacterEveryMethodWarnsAndGivesItsNeutralValue)
{
    ASSERT_NE(mData, nullptr);
    // The unit carries character id 55, which no character has, so a lookup of its character
    // fails. Without a connection it has no client unit either. The name lets script address it.
    RTSUnit* lonely = mBodies.make(55, false);
    lonely->assignName("lonelyUnit");
    struct Case
    {
        const char* call;
        const char* result;
        const char* warning;
    };
    // The first seven calls need the character, the last five the client unit. The neutral value
    // follows the kind of result: "0" for the yes-or-no question, "-1" for the object id, empty
    // text for the rest.
    const Case cases[] = {
        {"lonelyUnit.addAiCommand(\"TypeIdle\")", "",
         "Warning: cRTSUnitaddAiCommand - can't get a character."},
        {"lonelyUnit.addAiSignal(\"go\")", "", "Warning: cRTSUnitaddAiSignal - can't get a character."},
        {"lonelyUnit.isAnyCharWithinDist(5)", "0",
         "Warning: cRTSUnitisAnyCharWithinDist - can't get a character."},
        {"lonelyUnit.getCharsWithinDist(5)", "",
         "Warning: cRTSUnitgetCharsWithinDist - can't get a character."},
        {"lonelyUnit.getCivilAi()", "-1", "Warning: cRTSUnitgetCivilAi - can't get a character."},
        {"lonelyUnit.getCivilAiName()", "", "Warning: cRTSUnitgetCivilAiName - can't get a character."},
        {"lonelyUnit.clearCommands()", "", "Warning: cRTSUnitclearCommands - can't get a character."},
        {"lonelyUnit.setPrimaryAnimation(\"anim_wave\")", "",
         "Warning: cRTSUnitsetPrimaryAnimation - can't get a client unit."},
        {"lonelyUnit.pickUpObject(\"jug\")", "",
         "Warning: cRTSUnitpickUpObject - couldn't find a client unit."},
        {"lonelyUnit.dropObject()", "", "Warning: cRTSUnitdropObject - couldn't find a client unit."},
        {"lonelyUnit.getPickedObject()", "",
         "Warning: cRTSUnitgetPickedObject - couldn't find a client unit."},
        {"lonelyUnit.noAmbientWhileAiCmds()", "",
         "Warning: cRTSUnitnoAmbientWhileAiCmds - couldn't find a client unit."},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(eval(c.call), c.result) << c.call;
        EXPECT_TRUE(log.contains(c.warning)) << c.call;
    }
}

TEST_F(UnitScript, OtherLivingCharactersWithinADistance)
{
    ASSERT_NE(mData, nullptr);
    spawn(7, {32, 32, 0});
    RTSUnit* near = spawn(8, {33, 32, 0});
    RTSUnit* far = spawn(9, {40, 32, 0});
    spawn(10, {32, 33, 0});
    // Character 10 stands one tile away, so at distance 1 it would be listed beside unit 8 if the
    // dead were not left out.
    person(3).setHP(0);
    ASSERT_TRUE(near && far);

    struct Case
    {
        const char* distance;
        std::string ids;
    };
    const std::string nearId = std::to_string(near->getId());
    const std::string farId = std::to_string(far->getId());
    // Unit 8 is one tile away and unit 9 eight, so 1 reaches the first and 9 reaches both.
    // Distance 0 gives nothing, which also shows that the asking unit is not listed. An id is
    // followed by a space, the last one included.
    for (const Case& c : {Case{"0", ""}, Case{"1", nearId + " "}, Case{"9", nearId + " " + farId + " "}})
    {
        EXPECT_EQ(eval(std::string("sc7.getCharsWithinDist(") + c.distance + ")"), c.ids) << c.distance;
        EXPECT_EQ(eval(std::string("sc7.isAnyCharWithinDist(") + c.distance + ")"), c.ids.empty() ? "0" : "1")
            << c.distance;
    }
}

TEST_F(UnitScript, TheClosestInteractiveObjectOfAKind)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* server = spawn(7, {32, 32, 0});
    ASSERT_NE(server, nullptr);
    const Point3F at = server->getPosition();
    // Two wells lie 3 away on opposite sides and a third 10 away, with the type spelled in three
    // ways to show that case does not matter. The bench is nearest at 1 but of another kind, so it
    // must not be chosen.
    aiObject("firstWell", "Well", at + Point3F(3.0f, 0.0f, 0.0f));
    aiObject("secondWell", "WELL", at + Point3F(-3.0f, 0.0f, 0.0f));
    aiObject("farWell", "well", at + Point3F(10.0f, 0.0f, 0.0f));
    aiObject("bench", "Bench", at + Point3F(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(eval("sc7.findClosestInteractiveObject(\"well\")"), "firstWell")
        << "from the unit; of two at the same distance the first registered";
    // The optional second argument, "x y z" as text, replaces the unit's position as the origin.
    // From 9 along x the far well is 1 away, the first 6 and the second 12.
    const Point3F there = at + Point3F(9.0f, 0.0f, 0.0f);
    EXPECT_EQ(eval("sc7.findClosestInteractiveObject(\"well\", \"" + std::to_string(there.x) + " " +
                   std::to_string(there.y) + " " + std::to_string(there.z) + "\")"),
              "farWell");
    EXPECT_EQ(eval("sc7.findClosestInteractiveObject(\"anvil\")"), "");

    // The engine interface's form refuses until the engine is up.
    const test::MethodExport<const char16_t*(RTSUnit*, const char16_t*, const char16_t*)> exported(
        "fnRTSUnit_findClosestInteractiveObject");
    ASSERT_NE(exported, nullptr);
    test::LogCapture log;
    (void)exported(server, u"well", u"0 0 0");
    EXPECT_TRUE(
        log.contains("EngineAPI: Engine not initialized when calling RTSUnit::findClosestInteractiveObject"));
}

TEST_F(UnitScript, TheGhostsAnimationAndCarriedObject)
{
    ASSERT_NE(mData, nullptr);
    // The order matters: the connection has to exist before ghosting is activated on it, and
    // ghostOf() is asked for the ghost of a unit already spawned.
    ASSERT_TRUE(mPair.connect());
    RTSUnit* server = spawn(7, {32, 32, 0});
    ASSERT_NE(server, nullptr);
    mPair.server->activateGhosting();
    RTSUnit* ghost = mPair.ghostOf<RTSUnit>(server);
    ASSERT_NE(ghost, nullptr);
    ASSERT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");
    TSThread* thread = ghost->getPrimaryThread();
    ASSERT_NE(thread, nullptr);

    const float position = thread->getPos();
    // The call is made on the server unit, yet the ghost is checked without stepping the
    // connection: these script methods act on the client unit directly. Naming the sequence
    // already playing, with false, must leave the thread untouched, so its position is compared
    // exactly.
    eval("sc7.setPrimaryAnimation(\"anim_amb_00\", false)");
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_00");
    EXPECT_EQ(thread->getPos(), position) << "the playing sequence is kept";
    EXPECT_FALSE(thread->isInTransition());

    eval("sc7.setPrimaryAnimation(\"anim_wave\")");
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_wave");
    EXPECT_TRUE(thread->isInTransition()) << "blended in";
    EXPECT_FALSE(ghost->mPrimaryForward) << "played backwards";

    // Script names the object without its prefix: "jug" stands for the mesh object "i_jug".
    // findObject() gives a negative index when the shape lacks the name.
    const std::int32_t jug = ghost->getShapeInstance()->getShape()->findObject(String("i_jug"));
    ASSERT_GE(jug, 0);
    eval("sc7.pickUpObject(\"jug\")");
    EXPECT_EQ(eval("sc7.getPickedObject()"), "jug");
    EXPECT_FALSE(ghost->isMeshHidden(jug));
    eval("sc7.dropObject()");
    EXPECT_EQ(eval("sc7.getPickedObject()"), "");
    EXPECT_TRUE(ghost->isMeshHidden(jug));

    eval("sc7.noAmbientWhileAiCmds()");
    EXPECT_TRUE(ghost->mAmbientDeniedWhileAiCmds);
}
} // namespace
