/*
 * Exercises a key/value array object through direct C++ calls and through script text, both acting
 * on one array that scripts know as TestArray. The fixture registers that array before a test body
 * runs; script results come back as text through a global variable, and whole contents are
 * compared as comma-joined strings. The tests pin down the current position that lookups start
 * from, the handling of letter case, and sorts by natural order, by number or by script function.
 * Later ones cover exported C functions, the method listing and storage growth.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/library/arrayObject.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Gives a test a script engine, a sim kernel and one registered array. C++ code uses mArray and
// script code uses the name TestArray; both reach the same object, so a test can change it one way
// and check it the other.
class ArrayObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The array must be registered under its name before script text such as TestArray.count()
        // can find it. A failed ASSERT here ends SetUp and keeps the test body from running.
        mArray = new ArrayObject;
        ASSERT_TRUE(mArray->addToSim("TestArray"));
    }
    void TearDown() override
    {
        // Looks the array up by name because a test may have deleted it from script, as the
        // deleting comparator does. In that case mArray no longer points to a live object and must
        // not be touched.
        if (Sim::lookupObject("TestArray"))
            mArray->deleteObject();
    }
    static std::string var(const char* name) { return Con::getVariableText(name); }
    // Runs the expression as an assignment to the global $result and reads that back, so the
    // answer is text: a count of 0 is compared as "0" and true as "1". Pass an expression without
    // its closing semicolon; each call overwrites $result.
    static std::string eval(const std::string& expression)
    {
        Con::evaluateText(("$result = " + expression + ";").c_str());
        return var("$result");
    }
    // Appends in the order given and does not clear first, so repeated keys stay as separate
    // pairs.
    void fill(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        for (const auto& [key, value] : pairs)
            mArray->push_back(String(key), String(value));
    }
    // Joins the keys in storage order and drops the last comma. An empty array gives an empty
    // string, but so does a single pair with an empty key, so check count() where that difference
    // matters.
    std::string keys() const
    {
        std::string text;
        for (const ArrayObject::Pair& pair : mArray->getPairs())
            text += std::string(pair.key.c_str()) + ",";
        return text.substr(0, text.empty() ? 0 : text.size() - 1);
    }
    std::string values() const
    {
        std::string text;
        for (const ArrayObject::Pair& pair : mArray->getPairs())
            text += std::string(pair.value.c_str()) + ",";
        return text.substr(0, text.empty() ? 0 : text.size() - 1);
    }
    // Stores the values under the same key "k", for tests where only the values and their order
    // count.
    void fillValues(const std::vector<const char*>& list)
    {
        for (const char* value : list)
            mArray->push_back(String("k"), String(value));
    }

    // Members are built from top to bottom and destroyed in reverse, so mKernel goes before
    // mEngine. TearDown runs ahead of both, while the array can still be deleted normally.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    ArrayObject* mArray = nullptr;
};
} // namespace

TEST_F(ArrayObjects, NewArrayAndThePosition)
{
    EXPECT_EQ(eval("TestArray.count()"), "0");
    EXPECT_EQ(eval("TestArray.getCurrent()"), "0");
    EXPECT_EQ(eval("TestArray.moveFirst()"), "0");
    EXPECT_EQ(eval("TestArray.moveLast()"), "0");
    // With no pairs, moveFirst and moveLast answer 0, but a step forward or back answers -1.
    EXPECT_EQ(eval("TestArray.moveNext()"), "-1");
    EXPECT_EQ(eval("TestArray.movePrev()"), "-1");
    EXPECT_EQ(eval("TestArray.getKey(0)"), "");

    fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_EQ(mArray->moveLast(), 2);
    // The failed step returns -1 without moving: the position is still 2, which is why movePrev
    // then returns 1.
    EXPECT_EQ(mArray->moveNext(), -1);
    EXPECT_EQ(mArray->movePrev(), 1);
    EXPECT_EQ(mArray->getIndexFromKey(String("a")), 0); // the wrapped pass
    EXPECT_EQ(mArray->getIndexFromKey(String("b")), 1);
    EXPECT_EQ(mArray->getIndexFromValue(String("3")), 2);
    EXPECT_EQ(mArray->getIndexFromKey(String("zz")), -1);
    // The lookups above began at position 1 and found pairs at 0, 1 and 2, yet none of them moved
    // it.
    EXPECT_EQ(mArray->getCurrent(), 1);

    // Removals leave the position where it was, even past the end.
    mArray->setCurrent(2);
    mArray->erase(0);
    EXPECT_EQ(mArray->getCurrent(), 2);
    // Two pairs remain, so position 2 is one past the last. The search still finds b at 0,
    // moveNext has nowhere to go, and movePrev steps back onto index 1.
    EXPECT_EQ(mArray->getIndexFromKey(String("b")), 0);
    EXPECT_EQ(mArray->moveNext(), -1);
    EXPECT_EQ(mArray->movePrev(), 1);
    mArray->empty();
    EXPECT_EQ(mArray->getCurrent(), 0);
}

TEST_F(ArrayObjects, PopToEmptyThenPushAgain)
{
    fill({{"only", "1"}});
    mArray->pop_back();
    EXPECT_EQ(mArray->count(), 0);
    // Popping differs from erase: it pulls the position back to the last index, and with no pairs
    // left that is -1.
    EXPECT_EQ(mArray->getCurrent(), -1);
    // Popping an empty array does nothing, and the position stays at -1 rather than sinking
    // further.
    mArray->pop_back();
    mArray->pop_front();
    mArray->push_back(String("x"), String("1"));
    mArray->push_back(String("y"), String("2"));
    EXPECT_EQ(mArray->getCurrent(), -1);
    // A position below 0 searches from the start.
    EXPECT_EQ(mArray->getIndexFromKey(String("x")), 0);
    EXPECT_EQ(mArray->getIndexFromKey(String("y")), 1);
    // Pushing did not lift the position from -1, so the first step forward lands on index 0.
    EXPECT_EQ(mArray->moveNext(), 0);

    fill({{"z", "3"}});
    mArray->setCurrent(2);
    // The array is x, y, z with the position at 2. Removing x leaves two pairs, and the position
    // follows to the new last index, 1.
    mArray->pop_front();
    EXPECT_EQ(mArray->getCurrent(), 1);
    EXPECT_EQ(keys(), "y,z");
}

TEST_F(ArrayObjects, CaseSensitivityOfKeysAndValues)
{
    fill({{"Apple", "Red"}, {"apple", "red"}, {"pear", "RED"}});
    // Without case sensitivity, "APPLE" matches Apple and apple, and "red" matches all three
    // spellings of the value.
    EXPECT_EQ(mArray->countKey(String("APPLE")), 2);
    EXPECT_EQ(mArray->countValue(String("red")), 3);
    Con::evaluateText("TestArray.caseSensitive = true;");
    ASSERT_TRUE(mArray->isCaseSensitive());
    EXPECT_EQ(mArray->countKey(String("APPLE")), 0);
    EXPECT_EQ(mArray->countValue(String("red")), 1);
    // The flag governs removal of duplicates as well as counting, so Apple and apple both survive
    // here.
    mArray->uniqueKey();
    EXPECT_EQ(keys(), "Apple,apple,pear");

    mArray->setCaseSensitive(false);
    // The first of two equal keys is kept together with its value: Apple/Red stays and apple/red
    // goes. The values left are Red and RED, which also match without case, so uniqueValue then
    // removes pear.
    mArray->uniqueKey();
    EXPECT_EQ(keys(), "Apple,pear");
    EXPECT_EQ(values(), "Red,RED");
    mArray->uniqueValue();
    EXPECT_EQ(keys(), "Apple");
}

TEST_F(ArrayObjects, InsertClampsAndIndexesOutsideDoNothing)
{
    fill({{"a", "1"}, {"b", "2"}});
    // An index past the end appends and a negative one goes to the front. From a,b this gives
    // a,b,end, then front,a,b,end; inserting at 2 puts mid ahead of b.
    mArray->insert(String("end"), String("e"), 99);
    mArray->insert(String("front"), String("f"), -5);
    mArray->insert(String("mid"), String("m"), 2);
    EXPECT_EQ(keys(), "front,a,mid,b,end");
    mArray->push_front(String("first"), String(""));
    EXPECT_EQ(keys(), "first,front,a,mid,b,end");

    // The new text comes first and the index second, the other way round from what the names may
    // suggest.
    mArray->setKey(String("A"), 2);
    mArray->setValue(String("one"), 2);
    // Six pairs make 0 to 5 the valid indexes, so 6 is the first one past the end. Writes and
    // erases there are ignored and reads give empty text.
    for (int index : {-1, 6, 100})
    {
        mArray->setKey(String("bad"), index);
        mArray->setValue(String("bad"), index);
        mArray->erase(index);
        EXPECT_STREQ(mArray->getKey(index).c_str(), "");
        EXPECT_STREQ(mArray->getValue(index).c_str(), "");
    }
    EXPECT_EQ(keys(), "first,front,A,mid,b,end");
    EXPECT_EQ(values(), ",f,one,m,2,e");
}

TEST_F(ArrayObjects, ScriptMethodsAndTheKeyField)
{
    // Assigning to the key field appends a pair instead of replacing one, so the same assignment
    // twice stores x twice, and reading the field gives no value back. The added pairs then make
    // x,x,noValue,k; push_front puts f first and insert places i at 1.
    Con::evaluateText("TestArray.key[\"x\"] = 5; TestArray.key[\"x\"] = 5;"
                      "$read = TestArray.key[\"x\"];"
                      "TestArray.add(\"noValue\");"
                      "TestArray.push_back(\"k\", \"v\");"
                      "TestArray.push_front(\"f\");"
                      "TestArray.insert(\"i\", \"w\", 1);");
    EXPECT_EQ(var("$read"), "");
    EXPECT_EQ(keys(), "f,i,x,x,noValue,k");
    EXPECT_EQ(values(), ",w,5,5,,v");
    EXPECT_EQ(eval("TestArray.countKey(\"X\")"), "2");
    EXPECT_EQ(eval("TestArray.getValue(2)"), "5");
    EXPECT_EQ(eval("TestArray.getIndexFromValue(\"v\")"), "5");

    test::LogCapture log;
    Con::evaluateText("TestArray.setCurrent(5); TestArray.setCurrent(6); TestArray.setCurrent(-1);");
    // Index 5 is the last of six pairs and is accepted. The two refused calls that follow leave it
    // in place.
    EXPECT_EQ(mArray->getCurrent(), 5);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ArrayObject::setCurrent( 6 ) is out of the array bounds!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ArrayObject::setCurrent( -1 ) is out of the array bounds!"));
}

TEST_F(ArrayObjects, SetCurrentOutOfBoundsLogs)
{
    fill({{"a", ""}, {"b", ""}, {"c", ""}});
    // Capturing begins after the pairs are added, so the single expected line can only come from
    // setCurrent.
    test::LogCapture log;
    mArray->setCurrent(5);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "ArrayObject::setCurrent( 5 ) is out of the array bounds!");
    EXPECT_EQ(mArray->getCurrent(), 0);
}

TEST_F(ArrayObjects, EchoListsEveryPair)
{
    fill({{"a", "1"}, {"b", "two"}});
    test::LogCapture log;
    Con::evaluateText("TestArray.echo();");
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"ArrayObject Listing:", "Index   Key       Value",
                                               "0      [a]    =>    1", "1      [b]    =>    two"}));
}

TEST_F(ArrayObjects, SecondArrayOperations)
{
    auto* other = new ArrayObject;
    ASSERT_TRUE(other->addToSim("OtherArray"));
    other->push_back(String("k"), String("1"));
    other->push_back(String("j"), String("2"));
    other->push_back(String("q"), String("3"));
    other->push_back(String("r"), String("4"));
    // Moved off 0 so that duplicate can be seen to copy the position as well as the pairs.
    other->setCurrent(3);
    fill({{"K", "x"}, {"a", "y"}, {"k", "z"}});

    // Targets that name no array return false and change nothing.
    auto* plain = test::newRegisteredObject("NotAnArray");
    for (const char* method : {"duplicate", "crop", "append"})
        for (const char* target : {"NoSuchArray", "NotAnArray", ""})
            EXPECT_EQ(eval(std::string("TestArray.") + method + "(\"" + target + "\")"), "0") << method;
    EXPECT_EQ(keys(), "K,a,k");
    plain->deleteObject();

    // Crop removes pairs whose key also occurs in the other array. Case is ignored here, so K and
    // k both match its k and only a remains.
    EXPECT_EQ(eval("TestArray.crop(OtherArray)"), "1");
    EXPECT_EQ(keys(), "a");
    EXPECT_EQ(eval("TestArray.append(OtherArray)"), "1");
    EXPECT_EQ(keys(), "a,k,j,q,r");
    // Appending an array to itself doubles it from 5 to 10 pairs; the pairs added during the call
    // are not appended again.
    EXPECT_EQ(eval("TestArray.append(TestArray)"), "1");
    EXPECT_EQ(keys(), "a,k,j,q,r,a,k,j,q,r");
    // Duplicating from itself must not clear the source before copying, so all 10 pairs remain.
    EXPECT_EQ(eval("TestArray.duplicate(TestArray)"), "1");
    EXPECT_EQ(mArray->count(), 10);
    EXPECT_EQ(eval("TestArray.duplicate(OtherArray)"), "1");
    EXPECT_EQ(keys(), "k,j,q,r");
    EXPECT_EQ(values(), "1,2,3,4");
    EXPECT_EQ(mArray->getCurrent(), 3);
    EXPECT_EQ(eval("TestArray.crop(TestArray)"), "1");
    EXPECT_EQ(mArray->count(), 0);
    // The fixture deletes only TestArray, so this second array has to be removed here.
    other->deleteObject();
}

TEST_F(ArrayObjects, NaturalAndNumericSorts)
{
    const struct
    {
        const char* method;
        std::vector<const char*> input;
        const char* sorted;
    } cases[] = {
        {"sort()", {"1", "3", "2"}, "3,2,1"},
        {"sort(true)", {"1", "3", "2"}, "1,2,3"},
        {"sorta()", {"item10", "item2", "7", "10"}, "7,10,item2,item10"},
        {"sortd()", {"item10", "item2", "7", "10"}, "item10,item2,10,7"},
        {"sorta()", {"7", "007"}, "007,7"},
        {"sorta()", {"b", "_x", "a"}, "a,b,_x"},
        {"sortn(true)", {"10", "9", "abc", "-1"}, "-1,abc,9,10"},
        {"sortna()", {"2.5", "1e1", " 3"}, "2.5, 3,1e1"},
        {"sortnd()", {"2.5", "1e1", " 3"}, "1e1, 3,2.5"},
        {"sortn()", {"1", "3", "2"}, "3,2,1"},
    };
    for (const auto& c : cases)
    {
        mArray->empty();
        fillValues(c.input);
        // Each list has at least two values, so position 1 is valid, and sorting must leave it
        // there even though the pairs move.
        mArray->setCurrent(1);
        Con::evaluateText((std::string("TestArray.") + c.method + ";").c_str());
        EXPECT_EQ(values(), c.sorted) << c.method;
        EXPECT_EQ(mArray->getCurrent(), 1) << c.method;
    }

    // "a b" and "ab" rank equal, as do Apple and apple without case.
    mArray->empty();
    fillValues({"ab", "a b", "Apple", "apple"});
    mArray->sortPairs(true, true, false);
    EXPECT_EQ(values(), "ab,a b,Apple,apple");
    // Descending order does not reverse ties: Apple still precedes apple, and "ab" still precedes
    // "a b", as in the order they had before.
    mArray->sortPairs(true, false, false);
    EXPECT_EQ(values(), "Apple,apple,ab,a b");
    // With case counted, capitals rank before small letters, so Apple moves ahead of ab while
    // apple stays last.
    mArray->setCaseSensitive(true);
    mArray->sortPairs(true, true, false);
    EXPECT_EQ(values(), "Apple,ab,a b,apple");

    // By key.
    mArray->empty();
    fill({{"b", "1"}, {"c", "2"}, {"a", "3"}});
    Con::evaluateText("TestArray.sortka();");
    EXPECT_EQ(keys(), "a,b,c");
    Con::evaluateText("TestArray.sortk();");
    EXPECT_EQ(keys(), "c,b,a");
    mArray->empty();
    fill({{"10", "a"}, {"9", "b"}, {"x", "c"}});
    // The keys are compared as numbers with x as 0, giving x, 9, 10 and so the values c, b, a.
    Con::evaluateText("TestArray.sortnka();");
    EXPECT_EQ(values(), "c,b,a");
    Con::evaluateText("TestArray.sortnk(false);");
    EXPECT_EQ(values(), "a,b,c");
}

TEST_F(ArrayObjects, FunctionSorts)
{
    Con::evaluateText("function arrayTestSub(%a, %b) { $calls++; return %a - %b; }"
                      "function arrayTestFraction(%a, %b) { return 0.9; }"
                      "function arrayTestWords(%a, %b) { return \" -2x\"; }");
    fillValues({"3", "1", "2"});
    mArray->setCurrent(2);
    // The function returns a negative, zero or positive number like strcmp, so a - b sorts
    // upwards. The variants ending in d reverse that order.
    Con::evaluateText("TestArray.sortf(arrayTestSub);");
    EXPECT_EQ(values(), "1,2,3");
    Con::evaluateText("TestArray.sortfd(arrayTestSub);");
    EXPECT_EQ(values(), "3,2,1");
    // This function and the next give one constant answer whatever the arguments are, and neither
    // disturbs the 3,2,1 order.
    Con::evaluateText("TestArray.sortf(arrayTestFraction);");
    EXPECT_EQ(values(), "3,2,1");
    Con::evaluateText("TestArray.sortf(arrayTestWords);");
    EXPECT_EQ(values(), "3,2,1");
    EXPECT_EQ(mArray->getCurrent(), 2);

    mArray->empty();
    fill({{"b", "1"}, {"c", "2"}, {"a", "3"}});
    // The k variants hand keys instead of values to the function.
    Con::evaluateText("function arrayTestKeys(%a, %b) { return strcmp(%a, %b); }"
                      "TestArray.sortfk(arrayTestKeys);");
    EXPECT_EQ(keys(), "a,b,c");
    Con::evaluateText("TestArray.sortfkd(arrayTestKeys);");
    EXPECT_EQ(keys(), "c,b,a");

    // One pair: the function is never called.
    mArray->empty();
    fillValues({"1"});
    Con::evaluateText("$calls = 0; TestArray.sortf(arrayTestSub);");
    EXPECT_EQ(var("$calls"), "0");

    // A missing function reports each call and ranks everything equal.
    mArray->empty();
    fillValues({"2", "1"});
    test::LogCapture log;
    Con::evaluateText("TestArray.sortf(arrayTestMissing);");
    EXPECT_EQ(values(), "2,1");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ArrayObjects, ComparatorsThatMisbehave)
{
    // Random answers: the sort ends with the same pairs, reordered somehow.
    Con::evaluateText("function arrayTestRandom(%a, %b) { $seed = ($seed * 7 + 3) % 11; return $seed - 5; }");
    for (int i = 0; i < 200; ++i)
        mArray->push_back(String("k"), String(std::to_string(i).c_str()));
    Con::evaluateText("TestArray.sortf(arrayTestRandom);");
    ASSERT_EQ(mArray->count(), 200);
    EXPECT_EQ(mArray->countValue(String("0")), 1);
    EXPECT_EQ(mArray->countValue(String("199")), 1);

    // A comparator that edits the array: its edits stand.
    Con::evaluateText("function arrayTestEditor(%a, %b) { TestArray.push_back(\"added\", %a); "
                      "TestArray.erase(0); return %a - %b; }");
    mArray->empty();
    fillValues({"3", "1", "2"});
    Con::evaluateText("TestArray.sortf(arrayTestEditor);");
    EXPECT_EQ(mArray->count(), 3);
    EXPECT_EQ(mArray->countKey(String("added")), 3);

    // A sort started inside a comparison keeps the outer sort's function.
    Con::evaluateText(
        "new ArrayObject(InnerArray);"
        "InnerArray.push_back(\"\", 2); InnerArray.push_back(\"\", 1);"
        "function arrayTestInner(%a, %b) { return %b - %a; }"
        "function arrayTestNested(%a, %b) { InnerArray.sortf(arrayTestInner); return %a - %b; }");
    mArray->empty();
    fillValues({"3", "1", "2", "5", "4"});
    Con::evaluateText("TestArray.sortf(arrayTestNested);");
    EXPECT_EQ(values(), "1,2,3,4,5");
    EXPECT_EQ(eval("InnerArray.getValue(0)"), "2");
    Con::evaluateText("InnerArray.delete();");

    // A comparator that deletes the array: the sort stops touching it.
    Con::evaluateText("function arrayTestDeleter(%a, %b) { if (isObject(TestArray)) TestArray.delete(); "
                      "return 1; }");
    mArray->empty();
    fillValues({"3", "1", "2"});
    Con::evaluateText("TestArray.sortf(arrayTestDeleter);");
    EXPECT_EQ(Sim::lookupObject("TestArray"), nullptr);
}

TEST_F(ArrayObjects, EngineExports)
{
    // A null name gives a handle to the running program itself, so the lookups need these
    // functions exported from the test binary.
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = ArrayObject* (*)();
    using Count = std::int32_t (*)(ArrayObject*);
    using Sort = void (*)(ArrayObject*);
    // dlsym returns an untyped address, so the aliases above must match the exported signatures by
    // hand; the compiler cannot check them.
    auto create = reinterpret_cast<Create>(dlsym(library, "fnArrayObject_create"));
    auto count = reinterpret_cast<Count>(dlsym(library, "fnArrayObject_count"));
    auto sorta = reinterpret_cast<Sort>(dlsym(library, "fnArrayObject_sorta"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(sorta, nullptr);
    for (const char* name : {"fnArrayObject_staticGetType", "fnArrayObject_getKey", "fnArrayObject_push_back",
                             "fnArrayObject_insert", "fnArrayObject_duplicate", "fnArrayObject_echo",
                             "fnArrayObject_sortfkd", "fnArrayObject_sortnk"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;

    ArrayObject* created = create();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isProperlyAdded());
    created->push_back(String("b"), String("2"));
    created->push_back(String("a"), String("1"));
    {
        test::LogCapture log;
        // Two pairs are stored, yet the call answers 0 and logs an error, because exported methods
        // refuse to work until the engine is marked initialized. The create call above worked
        // without it.
        EXPECT_EQ(count(created), 0);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling ArrayObject::count"));
    }
    EngineAPI::setEngineInitialized(true);
    // EXPECT rather than ASSERT lets a failure carry on to the line that clears the flag again,
    // which would otherwise stay set for later tests.
    EXPECT_EQ(count(created), 2);
    sorta(created);
    EngineAPI::setEngineInitialized(false);
    EXPECT_STREQ(created->getValue(0).c_str(), "1");
    created->deleteObject();
    dlclose(library);
}

TEST_F(ArrayObjects, DumpMethodsListsTheNamespaceChain)
{
    Con::evaluateText("function ArrayObject::arrayTestOwn(%this, %x) { return %x; }"
                      "$methods = TestArray.dumpMethods();");
    // dumpMethods hands back a reference to a new array with method names as keys. A failed lookup
    // gives null, which the cast passes on to the ASSERT.
    auto* methods = dynamic_cast<ArrayObject*>(Sim::lookupObject(var("$methods").c_str()));
    ASSERT_NE(methods, nullptr);
    EXPECT_GT(methods->count(), 40);
    const std::int32_t own = methods->getIndexFromKey(String("arrayTestOwn"));
    ASSERT_GE(own, 0);
    const std::string ownValue = methods->getValue(own).c_str();
    EXPECT_EQ(ownValue.substr(0, 4), "0\n0\n") << ownValue;
    const std::int32_t count = methods->getIndexFromKey(String("count"));
    ASSERT_GE(count, 0);
    const std::string countValue = methods->getValue(count).c_str();
    // rfind with position 0 can match only at the start, so this is a prefix check. Each value
    // opens with two numbers on their own lines, and the usage text comes after them.
    EXPECT_EQ(countValue.rfind("0\n0\n", 0), 0u) << countValue;
    EXPECT_NE(countValue.find("Get the number of elements in the array."), std::string::npos);
    const std::int32_t getKey = methods->getIndexFromKey(String("getKey"));
    ASSERT_GE(getKey, 0);
    EXPECT_EQ(std::string(methods->getValue(getKey).c_str()).rfind("3\n3\n", 0), 0u);
    // The chain reaches SimObject's own methods.
    EXPECT_GE(methods->getIndexFromKey(String("dumpMethods")), 0);
    // The listing is a separate object that the fixture does not know about, so the test deletes
    // it.
    methods->deleteObject();
}

// Filling one pair at a time moves the pairs only a logarithmic number of
// times: the storage grows by half each time it is full, whichever way a pair
// is added.
// Every growth adds at least half the capacity, whichever way pairs come in:
// a fixed step shows at the first growth past a few dozen pairs. Pairs added
// at the front or in the middle move all behind them, so that mix stays
// small; appends alone reach the large sizes.
TEST_F(ArrayObjects, StorageGrowsGeometrically)
{
    struct Case
    {
        const char* ways;
        bool appendsOnly;
        int pairs;
        // Twenty growths by half multiply the capacity about 3,325 times and thirty about 191,000
        // times, which leaves room for 6,000 and 100,000 pairs from a small start.
        std::uint32_t mostGrowths;
    };
    // The appends come second and start from the capacity the mix left.
    const Case cases[] = {{"back, front and middle in turn", false, 6'000, 20},
                          {"back only", true, 100'000, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ways);
        mArray->empty();
        std::uint32_t growths = 0;
        std::uint32_t capacity = mArray->getPairs().capacity();
        for (int i = 0; i < c.pairs; ++i)
        {
            const int way = c.appendsOnly ? 0 : i % 3;
            if (way == 0)
                mArray->push_back(String("k"), String("v"));
            else if (way == 1)
                mArray->push_front(String("k"), String("v"));
            else
                mArray->insert(String("k"), String("v"), i / 2);
            // Read after each single add, so no growth can slip by unseen between two checks.
            const std::uint32_t now = mArray->getPairs().capacity();
            if (now != capacity)
            {
                ++growths;
                // Capacity 48 must grow to at least 72. A fixed step of 16 would pass from 32 to
                // 48 but fail next at 64. A shrinking capacity fails here too.
                ASSERT_GE(now, capacity + capacity / 2) << "at " << i << " pairs";
                capacity = now;
            }
        }
        EXPECT_EQ(mArray->count(), c.pairs);
        EXPECT_LE(growths, c.mostGrowths);
    }
}
