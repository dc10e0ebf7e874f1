// The combat log's machinery and the reports of an attack's outcome: damage,
// dodge, miss and block.
#include "qv/gamecontrol/combatLog.h"

#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/rtsUnit.h"

namespace combatlog
{
// Turns the outcome of an attack into a message for the log and a short damage line over the unit
// concerned. The reports build a script variable prefix from who acts on whom, let pickMessage
// draw a variant, fill its tags with names and numbers and pass the result to writeLine. They then
// gather phrases and figures in a DamageLineInfo and hand it to showLine. Tags must be filled
// before writing, because writeLine passes the text on as it stands. The helpers keep no state
// between reports.
String pickMessage(const char* prefix)
{
    CIO* io = CIO::get();
    // Without the game's I/O object the message is empty, and the reports carry on with empty text
    // rather than stopping.
    if (!io)
        return String();
    const std::int32_t count = io->getScriptArraySize(prefix);
    // The wording is drawn apart from the dice.
    const CRandomSystem::PresentationScope presentation;
    return io->getRandomScriptArrayEntry(prefix, count);
}

String pickMessageCut(const char* head, const char* name, const char* tail)
{
    // Prefixes of named effects are cut to 30 characters, as the game's
    // variable names expect.
    const std::string prefix = std::string(head) + (name ? name : "") + tail;
    // The cut covers the whole prefix, so a long name pushes the tail out first. With the head
    // "$msg_npc_" (9 characters) and the tail "_npc" (4), names of up to 17 characters keep the
    // tail whole.
    return pickMessage(prefix.substr(0, 30).c_str());
}

String phrase(const char* name)
{
    return String(Con::getVariableText(name));
}

String evaluateVariable(const char* variable)
{
    // Runs a small script statement instead of reading the variable's text as phrase does. The
    // reports use it for messages that have a single wording and no numbered variants.
    const std::string statement = std::string("return ") + variable + ";";
    return String(Con::evaluateText(statement.c_str()).getText());
}

void writeLine(const String& text)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessage(text);
}

void setNumbers(DamageLineInfo& line, std::int32_t amount, std::int32_t dr, bool critical)
{
    // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes eleven and the
    // terminator.
    char buffer[16];
    line.hasMain = true;
    std::snprintf(buffer, sizeof buffer, "%d", amount);
    line.mainText = buffer;
    line.highlight = critical;
    std::snprintf(buffer, sizeof buffer, "%d", dr);
    line.drText = buffer;
}

void appendText(DamageLineInfo& line, const String& phrase)
{
    // The first phrase goes in without a leading blank. The order of the calls is therefore the
    // order of the words over the unit.
    line.trailingText = line.trailingText.isEmpty() ? phrase : line.trailingText + " " + phrase;
}

void replaceNumber(String& text, const char* tag, std::int32_t value)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    text.replace(String(tag), String(number));
}

void showLine(const CCharacterCommon* character, const DamageLineInfo& line)
{
    if (!character)
        return;
    GuiRTSTSCtrl* view = getPlayGui();
    RTSUnit* unit = view ? character->getClientUnit(false) : nullptr;
    // A unit is looked up only when there is a view, so testing the unit covers both pointers.
    if (unit)
        view->addDamageLine(line, unit);
}

const char* creatureAbbreviation(std::int32_t creatureType)
{
    // The result becomes part of variable names such as "$msg_scorp_dodges_pc", so these words
    // must match the script's spelling. Types 7 and 8 share one set of messages.
    switch (creatureType)
    {
    case 1:
        return "sg";
    case 2:
        return "sc";
    case 3:
        return "scorp";
    case 4:
        return "sp";
    case 5:
        return "worm";
    case 6:
        return "plant";
    case 7:
    case 8:
        return "ant";
    case 9:
        return "csp";
    default:
        return nullptr;
    }
}
String genderForm(const CCharacterCommon& character, const char* key, const char* male, const char* female)
{
    // Gender 1 takes the male form and every other value the female one.
    const bool isMale = character.getGender() == 1;
    const CConverter* converter = CConverter::get();
    // The script's entry wins over the plain words passed in, which serve only when there is no
    // converter or no entry for the key.
    if (const CConverterCommon::GenderVariable* entry =
            converter ? converter->findGenderTextVariable(key) : nullptr)
        return isMale ? entry->maleText : entry->femaleText;
    return String(isMale ? male : female);
}
} // namespace combatlog

namespace
{
using namespace combatlog;

/// The possessive of a name: a lone apostrophe after a final s.
String possessive(const char* name)
{
    const std::string text = name ? name : "";
    // The empty test must come first, since back() on an empty string is undefined. "James"
    // becomes "James'" and "Bob" becomes "Bob's".
    if (!text.empty() && (text.back() == 's' || text.back() == 'S'))
        return String((text + "'").c_str());
    return String((text + "'s").c_str());
}

void replaceSideTags(String& text, const CCharacterCommon& character, const char* side)
{
    const std::string base = std::string("<") + side;
    // The closing bracket is part of the tag, so replacing "<attacker>" leaves "<attacker_s>" and
    // the pronoun tags intact for the steps below.
    text.replace(String((base + ">").c_str()), String(character.getName()));
    const String possessiveTag((base + "_s>").c_str());
    // The possessive is built only when the message asks for it.
    if (text.find(possessiveTag) != String::NPos)
        text.replace(possessiveTag, possessive(character.getName()));
    text.replace(String((base + "_heshe>").c_str()), genderForm(character, "<he/she>", "he", "she"));
    text.replace(String((base + "_himher>").c_str()), genderForm(character, "<him/her>", "him", "her"));
    text.replace(String((base + "_hisher>").c_str()), genderForm(character, "<his/her>", "his", "her"));
}

/// The prefix side of a pair: "pc_npc" when the attacker is the player's,
/// else "npc_pc" when the victim is, else "npc_npc".
const char* sidePair(const CCharacterCommon* attacker, const CCharacterCommon* victim)
{
    // The attacker is tested first, so a player's character hitting another one still yields
    // "pc_npc".
    if (attacker && attacker->isPC())
        return "pc_npc";
    if (victim && victim->isPC())
        return "npc_pc";
    return "npc_npc";
}

bool holdsEffect(const std::vector<AttackEffect>& effects, std::int32_t id)
{
    for (const AttackEffect& effect : effects)
        if (effect.type == id)
            return true;
    return false;
}

/// Whether the hit poisons the victim: it did damage with a coated weapon
/// (or coated ammunition) and the victim can be poisoned.
bool isPoisoningHit(const CCharacterCommon& victim, const HitData& hit, const AttackData& attack)
{
    // Pushes and feints never count as poisoning, even when they do damage with a coated weapon.
    if (hit.damage < 1 || attack.hasTag(AttackData::TagPush) || attack.hasTag(AttackData::TagFeint))
        return false;
    const CInvItem& weapon = hit.weapon;
    // The ammunition's coating counts only for a weapon with a magazine; the weapon's own coating
    // counts for any weapon.
    const bool coated =
        weapon.properties[CInvItem::PropCoating] > 0 ||
        (weapon.getMagazineCapacity() > 0 && weapon.properties[CInvItem::PropAmmoCoating] > 0);
    // The poison test belongs to CCharacter, so a victim of another class gives null here and is
    // reported as not poisoned.
    const auto* character = dynamic_cast<const CCharacter*>(&victim);
    return coated && weapon.hasCharges() && character && character->creatureIsPoisonApplicable();
}

/// The penalty phrase with its value and turns.
void appendPenalty(DamageLineInfo& line, const CGC::AppliedEffects& applied, std::int32_t id,
                   const char* name)
{
    // The map holds only what was really applied, as a pair of value and turns. A penalty missing
    // from it adds no phrase.
    const auto found = applied.find(id);
    if (found == applied.end())
        return;
    String text = phrase(name);
    replaceNumber(text, "<amount>", std::int32_t(found->second.first));
    replaceNumber(text, "<turns>", std::int32_t(found->second.second));
    combatlog::appendText(line, text);
}
} // namespace

String CGC::replaceMessageTags(const char* text, const CCharacterCommon* attacker,
                               const CCharacterCommon* victim)
{
    // Null text counts as empty. Tags of a side whose character is null stay in the text
    // unchanged.
    String result(text ? text : "");
    if (attacker)
        replaceSideTags(result, *attacker, "attacker");
    if (victim)
        replaceSideTags(result, *victim, "victim");
    return result;
}

void CGC::reportDamage(CCharacterCommon* attacker, CCharacterCommon& victim, const HitData& hit,
                       const AppliedEffects& applied)
{
    const bool bleedingTick = hit.reportWithoutAttacker;
    // An attack index of -1 means no attack stands behind the damage. Only a bleeding tick is
    // reported in that case; anything else without an attack is dropped before the log is touched.
    if (hit.attackIndex == -1 && !bleedingTick)
        return;
    String text;
    const AttackData* attack = nullptr;
    if (hit.attackIndex == -1)
        text = evaluateVariable("$msg_bleeding");
    else if (attacker)
    {
        // The data serves both the message and the damage line further down, which is why the
        // pointer is declared outside this branch.
        attack = getAttackData(hit.attackIndex);
        if (!attack)
        {
            CIO::warning("%s - attack data not found", "CGC::reportDamage");
            return;
        }
        char prefix[96];
        // A critical hit by a player's character with name index 12 gives
        // "$msg_attack_12_crit_pc_npc"; the same hit without the critical gives
        // "$msg_attack_12_pc_npc".
        std::snprintf(prefix, sizeof prefix, "$msg_attack_%d_%s%s", attack->nameIndex,
                      hit.critical ? "crit_" : "", sidePair(attacker, &victim));
        text = pickMessage(prefix);
        const std::vector<AttackEffect>& effects = hit.critical ? attack->criticalEffects : attack->effects;
        // Effects are numbered from 1 in their list order, so reordering an attack's effects
        // changes which number each one is passed with.
        for (std::size_t n = 0; n < effects.size(); ++n)
            replaceEffectValueTags(text, text.c_str(), effects[n], hit, std::int32_t(n + 1));
        // The weapon class indexes mPassiveEffects, so its range is checked before the lookup.
        if (hit.passiveTriggered && hit.weaponClass >= 0 && hit.weaponClass < WeaponClassCount)
            for (const AttackEffect& entry : mPassiveEffects[hit.weaponClass])
            {
                // A knockdown that moved the victim by no distance is not mentioned.
                if (entry.type == AttackData::EffectKnockdown && hit.knockbackDistance == 0)
                    continue;
                const std::string keyword = AttackData::effectName(entry.type).c_str();
                String passive = pickMessage(("$msg_ae_" + keyword).c_str());
                // A passive effect without a message is left out entirely, so it adds no stray
                // blank to the text.
                if (passive.isEmpty())
                    continue;
                // Passive effects are passed with -1 in place of a list number, which sets them
                // apart from the attack's own effects.
                replaceEffectValueTags(passive, passive.c_str(), entry, hit, -1);
                text = text + " " + passive;
            }
    }
    else
        attack = getAttackData(hit.attackIndex);
    // Names go in after the passive messages are joined on, so side tags in those are filled by
    // the same pass.
    text = replaceMessageTags(text.c_str(), attacker, &victim);
    replaceNumber(text, "<amount>", hit.damage);
    replaceNumber(text, "<DR>", hit.dr);
    writeLine(text);

    DamageLineInfo line;
    // A bleeding tick shows its number in a field of its own and ends here, because the phrases
    // below describe an attack.
    if (bleedingTick)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%d", hit.damage);
        line.bleedingText = number;
        showLine(&victim, line);
        return;
    }
    // Null is possible here only when there was no attacker and the lookup failed; with an
    // attacker that case has already returned.
    if (!attack)
        return;
    const std::vector<AttackEffect>& effects = hit.critical ? attack->criticalEffects : attack->effects;
    if (hit.critical)
        appendText(line, phrase("phrase_DamageLine_CS"));
    // Bleeding and the three penalties are taken from what was applied to the victim, while
    // cripple and stat penalty are taken from the attack's effect list.
    if (applied.count(AttackData::EffectBleeding))
        appendText(line, phrase("phrase_DamageLine_bleeding"));
    if (isPoisoningHit(victim, hit, *attack))
        appendText(line, phrase("phrase_DamageLine_poisoned"));
    if (holdsEffect(effects, AttackData::EffectCripple))
        appendText(line, phrase("phrase_DamageLine_crippled"));
    if (holdsEffect(effects, AttackData::EffectStatPenalty))
        appendText(line, phrase("phrase_DamageLine_statpenalty"));
    appendPenalty(line, applied, AttackData::EffectDodgePenalty, "phrase_DamageLine_dodgepenalty");
    appendPenalty(line, applied, AttackData::EffectBlockPenalty, "phrase_DamageLine_blockpenalty");
    appendPenalty(line, applied, AttackData::EffectThcPenalty, "phrase_DamageLine_thcpenalty");
    const bool push = attack->hasTag(AttackData::TagPush);
    // A push made with a valid shield in hand is worded as a shield bash.
    if (push)
        appendText(line,
                   phrase(hit.weapon.isValid() && hit.weapon.isShield() ? "phrase_DamageLine_shield_bash"
                                                                        : "phrase_DamageLine_push"));
    // Only a push with both figures at zero hides its numbers. A push with damage 0 and DR 3 still
    // shows them, and an ordinary attack shows them even at 0 and 0.
    if (!push || hit.damage != 0 || hit.dr != 0)
        setNumbers(line, hit.damage, hit.dr, hit.critical);
    showLine(&victim, line);
}

void CGC::reportDodge(CCharacterCommon* attacker, CCharacterCommon* dodger, bool expert)
{
    // A null dodger is allowed: it has no abbreviation, gets the ordinary wording and shows no
    // damage line.
    const char* creature = dodger ? creatureAbbreviation(dodger->getCreatureType()) : nullptr;
    char prefix[64];
    if (attacker && attacker->isPC())
    {
        // A creature's own wording takes precedence over the expert one, so expert has no effect
        // on creatures here.
        if (creature)
            std::snprintf(prefix, sizeof prefix, "$msg_%s_dodges_pc", creature);
        else
            std::snprintf(prefix, sizeof prefix, "%s",
                          expert ? "$msg_npc_exp_dodges_pc" : "$msg_npc_dodges_pc");
    }
    else if (dodger && dodger->isPC())
        std::snprintf(prefix, sizeof prefix, "%s", expert ? "$msg_pc_exp_dodges_npc" : "$msg_pc_dodges_npc");
    else if (creature)
        std::snprintf(prefix, sizeof prefix, "$msg_%s_dodges_npc", creature);
    else
        std::snprintf(prefix, sizeof prefix, "%s", "$msg_npc_dodges_npc");
    // Either character may be null at this point; replaceMessageTags skips that side.
    writeLine(replaceMessageTags(pickMessage(prefix).c_str(), attacker, dodger));
    DamageLineInfo line;
    appendText(line, phrase("phrase_DamageLine_dodged"));
    showLine(dodger, line);
}

void CGC::reportMiss(CCharacterCommon* attacker, CCharacterCommon* victim)
{
    if (!attacker)
        return;
    const char* prefix = nullptr;
    // The missing victim is sorted out before isPC is asked of it, so the last branch can use the
    // pointer freely.
    if (attacker->isPC())
        prefix = victim ? "$msg_pc_misses_npc" : "$msg_pc_misses";
    else if (!victim)
        prefix = "$msg_npc_misses";
    else
        prefix = victim->isPC() ? "$msg_npc_misses_pc" : "$msg_npc_misses_npc";
    writeLine(replaceMessageTags(pickMessage(prefix).c_str(), attacker, victim));
    // A miss at nobody is logged but has no unit to show a line over.
    if (!victim)
        return;
    DamageLineInfo line;
    appendText(line, phrase("phrase_DamageLine_missed"));
    showLine(victim, line);
}

void CGC::reportBlock(CCharacterCommon* attacker, CCharacterCommon* blocker, std::int32_t amount,
                      std::int32_t dr, bool expert)
{
    // Unlike a dodge, a block needs both characters, and nothing is logged when either is null.
    if (!attacker || !blocker)
        return;
    const char* prefix = nullptr;
    if (attacker->isPC())
        prefix = expert ? "$msg_npc_exp_blocks_pc" : "$msg_npc_blocks_pc";
    else if (blocker->isPC())
        prefix = expert ? "$msg_pc_exp_blocks_npc" : "$msg_pc_blocks_npc";
    else
        prefix = "$msg_npc_blocks_npc";
    String text = replaceMessageTags(pickMessage(prefix).c_str(), attacker, blocker);
    replaceNumber(text, "<amount>", amount);
    replaceNumber(text, "<DR>", dr);
    writeLine(text);
    DamageLineInfo line;
    appendText(line, phrase("phrase_DamageLine_blocked"));
    // An expert block shows the phrase alone. The figures are still put into the log text above
    // wherever its message has the tags.
    if (!expert)
        setNumbers(line, amount, dr, false);
    showLine(blocker, line);
}
