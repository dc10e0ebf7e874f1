// What post effects, their manager and their users share: when in the frame
// an effect runs, when its target is cleared and how its viewport is set.
// Values are stored as 32-bit integers by the fields that hold them.
#pragma once

#include <cstdint>

enum PFXRenderTime : std::int32_t
{
    PFXBeforeBin = 0,
    PFXAfterBin = 1,
    PFXAfterDiffuse = 2,
    PFXEndOfFrame = 3,
    /// Never in the manager's lists: renders when its named texture is asked for.
    PFXTexGenOnDemand = 4,
};

enum PFXTargetClear : std::int32_t
{
    PFXTargetClear_None = 0,
    PFXTargetClear_OnCreate = 1,
    PFXTargetClear_OnDraw = 2,
};

enum PFXTargetViewport : std::int32_t
{
    PFXTargetViewport_TargetSize = 0,
    PFXTargetViewport_GFXViewport = 1,
    PFXTargetViewport_NamedInTexture0 = 2,
};

class EngineTypeInfo;

const EngineTypeInfo& engineEnumType(PFXRenderTime);
const EngineTypeInfo& engineEnumType(PFXTargetClear);
const EngineTypeInfo& engineEnumType(PFXTargetViewport);
