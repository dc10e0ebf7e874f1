// console/runtime: running compiled script: code blocks and the ".dso" file
// (codeBlock.h), the interpreter (compiledEval*.cpp) with its decoded
// stretches and functions, value cells (scriptValue.h), variable tables
// (variableTable.h) and the evaluation state with its frames
// (scriptEvalState.h), the value and string stacks, namespaces and
// packages, calls from engine code (consoleCalls.h, this header), start-up
// (consoleInit.h) and the path expandos. It may include
// console/compiler and console/engine. Upward, because the interpreter
// makes, finds and calls objects: console/sim (in compiledEvalObjects.h and
// .cpp files). A debugger (console/remote) registers itself through
// scriptDebugHook.h; the runtime includes nothing of it.
//
// Running script from engine code: evaluating texts, calling functions with
// plain-text arguments, the stack-frame guard around every entry, the
// argument block through which classes raise script callbacks, and the
// marshalling of argument values.
//
// Contract: every entry leaves the interpreter's value and string stacks as
// it found them; results live on those stacks until script runs again.
// Evaluation is main-thread only; calls from other threads are posted to
// the main thread and wait for it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptValue.h"
#include "core/strings/stringTable.h"
#include "core/util/journal/journaledSignal.h"
#include "core/util/rawData.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"

class Namespace;
class SimObject;

namespace Con
{
/// Evaluates script text; the script's result reference, null for none.
ScriptValueRef evaluateText(const char* text, bool echo = false, const char* fileName = nullptr);
/// Formats into a 4,096-byte buffer (cut when longer) and evaluates it.
ScriptValueRef evaluateFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Con::executeFunction with plain texts as arguments (argv[0] the name).
ScriptValueRef executeFunctionTexts(std::int32_t argc, const char** argv);
/// Con::execute with plain texts (argv[0] the method; argv[1] stands for the object).
ScriptValueRef executeTexts(SimObject* object, std::int32_t argc, const char** argv);
bool functionExists(const char* name);
bool linkNamespaces(const char* parent, const char* child);
/// Handler of the console input signal: posts an "eval" of the line to the
/// main thread's event queue (nothing before the simulation runs).
void postConsoleInput(const RawData& data);
} // namespace Con

/// Lines typed into the platform console, delivered as raw text. Journaled,
/// so console input is recorded and replayed with the journal.
using ConsoleInputSignal = JournaledSignal<void(const RawData&)>;
ConsoleInputSignal& getConsoleInputSignal();
/// Calls every handler with a non-owning view, then frees owned data.
void triggerConsoleInput(RawData& data);

/// Brackets a call from native code with a frame of the value and string
/// stacks; restores (once) on destruction.
class ScriptStackFrameSaver
{
public:
    ScriptStackFrameSaver() = default;
    ~ScriptStackFrameSaver() { restore(); }
    ScriptStackFrameSaver(const ScriptStackFrameSaver&) = delete;
    ScriptStackFrameSaver& operator=(const ScriptStackFrameSaver&) = delete;

    void save();
    void restore();

private:
    bool mValueSaved = false;
    bool mStringSaved = false;
};

/// Value cells referring to plain texts without copying; the texts must
/// outlive the call.
class TextArgumentCells
{
public:
    TextArgumentCells(std::int32_t argc, const char** argv);
    ~TextArgumentCells();
    TextArgumentCells(const TextArgumentCells&) = delete;
    TextArgumentCells& operator=(const TextArgumentCells&) = delete;

    std::int32_t count() const { return mCount; }
    ScriptValueRef* refs() { return mRefs; }

private:
    /// Calls of up to this many cells (the name included) keep them inside
    /// the object: engine code calls formulas by name many times a turn.
    static constexpr std::int32_t kInlineCount = 6;

    std::int32_t mCount = 0;
    ScriptValue* mCells = nullptr;
    ScriptValueRef* mRefs = nullptr;
    alignas(ScriptValue) unsigned char mInlineCells[kInlineCount * sizeof(ScriptValue)];
    ScriptValueRef mInlineRefs[kInlineCount];
};

/// The argument block of a script callback raised by engine code: slot 0 the
/// callback name, slot 1 the object (when there is one), then the arguments.
class ScriptCallbackCall
{
public:
    static constexpr std::int32_t MaxSlots = 13;

    /// object null: a global function.
    ScriptCallbackCall(SimObject* object, InternedString callbackName);

    /// Runs the call; the result is discarded. On another thread the call is
    /// posted to the main thread and this waits until it has run.
    void invoke();
    void invokeWithText(const char* text);
    void invokeWithInt(std::int32_t value);
    /// Runs the call with the texts as its arguments (null counts as empty)
    /// and gives back the script's result text, also when the call was
    /// handed to the main thread; empty when nothing ran.
    String invokeWithTexts(std::initializer_list<const char*> texts);

    std::int32_t getArgumentCount() const { return mArgc; }

private:
    enum class Added
    {
        None,
        Text,
        Int,
    };
    String run(Added added, const char* const* texts, std::int32_t textCount, std::int32_t value);

    SimObject* mObject;
    std::int32_t mInitialArgc;
    std::int32_t mArgc;
    InternedString mCallbackName;
    ScriptValueRef mArgv[MaxSlots];
};

/// The argument's text; the empty text for a null reference.
const char* consoleValueToText(ScriptValueRef value);
/// The argument as a signed int (numbers truncated toward zero); 0 for null.
std::int32_t consoleValueToInt(ScriptValueRef value);
