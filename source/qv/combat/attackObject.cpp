// An attack in progress: the attacker's data, the to-hit roll against each
// victim and what a landed hit does.
#include "qv/combat/attackObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

namespace
{
// The deck is shared by the dodge and block checks in tryToHit, so both draw from the same
// sequence of rolls.
constexpr const char* kDeckPassiveEffect = "passiveEffect";

/// Half away from zero, saturated to the int32 range.
std::int32_t roundHalfAway(double value)
{
    // NaN and infinities become 0 here, because the clamp below would let a NaN through to the
    // integer cast.
    if (!std::isfinite(value))
        return 0;
    // The half is added away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
    // The clamp must come before the cast, since converting an out-of-range double to an integer
    // is undefined.
    const double rounded = value < 0.0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    return std::int32_t(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

const AttackData* attackRecord(std::int32_t attackIndex)
{
    // Null comes back when there is no controller, so callers must test the result before reading
    // tags or effects.
    const CGC* controller = CGC::get();
    return controller ? controller->getAttackData(attackIndex) : nullptr;
}

/// The item in the active weapon slot when it is a weapon, else the first
/// weapon of the weapon slots.
const CInvItem* victimWeapon(CCharacter& victim)
{
    return victim.getFightingWeapon();
}

/// Whether the attack reaches its victim from afar: a ranged weapon used
/// without a melee form of the attack.
bool deliveredInMelee(const CInvItem& weapon, const AttackData& attack)
{
    // Push and feint count as melee whatever the weapon is. Other attacks do so only for weapon
    // classes 0 to 4 without the forced ranged tag, so classes 5 and 6 give true only when pushing
    // or feinting.
    if (attack.hasTag(AttackData::TagPush) || attack.hasTag(AttackData::TagFeint))
        return true;
    return weapon.isWeapon() && weapon.getWeaponClass() >= 0 && weapon.getWeaponClass() <= 4 &&
           !attack.hasTag(AttackData::TagForceRanged);
}

const char* ammoName(std::int32_t type)
{
    switch (type)
    {
    case 0:
        return "regular";
    case 1:
        return "barbed";
    case 2:
        return "piercing";
    default:
        CIO::warning("%s - unknown ammo type.", "CConverterCommon::ammoTypeToString");
        return "unknown";
    }
}

/// The answer of the ammunition type's script formula of one or two values.
String ammoFormula(const char* formula, std::int32_t ammoType, std::int32_t first, const std::int32_t* second)
{
    // Builds the name of the script function from the ammo name and the formula: type 2 with
    // "DamageTransform", 10 and 20 evaluates "return ammopiercingDamageTransform(10, 20);". Types
    // other than 1 and 2 use the regular formula.
    const char* name = ammoType == 1 ? "barbed" : ammoType == 2 ? "piercing" : "regular";
    char call[128];
    if (second)
        std::snprintf(call, sizeof call, "return ammo%s%s(%d, %d);", name, formula, first, *second);
    else
        std::snprintf(call, sizeof call, "return ammo%s%s(%d);", name, formula, first);
    // The answer is copied into a String of its own and may be empty, which callers take to mean
    // "keep the old value".
    return String(Con::evaluateText(call).getText());
}

/// The first of the script's answer read as two finite numbers in the int32
/// range; false (range kept) for anything else.
bool readRange(const char* text, std::int32_t& low, std::int32_t& high)
{
    float a = 0.0f;
    float b = 0.0f;
    // Both numbers are parsed into locals and checked before low or high is written, so a
    // half-readable answer such as "12 abc" can't change just one end of the range.
    if (std::sscanf(text, "%f %f", &a, &b) != 2 || !std::isfinite(a) || !std::isfinite(b))
        return false;
    constexpr double kLimit = 2147483647.0;
    if (std::fabs(double(a)) >= kLimit || std::fabs(double(b)) >= kLimit)
        return false;
    low = roundHalfAway(a);
    high = roundHalfAway(b);
    return true;
}

const char* outcomeName(std::int32_t outcome)
{
    switch (outcome)
    {
    case AttackObject::Hit:
        return "hit";
    case AttackObject::HitShield:
        return "hit shield";
    case AttackObject::Block:
        return "block";
    case AttackObject::Dodge:
        return "dodge";
    default:
        return "unknown hit result";
    }
}

/// The skill progression's effect; 0 for a skill or level the table does
/// not hold (an untrained skill, no weapon), which it would report as an
/// error.
std::int32_t skillEffect(std::int32_t skill, std::int32_t level)
{
    // Levels count from 1, so an untrained level of 0 gives 0 here. The weapon class doubles as a
    // skill index in calcHitData, and its -1 for "no weapon" is caught by the same test.
    const ProgressionTables* tables = ProgressionTables::get();
    if (!tables || skill < 0 || skill >= CSkillProgressionList::SkillCount || level < 1 ||
        level > CSkillProgressionList::LevelCount)
        return 0;
    return tables->mSkills.getEffect(skill, level);
}

/// "expert_block_base_chance", read once.
std::int32_t expertBlockBase()
{
    // The static keeps the value of the first call for the rest of the run, so changing the script
    // variable later has no effect. 75 applies when the variable is not set.
    static const std::int32_t base = Con::getVariableInt("$expert_block_base_chance", 75);
    return base;
}
} // namespace

// Returns a whole number from 1 to 100 from the named deck, which is created on first use. The
// subrange count matters only at that creation; later calls with the same name use the existing
// deck whatever they pass. The preview flag goes on to the draw.
std::int32_t AttackObject::drawPercent(const char* name, std::int32_t subranges, bool preview)
{
    CRandomSystem* random = CRandomSystem::get();
    // Without a random system the answer is the highest roll, which beats every chance below 100:
    // an unforced, unscripted attack then counts as failed, and flyLength gives its longest
    // distance.
    if (!random)
        return 100;
    const String key(name);
    if (!random->hasRNG(key))
    {
        RandomDeckParams params;
        params.subrangeCount = subranges;
        random->addRNG(key, RandomDeck(1.0f, 100.0f, 100.0f, DeckInt, &params));
    }
    return random->getInt(key, preview);
}

// Starts a new attack in this object. It must run before tryToHit or calcHitData, which rely on
// the attacker, target, weapon and damage fields set here.
void AttackObject::init(CCharacter* attacker, CCharacter* target)
{
    CGC* controller = CGC::get();
    // The counter is raised before it is read, so each attack gets a new number; without a
    // controller the object counts on from its own last id.
    mId = controller ? ++controller->mAttackCounter : mId + 1;
    mAttacker = attacker;
    mAttempts.clear();
    mAmmoType = 0;
    mPrimaryTarget = target;
    mTarget = target;
    mLastVictim = nullptr;
    mMultiPenIndex = 0;
    mTargetAngle = 0;
    // A miss's aiming error belongs to its own shot: the next one, a hit
    // perhaps, flies true unless its own roll turns it.
    mDeviationAngle = 0.0f;
    // Zero makes the next calcHitData roll damage even when it is called without reroll, so a roll
    // left from the former attack is not used again.
    mDamageRollCount = 0;
    // Comes last because it reads mAttacker and mTarget and may replace the ammo type reset to 0
    // above.
    gatherAttackerData();
}

// Takes a snapshot of the weapon, skill, attack index and damage range, so the later steps work
// from one set of values. Without an attacker it leaves these fields as they were; tryToHit and
// calcHitData return early in that case.
void AttackObject::gatherAttackerData()
{
    if (!mAttacker)
        return;
    const CInvItem* active = mAttacker->getActiveWeapon(true);
    // The item is stored by value, and an empty item stands for unarmed. Later code therefore asks
    // mWeapon.isValid() instead of testing a pointer.
    mWeapon = active ? *active : CInvItem();
    mWeaponClass = mWeapon.isValid() ? mWeapon.getWeaponClass() : -1;
    mWeaponSkill =
        mWeaponClass >= 0 && mWeaponClass < CCharacter::SkillCount ? mAttacker->getSkill(mWeaponClass) : 0;
    mAttackIndex = mAttacker->getActiveSlotUsageMode();
    HitData parts;
    std::int32_t low = 0;
    std::int32_t high = 0;
    mAttacker->getDamageOutput(mAttackIndex, low, high, mWeapon.isValid() ? &mWeapon : nullptr, &parts,
                               mTarget);
    // These shares are already inside low and high. They are kept apart so that calcHitData can
    // take one out again when the attack's own effect of that kind is applied in its place.
    mExtraPartMin = parts.extraDamageMin;
    mExtraPartMax = parts.extraDamageMax;
    mModPart = parts.damageModifier;
    mCoefPartMin = parts.coefficientMin;
    mCoefPartMax = parts.coefficientMax;
    const AttackData* attack = attackRecord(mAttackIndex);
    // Ammunition matters only for weapon classes 5 and 6 when they are really fired; a push or
    // feint with such a weapon skips the script and keeps ammo type 0.
    if (attack && mWeapon.isValid() && mWeapon.isWeapon() && (mWeaponClass == 5 || mWeaponClass == 6) &&
        !deliveredInMelee(mWeapon, *attack))
    {
        const CInvItem ammo = mWeapon.getLoadedAmmo();
        if (ammo.isValid())
            mAmmoType = ammo.getAmmoKind();
        else
            CIO::warning("%s - very strange. Ranged attack, no ammo.", "AttackObject::gatherAttackerData");
        const String answer = ammoFormula("DamageTransform", mAmmoType, low, &high);
        // The result of readRange can be ignored: on an unreadable answer low and high still hold
        // the range from getDamageOutput.
        if (!answer.isEmpty())
            readRange(answer.c_str(), low, high);
    }
    mDamageMin = low;
    mDamageMax = high;
    CIO::test("Attack %u, attacker's data:dam_rng = %d-%d, ammo = %s", mId, low, high, ammoName(mAmmoType));
}

// A linear search in the order of the attempts. The pointer leads into mAttempts, so it must not
// be kept once attempts are added or init clears them.
const AttackObject::Attempt* AttackObject::findAttempt(std::int32_t victimId) const
{
    for (const auto& [id, attempt] : mAttempts)
        if (id == victimId)
            return &attempt;
    return nullptr;
}

// The first result for a victim stays: a second attempt on the same victim leaves the record
// alone. setAttackAttemptResult is the way to overwrite it.
void AttackObject::recordAttempt(std::int32_t victimId, const Attempt& attempt)
{
    if (!findAttempt(victimId))
        mAttempts.emplace_back(victimId, attempt);
}

AttackObject::Attempt AttackObject::getAttackAttemptRecord(std::int32_t victimId) const
{
    if (const Attempt* found = findAttempt(victimId))
        return *found;
    CIO::warning("%s - attack attempt result not found!", "AttackObject::getAttackAttemptResult");
    return Attempt();
}

void AttackObject::setAttackAttemptResult(std::int32_t victimId, std::int32_t result)
{
    for (auto& [id, attempt] : mAttempts)
        if (id == victimId)
        {
            attempt.result = result;
            return;
        }
    // A victim not yet attempted gets a new record that holds only the result; its other fields
    // keep their defaults.
    Attempt attempt;
    attempt.result = result;
    mAttempts.emplace_back(victimId, attempt);
}

void AttackObject::setReactedToAttackAttempt(std::int32_t victimId)
{
    bool found = false;
    for (auto& [id, attempt] : mAttempts)
        if (id == victimId)
        {
            attempt.reacted = true;
            found = true;
        }
    if (!found)
        CIO::warning("%s - attack attempt result not found!", "AttackObject::setReactedToAttackAttempt");
}

bool AttackObject::isReactedToAttackAttempt(std::int32_t victimId) const
{
    if (const Attempt* found = findAttempt(victimId))
        return found->reacted;
    CIO::warning("%s - attack attempt result not found!", "AttackObject::isReactedToAttackAttempt");
    return false;
}

// The ids come in the order in which the victims were first recorded.
std::vector<std::int32_t> AttackObject::getAttemptedVictimIds() const
{
    std::vector<std::int32_t> ids;
    for (const auto& entry : mAttempts)
        ids.push_back(entry.first);
    return ids;
}

// Compares one roll with the chance to hit, then settles how the victim defends and whether the
// defence has its passive effect. A preview takes nothing from the forced queues and records and
// logs nothing. A missing victim or attacker gives a default attempt with roll 0.
AttackObject::Attempt AttackObject::tryToHit(CCharacter* victim, bool preview)
{
    Attempt result;
    result.roll = 0;
    if (!victim || !mAttacker)
        return result;
    bool useDodge = false;
    // Fills both result.chance and useDodge; the latter decides below which skill and which kind
    // of defence apply.
    CCharacter::getChanceToHit(mAttacker, victim, mAttackIndex, result.chance, useDodge, -1, -1,
                               mWeapon.isValid() ? &mWeapon : nullptr);
    const char* rollDeck = mAttacker->isInPcParty() ? "combatRoll_PC" : "combatRoll_NPC";
    // A queued roll goes before the deck, and the deck is not touched then. A preview reads the
    // front entry but leaves it for the real attempt.
    if (!mAttacker->mNextRoll.empty())
    {
        result.roll = mAttacker->mNextRoll.front();
        if (!preview)
            mAttacker->mNextRoll.erase(mAttacker->mNextRoll.begin());
    }
    else
        result.roll = drawPercent(rollDeck, 10, preview);
    // Any forced damage, critical or weapon passive waiting on the attacker makes the attack land
    // whatever the roll, because those results need a hit to act on. The queues are only looked at
    // here; calcHitData uses them up, so tryToHit has to run first.
    const bool scripted = !mAttacker->mNextDamage.empty() || !mAttacker->mNextCritical.empty() ||
                          !mAttacker->mNextWeaponPassive.empty();
    const AttackData* attack = attackRecord(mAttackIndex);
    if (!attack)
    {
        CIO::warning("%s - attack data not found", "AttackObject::tryToHit");
        return result;
    }
    // A forced defence of the victim wins over both a good roll and a scripted hit.
    const bool forcedDefence = !victim->mNextDefensive.empty();
    bool shieldRule = false;
    // A roll equal to the chance still hits: with a chance of 60, a roll of 60 lands and 61 goes
    // to the defence.
    if ((result.roll > result.chance && !scripted) || forcedDefence)
    {
        const std::int32_t passiveRoll = drawPercent(kDeckPassiveEffect, 10, preview);
        const std::int32_t skill = useDodge ? 8 : 9;
        std::int32_t passiveChance = skillEffect(skill, victim->getSkill(skill));
        if (useDodge)
        {
            const CInvItem* weapon = victimWeapon(*victim);
            if (!weapon)
                passiveChance = 0;
            else if (weapon->isWeaponMelee() &&
                     victim->reachesWithWeaponDistCol(mAttacker, victim->getGridPos(), -1, weapon))
                passiveChance += weapon->getDescribedBonus();
        }
        else if (!victim->getShield())
            passiveChance = 0;
        else
            passiveChance += expertBlockBase() - result.chance;
        // Rolls start at 1, so a chance of 0 can't succeed and one of 100 can't fail.
        passiveChance = std::clamp(passiveChance, 0, 100);
        result.passiveDefence = passiveRoll <= passiveChance;
        if (forcedDefence)
        {
            result.passiveDefence = victim->mNextDefensive.front();
            if (!preview)
                victim->mNextDefensive.erase(victim->mNextDefensive.begin());
        }
        // Stands after the forced defence on purpose of order: a pending reaction cancels the
        // passive effect of a dodge even when it was forced. The dodge itself remains, but
        // canCounterattack will refuse.
        if (mAttacker->getCombatState().reactionPending && useDodge)
            result.passiveDefence = false;
        if (attack->hasTag(AttackData::TagForceRanged))
            mWeaponClass = 7;
        if (useDodge)
            result.result = Dodge;
        else if (result.passiveDefence)
            result.result = Block;
        else
            shieldRule = true;
    }
    else
        shieldRule = attack->findEffect(AttackData::EffectSplitShield, false) != nullptr;
    if (shieldRule)
    {
        // Pushes, feints, nets and bolas are simply blocked when they meet a shield, while other
        // attacks count as HitShield.
        const bool blockWeapon = mWeapon.isValid() && (mWeapon.isNet() || mWeapon.isBolas());
        result.result =
            attack->hasTag(AttackData::TagPush) || attack->hasTag(AttackData::TagFeint) || blockWeapon
                ? Block
                : HitShield;
    }
    // Everything past this point leaves a trace, in the attempt records or in the log.
    if (preview)
        return result;
    recordAttempt(victim->getID(), result);

    CIO::test(" --- Attack %u, hit attempt (%d/%d) --- ", mId, result.roll, result.chance);
    if (scripted)
        CIO::test(" (scripted hit)");
    CIO::test("Chars: %s (%d) -> %s (%d)", mAttacker->getName(), mAttacker->getID(), victim->getName(),
              victim->getID());
    if (mWeapon.isValid())
    {
        CIO::test("Weapon: %s (%u)", mWeapon.getName().c_str(), mWeapon.id);
        CIO::test("Attack: %s", mWeapon.getAttackString(mAttackIndex).c_str());
    }
    CIO::test("Pos: (%d;%d) -> (%d;%d)", mAttacker->getGridPos().x, mAttacker->getGridPos().y,
              victim->getGridPos().x, victim->getGridPos().y);
    if (victim->isKnockedDown() || victim->isChoking() || victim->isImpaled())
        CIO::test("Defense: none.");
    else
        CIO::test("Defense: %s.", useDodge ? "dodge" : "block");
    CIO::test("Hit %s.", outcomeName(result.result));
    CIO::test("Passive defensive effect: %s.", result.passiveDefence ? "yes" : "no");
    CIO::test(" ----------------- ");
    return result;
}

namespace
{
/// The critical multiplier variable of the name, as a float; 0 when absent.
float critModifier(const char* name)
{
    // The name is tried as an object field path first and as a plain variable second. Text that is
    // not a number reads as 0, which the caller treats as absent.
    if (const char* text = Con::getObjectFieldPathText(name))
        return float(std::atof(text));
    return Con::getVariableFloat(name, 0.0f);
}

/// The front of a queue of forced results (logged and used up unless
/// previewing), else the rolled one.
bool forcedOr(std::vector<bool>& forced, bool preview, const char* message, bool rolled)
{
    // The caller has already drawn the rolled value, so a forced result replaces the outcome but
    // not the draw from the deck.
    if (forced.empty())
        return rolled;
    const bool value = forced.front();
    if (!preview)
    {
        CIO::test("%s", message);
        forced.erase(forced.begin());
    }
    return value;
}

/// The victim of a knockdown flies this far, by the "flyLen" deck.
std::int32_t flyLength(bool preview)
{
    // Rolls 1 to 49 give 0, 50 to 74 give 1, 75 to 89 give 2 and 90 to 100 give 3.
    const std::int32_t roll = AttackObject::drawPercent("flyLen", 1, preview);
    if (roll < 50)
        return 0;
    if (roll < 75)
        return 1;
    return roll < 90 ? 2 : 3;
}
} // namespace

// Works out a landed or blocked hit in a fixed order: critical or weapon passive, critical
// multiplier, damage reduction, damage range, roll, resistance, minimum, forced damage, knockdown.
// Each step reads what the earlier ones settled, above all result.critical and
// result.passiveEffect. The roll is kept in the object between calls, and forced queues are used
// up only when not previewing.
void AttackObject::calcHitData(HitResult& result, CCharacter* victim, bool preview, bool reroll, bool blocked)
{
    constexpr const char* kName = "AttackObject::calcHitData";
    result = HitResult();
    if (!victim || !mAttacker)
        return;
    // Stored before the attack lookup can return early; canCounterattack later reads this weapon
    // from the result.
    if (const CInvItem* weapon = victimWeapon(*victim))
        result.victimWeapon = *weapon;
    const AttackData* attack = attackRecord(mAttackIndex);
    if (!attack)
    {
        CIO::warning("%s - attack data not found", kName);
        return;
    }
    const CInvItem* weapon = mWeapon.isValid() ? &mWeapon : nullptr;
    std::int32_t critRoll = 0;
    std::int32_t critChance = 0;
    // A blocked hit or an attack without critical effects draws no critical roll, and a forced
    // critical then stays in its queue.
    if (!blocked && !attack->criticalEffects.empty())
    {
        critRoll = drawPercent("combatCritical", 10, preview);
        critChance = CCharacter::getChanceToCritical(mAttacker, victim, mAttackIndex, weapon);
        result.critical =
            forcedOr(mAttacker->mNextCritical, preview, "Scripted critical strike!", critRoll <= critChance);
    }
    const CGC* controller = CGC::get();
    const std::int32_t weaponClass = mWeaponClass;
    // The class is checked against the array bounds first, since it is -1 for an unarmed attacker.
    const std::vector<AttackEffect>* passiveList =
        controller && weaponClass >= 0 && weaponClass < CGC::WeaponClassCount
            ? &controller->mPassiveEffects[weaponClass]
            : nullptr;
    std::int32_t passiveRoll = 0;
    std::int32_t passiveChance = 0;
    const InvItemInfo* record = mWeapon.getInfo(false);
    // The weapon passive is tried only when no critical was scored, so a hit never has both.
    if (!blocked && !result.critical && weapon && !mWeapon.isSpecialWeapon() && passiveList &&
        !passiveList->empty() && record && record->noPassiveEffects == 0 &&
        !attack->hasTag(AttackData::TagPush) && !attack->hasTag(AttackData::TagFeint))
    {
        passiveRoll = drawPercent("weapPassiveEffect", 10, preview);
        passiveChance = mAttacker->getChanceToWeaponPassiveEffect(mAttackIndex, weapon);
        result.passiveEffect = forcedOr(mAttacker->mNextWeaponPassive, preview,
                                        "Scripted weapon passive effect!", passiveRoll <= passiveChance);
    }

    const ProgressionTables* tables = ProgressionTables::get();
    // For such classes the passive entries carry their own values; for the others the strength
    // comes from the weapon skill and the weapon's bonus.
    const bool fixedClass = tables && tables->mSkills.usesWeaponClassEffects(weaponClass);
    const std::int32_t classEffect = skillEffect(weaponClass, mWeaponSkill);
    const std::int32_t bonus = weapon ? mWeapon.getPassiveChance() : 0;
    const auto passive = [&](std::int32_t id) -> const AttackEffect*
    { return controller ? controller->findPassiveEffect(weaponClass, id) : nullptr; };
    // Reads the strength as a factor: a skill effect of 120 and a bonus of 10 give 1.2 + 0.1 =
    // 1.3. The next lambda keeps the same figures as whole points.
    const auto scaled = [&](const AttackEffect& entry)
    { return fixedClass ? entry.value1 : float(classEffect) / 100.0f + float(bonus) / 100.0f; };
    const auto plain = [&](const AttackEffect& entry, bool withBonus)
    { return fixedClass ? roundHalfAway(entry.value1) : classEffect + (withBonus ? bonus : 0); };
    // Passes the critical flag to the lookup, so it may be used only after result.critical is
    // settled.
    const auto attackEffect = [&](std::int32_t id) { return attack->findEffect(id, result.critical); };

    float multiplier = 1.0f;
    const AttackEffect* criticalDamage = attackEffect(AttackData::EffectCriticalDamage);
    if (!criticalDamage && result.passiveEffect)
        criticalDamage = passive(AttackData::EffectCriticalDamage);
    if (criticalDamage)
    {
        // The weapon's speed picks the script variable, with melee weapons counted as at least 2:
        // a melee weapon of speed 1 reads "$critMod_weapSpeed2".
        std::int32_t index = weapon ? mWeapon.getSpeed() : 0;
        if (weapon && mWeapon.isWeapon() && mWeapon.isWeaponMelee() && index < 2)
            index = 2;
        if (weapon && record && mWeapon.isWeapon() && mWeapon.getWeaponClass() == 6)
            index += record->crossbowCriticalSpeed;
        char name[48];
        std::snprintf(name, sizeof name, "$critMod_weapSpeed%d", index);
        multiplier = critModifier(name);
        // Zero means "not found", so the search goes on to the default variable and at last to
        // 2.0. This keeps a missing variable from wiping out the damage.
        if (multiplier == 0.0f)
        {
            CIO::warning("%s - couldn't find a critical modifier for weapon speed %d, trying default!", kName,
                         index);
            multiplier = critModifier("$critMod_default");
            if (multiplier == 0.0f)
            {
                CIO::warning("%s - couldn't find a default critical modifier! Using hardcoded modifier: %f",
                             kName, 2.0);
                multiplier = 2.0f;
            }
        }
        if (const AttackEffect* mod = passive(AttackData::EffectCsDamageCoefMod))
            multiplier += scaled(*mod);
        if (const AttackEffect* mod = attackEffect(AttackData::EffectCsDamageCoefMod))
            multiplier += mod->value1;
    }

    std::int32_t dr = victim->getDamageReduction(mAttackIndex, blocked);
    if (weapon && (mWeaponClass == 5 || mWeaponClass == 6) && !deliveredInMelee(mWeapon, *attack))
    {
        // Fired ammunition may change the victim's reduction by script; an empty answer keeps the
        // value.
        const String answer = ammoFormula("DRTransform", mAmmoType, dr, nullptr);
        if (!answer.isEmpty())
            dr = roundHalfAway(std::atof(answer.c_str()));
    }
    float drCoefficient = 1.0f;
    if (result.passiveEffect)
        if (const AttackEffect* coef = passive(AttackData::EffectDrCoef))
            drCoefficient = scaled(*coef);
    // The smaller coefficient wins, and the starting 1.0 takes part, so an attack's coefficient of
    // 1.5 changes nothing. With 0.5, a reduction of 7 becomes 3.5 and rounds to 4.
    if (const AttackEffect* coef = attackEffect(AttackData::EffectDrCoef))
        drCoefficient = std::min(coef->value1, drCoefficient);
    result.dr = std::max(0, roundHalfAway(double(dr) * double(drCoefficient)));

    // 64-bit sums keep the additions and subtractions below from overflowing; roundHalfAway brings
    // the range back to 32 bits.
    std::int64_t low = mDamageMin;
    std::int64_t high = mDamageMax;
    // Means "no extra damage"; only -1, 0 and 1 select one of the weapon's damage ranges.
    std::int32_t selector = -2;
    const AttackEffect* passiveExtra =
        result.passiveEffect ? passive(AttackData::EffectDamageExtra) : nullptr;
    if (passiveExtra)
        selector = fixedClass ? std::int32_t(passiveExtra->value1) : plain(*passiveExtra, false);
    else if (const AttackEffect* extra = attackEffect(AttackData::EffectDamageExtra))
    {
        // The extra share gathered with the attacker's data comes out first, so that it is not
        // counted twice beside the range added below. A passive extra, in contrast, is added on
        // top.
        selector = std::int32_t(extra->value1);
        low -= mExtraPartMin;
        high -= mExtraPartMax;
    }
    if (weapon && selector >= -1 && selector <= 1)
    {
        const std::int32_t a = selector == -1  ? mWeapon.getDamageMin1()
                               : selector == 0 ? mWeapon.getDamageMin()
                                               : mWeapon.getDamageMin3();
        const std::int32_t b = selector == -1  ? mWeapon.getDamageMax1()
                               : selector == 0 ? mWeapon.getDamageMax()
                                               : mWeapon.getDamageMax3();
        if (b > a)
        {
            low += a;
            high += b;
        }
    }
    std::int64_t add = 0;
    if (result.passiveEffect)
        if (const AttackEffect* mod = passive(AttackData::EffectDamageMod))
            add = plain(*mod, true);
    // The attack's modifier replaces the gathered one: with a low of 10, a gathered part of 3 and
    // a new value of 5, the result is 10 - 3 + 5 = 12. A passive modifier in add is kept.
    if (const AttackEffect* mod = attackEffect(AttackData::EffectDamageMod))
    {
        low -= mModPart;
        high -= mModPart;
        add += roundHalfAway(mod->value1);
    }
    low += add;
    high += add;
    double coefficient = 0.0;
    // Coefficients are gathered as distances from 1 so that they add up instead of multiplying:
    // 1.2 and 1.5 give 0.2 + 0.5 + 1 = 1.7, which turns a range of 10 to 20 into 17 to 34.
    if (result.passiveEffect)
        if (const AttackEffect* coef = passive(AttackData::EffectDamageCoef))
            coefficient = double(scaled(*coef)) - 1.0;
    if (const AttackEffect* coef = attackEffect(AttackData::EffectDamageCoef))
    {
        low -= mCoefPartMin;
        high -= mCoefPartMax;
        coefficient += double(coef->value1) - 1.0;
    }
    coefficient += 1.0;
    const std::int32_t rangeMin = roundHalfAway(double(low) * coefficient);
    const std::int32_t rangeMax = roundHalfAway(double(high) * coefficient);

    // Without reroll the first roll of the attack serves all later calls, so a preview and the
    // real hit can agree. The stored number is not fitted again to the range worked out in this
    // call.
    if (reroll || mDamageRollCount == 0)
    {
        ++mDamageRollCount;
        mRolledDamage = CRandomSystem::getRandInt(rangeMin, rangeMax);
    }
    const bool noResistance = weapon && (mWeapon.isAcidWeapon() || mWeapon.isLiquidFireWeapon());
    // Resistance is capped by the roll before the critical multiplier. With a roll of 12 and a
    // multiplier of 2, a reduction of 5 leaves 24 - 5 = 19, and one of 20 resists only 12 and
    // leaves 12.
    result.resisted = noResistance || result.dr == 0 ? 0 : std::max(0, std::min(result.dr, mRolledDamage));
    std::int64_t damage =
        std::int64_t(roundHalfAway(double(mRolledDamage) * double(multiplier))) - result.resisted;
    // Critical damage does at least 5, however much was resisted.
    if (criticalDamage)
        damage = std::max<std::int64_t>(damage, 5);
    bool minimumFound = false;
    std::int32_t minimum = 0;
    const AttackEffect* passiveMinimum =
        result.passiveEffect ? passive(AttackData::EffectMinDamage) : nullptr;
    if (passiveMinimum)
    {
        minimum = fixedClass ? std::int32_t(passiveMinimum->value1) : classEffect;
        minimumFound = true;
    }
    if (const AttackEffect* least = attackEffect(AttackData::EffectMinDamage))
    {
        // When both the passive and the attack set a minimum, the lower one counts: 6 and 3 give
        // 3. It is applied after resistance, so it can lift a fully resisted hit.
        minimum =
            passiveMinimum ? std::min(std::int32_t(least->value1), minimum) : std::int32_t(least->value1);
        minimumFound = true;
    }
    if (minimumFound && minimum > 0)
        damage = std::max<std::int64_t>(damage, minimum);
    // Forced damage replaces the whole calculation, minimums included, which is why it comes last;
    // only the clamp to 0 or more still applies. result.resisted keeps the computed figure.
    if (!mAttacker->mNextDamage.empty())
    {
        damage = mAttacker->mNextDamage.front();
        if (!preview)
            mAttacker->mNextDamage.erase(mAttacker->mNextDamage.begin());
    }
    result.damage =
        std::int32_t(std::clamp<std::int64_t>(damage, 0, std::numeric_limits<std::int32_t>::max()));

    if (!blocked && !attackEffect(AttackData::EffectNoKnockdown) && !passive(AttackData::EffectNoKnockdown))
    {
        const std::int32_t creature = victim->getCreatureType();
        // An unknown creature type is logged and can't be knocked down; types 1 and 6 are exempt
        // without a warning.
        if (creature < 0 || creature > 9)
            CIO::warning("%s - unknown creature type %d.", "CCharacter::creatureIsAttackEffectApplicable",
                         creature);
        else if (creature != 1 && creature != 6)
        {
            bool feint = false;
            std::int32_t turns = 0;
            // The attack's knockdown goes before its feint, and the weapon passive counts only if
            // the attack has neither. A feint sets turns as well, but moves nobody.
            if (const AttackEffect* knockdown = attackEffect(AttackData::EffectKnockdown))
                turns = std::int32_t(knockdown->value1);
            else if (const AttackEffect* trick = attackEffect(AttackData::EffectFeint))
            {
                turns = std::int32_t(trick->value1);
                feint = true;
            }
            else if (result.passiveEffect)
                if (const AttackEffect* passiveTurns = passive(AttackData::EffectKnockdown))
                    turns = fixedClass ? std::int32_t(passiveTurns->value1) : plain(*passiveTurns, true);
            // A pending reaction of the attacker lengthens an existing knockdown by one turn; it
            // does not start one.
            if (mAttacker->getCombatState().reactionPending && turns > 0)
                ++turns;
            result.knockdown = turns;
            // Types 4, 5 and 9 fall where they stand: they get the turns but no distance.
            const bool flies =
                creature == 0 || creature == 2 || creature == 3 || creature == 7 || creature == 8;
            if (turns > 0 && !feint && flies)
            {
                const auto distanceOf = [&](const AttackEffect& entry)
                {
                    // Two values form a random range only when the second is larger; otherwise the
                    // first is the fixed distance.
                    if (entry.value2 > entry.value1)
                        return CRandomSystem::getRandInt(std::int32_t(entry.value1),
                                                         std::int32_t(entry.value2));
                    return std::int32_t(entry.value1);
                };
                // Stands for "no effect gave a distance", which sends the choice to the fly length
                // deck.
                std::int32_t distance = -1;
                if (const AttackEffect* dist = attackEffect(AttackData::EffectKnockdownDist))
                    distance = distanceOf(*dist);
                else if (result.passiveEffect)
                    if (const AttackEffect* passiveDist = passive(AttackData::EffectKnockdownDist))
                        distance = fixedClass ? distanceOf(*passiveDist) : plain(*passiveDist, true);
                // The fly length bands leave no gap: 89 flies as far as 75..88.
                result.knockdownDist = distance == -1 ? flyLength(preview) : distance;
            }
        }
    }
    // The result is complete here; only the log follows.
    if (preview)
        return;
    CIO::test(" --- Attack %u, hit impact --- ", mId);
    CIO::test("Victim's DR: %d.", result.dr);
    if (blocked)
        CIO::test("Attack is blocked.");
    if (weapon)
        CIO::test("Weapon: %s (%u)", mWeapon.getName().c_str(), mWeapon.id);
    CIO::test("Chance to score a critical effect = %d, roll = %d", critChance, critRoll);
    CIO::test("Critical effects scored: %s.", result.critical ? "yes" : "no");
    CIO::test("Chance to score a weapon passive effect = %d, roll = %d", passiveChance, passiveRoll);
    CIO::test("Weapon passive effect scored: %s.", result.passiveEffect ? "yes" : "no");
    CIO::test("Knockdown: %s", result.knockdown > 0 ? "yes" : "no");
    CIO::test("Resisted damage: %d (%d victimDR) -> [0; %d]).", result.resisted, result.dr, mRolledDamage);
    CIO::test("Final damage = %d.", result.damage);
    CIO::test(" ----------------- ");
}

// Both arguments must belong to mTarget, whose position and party are used here, and hit must come
// from calcHitData, which fills in the victim's weapon. Only a dodge with its passive effect
// allows a counterattack.
bool AttackObject::canCounterattack(const Attempt& attempt, const HitResult& hit) const
{
    CCharacter* victim = mTarget;
    if (!victim || !mAttacker || !attempt.passiveDefence || attempt.result != Dodge)
        return false;
    const std::int32_t victimParty = victim->getPartyID();
    const std::int32_t attackerParty = mAttacker->getPartyID();
    // Members of one party don't counter each other. Party -1 means no shared party, so two such
    // characters may.
    if (victim != mAttacker && victimParty == attackerParty && victimParty != -1)
        return false;
    if (!hit.victimWeapon.isSet())
        return false;
    const std::int32_t tag = AttackData::weapToCounteratackTag(&hit.victimWeapon);
    if (tag == AttackData::TagNone)
        return false;
    const CGC* controller = CGC::get();
    const std::int32_t counter = controller ? controller->getFirstAttackWithTag(tag, &hit.victimWeapon) : -1;
    // The weapon must offer an attack with the counterattack tag, and that very attack must reach
    // the attacker.
    return counter != -1 && victim->reachesWithWeaponCol(mAttacker, counter, &hit.victimWeapon);
}
