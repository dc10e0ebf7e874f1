// The registration walk and the script engine's part of console start-up.
#include "console/runtime/consoleInit.h"

#include <cstring>
#include <vector>

#include "console/compiler/scriptParser.h"
#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringTable.h"
#include "platform/platformAssert.h"

namespace Con
{
std::int32_t gObjectCopyFailures = -1;
InternedString gRunningScriptFile;
InternedString gRunningScriptRoot;

namespace
{
Namespace* namespaceOf(const char* className)
{
    if (!className)
        return Namespace::global();
    // A class's records come one after another, so most records name the
    // namespace the one before named. Its name is taken for the text only
    // while the table holds no case variants: until then an entry is the
    // only spelling of its text, and an exact spelling is what the table
    // answers (namespaces live as long as the program).
    static Namespace* sLast = nullptr;
    StringTable& names = StringTable::get();
    if (sLast && !names.hasCaseVariants() && std::strcmp(sLast->getName().c_str(), className) == 0)
        return sLast;
    sLast = Namespace::find(names.insert(className));
    return sLast;
}

template <class Callback>
void addAnyCommand(const char* className, const char* name, Callback callback, const char* usage,
                   std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                   const ConsoleFunctionHeader* header)
{
    namespaceOf(className)->addCommand(StringTable::get().insert(name), callback, usage, minArgs, maxArgs,
                                       toolOnly, header);
}
} // namespace

void addCommand(const char* className, const char* name, StringCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                const ConsoleFunctionHeader* header)
{
    addAnyCommand(className, name, callback, usage, minArgs, maxArgs, toolOnly, header);
}

void addCommand(const char* className, const char* name, IntCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                const ConsoleFunctionHeader* header)
{
    addAnyCommand(className, name, callback, usage, minArgs, maxArgs, toolOnly, header);
}

void addCommand(const char* className, const char* name, FloatCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                const ConsoleFunctionHeader* header)
{
    addAnyCommand(className, name, callback, usage, minArgs, maxArgs, toolOnly, header);
}

void addCommand(const char* className, const char* name, VoidCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                const ConsoleFunctionHeader* header)
{
    addAnyCommand(className, name, callback, usage, minArgs, maxArgs, toolOnly, header);
}

void addCommand(const char* className, const char* name, BoolCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                const ConsoleFunctionHeader* header)
{
    addAnyCommand(className, name, callback, usage, minArgs, maxArgs, toolOnly, header);
}

void noteScriptCallback(const char* className, const char* callbackName, const char* usage,
                        const ConsoleFunctionHeader* header)
{
    namespaceOf(className)->addScriptCallback(callbackName, usage, header);
}

namespace
{
// A record's namespace and interned name, found once per process: every
// start-up enters the same records again, and interning their texts was a
// good part of a start-up.
struct EnteredRecord
{
    const ConsoleConstructor* record = nullptr;
    const char* className = nullptr;
    const char* funcName = nullptr;
    Namespace* ns = nullptr;
    InternedString name;
};

// In the list's order; a slot whose record or texts changed is found again.
std::vector<EnteredRecord>& enteredRecords()
{
    static std::vector<EnteredRecord> records;
    return records;
}

const EnteredRecord& enteredRecord(std::size_t index, const ConsoleConstructor* walk)
{
    std::vector<EnteredRecord>& records = enteredRecords();
    if (index == records.size())
        records.emplace_back();
    EnteredRecord& entered = records[index];
    if (entered.record != walk || entered.className != walk->mClassName || entered.funcName != walk->mFuncName)
    {
        entered.record = walk;
        entered.className = walk->mClassName;
        entered.funcName = walk->mFuncName;
        // Namespaces live as long as the program.
        entered.ns = namespaceOf(walk->mClassName);
        entered.name = StringTable::get().insert(walk->mFuncName ? walk->mFuncName : "");
    }
    return entered;
}
} // namespace

void registerConstructors()
{
    std::size_t index = 0;
    for (ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext, ++index)
    {
        const EnteredRecord& entered = enteredRecord(index, walk);
        Namespace* ns = entered.ns;
        if (walk->mStringCallback)
            ns->addCommand(entered.name, walk->mStringCallback, walk->mUsage, walk->mMinArgs, walk->mMaxArgs,
                           walk->mToolOnly, walk->mHeader);
        else if (walk->mIntCallback)
            ns->addCommand(entered.name, walk->mIntCallback, walk->mUsage, walk->mMinArgs, walk->mMaxArgs,
                           walk->mToolOnly, walk->mHeader);
        else if (walk->mFloatCallback)
            ns->addCommand(entered.name, walk->mFloatCallback, walk->mUsage, walk->mMinArgs, walk->mMaxArgs,
                           walk->mToolOnly, walk->mHeader);
        else if (walk->mVoidCallback)
            ns->addCommand(entered.name, walk->mVoidCallback, walk->mUsage, walk->mMinArgs, walk->mMaxArgs,
                           walk->mToolOnly, walk->mHeader);
        else if (walk->mBoolCallback)
            ns->addCommand(entered.name, walk->mBoolCallback, walk->mUsage, walk->mMinArgs, walk->mMaxArgs,
                           walk->mToolOnly, walk->mHeader);
        else if (walk->mGroup)
            ns->markGroup(walk->mFuncName, walk->mUsage);
        else if (walk->mScriptCallback)
            ns->addScriptCallback(walk->mFuncName, walk->mUsage, walk->mHeader);
        else if (walk->mNamespaceUsage)
            ns->setUsage(walk->mUsage, false);
        // Records are fixed at build time; a malformed one is a programming error.
        else if (platformAssert(PlatformAssert::Fatal, "console", 134,
                                "Found a ConsoleConstructor with an indeterminate type!"))
            Platform::debugBreak();
    }
    enteredRecords().resize(index);
}

namespace
{
// The console is started and stopped around every captured log in the
// tests; the records are entered once until the namespaces are shut down.
bool gStarted = false;
// The namespaces' shutdown count when the engine last started: a shutdown of
// the namespaces alone since then leaves no native function to find, so the
// next start must enter the records again.
std::uint32_t gStartedAtShutdown = 0;
} // namespace

void initScriptEngine()
{
    if (gStarted && gStartedAtShutdown == Namespace::getShutdownCount())
        return;
    gStarted = true;
    gWarnUndefinedScriptVariables = false;
    Namespace::dropClearedEntries();
    Namespace::init();
    CodeBlock::installFunctionCalls();
    registerConstructors();
    ConsoleBaseType::initialize();
    AbstractClassRep::initializeAll();
    setVariableText("$Con::prompt", "% ");
    addVariable(
        "$Con::warnUndefinedVariables", TypeBool, &gWarnUndefinedScriptVariables,
        "If true, a warning will be displayed in the console whenever a undefined variable is used in "
        "script.\n@ingroup Console\n");
    addVariableNotify("$Con::warnUndefinedVariables", VariableNotify(&DecodedFunctions::noteCallWatchers));
    DecodedFunctions::noteCallWatchers();
    initInstantGroup();
    getConsoleInputSignal().removeDelegate(ConsoleInputSignal::DelegateSig(postConsoleInput));
    getConsoleInputSignal().subscribe(ConsoleInputSignal::DelegateSig(postConsoleInput), 0.5f);
    addVariable(
        "$Con::objectCopyFailures", TypeS32, &gObjectCopyFailures,
        "If greater than zero then it counts the number of object creation failures based on a missing "
        "copy object and does not report an error..\n@ingroup Console\n");
    addVariable("$Con::File", TypeString, &gRunningScriptFile,
                "The currently executing script file.\n@ingroup FileSystem\n");
    addVariable("$Con::Root", TypeString, &gRunningScriptRoot,
                "The mod folder for the currently executing script file.\n@ingroup FileSystem\n");
    gStartedAtShutdown = Namespace::getShutdownCount();
}

bool isScriptEngineStarted()
{
    return gStarted && gStartedAtShutdown == Namespace::getShutdownCount();
}

void shutdownScriptEngine()
{
    gStarted = false;
    getConsoleInputSignal().removeDelegate(ConsoleInputSignal::DelegateSig(postConsoleInput));
    // A restart begins as the program did: no trace, no half-parsed program,
    // class records not yet finished and (with the namespaces) no package active.
    gEvalState.mTraceOn = false;
    DecodedFunctions::noteCallWatchers();
    clearParseResults();
    clearScriptSyntaxError();
    clearFileSearch();
    Namespace::shutdown();
    Namespace::dropClearedEntries();
    AbstractClassRep::shutdown();
    // Script variables go with the engine; the next start binds its own again.
    gEvalState.getGlobals().reset();
    gRunningScriptFile = InternedString();
    gRunningScriptRoot = InternedString();
}
} // namespace Con
