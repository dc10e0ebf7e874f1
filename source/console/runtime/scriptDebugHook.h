// The interpreter's hook for a script debugger: the runtime reports to the
// one registered hook when a code block is made or freed, a run opens or
// closes its frame and a breakpoint instruction runs. The remote tools
// (console/remote) register their debugger here; the runtime includes
// nothing of theirs. Main thread only.
#pragma once

#include <cstdint>

class CodeBlock;

namespace DecodedFunctions
{
void noteCallWatchers();
}

class ScriptDebugHook
{
public:
    /// True while a client is connected: only then are frames reported, and
    /// only then do calls run word by word for the client to follow.
    bool isAttached() const { return mAttached; }

    /// A code block was made and its break list built.
    virtual void codeBlockAdded(CodeBlock* code) = 0;
    /// A code block is being freed: nothing may keep a pointer to it.
    virtual void codeBlockFreed(CodeBlock* code) = 0;
    /// A run of a code block opened / is about to close its frame.
    virtual void frameOpened() = 0;
    virtual void frameClosed() = 0;
    /// The breakpoint instruction ran at line of code.
    virtual void executionStopped(CodeBlock* code, std::uint32_t line) = 0;

protected:
    ScriptDebugHook() = default;
    ~ScriptDebugHook() = default;
    ScriptDebugHook(const ScriptDebugHook&) = delete;
    ScriptDebugHook& operator=(const ScriptDebugHook&) = delete;
    void setAttached(bool attached)
    {
        mAttached = attached;
        DecodedFunctions::noteCallWatchers();
    }

private:
    bool mAttached = false;
};

namespace ScriptDebug
{
/// The registered hook; null while there is none.
extern ScriptDebugHook* gHook;

inline ScriptDebugHook* hook()
{
    return gHook;
}

/// Registers hook (null: none). The hook outlives its registration.
inline void setHook(ScriptDebugHook* hook)
{
    gHook = hook;
    DecodedFunctions::noteCallWatchers();
}

/// The registered hook when a client is attached to it, else null.
inline ScriptDebugHook* attached()
{
    return gHook && gHook->isAttached() ? gHook : nullptr;
}
} // namespace ScriptDebug
