// The interpreter remembers the objects it found by id: objects made
// meanwhile leave those answers standing, but a deleted object is never
// found again, and a second object given an id already held becomes its
// answer at once, as the id table says.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"

namespace
{
class ObjectById : public ::testing::Test
{
protected:
    static std::string eval(const std::string& script)
    {
        ScriptValueRef result = Con::evaluateText(script.c_str());
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    test::SimKernel mKernel;
    test::ScriptEngine mEngine;
};
} // namespace

TEST_F(ObjectById, AnswersHoldWhileObjectsAreMadeAndEndWithADeletion)
{
    // Seventy objects read in turn: more than the interpreter remembers, so
    // ids share its places. Each read follows the making of another object,
    // and a deleted one in the middle reads as no object from then on.
    const char* script =
        "function obiRun() {"
        "  for (%i = 0; %i < 70; %i++) %o[%i] = new ScriptObject() { tag = %i; };"
        "  %r = 0;"
        "  for (%round = 0; %round < 3; %round++)"
        "    for (%i = 0; %i < 70; %i++) {"
        "      %extra = new ScriptObject();"
        "      %r += %o[%i].tag;"
        "      if (%round == 1 && %i == 35) %o[35].delete();"
        "      %extra.delete();"
        "    }"
        "  %gone = isObject(%o[35]) @ \"/\" @ %o[35].tag @ \"/\" @ %o[34].tag @ \"/\" @ %o[36].tag;"
        "  for (%i = 0; %i < 70; %i++) if (%i != 35) %o[%i].delete();"
        "  return %r @ \" \" @ %gone; }"
        "return obiRun();";
    // Each round sums 0..69 (2415); round 2 lacks the deleted 35 once.
    EXPECT_EQ(eval(script), "7210 0//34/36");
}

TEST_F(ObjectById, ASecondObjectOfAnIdIsItsAnswerAtOnce)
{
    const std::string first = eval("$obiFirst = new ScriptObject() { tag = \"first\"; }; return $obiFirst;");
    EXPECT_EQ(eval("return $obiFirst.tag;"), "first");
    EXPECT_EQ(eval("return $obiFirst.tag;"), "first");

    auto* second = new SimObject;
    second->setDataField(StringTable::get().insert("tag"), nullptr, "second");
    ASSERT_TRUE(second->addToSim(static_cast<SimObjectId>(std::stoul(first))));
    EXPECT_EQ(Sim::lookupObjectById(second->getId()), second);
    EXPECT_EQ(eval("return $obiFirst.tag;"), "second");

    second->deleteObject();
    EXPECT_EQ(eval("return $obiFirst.tag;"), "first");
    eval("$obiFirst.delete();");
    EXPECT_EQ(eval("return isObject($obiFirst) @ $obiFirst.tag;"), "0");
}
