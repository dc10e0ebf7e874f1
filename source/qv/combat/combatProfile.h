// The combat profiles that tune how non-player characters fight: named sets
// of thresholds that the game's scripts load.
#pragma once

#include <cstdint>

#include "core/util/str.h"

/// A named set of thresholds that tunes how a non-player character fights.
/// Chances are percentages as the game's formulas return them.
struct CombatProfile
{
    String name;
    /// Grid distance a fighter with a ranged weapon keeps from its enemy.
    std::int32_t minRangedDistance = 0;
    std::int32_t thcReqPowerAttack = 0;
    std::int32_t thcReqRegularAttack = 0;
    std::int32_t thcReqAimedHead_noHelmet = 0;
    std::int32_t thcReqAimedHead_withHelmet = 0;
    std::int32_t thcReqAimedHead_withHelmet_highThc = 0;
    std::int32_t thcReqAimedHead_knockdown = 0;
    std::int32_t cscReqKnockdown_highPriority = 0;
    std::int32_t whirlwind_enemyRequired = 0;
    std::int32_t thcReqAimedLeg_hasRangedWeapon = 0;
    std::int32_t cscReqAimedLeg_hasRangedWeapon = 0;
    std::int32_t thcMinReqAimedLeg_vsDodger = 0;
    std::int32_t thcMaxReqAimedLeg_vsDodger = 0;
    std::int32_t cscReqAimedLeg_vsDodger = 0;
    std::int32_t thcMinReqAimedLeg_vsDodger_ifCritical = 0;
    std::int32_t thcMaxReqAimedLeg_vsDodger_ifCritical = 0;
    std::int32_t drReqAimedTorso = 0;
    std::int32_t thcReqAimedTorso = 0;
    std::int32_t cscReqAimedTorso = 0;
    std::int32_t thcReqAimedTorso_ifCritical = 0;
    std::int32_t thcReqKnockdown = 0;
    std::int32_t cscReqKnockdown = 0;
    std::int32_t thcReqAimedArms = 0;
    std::int32_t cscReqAimedArms = 0;
    std::int32_t thcReqAimedArms_ifCritical = 0;
    std::int32_t thcReqCleave = 0;
    std::int32_t thcReqDoubleTap = 0;
    std::int32_t thcReqBolasHead = 0;
    /// The highest protection of the target at which barbed arrows are
    /// loaded, and the lowest at which piercing ones are.
    std::int32_t drReqBarbedArrow = 0;
    std::int32_t drReqPiercingArrow = 0;
};
