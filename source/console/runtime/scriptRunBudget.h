// A bound on the loop turns and script calls of script runs, for code that
// runs images from outside (fuzz targets) or must stop whatever a script
// does (tests). Every executor spends one turn on each backward jump it
// takes and on each script call it starts, at the same points of the code,
// so a bounded run ends at the same place whichever executor runs it. A run
// that spends the last turn ends with an error line, as a run nested too
// deep does. Unbounded by default.
//
// A filter of natives keeps such runs to script: while one is set, a native
// it refuses is not called (the call gives the empty text, as a call with
// calls off does), and object declarations and methods of an object's
// components are refused, since they run a class's code. Script functions and methods run as usual.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"

namespace ScriptRunBudget
{
/// Turns left before the run ends; so many when unbounded that they never
/// run out.
/// (Hidden in the program, as the interpreter's run state is.)
extern std::uint64_t gTurnsLeft [[gnu::visibility("hidden")]];
/// Set while a bound holds: the executors' fused loops, which turn without
/// passing a jump, then run step by step.
extern bool gBounded [[gnu::visibility("hidden")]];

/// Bounds the runs from now on to turns turns in all (0: no bound).
void setTurns(std::uint64_t turns);

/// Ends the script run: the budget is spent. True.
bool runOut();

/// Which natives runs may call, by name; null (the default): all of them.
using NativeFilter = bool (*)(InternedString name);
extern NativeFilter gNativeFilter [[gnu::visibility("hidden")]];

/// Sets the filter of natives for the runs from now on (null: none).
void setNativeFilter(NativeFilter filter);

/// True when runs may call the native of that name.
[[gnu::always_inline]] inline bool allowsNative(InternedString name)
{
    return !gNativeFilter || gNativeFilter(name);
}

/// True when runs may declare objects and hand methods to an object's
/// components: no filter of natives is set.
[[gnu::always_inline]] inline bool allowsObjects()
{
    return !gNativeFilter;
}

/// Spends one turn; true when none was left and the script run ends.
[[gnu::always_inline]] inline bool spend()
{
    return --gTurnsLeft == 0 && runOut();
}
} // namespace ScriptRunBudget
