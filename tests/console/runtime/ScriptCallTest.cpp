// Script calls seen from outside the running code: natives reading the
// caller's locals by name, frames closing cleanly whatever looked them up.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"

namespace
{
class ScriptCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::initScriptEngine();
        Con::addCommand(nullptr, "sctLocal", readLocal, "(name)", 2, 2);
        Con::addCommand(nullptr, "sctSetLocal", writeLocal, "(name, value)", 3, 3);
    }
    void TearDown() override { Con::shutdownScriptEngine(); }

    static std::string eval(const char* text)
    {
        ScriptValueRef result = Con::evaluateText(text);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

private:
    // The innermost frame's variable of that name: the calling function's.
    static const char* readLocal(SimObject*, std::int32_t, ScriptValueRef* argv)
    {
        return Con::getLocalVariable(argv[1].getText());
    }
    static void writeLocal(SimObject*, std::int32_t, ScriptValueRef* argv)
    {
        Con::setLocalVariable(argv[1].getText(), argv[2].getText());
    }
};
} // namespace

TEST_F(ScriptCall, NativesReadAndWriteTheCallersLocals)
{
    Con::evaluateText(
        "function sctParams(%a, %b) { return sctLocal(\"a\") @ \"/\" @ sctLocal(\"%b\") @ \"/\" @ %a; }"
        "function sctWrites(%a) { sctSetLocal(\"a\", \"changed\"); sctSetLocal(\"made\", 5); return %a SPC %made; }"
        "function SctThing::who(%this) { return sctLocal(\"this\") $= %this; }"
        "function sctNested(%a) { return sctParams(%a @ \"i\", 2) SPC sctLocal(\"a\"); }"
        "function sctAfter(%a) { %x = sctParams(1, 2); return sctLocal(\"a\") SPC sctLocal(\"b\"); }"
        "function sctMade(%a) { %l = %a @ \"L\"; %m = sctLocal(\"l\"); sctSetLocal(\"l\", 3); return %m SPC %l; }");
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"return sctParams(1, \"t\");", "1/t/1"},
        {"return sctParams(2.5);", "2.5//2.5"},
        {"return sctWrites(1);", "changed 5"},
        {"return sctWrites();", "changed 5"},
        {"%o = new ScriptObject() { class = SctThing; }; %r = %o.who(); %o.delete(); return %r;", "1"},
        {"return sctNested(\"o\");", "oi/2/oi o"},
        // The frame at the depth sctParams used belongs to a new call now.
        {"return sctAfter(\"z\");", "z "},
        // Locals the body made are found by name and changed in place.
        {"return sctMade(\"q\");", "qL 3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
        // Twice: the second run reuses frames the first one looked up by name.
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    }
    EXPECT_EQ(scriptEvalState().getStackDepth(), 0u);
}

TEST_F(ScriptCall, FramesCloseToNothingAfterEveryShapeOfCall)
{
    Con::evaluateText("function sctDeep(%n) { if (%n > 0) { eval(\"%k = %n;\"); return sctDeep(%n - 1) + %k; }"
                      "                       return 0; }"
                      "function sctFlat(%p, %q) { return %p + %q; }");
    EXPECT_EQ(eval("return sctDeep(6) SPC sctFlat(1, 2) SPC sctDeep(2) SPC sctFlat(3);"), "21 3 3 3");
    EXPECT_EQ(scriptEvalState().getStackDepth(), 0u);
    // A frame the deep call looked up by name, reused by a call that does not,
    // holds only the new call's parameters.
    Con::evaluateText("function sctSees(%p) { return sctLocal(\"k\") @ \"|\" @ sctLocal(\"n\") @ \"|\" @ %p; }"
                      "function sctDeepThenSees() { sctDeep(1); return sctSees(4); }");
    EXPECT_EQ(eval("return sctDeepThenSees();"), "||4");
}
