/*
 * Checks the table of names that the C++ side expects from the game scripts. One test runs the
 * contract script in a fresh engine and looks up each row in the way its kind demands, as a
 * function, method, object, string collection, variable or array. The other test needs no engine
 * and compares the names with one another.
 */
#include "qv/gameScriptContract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qv/gameSystems.h"
#include "support/testPaths.h"

namespace
{
// The script is found relative to the data folder, in a scripts folder beside it. If it cannot be
// opened, the result is an empty string, which the caller asserts against, so a wrong path is not
// mistaken for missing names.
std::string contractScript()
{
    const std::filesystem::path path =
        std::filesystem::path(test::dataFolder()).parent_path() / "scripts/qv/gameScriptContract.cs";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    return script.str();
}

// The test script is the game scripts' side of the table: every row must be
// there once it has run.
TEST(GameScriptContract, TheTestScriptProvidesEveryName)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    const std::string script = contractScript();
    ASSERT_FALSE(script.empty());
    Con::evaluateText(script.c_str(), false, "gameScriptContract.cs");

    for (const GameScript::Entry& entry : GameScript::Table)
    {
        // Adds the row's name to any failure below, since the checks themselves do not all show
        // it.
        SCOPED_TRACE(entry.name);
        switch (entry.kind)
        {
        case GameScript::Kind::Function:
            EXPECT_TRUE(Con::functionExists(entry.name));
            break;
        case GameScript::Kind::Method:
            // A method can be looked up only with its class, so a row without one ends the test
            // here.
            ASSERT_NE(entry.scope, nullptr);
            EXPECT_EQ(test::call({"isMethod", entry.scope, entry.name}), "1");
            break;
        case GameScript::Kind::Object:
            EXPECT_NE(Sim::lookupObject(entry.name), nullptr);
            break;
        case GameScript::Kind::Collection:
            EXPECT_FALSE(GameLanguage::get()->getStringCollection(entry.name).entries.empty());
            break;
        case GameScript::Kind::Variable:
            EXPECT_STRNE(Con::getVariableText(entry.name), "");
            break;
        case GameScript::Kind::Array:
            ASSERT_GT(entry.arraySize, 0);
            // The row holds the name without an index, and element 0 stands for the whole array: a
            // row "$x" would be looked up as "$x0".
            EXPECT_STRNE(Con::getVariableText((std::string(entry.name) + "0").c_str()), "");
            break;
        }
    }
}

TEST(GameScriptContract, NamesAreUnique)
{
    // Kind and scope play no part, so a function and an object may not share a name, nor may
    // methods of two classes.
    for (const GameScript::Entry& a : GameScript::Table)
        for (const GameScript::Entry& b : GameScript::Table)
        {
            // Compares addresses to skip a row paired with itself. Each other pair comes up twice,
            // so one duplicate is reported twice.
            if (&a != &b)
            {
                EXPECT_NE(std::string(a.name), std::string(b.name));
            }
        }
}
} // namespace
