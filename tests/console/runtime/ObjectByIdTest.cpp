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
    // Three hundred objects read in turn: more than the interpreter remembers, so
    // ids share its places. Each read follows the making of another object,
    // and a deleted one in the middle reads as no object from then on.
    const char* script =
        "function obiRun() {"
        "  for (%i = 0; %i < 300; %i++) %o[%i] = new ScriptObject() { tag = %i; };"
        "  %r = 0;"
        "  for (%round = 0; %round < 3; %round++)"
        "    for (%i = 0; %i < 300; %i++) {"
        "      %extra = new ScriptObject();"
        "      %r += %o[%i].tag;"
        "      if (%round == 1 && %i == 150) %o[150].delete();"
        "      %extra.delete();"
        "    }"
        "  %gone = isObject(%o[150]) @ \"/\" @ %o[150].tag @ \"/\" @ %o[149].tag @ \"/\" @ %o[151].tag;"
        "  for (%i = 0; %i < 300; %i++) if (%i != 150) %o[%i].delete();"
        "  return %r @ \" \" @ %gone; }"
        "return obiRun();";
    // Each round sums 0..299 (44850); round 2 lacks the deleted 150 once.
    EXPECT_EQ(eval(script), "134400 0//149/151");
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
