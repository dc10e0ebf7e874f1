/*
 * Checks what DebugDrawer does with requests while drawing is off, how its script methods count
 * arguments, and how its exported functions behave before and after the engine is marked as
 * initialised. Each test makes one drawer, by script or by the create export, sends it requests
 * and reads its state back. No primitive is ever recorded here, so getHead() is expected to be
 * null wherever it is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/sim/debugDraw.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
class DebugDrawerObjects : public ::testing::Test
{
protected:
    // Null when script made no such object, so each test asserts on it first.
    DebugDrawer* make(const char* name)
    {
        Con::evaluateText(("new DebugDrawer(" + std::string(name) + ");").c_str());
        return dynamic_cast<DebugDrawer*>(Sim::lookupObject(name));
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(DebugDrawerObjects, DrawRequestsRecordNothingWhileDrawingIsOff)
{
    DebugDrawer* drawer = make("DrawOff");
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->isDrawingEnabled());
    // toggleDrawing comes third, so the two requests after it show that the toggle did not start
    // any recording here. The list is checked after each statement to name the one that broke it.
    for (const char* statement :
         {"DrawOff.drawLine(\"0 0 0\", \"1 2 3\");", "DrawOff.drawBox(\"0 0 0\", \"1 1 1\", \"1 0 0 1\");",
          "DrawOff.toggleDrawing();", "DrawOff.drawLine(\"0 0 0\", \"1 2 3\", \"0 1 0 1\");",
          "DrawOff.drawBox(\"-1 -1 -1\", \"1 1 1\");"})
    {
        Con::evaluateText(statement);
        EXPECT_EQ(drawer->getHead(), nullptr) << statement;
    }
    EXPECT_FALSE(drawer->isDrawingEnabled());
    drawer->deleteObject();
}

TEST_F(DebugDrawerObjects, LastPrimitiveSettersLeaveAnEmptyDrawerAlone)
{
    DebugDrawer* drawer = make("DrawEmpty");
    ASSERT_NE(drawer, nullptr);
    // With nothing recorded there is no last primitive to change, so these calls must neither
    // crash nor create one.
    Con::evaluateText("DrawEmpty.setLastTTL(-1); DrawEmpty.setLastTTL(500); DrawEmpty.setLastZTest(false);");
    drawer->setLastTTL(DebugDrawer::NeverExpires);
    drawer->setLastZTest(true);
    EXPECT_EQ(drawer->getHead(), nullptr);
    drawer->deleteObject();
}

TEST_F(DebugDrawerObjects, ToggleFreezeOnlyLeavesARequestPending)
{
    DebugDrawer* drawer = make("DrawFreeze");
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->isFreezeTogglePending());
    Con::evaluateText("DrawFreeze.toggleFreeze();");
    EXPECT_TRUE(drawer->isFreezeTogglePending());
    // The call sets the request rather than flipping it, so a second one does not cancel the
    // first. isFrozen() stays false because nothing here carries the request out.
    Con::evaluateText("DrawFreeze.toggleFreeze();");
    EXPECT_TRUE(drawer->isFreezeTogglePending());
    EXPECT_FALSE(drawer->isFrozen());
    drawer->deleteObject();
}

TEST_F(DebugDrawerObjects, ScriptMethodsCheckTheirArgumentCounts)
{
    DebugDrawer* drawer = make("DrawArgs");
    ASSERT_NE(drawer, nullptr);
    struct Case
    {
        const char* statement;
        bool refused;
    };
    // drawLine takes two points and an optional colour, so one argument and four are refused. The
    // two unrefused cases guard against a warning that appears for any call.
    const Case cases[] = {
        {"DrawArgs.drawLine(\"0 0 0\");", true},
        {"DrawArgs.drawLine(\"0 0 0\", \"1 1 1\", \"1 1 1 1\", 4);", true},
        {"DrawArgs.drawBox(\"0 0 0\", \"1 1 1\");", false},
        {"DrawArgs.setLastTTL();", true},
        {"DrawArgs.setLastZTest(true, 1);", true},
        {"DrawArgs.toggleFreeze(1);", true},
        {"DrawArgs.toggleDrawing();", false},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        Con::evaluateText(c.statement);
        bool warned = false;
        for (const auto& line : log.lines())
            warned = warned || line.text.find("wrong number of arguments") != std::string::npos;
        EXPECT_EQ(warned, c.refused) << c.statement;
    }
    drawer->deleteObject();
}

TEST_F(DebugDrawerObjects, ExportsTakeStructArgumentsAndRefuseBeforeInitialisation)
{
    using CreateFn = DebugDrawer* (*)();
    using TypeFn = const EngineTypeInfo* (*)();
    using ToggleFn = void (*)(DebugDrawer*);
    auto create = test::exportedFunction<CreateFn>("fnDebugDrawer_create");
    auto type = test::exportedFunction<TypeFn>("fnDebugDrawer_staticGetType");
    auto toggleFreeze = test::exportedFunction<ToggleFn>("fnDebugDrawer_toggleFreeze");
    ASSERT_TRUE(create && type && toggleFreeze);
    // These are looked up for their presence only, so their signature does not matter.
    for (const char* name : {"fnDebugDrawer_drawLine", "fnDebugDrawer_drawBox", "fnDebugDrawer_setLastTTL",
                             "fnDebugDrawer_setLastZTest", "fnDebugDrawer_toggleDrawing"})
        EXPECT_NE(test::exportedFunction<void*>(name), nullptr) << name;
    EXPECT_EQ(type(), DebugDrawer::staticGetType());

    DebugDrawer* drawer = create();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isProperlyAdded());
    {
        test::LogCapture log;
        toggleFreeze(drawer);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling DebugDrawer::toggleFreeze"));
        // A refused call must not reach the object.
        EXPECT_FALSE(drawer->isFreezeTogglePending());
    }
    // A record over 8 bytes arrives as a pointer to it; structs as pointers to their values.
    const test::MethodExport<void(DebugDrawer*, const Point3F*, const Point3F*, const ColorF*)> drawLine(
        "fnDebugDrawer_drawLine");
    ASSERT_TRUE(drawLine);
    const Point3F a(0.0f, 0.0f, 0.0f);
    const Point3F b(1.0f, 2.0f, 3.0f);
    const ColorF red(1.0f, 0.0f, 0.0f, 1.0f);
    // The flag is shared by the whole program, so it is up only for these two calls and put back
    // before anything can end the test.
    EngineAPI::setEngineInitialized(true);
    drawLine(drawer, &a, &b, &red);
    toggleFreeze(drawer);
    EngineAPI::setEngineInitialized(false);
    EXPECT_TRUE(drawer->isFreezeTogglePending());
    // drawLine accepted its arguments, yet drawing is off, so nothing is recorded.
    EXPECT_EQ(drawer->getHead(), nullptr);
    drawer->deleteObject();
}
