// The controlled-character trigger on a local server with a client
// connected: only the controlled character's unit enters, control is tested
// on each offer, other objects are ignored, and the script methods count and
// index what is inside.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/abstractPolyList.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/triggerControlledChar.h"
#include "qv/units/unitBodies.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// A unit whose collision polygons are its box, standing on a tile.
class TileUnit : public RTSUnit
{
public:
    // Half a unit on each side, centred on the object: at the identity transform the unit lies
    // wholly inside the trigger's cube, which runs from -1 to 1 on every axis.
    TileUnit() { setObjBox(Box3F(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)); }
    // The query box and sphere are ignored, so the whole box is handed over and true returned for
    // whatever region the caller asks about.
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        // The transform goes in before the box because the list applies it to geometry as it is
        // added; the box itself is in object space.
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

/// A game object that is no unit but has polygons inside the volume.
class BoxObject : public GameBase
{
public:
    // Same box as TileUnit, so when this object is ignored the reason is its type and not its size
    // or position.
    BoxObject() { setObjBox(Box3F(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)); }
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

// Each test starts with one registered trigger and an empty log, then adds characters and units
// through the helpers. The tests call potentialEnterObject themselves, so the number and order of
// offers are exactly what a test writes.
class TriggerControlledCharTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mData = new TriggerData();
        // The test's name is part of the data block's name, and the callback below is defined in
        // that namespace, so each test has its own, such as
        // TccData_OnlyTheControlledCharactersUnitEnters::onEnterTrigger.
        mData->assignName(
            (std::string("TccData_") + testing::UnitTest::GetInstance()->current_test_info()->name())
                .c_str());
        ASSERT_TRUE(mData->addToSim());
        Con::setVariableText("Qel::GameRunning", "1");
        // The log is a script global that both the enter command and the callback append to, so it
        // must start empty for whole-string comparisons to hold.
        Con::setVariableText("$tcc::log", "");
        Con::evaluateText(
            (std::string("function ") + mData->getName().c_str() +
             "::onEnterTrigger(%this, %trigger, %obj) { $tcc::log = $tcc::log @ \"cb \" @ %obj @ "
             "\";\"; }")
                .c_str());
        const std::vector<std::uint8_t> shape = test::writeShapeBytes(*test::makeSampleShape());
        ASSERT_NE(mBodies.define(mFolder, "unit.dts", std::string(shape.begin(), shape.end()),
                                 (std::string("TccUnit_") +
                                  testing::UnitTest::GetInstance()->current_test_info()->name())
                                     .c_str()),
                  nullptr);
        ASSERT_TRUE(mPair.connect());
        mTrigger = new TriggerControlledChar();
        ASSERT_TRUE(mTrigger->setDataBlock(mData));
        // The volume over the tile at the origin.
        ASSERT_TRUE(TriggerPolyhedron::parseText("-1 -1 -1 2 0 0 0 2 0 0 0 2", mTrigger->mPolyhedron));
        // The "cmd" tag against the callback's "cb" tag lets the log show which of the two ran
        // first, and for which object id.
        mTrigger->mEnterCommand = "$tcc::log = $tcc::log @ \"cmd \" @ %obj @ \";\";";
        ASSERT_TRUE(mTrigger->addToSim());
        // First in the list, so the reverse walk in TearDown deletes the trigger after the units
        // placed later.
        mMade.push_back(mTrigger);
        mPair.server->activateGhosting();
    }
    void TearDown() override
    {
        // Entries are weak pointers that turn null when their object is deleted, hence the check.
        // The data block goes after the loop because the trigger uses it.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (*it)
                (*it)->deleteObject();
        mData->deleteObject();
        // The game's list holds raw pointers into the fixture's own mCharacters, so it is emptied
        // before those characters are destroyed.
        CGC::get()->mCharacters.clear();
        Con::setVariableText("Qel::GameRunning", "");
    }

    // The returned reference survives later calls: growing the vector moves the unique_ptrs, not
    // the characters they own.
    CCharacter& character(std::int32_t id)
    {
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        CGC::get()->mCharacters.push_back(&made);
        return made;
    }

    template <class T>
    T* place(T* object, const char* name = nullptr)
    {
        if (name)
            object->assignName(name);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(object->addToSim());
        // Units join the scene's container by themselves.
        if (!object->getContainer())
        {
            EXPECT_TRUE(gServerContainer.addObject(object));
        }
        mMade.push_back(object);
        return object;
    }

    // No character with this id has to exist; the test for the missing character relies on that.
    // The data block and character id are set before the unit is registered, the transform only
    // afterwards.
    TileUnit* unit(std::int32_t charId, const char* name = nullptr)
    {
        auto* made = new TileUnit();
        EXPECT_TRUE(made->setDataBlock(mBodies.data));
        made->mCharId = charId;
        place(made, name);
        // A unit without ground under it stands high above the tile: this
        // one stands on it.
        made->setTransform(MatrixF(true));
        return made;
    }

    std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string log() { return Con::getVariableText("$tcc::log"); }

    // Members are destroyed from the bottom up, so the pair, scenes and kernel go before the
    // script engine they were built after.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"tcc_units"};
    test::UnitBodies mBodies;
    test::SceneManagers mScenes;
    CGameSystems mSystems;
    test::GamePair mPair;
    TriggerData* mData = nullptr;
    TriggerControlledChar* mTrigger = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    std::vector<SimObjectPtr<SimObject>> mMade;
};
} // namespace

TEST_F(TriggerControlledCharTest, OnlyTheControlledCharactersUnitEnters)
{
    character(4);
    character(5);
    // Both units are set up alike apart from their character id, so this id alone decides which of
    // them enters.
    CGC::get()->mControlledCharId = 4;
    TileUnit* controlled = unit(4);
    TileUnit* member = unit(5);
    test::LogCapture capture;
    mTrigger->potentialEnterObject(controlled);
    mTrigger->potentialEnterObject(member);
    const std::string a = controlled->getIdString();
    const std::string b = member->getIdString();
    EXPECT_EQ(log(), "cmd " + a + ";cb " + a + ";");
    EXPECT_EQ(eval("return " + std::string(mTrigger->getIdString()) + ".getNumObjects();"), "1");

    // Control passes to the member standing inside: it enters at its next
    // offer, and the first unit stays listed.
    CGC::get()->mControlledCharId = 5;
    // The first unit is offered again while no longer controlled: it adds nothing to the log, yet
    // keeps index 0, and the newcomer takes index 1.
    mTrigger->potentialEnterObject(controlled);
    mTrigger->potentialEnterObject(member);
    EXPECT_EQ(log(), "cmd " + a + ";cb " + a + ";cmd " + b + ";cb " + b + ";");
    EXPECT_EQ(mTrigger->getObjectId(0), controlled->getId());
    EXPECT_EQ(mTrigger->getObjectId(1), member->getId());
    EXPECT_TRUE(capture.lines().empty());
    mPair.step(2);
}

TEST_F(TriggerControlledCharTest, OtherObjectsAreIgnoredAndAMissingCharacterWarnsOnEveryOffer)
{
    // The stray unit's id matches the controlled id, but no character 9 was made, so the lookup is
    // what fails.
    CGC::get()->mControlledCharId = 9;
    BoxObject* item = place(new BoxObject());
    TileUnit* stray = unit(9, "sc9");
    test::LogCapture capture;
    // Two rounds of two offers must give two warnings: one per round from the stray, none from the
    // box object, and no suppression of the repeat.
    for (int offer = 0; offer < 2; ++offer)
    {
        mTrigger->potentialEnterObject(item);
        mTrigger->potentialEnterObject(stray);
    }
    EXPECT_EQ(mTrigger->getNumObjects(), 0);
    EXPECT_EQ(log(), "");
    std::size_t warnings = 0;
    for (const auto& line : capture.lines())
    {
        EXPECT_EQ(line.text,
                  "Warning: TriggerControlledChar::potentialEnterObject - Could not get the character of the "
                  "object: sc9");
        ++warnings;
    }
    EXPECT_EQ(warnings, 2u);
}

TEST_F(TriggerControlledCharTest, TheScriptMethodsCountAndIndexWhatIsInside)
{
    character(4);
    CGC::get()->mControlledCharId = 4;
    const std::string t = mTrigger->getIdString();
    const struct
    {
        const char* call;
        const char* result;
    } empty[] = {{".getNumObjects()", "0"},
                 {".getNumObjects(1, 2, 3)", "0"},
                 {".getObject(0)", "-1"},
                 {".getObject(-1)", "-1"}};
    for (const auto& c : empty)
        EXPECT_EQ(eval("return " + t + c.call + ";"), c.result) << c.call;

    TileUnit* inside = unit(4);
    mTrigger->potentialEnterObject(inside);
    // With one object inside, the last row asks for index 1, one past the end, and gets -1 just as
    // a negative index does.
    const struct
    {
        std::string call;
        std::string result;
    } full[] = {{".getNumObjects()", "1"},
                {".getNumObjects(7)", "1"},
                {".getObject(0)", inside->getIdString()},
                {".getObject(-1)", "-1"},
                {".getObject(" + t + ".getNumObjects())", "-1"}};
    for (const auto& c : full)
        EXPECT_EQ(eval("return " + t + c.call + ";"), c.result) << c.call;

    // Capturing starts after the table calls, so the count covers just the two calls with a wrong
    // number of arguments.
    test::LogCapture capture;
    EXPECT_EQ(eval("return " + t + ".getObject();"), "");
    EXPECT_EQ(eval("return " + t + ".getObject(0, 1);"), "");
    std::size_t refusals = 0;
    for (const auto& line : capture.lines())
        refusals += line.text.find("Retrieve the requested object that is within the Trigger's bounds.") !=
                    std::string::npos;
    EXPECT_EQ(refusals, 2u) << "each refusal shows the usage text";
    EXPECT_EQ(eval("return " + t + ".getClassName() SPC " + t + ".isMethod(\"getNumObjects\");"),
              "TriggerControlledChar 1");
    // Declared for the engine interface as "S32 getNumObjects()".
    const ConsoleConstructor* record = ConsoleConstructor::getFirst();
    // Both names are checked for null before a std::string is built from them, which would be
    // undefined on null. A search without a match ends with a null record, caught by the assertion
    // below.
    while (record && !(record->mClassName && std::string(record->mClassName) == "TriggerControlledChar" &&
                       record->mFuncName && std::string(record->mFuncName) == "getNumObjects"))
        record = record->mNext;
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->mHeader, nullptr);
    EXPECT_STREQ(record->mHeader->mReturnType, "S32");
    EXPECT_STREQ(record->mHeader->mArguments, "()");
    // An undefined script variable would read as empty text, so "0" shows the variable exists and
    // is off.
    EXPECT_EQ(eval("return $Trigger::renderTriggers;"), "0");
}
