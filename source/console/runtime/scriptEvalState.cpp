// The interpreter's evaluation state, its frames and the back-trace.
#include "console/runtime/scriptEvalState.h"

#include <cstring>
#include <string>

#include "console/compiler/scriptParser.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/stringStack.h"

// Holds the one evaluation state that running scripts share: a stack of variable tables, one per
// open frame, plus the globals. Opening a frame takes the table at the current depth, attaches it
// and then raises the depth, so tables above the depth are spares for later calls. The back-trace
// walks the open frames, and the script error record goes through the same globals that scripts
// read.
ScriptEvalState gEvalState;

ScriptEvalState& scriptEvalState()
{
    return gEvalState;
}

namespace
{
// Script error reports keep their record in two globals.

const char* readScriptErrors()
{
    // Read as the console reads a global: absent is empty, without a warning.
    VariableEntry* previous = gEvalState.getGlobals().find(StringTable::get().insert("$ScriptError"));
    return previous ? previous->mValue.getText() : "";
}

void storeScriptErrors(const char* errors, std::int32_t hashValue)
{
    VariableTable& globals = gEvalState.getGlobals();
    StringTable& names = StringTable::get();
    globals.setVariable(names.insert("$ScriptError"), errors);

    // An integer value, stored the way the console stores one.
    VariableEntry* hash = globals.findOrAdd(names.insert("$ScriptErrorHash"));
    if (hash && !hash->refusesStore())
    {
        // The cast makes a negative hash a large positive number: -1 is passed on as 4294967295.
        hash->mValue.setInt(static_cast<std::uint32_t>(hashValue));
        // This path writes the value directly, so it has to signal the change itself; a refused
        // store signals nothing.
        if (VariableChangeSignal* signal = hash->getNotify())
            signal->notify();
    }
}

const ScriptErrorVariables kScriptErrorVariables = {readScriptErrors, storeScriptErrors};

/// Installed before any script can be parsed.
[[maybe_unused]] const bool gScriptErrorVariablesInstalled =
    (setScriptErrorVariables(&kScriptErrorVariables), true);
} // namespace

ScriptEvalState::ScriptEvalState()
{
    mStack.reserve(InitialFrameCapacity);
    mGlobalVars.attach(this);
}

ScriptEvalState::~ScriptEvalState()
{
    // Goes by the size of the stack, not the depth, because the stack also owns the spare tables
    // of closed frames.
    for (VariableTable* table : mStack)
        delete table;
    mStack.clear();
}

// Returns the table for the next frame without opening it: the caller must raise mStackDepth. With
// depth 2 and two tables a third is allocated; with depth 2 and three tables, the third is reused.
VariableTable* ScriptEvalState::takeFrameTable()
{
    if (mStackDepth == mStack.size())
        mStack.push_back(new VariableTable);
    return mStack[mStackDepth];
}

VariableTable* ScriptEvalState::pushNewFrame(InternedString functionName, Namespace* ns,
                                             InternedString package)
{
    VariableTable* table = takeFrameTable();
    table->attach(this);
    table->mFunctionName = functionName;
    table->mNamespace = ns;
    table->mPackage = package;
    ++mStackDepth;
    // The current variable was chosen before this frame opened, so it must not carry over into it.
    mCurrentVariable = nullptr;
    return table;
}

bool ScriptEvalState::pushFrameRef(std::uint32_t index)
{
    // Only open frames qualify: at depth 3 the valid indexes are 0 to 2. This also keeps the new
    // table from being attached to itself, as it sits at index 3.
    if (index >= mStackDepth)
    {
        Con::errorLine("ScriptEvalState::pushFrameRef - no frame %u (depth %u)", index, mStackDepth);
        return false;
    }
    VariableTable* table = takeFrameTable();
    // Growing the stack may move its array, so mStack[index] is read only after the table is
    // taken.
    table->attach(this, mStack[index]);
    ++mStackDepth;
    mCurrentVariable = nullptr;
    return true;
}

void ScriptEvalState::reportNoFrame()
{
    Con::errorLine("ScriptEvalState::popFrame - no frame is open");
}

void printScriptBacktrace()
{
    std::string trace;
    // Runs from the outermost frame to the innermost, giving text such as
    // "->main->[pack]Space::run"; a frame without names leaves a bare arrow.
    for (std::uint32_t i = 0; i < gEvalState.getStackDepth(); ++i)
    {
        const VariableTable* frame = gEvalState.getFrame(i);
        trace += "->";
        const Namespace* ns = frame->mNamespace;
        // The package of the definition that runs: a namespace's entries
        // mix the active packages' definitions with its own.
        if (!frame->mPackage.isNull())
        {
            trace += "[";
            trace += frame->mPackage.c_str();
            trace += "]";
        }
        if (ns && !ns->mName.isNull())
        {
            trace += ns->mName.c_str();
            trace += "::";
        }
        if (!frame->mFunctionName.isNull())
            trace += frame->mFunctionName.c_str();
    }
    // The extra byte holds the terminating zero, which the copy below includes.
    char* text = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(trace.size() + 1));
    if (!text)
        return;
    std::memcpy(text, trace.c_str(), trace.size() + 1);
    Con::printLine("BackTrace: %s", text);
}

namespace
{
const ConsoleExportHeader<void()> gBacktraceHeader = {"void", "( )", ""};
} // namespace

ConsoleFunction(backtrace, void, 0, 0, "", Exported, &gBacktraceHeader)
{
    printScriptBacktrace();
}
