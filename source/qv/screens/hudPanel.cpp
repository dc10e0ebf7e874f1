// The play screen's main panel: the controlled character's values, its four
// hand slots and the party's ally buttons, rewritten from the game state.
#include <algorithm>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/game/guiProgressCtrl.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "core/strings/stringTable.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/partySystem.h"
#include "qv/gameSystems.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/windowManager.h"

namespace
{
// Copies the controlled character's state into the play screen's controls, partly through control
// pointers and partly by running script text. CWindowManager::updateInterface drives it: it finds
// the character, may first move the active slot off an empty one, then redraws the hand slots, the
// bars and texts, and last the ally buttons. The active slot has to be settled before the slots
// are drawn, because their selected mark reads it. Hand-slot controls pair by position with the
// slots from CCharacter::getWeaponSlots. Apart from this, initTextureHandles loads the status
// icons and hover markers once and keeps them in the window manager.
constexpr const char* kHandSlotControls[] = {"left_hand_image", "right_hand_image", "slot1_image", "slot2_image"};

// A zero maximum yields 0 instead of a division by zero. The result is not clamped: 15 of 60 gives
// 0.25, but 70 of 60 gives about 1.17, so a caller that needs 0..1 must clamp it.
float fraction(std::int32_t value, std::int32_t maximum)
{
    return maximum != 0 ? float(value) / float(maximum) : 0.0f;
}

/// Whether the item's damage range belongs on the slot: it has one, or it
/// is a plain weapon without any special-kind flag.
bool damageMatters(const CInvItem& item)
{
    // One non-zero end is enough, so a range of 0 to 5 still counts.
    if (item.getDamageMin() != 0 || item.getDamageMax() != 0)
        return true;
    const InvItemInfo* info = item.getInfo(false);
    // The mask 0x7C covers bits 2 to 6, and any one of them rules the weapon out: flags 0x03 pass,
    // flags 0x04 do not. An item without an info record never gets this far as a plain weapon.
    return item.isWeapon() && info && (info->flags & 0x7Cu) == 0;
}

/// Whether the character's queue holds the reload a bow's shot leaves for
/// its slot, and the pack the arrows it draws.
bool reloadsAfterShot(CCharacter& character, std::int32_t slot)
{
    bool queued = false;
    // The loop stops at the first matching command, since only its presence matters.
    for (std::uint32_t i = 0; i < character.getCmdCount() && !queued; ++i)
    {
        const unitCmd& command = character.getCmd(i);
        // Parameter 6 carries the slot the reload is for. hasParam comes first so that a reload
        // without that parameter is skipped rather than read.
        queued = command.getCode() == unitCmd::CodeReloadWeapon && command.hasParam(6) && command.getParam(6) == slot;
    }
    const ItemList* pack = character.getInventoryConst();
    if (!queued || !pack)
        return false;
    for (std::size_t i = 0; i < pack->size(); ++i)
        if ((*pack)[i].sameItem(character.getLastAmmo()))
            return true;
    return false;
}

// Redraws one slot completely, so nothing of the item shown before may survive. The later steps
// overrule the earlier ones: the ranged part at the end can still change the selection and the
// warning set further up.
void refreshHandSlot(CCharacter& character, std::int32_t slot, fbItemBitmapCtrl& control)
{
    const std::int32_t mode = character.getSlotUsageMode(slot);
    // The mode number is baked into the script text, so it must be written again whenever the mode
    // changes. Mode 2 gives "apmsShowItemTooltip(2, false);".
    Con::evaluateFormatted("%u.overAction = \"apmsShowItemTooltip(%d, false);\";", control.getId(), mode);

    CInvItem& item = character.getEquipment()[std::size_t(slot)];
    const bool empty = item.isEmpty();
    if (empty)
    {
        // An empty slot is never drawn as selected, even when it is the character's active one.
        control.setBitmapDisabled(true);
        control.mSelected = false;
    }
    else
    {
        control.setBitmap(item.getImagePath(true).c_str());
        control.setBitmapDisabled(false);
        control.mSelected = slot == character.getActiveWeaponSlot();
    }

    control.mShowWarning = false;
    // Slots 6 and 7 form a pair in which each looks at the other: slot 6 warns when slot 7 holds a
    // two-handed weapon, and the reverse. Other slots keep the warning off at this point.
    if (slot == 6 || slot == 7)
    {
        const CInvItem& other = character.getEquipment()[slot == 6 ? 7u : 6u];
        control.mShowWarning = other.isWeapon() && other.isTwoHanded();
    }

    using Slot = fbItemBitmapCtrl::Slot;
    // All texts are blanked first because the code below writes only those that apply to the item;
    // a skipped one would otherwise keep its old words.
    for (std::int32_t text = 0; text < fbItemBitmapCtrl::SlotCount; ++text)
        control.setSlotText(Slot(text), "");
    if (empty)
    {
        control.clearBadges();
        return;
    }

    // A shield without an attack of its own has no usage mode (-1): its
    // slot shows no attack, rather than an unknown one.
    const bool attacks = (item.isWeapon() || item.isShield()) && mode >= 0;
    const bool drinkable = item.getType() == 5;
    char text[64];
    if (attacks && damageMatters(item))
    {
        std::int32_t minDamage = 0;
        std::int32_t maxDamage = 0;
        character.getDamageOutput(mode, minDamage, maxDamage, &item);
        std::snprintf(text, sizeof(text), "%d-%d", minDamage, maxDamage);
        control.setSlotText(fbItemBitmapCtrl::BottomRight, text);
    }

    // Zero doubles as "no label": it stays for an item that neither attacks nor can be drunk, and
    // an action that costs nothing shows no cost either. An attack takes precedence over drinking.
    std::int32_t cost = 0;
    if (attacks)
        cost = item.getAttackApCost(mode, true);
    else if (drinkable)
        cost = item.getActionApCost(3);
    if (cost != 0)
    {
        std::snprintf(text, sizeof(text), "%d%s", cost, hud::languageEntry("Cursor Strings", 0).c_str());
        control.setSlotText(fbItemBitmapCtrl::TopRight, text);
    }

    if (attacks)
    {
        std::snprintf(text, sizeof(text), "%d", item.getAttackRange(mode));
        control.setSlotText(fbItemBitmapCtrl::BottomLeft, text);
        control.setSlotText(fbItemBitmapCtrl::TopLeft, item.getAttackString(mode).c_str());
    }
    else if (drinkable)
        control.setSlotText(fbItemBitmapCtrl::TopLeft, hud::scriptGlobal("usage_string_drink").c_str());

    // Cleared before filling, so that the badges belong to the current item only.
    control.clearBadges();
    control.fillBadges(item, true);

    if (item.isWeaponRanged())
    {
        // A ranged weapon shows one of three things along the bottom: its load, the arrow about to
        // be drawn, or the lack of ammunition. With 3 of 5 loaded the text ends in ": 3/5".
        if (item.hasLoadedAmmo())
        {
            // The short name: the long one ("Regular arrows: plain iron
            // heads.") runs past the slot whatever row it takes.
            const CInvItem ammo = item.getLoadedAmmo();
            std::snprintf(text, sizeof(text), "%s: %d/%d", ammo.getAmmoDescription(false).c_str(), ammo.count,
                          item.getMagazineCapacity());
            control.setSlotText(fbItemBitmapCtrl::BottomCenter, text);
        }
        else if (reloadsAfterShot(character, slot))
        {
            // A bow draws its next arrow from the pack as the shot ends, at
            // no cost: the slot says so rather than that it needs loading.
            control.setSlotText(fbItemBitmapCtrl::BottomCenter, hud::scriptGlobal("ammo_drawing").c_str());
        }
        else
        {
            control.setSlotText(fbItemBitmapCtrl::BottomCenter, hud::scriptGlobal("ammo_none").c_str());
            // An unloaded ranged weapon is marked with the warning and loses its selected look,
            // even if its slot is still the active one. This must stay after the general selection
            // step, which would set the mark again.
            control.mShowWarning = true;
            control.mSelected = false;
        }
    }
}

// Gives the living party members consecutive buttons and hides the rest. With the first and third
// members alive and the second not, they take buttons 0 and 1, and buttons 2 and 3 are hidden.
void fillAllyButtons(const CGC& controller)
{
    std::int32_t button = 0;
    CPartySystem* parties = CPartySystem::get();
    if (parties)
    {
        for (std::int32_t memberId : parties->getPartyMemberIDs(parties->getPartyIDByName("PC_party")))
        {
            const CCharacterCommon* member = controller.getCharacter(memberId, CCharacterCommon::Alive);
            if (!member)
                continue;
            GuiBitmapButtonTextCtrl* control = nullptr;
            const std::string name = "PG_btn_ally" + std::to_string(button);
            if (!Sim::findObject(name.c_str(), control))
                break;
            // Counted only after a control was found for a living member, so skipped members leave
            // no gap in the row.
            ++button;
            control->setVisible(true);
            control->setText(member->getName());
            if (auto* bar = dynamic_cast<GuiProgressCtrl*>(control->findObjectByInternalName(StringTable::get().insert("hp"), true)))
            {
                // The maximum is read from CCharacter. A member of another type gets a maximum of
                // 1, so after clamping any positive whole hit point value fills the bar.
                const auto* character = dynamic_cast<const CCharacter*>(member);
                const float value =
                    std::clamp(fraction(member->getHP(), character ? character->getMaxHP() : 1), 0.0f, 1.0f);
                bar->setValue(std::to_string(value).c_str());
            }
        }
    }
    // Continues from the first button not handed out. Without a party system that is 0, so the
    // whole row is hidden.
    for (; button <= 3; ++button)
    {
        GuiBitmapButtonTextCtrl* control = nullptr;
        const std::string name = "PG_btn_ally" + std::to_string(button);
        if (!Sim::findObject(name.c_str(), control))
            break;
        control->setVisible(false);
    }
}
} // namespace

// The two flags limit the work: refreshHandSlots redraws the slots, and ensureActiveWeapon may
// change the character by choosing another active slot. Bars, portrait, combat hints and ally
// buttons are rewritten whatever the flags are.
void CWindowManager::updateInterface(bool refreshHandSlots, bool ensureActiveWeapon)
{
    // The panel lives on the play screen: before it is built (loading,
    // the menus, tools without a HUD) there is nothing to refresh.
    if (!Sim::lookupObject("PlayGui"))
        return;
    CGC* controller = CGC::get();
    auto* character = controller ? dynamic_cast<CCharacter*>(controller->getCharacter(
                                       controller->mControlledCharId, CCharacterCommon::Present))
                                 : nullptr;
    if (!character)
    {
        CIO::warning("%s - couldn't find controlled character!", "CWindowManager::updateInterface");
        return;
    }

    const std::vector<std::int32_t>& weaponSlots = CCharacter::getWeaponSlots();
    if (ensureActiveWeapon)
    {
        const std::int32_t active = character->getActiveWeaponSlot();
        // The range is tested before the equipment is indexed, so an active slot of -1 counts as
        // empty.
        const bool activeEmpty = active < 0 || active >= CCharacterCommon::EquipmentSlots ||
                                 character->getEquipment()[std::size_t(active)].isEmpty();
        if (activeEmpty)
            for (std::int32_t slot : weaponSlots)
                if (!character->getEquipment()[std::size_t(slot)].isEmpty())
                {
                    if (slot != active)
                    {
                        // The first filled slot in the order of getWeaponSlots wins. The stats are
                        // recalculated at once, before the points and slot values are read for
                        // display. When no weapon slot is filled, the active slot stays as it was.
                        character->setActiveWeaponSlot(slot);
                        character->recalcStats();
                    }
                    break;
                }
    }

    // Both lists are walked with one index, so differing lengths would read past the shorter one.
    // A mismatch ends the whole update, including the bars and ally buttons.
    if (weaponSlots.size() != std::size(kHandSlotControls))
    {
        CIO::warning("%s - weapon slots count is not equal to bitmaps count.", "CWindowManager::updateInterface");
        return;
    }
    if (refreshHandSlots)
        for (std::size_t i = 0; i < weaponSlots.size(); ++i)
        {
            fbItemBitmapCtrl* control = nullptr;
            if (!Sim::findObject(kHandSlotControls[i], control))
            {
                CIO::warning("%s - handslot ctrl is nullptr.", "CWindowManager::updateInterface");
                // A missing control costs only its own slot; the others are still redrawn.
                continue;
            }
            refreshHandSlot(*character, weaponSlots[i], *control);
        }

    const std::int32_t hp = character->getHP();
    const std::int32_t maxHp = character->getMaxHP();
    const std::int32_t ap = character->getAP();
    const std::int32_t maxAp = character->getMaxAP();
    char text[256];
    std::snprintf(text, sizeof(text), "%d/%d %s", hp, maxHp, hud::languageEntry("Main Panel", 0).c_str());
    // The text is quoted before it enters the statement, so that quotation marks in a language
    // entry cannot end the script string early.
    Con::evaluateText((String("HP.setText(") + Con::quoteScriptString(text) + ");").c_str());
    Con::evaluateFormatted("HP_progress.setValue(%f);", fraction(hp, maxHp));
    std::snprintf(text, sizeof(text), "%d/%d %s", ap, maxAp, hud::languageEntry("Main Panel", 1).c_str());
    Con::evaluateText((String("AP.setText(") + Con::quoteScriptString(text) + ");").c_str());
    Con::evaluateFormatted("AP_progress.setValue(%f);", fraction(ap, maxAp));
    Con::evaluateText(
        (String("PG_portrait.bitmap = ") + Con::quoteScriptString(character->getPortraitPath().c_str()) + ";").c_str());
    // Visibility is written in both directions on each call, which is what hides the combat hint
    // again once the fight is over.
    Con::evaluateFormatted("PG_ItemTooltip.setVisible(%d);", mItemTooltipShown ? 1 : 0);
    Con::evaluateFormatted("PG_CombatHint.setVisible(%d);", controller->mInCombat ? 1 : 0);
    // The marks' legend goes with the fight, where the play view has one.
    Con::evaluateFormatted("if (isObject(PG_CombatLegend)) showCombatLegend(%d);", controller->mInCombat ? 1 : 0);
    if (controller->mInCombat)
        Con::evaluateText("PG_checkHintPos(); refreshCombatHint();");

    fillAllyButtons(*controller);
}

void CWindowManager::initTextureHandles()
{
    // The first status handle stands for the whole set: once it is filled, later calls return
    // without loading anything.
    if (!mStatusTextures[0].isNull())
        return;
    // The position of a name is the index of its texture in mStatusTextures, so a name inserted in
    // the middle shifts all icons after it. The list has to grow together with StatusIconCount, or
    // the remaining entries are null.
    static constexpr const char* kStatusNames[StatusIconCount] = {
        "st_armorpenalty", "st_bleeding", "st_burned",   "st_crippled", "st_netted",
        "st_poisoned",     "st_statpenalty", "st_antidote", "st_neurostim", "st_berserk"};
    const auto load = [](GFXTexHandle& handle, const char* folder, const char* name)
    {
        handle = GFXTexHandle();
        (void)handle.setFromFile(String(folder) + String(name), &GFXDefaultGUIProfile, "HUD status icon");
    };
    for (std::int32_t i = 0; i < StatusIconCount; ++i)
        load(mStatusTextures[i], "art/gui/panels/", kStatusNames[i]);
    load(mEnemyMarkerTexture, "art/gui/portraits/", "hover_enemy");
    load(mAllyMarkerTexture, "art/gui/portraits/", "hover_ally");
}
