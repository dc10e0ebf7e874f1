// The script engine started again after a shutdown shows a script what the
// first start-up showed: every class's fields and methods, the console
// variables and constants class registrations set, and the fields of an
// object as a script reads and writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/library/consoleDoc.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "console/sim/simObject.h"
#include "support/logCapture.h"

namespace
{
std::int32_t gRestartProbeLimit = 7;
// What the probe's removeField calls answered, one pair per start-up.
std::vector<bool> gRestartProbeRemovals;

// Registers fields, removes one and sets a console variable in its field
// registration, and binds one in its console set-up.
class RestartProbe : public SimObject
{
public:
    using Parent = SimObject;
    static ConcreteClassRep<RestartProbe> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    static void registerFields()
    {
        beginFieldGroup("Probe Group", "The probe's fields.");
        addTypedField("depth", TypeS32, fieldOffset(&RestartProbe::mDepth), "How deep.");
        addTypedField("doomed", TypeS32, fieldOffset(&RestartProbe::mDoomed));
        endFieldGroup("Probe Group");
        gRestartProbeRemovals.push_back(removeField("DOOMED"));
        gRestartProbeRemovals.push_back(removeField("neverThere"));
        Con::setVariableInt("$RestartProbe::registered", 1);
        Parent::registerFields();
    }

    static void consoleInit()
    {
        Con::addVariable("$RestartProbe::limit", TypeS32, &gRestartProbeLimit, "The probe's limit.");
    }

    std::int32_t mDepth = 0;
    std::int32_t mDoomed = 0;
};
ConcreteClassRep<RestartProbe> RestartProbe::sClassRep("RestartProbe", "TypeRestartProbe", &SimObject::sClassRep,
                                                       "Tests", "A class started again and again.");

struct ScriptView
{
    /// dumpConsoleClasses: every namespace with its functions and every
    /// class with its fields, in the listing's order.
    std::vector<std::string> classes;
    /// export("$*"): every global variable as an assignment, sorted (the
    /// table's order is its own).
    std::vector<std::string> variables;
    /// A probe object's fields as a script lists them, and a field written
    /// and read back through script.
    std::string probeFields;
};

std::vector<std::string> loggedBy(const char* script)
{
    test::LogCapture log;
    Con::evaluateText(script);
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        lines.push_back(line.text);
    return lines;
}

// The engine's view from script, taken between one start-up and its shutdown.
ScriptView scriptView()
{
    ScriptView view;
    // The listing carries an unclosed command group over to the next one.
    ConsoleDoc::resetState();
    view.classes = loggedBy("dumpConsoleClasses();");
    ConsoleDoc::resetState();
    view.variables = loggedBy("export(\"$*\");");
    std::sort(view.variables.begin(), view.variables.end());
    test::SimKernel kernel;
    view.probeFields = Con::evaluateText("%o = new RestartProbe();"
                                         "%t = %o.getFieldCount();"
                                         "for (%i = 0; %i < %o.getFieldCount(); %i++)"
                                         "    %t = %t SPC %o.getField(%i);"
                                         "%o.depth = 41 + $RestartProbe::limit;"
                                         "%t = %t SPC \"depth=\" @ %o.depth @ \" method=\" @ %o.isMethod(\"getFieldCount\");"
                                         "%o.delete();"
                                         "return %t;")
                           .getText();
    return view;
}

ScriptView viewOfOneStartUp()
{
    Con::initScriptEngine();
    ScriptView view = scriptView();
    Con::shutdownScriptEngine();
    return view;
}

bool sameView(const ScriptView& a, const ScriptView& b)
{
    return a.classes == b.classes && a.variables == b.variables && a.probeFields == b.probeFields;
}

void expectSameView(const ScriptView& first, const ScriptView& again)
{
    EXPECT_EQ(first.classes, again.classes);
    EXPECT_EQ(first.variables, again.variables);
    EXPECT_EQ(first.probeFields, again.probeFields);
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}
} // namespace

TEST(ClassRegistryRestart, EveryStartUpShowsScriptsTheSameClassesVariablesAndFields)
{
    Con::shutdownScriptEngine();
    gRestartProbeRemovals.clear();
    const ScriptView first = viewOfOneStartUp();
    const ScriptView second = viewOfOneStartUp();
    const ScriptView third = viewOfOneStartUp();
    expectSameView(first, second);
    expectSameView(first, third);

    // The views hold what the registrations made, not merely the same nothing.
    EXPECT_TRUE(hasLine(first.variables, "$RestartProbe::registered = 1;"));
    EXPECT_TRUE(hasLine(first.variables, "$RestartProbe::limit = \"7\";"));
    // Set by a GUI class's field registration, and bound by a scene class's set-up.
    EXPECT_TRUE(hasLine(first.variables, "$DOCKING_CLIENT = 2;"));
    EXPECT_TRUE(hasLine(first.variables, "$SceneObject::isRenderable = \"1\";"));
    EXPECT_NE(first.probeFields.find("12 depth name "), std::string::npos)
        << first.probeFields;
    EXPECT_EQ(first.probeFields.find("doomed"), std::string::npos) << first.probeFields;
    EXPECT_NE(first.probeFields.find("depth=48 method=1"), std::string::npos) << first.probeFields;
    EXPECT_TRUE(std::any_of(first.classes.begin(), first.classes.end(),
                            [](const std::string& line) { return line.find("RestartProbe") != std::string::npos; }));
    EXPECT_GT(first.classes.size(), 1000u);

    // Each start-up's registration heard the same answers from removeField.
    const std::vector<bool> answers = {true, false, true, false, true, false};
    EXPECT_EQ(gRestartProbeRemovals, answers);
}

TEST(ClassRegistryRestart, TheFirstStartUpOfAProcessAndTheNextShowTheSame)
{
    // A fresh process: its first start-up makes every class's fields anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Con::shutdownScriptEngine();
            const ScriptView first = viewOfOneStartUp();
            const ScriptView again = viewOfOneStartUp();
            const bool same = sameView(first, again) && first.classes.size() > 1000;
            if (!same)
                std::fprintf(stderr, "the second start-up differs from the first\n");
            std::fflush(nullptr);
            std::_Exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
