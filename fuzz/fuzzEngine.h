// The script engine and the object model, started once per fuzzing process
// and kept for every input after it, as a running game keeps them.
#pragma once

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"

namespace fuzz
{
inline void startEngine()
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)started;
}
} // namespace fuzz
