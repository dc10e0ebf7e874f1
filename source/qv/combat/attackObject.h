// AttackObject: an attack in progress, as far as the victims' side reads
// it: the attempt result the attack rolled for each victim.
#pragma once

#include <cstdint>
#include <map>

class AttackObject
{
public:
    enum AttemptResult : std::int32_t
    {
        Hit = 0,
        HitShield = 1,
        Block = 2,
        Dodge = 3,
    };

    bool hasAttackAttemptResult(std::int32_t victimId) const { return mResults.count(victimId) != 0; }
    /// The victim's result; Hit when the attack holds none for it.
    std::int32_t getAttackAttemptResult(std::int32_t victimId) const
    {
        const auto found = mResults.find(victimId);
        return found == mResults.end() ? Hit : found->second;
    }
    void setAttackAttemptResult(std::int32_t victimId, std::int32_t result) { mResults[victimId] = result; }

private:
    std::map<std::int32_t, std::int32_t> mResults;
};
