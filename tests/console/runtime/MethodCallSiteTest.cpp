// A method call remembers, at its call site, the object a text named and
// passes locals on as arguments without a dispatch per word: every change a
// loop makes between two calls (a redefined method, a deleted, recreated or
// renamed object, a relinked class, a redefined parent) shows in the very
// next call, and arguments read in the callee as the words would pass them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/decodedFunction.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The methods the loops call; each test's names start with "Mcs".
constexpr const char* kMcsMethods = "function McsA::mcsWhich(%this) { return \"a\"; }"
                                 "function McsB::mcsWhich(%this) { return \"b\"; }"
                                 "function McsA::mcsTag(%this) { return %this.mcsTag; }"
                                 "function McsA::mcsSelf(%this) { return %this; }"
                                 "function McsA::mcsEcho(%this, %a) { return %a @ \"/\" @ (%a + 0); }"
                                 "function McsA::mcsUp(%this) { return \"up\"; }"
                                 "function McsC::mcsUp(%this) { return \"c\" @ Parent::mcsUp(%this); }";

// Methods of numbers and fields, which run decoded; a call of locals such as
// "%v = %o.mcsStep(%v);" hands them the locals' readings directly.
constexpr const char* kDecodedMethods =
    "function McsE::mcsStep(%this, %x) { return %x + 1; }"
    "function McsE::mcsHalf(%this, %x) { return %x / 2; }"
    "function McsE::mcsFlip(%this) { %this.mcsState = !%this.mcsState; return %this; }"
    "function McsE::mcsState(%this) { return %this.mcsState; }"
    "function McsE::mcsSum(%this, %a, %b, %c) { return %a * 100 + %b * 10 + %c; }"
    "function McsF::mcsStep(%this, %x) { return %x + 100; }";

// One script and what it must give. Many of the scripts call a method at the same place in a loop
// and change the object, its class or the method between two passes, so that what the call site
// remembers goes out of date. The fixture's run() evaluates a script with the decoded function
// cache off or on and joins the returned text with the log; expectSameBothWays() does both and
// compares them. A running total such as %v carries one wrong call into the numbers after it.
struct CallSiteCase
{
    const char* name;
    // In the test of argument texts this is only the assignment to %x, which the test wraps in a
    // function.
    const char* script; ///< defines mcsRun and calls it
    // The returned text comes first, then each log line after a line break. The test of argument
    // texts builds its full expectation from this value.
    const char* expected;
};

class MethodCallSite : public ::testing::Test
{
protected:
    // The kernel and engine members are constructed before this runs, so scripts can already be
    // evaluated here.
    void SetUp() override { Con::evaluateText(kMcsMethods); }
    // The switch is static, so a value left behind would carry over to other tests in the same
    // program.
    void TearDown() override { DecodedFunctionCache::setEnabled(true); }

    /// The script's result and log lines, with decoded functions on and off.
    static std::string run(const std::string& script, bool decoding)
    {
        // Set before the text is evaluated, so that its calls run in the chosen way from the first
        // one on.
        DecodedFunctionCache::setEnabled(decoding);
        std::string out;
        {
            test::LogCapture log;
            ScriptValueRef result = Con::evaluateText(script.c_str());
            // A null result becomes "<null>", which keeps it apart from an empty return value.
            out = result.isNull() ? std::string("<null>") : std::string(result.getText());
            // The break goes before each line, so a run that logs nothing gives the bare result,
            // and "4,,," with two warnings makes three lines.
            for (const test::LoggedLine& line : log.lines())
                out += "\n" + line.text;
        }
        // Back on before the fixture evaluates anything else.
        DecodedFunctionCache::setEnabled(true);
        return out;
    }

    /// Runs each case word by word, then decoded, the methods of numbers as
    /// written at the start of every run: both give what the case expects.
    template <std::size_t N>
    static void expectSameBothWays(const CallSiteCase (&cases)[N])
    {
        for (const CallSiteCase& c : cases)
        {
            std::string byWords;
            // Off comes first, so byWords is filled by the time the decoded run is compared with
            // it.
            for (const bool decoding : {false, true})
            {
                // Cases change these methods: the one that redefines mcsStep leaves it adding 10,
                // and without this line the second run would start from that version.
                Con::evaluateText(kDecodedMethods);
                const std::string out = run(c.script, decoding);
                // One case ends at the top level with McsNamedD9 still alive. The object is
                // deleted after run() has gathered its output, so the next run can create one of
                // that name and the deletion adds nothing to the text compared.
                Con::evaluateText("if (isObject(McsNamedD9)) McsNamedD9.delete();");
                EXPECT_EQ(out, c.expected) << c.name << (decoding ? " (decoded)" : "");
                if (!decoding)
                    byWords = out;
                else
                    EXPECT_EQ(out, byWords) << c.name;
            }
        }
    }

    // The order of these two matters: members are constructed from top to bottom and destroyed in
    // reverse, so the kernel is there before the engine starts and stays until the engine has
    // gone.
    test::SimKernel mKernel;
    test::ScriptEngine mEngine;
};

} // namespace

TEST_F(MethodCallSite, ChangesBetweenCallsShowInTheNextCall)
{
    // With the change made at %i == 1, two calls must show the old state and two the new: aazz,
    // 1122, aabb. The third script deletes at %i == 0, so one call gives 4 and the other two give
    // an empty text and a warning each. In the Parent:: case McsC::mcsUp itself stays the same and
    // only what it calls changes, from cup to cdown. In the last case McsD@ has no mcsWhich at
    // first, so calls reach McsA's until the class's own definition hides it.
    const CallSiteCase cases[] = {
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
    for (const CallSiteCase& c : cases)
        for (const bool decoding : {true, false})
        {
            // Each script is made anew: its functions and methods start as
            // written, and a class a script gives methods (McsD@) is its own.
            Con::evaluateText(kMcsMethods);
            std::string script = c.script;
            // Only an @ right after a D is a placeholder: McsD@ becomes McsDDec or McsDWrd. Any
            // other @ is the script's joining operator and must be stepped over, or find() would
            // return the same position for ever. The replacements contain no @, so the search can
            // go on from the same place. Under one shared name the second run would find the
            // method defined by the first and start with c instead of a.
            for (std::size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at))
                if (at > 0 && script[at - 1] == 'D')
                    script.replace(at, 1, decoding ? "Dec" : "Wrd");
                else
                    ++at;
            EXPECT_EQ(run(script, decoding), c.expected) << c.name << (decoding ? " (decoded)" : "");
        }
}

// mcsEcho gives its argument as text, a slash, and the argument plus 0. For "12abc" that is
// 12abc/12. For -0.0 it is -0/0, since adding 0 loses the sign, and for a local that was never
// assigned it is /0.
TEST_F(MethodCallSite, LocalsPassedAsArgumentsReadAsTheirTexts)
{
    // Each local as a method's argument, then as the object of a chained
    // call: its text and its number in the callee.
    const CallSiteCase cases[] = {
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
    for (const CallSiteCase& c : cases)
    {
        // Each script defines mcsArgs again with the case's assignment placed before the calls; an
        // empty one leaves %x unset. Both calls and strlen() then read the same local, so a call
        // that changed it while passing it on would show in the later parts.
        const std::string script =
            std::string("function mcsArgs() { %o = new SimObject() { class = \"McsA\"; }; ") + c.script +
            " %r = %o.mcsEcho(%x) @ \"|\" @ %o.mcsEcho(%x) @ \"|\" @ strlen(%x);"
            " %o.delete(); return %r; } return mcsArgs();";
        // The part before the slash is the argument's text, whose length strlen(%x) must return.
        // 12abc has 5 characters, so the whole expectation is 12abc/12|12abc/12|5; for "/0" the
        // text is empty and the length 0.
        const std::string text = std::string(c.expected).substr(0, std::string(c.expected).find('/'));
        const std::string expected =
            std::string(c.expected) + "|" + c.expected + "|" + std::to_string(text.size());
        for (const bool decoding : {true, false})
            EXPECT_EQ(run(script, decoding), expected) << c.name << (decoding ? " (decoded)" : "");
    }
}

// mcsSelf returns %this as the caller named the object, whether by number, by the number's text or
// by name, and the next call in the chain must find the object from that.
TEST_F(MethodCallSite, ChainedCallsOnObjectsNamedEveryWay)
{
    // One pass gives five digits: 9 three times for the tag read through each form, then 1 twice
    // because the returned texts match the ones used. The second pass goes through the same call
    // sites again, now with something remembered, and must give 99911 as well. The object is
    // deleted at the end, which frees its name for the run in the other mode.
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

// A direct call remembers the object a text names and the method its
// namespace holds, and a method's body remembers that it may run whole on
// objects of a class: each change below between two calls of one site must
// show in the very next call, as it does word by word.
TEST_F(MethodCallSite, DirectCallsForgetWhatAChangeMakesStale)
{
    // Each result is the next call's argument. With mcsStep adding 1, or 1000 while the package is
    // active, the values run 1, 2, 1002, 2002, 2003, 2004. McsF's version adds 100, so a new
    // class, a new superclass or another object behind the name gives 1, 2, 102, 202. The
    // mcsDescribe case prints the result and the field after each call; its last two numbers show
    // that %a kept 1 from the second call and that the later stores went to %b, ending with 3.
    const CallSiteCase cases[] = {
        {"package activated and deactivated in the loop",
         "package McsPackD13 { function McsE::mcsStep(%this, %x) { return %x + 1000; } };"
         "function mcsD13() { %o = new SimObject() { class = \"McsE\"; }; %v = 0; %r = \"\";"
         "  for (%i = 0; %i < 6; %i++) { %v = %o.mcsStep(%v); %r = %r @ %v @ \",\";"
         "  if (%i == 1) activatePackage(McsPackD13); if (%i == 3) deactivatePackage(McsPackD13); }"
         "  %o.delete(); return %r; } return mcsD13();",
         "1,2,1002,2002,2003,2004,"},
        {"class link changed in the loop",
         "function mcsD14() { %o = new SimObject() { class = \"McsE\"; }; %v = 0; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %v = %o.mcsStep(%v); %r = %r @ %v @ \",\";"
         "  if (%i == 1) %o.class = \"McsF\"; } %o.delete(); return %r; } return mcsD14();",
         "1,2,102,202,"},
        {"object named by text deleted and made again under the name",
         "function mcsD15() { new SimObject(McsNamedD15) { class = \"McsE\"; }; %o = \"McsNamedD15\";"
         "  %v = 0; %r = \"\"; for (%i = 0; %i < 4; %i++) { %v = %o.mcsStep(%v); %r = %r @ %v @ \",\";"
         "  if (%i == 1) { McsNamedD15.delete(); new SimObject(McsNamedD15) { class = \"McsF\"; }; } }"
         "  McsNamedD15.delete(); return %r; } return mcsD15();",
         "1,2,102,202,"},
        {"object of a class with a field function of the name in the loop",
         "function SimObject::mcsDescribe(%this, %x) { %this.description = %x; return %x + 1; }"
         "function mcsD16() { %a = new SimObject(); %b = new FieldBrushObject(); %o = %a; %v = 0; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %v = %o.mcsDescribe(%v); %r = %r @ %v @ \":\" @ %o.description @ "
         "\",\";"
         "  if (%i == 1) %o = %b; } %r = %r @ %a.description @ \",\" @ %b.description;"
         "  %a.delete(); %b.delete(); return %r; } return mcsD16();",
         "1:0,2:1,3:2,4:3,1,3"},
        {"parent class link changed in the loop",
         "function mcsD17() { %o = new SimObject() { class = \"McsG\"; superClass = \"McsE\"; }; %v = 0;"
         "  %r = \"\"; for (%i = 0; %i < 4; %i++) { %v = %o.mcsStep(%v); %r = %r @ %v @ \",\";"
         "  if (%i == 1) %o.superClass = \"McsF\"; } %o.delete(); return %r; } return mcsD17();",
         "1,2,102,202,"},
    };
    expectSameBothWays(cases);
}

// The scripts cover the ways a call's result is used: stored, chained, nested in another call,
// printed or dropped. mcsFlip changes the object's state and returns the object, so a flip that
// ran twice or was skipped would alter the output.
TEST_F(MethodCallSite, CallsOfLocalsAgreeWithTheWords)
{
    // mcsD6 adds 1 to each kind of value: "12abc" gives 13, "0x10" gives 17, and 3e9 still prints
    // as 3e+09. Its mcsSum call is 100 + 20 + 3 = 123. mcsD8 flips three times in a pass, so
    // passes start from alternating states and print 10, 01, 10. mcsD10 flips four times, so each
    // pass prints the same: state 1, sum 103 and step 3, joined as 11033. mcsD12 names its object
    // "+12x", which reads as the number 12 until the object is deleted; the failed call then reads
    // as 0.
    const CallSiteCase cases[] = {
        {"number stored in a loop",
         "function mcsD1() { %o = new SimObject() { class = \"McsE\"; }; %v = 0;"
         "  for (%i = 0; %i < 5; %i++) %v = %o.mcsStep(%v); %o.delete(); return %v; } return mcsD1();",
         "5"},
        {"object named by text",
         "function mcsD2() { new SimObject(McsNamedD2) { class = \"McsE\"; }; %o = \"McsNamedD2\"; %v = 0;"
         "  for (%i = 0; %i < 5; %i++) %v = %o.mcsStep(%v); McsNamedD2.delete(); return %v; } return "
         "mcsD2();",
         "5"},
        {"method redefined in the loop",
         "function mcsD3() { %o = new SimObject() { class = \"McsE\"; }; %v = 0; for (%i = 0; %i < 4; %i++) {"
         "  %v = %o.mcsStep(%v); if (%i == 1) eval(\"function McsE::mcsStep(%this, %x) { return %x + 10; "
         "}\"); }"
         "  %o.delete(); return %v; } return mcsD3();",
         "22"},
        {"object deleted in the loop",
         "function mcsD4() { new SimObject(McsNamedD4) { class = \"McsE\"; }; %o = \"McsNamedD4\"; %v = 0;"
         "  for (%i = 0; %i < 3; %i++) { %v = %o.mcsStep(%v); if (%i == 0) McsNamedD4.delete(); }"
         "  return %v @ \".\"; } return mcsD4();",
         ".\n"
         "<input> (1): Unable to find object: 'McsNamedD4' attempting to call function 'mcsStep'\n"
         "<input> (1): Unable to find object: 'McsNamedD4' attempting to call function 'mcsStep'"},
        {"object renamed in the loop, another given its name",
         "function mcsD5() { %a = new SimObject(McsNamedD5) { class = \"McsE\"; };"
         "  %b = new SimObject() { class = \"McsF\"; }; %o = \"McsNamedD5\"; %v = 0; for (%i = 0; %i < 4; "
         "%i++) {"
         "  %v = %o.mcsStep(%v); if (%i == 1) { %a.setName(\"McsOtherD5\"); %b.setName(\"McsNamedD5\"); } }"
         "  %a.delete(); %b.delete(); return %v; } return mcsD5();",
         "202"},
        {"arguments of every kind",
         "function mcsD6() { %o = new SimObject() { class = \"McsE\"; }; %r = \"\";"
         "  %x = 7; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = 3.0; %y = %o.mcsStep(%x); %r = %r @ %y @ "
         "\",\";"
         "  %x = 2.5; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = \"12abc\"; %y = %o.mcsStep(%x);"
         "  %r = %r @ %y @ \",\"; %x = \"abc\"; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = \"\";"
         "  %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = 3e9; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\";"
         "  %x = -5; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = \"1e3\"; %y = %o.mcsStep(%x);"
         "  %r = %r @ %y @ \",\"; %x = -0.0; %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %x = \"0x10\";"
         "  %y = %o.mcsStep(%x); %r = %r @ %y @ \",\"; %y = %o.mcsStep(%never); %r = %r @ %y;"
         "  %a = 1; %b = \"2\"; %c = 3.0; %y = %o.mcsSum(%a, %b, %c); %o.delete(); return %r @ \",\" @ %y; }"
         "return mcsD6();",
         "8,4,3.5,13,1,1,3e+09,-4,1001,1,17,1,123"},
        {"results read as text and as numbers",
         "function mcsD7() { new SimObject(McsNamedD7) { class = \"McsE\"; }; %o = \"McsNamedD7\"; %x = 3;"
         "  %h = %o.mcsHalf(%x); %s = %o.mcsFlip(); %t = %o.mcsState(); %n = strlen(%o.mcsFlip());"
         "  %m = strlen(%o.mcsStep(%x)); %k = %o.mcsStep(%x) + 1; %id = McsNamedD7.getId();"
         "  %u = %id.mcsFlip(); %w = %id.mcsState(); McsNamedD7.delete();"
         "  return %h @ \",\" @ %s @ \",\" @ %t @ \",\" @ %n @ \",\" @ %m @ \",\" @ %k @ \",\" @ (%u == %id) "
         "@"
         "    \",\" @ %w; } return mcsD7();",
         "1.5,McsNamedD7,1,10,1,5,1,1"},
        {"chained calls",
         "function mcsD8() { new SimObject(McsNamedD8) { class = \"McsE\"; }; %o = \"McsNamedD8\";"
         "  %id = McsNamedD8.getId(); %r = \"\"; for (%i = 0; %i < 3; %i++) {"
         "  %v = %o.mcsFlip().mcsState(); %w = %id.mcsFlip().mcsState(); %r = %r @ %v @ %w @"
         "    %o.mcsFlip().getName(); } McsNamedD8.delete(); return %r; } return mcsD8();",
         "10McsNamedD801McsNamedD810McsNamedD8"},
        {"chains three long and chains inside arguments",
         "function mcsD10() { new SimObject(McsNamedD10) { class = \"McsE\"; }; %o = \"McsNamedD10\"; %a = 1;"
         "  %c = 3; %r = \"\"; for (%i = 0; %i < 3; %i++) { %v = %o.mcsFlip().mcsFlip().mcsFlip().mcsState();"
         "  %w = %o.mcsSum(%a, %o.mcsFlip().mcsState(), %c); %x = %o.mcsStep(%o.mcsStep(%a));"
         "  %r = %r @ %v @ %w @ %x @ \",\"; } McsNamedD10.delete(); return %r; } return mcsD10();",
         "11033,11033,11033,"},
        {"calls traced and reads of unassigned locals warned of",
         "function mcsD11() { new SimObject(McsNamedD11) { class = \"McsE\"; }; %o = \"McsNamedD11\"; %v = 1;"
         "  trace(true); %v = %o.mcsStep(%v); trace(false); $Con::warnUndefinedVariables = true;"
         "  %w = %o.mcsStep(%u); $Con::warnUndefinedVariables = false; McsNamedD11.delete(); return %v @ %w; "
         "}"
         "return mcsD11();",
         "21\n"
         "      Console trace enabled.\n"
         "      Entering McsE::mcsStep(McsNamedD11, 1)\n"
         "      Leaving McsE::mcsStep() - return 2\n"
         "Console trace disabled.\n"
         "Variable referenced before assignment: %u"},
        {"object named by a text with a number reading, deleted in the loop",
         "function mcsNum(%a) { return %a + 0; }"
         "function mcsD12() { %o = new SimObject() { class = \"McsE\"; }; %o.setName(\"+12x\");"
         "  %n = \"+12x\"; %r = \"\"; for (%i = 0; %i < 2; %i++) { %r = %r @ (mcsNum(%n.mcsFlip()) + 0) @ "
         "\",\";"
         "  if (%i == 0) %o.delete(); } return %r; } return mcsD12();",
         "12,0,\n"
         "<input> (1): Unable to find object: '+12x' attempting to call function 'mcsFlip'"},
        {"result dropped, in a function and at the top",
         "function mcsD9() { %o = new SimObject(McsNamedD9) { class = \"McsE\"; }; %o.mcsFlip(); "
         "%o.mcsFlip();"
         "  %o.mcsFlip(); return %o.mcsState(); } echo(mcsD9()); %o = \"McsNamedD9\"; %o.mcsFlip(); %x = 41;"
         "  %o.mcsStep(%x);",
         "42\n1"},
    };
    // The last case has no return at the top level: 42 is the value of its closing statement, 41 +
    // 1, and the 1 below it is what echo logged after three flips. In the traced case %v becomes 2
    // and the unassigned %u gives 1, hence 21; tracing is off again before the second call, so
    // only the first leaves entry and exit lines.
    expectSameBothWays(cases);
}

// The object a local's text names is remembered at the call site and found
// again by comparing the text with the name: a text changed in place to
// another name of the same length, or to one a name begins, names another
// object, whatever the names' lengths.
TEST_F(MethodCallSite, TextsNamingObjectsAreComparedWhole)
{
    // mcsT1 alternates between two names of equal length, so the object used last is the wrong one
    // on each pass after the first: adding 1, 100, 1, 100 gives 1, 101, 102, 202. mcsT2 pairs
    // names where one is the other plus a b, with lengths 5 and 6, 11 and 12, 25 and 26. Each name
    // serves two passes in a row, so the first call must give up the earlier object and the second
    // may reuse the one just found. Names at even places add 1, those at odd places 100.
    const CallSiteCase cases[] = {
        {"text changed to another name of the same length",
         "function mcsT1() { %a = new SimObject(McsNameT1a) { class = \"McsE\"; };"
         "  %b = new SimObject(McsNameT1b) { class = \"McsF\"; }; %v = 0; %r = \"\";"
         "  for (%i = 0; %i < 4; %i++) { %o = %i % 2 ? \"McsNameT1b\" : \"McsNameT1a\";"
         "  %v = %o.mcsStep(%v); %r = %r @ %v @ \",\"; } %a.delete(); %b.delete(); return %r; }"
         "return mcsT1();",
         "1,101,102,202,"},
        {"names short and long, each another's beginning",
         "function mcsT2() { %names = \"McsT2 McsT2b McsNameTwo2 McsNameTwo2b McsNameLongerThanSixteen2"
         " McsNameLongerThanSixteen2b\"; for (%k = 0; %k < 6; %k++) {"
         "  %obj[%k] = new SimObject(getWord(%names, %k)) { class = %k % 2 ? \"McsF\" : \"McsE\"; }; }"
         "  %r = \"\"; for (%i = 0; %i < 24; %i++) { %o = getWord(%names, mFloor(%i / 2) % 6); %v = 0;"
         "  %v = %o.mcsStep(%v); %r = %r @ %v @ \",\"; }"
         "  for (%k = 0; %k < 6; %k++) %obj[%k].delete(); return %r; } return mcsT2();",
         "1,1,100,100,1,1,100,100,1,1,100,100,1,1,100,100,1,1,100,100,1,1,100,100,"},
    };
    expectSameBothWays(cases);
}

// A method's number result is stored into a local, passed on as an
// argument or printed as the call handler would print the cell returned.
TEST_F(MethodCallSite, NumberResultsOfEveryKindAgreeWithTheWords)
{
    // Ten pairs are multiplied, and each product is read four ways: stored in %v, passed straight
    // to mcsStep, joined directly as text, and as %v + 0. For 0 * -1 that is -0/1/-0/0. 999 * 1000
    // has six digits and prints whole, while 2000 * 1000 has seven and prints as 2e+06. 65536 *
    // 32768 is 2147483648, one past the largest 32-bit int, and must not wrap. 1e30 * 1e30
    // overflows to inf, and 0 * 1e40 gives nan because 1e40 is already inf as a float.
    const CallSiteCase cases[] = {
        {"results stored, passed on and printed",
         "function McsE::mcsMul(%this, %x, %y) { return %x * %y; }"
         "function mcsT3() { %o = new SimObject() { class = \"McsE\"; }; %r = \"\";"
         "  %pairs = \"0 -1 3 -1 5 0.5 2000 1000 999 1000 65536 32768 -65536 32768 1e30 1e30 0 1e40 7 3\";"
         "  for (%k = 0; %k < 20; %k += 2) { %a = getWord(%pairs, %k); %b = getWord(%pairs, %k + 1) + 0;"
         "  %v = %o.mcsMul(%a, %b); %w = %o.mcsStep(%o.mcsMul(%a, %b));"
         "  %r = %r @ %v @ \"/\" @ %w @ \"/\" @ %o.mcsMul(%a, %b) @ \"/\" @ (%v + 0) @ \",\"; }"
         "  %o.delete(); return %r; } return mcsT3();",
         "-0/1/-0/0,-3/-2/-3/-3,2.5/3.5/2.5/2.5,2e+06/2e+06/2e+06/2e+06,999000/999001/999000/999000,"
         "2.14748e+09/2.14748e+09/2.14748e+09/2.14748e+09,-2.14748e+09/-2.14748e+09/-2.14748e+09/"
         "-2.14748e+09,"
         "inf/inf/inf/inf,nan/nan/nan/nan,21/22/21/21,"},
    };
    expectSameBothWays(cases);
}
