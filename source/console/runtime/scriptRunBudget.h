// A bound on the loop turns and script calls of script runs, for code that
// runs images from outside (fuzz targets) or must stop whatever a script
// does (tests). Every executor spends one turn on each backward jump it
// takes and on each script call it starts, at the same points of the code,
// so a bounded run ends at the same place whichever executor runs it. A run
// that spends the last turn ends with an error line, as a run nested too
// deep does. Unbounded by default. Main thread only.
#pragma once

#include <cstdint>

namespace ScriptRunBudget
{
/// Turns left before the run ends; so many when unbounded that they never
/// run out.
inline std::uint64_t gTurnsLeft = ~std::uint64_t(0);
/// Set while a bound holds: the executors' fused loops, which turn without
/// passing a jump, then run step by step.
inline bool gBounded = false;

/// Bounds the runs from now on to turns turns in all (0: no bound).
void setTurns(std::uint64_t turns);

/// Ends the script run: the budget is spent. True.
bool runOut();

/// Spends one turn; true when none was left and the script run ends.
[[gnu::always_inline]] inline bool spend()
{
    return --gTurnsLeft == 0 && runOut();
}
} // namespace ScriptRunBudget
