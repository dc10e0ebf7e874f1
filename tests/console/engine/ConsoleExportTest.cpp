/*
 * Checks that one body, declared with Exported and a typed header, serves both scripts and a host
 * that calls a native export. The engine's exports are looked up by binding name and called before
 * and after the engine counts as initialised, while the test program's own exports are called
 * directly with packed argument records. The last tests read the EngineFunctionInfo records that
 * describe the exports: prototype, scope, argument types and default values. Exports refuse to run
 * until the engine is initialised, so tests that expect results hold a script engine, a simulation
 * kernel and an EngineInitialized object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "core/strings/unicode.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Declarations as any source file makes them: one body for the script
// function and its export.
const ConsoleExportHeader<float(float, std::int32_t)> kExportScaleHeader{"F32", "( F32 value, S32 times )",
                                                                         ""};
// The signature lists only the declared arguments, not the object the method runs on. The export
// adds that object itself, which is why its record below reports 3 arguments for these two.
const ConsoleExportHeader<const char*(SimObject*, bool)> kDescribeHeader{
    "String", "( SimObject* other, bool loud )", ""};
} // namespace

// The bounds include the function name: 3 and 3 for the name, the value and the times.
ConsoleFunction(consoleExportTestScale, float, 3, 3, "( value, times ) Multiplies.", Exported,
                &kExportScaleHeader)
{
    // argv[0] is the function name, so the arguments start at 1. An exported call comes through
    // here too, which means its typed int has to arrive as a script value with readable text.
    return argv[1].getFloat() * static_cast<float>(std::atoi(argv[2].getText()));
}

// A method has two slots ahead of its arguments, so two arguments make a count of 4 and the first
// of them is argv[2].
ConsoleMethod(SimObject, consoleExportTestDescribe, const char*, 4, 4, "( other, loud ) Names both.",
              Exported, &kDescribeHeader)
{
    // The object is found again from its text. A null pointer passed through the export finds
    // nothing and is reported as "none".
    SimObject* other = Sim::lookupObject(argv[2].getText());
    std::string text = std::string(object->getIdString()) + "/" + (other ? other->getIdString() : "none");
    if (argv[3].getBool())
        text += "!";
    // The local string ends with this call, so its text is handed to the script result storage
    // instead of returning a pointer into it.
    return EngineAPI::storeScriptResult(String(text.c_str()));
}

// The counterpart to the two above: without Exported and a header, only the script function
// exists.
ConsoleFunction(consoleExportTestPlain, std::int32_t, 1, 1, "() Not exported.")
{
    return 5;
}

namespace
{
std::string utf8(const char16_t* text)
{
    return test::fromUtf16(text);
}

using test::EngineInitialized;

/// The export as a host finds it in the engine library.
template <class F>
F lookup(const char* binding)
{
    // A raw pointer type such as void* takes the plain symbol address, and any other F is a
    // callable wrapper built from the binding. Only the branch that fits F is instantiated, so
    // neither kind has to support the other's construction.
    if constexpr (std::is_pointer_v<F>)
        return test::exportedFunction<F>(binding);
    else
        return F(binding);
}
} // namespace

// No EngineInitialized object is made here, so every call must be turned away before it reaches
// its body.
TEST(ConsoleExport, ExportsRefuseBeforeTheEngineIsInitialised)
{
    struct Case
    {
        const char* binding;
        const char* message;
        // The return types differ, so each entry turns its own result into text and one table can
        // hold them all. The lambdas capture nothing, which is what lets them convert to plain
        // function pointers.
        std::string (*call)(const char* binding);
    };
    const Case cases[] = {
        {"fnreloadResource", "EngineAPI: Engine not initialized when calling reloadResource",
         [](const char* binding)
         {
             test::FunctionExport<void(const char16_t*)>{binding}(u"art/box.dts");
             return std::string("-");
         }},
        {"fnisClass", "EngineAPI: Engine not initialized when calling isClass",
         [](const char* binding)
         { return std::to_string(test::FunctionExport<bool(const char16_t*)>(binding)(u"SimObject")); }},
        {"fngetUserPath", "EngineAPI: Engine not initialized when calling getUserPath",
         [](const char* binding)
         { return "[" + utf8(test::FunctionExport<const char16_t*()>(binding)()) + "]"; }},
        {"fncountBits", "EngineAPI: Engine not initialized when calling countBits",
         [](const char* binding)
         { return std::to_string(test::FunctionExport<std::int32_t(std::int32_t)>(binding)(7)); }},
        {"fnSimSet_getCount", "EngineAPI: Engine not initialized when calling SimSet::getCount",
         [](const char* binding)
         { return std::to_string(test::MethodExport<std::int32_t(SimSet*)>(binding)(nullptr)); }},
    };
    // Matched to the cases by index. A refused call gives the zero value of its type, and "-"
    // stands for the void one. The arguments would give something else if the body ran:
    // countBits(7) would be 3 and isClass of SimObject would be 1.
    const std::string expected[] = {"-", "0", "[]", "0", "0"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        ASSERT_NE(lookup<void*>(cases[i].binding), nullptr) << cases[i].binding;
        // A new capture for each case, so the count of one line belongs to this call alone.
        test::LogCapture log;
        EXPECT_EQ(cases[i].call(cases[i].binding), expected[i]) << cases[i].binding;
        ASSERT_EQ(log.lines().size(), 1u) << cases[i].binding;
        EXPECT_EQ(log.lines()[0].text, cases[i].message);
        EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    }
}

TEST(ConsoleExport, ExportsRunTheScriptBodyWithTypedArguments)
{
    // Locals are destroyed in reverse order, so the initialised state ends before the kernel and
    // the engine go.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    EngineInitialized initialized(true);

    const auto isClass = lookup<test::FunctionExport<bool(const char16_t*)>>("fnisClass");
    const auto isMemberOfClass =
        lookup<test::FunctionExport<bool(const char16_t*, const char16_t*)>>("fnisMemberOfClass");
    const auto countBits = lookup<test::FunctionExport<std::int32_t(std::int32_t)>>("fncountBits");
    const auto nameToID = lookup<test::FunctionExport<std::int32_t(const char16_t*)>>("fnnameToID");
    // This one is bound to getCategoryOfClass, and the error text expected further down carries
    // that name.
    const auto getDescription =
        lookup<test::FunctionExport<const char16_t*(const char16_t*)>>("fngetCategoryOfClass");
    const auto fileExt = lookup<test::FunctionExport<const char16_t*(const char16_t*)>>("fnfileExt");
    ASSERT_TRUE(isClass && isMemberOfClass && countBits && nameToID && getDescription && fileExt);

    EXPECT_TRUE(isClass(u"SimSet"));
    EXPECT_FALSE(isClass(u"NoSuchClass"));
    // A null text is answered as an unknown class.
    EXPECT_FALSE(isClass(nullptr));
    EXPECT_TRUE(isMemberOfClass(u"SimGroup", u"simobject"));
    // Whole numbers keep every bit on their way through the script value.
    EXPECT_EQ(countBits(0x7fffffff), 31);
    // -1 has all 32 bits set. The value before it shows why exactness matters: as a float,
    // 0x7fffffff would round to 0x80000000, which has one set bit instead of 31.
    EXPECT_EQ(countBits(-1), 32);
    EXPECT_EQ(utf8(fileExt(u"scripts/main.cs")), ".cs");
    // A struct result comes back by value.
    const auto generateUUID = lookup<test::FunctionExport<Quenor::UUID()>>("fngenerateUUID");
    ASSERT_NE(generateUUID, nullptr);
    const Quenor::UUID made = generateUUID();
    EXPECT_FALSE(made.isNull());
    EXPECT_FALSE(made == generateUUID());

    SimObject* object = test::newRegisteredObject("ExportTarget");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(nameToID(u"ExportTarget"), static_cast<std::int32_t>(object->getId()));
    EXPECT_EQ(nameToID(u"Missing"), -1);
    {
        // The capture lives in its own block, so it sees only the output of this one lookup.
        test::LogCapture log;
        EXPECT_EQ(utf8(getDescription(u"NoSuchClass")), "");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "getCategoryOfClass - no class called 'NoSuchClass'"));
    }
    // Has to happen while the kernel is still alive, and that ends with the scope of the test.
    object->deleteObject();
}

TEST(ConsoleExport, DeclaredFunctionsAndMethodsExportTheirOneBody)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    EngineInitialized initialized(true);
    SimObject* first = test::newRegisteredObject();
    SimObject* second = test::newRegisteredObject();

    // The script side: the same body.
    EXPECT_EQ(test::call({"consoleExportTestScale", "1.5", "4"}), "6");
    const std::string both = std::string(first->getIdString()) + "/" + second->getIdString();
    // "1" reads as true, so the body adds the exclamation mark; the false passed through the
    // export further down leaves it off.
    EXPECT_EQ(test::callMethod(first, {"consoleExportTestDescribe", second->getIdString(), "1"}), both + "!");

    // Exports of the test program itself are called directly (a program
    // does not publish its symbols to dlsym). A record of a float and an
    // int is 8 bytes and travels by value.
    using Scale = EngineAPI::ExportOf<decltype(&kExportScaleHeader)>;
    static_assert(std::is_same_v<Scale::Param, Scale::Record>);
    Scale::Record scale{};
    // The index is the position in the header's signature: 0 is the float value and 1 the int
    // count, so the call works out 2.5 times 3.
    EngineAPI::packedSet<0>(scale, 2.5f);
    EngineAPI::packedSet<1>(scale, 3);
    EXPECT_EQ(fnconsoleExportTestScale(scale), 7.5f);

    // A pointer and a bool are more than 8 bytes: by reference.
    using Describe = EngineAPI::ExportOf<decltype(&kDescribeHeader)>;
    static_assert(std::is_same_v<Describe::Param, const Describe::Record*>);
    Describe::Record describe{};
    EngineAPI::packedSet<0>(describe, second);
    EngineAPI::packedSet<1>(describe, false);
    EXPECT_EQ(utf8(fnSimObject_consoleExportTestDescribe(first, &describe)), both);
    // The cast gives the null the type of the slot, as a bare nullptr has a type of its own.
    EngineAPI::packedSet<0>(describe, static_cast<SimObject*>(nullptr));
    EngineAPI::packedSet<1>(describe, true);
    EXPECT_EQ(utf8(fnSimObject_consoleExportTestDescribe(first, &describe)),
              std::string(first->getIdString()) + "/none!");

    // Without the word Exported nothing is exported.
    EXPECT_EQ(lookup<void*>("fnconsoleExportTestPlain"), nullptr);
    // The engine's list of records answers this for the test program's functions too, whose
    // symbols a lookup by name does not reach.
    EXPECT_EQ(EngineFunctionInfo::findFunction("fnconsoleExportTestPlain"), nullptr);
    first->deleteObject();
    second->deleteObject();
}

TEST(ConsoleExport, RecordsCarryBindingPrototypeScopeAndSignature)
{
    struct Case
    {
        const char* binding;
        const char* prototype;
        const EngineExportScope* scope;
        // Counts the object a method runs on. A "virtual" prototype leaves that object out of its
        // text, so getObject( S32 index ) has 2, while SimSet's add names its set openly and also
        // has 2.
        std::uint32_t argumentCount;
    };
    const Case cases[] = {
        {"fnisClass", "bool isClass( const char* identifier )", &EngineExportScope::root(), 1},
        {"fnfindFirstFile", "String findFirstFile( const char* pattern, bool recurse )",
         &EngineExportScope::root(), 2},
        {"fnreloadResource", "void reloadResource( const char* path )", &EngineExportScope::root(), 1},
        {"fnexec", "bool exec( const char* fileName, bool noCalls, bool journalScript )",
         &EngineExportScope::root(), 3},
        {"fngenerateUUID", "Quenor::UUID generateUUID()", &EngineExportScope::root(), 0},
        {"fnlinkNamespaces", "bool linkNamespaces( String childNSName, String parentNSName )",
         &EngineExportScope::root(), 2},
        {"fnSimSet_getObject", "virtual SimObject* getObject( S32 index )", SimSet::staticGetType(), 2},
        {"fnSimSet_add", "void add( SimSet* set, SimObject* object )", SimSet::staticGetType(), 2},
        {"fnSimObject_consoleExportTestDescribe",
         "virtual String consoleExportTestDescribe( SimObject* other, bool loud )",
         SimObject::staticGetType(), 3},
    };
    for (const Case& c : cases)
    {
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(c.binding);
        ASSERT_NE(info, nullptr) << c.binding;
        EXPECT_STREQ(info->getPrototypeString(), c.prototype);
        EXPECT_EQ(info->getExportScope(), c.scope) << c.binding;
        // The test program's own export is not found by name, so its address is taken directly;
        // the others go through the library.
        void* address = std::string(c.binding) == "fnSimObject_consoleExportTestDescribe"
                            ? reinterpret_cast<void*>(&fnSimObject_consoleExportTestDescribe)
                            : lookup<void*>(c.binding);
        EXPECT_EQ(info->getAddress(), address) << c.binding;
        EXPECT_FALSE(info->isCallback());
        ASSERT_NE(info->getFunctionType(), nullptr);
        ASSERT_NE(info->getFunctionType()->getArgumentTypeTable(), nullptr);
        EXPECT_EQ(info->getFunctionType()->getArgumentTypeTable()->getNumArguments(), c.argumentCount)
            << c.binding;
    }
}

TEST(ConsoleExport, DefaultBlocksHoldTheHeadersDefaults)
{
    // findFirstFile( const char* pattern = "", bool recurse = true ): a text
    // pointer at 4, the bool at 12.
    const EngineFunctionInfo* find = EngineFunctionInfo::findFunction("fnfindFirstFile");
    ASSERT_NE(find, nullptr);
    const EngineFunctionDefaultArguments* defaults = find->getDefaultArguments();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getNumDefaultArguments(), 2);
    const char* pattern = nullptr;
    // The pointer starts 4 bytes into the block, which is not a multiple of 8, so its bytes are
    // copied out rather than read through a cast pointer.
    std::memcpy(&pattern, defaults->getSlots(), sizeof pattern);
    ASSERT_NE(pattern, nullptr);
    EXPECT_STREQ(pattern, "");
    // The slots begin after the 4-byte count, so offset 12 in the block is index 8 here.
    EXPECT_EQ(defaults->getSlots()[8], 1);

    // getDirectoryList( const char* path = "", S32 depth = 0 ); isClass has none.
    const EngineFunctionDefaultArguments* list =
        EngineFunctionInfo::findFunction("fngetDirectoryList")->getDefaultArguments();
    // Having no defaults still means having a block, whose count is then 0; that is why the
    // isClass check below can go through the pointer.
    EXPECT_EQ(list->getNumDefaultArguments(), 2);
    EXPECT_EQ(EngineFunctionInfo::findFunction("fnisClass")->getDefaultArguments()->getNumDefaultArguments(),
              0);

    // A method's object slot comes first: findObjectByInternalName( name, searchChildren = false ).
    const EngineFunctionDefaultArguments* byName =
        EngineFunctionInfo::findFunction("fnSimSet_findObjectByInternalName")->getDefaultArguments();
    // The count covers arguments with a default, not slots. The object and the name have none but
    // still take 8 bytes each, which puts searchChildren at 16.
    EXPECT_EQ(byName->getNumDefaultArguments(), 1);
    EXPECT_EQ(byName->getSlots()[16], 0);
}
