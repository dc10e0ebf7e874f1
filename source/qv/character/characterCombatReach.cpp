// Whether a character's weapon reaches a tile: range in tiles with a bonus
// for height, the area-attack shapes, the minimum distances of ranged and
// long weapons, and the variants that also ask for a clear line of fire.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "krn_common/gameIO.h"
#include "krn_common/sightGeometry.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr std::int32_t ClassSpear = 4;

bool isWeaponOrShield(const CInvItem& item)
{
    // A shield counts as well, so it can be the item in hand that an attack is made with.
    return item.isSet() && (item.isWeapon() || item.isShield());
}

std::int32_t halfMapWidth()
{
    return gGameMap ? gGameMap->getWidth() / 2 : 0;
}

std::int32_t halfMapHeight()
{
    return gGameMap ? gGameMap->getHeight() / 2 : 0;
}

/// Suspends the collision of a unit for one test, unless something outside
/// already did; only its own suspension is undone.
class CollisionPause
{
public:
    explicit CollisionPause(RTSUnit* unit)
    {
        // The unit is remembered only when this object did the suspending, so the destructor
        // cannot lift a suspension that someone else still relies on. The unit has to outlive the
        // pause.
        if (unit && unit->isCollisionEnabled())
        {
            unit->suspendCollision();
            mUnit = unit;
        }
    }
    ~CollisionPause()
    {
        if (mUnit)
            mUnit->resumeCollision();
    }
    // A copy would resume the same unit a second time.
    CollisionPause(const CollisionPause&) = delete;
    CollisionPause& operator=(const CollisionPause&) = delete;

private:
    RTSUnit* mUnit = nullptr;
};
} // namespace

// Gives 0, 2, 4 or 6 for the side of b on which a lies: +y, +x, -y or -x. The half-map shift is
// the same for both tiles and cancels out, so only their difference matters.
std::int32_t tileDirectionCode(const TilePos& a, const TilePos& b)
{
    const double ax = double(a.x - halfMapWidth()) + 0.5;
    const double ay = double(a.y - halfMapHeight()) + 0.5;
    const double bx = double(b.x - halfMapWidth()) + 0.5;
    const double by = double(b.y - halfMapHeight()) + 0.5;
    double angle = std::atan2(ax - bx, ay - by) * 180.0 / 3.14159265358979323846;
    if (angle < 0.0)
        angle += 360.0;
    // Each side covers 90 degrees centred on its axis. An a that is 1 to the left and 3 up in y
    // from b has an angle of about 341.6, which gives code 8; the remainder below folds that back
    // to 0.
    const std::int32_t code = 2 * std::int32_t(std::floor((angle + 45.0) / 90.0));
    return code % 8;
}

bool CCharacter::isMeleeAttack(const CInvItem& weapon, std::int32_t attack)
{
    const CGC* controller = CGC::get();
    // -1 is a hit no attack made (bleeding, a cheat): it has no record to ask.
    const AttackData* data = controller && attack != -1 ? controller->getAttackData(attack) : nullptr;
    const std::int32_t weaponClass = weapon.isWeapon() ? weapon.getWeaponClass() : -1;
    // Classes 0 to 4 are melee unless the attack forces ranged use.
    if (weaponClass >= 0 && weaponClass <= 4)
        return !(data && data->hasTag(AttackData::TagForceRanged));
    if (weaponClass < 5 || weaponClass > 7)
        return true;
    // Classes 5 to 7 are ranged, except when the attack is a push or a feint; without a record
    // they stay ranged. Everything else, including items that are not weapons, was already
    // answered as melee.
    return data && (data->hasTag(AttackData::TagPush) || data->hasTag(AttackData::TagFeint));
}

// Prefers the active slot, then the first weapon slot holding a weapon or shield. The pointer
// refers into the equipment list and goes stale if that list is rearranged. With nothing in hand
// it is null and the slot is -1.
CInvItem* CCharacter::getWeaponInHand(std::int32_t* slotOut)
{
    std::int32_t slot = -1;
    if (mActiveWeaponSlot >= 0 && mActiveWeaponSlot < EquipmentSlots &&
        std::size_t(mActiveWeaponSlot) < mEquipment.size() &&
        isWeaponOrShield(mEquipment[std::size_t(mActiveWeaponSlot)]))
        slot = mActiveWeaponSlot;
    else
        for (std::int32_t hand : getWeaponSlots())
            if (std::size_t(hand) < mEquipment.size() && isWeaponOrShield(mEquipment[std::size_t(hand)]))
            {
                slot = hand;
                break;
            }
    if (slotOut)
        *slotOut = slot;
    return slot < 0 ? nullptr : &mEquipment[std::size_t(slot)];
}

// The distance test behind the other reach methods; it looks at no obstacles. It settles the item
// and the attack first, then the range, then the special shapes, and last the minimum distances.
bool CCharacter::reachesWithWeaponDist(const TilePos& target, const TilePos& from, std::int32_t attack,
                                       const CInvItem* weapon)
{
    if (from == target)
        return false;
    std::int32_t handSlot = -1;
    const CInvItem* inHand = getWeaponInHand(&handSlot);
    const CInvItem* item = weapon ? weapon : inHand;
    if (!item)
        return false;
    if (attack == -1)
    {
        // A weapon other than the one in hand has no mode chosen on a slot, so its first allowed
        // attack is used. The other branch implies an item in hand, hence handSlot is valid there.
        if (weapon && !(inHand && weapon->sameItem(*inHand)))
            attack = weapon->getFirstAllowedAttack();
        else
            attack = getSlotUsageMode(handSlot);
        if (attack == -1)
        {
            CIO::warning("%s - couldn't find an attack mode for weapon %s.", "CCharacter::reachesWithWeaponDist",
                         item->getName().c_str());
            return false;
        }
    }
    const bool melee = isMeleeAttack(*item, attack);
    if (melee && target.floor != from.floor)
        return false;

    // Attacking downward reaches further, up to five floors' worth.
    std::int64_t range = item->getAttackRange(attack);
    const std::int64_t height = std::int64_t(getFloor()) - target.floor;
    // Three floors add 15 tiles and eight add 25, the same as five.
    if (height > 0)
        range += 5 * std::min<std::int64_t>(height, 5);

    const std::int64_t dx = std::int64_t(target.x) - from.x;
    const std::int64_t dy = std::int64_t(target.y) - from.y;
    // Distance is counted in steps along the axes, so a diagonal neighbour is 2 away, not 1.
    const std::int64_t dist = std::llabs(dx) + std::llabs(dy);

    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attack) : nullptr;
    const std::int32_t attackType = data ? data->attackType : 0;
    // Type 1 is decided by range alone; the square range and minimum distances below do not apply
    // to it.
    if (attackType == 1)
        return range >= dist;
    if (attackType == AttackData::CharCentricFixed)
    {
        // For the area shapes the target has to lie on one of the listed tiles, and the range is
        // not consulted. The sums use 64 bits so that an offset cannot overflow.
        for (const TileOffset& offset : item->getAreaAttackTiles(attack))
            if (from.x + std::int64_t(offset.x) == target.x && from.y + std::int64_t(offset.y) == target.y)
                return true;
        return false;
    }
    if (attackType == AttackData::CharCentricDir)
    {
        // The shape is chosen by the side of the character on which the target lies, and here the
        // floor has to match too.
        for (const TileOffset& offset : item->getAreaAttackTilesDir(attack, tileDirectionCode(target, from)))
            if (from.x + std::int64_t(offset.x) == target.x && from.y + std::int64_t(offset.y) == target.y &&
                from.floor + std::int64_t(offset.floor) == target.floor)
                return true;
        return false;
    }

    const bool shield = item->isShield();
    // A two-handed spear counts as long unless the attack forces its own range; -1 means no forced
    // range.
    const bool longSpear = !shield && item->isWeapon() && item->getWeaponClass() == ClassSpear &&
                           item->isTwoHanded() && !(data && data->forcedRange != -1);
    bool tooFar = range < dist;
    // A square range checks the axes separately, so range 1 covers the diagonal neighbour. A long
    // spear gains one step off the axes: with range 2 it reaches 2 across and 1 along, but not 3
    // straight ahead.
    if (item->hasSquareRange())
        tooFar = range < std::llabs(dx) || range < std::llabs(dy);
    else if (longSpear && dist == range + 1 && dx != 0 && dy != 0)
        tooFar = false;
    bool tooClose = false;
    if (dist == 1 && !shield)
    {
        const bool shoots = item->isWeapon() && item->getWeaponClass() >= 5 && item->getWeaponClass() <= 7;
        // At distance 1 a long spear is too close, and so is a shooting weapon used as such unless
        // it allows point blank. Shields are exempt.
        tooClose = longSpear || (!melee && shoots && !item->allowsPointBlank());
    }
    return !tooFar && !tooClose;
}

bool CCharacter::reachesWithWeapon(const TilePos& target, std::int32_t attack, const CInvItem* weapon)
{
    return reachesWithWeaponDist(target, getGridPos(), attack, weapon);
}

// Runs the distance test before tracing the line of fire, so an enemy out of range needs no trace.
// Removed characters are refused with a warning, and the character itself is not a target.
bool CCharacter::reachesWithWeaponDistCol(CCharacter* enemy, const TilePos& from, std::int32_t attack,
                                          const CInvItem* weapon)
{
    static constexpr const char* Origin = "CCharacter::reachesWithWeaponDistCol";
    if (isRemoved())
    {
        CIO::warning("%s - executing for a deleted character (%d).", Origin, getID());
        return false;
    }
    if (!enemy)
        return false;
    if (enemy->isRemoved())
    {
        CIO::warning("%s - enemy is a deleted character (%d).", Origin, enemy->getID());
        return false;
    }
    if (enemy == this)
        return false;
    if (!reachesWithWeaponDist(enemy->getGridPos(), from, attack, weapon))
        return false;
    rayOrigin origin;
    // The unit's real position holds only when the test starts from the tile the character stands
    // on. For a supposed position the centre of that tile has to serve.
    origin.useUnitPosition = from == getGridPos();
    const Point3F centre = sight::tileCentre(from);
    origin.x = centre.x;
    origin.y = centre.y;
    origin.z = centre.z;
    return charOnLOF(enemy, origin, weapon, attack);
}

bool CCharacter::reachesWithWeaponCol(CCharacter* enemy, std::int32_t attack, const CInvItem* weapon)
{
    return reachesWithWeaponDistCol(enemy, getGridPos(), attack, weapon);
}

// Asks for a clear line to a tile as if the ignored character were not standing in the way. A null
// ignore is allowed and suspends nothing.
bool CCharacter::reachesWithWeaponDistColExChar(const TilePos& target, CCharacter* ignore, std::int32_t attack,
                                                const CInvItem* weapon)
{
    static constexpr const char* Origin = "CCharacter::reachesWithWeaponDistColExChar";
    if (isRemoved())
    {
        CIO::warning("%s - executing for a deleted character (%d).", Origin, getID());
        return false;
    }
    if (ignore && ignore->isRemoved())
    {
        CIO::warning("%s - exception_char is a deleted character (%d).", Origin, ignore->getID());
        return false;
    }
    if (!reachesWithWeapon(target, attack, weapon))
        return false;
    // The pause has to be a named local: it lasts until the return value has been worked out, so
    // the line is tested with the unit out of the way, and collision comes back on leaving.
    const CollisionPause pause(ignore ? ignore->getClientUnit(false) : nullptr);
    rayOrigin origin;
    origin.useUnitPosition = true;
    return tileOnLOF(target, origin, weapon, attack);
}
