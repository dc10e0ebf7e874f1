// The item icon's badges from an inventory item: poison and sharpening
// strikes (of the item or of its loaded ammunition), the upgrade levels and
// an unlearned schematic.
#include <cstdio>

#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/invManager.h"

namespace
{
// Sixteen bytes hold the longest 32-bit value, -2147483648, which takes eleven characters and the
// terminator.
String badgeNumber(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return String(text);
}

/// A loaded weapon: ammunition the item database knows, at least one round.
bool carriesLoadedAmmo(const CInvItem& item)
{
    const std::int32_t ammoId = item.properties[CInvItem::PropAmmoId];
    // Zero and EmptyId both stand for no ammunition, so neither reaches the database lookup.
    if (ammoId == 0 || ammoId == static_cast<std::int32_t>(CInvItem::EmptyId))
        return false;
    CInvManager* items = CInvManager::get();
    if (!items || !items->getItemDatabase().getInfo(ammoId, false))
        return false;
    return item.properties[CInvItem::PropAmmoCount] > 0;
}
} // namespace

void fbItemBitmapCtrl::fillBadges(const CInvItem& item, bool skipExtras)
{
    // Without this, badges from the previous item would stay beside the new ones, because setBadge
    // only adds or replaces.
    clearBadges();
    const std::int32_t* p = item.properties;
    const bool loaded = carriesLoadedAmmo(item);

    std::int32_t poison = p[CInvItem::PropCoatingCharges];
    // Coated ammunition overrides the weapon's own charges in both directions. With 5 charges on
    // the weapon, coated rounds show 1 while their duration is positive and no poison badge at all
    // once it is 0; uncoated rounds leave the 5 standing.
    if (loaded && p[CInvItem::PropAmmoCoating] > 0)
        poison = p[CInvItem::PropAmmoCoatingDuration] > 0 ? 1 : 0;
    if (poison > 0)
        setBadge(BadgePoison, badgeNumber(poison), true);

    // A positive ammunition bonus shows as a plain 1, even if the item's own value is 4. Without
    // loaded rounds or a bonus, the 4 is shown.
    const std::int32_t sharpened =
        loaded && p[CInvItem::PropAmmoSharpenBonus] > 0 ? 1 : p[CInvItem::PropSharpened];
    if (sharpened > 0)
        setBadge(BadgeSharpened, badgeNumber(sharpened), true);
    if (skipExtras)
        return;

    const CGC* controller = CGC::get();
    const auto id = static_cast<std::int32_t>(item.id);
    // With no controller the schematic counts as unlearned, so the badge can still appear. The
    // item info is fetched only when the schematic is not known.
    if (!controller || !controller->hasKnownSchematic(id))
        if (const InvItemInfo* info = item.getInfo(true); info && info->isSchematic)
            setBadge(BadgeSchematics, String(), false);

    const struct
    {
        std::uint32_t property;
        Badge badge;
    } levels[] = {
        {CInvItem::PropMasterwork, BadgeMasterwork}, {CInvItem::PropHardened, BadgeHardened},
        {CInvItem::PropThirdUpgrade, BadgeLightened}, {CInvItem::PropReinforced, BadgeReinforced},
        {CInvItem::PropDamageTaken, BadgeCorroding},  {CInvItem::PropEdge, BadgeSerratedEdge},
        {CInvItem::PropAmmoCount, BadgeLoaded},
    };
    // Levels of zero or below get no badge.
    for (const auto& level : levels)
        if (p[level.property] > 0)
            setBadge(level.badge, badgeNumber(p[level.property]), true);
}
