// The two profiles every control needs before it can join the simulation.
#pragma once

#include "console/runtime/consoleEval.h"

namespace test
{
inline void addHudProfiles()
{
    Con::evaluateText("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);"
                      "if (!isObject(GuiTooltipProfile)) new GuiControlProfile(GuiTooltipProfile);");
}
} // namespace test
