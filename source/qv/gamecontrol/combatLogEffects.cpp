// The combat log reports besides an attack's outcome: potions and
// alchemical weapons, deaths, action-point penalties, regeneration, named
// attack effects and armour damage.
#include <cstdio>

#include "krn_common/gameIO.h"
#include "qv/gamecontrol/combatLog.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
using namespace combatlog;

/// The word of a potion type in the variable names; null for a type the
/// reports do not know.
const char* potionWord(std::int32_t type)
{
    // The words become part of the script's variable names. Type 2 has no word, so it is treated
    // like any other unknown type.
    switch (type)
    {
    case 1:
        return "potion_berserk";
    case 3:
        return "potion_poison";
    case 4:
        return "acid";
    case 5:
        return "fire";
    default:
        return nullptr;
    }
}

/// The message of a potion report for the victim ("damage" or "death"),
/// tags replaced; empty after a warning naming the report for an unknown
/// type.
bool potionMessage(const CCharacterCommon& victim, std::int32_t type, const char* what, const char* report,
                   String& text)
{
    const char* word = potionWord(type);
    // The type is checked before text is touched, so on false the caller's string is as it was
    // passed in.
    if (!word)
    {
        CIO::warning("%s - unknown potion type.", report);
        return false;
    }
    char prefix[64];
    // Type 4 on a victim outside the player's side with "death" gives "$msg_npc_acid_death".
    std::snprintf(prefix, sizeof prefix, "$msg_%s_%s_%s", victim.isPC() ? "pc" : "npc", word, what);
    // A potion report has no attacker, so only the victim's tags are filled.
    text = CGC::replaceMessageTags(pickMessage(prefix).c_str(), nullptr, &victim);
    return true;
}

/// A damage line of the phrase alone, its "<amount>" filled in; an empty
/// phrase adds none when emptyShown is false.
void showPhraseLine(const CCharacterCommon& victim, const char* phraseName, std::int32_t amount,
                    bool emptyShown)
{
    String shown = phrase(phraseName);
    replaceNumber(shown, "<amount>", amount);
    // With emptyShown true, an undefined phrase still puts a line with empty text up for the
    // victim.
    if (shown.isEmpty() && !emptyShown)
        return;
    DamageLineInfo line;
    appendText(line, shown);
    showLine(&victim, line);
}

String numberText(std::int32_t value)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    return String(number);
}
} // namespace

void CGC::reportPotionDamage(CCharacterCommon& victim, std::int32_t potionType, std::int32_t damage)
{
    String text;
    if (!potionMessage(victim, potionType, "damage", "CGC::reportPotionDamage", text))
        return;
    // potionMessage fills names only; the number is left to the caller because a death message has
    // none.
    replaceNumber(text, "<amount>", damage);
    writeLine(text);
    DamageLineInfo line;
    // Types without a word have already returned, so the default branch is reached only by type 5.
    switch (potionType)
    {
    case 1:
        // Shown as plain damage with a DR of 0 and no phrase.
        setNumbers(line, damage, 0, false);
        break;
    case 3:
        // Poison and acid have fields of their own in the line, so neither sets the main number.
        line.poisonText = numberText(damage);
        break;
    case 4:
        line.acidText = numberText(damage);
        appendText(line, phrase("phrase_DamageLine_acid"));
        break;
    default:
        appendText(line, phrase("phrase_DamageLine_burned"));
        setNumbers(line, damage, 0, false);
        break;
    }
    showLine(&victim, line);
}

void CGC::reportPotionDeath(CCharacterCommon& victim, std::int32_t potionType)
{
    String text;
    // A death is only logged; the potion's damage has its own report and its own line.
    if (potionMessage(victim, potionType, "death", "CGC::reportPotionDeath", text))
        writeLine(text);
}

void CGC::reportBleedingDeath(CCharacterCommon& victim)
{
    // This message is a single variable, not a numbered set, so it is evaluated instead of drawn.
    writeLine(replaceMessageTags(evaluateVariable("$msg_bleeding_death").c_str(), nullptr, &victim));
}

void CGC::reportDeath(CCharacterCommon& killer, CCharacterCommon& victim)
{
    char prefix[64];
    // A creature's death has its own wording whoever killed it. The two general messages are for
    // ordinary victims only.
    if (const char* creature = creatureAbbreviation(victim.getCreatureType()))
        std::snprintf(prefix, sizeof prefix, "$msg_death_%s", creature);
    else
        std::snprintf(prefix, sizeof prefix, "%s",
                      !killer.isPC() && victim.isPC() ? "$msg_death" : "$msg_death_npc");
    writeLine(replaceMessageTags(pickMessage(prefix).c_str(), &killer, &victim));
}

void CGC::reportApPenalty(CCharacterCommon& victim, std::int32_t amount)
{
    String text = replaceMessageTags(pickMessage("$msg_ae_ap_penalty").c_str(), nullptr, &victim);
    // This message carries its value in the tag of a first effect, while the phrase over the unit
    // uses "<amount>", which showPhraseLine fills.
    replaceNumber(text, "<eff_val1>", amount);
    writeLine(text);
    showPhraseLine(victim, "phrase_DamageLine_appenalty", amount, true);
}

void CGC::reportRegeneration(CCharacterCommon& character, std::int32_t amount)
{
    String text = pickMessage(character.isPC() ? "$msg_pc_regens_hp" : "$msg_npc_regens_hp");
    // The "<charname>" tag belongs to neither side of an attack, so replaceMessageTags would leave
    // it in place.
    text.replace(String("<charname>"), String(character.getName()));
    replaceNumber(text, "<amount>", amount);
    writeLine(text);
}

void CGC::reportAttackEffect(CCharacterCommon* attacker, CCharacterCommon& victim, const char* effect,
                             const std::vector<AttackEffect>& effects, const HitData& hit,
                             std::int32_t amount)
{
    if (!attacker || !effect)
        return;
    const char* head = attacker->isPC() ? "$msg_pc_" : "$msg_npc_";
    // A player's attacker always gets "_npc"; otherwise the victim decides. An effect "burn" used
    // against a player's character by an outsider gives "$msg_npc_burn_pc".
    const char* tail = attacker->isPC() || !victim.isPC() ? "_npc" : "_pc";
    String text = replaceMessageTags(pickMessageCut(head, effect, tail).c_str(), attacker, &victim);
    // The whole effect list is offered to the message, numbered from 1 as in reportDamage, so the
    // text can quote values of any effect of the attack.
    for (std::size_t n = 0; n < effects.size(); ++n)
        replaceEffectValueTags(text, text.c_str(), effects[n], hit, std::int32_t(n + 1));
    replaceNumber(text, "<amount>", amount);
    writeLine(text);
    char name[96];
    std::snprintf(name, sizeof name, "$phrase_DamageLine_%s", effect);
    // Effect names vary, and one without a phrase shows no line; its log message is written all
    // the same.
    showPhraseLine(victim, name, amount, false);
}

void CGC::reportArmorDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const char* piece,
                            std::int32_t amount)
{
    if (!attacker)
        return;
    const char* head = attacker->isPC() ? "$msg_pc_" : "$msg_npc_";
    // The longer tail leaves less room under the 30-character cut: after "$msg_npc_" a piece's
    // name can have 13 characters before "_dmg_npc" loses its end.
    const char* tail = attacker->isPC() || !victim.isPC() ? "_dmg_npc" : "_dmg_pc";
    String text = replaceMessageTags(pickMessageCut(head, piece, tail).c_str(), attacker, &victim);
    replaceNumber(text, "<amount>", amount);
    writeLine(text);
    showPhraseLine(victim, "phrase_DamageLine_armorpenalty", amount, true);
}
