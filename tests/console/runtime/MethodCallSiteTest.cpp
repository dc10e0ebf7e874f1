// A method call remembers, at its call site, the object a text named and
// passes locals on as arguments without a dispatch per word: every change a
// loop makes between two calls (a redefined method, a deleted, recreated or
// renamed object, a relinked class, a redefined parent) shows in the very
// next call, and arguments read in the callee as the words would pass them.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/decodedFunction.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The methods the loops call; each test's names start with "Mcs".
constexpr const char* kMethods = "function McsA::mcsWhich(%this) { return \"a\"; }"
                                 "function McsB::mcsWhich(%this) { return \"b\"; }"
                                 "function McsA::mcsTag(%this) { return %this.mcsTag; }"
                                 "function McsA::mcsSelf(%this) { return %this; }"
                                 "function McsA::mcsEcho(%this, %a) { return %a @ \"/\" @ (%a + 0); }"
                                 "function McsA::mcsUp(%this) { return \"up\"; }"
                                 "function McsC::mcsUp(%this) { return \"c\" @ Parent::mcsUp(%this); }";

class MethodCallSite : public ::testing::Test
{
protected:
    void SetUp() override { Con::evaluateText(kMethods); }
    void TearDown() override { DecodedFunctionCache::setEnabled(true); }

    /// The script's result and log lines, with decoded functions on and off.
    static std::string run(const std::string& script, bool decoding)
    {
        DecodedFunctionCache::setEnabled(decoding);
        std::string out;
        {
            test::LogCapture log;
            ScriptValueRef result = Con::evaluateText(script.c_str());
            out = result.isNull() ? std::string("<null>") : std::string(result.getText());
            for (const test::LoggedLine& line : log.lines())
                out += "\n" + line.text;
        }
        DecodedFunctionCache::setEnabled(true);
        return out;
    }

    test::SimKernel mKernel;
    test::ScriptEngine mEngine;
};

struct Case
{
    const char* name;
    const char* script; ///< defines mcsRun and calls it
    const char* expected;
};
} // namespace

TEST_F(MethodCallSite, ChangesBetweenCallsShowInTheNextCall)
{
    const Case cases[] = {
        {"method redefined in the loop",
         "function mcsRun1() { %o = new SimObject() { class = \"McsA\"; }; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsWhich();"
         "    if (%i == 1) eval(\"function McsA::mcsWhich(%this) { return \\\"z\\\"; }\"); }"
         "  %o.delete(); return %r; } return mcsRun1();",
         "aazz"},
        {"object named by text deleted and made again under the name",
         "function mcsRun2() { new SimObject(McsNamed2) { class = \"McsA\"; mcsTag = 1; }; %o = "
         "\"McsNamed2\";"
         "  %r = \"\"; for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsTag();"
         "    if (%i == 1) { McsNamed2.delete(); new SimObject(McsNamed2) { class = \"McsA\"; mcsTag = 2; }; "
         "} }"
         "  McsNamed2.delete(); return %r; } return mcsRun2();",
         "1122"},
        {"object named by text deleted for good",
         "function mcsRun3() { new SimObject(McsNamed3) { class = \"McsA\"; mcsTag = 4; }; %o = "
         "\"McsNamed3\";"
         "  %r = \"\"; for (%i = 0; %i < 3; %i++) { %r = %r @ %o.mcsTag() @ \",\";"
         "    if (%i == 0) McsNamed3.delete(); } return %r; } return mcsRun3();",
         "4,,,\n"
         "<input> (1): Unable to find object: 'McsNamed3' attempting to call function 'mcsTag'\n"
         "<input> (1): Unable to find object: 'McsNamed3' attempting to call function 'mcsTag'"},
        {"object renamed, another given its name",
         "function mcsRun4() { %a = new SimObject(McsNamed4) { class = \"McsA\"; mcsTag = 1; };"
         "  %b = new SimObject() { class = \"McsA\"; mcsTag = 2; }; %o = \"McsNamed4\"; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsTag();"
         "    if (%i == 1) { %a.setName(\"McsOther4\"); %b.setName(\"McsNamed4\"); } }"
         "  %a.delete(); %b.delete(); return %r; } return mcsRun4();",
         "1122"},
        {"class link changed in the loop",
         "function mcsRun5() { %o = new SimObject() { class = \"McsA\"; }; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsWhich(); if (%i == 1) %o.class = \"McsB\"; }"
         "  %o.delete(); return %r; } return mcsRun5();",
         "aabb"},
        {"Parent:: callee redefined in the loop",
         "function mcsRun6() { %o = new SimObject() { class = \"McsC\"; superClass = \"McsA\"; }; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsUp() @ \",\";"
         "    if (%i == 1) eval(\"function McsA::mcsUp(%this) { return \\\"down\\\"; }\"); }"
         "  %o.delete(); return %r; } return mcsRun6();",
         "cup,cup,cdown,cdown,"},
        {"a method of its own defined under the parent's",
         "function mcsRun7() { %o = new SimObject() { class = \"McsD@\"; superClass = \"McsA\"; }; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %r = %r @ %o.mcsWhich();"
         "    if (%i == 1) eval(\"function McsD@::mcsWhich(%this) { return \\\"c\\\"; }\"); }"
         "  %o.delete(); return %r; } return mcsRun7();",
         "aacc"},
    };
    for (const Case& c : cases)
        for (const bool decoding : {true, false})
        {
            // Each script is made anew: its functions and methods start as
            // written, and a class a script gives methods (McsD@) is its own.
            Con::evaluateText(kMethods);
            std::string script = c.script;
            for (std::size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at))
                if (at > 0 && script[at - 1] == 'D')
                    script.replace(at, 1, decoding ? "Dec" : "Wrd");
                else
                    ++at;
            EXPECT_EQ(run(script, decoding), c.expected) << c.name << (decoding ? " (decoded)" : "");
        }
}

TEST_F(MethodCallSite, LocalsPassedAsArgumentsReadAsTheirTexts)
{
    // Each local as a method's argument, then as the object of a chained
    // call: its text and its number in the callee.
    const Case cases[] = {
        {"int", "%x = 7;", "7/7"},
        {"whole float", "%x = 3.0;", "3/3"},
        {"fraction", "%x = 2.5;", "2.5/2.5"},
        {"negative zero", "%x = -0.0;", "-0/0"},
        {"large float", "%x = 16777217.0;", "1.67772e+07/1.67772e+07"},
        {"float past the int range", "%x = 3e9;", "3e+09/3e+09"},
        {"negative int", "%x = -5;", "-5/-5"},
        {"text of digits", "%x = \"12abc\";", "12abc/12"},
        {"text", "%x = \"abc\";", "abc/0"},
        {"empty text", "%x = \"\";", "/0"},
        {"text of a float", "%x = \"1e3\";", "1e3/1000"},
        {"never assigned", "", "/0"},
    };
    for (const Case& c : cases)
    {
        const std::string script =
            std::string("function mcsArgs() { %o = new SimObject() { class = \"McsA\"; }; ") + c.script +
            " %r = %o.mcsEcho(%x) @ \"|\" @ %o.mcsEcho(%x) @ \"|\" @ strlen(%x);"
            " %o.delete(); return %r; } return mcsArgs();";
        const std::string text = std::string(c.expected).substr(0, std::string(c.expected).find('/'));
        const std::string expected =
            std::string(c.expected) + "|" + c.expected + "|" + std::to_string(text.size());
        for (const bool decoding : {true, false})
            EXPECT_EQ(run(script, decoding), expected) << c.name << (decoding ? " (decoded)" : "");
    }
}

TEST_F(MethodCallSite, ChainedCallsOnObjectsNamedEveryWay)
{
    const std::string script =
        "function mcsChain() { %o = new SimObject(McsChained) { class = \"McsA\"; mcsTag = 9; };"
        "  %byId = %o.getId(); %byText = %o.getId() @ \"\"; %byName = \"McsChained\"; %r = \"\";"
        "  for (%i = 0; %i < 2; %i++) %r = %r @ %byId.mcsSelf().mcsTag() @ %byText.mcsSelf().mcsTag() @"
        "    %byName.mcsSelf().mcsTag() @ (%byText.mcsSelf() $= %byText) @ (%byName.mcsSelf() $= "
        "\"McsChained\");"
        "  %o.delete(); return %r; } return mcsChain();";
    for (const bool decoding : {true, false})
        EXPECT_EQ(run(script, decoding), "99911"
                                         "99911")
            << (decoding ? "decoded" : "words");
}
