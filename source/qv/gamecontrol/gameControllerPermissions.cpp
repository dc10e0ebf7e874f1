// What the level scripts allow: travel to another location and combat. The
// controller only keeps the answers; the scripts and the HUD ask for them.
#include "console/runtime/consoleEval.h"
#include "qv/gamecontrol/gameController.h"
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "console/engine/consoleConstructor.h"

namespace
{
void refreshButtons(const CGC& controller)
{
    (void)Con::evaluateFormatted("updateButtons(%d);", controller.mInCombat ? 1 : 0);
}
} // namespace

void CGC::setTravelingAllowed(bool allowed)
{
    mTravelAllowed = allowed;
    refreshButtons(*this);
}

void CGC::blockTraveling(bool block)
{
    // Wraps nowhere: a script that only takes blocks away stays forbidden.
    const std::int64_t count = std::int64_t(mTravelBlockCount) + (block ? 1 : -1);
    mTravelBlockCount = std::int32_t(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX));
    refreshButtons(*this);
}

bool CGC::canTravel() const
{
    return !mInCombat && mTravelAllowed && mTravelBlockCount == 0;
}

void CGC::setCombatAllowed(bool allowed)
{
    mCombatAllowed = allowed;
    refreshButtons(*this);
}

/// "true" in any case, or a number other than 0.
bool CGC::readCombatAllowedArgument(const char* text)
{
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::strtod(text, nullptr) != 0.0;
}

// "true" in any case, or a number other than 0, allows combat.
ConsoleFunction(setCombatAllowed, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->setCombatAllowed(CGC::readCombatAllowedArgument(argv[1].getText()));
}

ConsoleFunction(getCombatAllowed, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller && controller->isCombatAllowed();
}
