// What the run of decoded function bodies (decodedFunction.cpp) and the
// calls that reach them (decodedFunctionCalls.cpp) share: whether a call
// may run decoded at all, the callee of a run's call site, and whether a
// method's run reaches only what it may.
#pragma once

#include <cassert>
#include <cstdint>

#include "console/runtime/codeBlock.h"
#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedFunctionSteps.h"
#include "console/runtime/decodedMethodCall.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptDebugHook.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValueStack.h"

class SimObject;

namespace DecodedFunctions
{
/// How many more script calls may nest now before the interpreter refuses
/// them (0 while a run is ending). Every decoded call asks: inline.
[[gnu::always_inline]] inline std::uint32_t callDepthLeft()
{
    using namespace CompiledEval;
    return gRunEnding || gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
}

/// True while a script run is going on (a call now is a call from a run,
/// which spends a turn of the run's budget).
[[gnu::always_inline]] inline bool calledFromARun()
{
    return CompiledEval::gCallDepth > 0;
}
} // namespace DecodedFunctions

namespace DecodedSteps
{
using DecodedFunctions::namesHeldBy;

/// True when a run of a function of block callee, started while block
/// running runs, leaves $Con::File and $Con::Root as they are and tells no
/// one of them: a run names its block there and names the running one
/// again when it returns. Both hold interned names, so they compare by
/// pointer.
[[gnu::noinline]] bool namesUnchangedByCallOfOther(const CodeBlock* running, const CodeBlock& callee);

/// A call within the running block, the usual one, is answered inline.
[[gnu::always_inline]] inline bool namesUnchangedByCall(const CodeBlock* running, const CodeBlock& callee)
{
    return running == &callee ? namesHeldBy(callee) : namesUnchangedByCallOfOther(running, callee);
}

/// The readings of a text, as a cell holding it gives them.
[[gnu::noinline]] Local readingsOfText(const char* text);

/// True when nothing watches calls (trace, a debugger's client) and decoded
/// runs are on.
[[gnu::always_inline]] inline bool callsUnwatched(std::uint32_t argc)
{
    // Decoded bodies read locals without the warning of a variable read
    // before assignment; a run that must warn goes word by word.
    if (!DecodedFunctionCache::isEnabled() || gEvalState.mTraceOn || gWarnUndefinedScriptVariables ||
        argc > ScriptValueStack::MaxArgs)
        return false;
    return ScriptDebug::attached() == nullptr;
}

/// callsUnwatched's answer but for argc, as noteCallWatchers last found it.
/// Whoever changes what it asks calls noteCallWatchers: setEnabled, trace(),
/// the engine's start and shutdown, a change of $Con::warnUndefinedVariables
/// (heard through the variable), ScriptDebug::setHook and
/// ScriptDebugHook::setAttached.
extern bool gCallsWatched [[gnu::visibility("hidden")]];

/// True when nothing watches calls as the last note found, checked against
/// the settings themselves where assertions are on.
[[gnu::always_inline]] inline bool callsUnwatchedAsNoted(std::uint32_t argc)
{
    assert(gCallsWatched || callsUnwatched(0));
    return !gCallsWatched && argc <= ScriptValueStack::MaxArgs;
}

/// argv's cells (argv[0] the name) as locals; false for a cell of another kind.
[[gnu::always_inline]] inline bool readArguments(std::uint32_t argc, ScriptValueRef* argv, Local* arguments)
{
    const std::uint32_t count = argc > 0 ? argc - 1 : 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScriptValue* value = argv[i + 1].getValue();
        if (!value)
            return false;
        const std::int32_t kind = value->getKind();
        if (kind == ScriptValue::KindInt)
            arguments[i] = intCell(value->getInt());
        else if (kind == ScriptValue::KindFloat)
            arguments[i] = {Held::Float, value->getInt(), value->getFloat()};
        else if (kind == ScriptValue::KindText || kind == ScriptValue::KindReferencedText ||
                 kind == ScriptValue::KindStringStack)
        {
            // A text of plain digits (an id, a count a caller passed on as
            // text) is an int local: its readings are the int's, and it
            // passes and returns as the int cell its text gives.
            std::uint32_t number;
            arguments[i] = CompiledEval::readCanonicalInt(*value, number)
                               ? intCell(number)
                               : Local{Held::Text, value->getInt(), value->getFloat()};
        }
        else
            return false;
    }
    return true;
}

/// Drops the method memos that found the function.
void forgetMethodMemosOf(const DecodedFunction& function);

/// Notes the namespace an entry leading to the function is in; its Parent::
/// calls look there, so their callees are looked up again when it changes,
/// and the method memos that found it are dropped.
void noteSpace(const DecodedFunction& function, Namespace* space);

/// calleeOf when the site does not answer: the callee resolved again, and
/// what the site keeps of it (how its arguments are placed, the test it
/// starts with).
[[gnu::noinline]] const DecodedFunction* resolveSite(const DecodedFunction& caller, FunctionCallSite& site,
                                                     std::int32_t sequence);

/// The callee of a call site (see resolveSite), answered from the site while functions stay the same. A
/// callee of the caller's own block is current with the caller; one of
/// another block is while that block's stretch cache version stays.
[[gnu::always_inline]] inline const DecodedFunction* calleeOf(const DecodedFunction& caller,
                                                              FunctionCallSite& site, std::int32_t sequence)
{
    if (site.resolved && site.sequence == sequence &&
        (!site.callee || site.callee->block == caller.block ||
         site.callee->block->stretchCache().version() == site.version))
        return site.callee;
    return resolveSite(caller, site, sequence);
}

/// True when the words, while decoded stretches are on, run the function's
/// loops faster than its decoded steps: loops on its own locals, calling
/// nothing (a call from the register loop costs more than a decoded one)
/// and reading no fields.
[[gnu::always_inline]] inline bool keepsLoopInWords(const DecodedFunction& function)
{
    return function.loops && function.sites.empty() && !function.usesObject && StretchCache::isEnabled();
}

/// runsWhole for the outermost run of a method when the function's memo
/// does not answer.
[[gnu::noinline]] bool methodRunsWholeSlow(const DecodedFunction& function, SimObject* object,
                                           std::int32_t sequence, std::uint32_t depthLeft);

/// Runs a function of numbers (no method) on count arguments from its
/// first step; Done when it ran to its return, its result in returned.
Outcome runFunction(const DecodedFunction& function, const Local* arguments, std::uint32_t count,
                    std::uint32_t depthLeft, std::int32_t sequence, Local& returned);
} // namespace DecodedSteps
