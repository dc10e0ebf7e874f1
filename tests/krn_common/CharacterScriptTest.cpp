/*
 * Checks the ties between a character and the script engine: callbacks, the script object that
 * stands for it, and the AI functions found by name. Script functions defined as text record their
 * calls in global variables, which the tests then read back. The fixture gives each test a fresh
 * engine and simulation kernel. Names and tags that look like code are passed in as well, to show
 * that they are handled as plain text.
 */
#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace
{
using test::TestCharacter;

class CharacterScript : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;

    // Returns a std::string so that EXPECT_EQ compares text and not pointers.
    static std::string variable(const char* name) { return Con::getVariableText(name); }
};

TEST_F(CharacterScript, CallbacksRunInNamespaceOrder)
{
    // Each function appends its own name to $order, so the string records both which namespaces
    // answered and in what order. $callbackCharID is read inside the callback, as it is set only
    // while one runs.
    Con::evaluateText(
        "$order = \"\";"
        "function char7::onTalk(%a) { $order = $order @ \"char7:\" @ $callbackCharID @ \":\" @ %a @ \" \"; }"
        "function PC::onTalk(%a) { $order = $order @ \"PC \"; }"
        "function village_guard::onTalk(%a) { $order = $order @ \"village_guard \"; }"
        "function Ally::onTalk(%a) { $order = $order @ \"Ally \"; }");
    TestCharacter character;
    character.setID(7);
    character.setPC(true);
    // The space in the first tag becomes an underscore to form the namespace village_guard. The
    // second tag is script punctuation and must leave no trace in $order.
    character.setCharTags({String("village guard"), String("\");quit();(")});
    character.callCharCallback("onTalk", "5");
    // PC is missing although the character is a player character: char7 has its own method, and PC
    // answers only in place of one.
    EXPECT_EQ(variable("$order"), "char7:7:5 village_guard Ally ");
    EXPECT_EQ(variable("$callbackCharID"), "");

    // Without its own method the player character's namespace answers.
    Con::setVariable("$order", "");
    // No char8::onTalk is defined, so the call falls back to PC. With the tags gone, village_guard
    // drops out too.
    character.setID(8);
    character.setCharTags({});
    character.callCharCallback("onTalk", "1");
    EXPECT_EQ(variable("$order"), "PC Ally ");
}

TEST_F(CharacterScript, AddingAnItemRaisesOnAddItem)
{
    Con::evaluateText("function char3::onAddItem(%id, %count) { $added = %id @ \"/\" @ %count; }");
    TestCharacter character;
    character.setID(3);
    CInvItem item;
    item.id = 42;
    item.count = 3;
    // The callback receives the item's id and then its count, hence "42/3".
    character.addInvItem(item);
    EXPECT_EQ(variable("$added"), "42/3");
    EXPECT_EQ(character.getItemCount(42), 3);
}

TEST_F(CharacterScript, TagsByIndex)
{
    test::LogCapture log;
    TestCharacter character;
    character.setCharTags({String("a"), String("b"), String("a")});
    EXPECT_EQ(std::string(character.getCharTag(1).c_str()), "b");
    // One below the first index and one past the last of three tags.
    for (std::int32_t bad : {-1, 3})
        EXPECT_EQ(std::string(character.getCharTag(bad).c_str()), "<error>") << bad;
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CCharacterCommon::getCharTag - wrong index."));
    // Removes both tags named "a", not just the first, so one of three is left.
    character.removeCharTag("a");
    EXPECT_EQ(character.getCharTagCount(), 1);
}

TEST_F(CharacterScript, ScriptPathNeedsAPathObject)
{
    test::LogCapture log;
    TestCharacter character;
    // Without a script object there is nowhere to store a path, and the call does nothing, not
    // even warn.
    character.setScriptPath("nothing");
    EXPECT_TRUE(log.lines().empty());
    character.createScriptObject();
    ASSERT_NE(character.getScriptObject(), nullptr);
    // A plain object of that name is no path; the name is never run as code.
    SimObject* plain = test::newRegisteredObject("notAPath");
    ASSERT_NE(plain, nullptr);
    for (const char* name : {"notAPath", "\");quit();(\""})
    {
        character.setScriptPath(name);
        EXPECT_TRUE(log.contains(
            std::string("Warning: CCharacterCommon::setScriptPath - could not find Path object ") + name +
            "!"));
    }
    // After two failed lookups the path field is still empty. The field name goes through the
    // string table, as getDataField expects.
    EXPECT_EQ(
        std::string(character.getScriptObject()->getDataField(StringTable::get().insert("path"), nullptr)),
        "");
    character.getScriptObject()->deleteObject();
    plain->deleteObject();
}

namespace
{
/// A unit registered by name only, without a body to load.
class NamedOnlyUnit : public RTSUnit
{
public:
    // Skips RTSUnit's own registration step, so addToSim succeeds for a unit that was given no
    // datablock.
    bool onAdd() override { return SceneObject::onAdd(); }
};
} // namespace

TEST_F(CharacterScript, ServerUnitBindsTheScriptObjectByField)
{
    auto* unit = new NamedOnlyUnit;
    ASSERT_TRUE(unit->addToSim("guardUnit"));
    TestCharacter character;
    character.setID(4);
    // Creates the script object as a side effect and writes the unit's name into its field "me".
    character.setServerUnit(unit);
    SimObject* proxy = character.getScriptObject();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(std::string(proxy->getDataField(StringTable::get().insert("me"), nullptr)), "guardUnit");

    TestCharacter anonymous;
    // NoProxyId marks a character that gets no script object, even with a named server unit.
    anonymous.setID(CCharacterCommon::NoProxyId);
    anonymous.setServerUnit(unit);
    EXPECT_EQ(anonymous.getScriptObject(), nullptr);

    anonymous.clearUnits();
    character.removeFromMap(false);
    proxy->deleteObject();
}
} // namespace

namespace
{
TEST_F(CharacterScript, CivilAiSchemeNamesItsFunctions)
{
    Con::evaluateText("function guardAi() {}");
    test::LogCapture log;
    TestCharacter character;
    // The scheme name is a prefix: "guard" gives guardAi and guardAiOnSignal. Only the first is
    // defined, so the signal function stays empty and a warning names it.
    character.setCivilAiScheme("guard");
    EXPECT_STREQ(character.getAiFunction(), "guardAi");
    EXPECT_STREQ(character.getAiSignalFunction(), "");
    EXPECT_TRUE(log.contains(
        "Warning: CCharacterCommon::setCivilAiScheme - ai onSignal function not found: guardAiOnSignal"));

    // 40 characters go in and the first 31 are kept. No function matches the new scheme, so the
    // earlier guardAi is cleared as well.
    const std::string longName(40, 's');
    character.setCivilAiScheme(longName.c_str());
    EXPECT_EQ(std::string(character.getCivilAiScheme()), longName.substr(0, 31));
    EXPECT_STREQ(character.getAiFunction(), "");
}
} // namespace
