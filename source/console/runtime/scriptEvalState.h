// The interpreter's evaluation state: the global variable table and the
// stack of call frames, each a variable table of its own, with the variable
// the running instruction selected.
//
// Contract: one state, gEvalState, for the process. A frame opened is closed
// by the same entry; closing with no frame open is reported and ignored.
// Main thread only; no locks.
#pragma once

#include <cstdint>

#include "console/runtime/scriptValue.h"
#include "console/runtime/variableTable.h"
#include "core/strings/stringTable.h"
#include "core/util/tVector.h"

class Namespace;
class SimObject;

/// The interpreter's one evaluation state: the global variables and the frames.
class ScriptEvalState
{
public:
    static constexpr std::uint32_t InitialFrameCapacity = 64;

    ScriptEvalState();
    ~ScriptEvalState();
    ScriptEvalState(const ScriptEvalState&) = delete;
    ScriptEvalState& operator=(const ScriptEvalState&) = delete;

    /// Every script call opens and closes a frame: reopening a frame table
    /// that has its buckets already stays inline.
    /// package is the one whose definition of the function runs (none for
    /// a definition outside packages). Returns the frame opened.
    VariableTable* pushFrame(InternedString functionName, Namespace* ns,
                             InternedString package = InternedString())
    {
        if (mStackDepth < mStack.size() && mStack[mStackDepth]->reopen(this))
        {
            VariableTable* table = mStack[mStackDepth];
            table->mFunctionName = functionName;
            table->mNamespace = ns;
            table->mPackage = package;
            ++mStackDepth;
            mCurrentVariable = nullptr;
            return table;
        }
        return pushNewFrame(functionName, ns, package);
    }
    /// Enters a frame sharing the variables of the frame at index; false for a bad index.
    bool pushFrameRef(std::uint32_t index);
    void popFrame()
    {
        if (mStackDepth == 0)
        {
            reportNoFrame();
            return;
        }
        --mStackDepth;
        VariableTable* table = mStack[mStackDepth];
        if (!table->closeParametersOnly())
            table->reset();
        mCurrentVariable = nullptr;
    }

    /// The innermost frame (if any) is at ip of code: a call made from
    /// there is seen from its callee (a debugger's view, a native's caller).
    void noteCallAt(CodeBlock* code, std::uint32_t ip)
    {
        if (mStackDepth == 0)
            return;
        mStack[mStackDepth - 1]->mCode = code;
        mStack[mStackDepth - 1]->mIp = ip;
    }

    VariableTable& getGlobals() { return mGlobalVars; }
    /// The frame at index (0 the outermost), null beyond the depth.
    VariableTable* getFrame(std::uint32_t index) const
    {
        return index < mStackDepth ? mStack[index] : nullptr;
    }
    std::uint32_t getStackDepth() const { return mStackDepth; }

    SimObject* mThisObject = nullptr;
    VariableEntry* mCurrentVariable = nullptr;
    VariableEntry* mCopyVariable = nullptr;
    /// A variable about to be destroyed stops being the current or the copy
    /// variable: an element index evaluated between selecting a variable and
    /// storing it can delete it ($a[deleteVariables("$x")] = $x;).
    void forgetVariable(const VariableEntry* entry)
    {
        if (mCurrentVariable == entry)
            mCurrentVariable = nullptr;
        if (mCopyVariable == entry)
            mCopyVariable = nullptr;
    }
    /// Whoever sets it calls DecodedFunctions::noteCallWatchers after.
    bool mTraceOn = false;
    bool mShouldReset = false;
    bool mResetLocked = false;

private:
    VariableTable* takeFrameTable();
    VariableTable* pushNewFrame(InternedString functionName, Namespace* ns, InternedString package);
    static void reportNoFrame();

    std::uint32_t mStackDepth = 0;
    Vector<VariableTable*> mStack;
    VariableTable mGlobalVars;
};

/// The script engine's evaluation state. Hidden in the library, so that the
/// interpreter reaches it at its place, not through the table of addresses;
/// programs and tests that link the library reach it by scriptEvalState().
extern ScriptEvalState gEvalState [[gnu::visibility("hidden")]];
ScriptEvalState& scriptEvalState();

/// Prints "BackTrace: ->frame->[package]Namespace::function" for the active frames.
void printScriptBacktrace();

// The namespace records that frames and back-traces read.
#include "console/runtime/consoleNamespace.h"
