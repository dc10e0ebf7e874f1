/*
 * Calls the canvas's exported engine functions by name, as a host outside the script engine would,
 * and checks script variables that refer to a canvas. One test walks the exports from lookup,
 * through refusal while the engine flag is off, to normal answers once it is on. Two more bind C++
 * variables to script names and watch what assignment and reading do to them. The last kind starts
 * a second process to show that the instance lock holds between processes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectRef.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformInstance.h"
#include "support/exportedFunction.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
// Runs on a null graphics device, as nothing here looks at drawing. The engine-initialized flag is
// left alone, so a test sees the exports in their refusing state until it sets the flag.
class GuiCanvasExportsTest : public ::testing::Test
{
protected:
    // Constructed first: the canvases find only the null adapter.
    test::HeadlessAdapters mAdapters;

    GuiCanvasExportsTest()
    {
        Con::initScriptEngine();
        Sim::init();
        GFXInit::createNullDevice();
        (void)Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                                "new GuiControlProfile(GuiTooltipProfile);");
    }
    ~GuiCanvasExportsTest() override
    {
        // The flag is shared by the whole process; left on, it would make the refusal checks of a
        // later test fail.
        EngineAPI::setEngineInitialized(false);
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
};
} // namespace

TEST_F(GuiCanvasExportsTest, ExportsTakeTheCanvasFirstAndRefuseBeforeTheEngineRuns)
{
    // A method export takes the canvas as its first argument, while a function export has no
    // object. Each wrapper tests false when the name is not exported, which is why the assertion
    // below comes before any call.
    const test::FunctionExport<GuiCanvas*()> create("fnGuiCanvas_create");
    const test::MethodExport<std::int32_t(GuiCanvas*)> getContent("fnGuiCanvas_getContent");
    const test::MethodExport<void(GuiCanvas*, GuiControl*)> setContent("fnGuiCanvas_setContent");
    const test::MethodExport<Point2I(GuiCanvas*)> getExtent("fnGuiCanvas_getExtent");
    const test::MethodExport<const char16_t*(GuiCanvas*)> getVideoMode("fnGuiCanvas_getVideoMode");
    const test::MethodExport<Point2I(GuiCanvas*, const Point2I*)> clientToScreen(
        "fnGuiCanvas_clientToScreen");
    const test::MethodExport<std::int32_t(GuiCanvas*)> getMouseControl("fnGuiCanvas_getMouseControl");
    const test::FunctionExport<bool(const char16_t*)> exclude("fnexcludeOtherInstance");
    ASSERT_TRUE(create && getContent && setContent && getExtent && getVideoMode && clientToScreen &&
                getMouseControl && exclude);
    // These are looked up but not called, so the void signature stands in for their real ones and
    // must not be used to call them.
    for (const char* name : {"fnGuiCanvas_staticGetType",     "fnGuiCanvas_cursorOn",
                             "fnGuiCanvas_cursorOff",         "fnGuiCanvas_setCursor",
                             "fnGuiCanvas_renderFront",       "fnGuiCanvas_showCursor",
                             "fnGuiCanvas_hideCursor",        "fnGuiCanvas_isCursorOn",
                             "fnGuiCanvas_isCursorShown",     "fnGuiCanvas_reset",
                             "fnGuiCanvas_getCursorPos",      "fnGuiCanvas_getRealCursorPos",
                             "fnGuiCanvas_setWindowTitle",    "fnGuiCanvas_findFirstMatchingMonitor",
                             "fnGuiCanvas_getMonitorCount",   "fnGuiCanvas_getMonitorName",
                             "fnGuiCanvas_getMonitorRect",    "fnGuiCanvas_getModeCount",
                             "fnGuiCanvas_getMode",           "fnGuiCanvas_toggleFullscreen",
                             "fnGuiCanvas_screenToClient",    "fnGuiCanvas_getWindowPosition",
                             "fnGuiCanvas_setWindowPosition", "fnGuiCanvas_setMenuBar"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;

    const test::FunctionExport<const EngineTypeInfo*()> staticGetType("fnGuiCanvas_staticGetType");
    ASSERT_TRUE(staticGetType);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    const std::string typeDoc = staticGetType()->getDocString();
    EXPECT_EQ(typeDoc.rfind("@brief A canvas on which rendering occurs.\n", 0), 0u) << typeDoc;

    GuiCanvas* canvas = create();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->isProperlyAdded());
    {
        // While the flag is off each call logs its own script name and returns a plain zero or
        // false. That 0 differs from the -1 that an initialized engine gives for a canvas without
        // content.
        test::LogCapture log;
        EXPECT_EQ(getContent(canvas), 0);
        EXPECT_FALSE(exclude(u"vorlith-canvas-export"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling GuiCanvas::getContent"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling excludeOtherInstance"));
    }
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(getContent(canvas), -1);
    EXPECT_EQ(getMouseControl(canvas), 0);
    {
        // A null control is refused with an error, and the valid call that follows shows that the
        // canvas still takes content.
        test::LogCapture log;
        setContent(canvas, nullptr);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "GuiCanvas::setContent - Invalid control specified"));
    }
    (void)Con::evaluateText("new GuiControl(cvExportContent);");
    setContent(canvas, dynamic_cast<GuiControl*>(Sim::lookupObject("cvExportContent")));
    EXPECT_EQ(getContent(canvas), static_cast<std::int32_t>(Sim::lookupObject("cvExportContent")->getId()));
    EXPECT_EQ(getExtent(canvas).x, 640);
    EXPECT_EQ(getExtent(canvas).y, 480);
    EXPECT_EQ(test::fromUtf16(getVideoMode(canvas)), "");
    // The point goes in by pointer and the result comes back by value.
    const Point2I point(3, 4);
    EXPECT_EQ(clientToScreen(canvas, &point).y, 4);
    // A null canvas answers the empty result.
    EXPECT_EQ(getContent(nullptr), -1);
    EXPECT_EQ(getExtent(nullptr).x, 0);
    canvas->deleteObject();
}

TEST_F(GuiCanvasExportsTest, ACanvasReferenceResolvesOnFirstUse)
{
    // The script variable writes straight into this local, so it must be removed before the
    // function returns.
    SimObjectRef ref;
    Con::addVariable("$cvCanvasRef", TypeGuiCanvasRef, &ref);
    (void)Con::evaluateText("$cvCanvasRef = \"cvLaterCanvas\";");
    // A name that no object has yet is accepted and simply resolves to null.
    EXPECT_EQ(ref.resolve(), nullptr);
    (void)Con::evaluateText("new GuiControl(cvNotACanvas);");
    (void)Con::evaluateText("$cvCanvasRef = \"cvNotACanvas\";");
    // The object exists but is no canvas, so the variable reads as empty.
    EXPECT_STREQ(Con::getVariableText("$cvCanvasRef"), "");
    (void)Con::evaluateText("$cvCanvasRef = \"cvLaterCanvas\"; new GuiCanvas(cvLaterCanvas);");
    // The name was assigned before the canvas was created in the same script, so the lookup has to
    // happen on reading and not on assignment.
    EXPECT_STREQ(Con::getVariableText("$cvCanvasRef"), "cvLaterCanvas");
    EXPECT_EQ(ref.resolve(), Sim::lookupObject("cvLaterCanvas"));
    Con::removeVariable("$cvCanvasRef");
}

// Uses no fixture, since the lock needs no canvas or device, and so it starts and stops the engine
// itself.
TEST(GuiCanvasGuardProcesses, ASecondProcessIsExcludedUntilTheFirstLetsGo)
{
    Con::initScriptEngine();
    Sim::init();
    // The process id keeps test runs side by side from competing for one lock.
    const std::string name = "vorlith-canvas-guard-" + std::to_string(getpid());
    const std::filesystem::path folder = test::freshFolder("vorlith_canvas_guard");
    // The child tries the same lock, prints the answer in brackets and quits, so its output shows
    // 1 for taken and 0 for refused.
    test::writeFile(folder / "guard.cs",
                    "echo(\"guard [\" @ excludeOtherInstance(\"" + name + "\") @ \"]\");\nquit();\n");
    const auto value = [&name]
    {
        (void)Con::evaluateFormatted("$cvGuard = excludeOtherInstance(\"%s\");", name.c_str());
        return std::string(Con::getVariableText("$cvGuard"));
    };
    // The first call takes the lock. The second is refused although this same process holds it, so
    // asking twice is no harmless repeat.
    EXPECT_EQ(value(), "1");
    EXPECT_EQ(value(), "0");
    test::ProgramRun run = test::runProgram(folder, "guard.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "guard [0]")) << run.output;

    // The child started before this line got 0 and has ended; after the release a new child gets
    // 1, which ties the refusal to this process's lock.
    Platform::releaseInstanceLock();
    run = test::runProgram(folder, "guard.cs");
    EXPECT_TRUE(test::hasLine(run.output, "guard [1]")) << run.output;
    std::filesystem::remove_all(folder);
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST_F(GuiCanvasExportsTest, ACanvasValueReadsAsItsIdAndTakesOneCanvas)
{
    // The variable is bound to a raw pointer on the stack. Script writes change it directly, and
    // it has to be unbound at the end.
    GuiCanvas* value = nullptr;
    Con::addVariable("$cvCanvasValue", ConcreteClassRep<GuiCanvas>::getTypeId(), &value);
    (void)Con::evaluateText("new GuiCanvas(cvNamedCanvas); new GuiControl(cvPlainControl);");
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("cvNamedCanvas"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_STREQ(Con::getVariableText("$cvCanvasValue"), "");
    (void)Con::evaluateText("$cvCanvasValue = \"cvNamedCanvas\";");
    EXPECT_EQ(value, canvas);
    // The id, not the name, although the canvas has one.
    EXPECT_STREQ(Con::getVariableText("$cvCanvasValue"), canvas->getIdString());
    (void)Con::evaluateText("$cvCanvasValue = \"cvPlainControl\";");
    // A control of the wrong type clears the pointer instead of leaving the former canvas in
    // place.
    EXPECT_EQ(value, nullptr);

    // Set back to the canvas so that the refused call below can be seen to change nothing.
    value = canvas;
    ConsoleBaseType* type = ConsoleBaseType::getTypeByName("TypeGuiCanvas");
    ASSERT_NE(type, nullptr);
    // Two values are passed straight to the type, and the call must log an error and keep the old
    // pointer, not take the first name.
    const char* two[] = {"cvNamedCanvas", "cvPlainControl"};
    test::LogCapture log;
    type->setData(&value, 2, two, nullptr, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot set multiple args to a single ConsoleObject*."));
    EXPECT_EQ(value, canvas);
    Con::removeVariable("$cvCanvasValue");
}
