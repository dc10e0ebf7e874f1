// The hit record of this character as the victim of an attack in progress:
// the attack works out the impact, the character adds who struck from where
// and what its protection sounds like.
#include <cstdint>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"

void CCharacter::gatherHitInfo(HitData& hit, AttackObject& attack)
{
    const CGC* controller = CGC::get();
    const AttackData* found = controller ? controller->getAttackData(attack.mAttackIndex) : nullptr;
    if (!found)
        CIO::warning("%s - attack data not found", "CCharacter::gatherHitInfo");
    // A default record stands in when the index finds none, so after the warning the hit is still
    // filled.
    const AttackData fallback;
    const AttackData& data = found ? *found : fallback;

    bool shieldStruck = false;
    // Settled before calcHitData, which takes the answer as an argument. For attack types 1 to 3
    // the attempt result is not asked, and the shield counts as not struck.
    if (data.attackType < 1 || data.attackType > 3)
    {
        const std::int32_t result = attack.getAttackAttemptResult(getID());
        shieldStruck = result == AttackObject::HitShield || result == AttackObject::Block;
    }
    HitResult impact;
    attack.calcHitData(impact, this, false, data.hasTag(AttackData::TagReroll), shieldStruck);
    hit.passiveTriggered = impact.passiveEffect;
    hit.critical = impact.critical;
    hit.damage = impact.damage;
    hit.dr = impact.dr;
    hit.knockdownTurns = impact.knockdown;
    hit.knockbackDistance = impact.knockdownDist;
    hit.secondAttackIndex = impact.secondAttackIndex;
    hit.secondDamage = impact.secondDamage;
    hit.pushForbidden = impact.pushForbidden;

    hit.attacker = attack.mAttacker;
    hit.weapon = attack.mWeapon;
    // -1 marks a hit without a valid weapon; getArmourDamageChance skips its passive bonus on that
    // value.
    hit.weaponClass = attack.mWeapon.isValid() ? attack.mWeapon.getWeaponClass() : -1;
    hit.attackIndex = attack.mAttackIndex;
    for (std::int32_t axis = 0; axis < 3; ++axis)
        hit.targetTile[axis] = attack.mTargetTile[axis];
    hit.shieldStruck = shieldStruck;
    // Without an attacker there is no direction to judge, and fromBehind keeps its earlier value.
    if (attack.mAttacker)
        hit.fromBehind = !isFrontChar(*attack.mAttacker);

    // Starts at 2 and becomes 1 when the piece in the targeted slot is valid and metal. Acid,
    // liquid fire and black powder weapons set 0, and their test has to stay last because it
    // overrides metal.
    hit.materialKind = 2;
    const std::size_t protectingSlot = data.targetType == 1 ? 1 : 3;
    if (protectingSlot < mEquipment.size())
    {
        const CInvItem& protecting = mEquipment[protectingSlot];
        if (protecting.isValid() && protecting.getMaterialType() == ItemDatabaseQel::MetalMaterialType)
            hit.materialKind = 1;
    }
    const CInvItem& weapon = hit.weapon;
    if (weapon.isValid() &&
        (weapon.isAcidWeapon() || weapon.isLiquidFireWeapon() || weapon.isBlackPowderWeapon()))
        hit.materialKind = 0;
}
