// The interpreter's evaluation state, its frames and the back-trace.
#include "console/runtime/scriptEvalState.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/stringStack.h"

ScriptEvalState gEvalState;

ScriptEvalState::ScriptEvalState()
{
    mStack.reserve(InitialFrameCapacity);
    mGlobalVars.attach(this);
}

ScriptEvalState::~ScriptEvalState()
{
    for (VariableTable* table : mStack)
        delete table;
    mStack.clear();
}

VariableTable* ScriptEvalState::takeFrameTable()
{
    if (mStackDepth == mStack.size())
        mStack.push_back(new VariableTable);
    return mStack[mStackDepth];
}

void ScriptEvalState::pushNewFrame(InternedString functionName, Namespace* ns)
{
    VariableTable* table = takeFrameTable();
    table->attach(this);
    table->mFunctionName = functionName;
    table->mNamespace = ns;
    ++mStackDepth;
    mCurrentVariable = nullptr;
}

bool ScriptEvalState::pushFrameRef(std::uint32_t index)
{
    if (index >= mStackDepth)
    {
        Con::errorLine("ScriptEvalState::pushFrameRef - no frame %u (depth %u)", index, mStackDepth);
        return false;
    }
    VariableTable* table = takeFrameTable();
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
    for (std::uint32_t i = 0; i < gEvalState.getStackDepth(); ++i)
    {
        const VariableTable* frame = gEvalState.getFrame(i);
        trace += "->";
        const Namespace* ns = frame->mNamespace;
        if (ns && ns->mEntryList && ns->mEntryList->mNamespace &&
            !ns->mEntryList->mNamespace->mPackage.isNull())
        {
            trace += "[";
            trace += ns->mEntryList->mNamespace->mPackage.c_str();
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
