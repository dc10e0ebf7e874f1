// Calls of script functions and methods by name from engine code, and the
// thread rule: a call made on a thread other than the main thread is handed to
// the main thread through the simulation event queue, and the caller waits.
//
// Contract: results live on the interpreter's stacks until script runs again
// (on another thread: in a per-thread cell until that thread's next call).
// Failures are console lines and a null result.
#pragma once

#include <cstdint>

#include "console/runtime/scriptValue.h"

class SimObject;

namespace Con
{
/// True on the thread that ran static initialisation.
bool isMainThread();

/// While set (from the end of the main loop through shutdown), a call from
/// another thread returns a null result at once, with an error line, since
/// no main loop is left to run it and the caller would wait for ever.
void refuseCallsFromOtherThreads(bool refuse);

/// Calls the global function named by argument 0 on the calling thread;
/// "%s: Unknown command." when there is none. The result stays on the script
/// value stack: only callers that restore the stack frame themselves (the
/// interpreter) use this; engine code calls executeFunction.
ScriptValueRef executeGlobal(std::int32_t argc, ScriptValueRef* argv);
/// executeGlobal of plain texts (argv[0] the name, null an empty text),
/// for engine code on the main thread with at most 8 texts: a function of
/// numbers runs decoded (decodedFunction.h) without argument cells, its
/// result in a cell valid until the next call. False, with nothing run,
/// for a call from another thread, of other counts, or when the value stack
/// is full: the caller makes cells of its own.
bool executeGlobalTexts(std::int32_t argc, const char** argv, ScriptValueRef& result);
/// executeGlobal on the main thread; from another thread the call is posted
/// to the root group and the caller waits until it has run.
ScriptValueRef executeFunction(std::int32_t argc, ScriptValueRef* argv);
/// Calls the method named by argument 0 on the object, on the calling
/// thread, with argument 1 standing for the object.
ScriptValueRef executeLocal(SimObject* object, std::int32_t argc, ScriptValueRef* argv,
                            bool thisCallOnly = false);
/// True when execute of the method name on the object, called now, would
/// run nothing and print nothing: on the main thread, for a registered
/// object whose namespace holds no method of the name and that routes no
/// calls. The string stack's return texts are then let go, as that call
/// lets them go. Callbacks ask it before they make their argument texts.
bool findsNoMethod(SimObject* object, InternedString name);
/// executeLocal on the main thread; from another thread the call is posted
/// to the object and the caller waits until it has run.
ScriptValueRef execute(SimObject* object, std::int32_t argc, ScriptValueRef* argv, bool thisCallOnly = false);
} // namespace Con
