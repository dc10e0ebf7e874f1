// Script calls by name, and their hand-over from other threads to the main thread.
#include "console/runtime/consoleCalls.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <typeinfo>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/iCallMethod.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"

namespace
{
// Recorded during static initialisation, on the thread that runs it.
const std::thread::id gMainThreadId = std::this_thread::get_id();

/// Posts the call to the main thread and waits for it. The result is copied
/// into a cell of the calling thread, valid until its next call.
std::atomic<bool> gRefuseOtherThreads{false};

/// Equal texts; inline, as function names are a few characters.
[[gnu::always_inline]] inline bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

ScriptValueRef postAndWait(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (gRefuseOtherThreads.load())
    {
        Con::errorLine("Con::execute - %s called from another thread after the main loop ended",
                       argc > 0 ? argv[0].getText() : "");
        return ScriptValueRef();
    }
    ThreadExecWait wait;
    auto* event = new SimConsoleThreadExecEvent(argc, argv, object != nullptr, &wait, object);
    Sim::queueEvent(Sim::getRootGroup(), event, Sim::getCurrentTime());
    wait.semaphore.acquire();
    thread_local ScriptValue result;
    result.setText(wait.result.c_str());
    return ScriptValueRef(&result);
}

/// The global function entry of the name, null when there is none;
/// internedName gets the name interned.
[[gnu::always_inline]] inline NamespaceEntry* findGlobalEntry(const char* name, InternedString& internedName)
{
    // Engine code calling the same function again hands over the interned
    // name itself or the same spelling: either needs no second lookup (a
    // comparison of the text costs less than interning it).
    static InternedString lastName;
    internedName = (!lastName.isNull() && (name == lastName.c_str() || sameText(name, lastName.c_str())))
                       ? lastName
                       : StringTable::get().insert(name);
    lastName = internedName;
    // The game calls its formulas by name again and again: the function
    // found stays the answer until a definition or package changes.
    static NamespaceEntry* lastEntry = nullptr;
    static std::int32_t lastSequence = 0;
    const std::int32_t sequence = Namespace::getCacheSequence();
    NamespaceEntry* entry = lastEntry && lastSequence == sequence && lastEntry->mFunctionName == internedName
                                ? lastEntry
                                : Namespace::global()->findEntry(internedName);
    lastEntry = entry;
    lastSequence = sequence;
    return entry;
}

/// True for a script function that runs straight from its code, as a call
/// from script does.
[[gnu::always_inline]] inline bool runsFromCode(const NamespaceEntry& entry)
{
    return entry.mType == NamespaceEntry::ScriptFunctionKind && entry.mFunctionOffset && entry.mCode &&
           entry.mCalls && entry.mCalls->execute;
}

ScriptValueRef unknownCommand(const char* name)
{
    Con::warnLineOfType(ConsoleLogEntry::Script, "%s: Unknown command.", name);
    gScriptStringStack.clearReturnText();
    return ScriptValueRef();
}

/// The call of the entry found for internedName; a script function's
/// decoded body is tried first when tryDecoded. Inline: every call by
/// name from engine code comes here.
[[gnu::always_inline]] inline ScriptValueRef executeEntry(NamespaceEntry& entry, InternedString internedName,
                                                          std::int32_t argc, ScriptValueRef* argv,
                                                          bool tryDecoded)
{
    if (!runsFromCode(entry))
        return entry.execute(argc, argv, &gEvalState, internedName);
    // A script function runs straight from its code, as a call from script
    // does: formulas called by name every turn come here.
    gScriptStringStack.clearReturnText();
    // A function of numbers may run decoded (decodedFunction.h).
    if (ScriptValueRef decoded;
        tryDecoded && DecodedFunctions::runCallByName(entry, static_cast<std::uint32_t>(argc), argv, decoded))
        return decoded;
    return entry.mCode->execute(entry.mFunctionOffset, internedName, entry.mNamespace,
                                static_cast<std::uint32_t>(argc), argv, false, entry.mPackage, -1);
}
} // namespace

namespace Con
{
void refuseCallsFromOtherThreads(bool refuse)
{
    gRefuseOtherThreads = refuse;
}

bool isMainThread()
{
    return std::this_thread::get_id() == gMainThreadId;
}

ScriptValueRef executeGlobal(std::int32_t argc, ScriptValueRef* argv)
{
    const char* name = argc > 0 ? argv[0].getText() : "";
    InternedString internedName;
    NamespaceEntry* entry = findGlobalEntry(name, internedName);
    if (!entry)
        return unknownCommand(name);
    return executeEntry(*entry, internedName, argc, argv, true);
}

bool executeGlobalTexts(std::int32_t argc, const char** argv, ScriptValueRef& result)
{
    // Engine code calls its formulas and callbacks by name many times a
    // turn, most with a few arguments.
    constexpr std::int32_t kShortCall = 8;
    if (argc <= 0 || argc > kShortCall || !isMainThread())
        return false;
    const char* name = argv[0] ? argv[0] : "";
    InternedString internedName;
    NamespaceEntry* entry = findGlobalEntry(name, internedName);
    if (!entry)
    {
        result = unknownCommand(name);
        return true;
    }
    // A function of numbers reads the texts themselves: no cells, no frame.
    // Its result stays valid until the next call, as a value stack cell
    // above the top does.
    static ScriptValue returned;
    if (runsFromCode(*entry))
    {
        gScriptStringStack.clearReturnText();
        if (DecodedFunctions::runCallByNameTexts(*entry, static_cast<std::uint32_t>(argc), argv, returned))
        {
            result = ScriptValueRef(&returned);
            return true;
        }
    }
    // Otherwise the argument cells are the value stack's own, pushed in the
    // frame the call opens (as a script call pushes them), rather than cells
    // made and destroyed for every call.
    const bool valueSaved = gScriptValueStack.pushFrame();
    const bool stringSaved = gScriptStringStack.pushFrame();
    ScriptValueRef refs[kShortCall];
    std::int32_t pushed = 0;
    if (valueSaved && stringSaved)
        for (; pushed < argc; ++pushed)
        {
            // Flags, counters and small numbers come read.
            const char* text = argv[pushed] ? argv[pushed] : "";
            std::uint32_t small = 0;
            ScriptValue* cell =
                pushed > 0 && ScriptNumbers::readSmallNumber(text, small)
                    ? gScriptValueStack.pushInternedNumberText(text, static_cast<float>(small), small)
                    : gScriptValueStack.pushInternedText(text);
            if (!cell)
                break;
            refs[pushed] = ScriptValueRef(cell);
        }
    // The decoded body has declined or run already: the call runs its code.
    if (pushed == argc)
        result = executeEntry(*entry, internedName, argc, refs, false);
    if (stringSaved)
        gScriptStringStack.popFrame();
    if (valueSaved)
        gScriptValueStack.popFrame();
    return pushed == argc;
}

ScriptValueRef executeFunction(std::int32_t argc, ScriptValueRef* argv)
{
    if (!isMainThread())
        return postAndWait(nullptr, argc, argv);
    // ScriptStackFrameSaver's work, inline: the game calls its formulas
    // this way thousands of times a turn.
    const bool valueSaved = gScriptValueStack.pushFrame();
    const bool stringSaved = gScriptStringStack.pushFrame();
    const ScriptValueRef result = executeGlobal(argc, argv);
    if (stringSaved)
        gScriptStringStack.popFrame();
    if (valueSaved)
        gScriptValueStack.popFrame();
    return result;
}

ScriptValueRef executeLocal(SimObject* object, std::int32_t argc, ScriptValueRef* argv, bool thisCallOnly)
{
    if (argc < 2 || !object)
    {
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }
    // The method, or a call routed first, may delete the object; the memory
    // stays until this call returns.
    SimObjectCallHold hold(object);
    // An object that routes calls hands this one on first, whatever its own
    // namespace then finds.
    if (!thisCallOnly)
        (void)routeMethodCall(object, argc, argv);
    const char* name = argv[0].getText();
    Namespace* ns = object->getNamespace();
    if (!ns)
    {
        Con::warnLineOfType(ConsoleLogEntry::Script, "Con::execute - %d has no namespace: %s",
                            static_cast<std::int32_t>(object->getId()), name);
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }
    const InternedString internedName = StringTable::get().insert(name);
    NamespaceEntry* entry = ns->findEntry(internedName);
    if (!entry)
    {
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }

    ScriptValue idValue;
    // %this is a number, but a float holds an id exactly only up to 2^24:
    // the root group's 4294967295 would read back as "4.29497e+09", which
    // names no object, so such ids pass as their text.
    constexpr SimObjectId ExactFloatIds = 1u << 24;
    if (object->getId() <= ExactFloatIds)
        idValue.setFloat(static_cast<float>(object->getId()));
    else
        idValue.setText(object->getIdString());
    const ScriptValueRef savedThis = argv[1];
    argv[1] = ScriptValueRef(&idValue);
    SimObject* savedObject = gEvalState.mThisObject;
    gEvalState.mThisObject = object;
    ScriptValueRef result = entry->execute(argc, argv, &gEvalState, internedName);
    gEvalState.mThisObject = savedObject;
    argv[1] = savedThis;
    return result;
}

namespace
{
const char*& noMethodSlot(Namespace* ns, InternedString name)
{
    const auto address = reinterpret_cast<std::uintptr_t>(name.c_str());
    return ns->mNoMethodNames[(address >> 3) % Namespace::NoMethodSlots];
}

// Learns, and keeps in the namespace, whether no method answers: out of the
// way of the answers known, which then cost a few compares and no registers.
[[gnu::noinline]] bool learnWhetherNoMethod(SimObject* object, Namespace* ns, InternedString name,
                                            const std::type_info* type, std::int32_t sequence)
{
    if (ns->mNoMethodSequence != sequence || ns->mNoMethodType != type)
    {
        for (const char*& known : ns->mNoMethodNames)
            known = nullptr;
        ns->mNoMethodSequence = sequence;
        ns->mNoMethodType = type;
    }
    if (ns->findEntry(name) || routesMethodCalls(object))
        return false;
    noMethodSlot(ns, name) = name.c_str();
    return true;
}
} // namespace

// Every object made and deleted asks of its callbacks (onAdd, onRemove, its
// group's onObjectAdded and onObjectRemoved): an answer "none" holds for the
// namespace and type while no namespace changes, as the lookup table does.
bool findsNoMethod(SimObject* object, InternedString name)
{
    if (!object || name.isNull() || !object->isProperlyAdded() || !object->getNamespace() || !isMainThread())
        return false;
    Namespace* ns = object->getNamespace();
    const std::type_info* type = &typeid(*object);
    const std::int32_t sequence = Namespace::getCacheSequence();
    const bool known = ns->mNoMethodSequence == sequence && ns->mNoMethodType == type &&
                       noMethodSlot(ns, name) == name.c_str();
    if (!known && !learnWhetherNoMethod(object, ns, name, type, sequence))
        return false;
    gScriptStringStack.clearReturnText();
    return true;
}

ScriptValueRef execute(SimObject* object, std::int32_t argc, ScriptValueRef* argv, bool thisCallOnly)
{
    if (argc < 2 || !object)
    {
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }
    if (object->getNamespace() || !thisCallOnly)
    {
        if (!isMainThread())
            return postAndWait(object, argc, argv);
        SimObjectCallHold hold(object);
        ScriptStackFrameSaver saver;
        saver.save();
        return executeLocal(object, argc, argv, thisCallOnly);
    }
    Con::warnLineOfType(ConsoleLogEntry::Script, "Con::execute - %d has no namespace: %s",
                        static_cast<std::int32_t>(object->getId()), argv[0].getText());
    gScriptStringStack.clearReturnText();
    return ScriptValueRef();
}
} // namespace Con
