// Objects, fields and method calls through the interpreter: the shortcuts it
// takes (ids kept as numbers, fields read and stored in place) must give what
// the plain text path gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "support/logCapture.h"

namespace
{
class CompiledEvalObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::initScriptEngine();
        Con::evaluateText("function CobThing::tag(%this) { return \"tag\" @ %this.val; }"
                          "function cobReturn(%x) { return %x; }"
                          "function cobInt(%x) { return %x | 0; }"
                          "function cobFloat(%x) { return %x + 0; }"
                          "function cobField(%o) { return %o.val; }"
                          "$cobObject = new ScriptObject() { class = CobThing; val = 7; };");
        mId = Con::getVariableText("$cobObject");
    }
    void TearDown() override
    {
        Con::evaluateText("$cobObject.delete();");
        Con::shutdownScriptEngine();
    }

    static std::string eval(const std::string& text)
    {
        ScriptValueRef result = Con::evaluateText(text.c_str());
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    std::string mId;
};
} // namespace

TEST_F(CompiledEvalObjects, CallResultsStoredInVariablesReadAsTheirTexts)
{
    // "%v = f();" may keep a returned number; "%v = f() @ "";" always keeps
    // the text. Every reading of the variable must agree.
    const std::string texts[] = {mId,          "0",          "5",          "007",         "00",  "-3",
                                 "2147483647", "2147483648", "4294967295", "99999999999", "1.5", "1e+07",
                                 "",           "abc",        "12abc",      " 5",          "5 ",  "-0"};
    const char* calls[] = {"cobReturn($cobText)", "cobInt($cobText)", "cobFloat($cobText)",
                           "cobField($cobHolder)", "getWord($cobText, 0)"};
    const char* probes[] = {
        "%v @ \"|\"", "%v * 1.5 + (%v | 0)", "%v ? \"t\" : \"f\"", "%v $= \"5\"", "%v.val", "%v.tag()", "-%v",
        "!%v"};
    test::LogCapture log;
    for (const std::string& text : texts)
    {
        Con::setVariable("$cobText", text.c_str());
        Con::evaluateText("$cobHolder = new ScriptObject() { val = $cobText; };");
        for (const char* call : calls)
        {
            for (const char* probe : probes)
            {
                for (const char* variable : {"%v", "$cobV"})
                {
                    std::string probed = probe;
                    for (std::size_t at = probed.find("%v"); at != std::string::npos;
                         at = probed.find("%v", at + 1))
                        probed.replace(at, 2, variable);
                    const std::string kept =
                        eval(std::string(variable) + " = " + call + "; return " + probed + ";");
                    const std::string plain =
                        eval(std::string(variable) + " = " + call + " @ \"\"; return " + probed + ";");
                    EXPECT_EQ(kept, plain) << "[" << text << "] " << call << " " << probed;
                }
            }
        }
        Con::evaluateText("$cobHolder.delete();");
    }
}

TEST_F(CompiledEvalObjects, StoredIdsStayNumbersAndStoresStillRefuseConstants)
{
    // The returned id is kept as the number it spells.
    Con::evaluateText("$cobKept = cobReturn($cobObject);");
    VariableEntry* kept = scriptEvalState().getGlobals().find(StringTable::get().insert("$cobKept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mValue.getKind(), ScriptValue::KindInt);
    EXPECT_EQ(std::string(kept->mValue.getText()), mId);
    EXPECT_EQ(eval("return $cobKept.tag();"), "tag7");

    // A constant refuses the number as it refuses the text.
    scriptEvalState().getGlobals().setConstant(kept, true);
    test::LogCapture log;
    Con::evaluateText("$cobKept = cobReturn(12);");
    EXPECT_TRUE(log.contains("Cannot assign value to constant '$cobKept'."));
    EXPECT_EQ(std::string(Con::getVariableText("$cobKept")), mId);
    scriptEvalState().getGlobals().setConstant(kept, false);
}

TEST_F(CompiledEvalObjects, IdsHeldAsNumbersOfDeletedObjectsFindNothing)
{
    Con::evaluateText("function cobMake() { return new ScriptObject() { class = CobThing; val = 3; }; }");
    test::LogCapture log;
    const std::string id =
        eval("%o = cobMake(); %t = %o.tag(); %o.delete(); $cobHeld = %o; return %t @ \"|\" @ "
             "%o.val @ \"|\" @ %o.tag() @ \"|\" @ %o;");
    const std::string held = Con::getVariableText("$cobHeld");
    EXPECT_EQ(id, "tag3|||" + held);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "<input> (1): Unable to find object: '" + held +
                                                           "' attempting to call function 'tag'"))
        << "the call warns as it did for the text";
}

namespace
{
std::int32_t gCobChanges = 0;
void countCobChange()
{
    ++gCobChanges;
}

/// The kinds of variable a store may meet, while it lives: $cobTypedInt and
/// $cobTypedFloat over typedInt and typedFloat, and $cobWatched, whose
/// changes gCobChanges counts.
struct TypedAndWatched
{
    std::int32_t typedInt = 0;
    float typedFloat = 0.0f;
    TypedAndWatched()
    {
        EXPECT_NE(Con::addVariable("$cobTypedInt", TypeS32, &typedInt), nullptr);
        EXPECT_NE(Con::addVariable("$cobTypedFloat", TypeF32, &typedFloat), nullptr);
        Con::evaluateText("$cobWatched = 0;");
        Con::addVariableNotify("$cobWatched", VariableNotify(countCobChange));
    }
    ~TypedAndWatched()
    {
        Con::removeVariableNotify("$cobWatched", VariableNotify(countCobChange));
        EXPECT_TRUE(Con::removeVariable("$cobTypedInt"));
        EXPECT_TRUE(Con::removeVariable("$cobTypedFloat"));
    }
    TypedAndWatched(const TypedAndWatched&) = delete;
    TypedAndWatched& operator=(const TypedAndWatched&) = delete;
};
} // namespace

TEST_F(CompiledEvalObjects, CallResultsStoredIntoEveryKindOfVariable)
{
    // "%v = f();" stores a returned number without printing it; typed
    // variables, listened-to variables, locals and chained stores must end
    // exactly as with the text ("f() @ """), listeners told once a store.
    TypedAndWatched kinds;
    const std::int32_t& typedInt = kinds.typedInt;
    const float& typedFloat = kinds.typedFloat;

    const char* calls[] = {"cobReturn($cobObject)", "cobInt(\"12\")",     "cobInt(\"-4\")",
                           "cobFloat(\"3\")",       "cobFloat(\"1.5\")",  "cobFloat(\"-0\")",
                           "cobField($cobObject)",  "cobReturn(\"007\")", "cobReturn(\"\")"};
    const char* readBack = " @ \"|\" @ (%v + 1) @ \"|\" @ (%v | 0)";
    const auto fill = [](std::string text, const char* variable)
    {
        for (std::size_t at = text.find("%v"); at != std::string::npos; at = text.find("%v", at + 1))
            text.replace(at, 2, variable);
        return text;
    };
    for (const char* call : calls)
    {
        for (const char* target : {"$cobPlain", "$cobTypedInt", "$cobTypedFloat", "$cobWatched", "%v"})
        {
            std::string results[2];
            std::int32_t changes[2];
            for (int plain = 0; plain < 2; ++plain)
            {
                const std::string value = std::string(call) + (plain ? " @ \"\"" : "");
                gCobChanges = 0;
                // Inside a function the local has a slot; at top level it is found by name.
                const std::string store = fill("%v = " + value + "; return %v" + readBack + ";", target);
                results[plain] = eval(store) + "/";
                results[plain] += eval("function cobStore() { " + store + " } return cobStore();");
                results[plain] += "/" + std::to_string(typedInt) + "/" + std::to_string(typedFloat);
                changes[plain] = gCobChanges;
            }
            EXPECT_EQ(results[0], results[1]) << call << " into " << target;
            EXPECT_EQ(changes[0], changes[1]) << call << " into " << target;
        }
        // A chained store takes the text on to the next store.
        const std::string chained =
            "$cobA = $cobB = " + std::string(call) + "; return $cobA @ \"|\" @ $cobB;";
        EXPECT_EQ(eval(chained),
                  eval("$cobB = " + std::string(call) + " @ \"\"; return $cobB @ \"|\" @ $cobB;"))
            << call;
    }
    EXPECT_EQ(eval("$cobWatched = cobInt(\"12\"); return $cobWatched;"), "12");
    EXPECT_EQ(eval("$cobTypedFloat = cobFloat(\"1.5\"); return $cobTypedFloat;"), "1.5");
}

TEST_F(CompiledEvalObjects, NumbersCopiedIntoEveryKindOfVariable)
{
    // "%t = %s;" of a variable holding a number copies the number with its
    // readings: typed, listened-to, constant, local and element targets must
    // end as with the text copied ("%t = %s @ "";"), listeners told once a
    // copy and constants refusing both.
    TypedAndWatched kinds;
    Con::evaluateText("$cobCopyFixed = \"fixed\";");
    VariableEntry* fixed = scriptEvalState().getGlobals().find(StringTable::get().insert("$cobCopyFixed"));
    ASSERT_NE(fixed, nullptr);
    scriptEvalState().getGlobals().setConstant(fixed, true);

    const char* sources[] = {"7", "-4", "2.5", "1 / 3", "16777217", "-0", "4000000000", "cobReturn($cobObject)"};
    for (const char* source : sources)
        for (const char* target : {"$cobCopyPlain", "$cobTypedInt", "$cobTypedFloat", "$cobWatched", "$cobCopyFixed",
                                   "%t", "$cobCopyArr[2]", "%u[%s]"})
        {
            std::string results[2];
            std::int32_t changes[2];
            for (int plain = 0; plain < 2; ++plain)
            {
                const std::string t = target;
                const std::string store = "%s = " + std::string(source) + "; " + t + " = %s" +
                                          (plain ? " @ \"\"" : "") + "; return " + t + " @ \"|\" @ (" + t +
                                          " + 1) @ \"|\" @ (" + t + " | 0);";
                gCobChanges = 0;
                test::LogCapture log;
                results[plain] = eval(store) + "/";
                results[plain] += eval("function cobCopy() { " + store + " } return cobCopy();");
                results[plain] += "/" + std::to_string(kinds.typedInt) + "/" + std::to_string(kinds.typedFloat);
                results[plain] += log.contains("Cannot assign value to constant '$cobCopyFixed'.") ? "/refused" : "";
                changes[plain] = gCobChanges;
            }
            EXPECT_EQ(results[0], results[1]) << source << " into " << target;
            EXPECT_EQ(changes[0], changes[1]) << source << " into " << target;
        }
    EXPECT_EQ(eval("%s = 2.5; $cobTypedInt = %s; $cobTypedFloat = %s; return $cobTypedInt SPC $cobTypedFloat;"),
              "2 2.5");
    scriptEvalState().getGlobals().setConstant(fixed, false);
}

TEST_F(CompiledEvalObjects, AppendsToAVariableEndAsTheJoinedTextStored)
{
    // "%v = %v @ x @ y;" appends in the variable's own text;
    // "%v = "" @ %v @ x @ y;" joins on the string stack and stores the joined text. Every kind of
    // variable, start value and right side must end the same, listeners
    // told once a store and constants refusing both.
    static std::int32_t typedInt = 0;
    static const char* typedText = "";
    ASSERT_NE(Con::addVariable("$cobAppendInt", TypeS32, &typedInt), nullptr);
    ASSERT_NE(Con::addVariable("$cobAppendText", TypeString, &typedText), nullptr);
    Con::evaluateText("$cobAppendWatched = 0;");
    Con::addVariableNotify("$cobAppendWatched", VariableNotify(countCobChange));
    Con::evaluateText("$cobAppendFixed = \"fixed\";");
    VariableEntry* fixed = scriptEvalState().getGlobals().find(StringTable::get().insert("$cobAppendFixed"));
    ASSERT_NE(fixed, nullptr);
    scriptEvalState().getGlobals().setConstant(fixed, true);

    const char* starts[] = {
        "\"\"", "\"ab\"", "7", "1.5", "$cobObject", "cobReturn(\"4\")", "strrepeat(\"x\", 300)"};
    const char* joins[] = {" @ ", " SPC ", " TAB ", " NL "};
    const char* rights[] = {"\"q\"", "\"\"", "%w", "%n", "%v", "%missing", "$cobObject"};
    // More texts joined after the first; the variable itself among them
    // after it has grown.
    const char* tails[] = {"", " @ \"-\" @ %n", " SPC %v", " TAB %w @ $cobObject NL \"e\""};
    const char* readBack = " return %v @ \"|\" @ strlen(%v) @ \"|\" @ (%v + 1) @ \"|\" @ (%v | 0);";
    const auto fill = [](std::string text, const char* variable)
    {
        for (std::size_t at = text.find("%v"); at != std::string::npos; at = text.find("%v", at + 1))
            text.replace(at, 2, variable);
        return text;
    };
    test::LogCapture log;
    for (const char* target :
         {"%v", "$cobAppendPlain", "$cobAppendInt", "$cobAppendText", "$cobAppendWatched", "$cobAppendFixed"})
    {
        for (const char* start : starts)
        {
            for (const char* join : joins)
            {
                for (const char* right : rights)
                    for (const char* tail : tails)
                    {
                        std::string results[2];
                        std::int32_t changes[2];
                        for (int plain = 0; plain < 2; ++plain)
                        {
                            const std::string append = std::string("%v = ") + (plain ? "\"\" @ " : "") +
                                                       "%v" + join + right + tail + ";";
                            // Three turns: the text grows past what the cell
                            // had room for, and a long text past the length
                            // its buffer notes.
                            const std::string body =
                                fill("%w = \"wide\"; %n = 12; %v = " + std::string(start) + ";" + append +
                                         append + append + readBack,
                                     target);
                            gCobChanges = 0;
                            // Inside a function the local has a slot; at top level it is found by name.
                            results[plain] = eval(body) + "/";
                            results[plain] +=
                                eval("function cobAppend() { " + body + " } return cobAppend();");
                            results[plain] += "/" + std::to_string(typedInt) + "/" + typedText;
                            changes[plain] = gCobChanges;
                        }
                        EXPECT_EQ(results[0], results[1])
                            << target << " = " << start << join << right << tail;
                        EXPECT_EQ(changes[0], changes[1])
                            << target << " = " << start << join << right << tail;
                    }
            }
        }
    }
    EXPECT_EQ(eval("$cobAppendWatched = \"a\"; $cobAppendWatched = $cobAppendWatched @ \"b\"; "
                   "return $cobAppendWatched;"),
              "ab");
    EXPECT_EQ(eval("return $cobAppendFixed;"), "fixed");
    EXPECT_TRUE(log.contains("Cannot assign value to constant '$cobAppendFixed'."));

    scriptEvalState().getGlobals().setConstant(fixed, false);
    Con::removeVariableNotify("$cobAppendWatched", VariableNotify(countCobChange));
    EXPECT_TRUE(Con::removeVariable("$cobAppendInt"));
    EXPECT_TRUE(Con::removeVariable("$cobAppendText"));
}
