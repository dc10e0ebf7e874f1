// The attack side of an item: action-point costs, range, allowed attacks,
// hit type, area-attack tiles and the inventory filters.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/saturate.h"
#include "qv/screens/invManager.h"

namespace
{
// Answers null while no game controller exists, so each caller checks the result and picks its own
// fallback.
const AttackData* invItemAttack(std::int32_t attack)
{
    const CGC* controller = CGC::get();
    return controller ? controller->getAttackData(attack) : nullptr;
}

// An item without a record reports class 0, which lies inside 0 to 4, so the weapon test is what
// keeps such items out.
bool invItemMeleeClass(const CInvItem& item)
{
    const std::int32_t weaponClass = item.getWeaponClass();
    return item.isWeapon() && weaponClass >= 0 && weaponClass <= 4;
}

/// "x,y,floor" entries separated by ';', missing numbers 0.
std::vector<TileOffset> parseAreaTiles(const char* text)
{
    // For example, "1,0;0,2,1" gives the tiles (1,0,0) and (0,2,1).
    std::vector<TileOffset> tiles;
    for (const String& entry : CIO::splitString(text, ";"))
    {
        std::int32_t values[3] = {0, 0, 0};
        std::int32_t index = 0;
        for (const String& number : CIO::splitString(entry.c_str(), ","))
        {
            // Numbers after the third are dropped, since values has room for only three.
            if (index == 3)
                break;
            // Text that does not start with a number reads as 0. Where long has 64 bits, the clamp
            // keeps a huge number at the int32 limit instead of letting the cast wrap it.
            const long value = std::strtol(number.c_str(), nullptr, 10);
            values[index++] = std::int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
        }
        tiles.push_back(TileOffset{values[0], values[1], values[2]});
    }
    return tiles;
}
} // namespace

// Missing attack data falls back by class: classes 0 to 4 then ignore ammunition, classes 5 to 7
// then need it. Any other item, weapon or not, ignores it.
bool CInvItem::attackIgnoresAmmo(std::int32_t attack) const
{
    if (isWeapon() && invItemMeleeClass(*this))
    {
        const AttackData* data = invItemAttack(attack);
        return !(data && data->hasTag(AttackData::TagForceRanged));
    }
    const std::int32_t weaponClass = getWeaponClass();
    if (isWeapon() && weaponClass >= 5 && weaponClass <= 7)
    {
        const AttackData* data = invItemAttack(attack);
        return data && (data->hasTag(AttackData::TagPush) || data->hasTag(AttackData::TagFeint));
    }
    return true;
}

// Starts from the item's speed and adds the attack's modifier. A melee weapon of speed 3 with a
// modifier of -2 comes to 1 and is raised to 2, while a class 5 weapon would stay at 1. A fixed
// cost returns at once and so bypasses that minimum. Without attack data the plain speed is used
// after a warning.
std::int32_t CInvItem::getAttackApCost(std::int32_t attack, bool useDefinition) const
{
    std::int32_t cost = getSpeed();
    if (useDefinition && attack != -1)
    {
        const AttackData* data = invItemAttack(attack);
        if (!data)
            CIO::warning("%s - attack data not found", "CInvItem::getAttackApCost");
        else if (data->fixedApCost != -1)
            return data->fixedApCost;
        else
            cost += data->apModifier;
    }
    if (invItemMeleeClass(*this) && cost < 2)
        cost = 2;
    return cost;
}

// A forced range of the attack wins even when the item has no record; -1 means that none is set.
// Missing attack data falls back to the item's own range without a warning.
std::int32_t CInvItem::getAttackRange(std::int32_t attack) const
{
    if (attack != -1)
        if (const AttackData* data = invItemAttack(attack); data && data->forcedRange != -1)
            return data->forcedRange;
    const InvItemInfo* info = getInfo(false);
    return info ? info->range : 0;
}

// Action 4 is the reload and matters for weapons only. An item without a record has type 0 and
// therefore costs 1, not 0.
std::int32_t CInvItem::getActionApCost(std::int32_t action) const
{
    const std::int32_t type = getType();
    if (type > ItemType::LastKnown)
        return 0;
    if (type == ItemType::Weapon)
        return action == 4 ? getReloadApCost() : (isTwoHanded() ? 2 : 1);
    if (type == ItemType::Armour || type == ItemType::Shield)
        return 2;
    return 1;
}

bool CInvItem::allowsAttack(std::int32_t attack) const
{
    const InvItemInfo* info = getInfo(false);
    // A missing record becomes type 0, which the next test rejects, so info is never null at the
    // bit test below.
    const std::int32_t type = info ? info->type : 0;
    if (type != ItemType::Weapon && type != ItemType::Shield)
    {
        CIO::warning("%s - unsupported item type.", "CInvItem::allowsAttack");
        return false;
    }
    // The range test must come first, because shifting a 64-bit value by a negative count or by 64
    // and more is undefined. A mask of 5 allows attacks 0 and 2.
    return attack >= 0 && attack < 64 && ((info->allowedAttacks >> attack) & 1u) != 0;
}

std::vector<std::int32_t> CInvItem::getAllowedAttacks() const
{
    std::vector<std::int32_t> attacks;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const std::int32_t count = database ? database->getAttackCount() : 0;
    for (std::int32_t attack = 0; attack < count; ++attack)
    {
        // A refusal alone does not end the loop, since a weapon or shield may allow a later
        // attack.
        if (allowsAttack(attack))
            attacks.push_back(attack);
        else if (!isWeapon() && !isShield())
            break; // reported once; no index is allowed
    }
    return attacks;
}

// The lowest allowed index, or -1, which getAttackApCost and getAttackRange take as "no attack".
std::int32_t CInvItem::getFirstAllowedAttack() const
{
    const std::vector<std::int32_t> attacks = getAllowedAttacks();
    return attacks.empty() ? -1 : attacks.front();
}

std::int32_t CInvItem::getHitType() const
{
    const bool shield = isShield();
    if (!isWeapon() && !shield)
    {
        CIO::warning("%s", "CInvItem::getHitType() - the item is not a weapon!");
        return 0;
    }
    const char* special = Con::getVariableText("$elder_god_mind_weap_ID");
    // An unset or empty variable falls back to EmptyId. The comparison is done in 64 bits so that
    // large unsigned ids do not turn negative.
    const std::int64_t specialId =
        special && *special ? std::strtoll(special, nullptr, 10) : std::int64_t(EmptyId);
    // Tested before range and class, so the item named by the variable gets 0 whatever kind of
    // weapon it is.
    if (specialId == std::int64_t(id))
        return 0;
    if (!shield && isWeaponRanged())
        return 3;
    if (getWeaponClass() == 3)
        return 2;
    return shield ? 2 : 1;
}

std::vector<TileOffset> CInvItem::getAreaAttackTiles(std::int32_t attack) const
{
    static constexpr const char* Origin = "CInvItem::getAreaAttackTiles";
    std::int32_t size = 0;
    // The size is 0 for anything but black powder weapons. Those get 1, or the modifier level plus
    // one when the alchemy modifier is 1: level 2 gives 3. The sum is formed in 64 bits, so the
    // highest level saturates instead of overflowing.
    if (isWeapon() && isBlackPowderWeapon())
        size = properties[PropAlchemyModifier] == 1 && properties[PropAlchemyModifierLevel] > 0
                   ? saturateToInt32(std::int64_t(properties[PropAlchemyModifierLevel]) + 1)
                   : 1;
    const AttackData* data = invItemAttack(attack);
    if (!data)
    {
        CIO::warning("%s - attack data not found", Origin);
        return {};
    }
    if (data->tilesFunction.length() == 0)
    {
        CIO::warning("%s - getTilesFunc not set.", Origin);
        return {};
    }
    CInvManager* manager = CInvManager::get();
    // Attacks that share a tile function and size share one cache entry, as the script is given
    // nothing but the size.
    const std::pair<String, std::int32_t> key(data->tilesFunction, size);
    if (manager)
        if (const auto cached = manager->getAreaTileCache().find(key);
            cached != manager->getAreaTileCache().end())
            return cached->second;

    // The name comes from game data: only a plain function name is called.
    const char* function = data->tilesFunction.c_str();
    if (!Con::isScriptName(function) || !Con::functionExists(function))
    {
        CIO::warning("%s - tilesFunc not found.", Origin);
        return {};
    }
    const String result(Con::evaluateFormatted("return %s(%d);", function, size).getText());
    std::vector<TileOffset> tiles = parseAreaTiles(result.c_str());
    // Reached only after a successful name check, so failed lookups are not stored and warn again
    // on the next call. An empty tile list is stored like any other. If the key is already
    // present, emplace keeps the old entry and the new tiles are still returned.
    if (manager && !manager->getAreaTileCache().emplace(key, tiles).second)
        CIO::warning("%s - record already exists, why are we here?", Origin);
    return tiles;
}

std::vector<TileOffset> CInvItem::getAreaAttackTilesDir(std::int32_t attack, std::int32_t direction) const
{
    // Two direction steps make one quarter turn, and an odd direction rounds towards zero: 2 and 3
    // both give one turn.
    std::int32_t turns = direction / 2;
    if (turns < 0)
    {
        CIO::warning("%s - strange rotations count!", "CInvItem::getAreaAttackTilesDir");
        turns = -turns;
    }
    if (turns > 3)
    {
        CIO::warning("%s - strange rotations count!", "CInvItem::getAreaAttackTilesDir");
        // Brings the count back into the four-entry tables below; direction 10 gives 5 turns,
        // which becomes 1.
        turns %= 4;
    }
    // This is a copy, so turning the tiles leaves the cached list as it was.
    std::vector<TileOffset> tiles = getAreaAttackTiles(attack);
    if (turns == 0)
        return tiles;
    // Quarter turns are exact: cos and sin of the angle are 0 or +-1.
    static constexpr std::int32_t Cos[4] = {1, 0, -1, 0};
    static constexpr std::int32_t Sin[4] = {0, 1, 0, -1};
    const std::int32_t c = Cos[turns];
    const std::int32_t s = Sin[turns];
    for (TileOffset& tile : tiles)
    {
        // Both results are computed before either is stored, because y still needs the old x. With
        // one turn (1,0) becomes (0,-1), with two (-1,0); the floor stays. In 64 bits, negating
        // the lowest int32 is defined.
        const std::int64_t x = std::int64_t(tile.x) * c + std::int64_t(tile.y) * s;
        const std::int64_t y = -std::int64_t(tile.x) * s + std::int64_t(tile.y) * c;
        tile.x = std::int32_t(x);
        tile.y = std::int32_t(y);
    }
    return tiles;
}

bool CInvManager::typeMatchesFilter(const CInvItem& item, std::int32_t filter)
{
    // Filter 0 comes before the type tests, so it also accepts the types rejected below.
    if (filter == 0)
        return true;
    const std::int32_t type = item.getType();
    if (type == ItemType::Rations)
        return false;
    if (type > ItemType::LastKnown)
    {
        CIO::warning("CInvManager::typeMatchesFilter() - unknown item type: %d", type);
        return false;
    }
    switch (filter)
    {
    case 1:
        return type == ItemType::Weapon || type == ItemType::Ammo;
    case 2:
        return type == ItemType::Armour || type == 7 || type == ItemType::Helmet || type == ItemType::Shield;
    case 3:
        // Items without a record report type 0 and are therefore listed under this filter.
        return type == 0 || type == 4 || type == 6 || type == 9 || type == 12;
    case 4:
        // Acid, liquid fire and black powder weapons match here as well as under filter 1, so the
        // filters overlap.
        return type == ItemType::Alchemy || type == ItemType::Ingredient ||
               (type == ItemType::Weapon &&
                (item.isAcidWeapon() || item.isLiquidFireWeapon() || item.isBlackPowderWeapon()));
    case 5:
        return type == ItemType::Material || type == ItemType::Tool;
    default:
        return false;
    }
}
