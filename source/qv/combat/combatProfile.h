// The combat profiles that tune how non-player characters fight.
#pragma once

#include <cstdint>

#include "core/util/str.h"

/// A named set of thresholds that tunes how a non-player character fights;
/// the fields the rules read so far.
struct CombatProfile
{
    String name;
    /// The highest protection of the target at which barbed arrows are
    /// loaded, and the lowest at which piercing ones are.
    std::int32_t drReqBarbedArrow = 0;
    std::int32_t drReqPiercingArrow = 0;
};
