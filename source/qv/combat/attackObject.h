// AttackObject: an attack in progress, as far as the victims' side reads
// it: who strikes with what at which tile, the attempt result the attack
// rolled for each victim, and what a landed hit does to a victim.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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
    /// What the hit record takes of a second attack the blow carries, and
    /// whether it forbids a push (HitData).
    std::int32_t secondAttackIndex = -1;
    std::int32_t secondDamage = 0;
    bool pushForbidden = false;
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
        /// The percentile roll, 1..100.
        std::int32_t roll = 100;
        /// The chance to hit in percent.
        std::int32_t chance = 0;
        /// The victim has reacted to this attempt.
        bool reacted = false;
        /// The victim's passive defence fired.
        bool passiveDefence = false;
    };

    virtual ~AttackObject() = default;
    /// A draw of the random system's named deck of 1..100 (made on first use
    /// with the sub-ranges given); preview peeks at it. 100 without the system.
    static std::int32_t drawPercent(const char* name, std::int32_t subranges, bool preview);
    /// A copy of the same class: a projectile keeps its own attack, which
    /// must roll as the original would.
    virtual std::unique_ptr<AttackObject> clone() const { return std::make_unique<AttackObject>(*this); }

    /// Starts an attack of the attacker on the target: a new attack number,
    /// no attempts, and the attacker's weapon and damage range gathered.
    void init(CCharacter* attacker, CCharacter* target);
    /// The weapon, its class and skill, the attack mode, and the damage range
    /// after the ammunition's script transform.
    void gatherAttackerData();

    /// Rolls whether the blow reaches target and records the first result
    /// for it; preview only estimates: nothing is consumed, recorded or
    /// logged.
    virtual Attempt tryToHit(CCharacter* target, bool preview);

    bool hasAttackAttemptResult(std::int32_t victimId) const { return findAttempt(victimId) != nullptr; }
    /// The victim's outcome; Hit when the attack holds none for it.
    std::int32_t getAttackAttemptResult(std::int32_t victimId) const
    {
        const Attempt* found = findAttempt(victimId);
        return found ? found->result : std::int32_t(Hit);
    }
    /// The whole recorded attempt; the default one (logged) when none is.
    Attempt getAttackAttemptRecord(std::int32_t victimId) const;
    void setAttackAttemptResult(std::int32_t victimId, std::int32_t result);
    void setReactedToAttackAttempt(std::int32_t victimId);
    /// Whether the victim has played its defence against its attempt; false
    /// (logged) when the attack holds no attempt for it.
    bool isReactedToAttackAttempt(std::int32_t victimId) const;
    bool hasAnyAttackAttemptResult() const { return !mAttempts.empty(); }
    std::vector<std::int32_t> getAttemptedVictimIds() const;

    /// Whether the current victim may answer the attempt with a
    /// counterattack: an expert dodge of a foe (or of itself) whose weapon
    /// has a counterattack that reaches the attacker.
    bool canCounterattack(const Attempt& attempt, const HitResult& hit) const;

    /// The impact of the attack on the victim. preview only estimates:
    /// nothing is consumed or logged; reroll rolls the damage anew; blocked:
    /// the blow met a shield or was blocked.
    virtual void calcHitData(HitResult& result, CCharacter* victim, bool preview, bool reroll, bool blocked);

    /// The attack's number in the logs.
    std::uint32_t mId = 0;
    std::int32_t mDamageRollCount = 0;
    std::int32_t mRolledDamage = 0;
    std::int32_t mDamageMin = 0;
    std::int32_t mDamageMax = 0;
    std::int32_t mWeaponSkill = 0;
    /// 0 regular, 1 barbed, 2 piercing.
    std::int32_t mAmmoType = 0;
    std::int32_t mWeaponClass = -1;
    /// What the damage range already took from the attack's extra-damage,
    /// modifier and coefficient effects.
    std::int32_t mExtraPartMin = 0;
    std::int32_t mExtraPartMax = 0;
    std::int32_t mModPart = 0;
    std::int32_t mCoefPartMin = 0;
    std::int32_t mCoefPartMax = 0;

    std::int32_t mAttackIndex = -1;
    CCharacter* mAttacker = nullptr;
    /// A copy of the weapon the attack is made with.
    CInvItem mWeapon;
    std::int32_t mTargetTile[3] = {-1, -1, 0};
    /// The direction code 0..7 a directed area attack is turned by.
    std::int32_t mTargetAngle = 0;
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

protected:
    /// Keeps the first attempt against a victim; a later one changes nothing.
    void recordAttempt(std::int32_t victimId, const Attempt& attempt);

private:
    const Attempt* findAttempt(std::int32_t victimId) const;

    /// The first attempt against each victim, in order.
    std::vector<std::pair<std::int32_t, Attempt>> mAttempts;
};
