// A character's look on its ghost: every mesh of the one shape is hidden,
// then the body, hair, armour, weapons, shield, carried object and status
// props the character calls for are shown and re-textured, found by their
// name patterns. Mesh visibility is not replicated; each ghost makes its own.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Pieces are numbered from 1, so the loop over them includes 207 itself.
constexpr std::int32_t kStoneGuardPieces = 207;
constexpr std::int32_t kStoneGuardWeapons = 4;
// Slots 0 to 5 are worn items. The hands start at slot 6 and are handled apart, as weapons and
// shields.
constexpr std::int32_t kHumanSlots = 6;

// The attribute lets the compiler check each call's arguments against its pattern, which a plain
// variadic function would accept unchecked.
String format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
String format(const char* pattern, ...)
{
    // Mesh and texture names fit 63 characters; longer ones are cut.
    char text[64];
    std::va_list args;
    va_start(args, pattern);
    (void)std::vsnprintf(text, sizeof(text), pattern, args);
    va_end(args);
    return String(text);
}

// Gives null for a missing item, an invalid one, one without a record and one whose meshKind is 0.
// Callers therefore need a single test before using meshName.
const InvItemInfo* meshRecord(const CInvItem* item)
{
    if (!item || !item->isValid())
        return nullptr;
    const InvItemInfo* info = item->getInfo(false);
    return info && info->meshKind != 0 ? info : nullptr;
}

// Without a converter the text "<error>" goes into the mesh or texture name being built, so
// callers get a usable string and need no check of their own.
String appearance(std::int32_t category, std::int32_t index)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->getAppearanceOptionString(category, index) : String("<error>");
}
} // namespace

// True tells the caller to return at once. The warning carries the name of the refused method.
bool RTSUnit::refusedOnServer(const char* operation) const
{
    // The look is the ghost's: the server object's shape is never drawn.
    if (!isServerObject())
        return false;
    CIO::warning("%s - not usable on server side.", operation);
    return true;
}

// An unknown name is not an error: the result is false and nothing changes. The methods below rely
// on this when they ask for hair, weapon copies or props that the shape may not contain, and
// mostly ignore the result.
bool RTSUnit::setMeshHidden(const char* name, bool hidden)
{
    if (!name || !mShapeInstance || mShapeInstance->getShape()->findObject(String(name)) < 0)
        return false;
    ShapeBase::setMeshHidden(name, hidden);
    return true;
}

// Compares only the first characters, so "m_cap" is also found through an object called
// "m_cap_large". An object name shorter than the prefix does not match, because its end differs
// from the next prefix character.
bool RTSUnit::meshExists(const char* prefix) const
{
    if (!mShapeInstance || !prefix)
        return false;
    const TSShape* shape = mShapeInstance->getShape();
    const std::size_t length = std::strlen(prefix);
    for (const TSShape::Object& object : shape->objects)
        if (std::strncmp(shape->getName(object.nameIndex).c_str(), prefix, length) == 0)
            return true;
    return false;
}

/// The gendered form of an item mesh, else its "e_" form; empty when the
/// shape has neither (the warning names the "e_" form).
String RTSUnit::genderedMesh(const char* letter, const char* mesh, const char* origin) const
{
    // With letter "f" and mesh "boots", "f_boots" is tried first and "e_boots" second. The
    // caller's name in origin serves only the warning, and an empty result tells the caller to
    // leave the mesh alone.
    String name = format("%s_%s", letter, mesh);
    if (meshExists(name.c_str()))
        return name;
    name = format("e_%s", mesh);
    if (meshExists(name.c_str()))
        return name;
    CIO::warning("%s - mesh was not found: %s", origin, name.c_str());
    return String();
}

void RTSUnit::updateModel()
{
    updateModel(true);
}

// Rebuilds the look from nothing. The order matters: hide everything, show the body and equipment,
// texture them, and only then take away weapons that are put away. With withBodyTextures false
// only updateBodyTextures is skipped; updateMeshTextures still runs.
void RTSUnit::updateModel(bool withBodyTextures)
{
    if (refusedOnServer("RTSUnit::updateModel") || !mShapeInstance)
        return;
    const std::int32_t objects = std::int32_t(mShapeInstance->getShape()->objects.size());
    // Hiding by index reaches every object whatever its name, so nothing has to remember which
    // meshes the previous equipment had shown. The calls after this loop mostly only show meshes
    // and depend on this clean start.
    for (std::int32_t i = 0; i < objects; ++i)
        setMeshHiddenByIndex(i, true);
    updateBodyparts();
    if (withBodyTextures)
        updateBodyTextures();
    showMeshes();
    updateMeshTextures();
    // showMeshes has just shown the weapon and shield without looking at this counter, so hiding
    // them has to come after it.
    if (auto* character = dynamic_cast<CCharacter*>(getCharacter());
        character && character->getWeaponsAwayCounter() > 0)
    {
        if (const CInvItem* weapon = character->getActiveWeapon(false))
            hideWeaponMeshes(*weapon);
        if (const CInvItem* shield = character->getShield())
            hideShieldMeshes(*shield);
    }
}

// A set bit means that body part is left uncovered. Items with bodyParts 0x0080 and 0x0100 add up
// to 0x0180, so the result is 0xfe7f: bits 7 and 8 are clear, and updateBodyparts leaves out hair
// and beard. Without a character every part counts as visible.
std::uint16_t RTSUnit::getBodypartsState() const
{
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
        return 0xffff;
    std::uint16_t hidden = 0;
    const auto& equipment = character->getEquipment();
    for (std::size_t slot = 0; slot < equipment.size(); ++slot)
    {
        // The hands carry weapons and shields, which never cover the body.
        if (slot == 6 || slot == 7)
            continue;
        // The test is on the item and its record, not on meshKind, so an item that has no mesh to
        // show can still cover body parts.
        if (const InvItemInfo* info = equipment[slot].isValid() ? equipment[slot].getInfo(false) : nullptr)
            hidden |= std::uint16_t(info->bodyParts);
    }
    // The complement is computed as an int; the cast cuts it back to the 16 bits in use.
    return std::uint16_t(~hidden);
}

// Only shows meshes and hides none, so a part covered since the last call disappears only because
// updateModel hid everything first.
void RTSUnit::updateBodyparts()
{
    if (refusedOnServer("RTSUnit::updateBodyparts"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::updateBodyparts");
        return;
    }
    const std::int32_t type = character->getCreatureType();
    if (type > 9)
    {
        CIO::warning("%s - unknown creature type.", "RTSUnit::updateBodyparts");
        return;
    }
    // Type 0 is put together from separate hair, circlet, beard and armour meshes. Its torso is
    // not shown here but by updateArmourMeshes, which picks either the armour or the nude body.
    if (type == 0)
    {
        const std::uint16_t visible = getBodypartsState();
        const bool male = character->isMale();
        const char* g = male ? "m" : "f";
        // The circlet depends on the same bit as the hair, so headgear that covers the hair
        // removes both.
        if (visible & (1u << 7))
        {
            // Hair styles come from category 3 for men and 4 for women. The circlet's mesh name
            // contains the hair style as well: style "long" with circlet "gold" gives
            // "f_BODY_circlet_long_gold". Setting 7 at zero means no circlet.
            const String hair = appearance(male ? 3 : 4, character->getBodySetting(3));
            if (!male && character->getBodySetting(7) != 0)
                (void)setMeshHidden(format("%s_BODY_circlet_%s_%s", g, hair.c_str(),
                                           appearance(8, character->getBodySetting(7)).c_str())
                                        .c_str(),
                                    false);
            (void)setMeshHidden(format("%s_BODY_hair_%s", g, hair.c_str()).c_str(), false);
        }
        // Two conditions must hold: no worn item covers bit 8, and setting 5 is not zero, zero
        // being no beard.
        if ((visible & (1u << 8)) && character->getBodySetting(5) != 0)
            (void)setMeshHidden(
                format("%s_BODY_beard_%s", g, appearance(6, character->getBodySetting(5)).c_str()).c_str(),
                false);
        return;
    }
    if (type == 1)
    {
        // A living type 1 creature is one "body" mesh. Otherwise that mesh stays hidden and all
        // the pieces are shown in its place, from "ST_part_001_" to "ST_part_207_".
        if (character->isAlive())
            (void)setMeshHidden("body", false);
        else
            for (std::int32_t piece = 1; piece <= kStoneGuardPieces; ++piece)
            {
                char name[32];
                (void)std::snprintf(name, sizeof(name), "ST_part_%03d_", piece);
                (void)setMeshHidden(name, false);
            }
        return;
    }
    // Type 5 has its meshes shown by showMeshes instead, from the item in slot 3.
    if (type != 5)
        (void)setMeshHidden("body", false);
}

// Textures are set without asking whether the mesh is visible, so hair under a helmet is textured
// too.
void RTSUnit::updateBodyTextures()
{
    if (refusedOnServer("RTSUnit::updateBodyTextures"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::updateBodyTextures");
        return;
    }
    if (!mShapeInstance)
        return;
    if (character->getCreatureType() != 0)
    {
        // Variant 0 keeps the texture the shape already has. Otherwise a creature named "wolf"
        // with variant 2 gets "skin_wolf_2" on its "body" mesh.
        const std::int32_t variant = character->getBodySetting(8);
        if (variant == 0)
            return;
        const CConverter* converter = CConverter::get();
        const CConverterCommon::CreatureType* creature =
            converter ? converter->findCreatureType(character->getCreatureType()) : nullptr;
        // Reached both when there is no converter and when the converter does not know the type.
        if (!creature)
        {
            CIO::warning("%s - failed to find a creature type %d.", "RTSUnit::updateBodyTextures",
                         character->getCreatureType());
            return;
        }
        mShapeInstance->reTextureMesh("body", format("skin_%s_%d", creature->name.c_str(), variant).c_str());
        return;
    }
    const bool male = character->isMale();
    const char* g = male ? "m" : "f";
    const String hair = appearance(male ? 3 : 4, character->getBodySetting(3));
    // The style "none" has nothing to texture. For a man with style "short" and colour "red", the
    // mesh "m_BODY_hair_short" gets the texture "hair_male_short_red".
    if (hair != String("none"))
        mShapeInstance->reTextureMesh(format("%s_BODY_hair_%s", g, hair.c_str()).c_str(),
                                      format("hair_%s_%s_%s", male ? "male" : "female", hair.c_str(),
                                             appearance(5, character->getBodySetting(4)).c_str())
                                          .c_str());
    // The mesh name begins with the letter for the sex but the texture name does not: style "full"
    // in "grey" puts "beard_full_grey" on "m_BODY_beard_full".
    if (character->getBodySetting(5) != 0)
    {
        const String beard = appearance(6, character->getBodySetting(5));
        mShapeInstance->reTextureMesh(
            format("%s_BODY_beard_%s", g, beard.c_str()).c_str(),
            format("beard_%s_%s", beard.c_str(), appearance(7, character->getBodySetting(6)).c_str())
                .c_str());
    }
}

// Each creature type has its own way of showing equipment. Types 1, 5 and 9 finish in their own
// branches and the other types up to 9 show no equipment, so only type 0 and types above 9 reach
// the part about the hands.
void RTSUnit::showMeshes()
{
    if (refusedOnServer("RTSUnit::showMeshes"))
        return;
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::showMeshes");
        return;
    }
    // Called before the type is looked at, because several branches below return early and nets or
    // bolas have to appear on those creatures too.
    updateSpecialMeshes();
    const std::int32_t type = character->getCreatureType();
    const auto& equipment = character->getEquipment();
    const char* g = character->isMale() ? "m" : "f";
    if (type == 0)
    {
        for (std::int32_t slot = 0; slot < kHumanSlots && std::size_t(slot) < equipment.size(); ++slot)
        {
            // The armour slot goes through its own method because an empty one must still show
            // something, the nude body. The other slots simply show nothing when empty.
            if (slot == CCharacterCommon::ArmourSlot)
            {
                updateArmourMeshes(equipment[std::size_t(slot)]);
                continue;
            }
            if (const InvItemInfo* info = meshRecord(&equipment[std::size_t(slot)]))
            {
                const String name = genderedMesh(g, info->meshName, "RTSUnit::showMeshes");
                if (!name.isEmpty())
                    (void)setMeshHidden(name.c_str(), false);
            }
        }
    }
    else if (type == 1)
    {
        // Shows "w_weapon1_" to "w_weapon4_" while the creature lives. Once it does not,
        // updateBodyparts shows the loose pieces and these stay hidden.
        if (character->isAlive())
            for (std::int32_t n = 1; n <= kStoneGuardWeapons; ++n)
                (void)setMeshHidden(format("%sweapon%d_", "w_", n).c_str(), false);
        return;
    }
    else if (type == 5)
    {
        // The size check comes first so that slot 3 is not read from a shorter list. "terrain" is
        // shown whether or not the slot holds an item.
        if (const InvItemInfo* info =
                equipment.size() > 3 && equipment[3].isValid() ? equipment[3].getInfo(false) : nullptr)
            (void)setMeshHidden(info->meshName, false);
        (void)setMeshHidden("terrain", false);
        return;
    }
    else if (type == 9)
    {
        // A slot past the end, an invalid item and a missing record all give an empty name, which
        // the code below reads as an empty hand.
        const auto meshOf = [&](std::size_t slot)
        {
            const InvItemInfo* info = slot < equipment.size() && equipment[slot].isValid()
                                          ? equipment[slot].getInfo(false)
                                          : nullptr;
            return info ? String(info->meshName) : String();
        };
        String left = meshOf(6);
        String right = meshOf(7);
        // Slot 6 normally supplies the "L_" mesh and slot 7 the "R_" one. With a sword in 6 and a
        // shield in 7 the names are swapped, so the shield gets the "L_" mesh and the sword the
        // "R_" one. Shields in both slots stay as they are. The size check covers slot 6 as well.
        if (equipment.size() > 7 && equipment[7].isShield() && !equipment[6].isShield())
            std::swap(left, right);
        if (!left.isEmpty())
            (void)setMeshHidden((String("L_") + left).c_str(), false);
        if (!right.isEmpty())
            (void)setMeshHidden((String("R_") + right).c_str(), false);
        return;
    }
    else if (type <= 9)
        return;
    // An unknown creature keeps no body meshes of its own but holds what is
    // in its hands, like a human.

    // The hands.
    if (character->isDead() || character->isKnockedDown() || character->isImpaled() ||
        character->getBolasFlag())
        return;
    // The active slot wins if it holds a weapon; otherwise the first weapon in slots 6 to 9 is
    // taken. The active slot may be out of range, so it is checked before use as an index.
    const CInvItem* weapon = nullptr;
    const std::int32_t active = character->getActiveWeaponSlot();
    if (active >= 0 && std::size_t(active) < equipment.size() && equipment[std::size_t(active)].isWeapon())
        weapon = &equipment[std::size_t(active)];
    // Follows the weapon that is really shown. If slot 6 is active but holds a shield and slot 7 a
    // sword, the usage mode below is read for slot 7.
    std::int32_t weaponSlot = active;
    for (std::int32_t slot = 6; !weapon && slot <= 9; ++slot)
        if (std::size_t(slot) < equipment.size() && equipment[std::size_t(slot)].isWeapon())
        {
            weapon = &equipment[std::size_t(slot)];
            weaponSlot = slot;
        }
    // The slot's usage mode is passed on as the attack index, which decides how many copies and
    // projectiles appear.
    if (weapon)
        showWeaponMeshes(*weapon, character->getSlotUsageMode(weaponSlot));
    if (const CInvItem* shield = character->getShield())
        showShieldMeshes(*shield);
    // The carried object is left out during combat. Since updateModel has hidden all meshes,
    // skipping the call is enough.
    if (!character->isInCombat())
        showCarriedObject();
}

// Index -1 selects no attack record, so the count stays at one: at most copy 0 and projectile 0
// are shown.
void RTSUnit::showWeaponMeshes(const CInvItem& weapon)
{
    showWeaponMeshes(weapon, -1);
}

// Shows the weapon itself and, for a loaded ranged weapon, its projectiles. One count governs both
// the numbered copies of a throwing weapon and the numbered projectiles, and only a multishot
// attack changes it from one.
void RTSUnit::showWeaponMeshes(const CInvItem& weapon, std::int32_t attackIndex)
{
    if (refusedOnServer("RTSUnit::showWeaponMeshes"))
        return;
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::showWeaponMeshes");
        return;
    }
    const InvItemInfo* info = meshRecord(&weapon);
    if (character->getCreatureType() != 0 || !info)
        return;
    std::int32_t count = 1;
    const CGC* controller = CGC::get();
    const AttackData* record =
        attackIndex != -1 && controller ? controller->getAttackData(attackIndex) : nullptr;
    if (record && record->hasTag(AttackData::TagMultishot))
    {
        // The record maps the weapon's special attack name to the stem of a script function. A
        // missing entry leaves the stem empty, which goes to the error message below without a
        // call.
        const auto found = record->animations.find(weapon.getSpecialAttackName());
        const String stem = found != record->animations.end() ? found->second : String();
        // Only a plain script name is ever called.
        if (!Con::isScriptName(stem.c_str()) ||
            !Con::evaluateFormatted("return SpecAttack_%s();", stem.c_str()).getBool())
            CIO::error("%s - couldn't gather attack data, SpecAttack_%s() is missing.",
                       "RTSUnit::showWeaponMeshes", stem.c_str());
        // The script's return value only says whether it worked; the number itself is read from
        // $proj_num, so the call has to come first. Text that is not a number reads as 0, and then
        // no copies or projectiles are shown.
        count = static_cast<std::int32_t>(std::strtol(Con::getVariableText("$proj_num"), nullptr, 10));
        // The script's number is only an upper limit for classes 5, 6 and 7, which show no more
        // than the character can supply. Other classes keep it unchanged.
        switch (weapon.getWeaponClass())
        {
        case 5:
        {
            const CInvItem ammo = weapon.getLoadedAmmo();
            // With $proj_num at 3 and one matching piece of ammunition in the inventory, min(3, 1
            // + 1) shows two.
            count = std::min(count, character->getInventoryAmmoCount(&ammo) + 1);
            break;
        }
        case 6:
            // Here only what is loaded counts, with nothing added: three wanted and two loaded
            // gives two.
            count = std::min(count, weapon.getLoadedAmmo().count);
            break;
        case 7:
            count = std::min(count, character->getItemCountExact(weapon) + 1);
            break;
        default:
            break;
        }
    }
    // Throwing weapons have numbered meshes starting at 0: "knife" with a count of 2 shows
    // "knife0_" and "knife1_". Any other weapon has one mesh under its plain name.
    if (weapon.isWeaponThrowing())
        for (std::int32_t copy = 0; copy < count; ++copy)
            (void)setMeshHidden(format("%s%d_", info->meshName, copy).c_str(), false);
    else
        (void)setMeshHidden(info->meshName, false);
    const CInvItem ammo = weapon.getLoadedAmmo();
    const CGC* game = CGC::get();
    const bool inCombat = game && game->mInCombat;
    // Projectiles need a ranged weapon with ammunition left in it. Class 5 shows them only while
    // the game is in combat, even when loaded. A "bow" with a count of 2 shows "bow_projectile0_"
    // and "bow_projectile1_".
    if (weapon.isWeaponRanged() && ammo.isSet() && ammo.count > 0 &&
        !(weapon.getWeaponClass() == 5 && !inCombat))
        for (std::int32_t n = 0; n < count; ++n)
            (void)setMeshHidden(format("%s_projectile%d_", info->meshName, n).c_str(), false);
}

// Does not work out what showWeaponMeshes had shown. It hides numbers 0 to 2 of the copies and
// projectiles, and numbers the shape lacks are passed over by setMeshHidden. Ammunition is not
// looked at either, so a projectile is hidden even if the weapon has been emptied since.
void RTSUnit::hideWeaponMeshes(const CInvItem& weapon)
{
    if (refusedOnServer("RTSUnit::hideWeaponMeshes"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::hideWeaponMeshes");
        return;
    }
    const InvItemInfo* info = meshRecord(&weapon);
    if (character->getCreatureType() != 0 || !info)
        return;
    if (weapon.isWeaponThrowing())
        for (std::int32_t copy = 0; copy < 3; ++copy)
            (void)setMeshHidden(format("%s%d_", info->meshName, copy).c_str(), true);
    else
        (void)setMeshHidden(info->meshName, true);
    if (weapon.isWeaponRanged())
        for (std::int32_t n = 0; n < 3; ++n)
            (void)setMeshHidden(format("%s_projectile%d_", info->meshName, n).c_str(), true);
}

void RTSUnit::showShieldMeshes(const CInvItem& shield)
{
    if (refusedOnServer("RTSUnit::showShieldMeshes"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::showShieldMeshes");
        return;
    }
    // Shields have one mesh under the plain name in their record, with no form for each sex. Only
    // type 0 shows them here; type 9 shows its own in showMeshes.
    if (const InvItemInfo* info = meshRecord(&shield); info && character->getCreatureType() == 0)
        (void)setMeshHidden(info->meshName, false);
}

void RTSUnit::hideShieldMeshes(const CInvItem& shield)
{
    if (refusedOnServer("RTSUnit::hideShieldMeshes"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::hideShieldMeshes");
        return;
    }
    if (const InvItemInfo* info = meshRecord(&shield); info && character->getCreatureType() == 0)
        (void)setMeshHidden(info->meshName, true);
}

// Shows exactly one of two things: the armour's mesh or the nude body. The nude body is also used
// when the armour has no mesh record or the shape lacks both forms of its mesh, so a missing mesh
// does not leave a gap in the figure.
void RTSUnit::updateArmourMeshes(const CInvItem& armour)
{
    if (refusedOnServer("RTSUnit::updateArmourMeshes"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::updateArmourMeshes");
        return;
    }
    if (character->getCreatureType() != 0)
        return;
    const char* g = character->isMale() ? "m" : "f";
    if (const InvItemInfo* info = meshRecord(&armour))
    {
        const String name = genderedMesh(g, info->meshName, "RTSUnit::updateArmourMeshes");
        if (!name.isEmpty())
        {
            (void)setMeshHidden(name.c_str(), false);
            // Returning here keeps the nude body from being shown together with the armour.
            return;
        }
    }
    (void)setMeshHidden(format("%s_BODY_nude", g).c_str(), false);
}

void RTSUnit::updateSpecialMeshes()
{
    if (refusedOnServer("RTSUnit::updateSpecialMeshes"))
        return;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::updateSpecialMeshes");
        return;
    }
    // These props are set both ways, shown or hidden from the current state, so the method also
    // gives the right result when called without updateModel.
    const CombatState& state = character->getCombatState();
    (void)setMeshHidden("v_throw_balls_head", !state.bolasHead);
    (void)setMeshHidden("v_throw_balls_leg", !state.bolasLegs);
    (void)setMeshHidden("v_net", !(state.nettedTurns > 0));
    // The name is good for one call: it is shown or hidden according to the impalement, then
    // cleared. Later calls leave that mesh alone until a new name is set.
    if (!mSpecialMeshName.isEmpty())
    {
        (void)setMeshHidden(mSpecialMeshName.c_str(), !(state.impaledTurns > 0));
        mSpecialMeshName = String();
    }
}

void RTSUnit::showCarriedObject()
{
    if (refusedOnServer("RTSUnit::showCarriedObject"))
        return;
    // A name of "barrel" stands for the mesh "i_barrel"; an empty name means that nothing is
    // carried.
    if (!mCarriedObjectName.isEmpty())
        (void)setMeshHidden(format("i_%s", mCarriedObjectName.c_str()).c_str(), false);
}

// Only the mesh is hidden. The name is kept, so showCarriedObject can bring the same object back.
void RTSUnit::hideCarriedObject()
{
    if (refusedOnServer("RTSUnit::hideCarriedObject"))
        return;
    if (!mCarriedObjectName.isEmpty())
        (void)setMeshHidden(format("i_%s", mCarriedObjectName.c_str()).c_str(), true);
}

// Works out the same mesh names as showMeshes, because a texture must land on the form the shape
// really has, "m_", "f_" or "e_". Type 0 alone is handled; other creatures get their skin in
// updateBodyTextures.
void RTSUnit::updateMeshTextures()
{
    if (refusedOnServer("RTSUnit::updateMeshTextures"))
        return;
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::updateMeshTextures");
        return;
    }
    if (character->getCreatureType() != 0 || !mShapeInstance)
        return;
    const bool male = character->isMale();
    const char* g = male ? "m" : "f";
    const CConverter* converter = CConverter::get();
    const auto& equipment = character->getEquipment();
    for (std::int32_t slot = 0; slot < kHumanSlots && std::size_t(slot) < equipment.size(); ++slot)
    {
        const CInvItem& item = equipment[std::size_t(slot)];
        const InvItemInfo* info = meshRecord(&item);
        // A slot without a mesh record is skipped, with one exception: an armour slot holding no
        // item goes on, because the nude body shown in its place needs its skin texture.
        if (!info && (slot != CCharacterCommon::ArmourSlot || item.isSet()))
            continue;
        String name;
        bool applied = false;
        if (info)
        {
            const std::int32_t material = item.getMaterialType();
            // Both are required: the item's kind must come in colours, and this item must have a
            // colour other than 0.
            const bool colourable = info->colourVariants != 0 && item.properties[CInvItem::PropColour] != 0;
            if (material == 1 || colourable)
            {
                name = genderedMesh(g, info->meshName, "RTSUnit::updateMeshTextures");
                applied = !name.isEmpty();
                // Metal takes precedence: an item of material 1 that also has a colour gets the
                // metal texture only.
                if (applied && material == 1)
                    mShapeInstance->reTextureQelMetal(
                        name.c_str(),
                        converter ? converter->metalIDToMetalName(item.properties[CInvItem::PropMetal]) : "");
                else if (applied)
                    mShapeInstance->reTextureQelColor(
                        name.c_str(), appearance(0, item.properties[CInvItem::PropColour]).c_str());
            }
        }
        else
        {
            name = format("%s_BODY_nude", g);
            applied = meshExists(name.c_str());
        }
        // The body texture comes from settings 1 and 2, for example "body_male_pale_slim". It is
        // reached with a mesh that was found above: metal armour, coloured armour or the nude
        // body.
        if (slot == CCharacterCommon::ArmourSlot && applied)
            mShapeInstance->reTextureMesh(name.c_str(),
                                          format("body_%s_%s_%s", male ? "male" : "female",
                                                 appearance(1, character->getBodySetting(1)).c_str(),
                                                 appearance(2, character->getBodySetting(2)).c_str())
                                              .c_str(),
                                          "body_");
    }
    // The prefix form is used because one weapon can have several meshes: "knife" stands for
    // "knife0_" and "knife1_" alike. Without a converter there is no metal name and the texture is
    // left alone.
    if (const CInvItem* weapon = character->getActiveWeapon(false))
        if (const InvItemInfo* info = meshRecord(weapon); info && weapon->getMaterialType() == 1 && converter)
            mShapeInstance->reTextureQelMetalByPrefix(
                info->meshName, converter->metalIDToMetalName(weapon->properties[CInvItem::PropMetal]));
    // Unlike worn items, a shield is tested only for having colour variants, so colour 0 is looked
    // up like any other.
    if (const CInvItem* shield = character->getShield())
        if (const InvItemInfo* info = meshRecord(shield); info && info->colourVariants != 0)
            mShapeInstance->reTextureQelColorByPrefix(
                info->meshName, appearance(0, shield->properties[CInvItem::PropColour]).c_str());
}
