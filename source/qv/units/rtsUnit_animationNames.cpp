// The sequence names a unit asks its shape for: an animation state and its
// variant become a name by the character's creature type. Humans take most
// stems from the animation scheme of the weapon in hand; the creatures
// have fixed names.
#include <cstdio>
#include <cstdlib>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/units/animationSystem.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Scheme variables the states do not map to by themselves.
enum SchemeVariable : std::int32_t
{
    VarWalk = 2,
    VarWalkBack = 3,
    VarWalkPushed = 4,
    VarDodge = 10,
    VarWasHit = 11,
    VarDeath = 12,
    VarDeathCrit = 13,
    VarDeathCritRanged = 14,
    // Variables and states are numbered differently: 9 is the block variable, used by state 7,
    // while state 9 uses VarWasHit.
    VarBlock = 9,
};

// Pads to at least two digits and cuts nothing off: 3 gives "03", 12 gives "12" and 123 stays
// "123". The buffer has room for any 32-bit value with its sign.
String twoDigits(std::int32_t value)
{
    char text[16];
    (void)std::snprintf(text, sizeof(text), "%02d", value);
    return String(text);
}

// Without an animation system the stem is empty, and the caller still puts a name around it, such
// as "anim__00".
String schemeVar(const char* scheme, std::int32_t variable)
{
    const CAnimationSystem* animations = CAnimationSystem::get();
    return String(animations ? animations->getAnimVar(scheme, variable) : "");
}

// The weapon's special attack name doubles as its scheme; an empty hand uses "default".
String schemeOf(const CInvItem* weapon)
{
    return weapon ? weapon->getSpecialAttackName() : String("default");
}

// Same mapping by item id, for death variants that carry the id instead of an item. An id without
// a database entry falls back to "default".
String schemeOfItem(std::int32_t itemId)
{
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    const InvItemInfo* info = database ? database->getInfo(itemId, false) : nullptr;
    return info ? String(info->specialAttackName) : String("default");
}

/// The stem the attack's record maps the weapon's scheme to; false when the
/// weapon, the record or the entry is missing.
bool attackMapName(CCharacter& character, std::int32_t attackIndex, String& out, bool* hasRecord = nullptr)
{
    // Cleared before the early returns, so the caller can tell a missing weapon or record from a
    // record that has no entry for this weapon. The out string is written on success only.
    if (hasRecord)
        *hasRecord = false;
    const CInvItem* weapon = character.getActiveWeapon(true);
    const CGC* controller = CGC::get();
    const AttackData* record = controller && weapon ? controller->getAttackData(attackIndex) : nullptr;
    if (!record)
        return false;
    if (hasRecord)
        *hasRecord = true;
    const auto found = record->animations.find(weapon->getSpecialAttackName());
    if (found == record->animations.end())
        return false;
    out = found->second;
    return true;
}

// -1 stands for no current attack. It is passed on to attackMapName like any other index.
std::int32_t currentAttackIndex(const CCharacter& character)
{
    const AttackObject* attack = character.getCurrentAttack();
    return attack ? attack->mAttackIndex : -1;
}

/// The text "get_mapped_carry_anim" gives for the carried object; the name
/// reaches the script only as a quoted literal.
String carryAnimation(const String& carried)
{
    const String quoted = Con::quoteScriptString(carried.c_str());
    ScriptValueRef result = Con::evaluateFormatted("return get_mapped_carry_anim(%s);", quoted.c_str());
    // A null text becomes an empty string, which leaves the caller's prefix, such as "anim_walk_",
    // standing alone.
    const char* text = result.getText();
    return String(text ? text : "");
}

const char* wasHitKind(std::int32_t param, const char* builder)
{
    static constexpr const char* Kinds[] = {"forward",
                                            "back",
                                            "flurry_of_daggers_forward",
                                            "flurry_of_daggers_back",
                                            "impale",
                                            "impale_sit",
                                            "throw_balls_knockdown",
                                            "throw_balls_forward",
                                            "throw_balls_back",
                                            "feint",
                                            "psy"};
    // The bounds must follow the table, which has eleven words for 0 to 10. Any other value is
    // logged under the builder's name and gives an empty word, so the finished name lacks its last
    // part.
    if (param >= 0 && param <= 10)
        return Kinds[param];
    CIO::warning("%s - unknown washit anim param: %d.", builder, param);
    return "";
}

// Even codes mean forward and odd ones back, but only from 0 to 3; anything else warns.
const char* directionWord(std::int32_t param, const char* builder)
{
    if (param == 0 || param == 2)
        return "forward";
    if (param == 1 || param == 3)
        return "back";
    CIO::warning("%s - unknown washit anim param: %d.", builder, param);
    return "";
}

// Dodges use negative codes, which keeps them apart from the hit codes starting at 0 and from the
// numbered human dodges starting at 1.
const char* dodgeWord(std::int32_t param, const char* builder)
{
    if (param == -2)
        return "back";
    if (param == -1)
        return "forward";
    CIO::warning("%s - unknown dodge anim param: %d.", builder, param);
    return "";
}

/// The stone guard's word for dodges and hits alike.
const char* stoneGuardHitWord(std::int32_t param, const char* builder)
{
    // Hit codes run from 0 to 3 and dodge codes are -2 and -1, so the two sets cannot collide in
    // one function.
    if (param == 1 || param == 3 || param == -2)
        return "back";
    if (param == 0 || param == 2 || param == -1)
        return "forward";
    CIO::warning("%s - unknown washit anim param: %d.", builder, param);
    return "";
}

String unsupported(const char* builder, std::int32_t state)
{
    CIO::warning("%s - unsupported anim state %d.", builder, state);
    return String();
}
} // namespace

// False as well without a shape instance or with a null name. The human death case relies on this
// to choose its fallback.
bool RTSUnit::hasSequence(const char* name) const
{
    return mShapeInstance && name && mShapeInstance->getShape()->getSequenceIndex(String(name)) >= 0;
}

// Needs a CCharacter, which is more than the CCharacterCommon playAnimation asks for. The result
// "error" is an ordinary string that the caller looks up like any other name.
String RTSUnit::buildAnimationName(std::int32_t state, std::int32_t param)
{
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::buildAnimationName");
        return String("error");
    }
    switch (character->getCreatureType())
    {
    case 0:
        return buildHumanAnimationName(state, param, *character);
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
        // These types share one builder, which uses the type as an index into its Builders table.
        // A type added to this group needs an entry there too.
        return buildCreatureAnimationName(state, param, *character);
    case 5:
        return buildWormAnimationName(state, param, *character);
    case 6:
        return buildPlantAnimationName(state, param, *character);
    default:
        CIO::warning("%s - unknown creature type.", "RTSUnit::buildAnimationName");
        return String("error");
    }
}

String RTSUnit::buildHumanAnimationName(std::int32_t state, std::int32_t param, CCharacter& character)
{
    static constexpr const char* Builder = "RTSUnit::_buildHumanAnimationName";
    // This check is what lets the default case at the end of the switch mean state 17 and nothing
    // else. A new state has to widen the range and get its own case.
    if (state < 0 || state > 17)
    {
        CIO::warning("RTSUnit::buildAnimationName() - unknown animation state: %d", state);
        return String();
    }
    const CInvItem* weapon = character.getActiveWeapon(false);
    const CInvItem* shield = character.getShield();
    const String ws = schemeOf(weapon);
    // The pointer refers to the text inside ws, so ws must stay alive and unchanged while scheme
    // is in use.
    const char* scheme = ws.c_str();
    // Used by the states whose variable follows directly from their number; the others name a
    // SchemeVariable themselves.
    const std::int32_t variable = CConverterCommon::animStateToVar(state);
    const String shieldSuffix(shield ? "_shield" : "");
    const String anim("anim_");
    switch (state)
    {
    case 0:
    case 1:
    {
        // The hundreds select the mode and the rest the variant: 203 gives mode 200 and variant 3,
        // so "anim_combat_throw_balls_03". In mode 100 the variant is ignored.
        const std::int32_t mode = (param / 100) * 100;
        const std::int32_t variant = param % 100;
        if (mode == 0)
        {
            // The carry pose needs a carried object, no weapon and no combat. Here the shield part
            // stands before the number, as in "_shield_02", unlike the suffix used by other
            // states.
            if (mCarriedObjectName.isEmpty() || weapon || character.isInCombat())
                return anim + schemeVar(scheme, variable) + "_" + (shield ? "shield_" : "") +
                       twoDigits(variant);
            return String("anim_ambient_") + carryAnimation(mCarriedObjectName);
        }
        if (mode == 100)
            return String("anim_combat_impale");
        if (mode == 200)
            return String("anim_combat_throw_balls_") + twoDigits(variant);
        CIO::warning("%s - unknown combat ambient mode.", Builder);
        return String();
    }
    case 2:
        // Carrying wins over param, so a carried object has one walk for all directions. Unlike
        // the ambient case, combat is not tested.
        if (!weapon && !mCarriedObjectName.isEmpty())
            return String("anim_walk_") + carryAnimation(mCarriedObjectName);
        if (param == 0)
            return anim + schemeVar(scheme, VarWalk) + shieldSuffix;
        if (param == 1)
            return anim + schemeVar(scheme, VarWalkBack) + shieldSuffix;
        // The pushed walk comes from the default scheme and takes no shield suffix, whatever the
        // character holds.
        if (param == 2)
            return anim + schemeVar("default", VarWalkPushed);
        return String();
    case 3:
    case 6:
    case 11:
    case 12:
        // The weapon scheme and the state's own variable decide the name; param plays no part.
        return anim + schemeVar(scheme, variable) + shieldSuffix;
    case 4:
        return String("anim_walk_stealth");
    case 5:
    {
        // For this state param is the attack's index. The weapon is asked for with true here
        // because attackMapName does the same, and both must speak of the same item.
        const CInvItem* armed = character.getActiveWeapon(true);
        String stem;
        if (!armed || !attackMapName(character, param, stem))
            return String();
        // When the attacking item is the shield itself, the suffix is left off.
        return anim + stem + (shield && shield != armed ? "_shield" : "");
    }
    case 7:
        return anim + schemeVar(scheme, VarBlock);
    case 8:
    {
        // Dodges come from the default scheme whatever weapon is held. A param of 3 ends the name
        // in "_03" and -2 in "_back", each followed by the shield suffix; 0 and values below -2
        // are logged and add no word.
        String name = anim + schemeVar("default", VarDodge) + "_";
        if (param >= 1)
            name += twoDigits(param);
        else if (param == -2)
            name += "back";
        else if (param == -1)
            name += "forward";
        else
            CIO::warning("%s - unknown dodge anim param: %d.", Builder, param);
        return name + shieldSuffix;
    }
    case 9:
    {
        const String base = schemeVar("default", VarWasHit) + "_" + wasHitKind(param, Builder);
        // Kinds 4 to 9 have no shield form. With a shield, param 1 ends in "back_shield" and param
        // 10 in "psy_shield", but param 4 ends in plain "impale".
        return anim + base + (shield && (param < 4 || param > 9) ? "_shield" : "");
    }
    case 10:
    {
        String name;
        // Critical deaths carry an item id above a base: 100045 is item 45 with the VarDeathCrit
        // stem, 200045 the same item with VarDeathCritRanged. The scheme comes from that item, not
        // from the weapon the dying character holds.
        if (param >= 100000 && param <= 199999)
            name = anim + schemeVar(schemeOfItem(param - 100000).c_str(), VarDeathCrit);
        else if (param >= 200000 && param <= 299999)
            name = anim + schemeVar(schemeOfItem(param - 200000).c_str(), VarDeathCritRanged);
        else if (param >= 0 && param <= 999)
        {
            // The drawn number follows the word without an underscore, so "back" and 2 give
            // "back02". Values from 5 to 999 are logged and keep just the number.
            static constexpr const char* Kinds[] = {"forward", "back", "impale", "impale_sit",
                                                    "throw_balls_sit"};
            String kind;
            if (param <= 4)
                kind = Kinds[param];
            else
                CIO::warning("%s - unknown death anim param: %d.", Builder, param);
            // The death the body shows is drawn apart from the dice.
            const CRandomSystem::PresentationScope presentation;
            CRandomSystem* random = CRandomSystem::get();
            // Param 1 draws from its own list; all other kinds, impale included, share
            // "deathAnimForward". Without a random system the number is 0.
            const std::int32_t n =
                random ? random->getInt(String(param == 1 ? "deathAnimBack" : "deathAnimForward"), false) : 0;
            name = anim + schemeVar("default", VarDeath) + "_" + kind + twoDigits(n);
        }
        // A param outside all three ranges leaves the name empty and is tested here as well.
        // playAnimation has already denied further animations by now, so a death without a
        // sequence gets the knockdown instead of nothing.
        if (!hasSequence(name.c_str()))
        {
            CIO::warning("%s - animations %s wasn't found, using knockdown anim.", Builder, name.c_str());
            return String("anim_knockdown_back");
        }
        return name;
    }
    case 13:
        return String("anim_reload_load");
    case 14:
    case 15:
    {
        static constexpr const char* Kinds[] = {"forward",          "back", "impale", "throw_balls_head",
                                                "throw_balls_legs", "feint"};
        String kind;
        if (param >= 0 && param <= 5)
            kind = Kinds[param];
        else
            CIO::warning("%s - unknown dodge anim param: %d.", Builder, param);
        // States 14 and 15 share the words and differ in the stem that variable selects. An
        // unknown param leaves the name ending in an underscore.
        return anim + schemeVar("default", variable) + "_" + kind;
    }
    case 16:
    {
        // Param packs type, phase and variant as thousands, hundreds and the last two digits. 2105
        // is type 2, phase 1, variant 5 and gives "anim_idle02_ambient_05"; 2000 gives
        // "anim_idle02_getready" and 2200 "anim_idle02_relax".
        const std::int32_t type = param / 1000;
        const std::int32_t phase = (param % 1000) / 100;
        String name = String("anim_idle") + twoDigits(type);
        if (phase == 0)
            name += "_getready";
        else if (phase == 1)
            name += String("_ambient_") + twoDigits(param % 100);
        else if (phase == 2)
            name += "_relax";
        else
            CIO::warning("%s - idle animation phase unknown.", Builder);
        return name;
    }
    default: // 17
    {
        if (!character.getActiveWeapon(true))
            return String();
        String stem;
        bool hasRecord = false;
        // Param tells the outcome in this state, so the attack's index has to come from the attack
        // in progress, unlike state 5 where param is the index.
        const bool found = attackMapName(character, currentAttackIndex(character), stem, &hasRecord);
        if (hasRecord && !found)
            return String();
        // 0 is a failed attack, 1 the plain sequence without suffix, and 2 one that ends in a
        // knockdown.
        const char* suffix = param == 0 ? "_fail" : param == 1 ? "" : param == 2 ? "_knockdown" : "_UNKNOWN";
        return found ? anim + stem + suffix : String(suffix);
    }
    }
}

String RTSUnit::buildCreatureAnimationName(std::int32_t state, std::int32_t param, CCharacter& character)
{
    const std::int32_t type = character.getCreatureType();
    const bool stoneGuard = type == 1;
    const bool scolopendra = type == 2;
    const bool ant = type == 7 || type == 8;
    // Type 9 counts as a specter and has extra branches of its own below. Type 3 sets none of
    // these flags, so it takes whatever is left after the flagged types have returned.
    const bool specter = type == 4 || type == 9;
    static constexpr const char* Builders[] = {"",
                                               "RTSUnit::_buildStoneguardAnimationName",
                                               "RTSUnit::_buildScolopendraAnimationName",
                                               "RTSUnit::_buildScorpionAnimationName",
                                               "RTSUnit::_buildSpecterAnimationName",
                                               "",
                                               "",
                                               "RTSUnit::_buildAntAnimationName",
                                               "RTSUnit::_buildAntAnimationName",
                                               "RTSUnit::_buildCombatSpecterAnimationName"};
    // Not range checked: buildAnimationName sends only types 1 to 4 and 7 to 9 here. The empty
    // entries 0, 5 and 6 keep the positions right for types that have their own builders.
    const char* builder = Builders[type];
    switch (state)
    {
    case 0:
    case 1:
        if (scolopendra)
            return String("anim_combat_weaponless_00");
        if (ant)
            return String("anim_combat_weaponless_") + twoDigits(param);
        return String("anim_ambient");
    case 2:
        if (stoneGuard)
            return String("anim_walk");
        if (scolopendra)
            return String("anim_walk_weaponless");
        // The order matters: stone guard and scolopendra have returned already, so param 2 gives
        // the interrupted walk to the remaining types, ants included.
        if (param == 2)
            return String("anim_walk_interrupt");
        return String(ant ? "anim_walk_weaponless" : "anim_walk");
    case 3:
        if (stoneGuard || specter)
            return String("anim_run");
        return unsupported(builder, state);
    case 5:
    case 6:
    {
        // Scolopendra and ants have one attack sequence and ignore the attack's index. For the
        // others param is that index in both states, whereas the human builder reads it in state 5
        // only.
        if (scolopendra)
            return String("anim_regular_weaponless");
        if (ant)
            return String("anim_ant_attack");
        String stem;
        if (!attackMapName(character, param, stem))
            return String();
        String suffix;
        // Only type 9 tells its hands apart, and only with a ranged weapon of class 6: slot 6 adds
        // "_L", slot 7 adds "_R", and any other slot leaves the stem bare.
        if (type == 9)
        {
            const CInvItem* armed = character.getActiveWeapon(true);
            if (armed && armed->isWeaponRanged() && armed->getWeaponClass() == 6)
            {
                if (character.getActiveWeaponSlot() == 6)
                    suffix = "_L";
                else if (character.getActiveWeaponSlot() == 7)
                    suffix = "_R";
            }
        }
        return String("anim_") + stem + suffix;
    }
    case 7:
        if (type == 9)
            return String("anim_block");
        return unsupported(builder, state);
    case 8:
        if (ant)
            return String("anim_dodge");
        // The stone guard answers a dodge with a hit sequence: param -2 gives "anim_washit_back".
        if (stoneGuard)
            return String("anim_washit_") + stoneGuardHitWord(param, builder);
        return String("anim_dodge_") + dodgeWord(param, builder);
    case 9:
        if (stoneGuard)
            return String("anim_washit_") + stoneGuardHitWord(param, builder);
        return String("anim_washit_") + directionWord(param, builder);
    case 10:
        if (stoneGuard)
            return String("anim_death");
        if (ant)
            return String("anim_death_01");
        // Anything but 1 falls forward, including the large critical codes: 200045 gives
        // "anim_death_forward".
        return String("anim_death_") + (param == 1 ? "back" : "forward");
    case 11:
    case 12:
        // setPrimaryAnimation turns this name down without a log entry, while the types below do
        // get a warning.
        if (stoneGuard || specter)
            return String("<not_required>");
        return unsupported(builder, state);
    case 14:
        if (stoneGuard)
            return unsupported(builder, state);
        return String("anim_getup");
    case 15:
        if (stoneGuard)
            return unsupported(builder, state);
        return String("anim_knockdown");
    default:
        return unsupported(builder, state);
    }
}

String RTSUnit::buildWormAnimationName(std::int32_t state, std::int32_t param, CCharacter& character)
{
    static constexpr const char* Builder = "RTSUnit::_buildWormAnimationName";
    switch (state)
    {
    case 0:
        return String("anim_ambient");
    case 1:
        return String("anim_combat");
    case 5:
    case 6:
    {
        String stem;
        if (!attackMapName(character, param, stem))
            return String();
        // Only the bite, compared without regard to case, has versions by distance. Other stems
        // are used as they are.
        if (!stem.equal(String("attack_bite"), String::NoCase))
            return String("anim_") + stem;
        // Reach starts at 1, which also serves when there is no target. Grid offsets of 1 and 1
        // give 2, offsets of 3 and 0 give 3, and 1 and 0 stays at 1, as does anything off the
        // straight lines such as 2 and 1.
        std::int32_t reach = 1;
        if (const CCharacter* target = character.getCombatTarget())
        {
            const std::int32_t dx = std::abs(target->getGridPos().x - character.getGridPos().x);
            const std::int32_t dy = std::abs(target->getGridPos().y - character.getGridPos().y);
            if (dx == 1 && dy == 1)
                reach = 2;
            else if ((dx == 0 || dy == 0) && dx + dy >= 2)
                reach = 3;
        }
        // The number follows the stem directly, giving for example "anim_attack_bite02" for a
        // diagonal neighbour.
        return String("anim_") + stem + twoDigits(reach);
    }
    case 8:
        if (param == -2)
            return String("anim_dodge_back");
        // An unknown code is logged but still plays the forward dodge, so the worm gets a usable
        // name. Hits and knockdowns below fall back the same way.
        if (param != -1)
            CIO::warning("%s - unknown dodge anim param: %d.", Builder, param);
        return String("anim_dodge_forward");
    case 9:
        if (param == 1)
            return String("anim_washit_back");
        // Only 0 and 1 are known here; 2 and 3, which directionWord accepts for other creatures,
        // warn and play the forward hit.
        if (param != 0)
            CIO::warning("%s - unknown washit anim param: %d.", Builder, param);
        return String("anim_washit_forward");
    case 10:
        return String("anim_death");
    case 11:
        return String("anim_walk_end");
    case 12:
        return String("anim_walk_start");
    case 14:
        return String("anim_getup");
    case 15:
        if (param == 1)
            return String("anim_knockdown_back");
        if (param != 0)
            CIO::warning("%s - unknown dodge anim param: %d.", Builder, param);
        return String("anim_knockdown_forward");
    default:
        return unsupported(Builder, state);
    }
}

String RTSUnit::buildPlantAnimationName(std::int32_t state, std::int32_t param, CCharacter& character)
{
    static constexpr const char* Builder = "RTSUnit::_buildPlantAnimationName";
    // Eight directions share four letters in pairs: 0 and 1 give "N", 4 and 5 give "S". A value
    // outside 0 to 7 is logged and becomes "N", so the name always ends in a letter.
    const auto compass = [](std::int32_t direction) -> const char*
    {
        static constexpr const char* Letters[] = {"N", "N", "E", "E", "S", "S", "W", "W"};
        if (direction >= 0 && direction <= 7)
            return Letters[direction];
        CIO::warning("%s - wrong direction.", "RTSUnit::_buildPlantAnimationName::getDirLetter");
        return "N";
    };
    switch (state)
    {
    case 0:
    case 1:
        return String("anim_ambient");
    case 5:
    case 6:
    {
        String stem;
        // Param holds a direction in these states, so the attack's index is taken from the attack
        // in progress.
        if (!attackMapName(character, currentAttackIndex(character), stem))
            return String();
        // The throw alone depends on direction; every other mapped stem ends in the same hit
        // sequence.
        if (stem.equal(String("throw"), String::NoCase))
            return String("anim_throw_") + compass(param);
        return String("anim_plant_hit");
    }
    case 8:
    case 11:
    case 12:
        // Dodging and both of these other states are turned down quietly by setPrimaryAnimation,
        // without a warning.
        return String("<not_required>");
    case 9:
        return String("anim_washit_") + compass(param);
    case 10:
        // Param is read as a direction here, not as a death kind: 6 gives "anim_death_W", while a
        // critical code such as 200045 is logged and gives "anim_death_N".
        return String("anim_death_") + compass(param);
    default:
        return unsupported(Builder, state);
    }
}
