// An attack of the combat rules as line-of-fire queries read it.
#pragma once

#include <cstdint>
#include <map>

#include "core/util/str.h"

struct AttackData
{
    /// The char-centric attack types: the attacker stays put and strikes
    /// around itself.
    static constexpr std::int32_t CharCentricFixed = 2;
    static constexpr std::int32_t CharCentricDir = 3;

    std::int32_t mAttackType = 0;
    /// Weapon animation keyword to the name of the animation that performs
    /// the attack with such a weapon; keywords compare with case.
    std::map<String, String> mAnimations;
};
