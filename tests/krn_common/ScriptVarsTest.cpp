/*
 * Drives the script variable databases through a running script engine and a simulation, mostly by
 * evaluating script text and reading the result back from globals or by object name. One test
 * removes fields from a single database; the other takes a container through making, destroying
 * and remaking its databases. The container's lookups are compared with the simulation's own by
 * name, so both must agree on which object is alive.
 */
#include "krn_common/scriptVars.h"

#include <gtest/gtest.h>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"

namespace
{
class ScriptVarsTest : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

TEST_F(ScriptVarsTest, KillvarRemovesAFieldWhateverItsCase)
{
    // The brackets make an empty value visible: a removed field reads back as "[]", while a
    // surviving one would give "[5]". Removing a name that was never used must not stop the script
    // before its last statement.
    Con::evaluateText("new ScriptVars(svKillTest); svKillTest.gold = 5; svKillTest.killvar(\"GOLD\");"
                      "svKillTest.killvar(\"neverUsedAnywhereAtAll\");"
                      "$svKillResult = \"[\" @ svKillTest.gold @ \"]\";");
    EXPECT_STREQ(Con::getVariableText("$svKillResult"), "[]");
}

TEST_F(ScriptVarsTest, ContainerMakesNamedDatabases)
{
    // This has to be set before the game database is created, because the object is registered
    // under the name it holds.
    Con::setVariable("$scriptVarName", "gameVarsTest");
    {
        ScriptVarsContainer container;
        container.create(ScriptVarsGame);
        ScriptVars* first = container.get(ScriptVarsGame);
        container.create(ScriptVarsGame);
        EXPECT_EQ(container.get(ScriptVarsGame), first) << "create twice makes one object";
        EXPECT_EQ(Sim::lookupObject("gameVarsTest"), first);
        EXPECT_EQ(container.getVariables(ScriptVarsGame), nullptr);

        container.create(ScriptVarsDialogue);
        Con::evaluateText("dlg.mood = \"calm\";");
        EXPECT_NE(container.getVariables(ScriptVarsDialogue), nullptr);
        container.destroy(ScriptVarsDialogue);
        EXPECT_EQ(Sim::lookupObject("dlg"), nullptr);
        container.create(ScriptVarsDialogue);
        EXPECT_EQ(container.getVariables(ScriptVarsDialogue), nullptr) << "a new object without variables";

        // A database deleted by script leaves its slot empty.
        Con::evaluateText("dlg.delete();");
        EXPECT_FALSE(container.exists(ScriptVarsDialogue));
        container.create(ScriptVarsDialogue);
        EXPECT_TRUE(container.exists(ScriptVarsDialogue));
    }
    EXPECT_EQ(Sim::lookupObject("gameVarsTest"), nullptr) << "the container deletes its databases";
    EXPECT_EQ(Sim::lookupObject("dlg"), nullptr);
    Con::setVariable("$scriptVarName", "");
}
} // namespace
