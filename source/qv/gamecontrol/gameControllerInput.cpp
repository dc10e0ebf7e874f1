// The game controller's side of player input: the cursor objects the
// scripts name.
#include "qv/gamecontrol/gameController.h"

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "krn_common/virtualObjectCollision.h"

static_assert(CGC::CursorCount == VcoCursorCount, "one cursor slot per cursor kind");

void CGC::initCursors()
{
    for (std::int32_t i = 0; i < CursorCount; ++i)
    {
        const String name = Con::evaluateFormatted("return $krnCursor[%d];", i).getText();
        SimObject* cursor = name.isEmpty() ? nullptr : Sim::lookupObject(name.c_str());
        mCursors[i] = cursor;
        if (!cursor)
            CIO::warning("%s - cursor not found.", "CGC::initCursors");
    }
}
