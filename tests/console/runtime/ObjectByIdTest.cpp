// The interpreter remembers the objects it found by id: objects made
// meanwhile leave those answers standing, but a deleted object is never
// found again, and a second object given an id already held becomes its
// answer at once, as the id table says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "executorRuns.h"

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

namespace
{
/// A value a field is given and what reading it back prints, "@" and "&"
/// standing for the ids of two objects it may name: the field passed to a function
/// and stored into a local, each read as the text, by isObject and as the
/// object whose tag is read. A store of the field at top level leaves its
/// text, the first part, as the code's result.
struct FieldValueCase
{
    const char* stored;
    const char* expected;
    /// Returned from a function, the tag and the word "y" of the object
    /// named by "%holder.ovRef.", and the field copied into another.
    const char* passedOn;
};

std::string replaceIds(std::string text, char mark, const std::string& id)
{
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + id.size()))
        text.replace(at, 1, id);
    return text;
}
} // namespace

TEST(ObjectOfFieldValue, OnlyAFieldOfAnIdsDigitsNamesThatObjectAndEveryTextStaysAsStored)
{
    // Each value is read at the same places twice, so that anything those
    // places remember from the first read would show in the second.
    const FieldValueCase cases[] = {
        {"$ovTarget", "@|1|target#@|1|target", "@|target||@"},
        {"$ovOther", "&|1|other#&|1|other", "&|other||&"},
        {"$ovTarget", "@|1|target#@|1|target", "@|target||@"},
        {"$ovTarget + 0", "@|1|target#@|1|target", "@|target||@"},
        {"$ovTarget * 1.0", "@|1|target#@|1|target", "@|target||@"},
        {"\"0\" @ $ovTarget", "0@|1|target#0@|1|target", "0@|target||0@"},
        {"\"ovNamed\"", "ovNamed|1|named#ovNamed|1|named", "ovNamed|named||ovNamed"},
        {"\"\"", "|0|#|0|", "|||"},
        {"0", "0|0|#0|0|", "0|||0"},
        {"\"0\"", "0|0|#0|0|", "0|||0"},
        {"\"-1\"", "-1|0|#-1|0|", "-1|||-1"},
        {"0 - 3", "-3|0|#-3|0|", "-3|||-3"},
        {"$ovTarget @ \" \"", "@ |0|#@ |0|", "@ |||@ "},
        {"$ovTarget @ \"x\"", "@x|0|#@x|0|", "@x|||@x"},
        {"\"+\" @ $ovTarget", "+@|0|#+@|0|", "+@|||+@"},
        {"1.5", "1.5|0|#1.5|0|", "1.5|||1.5"},
        {"\"2147483648\"", "2147483648|0|#2147483648|0|", "2147483648|||2147483648"},
        {"\"1 2 3\"", "1 2 3|0|#1 2 3|0|", "1 2 3||2|1 2 3"},
    };
    std::string script =
        "function ovShow(%v) { return %v @ \"|\" @ isObject(%v) @ \"|\" @ %v.tag; }"
        "function ovReturn(%holder) { return %holder.ovRef; }"
        "function ovRun(%holder) {"
        "  %a = %holder.ovRef;"
        "  %holder.ovCopy = %holder.ovRef;"
        "  return ovShow(%holder.ovRef) @ \"#\" @ %a @ \"|\" @ isObject(%a) @ \"|\" @ %a.tag @ \"#\" @"
        "    ovReturn(%holder) @ \"|\" @ %holder.ovRef.tag @ \"|\" @ %holder.ovRef.y @ \"|\" @ %holder.ovCopy; }"
        "$ovTarget = new ScriptObject() { tag = \"target\"; };"
        "new ScriptObject(ovNamed) { tag = \"named\"; };"
        "$ovHolder = new ScriptObject();"
        "$ovOther = new ScriptObject() { tag = \"other\"; };"
        "echo($ovTarget); echo($ovOther);";
    for (const FieldValueCase& c : cases)
        script += std::string("$ovHolder.ovRef = ") + c.stored +
                  "; echo(ovRun($ovHolder)); echo(ovRun($ovHolder)); echo(eval(\"$ovLast = $ovHolder.ovRef;\"));";
    // A deleted object is no object, though the field still holds its id.
    script += "$ovHolder.ovRef = $ovTarget; echo(ovRun($ovHolder)); $ovTarget.delete(); echo(ovRun($ovHolder));";
    for (const test::Executors& executors : test::allExecutors())
    {
        const std::string out = test::runUnder(executors, script);
        const std::size_t firstEnd = out.find('\n');
        const std::string id = out.substr(0, firstEnd);
        const std::string other = out.substr(firstEnd + 1, out.find('\n', firstEnd + 1) - firstEnd - 1);
        const auto withIds = [&](const std::string& text) { return replaceIds(replaceIds(text, '@', id), '&', other); };
        std::string expected = id + "\n" + other + "\n";
        for (const FieldValueCase& c : cases)
        {
            // Top-level code returns the text its last statement left.
            const std::string text(c.expected, std::strchr(c.expected, '|'));
            const std::string line = std::string(c.expected) + "#" + c.passedOn + "\n";
            expected += withIds(line + line + text + "\n");
        }
        expected += withIds("@|1|target#@|1|target#@|target||@\n@|0|#@|0|#@|||@\n");
        EXPECT_EQ(out, expected) << executors.describe();
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST_F(ObjectById, AFieldHoldingAnIdNamesWhatHoldsTheIdNow)
{
    // The id read from a field, stored into a local and passed on, finds
    // the object that holds the id at each read: none once it is deleted,
    // and another object given the id from then on.
    eval("function obiTagOf(%holder) { %o = %holder.ovRef; return %o.tag @ \"/\" @ obiTagOfValue(%holder.ovRef); }"
         "function obiTagOfValue(%o) { return %o.tag; }");
    const std::string id = eval("$obiOld = new ScriptObject() { tag = \"old\"; };"
                                "$obiHolder = new ScriptObject() { ovRef = $obiOld; }; return $obiOld;");
    EXPECT_EQ(eval("return obiTagOf($obiHolder);"), "old/old");
    EXPECT_EQ(eval("return obiTagOf($obiHolder);"), "old/old");
    eval("$obiOld.delete();");
    EXPECT_EQ(eval("return obiTagOf($obiHolder);"), "/");

    auto* second = new SimObject;
    second->setDataField(StringTable::get().insert("tag"), nullptr, "new");
    ASSERT_TRUE(second->addToSim(static_cast<SimObjectId>(std::stoul(id))));
    EXPECT_EQ(eval("return obiTagOf($obiHolder);"), "new/new");
    second->deleteObject();
    EXPECT_EQ(eval("return obiTagOf($obiHolder);"), "/");
    eval("$obiHolder.delete();");
}
