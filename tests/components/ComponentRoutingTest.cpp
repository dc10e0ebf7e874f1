/*
 * Tests how a script method call on an object with components is shared out between the object and
 * those components. Every script function appends a letter and its argument to $rtOrder, so that
 * string shows who ran, in what order and with what. Direct script calls run either the object's
 * own method or the components', whereas callMethod, Con::execute and Con::executeLocal run the
 * components first and then the object. handlesScriptMethod and scriptMethodRouting report the
 * choice as -1 for the object's own method and -2 for one found on a component.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/dynamicConsoleMethodComponent.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
class ComponentRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RtA and RtB must exist before RtTop, which takes them as its components. $rtOrder is
        // cleared last so that each test starts with an empty record.
        eval("function RtTop::ping(%this, %a) { $rtOrder = $rtOrder @ \"T\" @ %a; return \"top\"; }"
             "function RtA::ping(%this, %a) { $rtOrder = $rtOrder @ \"A\" @ %a; return \"a\"; }"
             "function RtB::ping(%this, %a) { $rtOrder = $rtOrder @ \"B\" @ %a; return \"b\"; }"
             "function RtB::only(%this) { $rtOrder = $rtOrder @ \"b\"; return \"from b\"; }"
             "new DynamicConsoleMethodComponent(RtA); new DynamicConsoleMethodComponent(RtB);"
             "new DynamicConsoleMethodComponent(RtTop, RtA, RtB); $rtOrder = \"\";");
        mTop = dynamic_cast<DynamicConsoleMethodComponent*>(Sim::lookupObject("RtTop"));
        ASSERT_NE(mTop, nullptr);
    }
    // mTop dangles after this; the engine and kernel members are destroyed only later, so the
    // script call can still run.
    void TearDown() override { eval("RtTop.delete();"); }

    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    DynamicConsoleMethodComponent* mTop = nullptr;
};
} // namespace

TEST_F(ComponentRouting, TheObjectsOwnMethodRunsAlone)
{
    std::int32_t routing = 0;
    EXPECT_TRUE(mTop->handlesScriptMethod("ping", &routing));
    EXPECT_EQ(routing, -1);
    EXPECT_EQ(eval("return RtTop.ping(1);"), "top");
    // Both components have a ping too, but a direct call does not reach them when the object has
    // its own.
    EXPECT_EQ(eval("return $rtOrder;"), "T1");
}

TEST_F(ComponentRouting, AComponentsMethodRunsThereUnlessDisabled)
{
    std::int32_t routing = 0;
    EXPECT_TRUE(mTop->handlesScriptMethod("only", &routing));
    EXPECT_EQ(routing, -2);
    EXPECT_FALSE(mTop->handlesScriptMethod("nowhere", &routing));

    test::LogCapture log;
    // RtB::only returns "from b", but a component's return value does not reach the caller; the
    // record below proves that it ran.
    EXPECT_EQ(eval("return RtTop.only();"), "");
    EXPECT_EQ(eval("return $rtOrder;"), "b");
    // Disabling RtB stops the method from running but not from being found, so the call does
    // nothing and must not be reported as unknown.
    eval("RtB.setEnabled(0); $rtOrder = \"\"; RtTop.only();");
    EXPECT_EQ(eval("return $rtOrder;"), "");
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("Unknown command"), std::string::npos) << line.text;
    // Still the components' method: no warning either.
    EXPECT_TRUE(mTop->handlesScriptMethod("only", &routing));
    EXPECT_EQ(routing, -2);
}

TEST_F(ComponentRouting, OnlyClassesThatRouteNothingSkipTheRoutingCheck)
{
    eval("new SimObject(RtPlain);");
    SimObject* plain = Sim::lookupObject("RtPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getFlags() & SimObject::PlainMethodRouting, 0u);
    // A plain object answers -1 even for a method it does not have, so -1 alone does not prove
    // that the method exists.
    EXPECT_EQ(plain->scriptMethodRouting("only"), -1);
    EXPECT_EQ(mTop->getFlags() & SimObject::PlainMethodRouting, 0u);
    EXPECT_EQ(mTop->scriptMethodRouting("only"), -2);
    EXPECT_EQ(mTop->scriptMethodRouting("ping"), -1);
    eval("RtPlain.delete();");

    // A loop of calls on a local naming the object still routes each call.
    eval("function rtLoop(%o) { for (%i = 0; %i < 40; %i++) %r = %o.only(); return %r; }");
    EXPECT_EQ(eval("return rtLoop(RtTop);"), "");
    EXPECT_EQ(eval("return $rtOrder;"), std::string(40, 'b'));
}

TEST_F(ComponentRouting, CallMethodRunsLaterComponentsFirstThenTheObject)
{
    // The components run in reverse order of adding, RtB before RtA. The argument after the method
    // name is skipped, so %a receives "x".
    eval("RtTop.callMethod(\"ping\", \"ignored\", \"x\");");
    EXPECT_EQ(eval("return $rtOrder;"), "BxAxTx");

    // The native call: entries 0 to 2 hold the name (so the first argument
    // a method sees is the name), entry k from 3 on holds text k - 2.
    eval("function RtA::pair(%this, %a, %b) { $rtOrder = $rtOrder @ %a @ \"/\" @ %b @ \";\"; }");
    eval("$rtOrder = \"\";");
    EXPECT_STREQ(mTop->callMethod(3, "ping", "t0", "t1", "t2", "t3").c_str(), "top");
    EXPECT_EQ(eval("return $rtOrder;"), "BpingApingTping");
    eval("$rtOrder = \"\";");
    (void)mTop->callMethod(3, "pair", "t0", "t1", "t2", "t3");
    // %a is entry 2, the name, and %b is entry 3, which holds text 3 - 2 = 1, "t1". Only RtA has
    // the method, so it appears once.
    EXPECT_EQ(eval("return $rtOrder;"), "pair/t1;");

    test::LogCapture log;
    eval("$rtOrder = \"\";");
    // A count of 127 is refused before any method runs: the result is empty, nothing is recorded
    // and a message is logged.
    EXPECT_STREQ(mTop->callMethod(127, "ping", "a").c_str(), "");
    EXPECT_EQ(eval("return $rtOrder;"), "");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ComponentRouting, ExecuteCallsTheComponentsBeforeTheObject)
{
    ScriptValue cells[3];
    cells[0].setText("ping");
    // Cell 0 holds the method name and cell 1 is left blank, so the first argument a method sees
    // as %a is cell 2.
    cells[1].setText("");
    cells[2].setText("e");
    ScriptValueRef refs[3] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1]),
                              ScriptValueRef(&cells[2])};
    EXPECT_STREQ(Con::execute(mTop, 3, refs, false).getText(), "top");
    EXPECT_EQ(eval("return $rtOrder;"), "BeAeTe");
    // With the last argument true the components are left out and only the object's own method
    // runs.
    eval("$rtOrder = \"\";");
    (void)Con::execute(mTop, 3, refs, true);
    EXPECT_EQ(eval("return $rtOrder;"), "Te");
}

TEST_F(ComponentRouting, ExecuteLocalAndCallbacksRouteToo)
{
    ScriptValue cells[3];
    cells[0].setText("ping");
    cells[1].setText("");
    cells[2].setText("l");
    ScriptValueRef refs[3] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1]),
                              ScriptValueRef(&cells[2])};
    EXPECT_STREQ(Con::executeLocal(mTop, 3, refs, false).getText(), "top");
    EXPECT_EQ(eval("return $rtOrder;"), "BlAlTl");
    eval("$rtOrder = \"\";");
    (void)Con::executeLocal(mTop, 3, refs, true);
    EXPECT_EQ(eval("return $rtOrder;"), "Tl");
    // Only the routing runs for a method the object's namespace lacks.
    eval("$rtOrder = \"\";");
    // The refs point at the cells, so changing the text here changes the method that the next call
    // names. A count of 2 leaves out the argument in cell 2.
    cells[0].setText("only");
    EXPECT_STREQ(Con::executeLocal(mTop, 2, refs, false).getText(), "");
    EXPECT_EQ(eval("return $rtOrder;"), "b");
}
