/*
 * Tests the engine's exported API from both sides: as a native host that fills packed argument
 * records or looks symbols up with dlsym, and as script code calling the same functions by name.
 * Small functions defined here are exported through the engine's macros, and the tests then call
 * what those macros generate. An engine-initialised flag decides whether guarded native calls run
 * or are refused with a log line, so tests raise it with a scoped EngineInitialized where they
 * need it. Callback tests share two global ping lists, which the fixture empties before each test.
 * Other tests compare how numbers, texts and small structs arrive with how they were sent.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "core/strings/unicode.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// A few exports of the pattern's every family, defined here as a class's own
// source file would.

String echoText(String text, std::int32_t count)
{
    String result;
    // A count of zero or below runs no pass, so the result is the empty text.
    for (std::int32_t i = 0; i < count; ++i)
        result += text;
    return result;
}

std::int32_t flagsMask(SimObject*, bool a, bool b, bool c)
{
    // Each flag owns one bit, so the result shows which arguments arrived: true, false, true gives
    // 4 + 0 + 1 = 5.
    return (a ? 4 : 0) | (b ? 2 : 0) | (c ? 1 : 0);
}

std::string engineUtf8(const char16_t* text)
{
    // The converter hands over a new[] array that the caller owns. It is copied into the
    // std::string before being freed, and a null result reads as empty.
    char* converted = utf16ToNewUtf8(text);
    std::string result = converted ? converted : "";
    delete[] converted;
    return result;
}

using test::EngineInitialized;

std::vector<std::string> gScriptPings;

std::int32_t scriptPing(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The callback's own arguments start at argv[2], after the two leading slots of a method call.
    // Value 3 with text "a" is logged as "3:a".
    gScriptPings.push_back(std::string(argv[2].getText()) + ":" + argv[3].getText());
    // A fixed 7 cannot be mistaken for nativePing's doubled value in these tests (3, 4 and 5 would
    // give 6, 8 and 10), so the result alone tells which handler ran.
    return 7;
}

std::vector<std::string> gNativePings;
} // namespace

// The trailing 2 is the default for the last parameter, count. A script that passes only "ab" gets
// "abab", while a native caller fills both fields of the record itself.
ENGINE_SCRIPT_FUNCTION(engineApiTestEcho, echoText, "String engineApiTestEcho( String text, S32 count )",
                       "Repeats the text.", 2);

namespace
{
// The fixed signed underlying type carries Dark as -1, so enum arguments are tested with a
// negative value too.
enum class TestShade : std::int32_t
{
    Dark = -1,
    Light = 1,
};

String describeNumbers(std::int32_t whole, float real, bool flag, std::uint32_t count, TestShade shade)
{
    char text[160];
    // "%a" prints the float in hexadecimal without rounding, so values that differ in one bit, or
    // 0 and -0, give different texts. "%g" would hide such differences. Widening float to double
    // loses nothing.
    std::snprintf(text, sizeof(text), "%d %a %d %u %d", whole, static_cast<double>(real), flag ? 1 : 0, count,
                  static_cast<std::int32_t>(shade));
    return String(text);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(engineApiTestNumbers, describeNumbers,
                       "String engineApiTestNumbers( S32 whole, F32 real, bool flag, U32 count, S32 shade )",
                       "Prints its arguments exactly.");
// The last three values are the defaults for a, b and c. With no arguments given the mask is
// therefore 4 + 0 + 1 = 5.
ENGINE_SCRIPT_METHOD(SimObject, engineApiTestFlags, flagsMask,
                     "virtual S32 engineApiTestFlags( bool a, bool b, bool c )", "Packs three flags.", true,
                     false, true);
// Generates the pieces the callback tests use: the slot cbSimObject_onEngineApiTestPing, its
// setter, and the object whose raise() sends the event. Raising takes a String, while a native
// handler receives it as const char*.
ENGINE_CALLBACK(SimObject, onEngineApiTestPing, std::int32_t,
                "virtual S32 onEngineApiTestPing( S32 value, const char* text )", "Test callback.",
                std::int32_t, String);
// Registers scriptPing as a SimObject method under the callback's name, so a raised event finds a
// script-side handler without script source being evaluated. Both argument limits are 4: two
// leading slots plus value and text.
static ConsoleConstructor gScriptPingRecord("SimObject", "onEngineApiTestPing", scriptPing, "", 4, 4);

namespace
{
std::int32_t nativePing(SimObject* object, std::int32_t value, const char* text)
{
    gNativePings.push_back(std::to_string(value) + ":" + text);
    // Depends on the input, unlike scriptPing's constant, so a result of 8 for 4 proves that the
    // native handler's return value came back.
    return value * 2;
}

class EngineApiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists are globals and outlive a test. Without clearing, the size and content checks
        // would also count pings from earlier tests.
        gScriptPings.clear();
        gNativePings.clear();
    }
    // Members are built in declaration order and destroyed in reverse, so the script engine exists
    // before the kernel and outlives it.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST(EngineApi, GuardedThunkRefusesBeforeStartUp)
{
    // A null path opens the running program itself, so dlsym finds the thunks only if the
    // executable exports them in its dynamic symbol table.
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using GetUserData = void* (*)(EngineObject*);
    // dlsym returns an untyped address, so the signature is stated by hand and must match the
    // exported thunk.
    auto getUserData = reinterpret_cast<GetUserData>(dlsym(library, "fnEngineObject_getUserData"));
    ASSERT_NE(getUserData, nullptr);

    int marker = 0;
    StaticEngineObject object;
    // The data is set directly on the object, not through a thunk. The nullptr expected below
    // therefore comes from the refusal and not from data that was never set.
    object.setUserData(&marker);
    {
        test::LogCapture log;
        EXPECT_EQ(getUserData(&object), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text,
                  "EngineAPI: Engine not initialized when calling EngineObject::getUserData");
        EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    }
    {
        // The flag is raised for this block only. A fresh LogCapture goes with it, so the error
        // logged by the refused call cannot disturb the check for an empty log.
        EngineInitialized initialized(true);
        test::LogCapture log;
        EXPECT_EQ(getUserData(&object), &marker);
        EXPECT_TRUE(log.lines().empty());
    }
    dlclose(library);
}

TEST(EngineApi, TextThunksConvertUtf16AndShareOneResultStore)
{
    {
        test::LogCapture log;
        const char16_t hello[] = u"h\u00e9";
        auto record = EngineAPI::FunctionThunk<&echoText>::Record{};
        // The index picks the field. Fields lie unaligned in the packed record, so they are
        // written through packedSet, with a text stored as a pointer to UTF-16.
        EngineAPI::packedSet<0>(record, hello);
        EngineAPI::packedSet<1>(record, 3);
        // A refused call that returns text gives a pointer to an empty text, not null, so a host
        // can read the result without a null check.
        const char16_t* refused = fnengineApiTestEcho(&record);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused[0], u'\0');
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling engineApiTestEcho"));
    }
    EngineInitialized initialized(true);
    auto record = EngineAPI::FunctionThunk<&echoText>::Record{};
    EngineAPI::packedSet<0>(record, u"h\u00e9");
    EngineAPI::packedSet<1>(record, 2);
    // The single UTF-16 unit for é becomes the two UTF-8 bytes C3 A9, and count 2 repeats the
    // whole text. engineUtf8 copies the result at once, before the next call overwrites the store.
    EXPECT_EQ(engineUtf8(fnengineApiTestEcho(&record)), "h\xc3\xa9h\xc3\xa9");
    // A null text is the empty text; the second result replaces the first.
    EngineAPI::packedSet<0>(record, static_cast<const char16_t*>(nullptr));
    // The record is reused, so count is still 2, and repeating the empty text leaves it empty.
    const char16_t* second = fnengineApiTestEcho(&record);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], u'\0');
}

TEST(EngineApi, TextArgumentsThatAreNotWellFormedUtf16AreRefused)
{
    EngineInitialized initialized(true);
    // A high surrogate (D800 to DBFF) must be followed directly by a low one (DC00 to DFFF). The
    // three texts break this in turn: a high one before an ordinary letter, a low one with nothing
    // before it, and a high one before the terminator.
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneLow[] = {0xDC00, 0};
    const char16_t highAtEnd[] = {u'x', 0xDBFF, 0};
    // The arrays differ in length, but each decays to a pointer in the braced list, so one loop
    // can walk them.
    for (const char16_t* text : {loneHigh, loneLow, highAtEnd})
    {
        test::LogCapture log;
        auto record = EngineAPI::FunctionThunk<&echoText>::Record{};
        EngineAPI::packedSet<0>(record, text);
        EngineAPI::packedSet<1>(record, 2);
        // The bad text is refused as a whole. Dropping only the lone surrogate from the first text
        // would have given "abab" here.
        EXPECT_EQ(engineUtf8(fnengineApiTestEcho(&record)), "");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: refused a text argument that is not well-formed UTF-16"));
    }
    // A surrogate pair is well formed and accepted; the engine's texts cover
    // the Basic Multilingual Plane, so it arrives as the replacement character.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    auto record = EngineAPI::FunctionThunk<&echoText>::Record{};
    EngineAPI::packedSet<0>(record, pair);
    EngineAPI::packedSet<1>(record, 1);
    // The pair encodes one code point, U+1F600, which lies above FFFF. It arrives as one U+FFFD,
    // the bytes EF BF BD, and not as one for each half.
    EXPECT_EQ(engineUtf8(fnengineApiTestEcho(&record)), "\xef\xbf\xbd");
}

TEST(EngineApi, TextResultStoreKeepsOnePointerPerText)
{
    // A host may return the same text twice in a row and keep the first
    // pointer; it stays the one handed out.
    const String same("twice");
    const char16_t* first = EngineAPI::storeStringResult(same);
    // Compares addresses, not contents: storing an equal text again must not move the one already
    // handed out. Once a different text is stored below, first is no longer read.
    EXPECT_EQ(EngineAPI::storeStringResult(same), first);
    EXPECT_EQ(engineUtf8(first), "twice");
    const char16_t* other = EngineAPI::storeStringResult(String("other"));
    EXPECT_EQ(engineUtf8(other), "other");
    // An empty host text, not only a null one, reads as the empty text.
    EXPECT_TRUE(EngineAPI::stringFromUtf16(u"").isEmpty());
    EXPECT_TRUE(EngineAPI::stringFromUtf16(nullptr).isEmpty());
    (void)EngineAPI::storeStringResult(String());
}

TEST(EngineApi, ArgumentRecordsArePackedAndLargeOnesTravelByPointer)
{
    // face name, size, file name, padding, kerning
    using Record = EngineAPI::RecordOf<String, std::int32_t, String, std::int32_t, bool>;
    // With 8-byte pointers the fields take 8 + 4 + 8 + 4 + 1 = 25 bytes, each String travelling as
    // a pointer. Ordinary alignment would pad the same fields to 32, and a host that packs its
    // record would then read the wrong bytes.
    EXPECT_EQ(sizeof(Record), 25u);
    // An offset is the sum of the sizes before it: 8 + 4 = 12 for the third field, and 8 + 4 + 8 +
    // 4 = 24 for the fifth.
    EXPECT_EQ((EngineAPI::packedOffset<2, const char16_t*, std::int32_t, const char16_t*>()), 12u);
    EXPECT_EQ(
        (EngineAPI::packedOffset<4, const char16_t*, std::int32_t, const char16_t*, std::int32_t, bool>()),
        24u);
    // The 25-byte record is passed as a pointer to const, while the record holding a single
    // pointer is passed by value. A host has to follow the same choice for its call to match.
    EXPECT_TRUE((std::is_same_v<EngineAPI::RecordParam<Record>, const Record*>));
    using Small = EngineAPI::RecordOf<void*>;
    EXPECT_TRUE((std::is_same_v<EngineAPI::RecordParam<Small>, Small>));
}

TEST(EngineApi, DefaultArgumentBlocksPackTheirSlots)
{
    // An incomplete type is enough, since the block only stores a pointer to it.
    struct Projectile;
    // Only trailing parameters get defaults, so the single value 1.0f belongs to the float and the
    // count is 1, not 2.
    const EngineAPI::DefaultArgumentBlock<Projectile*, float> presimulate(1.0f);
    const auto* bytes = reinterpret_cast<const unsigned char*>(presimulate.get());
    EXPECT_EQ(presimulate.get()->getNumDefaultArguments(), 1);
    float value = 0;
    // The slots begin 4 bytes into the block and include the parameters without a default. The
    // float follows the 8-byte pointer, so it sits at 4 + 8 = 12. memcpy reads it from raw bytes
    // without assuming a float object there.
    std::memcpy(&value, bytes + 12, sizeof value);
    EXPECT_EQ(value, 1.0f);

    struct CameraKRN;
    const EngineAPI::DefaultArgumentBlock<CameraKRN*, std::int32_t, bool> lookAtChar(true);
    const auto* lookBytes = reinterpret_cast<const unsigned char*>(lookAtChar.get());
    EXPECT_EQ(lookAtChar.get()->getNumDefaultArguments(), 1);
    // The int slot at 12 pushes the bool to 4 + 8 + 4 = 16. The int has no default, yet it keeps
    // its place, and its first byte reads zero.
    EXPECT_EQ(lookBytes[16], 1);
    EXPECT_EQ(lookBytes[12], 0);
}

TEST(EngineApi, FunctionRecordsDescribeTheirExports)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    // Lookup uses the full binding name, the one dlsym takes. The export name in the record is the
    // short one, and its class is found through the export scope.
    const EngineFunctionInfo* info = EngineFunctionInfo::findFunction("fnEngineObject_getUserData");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getExportName(), "getUserData");
    EXPECT_EQ(info->getExportKind(), EngineExportKindFunction);
    EXPECT_STREQ(info->getPrototypeString(), "virtual void* getUserData()");
    EXPECT_FALSE(info->isCallback());
    EXPECT_EQ(info->getExportScope(), EngineObject::staticGetType());
    EXPECT_EQ(info->getAddress(), dlsym(library, "fnEngineObject_getUserData"));
    EXPECT_EQ(info->getFullyQualifiedExportName(), String("EngineObject::getUserData"));
    EXPECT_EQ(info->getType(), EngineFunctionInfo::staticGetType());

    const EngineFunctionInfo* callback = EngineFunctionInfo::findFunction("cbSimObject_onEngineApiTestPing");
    ASSERT_NE(callback, nullptr);
    EXPECT_TRUE(callback->isCallback());
    EXPECT_EQ(callback->getDefaultArguments(), nullptr);
    // For a callback the record holds the address of the slot variable, not of a function, so it
    // stays the same whichever handler is set.
    EXPECT_EQ(callback->getAddress(), static_cast<void*>(&cbSimObject_onEngineApiTestPing));

    const EngineFunctionInfo* staticGetType =
        EngineFunctionInfo::findFunction("fnEngineTypeInfo_staticGetType");
    ASSERT_NE(staticGetType, nullptr);
    EXPECT_STREQ(staticGetType->getDocString(),
                 "Get the type info object for the EngineTypeInfo class.\n\n@return The type info object for "
                 "EngineTypeInfo");
    dlclose(library);
}

TEST(EngineApi, SimObjectAndDataBlockHaveTypeRecordsOfTheirOwn)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using StaticGetType = const EngineTypeInfo* (*)();
    auto simObjectType = reinterpret_cast<StaticGetType>(dlsym(library, "fnSimObject_staticGetType"));
    auto dataBlockType = reinterpret_cast<StaticGetType>(dlsym(library, "fnSimDataBlock_staticGetType"));
    ASSERT_NE(simObjectType, nullptr);
    ASSERT_NE(dataBlockType, nullptr);

    const EngineTypeInfo* simObject = simObjectType();
    // Compares pointers: the exported function and the C++ static must give the very same record,
    // not an equal copy.
    EXPECT_EQ(simObject, SimObject::staticGetType());
    EXPECT_STREQ(simObject->getExportName(), "SimObject");
    EXPECT_EQ(simObject->getSuperType(), ConsoleObject::staticGetType());
    EXPECT_TRUE(simObject->isInstantiable());
    EXPECT_EQ(simObject->getInstanceSize(), sizeof(SimObject));

    const EngineTypeInfo* dataBlock = dataBlockType();
    EXPECT_EQ(dataBlock, SimDataBlock::staticGetType());
    EXPECT_EQ(dataBlock->getSuperType(), simObject);
    // The block is never registered, so a plain delete ends it. Its type comes from the object
    // itself and must name the derived class, not SimObject.
    auto* block = new SimDataBlock;
    EXPECT_EQ(block->getType(), dataBlock);
    delete block;

    // The class's exports sit in its own scope.
    struct Case
    {
        const char* binding;
        const EngineTypeInfo* scope;
        const char* qualified;
    };
    const Case cases[] = {
        {"fnSimObject_create", simObject, "SimObject::create"},
        {"fnSimObject_staticGetType", simObject, "SimObject::staticGetType"},
        {"fnSimObject_getName", simObject, "SimObject::getName"},
        {"fnSimDataBlock_create", dataBlock, "SimDataBlock::create"},
        {"fnSimDataBlock_staticGetType", dataBlock, "SimDataBlock::staticGetType"},
    };
    for (const Case& c : cases)
    {
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(c.binding);
        // Stops the test at the first missing record, since the checks below read through the
        // pointer. The binding name in the message tells which row failed.
        ASSERT_NE(info, nullptr) << c.binding;
        EXPECT_EQ(info->getExportScope(), c.scope) << c.binding;
        EXPECT_EQ(info->getFullyQualifiedExportName(), String(c.qualified)) << c.binding;
        EXPECT_EQ(info->getAddress(), dlsym(library, c.binding)) << c.binding;
    }
    const EngineFunctionInfo* getType = EngineFunctionInfo::findFunction("fnSimObject_staticGetType");
    EXPECT_STREQ(
        getType->getDocString(),
        "Get the type info object for the SimObject class.\n\n@return The type info object for SimObject");
    dlclose(library);
}

TEST_F(EngineApiFixture, CreateRegistersSimObjectsWithOneStrongCount)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = SimObject* (*)();
    using Release = void (*)(EngineObject*);
    auto create = reinterpret_cast<Create>(dlsym(library, "fnSimObject_create"));
    auto release = reinterpret_cast<Release>(dlsym(library, "fnEngineObject_release"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);

    // Called with the engine-initialised flag still off, and still expected to return an object:
    // creating one does not wait for the flag.
    SimObject* object = create();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isProperlyAdded());
    EXPECT_EQ(object->getRefCount(), 1u);
    // Taken before the release, so the check afterwards can ask the simulation by id without
    // reading through a pointer that might be dead.
    const SimObjectId id = object->getId();
    {
        EngineInitialized initialized(true);
        release(object);
    }
    // Giving back the host's one count must not destroy a registered object. It can still be
    // found, and deleteObject is what ends it.
    EXPECT_EQ(Sim::lookupObjectById(id), object);
    object->deleteObject();
    dlclose(library);
}

TEST_F(EngineApiFixture, ScriptMethodTakesMissingArgumentsFromDefaults)
{
    SimObject* object = test::newRegisteredObject();
    struct Case
    {
        // The first entry is the method name. The object is passed to callMethod separately.
        std::vector<std::string> args;
        std::string result;
    };
    // Arguments fill from the left and the defaults true, false, true supply the rest. "0" alone
    // leaves b false and c true, giving 1; "0", "1" gives 2 + 1 = 3; "true", "1", "0" gives 4 + 2
    // = 6.
    const Case cases[] = {
        {{"engineApiTestFlags"}, "5"},
        {{"engineApiTestFlags", "0"}, "1"},
        {{"engineApiTestFlags", "0", "1"}, "3"},
        {{"engineApiTestFlags", "true", "1", "0"}, "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::callMethod(object, c.args), c.result) << c.args.size();
    // The limits count the two leading slots, so 2 means no flag was given and 5 means all three
    // were.
    EXPECT_EQ(engineScriptRecord_SimObject_engineApiTestFlags.mMinArgs, 2);
    EXPECT_EQ(engineScriptRecord_SimObject_engineApiTestFlags.mMaxArgs, 5);
    // Scripts never consult the engine-initialised flag.
    EXPECT_FALSE(EngineAPI::isEngineInitialized());
    EXPECT_EQ(test::call({"engineApiTestEcho", "ab"}), "abab");
    object->deleteObject();
}

TEST_F(EngineApiFixture, NativeCallbackSlotReplacesTheScript)
{
    SimObject* object = test::newRegisteredObject();

    // No native handler is set, so the event goes to scriptPing, which returns 7 and sees the
    // number 3 as text.
    EXPECT_EQ(SimObject_onEngineApiTestPing_callback.raise(object, 3, String("a")), 7);
    EXPECT_EQ(gScriptPings, std::vector<std::string>{"3:a"});

    set_cbSimObject_onEngineApiTestPing(&nativePing);
    // With the slot filled, the native handler answers with 4 * 2 = 8. The script list staying at
    // one entry shows that the event went to one handler, not both.
    EXPECT_EQ(SimObject_onEngineApiTestPing_callback.raise(object, 4, String("b")), 8);
    EXPECT_EQ(gNativePings, std::vector<std::string>{"4:b"});
    EXPECT_EQ(gScriptPings.size(), 1u);

    // Clearing the slot hands events back to the script. The slot is global, so this also keeps
    // nativePing from answering in later tests.
    set_cbSimObject_onEngineApiTestPing(nullptr);
    EXPECT_EQ(SimObject_onEngineApiTestPing_callback.raise(object, 5, String("c")), 7);
    EXPECT_EQ(gScriptPings.size(), 2u);
    object->deleteObject();
}

TEST_F(EngineApiFixture, CallbackOfUnregisteredObjectDoesNotReachTheScript)
{
    auto* object = new SimObject;
    // The script handler would have returned 7. For an object that was never registered the result
    // is the integer default, 0, and no ping is recorded.
    EXPECT_EQ(SimObject_onEngineApiTestPing_callback.raise(object, 1, String("x")), 0);
    EXPECT_TRUE(gScriptPings.empty());
    object->deleteObject();
}

namespace
{
/// The argument a cell gives, read as its number and as its text.
template <class T>
void expectNumberReadsAsText(const char* what, void (*fill)(ScriptValue&))
{
    // Two cells get the same content, so whatever getText does to its cell cannot affect the one
    // read by value.
    ScriptValue direct;
    ScriptValue printed;
    fill(direct);
    fill(printed);
    // Kept in a local std::string so the characters stay alive through the comparison, which
    // matters when T is const char* and the result may point into them.
    const std::string text = printed.getText();
    const auto byValue = EngineAPI::ScriptArg<T>::fromValue(ScriptValueRef(&direct));
    const auto byText = EngineAPI::ScriptArg<T>::fromText(text.c_str());
    // Floating results are compared by their bits. With ==, a NaN would differ from itself, and 0
    // and -0 would count as equal.
    if constexpr (std::is_same_v<T, float>)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(byValue), std::bit_cast<std::uint32_t>(byText))
            << what << " '" << text << "'";
    else if constexpr (std::is_same_v<T, double>)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(byValue), std::bit_cast<std::uint64_t>(byText))
            << what << " '" << text << "'";
    else if constexpr (std::is_same_v<T, const char*>)
        EXPECT_STREQ(byValue, byText) << what;
    else
        EXPECT_EQ(byValue, byText) << what << " '" << text << "'";
}

template <class T>
void expectEveryCellReadsAsText()
{
    using Fill = void (*)(ScriptValue&);
    // The cells sit at edges where the two readings could part. 16777217 is 2^24 + 1, the first
    // whole number a float cannot hold; 999999 and 1e6 lie on either side of where "%g" changes to
    // an exponent; 3e9 fits uint32_t but not int32_t; -2147483649 is one below the int32_t
    // minimum. The texts add hex, spaces, signs, leading zeros and trailing letters.
    const std::pair<const char*, Fill> cells[] = {
        {"int 0", [](ScriptValue& v) { v.setInt(0); }},
        {"int 5", [](ScriptValue& v) { v.setInt(5); }},
        {"int -5", [](ScriptValue& v) { v.setInt(static_cast<std::uint32_t>(-5)); }},
        {"int max", [](ScriptValue& v) { v.setInt(0x7FFFFFFFu); }},
        {"int min", [](ScriptValue& v) { v.setInt(0x80000000u); }},
        {"int 16777217", [](ScriptValue& v) { v.setInt(16777217u); }},
        {"float 0", [](ScriptValue& v) { v.setFloat(0.0f); }},
        {"float -0", [](ScriptValue& v) { v.setFloat(-0.0f); }},
        {"float 3", [](ScriptValue& v) { v.setFloat(3.0f); }},
        {"float -3", [](ScriptValue& v) { v.setFloat(-3.0f); }},
        {"float 2.5", [](ScriptValue& v) { v.setFloat(2.5f); }},
        {"float -2.5", [](ScriptValue& v) { v.setFloat(-2.5f); }},
        {"float 0.1", [](ScriptValue& v) { v.setFloat(0.1f); }},
        {"float 999999", [](ScriptValue& v) { v.setFloat(999999.0f); }},
        {"float -999999", [](ScriptValue& v) { v.setFloat(-999999.0f); }},
        {"float 1e6", [](ScriptValue& v) { v.setFloat(1e6f); }},
        {"float 1234567", [](ScriptValue& v) { v.setFloat(1234567.0f); }},
        {"float 1e-5", [](ScriptValue& v) { v.setFloat(1e-5f); }},
        {"float 1e-45", [](ScriptValue& v) { v.setFloat(1e-45f); }},
        {"float 3e9", [](ScriptValue& v) { v.setFloat(3e9f); }},
        {"float -3e9", [](ScriptValue& v) { v.setFloat(-3e9f); }},
        {"float inf", [](ScriptValue& v) { v.setFloat(std::numeric_limits<float>::infinity()); }},
        {"float -inf", [](ScriptValue& v) { v.setFloat(-std::numeric_limits<float>::infinity()); }},
        {"float nan", [](ScriptValue& v) { v.setFloat(std::numeric_limits<float>::quiet_NaN()); }},
        {"text 0x10", [](ScriptValue& v) { v.setText("0x10"); }},
        {"text ' 5'", [](ScriptValue& v) { v.setText(" 5"); }},
        {"text 1e3", [](ScriptValue& v) { v.setText("1e3"); }},
        {"text -7", [](ScriptValue& v) { v.setText("-7"); }},
        {"text 3.9", [](ScriptValue& v) { v.setText("3.9"); }},
        {"text true", [](ScriptValue& v) { v.setText("true"); }},
        {"text word", [](ScriptValue& v) { v.setText("word"); }},
        {"text empty", [](ScriptValue& v) { v.setText(""); }},
        {"text -0", [](ScriptValue& v) { v.setText("-0"); }},
        {"text 007", [](ScriptValue& v) { v.setText("007"); }},
        {"text -123456789", [](ScriptValue& v) { v.setText("-123456789"); }},
        {"text 1234567890", [](ScriptValue& v) { v.setText("1234567890"); }},
        {"text 4294967295", [](ScriptValue& v) { v.setText("4294967295"); }},
        {"text -2147483649", [](ScriptValue& v) { v.setText("-2147483649"); }},
        {"text -", [](ScriptValue& v) { v.setText("-"); }},
        {"text +5", [](ScriptValue& v) { v.setText("+5"); }},
        {"text '5 '", [](ScriptValue& v) { v.setText("5 "); }},
        {"text 5x", [](ScriptValue& v) { v.setText("5x"); }},
    };
    for (const auto& [what, fill] : cells)
        expectNumberReadsAsText<T>(what, fill);
}
} // namespace

TEST(EngineApi, NumberArgumentsReadAsTheirTextWould)
{
    test::ScriptEngine engine;
    expectEveryCellReadsAsText<float>();
    expectEveryCellReadsAsText<double>();
    expectEveryCellReadsAsText<std::int32_t>();
    expectEveryCellReadsAsText<std::uint32_t>();
    // Cells such as 1234567 lie outside the narrow types. The test does not fix what they become,
    // only that the value and its text become the same.
    expectEveryCellReadsAsText<std::int8_t>();
    expectEveryCellReadsAsText<std::uint16_t>();
    expectEveryCellReadsAsText<std::int64_t>();
    expectEveryCellReadsAsText<std::uint64_t>();
    expectEveryCellReadsAsText<bool>();
    expectEveryCellReadsAsText<TestShade>();
    expectEveryCellReadsAsText<const char*>();
}

TEST_F(EngineApiFixture, ScriptNumbersReachEngineFunctionsAsTheirTexts)
{
    // Each row passes values as the script computes them, and then the
    // same values as the texts they print: the function sees the same.
    const std::vector<std::string> rows[] = {
        {"-5", "2.5", "1", "-1", "-1"},
        {"0", "-0", "0", "0", "1"},
        {"%a * 3", "%a / 2", "%a - 7", "%a", "%a - 8"},
        {"1234567", "0.1", "0.5", "3000000000", "999999"},
        {"%a * 1000000", "1e-5", "-0.0001", "%a - 7.5", "-0.5"},
        {"1 << 31", "%a / 0", "0 - %a / 0", "-%a * 1e6", "%a * 100000 - 1"},
        {"\"0x10\"", "\" 5\"", "\"1e3\"", "\"\"", "\"true\""},
        {"%a @ \"\"", "\"-0\"", "\"-0\"", "\"007\"", "-%a @ \"\""},
        {"%a @ 123456789", "%a @ 12345678", "%a @ 0", "\"-\" @ %a", "\"4294967295\""},
        // Float variables passed as they are: whole, fractional, -0, beyond
        // what "%g" prints in full.
        {"%b", "%c", "%d", "%e", "%b"},
        {"%e", "%b", "%c", "%b", "%d"},
    };
    for (const std::vector<std::string>& row : rows)
    {
        std::string numbers;
        std::string texts;
        for (const std::string& value : row)
        {
            // For the values -5 and 2.5, numbers becomes "-5, 2.5" and texts becomes "" @ (-5), ""
            // @ (2.5). Joining with an empty text turns a value into its printed form, and the
            // parentheses make an expression such as %a * 3 finish before the join.
            numbers += (numbers.empty() ? "" : ", ") + value;
            texts += (texts.empty() ? "\"\" @ (" : ", \"\" @ (") + value + ")";
        }
        // Each row redefines the function, since the % variables need a function body. They come
        // out as %a = 7, %b = -999999, %c = 3.5, %d = -0 and %e = 7000007. The results leave
        // through $ globals, which outlast the call.
        Con::evaluateText(("function engineApiTestNumbersRow() { %a = 7; %b = %a * -142857; %c = %a / 2; "
                           "%d = -%a * 0; %e = %a * 1000001; $engineApiTestByNumber = "
                           "engineApiTestNumbers(" +
                           numbers + "); $engineApiTestByText = engineApiTestNumbers(" + texts + "); }")
                              .c_str());
        Con::evaluateText("engineApiTestNumbersRow();");
        const std::string byNumber = Con::getVariableText("$engineApiTestByNumber");
        // Two empty results would compare equal below, so a row must first prove that the function
        // printed something.
        EXPECT_FALSE(byNumber.empty()) << numbers;
        EXPECT_EQ(byNumber, Con::getVariableText("$engineApiTestByText")) << numbers;
    }
}

namespace
{
// Struct results as a C host declares them, member by member.
struct HostPoint3F
{
    float x, y, z;
};
struct HostPoint2F
{
    float x, y;
};
struct HostColorF
{
    float red, green, blue, alpha;
};
struct HostPoint2I
{
    std::int32_t x, y;
};
struct HostColorI
{
    std::uint8_t red, green, blue, alpha;
};

Point3F structResultPoint3F()
{
    // This value and the other float results below are exact in binary, so they can be compared
    // with == after widening to double.
    return Point3F(1.5f, -2.0f, 3.25f);
}
Point2F structResultPoint2F()
{
    return Point2F(-0.5f, 8.0f);
}
ColorF structResultColorF()
{
    return ColorF(0.25f, 0.5f, 0.75f, 1.0f);
}
Point2I structResultPoint2I()
{
    // The negative value checks the sign, and 70000 needs more than 16 bits, so a member cut short
    // or read from the wrong place shows up.
    return Point2I(-7, 70000);
}
ColorI structResultColorI()
{
    return ColorI(1, 2, 3, 4);
}

/// The thunk of Impl called as a host that declares the result as Host does.
template <auto Impl, class Host>
QUENOR_CALLS_THROUGH_OTHER_TYPE Host callAsHost()
{
    using Thunk = EngineAPI::FunctionThunk<Impl>;
    // A lambda without captures converts to a plain function pointer, giving an ordinary function
    // that returns Thunk::Result and supplies the name used in the refusal message. The detour
    // through void (*)() in the cast below keeps compilers from warning about unlike function
    // types.
    typename Thunk::Result (*thunk)() = [] { return Thunk::call("engineApiTestStructResult"); };
    // The same signature as the host's but for the result type's name.
    return reinterpret_cast<Host (*)()>(reinterpret_cast<void (*)()>(thunk))();
}

template <class Host>
std::vector<double> hostMembers(const Host& value)
{
    std::vector<double> members;
    // The choice must be made at compile time, because each branch names members that the other
    // host structs do not have. Float, int32_t and uint8_t values all fit in a double exactly.
    if constexpr (std::is_same_v<Host, HostPoint3F>)
        members = {value.x, value.y, value.z};
    else if constexpr (std::is_same_v<Host, HostPoint2F> || std::is_same_v<Host, HostPoint2I>)
        members = {double(value.x), double(value.y)};
    else
        members = {double(value.red), double(value.green), double(value.blue), double(value.alpha)};
    return members;
}
} // namespace

TEST(EngineApi, StructResultsReachAHostThatDeclaresTheStruct)
{
    // Small structs of floats come back in other registers than structs of
    // integers: the host reads each member where its own declaration says.
    struct Case
    {
        const char* what;
        // Each lambda hides its own host type behind one signature, so structs of different shapes
        // can share the table.
        std::vector<double> (*call)();
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"Point3F",
         [] { return hostMembers(callAsHost<&structResultPoint3F, HostPoint3F>()); },
         {1.5, -2.0, 3.25}},
        {"Point2F", [] { return hostMembers(callAsHost<&structResultPoint2F, HostPoint2F>()); }, {-0.5, 8.0}},
        {"ColorF",
         [] { return hostMembers(callAsHost<&structResultColorF, HostColorF>()); },
         {0.25, 0.5, 0.75, 1.0}},
        {"Point2I", [] { return hostMembers(callAsHost<&structResultPoint2I, HostPoint2I>()); }, {-7, 70000}},
        {"ColorI", [] { return hostMembers(callAsHost<&structResultColorI, HostColorI>()); }, {1, 2, 3, 4}},
    };
    // Has to cover the whole loop: with the flag off, the thunks would return default values
    // instead of the structs.
    const EngineInitialized on(true);
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(EngineApi, RefusedStructResultIsTheDefaultValue)
{
    test::LogCapture log;
    // The flag is off here. The function itself would return 1.5, -2 and 3.25, so three zeros show
    // that its result was not used.
    const HostPoint3F refused = callAsHost<&structResultPoint3F, HostPoint3F>();
    EXPECT_EQ(hostMembers(refused), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling engineApiTestStructResult"));
}

TEST(EngineApi, ColoursHaveTheirTypeRecordsInFunctionTypes)
{
    const EngineTypeInfo* type = EngineAPI::functionTypeOf<void, SimObject*, ColorI, const ColorI&>();
    ASSERT_NE(type, nullptr);
    const EngineArgumentTypeTable* arguments = type->getArgumentTypeTable();
    ASSERT_NE(arguments, nullptr);
    // Counts parameters only, without the void result, so the object is entry 0 and the colours
    // are 1 and 2. ColorI and const ColorI& share one type record, as const and the reference do
    // not make a new type.
    EXPECT_EQ(arguments->getNumArguments(), 3u);
    EXPECT_EQ((*arguments)[1], &EngineTypes::colorIType());
    EXPECT_EQ((*arguments)[2], &EngineTypes::colorIType());
}
