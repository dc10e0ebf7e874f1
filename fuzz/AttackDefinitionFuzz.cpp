// Reads arbitrary bytes as the texts of an attack definition: the effect
// lists, the animation pairs, the creature modifiers and the tag list.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzzReach.h"
#include "qv/combat/attackConstructor.h"
#include "qv/gamecontrol/gameController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFu)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* input = text.c_str();
    std::vector<AttackEffect> effects;
    CGC::parseEffects(input, effects);
    // Every entry comes from its own ";"-separated part and names a keyword.
    if (effects.size() > size / 2 + 1)
        __builtin_trap();
    for (const AttackEffect& effect : effects)
        if (AttackData::effectName(effect.type).isEmpty())
            __builtin_trap();
    std::map<String, String> animations;
    AttackConstructor::parseAnimations(input, animations, 0);
    if (animations.size() > size / 2 + 1)
        __builtin_trap();
    std::map<std::int32_t, std::int32_t> mods;
    AttackConstructor::parseCreatureMods(input, mods, 0);
    if (!mods.empty())
        __builtin_trap();
    const std::uint64_t tags = AttackData::parseTags(input);
    if (tags >> AttackData::TagCount)
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
