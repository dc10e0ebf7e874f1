// What each creature type is subject to, and the movement and sight values
// that depend on the character's kind and state.
#include <algorithm>
#include <cstdint>
#include <string>

#include "console/runtime/consoleEval.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

namespace
{
// Highest type number creatureTypeKnown lets through. Raising it means going through each rule
// below: the attack-effect switch, for one, would treat a new type 10 like types 4 and 9 through
// its default case.
constexpr std::int32_t MaxCreatureType = 9;

// Gate in front of the per-type tables. It only warns and returns false; the caller picks the
// answer for an unknown type: true for poison and running from fire, false for bolas, push,
// walking only and attack effects.
bool creatureTypeKnown(std::int32_t type, const char* operation)
{
    if (type >= 0 && type <= MaxCreatureType)
        return true;
    CIO::warning("%s - unknown creature type %d.", operation, type);
    return false;
}

bool listed(std::initializer_list<std::int32_t> codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}
} // namespace

bool CCharacter::creatureIsBolasApplicable() const
{
    if (!creatureTypeKnown(mCreatureType, "CCharacter::creatureIsBolasApplicable"))
        return false;
    return mCreatureType == 0;
}

bool CCharacter::creatureIsPushApplicable() const
{
    if (!creatureTypeKnown(mCreatureType, "CCharacter::creatureIsPushApplicable"))
        return false;
    return listed({0, 3, 4, 7, 8, 9}, mCreatureType);
}

bool CCharacter::creatureIsPoisonApplicable() const
{
    if (!creatureTypeKnown(mCreatureType, "CCharacter::creatureIsPoisonApplicable"))
        return true;
    return mCreatureType == 0 || mCreatureType == 5;
}

bool CCharacter::creatureIsRunningFromFire() const
{
    if (!creatureTypeKnown(mCreatureType, "CCharacter::creatureIsRunningFromFire"))
        return true;
    return mCreatureType != 5 && mCreatureType != 6;
}

bool CCharacter::creatureIsWalkingOnly() const
{
    if (!creatureTypeKnown(mCreatureType, "CCharacter::creatureIsWalkingOnly"))
        return false;
    if (listed({2, 3, 5, 6, 7, 8}, mCreatureType))
        return true;
    // These types are bound to walking only while outside the player's party, so the answer can
    // change when one joins or leaves. Type 0 is in neither list and falls through to false.
    if (listed({1, 4, 9}, mCreatureType))
        return !isInPcParty();
    return false;
}

bool CCharacter::creatureIsAttackEffectApplicable(std::int32_t effect) const
{
    static constexpr const char* operation = "CCharacter::creatureIsAttackEffectApplicable";
    // Type 0 takes any effect, and because this comes before the range check, even a code such as
    // 40 returns true without a warning.
    if (mCreatureType == 0)
        return true;
    if (!creatureTypeKnown(mCreatureType, operation))
        return false;
    // Must come before the switch. Several cases answer with a negated list, so an unknown code
    // such as 28 would otherwise count as applicable to type 2.
    if (effect < 4 || effect > 30 || effect == 28)
    {
        CIO::warning("%s - unknown attack effect type %d.", operation, effect);
        return false;
    }
    // Types 1 and 6 list the effects that work, the others the effects that don't. A newly
    // admitted code is therefore refused by 1 and 6 and accepted by the rest until it is added to
    // their lists. Effect 9, for example, works on type 2 but not on type 5.
    switch (mCreatureType)
    {
    case 1:
        return listed({5, 10, 17, 18, 19, 20, 24, 25, 30}, effect);
    case 2:
    case 3:
        return !listed({7, 11, 12, 13, 14, 15, 16, 21, 23}, effect);
    case 5:
        return !listed({6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 21, 23, 27}, effect);
    case 6:
        return listed({5, 10, 17, 18, 19, 20, 24, 25, 26, 29, 30}, effect);
    case 7:
    case 8:
        return !listed({7, 12, 13, 14, 15, 16, 23}, effect);
    default: // 4 and 9, the specters
        return !listed({9, 12, 13, 14, 15, 16, 22, 23, 27}, effect);
    }
}

std::int32_t CCharacter::getMoveCostFactor() const
{
    if (isCrippled() || isNetted())
        return 2;
    if (isImmobilized())
        return 1000;
    return 1;
}

float CCharacter::getViewAngle() const
{
    const std::int32_t perception = std::clamp(mStats[StatPer].current, 1, 10);
    // Five less for each point of perception below 10: 10 gives 120, 5 gives 95 and 1 gives 75.
    // The clamp keeps drained or boosted values inside that range.
    return float(120 - (10 - perception) * 5);
}

std::int32_t CCharacter::getSightDistGrid() const
{
    const std::int32_t perception = mStats[StatPer].current;
    // The script is asked only when perception differs from the value the stored distance was
    // computed for. Both cache fields are written in this const method, so they have to be
    // mutable.
    if (perception == mSightPerception)
        return mSightDistance;
    const CConverter* converter = CConverter::get();
    const CConverterCommon::CreatureType* type = converter ? converter->findCreatureType(mCreatureType) : nullptr;
    if (!type)
    {
        CIO::warning("%s - failed to find a creature type %d.", "CCharacter::getSightDistGrid", mCreatureType);
        // The old distance is returned and mSightPerception stays as it was, so the next call
        // tries the lookup again.
        return mSightDistance;
    }
    // The creature type's key comes from the name tables a modder writes, so it
    // goes to the script as an argument; pasted into a statement, a key with a
    // space or a bracket would not parse, or would run as code.
    const std::string perceptionText = std::to_string(perception);
    // The array holds bare pointers, so the perception text needs a named string that lives until
    // the call returns. The count of 3 includes the function name.
    const char* argv[] = {"getSightDist", perceptionText.c_str(), type->skinPrefix.c_str()};
    mSightDistance = static_cast<std::int32_t>(Con::executeFunctionTexts(3, argv).getInt());
    mSightPerception = perception;
    return mSightDistance;
}

CCharacter* CCharacter::getCombatTarget() const
{
    return mCombatAi.plannedTargetId == -1 ? nullptr : findCharacter(mCombatAi.plannedTargetId, Present);
}

void CCharacter::rotateTo(float worldX, float worldY, std::int32_t mode)
{
    // Plants (creature type 6) stay as they grew.
    if (isDead() || mCreatureType == 6)
        return;
    unitCmd rotate(unitCmd::CodeRotate, unitCmd::CategoryMovement);
    rotate.setParamF(unitCmd::KeyRotateX, worldX);
    rotate.setParamF(unitCmd::KeyRotateY, worldY);
    // Mode 0 places a walking character on its own grid position before queueing the turn, mode 1
    // queues it even during a walk, and mode 2 only when the character stands still. Other modes
    // queue nothing.
    const bool walking = isWalking();
    if (mode == 0)
    {
        if (walking)
            TeleportTo(getGridPos());
        addCmd(rotate);
    }
    else if (mode == 1 || (mode == 2 && !walking))
        addCmd(rotate);
}

std::vector<std::int32_t> CCharacter::getCombatTargetIds() const
{
    std::vector<std::int32_t> ids;
    for (const auto& [id, unused] : mCombatTargets)
        ids.push_back(id);
    return ids;
}

void CCharacter::removeCombatTarget(std::int32_t characterId)
{
    // Removes at most one entry; an id that isn't a target changes nothing.
    const auto found = std::find_if(mCombatTargets.begin(), mCombatTargets.end(),
                                     [characterId](const auto& entry) { return entry.first == characterId; });
    if (found != mCombatTargets.end())
        mCombatTargets.erase(found);
}
