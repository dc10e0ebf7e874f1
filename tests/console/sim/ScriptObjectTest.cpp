/*
 * Checks that script objects, groups and tick objects reach their callbacks, whether those are
 * script functions, package overrides or a native handler. Most tests run script that makes and
 * deletes objects while the callbacks append to global variables, then read those globals with
 * var; the order and number of letters in a log show which function ran and when. Tick tests move
 * time by hand through ITickable::advanceAll. That clock is shared by the whole process, so the
 * fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/iTickable.h"
#include "support/exportedFunction.h"

namespace
{
class ScriptObjects : public ::testing::Test
{
protected:
    // Time left over from an earlier test would shift the point where the next tick falls, and
    // with it the tick counts and deltas expected below.
    void SetUp() override { ITickable::resetTime(); }
    void TearDown() override { ITickable::resetTime(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

// Gives the address untyped, so the caller can test it for null first and must cast it to the
// exact signature before calling.
void* exported(const char* name)
{
    return test::exportedFunction<void*>(name);
}

// The native handler is a plain function pointer without room for state, so its count lives in a
// global that the test sets to zero first.
int gScriptObjectNativeAdds = 0;
void nativeOnAdd(ScriptObject*, SimObjectId)
{
    ++gScriptObjectNativeAdds;
}
} // namespace

// Each onAdd appends a bracketed result, so "[1]" shows one call whose %id matched %this. onRemove
// calls helper on the object, which proves that its class namespace still answers while it is
// being removed.
TEST_F(ScriptObjects, ClassCallbacksOnAddAndRemove)
{
    Con::evaluateText(
        "function MyClass::helper(%this) { return \"found\"; }"
        "function MyClass::onAdd(%this, %id) { $adds = $adds @ \"[\" @ (%this == %id) @ \"]\"; }"
        "function MyClass::onRemove(%this, %id) { $removed = %this.helper() @ (%this == %id); }"
        "$adds = \"\";"
        "$o = new ScriptObject() { class = MyClass; };"
        "$o.delete();");
    EXPECT_EQ(var("$adds"), "[1]");
    EXPECT_EQ(var("$removed"), "found1");
}

TEST_F(ScriptObjects, CallbacksFollowTheMethodsOfTheMoment)
{
    // Objects made and deleted while the callbacks' methods come, change
    // and go: each raise runs what its namespace holds at that moment.
    Con::evaluateText(
        "$adds = \"\"; $removes = 0; $groupAdds = 0;"
        "package CountingAdds { function ScriptObject::onAdd(%this, %id) { $adds = $adds @ \"p\"; } };"
        "for (%i = 0; %i < 6; %i++)"
        "{"
        "   if (%i == 1)"
        "      eval(\"function ScriptObject::onAdd(%this, %id) { $adds = $adds @ \\\"b\\\"; }\");"
        "   if (%i == 2)"
        "      eval(\"function SimGroup::onObjectAdded(%this, %obj) { $groupAdds++; }\");"
        "   if (%i == 3)"
        "      activatePackage(CountingAdds);"
        "   if (%i == 4)"
        "   {"
        "      deactivatePackage(CountingAdds);"
        "      eval(\"function ScriptObject::onRemove(%this, %id) { $removes++; }\");"
        "   }"
        "   %o = new ScriptObject();"
        "   %o.delete();"
        "}");
    // Pass 0 finds no method, 1 and 2 run the plain one, 3 runs the package's, and 4 and 5 run the
    // plain one again: "bb", "p", "bb".
    EXPECT_EQ(var("$adds"), "bbpbb");
    // The group method exists from pass 2 on, and each new object joins a SimGroup, so passes 2 to
    // 5 count 4.
    EXPECT_EQ(var("$groupAdds"), "4");
    // onRemove is defined in pass 4 before that pass makes its object, so passes 4 and 5 count.
    EXPECT_EQ(var("$removes"), "2");
}

TEST_F(ScriptObjects, CallbacksFollowEachObjectsOwnNamespace)
{
    // Objects of one class with and without a class namespace that answers
    // the callbacks, made and deleted in turn: each raise asks the
    // object's own namespace, whatever the object before it had.
    Con::evaluateText(
        "function AddCounter::onAdd(%this, %id) { $adds = $adds @ \"c\"; }"
        "function AddCounter::onRemove(%this, %id) { $adds = $adds @ \"r\"; }"
        "$adds = \"\";"
        "for (%i = 0; %i < 6; %i++)"
        "{"
        "   if (%i % 3 == 0)"
        "      %o = new ScriptObject() { class = AddCounter; };"
        "   else"
        "      %o = new ScriptObject();"
        "   $adds = $adds @ %i;"
        "   %o.delete();"
        "}");
    // Passes 0 and 3 use AddCounter and give "c", the pass number and "r"; the others give only
    // their number.
    EXPECT_EQ(var("$adds"), "c0r12c3r45");
}

TEST_F(ScriptObjects, CallbacksAnsweredBeforeAChangeAreAskedAgainAfterIt)
{
    // Each case makes and deletes objects whose callbacks no method answers
    // (so "none" is known for them), changes what the namespaces hold, and
    // makes one more: its callbacks must run what is there now. Each case
    // has a class of its own, so that none sees another's methods.
    struct Case
    {
        const char* name;
        const char* setUp; // before any object is made
        const char* make;  // makes and deletes one object
        // Runs once, after three objects were made and before the fourth.
        const char* change;
        // What the callbacks append over all four objects.
        const char* expected;
    };
    // A method that answered from the start logs three times before the change, as in "1112" and
    // "ggg"; one that appears with the change logs once. In the last case the make text stays the
    // same and reads $super anew, so only the fourth object gets LateParent as its superClass.
    const Case cases[] = {
        {"a method defined after objects were made", "",
         "%o = new ScriptObject() { class = LateDefined; }; %o.delete();",
         "eval(\"function LateDefined::onAdd(%this, %id) { $log = $log @ \\\"d\\\"; }\");", "d"},
        {"a method redefined", "function LateRedefined::onRemove(%this, %id) { $log = $log @ \"1\"; }",
         "%o = new ScriptObject() { class = LateRedefined; }; %o.delete();",
         "eval(\"function LateRedefined::onRemove(%this, %id) { $log = $log @ \\\"2\\\"; }\");", "1112"},
        {"a package activated",
         "package LateAdds { function LatePackaged::onAdd(%this, %id) { $log = $log @ \"p\"; } };",
         "%o = new ScriptObject() { class = LatePackaged; }; %o.delete();", "activatePackage(LateAdds);",
         "p"},
        {"a package deactivated",
         "package GoneAdds { function LateUnpackaged::onAdd(%this, %id) { $log = $log @ \"g\"; } };"
         "activatePackage(GoneAdds);",
         "%o = new ScriptObject() { class = LateUnpackaged; }; %o.delete();", "deactivatePackage(GoneAdds);",
         "ggg"},
        {"a group's method defined", "new SimGroup(LateGroup) { class = LateGroupClass; };",
         "%o = new ScriptObject(); LateGroup.add(%o); %o.delete();",
         "eval(\"function LateGroupClass::onObjectAdded(%this, %obj) { $log = $log @ \\\"o\\\"; }\");", "o"},
        {"a class linked to a parent that answers",
         "function LateParent::onAdd(%this, %id) { $log = $log @ \"l\"; }"
         "function makeLinked(%super) { %o = new ScriptObject() { class = LateChild; superClass = %super; };"
         " %o.delete(); }"
         "$super = \"\";",
         "makeLinked($super);", "$super = LateParent;", "l"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Run as a text of its own, so functions, packages and groups exist before the loop
        // starts.
        Con::evaluateText(c.setUp);
        const std::string make = c.make;
        // The changes define functions through eval, so a definition takes effect when the script
        // reaches it, between the third and fourth object.
        Con::evaluateText(
            ("$log = \"\"; for (%i = 0; %i < 3; %i++) { " + make + " } " + c.change + make).c_str());
        EXPECT_EQ(var("$log"), c.expected);
    }
}

TEST_F(ScriptObjects, GroupOnRemoveSeesItsMembers)
{
    Con::evaluateText(
        "function Watcher::onAdd(%this, %id) { $groupAdded = (%this == %id); }"
        "function Watcher::onRemove(%this) { $seen = %this.getCount() @ \"/\" @ isObject($m); }");
    auto* group = new ScriptGroup;
    // The class has to be set before addToSim, since registration raises onAdd and looks it up in
    // that namespace.
    group->setClassNamespace("Watcher");
    ASSERT_TRUE(group->addToSim());
    auto* first = new SimObject;
    auto* second = new SimObject;
    ASSERT_TRUE(first->addToSim());
    ASSERT_TRUE(second->addToSim());
    group->addObject(first);
    group->addObject(second);
    // Lets the script's onRemove ask whether the first member is still registered.
    Con::setVariableText("$m", first->getIdString());
    // Taken now, because the member is deleted along with its group and can't be asked afterwards.
    const SimObjectId firstId = first->getId();
    group->deleteObject();
    EXPECT_EQ(var("$groupAdded"), "1");
    // While onRemove runs, the group still holds both members and the first is still a live
    // object; they go only after the callback.
    EXPECT_EQ(var("$seen"), "2/1");
    EXPECT_EQ(Sim::lookupObjectById(firstId), nullptr);
}

TEST_F(ScriptObjects, NativeHandlerReplacesTheScriptCall)
{
    using Setter = void (*)(void (*)(ScriptObject*, SimObjectId));
    // The cast must agree with the handler type the export takes, as nothing checks it at compile
    // time.
    auto* setter = reinterpret_cast<Setter>(exported("set_cbScriptObject_onAdd"));
    ASSERT_NE(setter, nullptr);
    gScriptObjectNativeAdds = 0;
    setter(&nativeOnAdd);
    Con::evaluateText("function ScriptObject::onAdd(%this) { $scriptAdds++; }"
                      "$scriptAdds = 0;"
                      "$a = new ScriptObject(); $b = new ScriptTickObject();"
                      "$a.delete(); $b.delete();");
    // Null takes the native handler out again, so it does not count objects made later.
    setter(nullptr);
    // Both objects count, because a ScriptTickObject is also a ScriptObject and raises the same
    // onAdd. The script function of that name stays silent.
    EXPECT_EQ(gScriptObjectNativeAdds, 2);
    EXPECT_EQ(var("$scriptAdds"), "0");
}

TEST_F(ScriptObjects, TickObjectGetsTicksAndTime)
{
    Con::evaluateText("function Ticker::onProcessTick(%this) { $ticks++; }"
                      "function Ticker::onInterpolateTick(%this, %delta) { $delta = %delta; $interps++; }"
                      "function Ticker::onAdvanceTime(%this, %dt) { $time = %dt; $times++; }"
                      "$ticks = 0; $interps = 0; $times = 0;"
                      "$t = new ScriptTickObject() { class = Ticker; };"
                      "$processing = $t.isProcessingTicks();");
    EXPECT_EQ(var("$processing"), "1");
    EXPECT_TRUE(ITickable::advanceAll(100));
    // A tick is 32 ms and ticks run until they cover the time passed: 100 ms needs 4 ticks, which
    // reach 128 ms.
    EXPECT_EQ(var("$ticks"), "4");
    EXPECT_EQ(var("$interps"), "1");
    // The delta is the part of a tick by which the ticks are ahead of the time: (128 - 100) / 32 =
    // 0.875.
    EXPECT_EQ(std::stof(var("$delta")), 0.875f);
    EXPECT_EQ(var("$times"), "0"); // callOnAdvanceTime starts false

    // Swaps the two switches, to show that onAdvanceTime does not depend on tick processing.
    Con::evaluateText("$t.setProcessTicks(false); $t.callOnAdvanceTime = true;"
                      "$processing = $t.isProcessingTicks(); $ticks = 0; $interps = 0;");
    EXPECT_EQ(var("$processing"), "0");
    ITickable::advanceAll(64);
    EXPECT_EQ(var("$ticks"), "0");
    EXPECT_EQ(var("$interps"), "0");
    // One call is made per advance, not one per tick, although 64 ms spans two ticks.
    EXPECT_EQ(var("$times"), "1");
    // Script gets the time in seconds, so 64 ms arrives as 0.064.
    EXPECT_EQ(std::stof(var("$time")), 0.064f);
    Con::evaluateText("$t.delete();");
}

TEST_F(ScriptObjects, TickObjectFollowsTheTenMillisecondPattern)
{
    // Multiplying the delta by 32 and rounding turns it back into whole milliseconds, so the log
    // can be compared as text.
    Con::evaluateText(
        "function Pattern::onProcessTick(%this) { $log = $log @ \"T\"; }"
        "function Pattern::onInterpolateTick(%this, %d) { $log = $log @ mFloor(%d * 32 + 0.5) @ \" \"; }"
        "$log = \"\"; $p = new ScriptTickObject() { class = Pattern; };");
    for (int i = 0; i < 4; ++i)
        ITickable::advanceAll(10);
    // After 10 ms one tick has run up to 32, leaving 22; at 20 and 30 ms no tick is due and 12 and
    // 2 remain; at 40 ms a second tick reaches 64, leaving 24.
    EXPECT_EQ(var("$log"), "T22 12 2 T24 ");
    Con::evaluateText("$p.delete();");
}

TEST_F(ScriptObjects, UnregisteredTickObjectReachesNoScript)
{
    Con::evaluateText("function ScriptTickObject::onProcessTick(%this) { $loose++; } $loose = 0;");
    // This object is constructed but never registered. The function sits on the class itself, so a
    // call made for it during the full tick below would be counted.
    ScriptTickObject loose;
    ITickable::advanceAll(32);
    EXPECT_EQ(var("$loose"), "0");
}

TEST_F(ScriptObjects, ExportsAndRecords)
{
    for (const char* name :
         {"fnScriptObject_create", "fnScriptObject_staticGetType", "fnScriptTickObject_create",
          "fnScriptTickObject_staticGetType", "fnScriptGroup_create", "fnScriptGroup_staticGetType",
          "fnScriptTickObject_setProcessTicks", "fnScriptTickObject_isProcessingTicks",
          "set_cbScriptObject_onRemove", "set_cbScriptTickObject_onInterpolateTick",
          "set_cbScriptTickObject_onProcessTick", "set_cbScriptTickObject_onAdvanceTime",
          "set_cbScriptGroup_onAdd", "set_cbScriptGroup_onRemove"})
        EXPECT_NE(exported(name), nullptr) << name;
    EXPECT_STREQ(ScriptTickObject::sClassRep.getParentClass()->getClassName().c_str(), "ScriptObject");
    EXPECT_STREQ(ScriptGroup::sClassRep.getParentClass()->getClassName().c_str(), "SimGroup");
}
