// Methods on their object's fields run from a decoded form: every result,
// field and log line must be what the word-by-word run leaves, and methods
// that could meet something a decoded run cannot take back (static fields,
// field functions of a class, callees that do not qualify, calls nested too
// deep) must run word by word as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedMethodCall.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
/// Counts the writes it is asked for; reads "secret" as "hidden".
class DmGuardedThing : public SimObject
{
public:
    static ConcreteClassRep<DmGuardedThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimObject::registerFields(); }
    const char* getDataField(InternedString slotName, const char* array) override
    {
        const char* text = SimObject::getDataField(slotName, array);
        return std::string(slotName.c_str()) == "secret" ? "hidden" : text;
    }
    void setDataField(InternedString slotName, const char* array, const char* value) override
    {
        log.push_back(std::string(slotName.c_str()) + "=" + (value ? value : ""));
        SimObject::setDataField(slotName, array, value);
    }
    std::vector<std::string> log;
};
ConcreteClassRep<DmGuardedThing> DmGuardedThing::sClassRep("DmGuardedThing", "TypeDmGuardedThing",
                                                           &SimObject::sClassRep);

/// A static field "count" whose every change it hears.
class DmStaticThing : public SimObject
{
public:
    static ConcreteClassRep<DmStaticThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        addTypedField("count", TypeS32, fieldOffset(&DmStaticThing::mCount), "A number.");
        SimObject::registerFields();
    }
    void onStaticModified(const char* slotName, const char* value) override
    {
        log.push_back(std::string(slotName) + "=" + (value ? value : ""));
    }
    std::int32_t mCount = 0;
    std::vector<std::string> log;
};
ConcreteClassRep<DmStaticThing> DmStaticThing::sClassRep("DmStaticThing", "TypeDmStaticThing",
                                                         &SimObject::sClassRep);

// The methods the tests call: getters, toggles, counters with a Parent::
// call, arithmetic on fields and arguments, constant and empty stores.
constexpr const char* kMethods =
    "function DmT::dmValue(%this) { return %this.dmState; }"
    "function DmT::dmActivate(%this) { %this.dmState = !%this.dmState; return %this; }"
    "function DmN::dmActivate(%this) { %this.dmCounter = %this.dmCounter + 1;"
    "  if (%this.dmCounter >= %this.dmCountMax) { Parent::dmActivate(%this); %this.dmCounter = 0; } return "
    "%this; }"
    "function DmC::dmActivate(%this) { %this.dmOuter = %this.dmOuter + 1; Parent::dmActivate(%this); return "
    "%this; }"
    "function DmT::dmAdd(%this, %n) { %this.dmTotal = %this.dmTotal + %n; return %this.dmTotal; }"
    "function DmT::dmScale(%this, %k) { %this.dmTotal = %this.dmTotal * %k; %this.dmLabel = \"scaled\"; }"
    "function DmT::dmBits(%this) { %this.dmFlags = %this.dmFlags | 4; return %this.dmFlags; }"
    "function DmT::dmSame(%this, %x) { return %this; }"
    "function DmT::dmSum(%this) { return %this.dmA + %this.dmB; }"
    "function DmT::dmTwice(%this, %x) { return %x * 2; }"
    "function DmN::dmTwice(%this, %x) { return Parent::dmTwice(%this, %x) + 1; }"
    "function DmT::dmClear(%this) { %this.dmTotal = \"\"; return %this.dmTotal; }"
    "function DmT::dmNothing(%this) { %this.dmTouched = 1; }"
    "function DmT::dmOther(%this, %o) { %this = %o; %this.dmState = 7; return %this.dmState; }"
    "function DmT::dmRename(%this) { %this.internalName = \"dmInner\"; return %this.internalName; }"
    "function DmT::dmReclass(%this) { %this.class = \"DmRelinked\"; return %this.dmValue(); }"
    "function DmP::dmActivate(%this) { Parent::dmActivate(%this); return 5; }"
    "function DmP::dmLost(%this) { Parent::dmGone(%this); return 6; }"
    "function DmQ::dmActivate(%this) { return Parent::dmActivate(%this) @ \"!\"; }"
    "function SimObject::dmBump(%this) { %this.secret = %this.secret + 1; return %this.secret; }"
    "function SimObject::dmCount(%this) { %this.count = %this.count + 1; return %this.count; }";

class MethodDecoding : public ::testing::Test
{
protected:
    void SetUp() override { Con::evaluateText(kMethods); }
    void TearDown() override { DecodedFunctionCache::setEnabled(true); }

    static std::string eval(const std::string& text)
    {
        ScriptValueRef result = Con::evaluateText(text.c_str());
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    /// The decoded body of a method, null when it runs word by word.
    static const DecodedFunction* decodedMethod(const char* space, const char* name)
    {
        Namespace* ns = Namespace::find(StringTable::get().insert(space));
        NamespaceEntry* entry = ns ? ns->findEntry(StringTable::get().insert(name)) : nullptr;
        if (!entry || !entry->mCode)
            return nullptr;
        return entry->mCode->decodedFunctions().find(*entry->mCode, entry->mFunctionOffset);
    }

    /// The script's text and log lines, with decoding on or off. The ids of
    /// the objects a script lists in $dmIds read as #1, #2...: each run
    /// makes objects of its own.
    static std::string runLogged(const std::string& text, bool decoding)
    {
        Con::evaluateText("$dmIds = \"\";");
        DecodedFunctionCache::setEnabled(decoding);
        std::string out;
        {
            test::LogCapture log;
            out = eval(text);
            for (const test::LoggedLine& line : log.lines())
                out += "\n" + line.text;
        }
        DecodedFunctionCache::setEnabled(true);
        const std::string ids = Con::getVariableText("$dmIds");
        std::size_t start = 0;
        for (int number = 1; start < ids.size(); ++number)
        {
            const std::size_t end = std::min(ids.find(' ', start), ids.size());
            const std::string id = ids.substr(start, end - start);
            start = end + 1;
            if (id.empty())
                continue;
            for (std::size_t at = out.find(id); at != std::string::npos; at = out.find(id, at))
                out.replace(at, id.size(), "#" + std::to_string(number));
        }
        return out;
    }

    /// Each script decoded (twice: decoding, then from the cache) and word
    /// by word gives the same text and log lines.
    static void expectSameRuns(const std::vector<std::string>& scripts)
    {
        for (const std::string& script : scripts)
        {
            const std::string plain = runLogged(script, false);
            EXPECT_EQ(runLogged(script, true), plain) << script;
            EXPECT_EQ(runLogged(script, true), plain) << script << " (cached)";
        }
    }

    test::SimKernel mKernel;
    test::ScriptEngine mEngine;
};

/// A script that makes a DmT object with the fields, runs body with it in
/// %o and returns %r with the object's fields after it.
std::string withObject(const std::string& fields, const std::string& body)
{
    return "%o = new SimObject() { class = \"DmT\"; " + fields + " }; $dmIds = %o; " + body +
           " %r = %r @ \" [\" @ %o.dmState @ \",\" @ %o.dmTotal @ \",\" @ %o.dmLabel @ \",\" @ %o.dmFlags @ "
           "\"]\";"
           " %o.delete(); return %r;";
}

/// methods and a script per text of texts: withObject of the fields, each
/// holding that text, and body.
std::vector<std::string> withFieldsHolding(const std::string& methods, std::initializer_list<const char*> fields,
                                           std::initializer_list<const char*> texts, const std::string& body)
{
    std::vector<std::string> scripts;
    for (const char* text : texts)
    {
        std::string assigned;
        for (const char* field : fields)
            assigned += std::string(field) + " = \"" + text + "\"; ";
        scripts.push_back(methods + withObject(assigned, body));
    }
    return scripts;
}
} // namespace

TEST_F(MethodDecoding, TogglesAndCountersAsTheWords)
{
    EXPECT_NE(decodedMethod("DmT", "dmValue"), nullptr);
    EXPECT_NE(decodedMethod("DmT", "dmActivate"), nullptr);
    EXPECT_NE(decodedMethod("DmN", "dmActivate"), nullptr);
    expectSameRuns({
        withObject("dmState = 1;",
                   "%r = \"\"; for (%i = 0; %i < 5; %i++) %r = %r @ %o.dmActivate().dmValue();"),
        // Two and three levels of Parent:: calls on the same object.
        "%o = new SimObject() { class = \"DmN\"; superClass = \"DmT\"; dmState = 1; dmCountMax = 3; "
        "dmCounter = "
        "0; };"
        "%r = \"\"; for (%i = 0; %i < 10; %i++) %r = %r @ %o.dmActivate().dmValue() @ %o.dmCounter;"
        "%o.delete(); return %r;",
        "%n = new SimObject() { class = \"DmN\"; superClass = \"DmT\"; };"
        "%o = new SimObject() { class = \"DmC\"; superClass = \"DmN\"; dmState = 0; dmCountMax = 2; };"
        "%r = \"\"; for (%i = 0; %i < 6; %i++) %r = %r @ %o.dmActivate().dmValue() @ %o.dmCounter @ "
        "%o.dmOuter;"
        "%o.delete(); %n.delete(); return %r;",
        // Parent:: calls of numbers, from a method call and from plain calls
        // of the namespace's function (as numbers and as texts).
        "%o = new SimObject() { class = \"DmN\"; superClass = \"DmT\"; }; $dmIds = %o;"
        "%r = %o.dmTwice(4) @ \"|\" @ (DmN::dmTwice(%o, 0.1) + 0) @ \"|\" @ DmN::dmTwice(0, 1e7) @ \"|\" @"
        "DmN::dmTwice(); %o.delete(); return %r;",
        // A result passed on, stored, tested and dropped.
        withObject("dmState = 0;", "%o.dmActivate(); %v = %o.dmActivate().dmActivate().dmValue();"
                                   "%r = %v @ (%o.dmValue() ? \"y\" : \"n\") @ (%o.dmValue() + 10);"),
    });
}

TEST_F(MethodDecoding, FieldTextsAndNumbersAsTheWords)
{
    // Each field text as read, returned, tested and stored back from a number.
    std::vector<std::string> scripts;
    for (const char* text : {"1", "0", "01", "7", "42", "123456", "-3", "1.5", " 7", "1e3", "abc", "", "0x10",
                             "4294967297", "-0", "nan"})
    {
        const std::string value = std::string("\"") + text + "\"";
        scripts.push_back(withObject(
            "dmState = " + value + "; dmTotal = " + value + "; dmFlags = " + value + ";",
            "%r = %o.dmValue() @ \"|\" @ (%o.dmValue() + 0) @ \"|\" @ (%o.dmValue() $= " + value +
                ") @ \"|\" @ %o.dmBits() @ \"|\" @ %o.dmSum() @ \"|\" @ %o.dmActivate().dmValue();"));
        scripts.push_back(
            withObject("dmTotal = " + value + ";", "%r = %o.dmAdd(" + value + ") @ \"|\" @ %o.dmAdd(0.1);"));
    }
    // Floats as stores print them: rounding, large, small, negative zero.
    for (const char* number : {"0.1", "16777217", "1e7", "1e39", "-1e39", "0.000001", "-0", "1234567", "2.5"})
        scripts.push_back(withObject("dmTotal = 1;", std::string("%o.dmScale(") + number +
                                                         "); %r = %o.dmAdd(" + number +
                                                         ") @ \"|\" @ %o.dmTwice(" + number + ");"));
    scripts.push_back(withObject(
        "dmTotal = 5;", "%r = %o.dmClear() @ \"|\" @ %o.dmTotal @ \"|\" @ %o.dmNothing() @ %o.dmTouched;"));
    scripts.push_back(withObject("", "%r = %o.dmValue() @ \"|\" @ %o.dmAdd() @ \"|\" @ %o.dmSum();"));
    // Indexed fields and components around calls, which select fields of their own.
    scripts.push_back(withObject("dmState = 1;",
                                 "%o.dmVec[1] = \"1 2 3\"; %o.dmVec[0] = \"4 5 6\";"
                                 "%r = %o.dmVec[%o.dmValue()].y @ %o.dmVec[%o.dmActivate().dmValue()].z;"
                                 "%o.dmVec[%o.dmValue()].x = 9; %o.dmVec[%o.dmAdd(1) - 1].y = %o.dmValue();"
                                 "%r = %r @ \"|\" @ %o.dmVec[0] @ \"|\" @ %o.dmVec[1];"));
    expectSameRuns(scripts);
}

TEST_F(MethodDecoding, ObjectsNamedEveryWay)
{
    // By id text, by number, by a name, by a text with blanks, deleted.
    expectSameRuns({
        withObject("dmState = 3;", "%r = %o.dmSame(1) @ \"|\" @ (%o.getId() @ \"\").dmValue() @ \"|\" @"
                                   "(%o.getId() + 0).dmValue() @ \"|\" @ (%o SPC \"\").dmValue() @ \"|\" @"
                                   "(\" \" @ %o).dmValue();"),
        "%o = new SimObject(DmNamed) { class = \"DmT\"; dmState = 8; }; $dmIds = %o;"
        "%r = DmNamed.dmSame() @ \"|\" @ DmNamed.dmActivate().dmValue() @ \"|\" @ \"DmNamed\".dmValue();"
        "%o.delete(); return %r @ DmNamed.dmValue();",
        "%o = new SimObject() { class = \"DmT\"; dmState = 1; }; %id = %o.getId(); $dmIds = %o; %o.delete();"
        "return %id.dmActivate() @ %id.dmValue();",
        // A method called as a plain function of its namespace.
        withObject("dmState = 2;", "%r = DmT::dmValue(%o) @ \"|\" @ (DmT::dmValue(%o) + 1) @ \"|\" @"
                                   "DmT::dmActivate(%o) @ \"|\" @ DmT::dmValue(5);"),
    });
}

TEST_F(MethodDecoding, MethodsThatMayMeetOtherCodeRunAsTheWords)
{
    // A changed object parameter, static fields (one of them relinks the
    // class), a Parent:: callee that is missing or a text of its own.
    EXPECT_EQ(decodedMethod("DmT", "dmOther"), nullptr);
    expectSameRuns({
        withObject("dmState = 0;",
                   "%p = new SimObject() { class = \"DmT\"; dmState = 1; }; $dmIds = $dmIds SPC %p;"
                   "%r = %o.dmOther(%p) @ %p.dmState; %p.delete();"),
        withObject("dmState = 4;", "%r = %o.dmRename() @ %o.internalName @ %o.dmReclass() @ %o.class;"),
        "%o = new SimObject() { class = \"DmP\"; superClass = \"DmT\"; dmState = 0; };"
        "%r = %o.dmActivate() @ %o.dmState @ %o.dmLost(); %o.delete(); return %r;",
        "%o = new SimObject() { class = \"DmQ\"; superClass = \"DmT\"; dmState = 0; }; $dmIds = %o;"
        "%r = %o.dmActivate() @ %o.dmState; %o.delete(); return %r;",
        "trace(1); %o = new SimObject() { class = \"DmT\"; dmState = 1; }; $dmIds = %o;"
        "%r = %o.dmActivate().dmValue();"
        "trace(0); %o.delete(); return %r;",
    });
}

TEST_F(MethodDecoding, ClassesWithFieldFunctionsSeeEveryReadAndWrite)
{
    auto* plain = new SimObject;
    auto* guarded = new DmGuardedThing;
    auto* staticThing = new DmStaticThing;
    for (SimObject* object : {plain, static_cast<SimObject*>(guarded), static_cast<SimObject*>(staticThing)})
        ASSERT_TRUE(object->addToSim());
    std::string script = "%r = \"\";";
    for (SimObject* object : {plain, static_cast<SimObject*>(guarded), static_cast<SimObject*>(staticThing)})
    {
        const std::string id = std::to_string(object->getId());
        script += "%r = %r @ " + id + ".dmBump() @ " + id + ".dmBump() @ \",\" @ " + id + ".dmCount() @ " +
                  id + ".dmCount() @ \";\";";
    }
    script += "return %r;";
    std::string runs[2];
    for (int decoding = 0; decoding < 2; ++decoding)
    {
        for (SimObject* object :
             {plain, static_cast<SimObject*>(guarded), static_cast<SimObject*>(staticThing)})
        {
            object->setDataField(StringTable::get().insert("secret"), nullptr, "4");
            object->setDataField(StringTable::get().insert("count"), nullptr, "2");
        }
        guarded->log.clear();
        staticThing->log.clear();
        runs[decoding] = runLogged(script, decoding == 1);
        for (const std::string& line : guarded->log)
            runs[decoding] += " guarded:" + line;
        for (const std::string& line : staticThing->log)
            runs[decoding] += " static:" + line;
        runs[decoding] += " count=" + std::to_string(staticThing->mCount);
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_NE(runs[0].find("guarded:secret=1"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("static:count=4"), std::string::npos) << runs[0];
    for (SimObject* object : {plain, static_cast<SimObject*>(guarded), static_cast<SimObject*>(staticThing)})
        object->deleteObject();
}

// Methods called at the depth limit give the same error, result and state
// as the word-by-word run, and the next run goes on as usual.
TEST_F(MethodDecoding, DepthLimitAsBefore)
{
    Con::evaluateText("function dmDeep(%n, %o) { if (%n <= 0) return %o.dmActivate().dmValue(); "
                      "%r = dmDeep(%n - 1, %o); return %r; }");
    for (const char* depth : {"10", "995", "996", "997", "998", "999", "1000"})
    {
        const std::string script =
            std::string("%n = new SimObject() { class = \"DmN\"; superClass = \"DmT\"; };"
                        "%o = new SimObject() { class = \"DmC\"; superClass = \"DmN\";"
                        "dmState = 0; dmCountMax = 1; }; $dmIds = %o SPC %n;") +
            "%r = dmDeep(" + depth +
            ", %o) @ %o.dmState @ %o.dmCounter @ %o.dmOuter; %o.delete(); %n.delete();"
            "return %r;";
        expectSameRuns({script});
    }
    EXPECT_EQ(eval("%o = new SimObject() { class = \"DmT\"; dmState = 0; }; %r = dmDeep(20, %o); %o.delete();"
                   "return %r;"),
              "1");
}

// A call repeated in a loop is answered from what the last call found only
// while nothing it rests on changes: a redefinition, a package, trace, an
// object of a class that reads its fields through code of its own, a
// deleted object, each between two turns, show in the next turn as the
// word-by-word run shows them.
TEST_F(MethodDecoding, RepeatedCallsSeeWhatChangesBetweenTurns)
{
    // One entry for both objects: the guarded one reads "secret" as "hidden".
    Con::evaluateText(
        "function SimObject::dmLoopStep(%this, %x) { %this.secret = %x; return %this.secret + 1; }"
        "package DmLoopPackage { function SimObject::dmLoopStep(%this, %x) { return %x - 100; } };"
        "function dmLoopRun(%o, %p)"
        "{"
        "  %r = \"\";"
        "  for (%i = 0; %i < 14; %i++)"
        "  {"
        "    if (%i == 3) eval(\"function SimObject::dmLoopStep(%this, %x) { return %x + 10; }\");"
        "    if (%i == 5) activatePackage(DmLoopPackage);"
        "    if (%i == 7) deactivatePackage(DmLoopPackage);"
        "    if (%i == 8) trace(1);"
        "    if (%i == 9) trace(0);"
        "    if (%i == 10) eval(\"function SimObject::dmLoopStep(%this, %x) { %this.secret = %x; return "
        "%this.secret + 1; }\");"
        "    if (%i == 11) %o = %p;"
        "    if (%i == 13) %o.delete();"
        "    %v = %o.dmLoopStep(%v);"
        "    %r = %r @ %v @ \",\";"
        "  }"
        "  return %r;"
        "}");
    const std::string script = "%o = new SimObject(); %p = new DmGuardedThing(); $dmIds = %o SPC %p;"
                               "%r = dmLoopRun(%o, %p); if (isObject(%o)) %o.delete(); return %r;";
    expectSameRuns({script});
    EXPECT_EQ(runLogged(script, true).substr(0, 46), "1,2,3,13,23,-77,-177,-167,-157,-147,-146,1,1,,");
}

// Numbers stored into fields print as the store instructions print them,
// around the one-digit texts that are stored without the formatter.
TEST_F(MethodDecoding, StoredNumbersPrintAsTheWords)
{
    std::vector<std::string> scripts;
    for (const char* total : {"8", "9", "-1", "9.5", "-0.5", "0", "10", "\"abcdefghijklmnopqrstuvwxyz\""})
        scripts.push_back(
            withObject(std::string("dmTotal = ") + total + "; dmFlags = " + total + ";",
                       "%r = %o.dmAdd(1) @ \"|\" @ %o.dmAdd(0.5) @ \"|\" @ %o.dmAdd(-11.5) @ \"|\" @ "
                       "%o.dmBits() @ \"|\" @ %o.dmAdd(-0) @ \"|\" @ %o.dmActivate().dmValue();"));
    expectSameRuns(scripts);
}

// A number an operation leaves goes straight on to the field store after it
// (`%this.n = %this.n + 1;`, `%this.on = !%this.on;`): every operand order,
// operation and field text, stores after and inside branches and
// operations that leave their number elsewhere store what the words store;
// tests of fields jump as the words jump.
TEST_F(MethodDecoding, FieldStoresOfOperationsAsTheWords)
{
    const std::string methods =
        "function DmT::dmOps(%this, %k) { %this.dmA = %this.dmA + 1; %this.dmB = 3 - %this.dmB;"
        "  %this.dmC = %this.dmA - %this.dmC; %this.dmD = %this.dmD / %k; %this.dmE = !%this.dmE;"
        "  %this.dmF = !%this.dmA; %this.dmG = %k * %this.dmG; }"
        "function DmT::dmUse(%this, %k) { if (%k) %k = %k + 1; %this.dmA = %this.dmA * %k;"
        "  if (%k > 1) %this.dmE = !%this.dmE; else %this.dmB = 0; %this.dmC = %this.dmC + %this.dmC + 1;"
        "  return %this.dmA * 10 + %k; }"
        "function DmT::dmCmp(%this, %k) { %n = 0; if (%this.dmA >= %this.dmB) %n = %n + 1;"
        "  if (%this.dmA < %this.dmC || %this.dmB == %k) %n = %n + 10; if (!(%this.dmC != %this.dmG)) %n = %n + 5;"
        "  if (%this.dmE < %k) %n = %n + 100; return %n * 1; }"
        "function DmT::dmShow(%this) { return %this.dmA @ \",\" @ %this.dmB @ \",\" @ %this.dmC @ \",\" @ "
        "%this.dmD @ \",\" @ %this.dmE @ \",\" @ %this.dmF @ \",\" @ %this.dmG; }";
    expectSameRuns(withFieldsHolding(methods, {"dmA", "dmB", "dmC", "dmD", "dmE", "dmF", "dmG"},
                                     {"0", "1", "8", "9", "42", "99", "100", "-1", "2.5", "007", " 3", "1e3",
                                      "abc", "", "16777217", "-0"},
                                     "%r = \"\"; for (%i = 0; %i < 3; %i++) { %o.dmOps(%i - 1); %k = %i * 2;"
                                     "  %r = %r @ %o.dmShow() @ \"|\" @ %o.dmUse(%i) @ \"|\";"
                                     "  %c = %o.dmCmp(%k); %r = %r @ %c @ \"|\"; }"
                                     "%r = %r @ %o.dmShow();"));
    EXPECT_NE(decodedMethod("DmT", "dmOps"), nullptr);
    EXPECT_NE(decodedMethod("DmT", "dmUse"), nullptr);
    EXPECT_NE(decodedMethod("DmT", "dmCmp"), nullptr);
}

// A counter kept in a field and stepped by a number (`%this.n = %this.n + 1;`,
// `%this.left = %this.left - %d;`) stores what the words store: steps up and
// down, whole, fractional, negative and large, constant and passed, from
// fields of one, two and more digits and of other texts, across 9 and 10 and
// below 0, in a chain and alone.
TEST_F(MethodDecoding, FieldCountersSteppedAsTheWords)
{
    const std::string methods =
        "function DmT::dmStep(%this, %k) { %this.dmA = %this.dmA + 1; %this.dmB = %this.dmB - 1;"
        "  %this.dmC = %this.dmC + 3; %this.dmD = %this.dmD - 10; %this.dmE = %this.dmE + 0.5;"
        "  %this.dmF = %this.dmF + %k; %this.dmG = %this.dmG - %k; %this.dmH = %this.dmH + 150;"
        "  %this.dmI = %this.dmI + -2; return %this; }"
        "function DmT::dmShow(%this) { return %this.dmA @ \",\" @ %this.dmB @ \",\" @ %this.dmC @ \",\" @ "
        "%this.dmD @ \",\" @ %this.dmE @ \",\" @ %this.dmF @ \",\" @ %this.dmG @ \",\" @ %this.dmH @ \",\" @ "
        "%this.dmI; }";
    expectSameRuns(withFieldsHolding(methods, {"dmA", "dmB", "dmC", "dmD", "dmE", "dmF", "dmG", "dmH", "dmI"},
                                     {"0", "1", "8", "9", "10", "12", "42", "99", "100", "-1", "2.5", "007", "05",
                                      " 3", "abc", "", "-0"},
                                     "%r = \"\"; for (%i = 0; %i < 12; %i++) { %k = %i - 3;"
                                     "  if (%i % 2) %k = %k / 2; %r = %r @ %o.dmStep(%k).dmShow() @ \"|\";"
                                     "  %o.dmStep(-%k); %r = %r @ %o.dmShow() @ \"|\"; }"));
    EXPECT_NE(decodedMethod("DmT", "dmStep"), nullptr);
}

// A field read again in the run that stored a digit into it reads that
// digit: after the read of another field, after a store of a constant, a
// toggle or a step, and not once a text, a number of two digits or a
// Parent:: call that stores into it came between.
TEST_F(MethodDecoding, FieldsReadAgainAfterTheirStoresAsTheWords)
{
    const std::string methods =
        "function DmT::dmReread(%this, %k) { %this.dmA = %this.dmA + 1;"
        "  if (%this.dmA >= %this.dmM) %this.dmA = 0; %this.dmX = %this.dmA * 2;"
        "  %this.dmB = !%this.dmB; %this.dmY = %this.dmB + 5;"
        "  %this.dmC = %this.dmC + 1; %this.dmC = \"t\"; %this.dmZ = %this.dmC + 1;"
        "  %this.dmE = %this.dmE + 9; %this.dmV = %this.dmE + %k;"
        "  %this.dmF = 3; %this.dmU = %this.dmF - %this.dmF; return %this; }"
        "function DmT::dmSetD(%this, %k) { %this.dmD = %k + 0; }"
        "function DmN::dmRereadD(%this, %k) { %this.dmD = %this.dmD + 1; Parent::dmSetD(%this, %k);"
        "  %this.dmV = %this.dmD + 1; return %this; }";
    const std::string shown = "%o.dmX @ \",\" @ %o.dmY @ \",\" @ %o.dmZ @ \",\" @ %o.dmV @ \",\" @ %o.dmU @ \"|\"";
    std::vector<std::string> scripts =
        withFieldsHolding(methods, {"dmA", "dmB", "dmC", "dmE", "dmF", "dmM"},
                          {"0", "1", "2", "5", "8", "9", "10", "99", "abc", "", "-0", "2.5", "05", " 3"},
                          "%r = \"\"; for (%i = 0; %i < 4; %i++) { %o.dmReread(%i); %r = %r @ " + shown +
                              "; } %r = %r @ %o.dmA @ %o.dmB @ %o.dmC @ %o.dmE;");
    const std::string parent =
        "%o = new SimObject() { class = \"DmN\"; superClass = \"DmT\"; dmD = 1; }; %r = \"\";"
        "for (%i = 0; %i < 3; %i++) { %o.dmRereadD(%i + 4); %r = %r @ %o.dmV @ \"|\"; }"
        "%o.delete(); return %r;";
    scripts.push_back(methods + parent);
    expectSameRuns(scripts);
    EXPECT_NE(decodedMethod("DmT", "dmReread"), nullptr);
    EXPECT_NE(decodedMethod("DmN", "dmRereadD"), nullptr);
    EXPECT_EQ(eval(methods + parent), "5|6|7|");
    EXPECT_EQ(eval(methods + withObject("dmA = 1; dmB = 0; dmC = 0; dmE = 0; dmF = 0; dmM = 3;",
                                        "%o.dmReread(7); %r = " + shown + "; %o.dmReread(8); %r = %r @ " +
                                            shown + ";")),
              "4,6,1,16,0|0,5,1,26,0| [,,,]");
}

// A field returned straight from the call in a loop reads what the field
// holds at that turn: set, emptied, on an object of a class that reads its
// fields through code of its own, on one of another class, traced, from a
// method redefined, on no object.
TEST_F(MethodDecoding, FieldReturnsInALoopSeeWhatChangesBetweenTurns)
{
    Con::evaluateText(
        "function SimObject::dmLoopSecret(%this) { return %this.secret; }"
        "function dmSecretRun(%o, %p, %q)"
        "{"
        "  %r = \"\";"
        "  for (%i = 0; %i < 14; %i++)"
        "  {"
        "    if (%i == 1) %o.secret = 5;"
        "    if (%i == 2) %o.secret = \"\";"
        "    if (%i == 3) %o.secret = \"a b\";"
        "    if (%i == 4) %o.setFieldValue(\"secret\", \"\");"
        "    if (%i == 5) { %o.secret = 7; %o = %p; }"
        "    if (%i == 6) %o = %q;"
        "    if (%i == 7) trace(1);"
        "    if (%i == 8) trace(0);"
        "    if (%i == 9) eval(\"function SimObject::dmLoopSecret(%this) { return %this.secret @ "
        "\\\"!\\\"; }\");"
        "    if (%i == 10) eval(\"function SimObject::dmLoopSecret(%this) { return %this.secret; }\");"
        "    if (%i == 11) %o = 0;"
        "    if (%i == 12) %o = %p.getId();"
        "    %v = %o.dmLoopSecret();"
        "    %r = %r @ %v @ \",\";"
        "  }"
        "  return %r;"
        "}");
    const std::string script =
        "%o = new SimObject() { secret = 1; }; %p = new DmGuardedThing() { secret = 2; };"
        "%q = new DmStaticThing(); %q.secret = 3; $dmIds = %o SPC %p SPC %q;"
        "%r = dmSecretRun(%o, %p, %q); %o.delete(); %p.delete(); %q.delete(); return %r;";
    expectSameRuns({script});
    EXPECT_EQ(runLogged(script, true),
              "1,5,,a b,,hidden,3,3,3,3!,3,,hidden,hidden,\n"
              "      Console trace enabled.\n"
              "      Entering SimObject::dmLoopSecret(#3)\n"
              "      Leaving SimObject::dmLoopSecret() - return 3\n"
              "Console trace disabled.\n"
              "<input> (1): Unable to find object: '0' attempting to call function 'dmLoopSecret'");
}

// Methods of one name in classes whose entries share a set of the method
// memos, called in turn from one block: each keeps its own finding, and each
// call runs its own class's method whatever changes between the calls.
TEST_F(MethodDecoding, MethodsSharingAMemoSetKeepTheirOwnFindings)
{
    constexpr int kClasses = 48;
    std::string methods = "function ScriptObject::dmKeyTo(%this, %t) { return %t; }"
                          "function dmKeyRun(%a, %b, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++)"
                          "  %r = %r @ %a.dmKey(%i) @ \",\" @ %b.dmKey(%i) @ \";\"; return %r; }";
    for (int k = 0; k < kClasses; ++k)
        methods += "function DmK" + std::to_string(k) + "::dmKey(%this, %x) { return %x + " + std::to_string(k) +
                   "; }";
    Con::evaluateText(methods.c_str());
    const auto entryOf = [](int k) {
        Namespace* ns = Namespace::find(StringTable::get().insert(("DmK" + std::to_string(k)).c_str()));
        return ns ? ns->findEntry(StringTable::get().insert("dmKey")) : nullptr;
    };
    int first = -1;
    int second = -1;
    for (int i = 0; i < kClasses && second < 0; ++i)
        for (int j = i + 1; j < kClasses && second < 0; ++j)
            if (DecodedFunctions::methodMemoSetFor(*entryOf(i)) == DecodedFunctions::methodMemoSetFor(*entryOf(j)))
            {
                first = i;
                second = j;
            }
    ASSERT_GE(second, 0) << "no two of the entries share a set";
    const std::string a = "DmK" + std::to_string(first);
    const std::string b = "DmK" + std::to_string(second);
    Con::evaluateText(("package DmKeyPackage { function " + a + "::dmKey(%this, %x) { return -%x; } };").c_str());
    const std::string objects = "%a = new ScriptObject() { class = \"" + a + "\"; }; %b = new ScriptObject(DmKeyB) "
                                "{ class = \"" + b + "\"; }; $dmIds = %a SPC %b;";
    const std::string end = " %a.delete(); %b.delete(); return %r;";
    // After calls of both in turn, both findings are held.
    eval(objects + "%r = dmKeyRun(%a, %b, 3);" + end);
    for (NamespaceEntry* entry : {entryOf(first), entryOf(second)})
    {
        const DecodedFunctions::MethodMemo* set = DecodedFunctions::methodMemoSetFor(*entry);
        const DecodedFunctions::MethodMemo& memo = set[set[0].entry != entry];
        EXPECT_EQ(memo.entry, entry);
        EXPECT_NE(memo.function, nullptr);
    }
    const std::vector<std::string> bodies = {
        "%r = dmKeyRun(%a, %b, 4);",
        "%r = dmKeyRun(%a, %b, 2) @ dmKeyRun(%b, %a, 2) @ dmKeyRun(%a, %a, 2);",
        "%r = dmKeyRun(%a, %b, 2); activatePackage(DmKeyPackage); %r = %r @ dmKeyRun(%a, %b, 2);"
        "deactivatePackage(DmKeyPackage); %r = %r @ dmKeyRun(%a, %b, 2);",
        "%r = dmKeyRun(%a, %b, 2); %a.class = \"" + b + "\"; %r = %r @ dmKeyRun(%a, %b, 2);",
        // A result that names an object by id, by name, by a number, or none.
        "%r = %a.dmKeyTo(%b).dmKey(1) @ %a.dmKeyTo(\"DmKeyB\").dmKey(2) @ %a.dmKeyTo(%b.getId() + 0).dmKey(3)"
        " @ %a.dmKeyTo(%b.getId() @ \"\").dmKey(4) @ %a.dmKeyTo(\"\").dmKey(5) @ dmKeyRun(%a.dmKeyTo(%a),"
        " %a.dmKeyTo(%b), 2);",
        // A method redefined into one with no decoded body and back, between
        // calls from sites that found it with one and without.
        "%r = dmKeyRun(%a, %b, 2); eval(\"function " + a + "::dmKey(%this, %x) { %t = %x @ \\\"t\\\"; return %t; "
        "}\"); %r = %r @ dmKeyRun(%a, %b, 2); eval(\"function " + a + "::dmKey(%this, %x) { return %x + " +
            std::to_string(first) + "; }\"); %r = %r @ dmKeyRun(%a, %b, 2);",
    };
    std::vector<std::string> scripts;
    for (const std::string& body : bodies)
        scripts.push_back(objects + body + end);
    expectSameRuns(scripts);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += std::to_string(i + first) + "," + std::to_string(i + second) + ";";
    EXPECT_EQ(runLogged(scripts[0], true), expected);
    const std::string pair0 = std::to_string(first) + "," + std::to_string(second) + ";";
    const std::string pair1 = std::to_string(first + 1) + "," + std::to_string(second + 1) + ";";
    EXPECT_EQ(runLogged(scripts.back(), true),
              pair0 + pair1 + "0t," + std::to_string(second) + ";1t," + std::to_string(second + 1) + ";" + pair0 +
                  pair1);
}
