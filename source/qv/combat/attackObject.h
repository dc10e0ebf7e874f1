// AttackObject: an attack in progress, as far as the victims' side reads
// it: who strikes with what at which tile, the attempt result the attack
// rolled for each victim, and what a landed hit does to a victim.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "krn_common/gameIO.h"
#include "qv/items/invItem.h"

class CCharacter;

/// What one landed hit does to its victim, as the attack works it out.
struct HitResult
{
    bool passiveEffect = false;
    bool critical = false;
    /// The victim's damage resistance after the coefficients.
    std::int32_t dr = 0;
    CInvItem victimWeapon;
    /// The damage the resistance absorbed.
    std::int32_t resisted = 0;
    std::int32_t damage = 0;
    std::int32_t knockdown = 0;
    /// Tiles; -1 lets the knockdown draw one.
    std::int32_t knockdownDist = 0;
};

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

    /// What one attempt to reach a victim rolled.
    struct Attempt
    {
        std::int32_t result = Hit;
        /// The percentile roll, 0..99.
        std::int32_t roll = 0;
        /// The chance to hit in percent.
        std::int32_t chance = 100;
        /// The victim has already played its defence against this attempt.
        bool reacted = false;
    };

    virtual ~AttackObject() = default;
    /// A copy of the same class: a projectile keeps its own attack, which
    /// must roll as the original would.
    virtual std::unique_ptr<AttackObject> clone() const { return std::make_unique<AttackObject>(*this); }

    /// Rolls whether the blow reaches target and records the result for it;
    /// preview only estimates and records nothing. The combat rules supply
    /// it; until they do every blow lands.
    virtual Attempt tryToHit(CCharacter* target, bool preview)
    {
        (void)target;
        (void)preview;
        return Attempt();
    }

    bool hasAttackAttemptResult(std::int32_t victimId) const { return mResults.count(victimId) != 0; }
    /// The victim's result; Hit when the attack holds none for it.
    std::int32_t getAttackAttemptResult(std::int32_t victimId) const
    {
        const auto found = mResults.find(victimId);
        return found == mResults.end() ? Hit : found->second;
    }
    void setAttackAttemptResult(std::int32_t victimId, std::int32_t result)
    {
        mResults[victimId] = result;
        mReacted.erase(victimId);
    }
    bool hasAnyAttackAttemptResult() const { return !mResults.empty(); }
    /// Whether the victim has played its defence against its attempt; false
    /// (logged) when the attack holds no attempt for it.
    bool isReactedToAttackAttempt(std::int32_t victimId) const
    {
        if (!hasAttackAttemptResult(victimId))
        {
            CIO::warning("%s - attack attempt result not found!", "AttackObject::getAttackAttemptResult");
            return false;
        }
        return mReacted.count(victimId) != 0;
    }
    void setReactedToAttackAttempt(std::int32_t victimId)
    {
        if (hasAttackAttemptResult(victimId))
            mReacted.insert(victimId);
        else
            CIO::warning("%s - attack attempt result not found!", "AttackObject::getAttackAttemptResult");
    }
    std::vector<std::int32_t> getVictimIds() const
    {
        std::vector<std::int32_t> ids;
        for (const auto& [id, result] : mResults)
            ids.push_back(id);
        return ids;
    }

    /// The impact of the attack on the victim. preview only estimates:
    /// nothing is consumed or logged; reroll rolls the damage anew; blocked:
    /// the blow met a shield or was blocked. The combat rules supply it.
    virtual void calcHitData(HitResult& result, CCharacter* victim, bool preview, bool reroll, bool blocked)
    {
        (void)victim;
        (void)preview;
        (void)reroll;
        (void)blocked;
        result = HitResult();
    }

    std::int32_t mAttackIndex = -1;
    CCharacter* mAttacker = nullptr;
    /// A copy of the weapon the attack is made with.
    CInvItem mWeapon;
    std::int32_t mTargetTile[3] = {-1, -1, 0};
    /// The character the attack was aimed at, and the one it strikes now
    /// (an area attack moves the second over its victims).
    CCharacter* mPrimaryTarget = nullptr;
    CCharacter* mTarget = nullptr;
    CCharacter* mLastVictim = nullptr;
    /// Which striking point of a blow that strikes more than once.
    std::int32_t mMultiPenIndex = 0;
    /// The attack's animation strikes more than once.
    bool mMultiPen = false;
    /// Blow and impact frames met so far in the attack's animation.
    std::int32_t mBlowCount = 0;
    std::int32_t mImpactCount = 0;
    /// Degrees a missed shot turns away from its aim; 0 aims true.
    float mDeviationAngle = 0.0f;

private:
    std::map<std::int32_t, std::int32_t> mResults;
    std::set<std::int32_t> mReacted;
};
