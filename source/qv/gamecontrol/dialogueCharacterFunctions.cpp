// The dialogue commands that change characters: creating, killing and
// removing them, their hit and action points, skills, stats and stat
// damage, the start and end of a fight, tags, attitudes, combat schemes,
// and the controller's hidden attacks and known schematics.
#include <algorithm>
#include <cstdint>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "math/mathUtils.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/saturate.h"
#include "qv/units/rtsUnit.h"

namespace dialogue_character_functions
{
using namespace GameScript;

/// The character id argument at index; 1, the player character, when not given.
std::int32_t idArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    // The id is not checked here, so callers have to handle one that matches no character.
    return intArg(argc, argv, index, PlayerCharacterId);
}

// Returns -1 without a converter, so callers cover that case and an unknown name with the single
// test for a negative id.
std::int32_t statId(const char* name)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->statNameToStatID(name) : -1;
}

// Follows the same convention as statId: a negative result means the name can't be used as an
// index.
std::int32_t skillId(const char* name)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->skillNameToSkillID(name) : -1;
}

/// A death by a dialogue: no killer to report.
void dieOfDialogue(CCharacter& character, bool playAnimation)
{
    HitData hit;
    character.onDeath(hit, playAnimation, String());
}

/// The skill and character of a skill change; null after the warning that
/// names origin when the skill is unknown, the change is 0 or the character
/// is missing.
CCharacter* changeTarget(std::int32_t argc, ScriptValueRef* argv, std::int32_t kind, const char* origin,
                         std::int32_t& index, std::int32_t& change)
{
    const char* name = textArg(argc, argv, 1);
    // Kind 0 looks the name up among the skills, and any other kind among the stats. The out
    // parameters are written before the checks, so they mean something to the caller only when a
    // character is returned.
    index = kind == 0 ? skillId(name) : statId(name);
    change = intArg(argc, argv, 2, 0);
    CCharacter* character = anyChar(idArg(argc, argv, 3));
    // A change of 0 is refused together with the real failures, so a script that passes 0 gets the
    // warning and no refresh. Past this test the index is not negative, which the callers rely on
    // when they fetch the skill or stat entry.
    if (index < 0 || change == 0 || !character)
    {
        CIO::warning("%s - wrong parameters or missing character.", origin);
        return nullptr;
    }
    return character;
}
// The kind argument of changeTarget, which tells it whether the name is a skill or a stat.
constexpr std::int32_t SkillKind = 0;
constexpr std::int32_t StatKind = 1;

std::int32_t cureStatPrice(std::int32_t stat, const CCharacter& character)
{
    // The price of one penalty point comes from the script function getCureStatPrice, so pricing
    // is changed in script and not here. The script runs even when the stat has no penalty.
    const String statement = String::format("return getCureStatPrice(%d);", stat);
    const std::int32_t price = static_cast<std::int32_t>(Con::evaluateText(statement.c_str()).getInt());
    // The price grows with the damage: 50 per point and a penalty of 3 give 150, and an undamaged
    // stat costs 0. The product is formed in 64 bits so that a large price is capped instead of
    // overflowing.
    return saturateToInt32(std::int64_t(price) * character.getStatEntry(stat)->penalty);
}

// Erases at most one occurrence and leaves the list as it is when the value is absent. The order
// of the remaining entries is kept.
void removeFirst(std::vector<std::int32_t>& list, std::int32_t value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}

// ---- Creating and removing characters

// dlgCreateCharacter(name, dbId, newId, x, y, floor, direction)
ConsoleFunction(dlgCreateCharacter, void, 8, 8, "")
{
    // The argument counts given to ConsoleFunction include the command's own name in argv[0], so
    // 8, 8 means exactly seven arguments, read from index 1 on.
    CGC* controller = CGC::get();
    const String name = fieldName(textArg(argc, argv, 1));
    CCharacter* character =
        controller ? controller->createCharacter(name.c_str(), intArg(argc, argv, 2, 0),
                                                 intArg(argc, argv, 3, 0), intArg(argc, argv, 4, 0),
                                                 intArg(argc, argv, 5, 0), intArg(argc, argv, 6, 0))
                   : nullptr;
    // Reached both when there is no controller and when the controller could not create the
    // character.
    if (!character)
    {
        CIO::warning("%s - failed to create a character %s.", "cdlgCreateCharacter", name.c_str());
        return;
    }
    const float degrees = static_cast<float>(CConverterCommon::dirStrToDegrees(textArg(argc, argv, 7)));
    const RTSUnit* unit = character->getAnyUnit(true);
    // Without a unit there is no transform to turn from. The character still exists then, only its
    // direction is not applied.
    if (!unit)
        return;
    // The turn is relative to the way the unit already faces. Its local forward axis is taken into
    // world space by mulV, which rotates without translating, and is then turned by the given
    // degrees.
    Point3F forward(0.0f, 1.0f, 0.0f);
    unit->getTransform().mulV(forward);
    MathUtils::rotateAroundZ(forward, degrees);
    // rotateTo is given a point to face and not an angle, so the direction is added to the
    // position. An unrotated unit at (5, 5) turned by 180 degrees has forward (0, -1) and faces
    // the point (5, 4).
    const Point3F facing = unit->getPosition() + forward;
    character->rotateTo(facing.x, facing.y, 0);
}

// dlgKillCharacter(characterId)
ConsoleFunction(dlgKillCharacter, void, 2, 2, "")
{
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("dlgKillCharacter() - character %d not found or dead already.", id);
        return;
    }
    // The hit points go to 0 first, so that the character is already at zero when onDeath runs.
    character->setHP(0);
    dieOfDialogue(*character, false);
}

// dlgDeleteCharacter(characterId, [forgetId])
ConsoleFunction(dlgDeleteCharacter, void, 2, 3, "")
{
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or deleted already.", "cdlgDeleteCharacter", id);
        return;
    }
    // The optional second argument is false when left out, so forgetting the id has to be asked
    // for.
    character->removeFromMap(boolArg(argc, argv, 2, false));
}

// Clears away characters whose liveness is exactly Present, which leaves out the Alive ones. The
// player character is kept whatever its state.
ConsoleFunction(dlgDeleteDeadCharacters, void, 1, 1, "")
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    // The loop walks a copy of the list, so that a removal which changes the controller's own list
    // can't invalidate the iteration.
    const std::vector<CCharacterCommon*> listed = controller->mCharacters;
    for (CCharacterCommon* character : listed)
        if (character->getLiveness() == CCharacterCommon::Present && !character->isPC())
            character->removeFromMap(false);
}

// dlgKnockdownCharacter(characterId)
ConsoleFunction(dlgKnockdownCharacter, void, 2, 2, "")
{
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("dlgKnockdownCharacter() - character %d not found or dead.", id);
        return;
    }
    // The knockdown takes the ordinary hit path, as a hit of no damage that costs one turn, so
    // whatever onHit does for a hit applies here too.
    HitData hit;
    hit.damage = 0;
    hit.knockdownTurns = 1;
    character->onHit(hit, true);
}

// ---- Hit points and action points

// dlgSetCharacterHP(hitPoints, [characterId])
ConsoleFunction(dlgSetCharacterHP, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("dlgSetCharacterHP() - character %d not found or dead.", id);
        return;
    }
    // The value is handed on as given, without the clamping that dlgChangeCharacterHP does.
    // Whether it was fatal is asked of the character afterwards.
    character->setHP(intArg(argc, argv, 1, 0));
    if (character->isDead())
        dieOfDialogue(*character, true);
    // Comes after the death handling, so the refresh shows the final state whether the character
    // lived or died.
    refreshIfControlled(*character, false, true);
}

// dlgChangeCharacterHP(change, [characterId])
ConsoleFunction(dlgChangeCharacterHP, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgChangeCharacterHP", id);
        return;
    }
    // Added in 64 bits, because the script may pass a change that would overflow the sum in 32.
    const std::int64_t changed = std::int64_t(character->getHP()) + intArg(argc, argv, 1, 0);
    // The inner max keeps the upper bound from going below 0, since std::clamp is undefined when
    // its bounds are reversed. With 30 of 50 hit points, a change of 40 gives 50 and a change of
    // -40 gives 0, which leads to the death below.
    character->setHP(std::int32_t(std::clamp<std::int64_t>(changed, 0, std::max(0, character->getMaxHP()))));
    if (character->isDead())
        dieOfDialogue(*character, true);
    refreshHitPointViews(*character);
}

// dlgChangeMaxHP(change, [characterId])
ConsoleFunction(dlgChangeMaxHP, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgChangeMaxHP", id);
        return;
    }
    // The modifier changes first, because the current hit points are then fitted to the maximum
    // that results.
    character->setMaxHpMod(
        saturateToInt32(std::int64_t(character->getMaxHpMod()) + intArg(argc, argv, 1, 0)));
    // Lowering the maximum never kills: at least 1 hit point is left. With 50 hit points, a new
    // maximum of 40 leaves 40 and a new maximum of 0 leaves 1. Raising the maximum does not heal,
    // as the current value is kept.
    character->setHP(std::max(1, std::min(character->getHP(), character->getMaxHP())));
    refreshHitPointViews(*character);
}

// dlgChangeMaxAP(change, [characterId])
ConsoleFunction(dlgChangeMaxAP, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgChangeMaxAP", id);
        return;
    }
    // Works as dlgChangeMaxHP does for hit points: the modifier first, then the current points.
    character->setMaxApMod(
        saturateToInt32(std::int64_t(character->getMaxApMod()) + intArg(argc, argv, 1, 0)));
    // Current action points are cut to the new maximum but end at 1 or more, even for a character
    // that had 0 before the call.
    character->setAP(std::max(1, std::min(character->getAP(), character->getMaxAP())));
}

// dlgGetCharacterHP([characterId])
ConsoleFunction(dlgGetCharacterHP, std::int32_t, 1, 2, "")
{
    const std::int32_t id = idArg(argc, argv, 1);
    const CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("dlgGetCharacterHP() - character %d not found.", id);
        // The script gets 0 for a missing character as well, so only the warning tells this apart
        // from a character with no hit points.
        return 0;
    }
    return character->getHP();
}

// dlgGetMaxHP([characterId])
ConsoleFunction(dlgGetMaxHP, std::int32_t, 1, 2, "")
{
    const std::int32_t id = idArg(argc, argv, 1);
    const CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgGetMaxHP", id);
        return 0;
    }
    return character->getMaxHP();
}

// dlgGetPercentageHP([characterId])
ConsoleFunction(dlgGetPercentageHP, std::int32_t, 1, 2, "")
{
    const std::int32_t id = idArg(argc, argv, 1);
    const CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgGetPercentageHP", id);
        return 0;
    }
    // A negative potion bonus can leave no maximum to divide by.
    const std::int32_t maximum = character->getMaxHP();
    if (maximum <= 0)
        return 0;
    // Multiplied before dividing, and in 64 bits, to keep the precision without overflowing. The
    // division drops the fraction: 45 of 60 gives 75, while 1 of 300 gives 0 although the
    // character still has a hit point.
    return saturateToInt32(std::int64_t(character->getHP()) * 100 / maximum);
}

// dlgGetBestWeaponSkill([characterId]): the weapon skill (0 dagger .. 7
// throwing) the character is best in, the first of equals.
ConsoleFunction(dlgGetBestWeaponSkill, std::int32_t, 1, 2, "")
{
    const std::int32_t id = idArg(argc, argv, 1);
    const CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgGetBestWeaponSkill", id);
        return 0;
    }
    return character->getBestWeaponSkill();
}

// dlgGetMaxAP(characterId)
ConsoleFunction(dlgGetMaxAP, std::int32_t, 2, 2, "")
{
    // The character id is required here, unlike in the hit point getters, so there is no fallback
    // to the player.
    const std::int32_t id = intArg(argc, argv, 1, -1);
    const CCharacter* character = anyChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgGetMaxAP", id);
        return 0;
    }
    return character->getMaxAP();
}

// ---- Combat

// dlgStartCombat([initiatorId], [combatAutosave], [combatSettingsName])
ConsoleFunction(dlgStartCombat, void, 1, 4, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // Without arguments the player character is the initiator and the autosave is on.
    controller->startCombat(idArg(argc, argv, 1), boolArg(argc, argv, 2, true),
                            String(textArg(argc, argv, 3)));
    // The dialogue is closed only after the fight has been started, and also when this command was
    // not run from a dialogue, as long as a manager exists.
    if (CDialogueManager* dialogue = CDialogueManager::get())
        dialogue->FinishDialogue(false);
}

// Makes peace pair by pair before the fight is ended: for each fighter, each living enemy on its
// list loses its hostile standing, first with the fighter and then with the fighter's party.
ConsoleFunction(dlgStopCombat, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    CPartySystem* parties = CPartySystem::get();
    if (!controller)
        return;
    forEachFighter(
        [parties](CCharacter& character)
        {
            // The ids are copied out first, because setAttitude below may alter the enemy list
            // that would otherwise be under iteration.
            std::vector<std::int32_t> enemyIds;
            for (const EnemyEntry& enemy : character.mEnemyList)
                enemyIds.push_back(enemy.charId);
            for (const std::int32_t enemyId : enemyIds)
            {
                // An enemy that is dead or gone is only reported, and the loop goes on with the
                // rest.
                const CCharacter* enemy = aliveChar(enemyId);
                if (!enemy)
                {
                    CIO::warning("%s - char with ID %d is not found.", "cdlgStopCombat", enemyId);
                    continue;
                }
                // Attitude is reset only towards enemies taking part in the fight.
                if (enemy->isInCombat())
                    character.setAttitude(enemyId, 0);
                // The party steps need both a party to act on and the party system. Without
                // either, the personal attitude is all that changes.
                if (!character.hasParty() || !parties)
                    continue;
                const std::int32_t party = character.getPartyID();
                // Hostility is held at two levels: towards a single character, removed here, and
                // towards that character's whole party, removed by the call after it.
                if (parties->isEnemyToParty(enemyId, party))
                    parties->removeEnemyFromParty(enemyId, party);
                parties->removeEnemyParty(enemy->getPartyID(), party);
            }
        });
    // Comes last, since the loop above asks isInCombat and needs the fight to be still running.
    controller->endCombat();
}

// ---- Skill points, skills and stats

// dlgAddSkillPoints(points)
ConsoleFunction(dlgAddSkillPoints, void, 2, 2, "")
{
    CCharacter* pc = playerChar();
    const CPartySystem* parties = CPartySystem::get();
    const std::int32_t points = intArg(argc, argv, 1, 0);
    // Points can only be given: zero and negative amounts are ignored without a warning.
    if (!pc || !parties || points <= 0)
        return;
    const std::vector<CCharacterCommon*> members =
        parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Alive, false);
    // Guards the division below, which would otherwise divide by zero.
    if (members.empty())
        return;
    const std::int32_t count = static_cast<std::int32_t>(members.size());
    // An even split in whole points. 10 points for 3 members give a share of 3 and leave 1 over.
    const std::int32_t share = points / count;
    // The player is skipped here and paid once after the loop, where the remainder is added.
    for (CCharacterCommon* member : members)
        if (member != pc)
            if (auto* character = dynamic_cast<CCharacter*>(member))
                character->applyIntBonusToSp(share);
    // The player receives the share and the remainder, so nothing is lost to rounding: 3 + 1 = 4
    // in the example of 10 points for 3. With fewer points than members the share is 0 and the
    // player gets them all.
    pc->applyIntBonusToSp(share + points % count);
}

// dlgChangeSkill(skillName, change, [characterId])
ConsoleFunction(dlgChangeSkill, void, 3, 4, "")
{
    std::int32_t skill = -1;
    std::int32_t change = 0;
    CCharacter* character = changeTarget(argc, argv, SkillKind, "cdlgChangeSkill", skill, change);
    if (!character)
        return;
    // The sum saturates at the 32-bit limits instead of wrapping round, so a huge change can't
    // flip the sign of the skill.
    character->setSkillValue(skill, saturateToInt32(std::int64_t(character->getSkill(skill)) + change));
    character->refreshStats();
}

// dlgChangeTraining(skillName, change, [characterId])
ConsoleFunction(dlgChangeTraining, void, 3, 4, "")
{
    std::int32_t skill = -1;
    std::int32_t change = 0;
    CCharacter* character = changeTarget(argc, argv, SkillKind, "cdlgChangeTraining", skill, change);
    if (!character)
        return;
    // A reference to the character's own entry, so the assignment below changes the character
    // directly. This alters the training and not the skill value that dlgChangeSkill sets.
    SkillEntry& entry = *character->getSkillEntry(skill);
    entry.training = saturateToInt32(std::int64_t(entry.training) + change);
}

// dlgChangeStat(statName, change, [characterId])
ConsoleFunction(dlgChangeStat, void, 3, 4, "")
{
    std::int32_t stat = -1;
    std::int32_t change = 0;
    CCharacter* character = changeTarget(argc, argv, StatKind, "cdlgChangeStat", stat, change);
    if (!character)
        return;
    StatEntry& entry = *character->getStatEntry(stat);
    // Changes the base value and leaves the penalty alone, so stat damage stays until it is cured.
    entry.base = saturateToInt32(std::int64_t(entry.base) + change);
    // Needed because the entry was written directly, behind the character's back; refreshStats
    // lets it take the new base into account.
    character->refreshStats();
}

// dlgCureStat(statName or all, [characterId])
ConsoleFunction(dlgCureStat, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgCureStat", id);
        return;
    }
    const char* name = textArg(argc, argv, 1);
    // The word is compared without regard to case and before the stat lookup, so "All" cures every
    // stat too.
    if (strcasecmp(name, "all") == 0)
        for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
            character->getStatEntry(stat)->penalty = 0;
    else
    {
        const std::int32_t stat = statId(name);
        if (stat < 0)
        {
            CIO::warning("%s - unknown stat: %s", "cdlgCureStat", name);
            // Returns before the refresh, as nothing has changed.
            return;
        }
        character->getStatEntry(stat)->penalty = 0;
    }
    // One refresh after all penalties are cleared is enough for both branches. The views follow
    // it, so that they show the refreshed stats.
    character->refreshStats();
    refreshIfControlled(*character, true, true);
}

// dlgGetCureStatPrice(statName or all, [characterId])
ConsoleFunction(dlgGetCureStatPrice, std::int32_t, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    const CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgGetCureStatPrice", id);
        return 0;
    }
    const char* name = textArg(argc, argv, 1);
    if (strcasecmp(name, "all") == 0)
    {
        // Summed in 64 bits and capped once at the end, as several prices that each fit in 32 bits
        // may not fit together.
        std::int64_t sum = 0;
        for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
            sum += cureStatPrice(stat, *character);
        return saturateToInt32(sum);
    }
    const std::int32_t stat = statId(name);
    if (stat < 0)
    {
        CIO::warning("%s - unknown stat: \"%s\"", "cdlgGetCureStatPrice", name);
        return 0;
    }
    return cureStatPrice(stat, *character);
}

// dlgIsStatDamaged(statName, [characterId])
ConsoleFunction(dlgIsStatDamaged, bool, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    const CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgIsStatDamaged", id);
        return false;
    }
    const char* name = textArg(argc, argv, 1);
    const std::int32_t stat = statId(name);
    if (stat < 0)
    {
        CIO::warning("%s - unknown stat: \"%s\"", "cdlgIsStatDamaged", name);
        return false;
    }
    // Looks at the penalty alone, so a stat with a low base but no penalty does not count as
    // damaged.
    return character->getStatEntry(stat)->penalty != 0;
}

// dlgAddStatPenalty(statName, amount, [characterId])
ConsoleFunction(dlgAddStatPenalty, void, 3, 4, "")
{
    const std::int32_t id = idArg(argc, argv, 3);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgAddStatPenalty", id);
        return;
    }
    const char* name = textArg(argc, argv, 1);
    const std::int32_t stat = statId(name);
    if (stat < 0)
    {
        CIO::warning("%s - unknown stat: %s", "cdlgAddStatPenalty", name);
        return;
    }
    StatEntry& entry = *character->getStatEntry(stat);
    // One call adds between 0 and the larger of 10 and the base. With a base of 6 an amount of 15
    // becomes 10, and with a base of 14 an amount of 20 becomes 14. A negative amount becomes 0,
    // so this command can't be used to cure.
    const std::int32_t penalty = std::clamp(intArg(argc, argv, 2, 0), 0, std::max(10, entry.base));
    // The limit above holds for each call and not for the total, so repeated calls keep adding up.
    entry.penalty = saturateToInt32(std::int64_t(entry.penalty) + penalty);
    character->refreshStats();
}

// ---- Tags, attitude, combat scheme

// dlgSetCharacterTags(tags, [characterId])
ConsoleFunction(dlgSetCharacterTags, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgSetCharacterTags", id);
        return;
    }
    std::vector<String> tags;
    // Pieces are trimmed and blank ones dropped, so "guard, , elite" gives the two tags "guard"
    // and "elite".
    for (const String& piece : CIO::splitString(textArg(argc, argv, 1), ","))
    {
        const String trimmed = piece.trim();
        if (!trimmed.isEmpty())
            tags.push_back(trimmed);
    }
    character->setCharTags(tags);
}

// dlgSetAttitude(characterId, otherId, attitude)
ConsoleFunction(dlgSetAttitude, void, 4, 4, "")
{
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgSetAttitude", id);
        return;
    }
    // Sets one direction only: how the first character regards the second. A mutual change takes a
    // second call with the ids swapped.
    character->setAttitude(intArg(argc, argv, 2, -1), intArg(argc, argv, 3, 0));
}

// assignCombatScheme(schemeName, [characterId])
ConsoleFunction(assignCombatScheme, void, 2, 3, "")
{
    // Falls back to the id from playerCharId instead of the constant that idArg uses.
    const std::int32_t id = intArg(argc, argv, 2, playerCharId());
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cassignCombatScheme", id);
        return;
    }
    const char* scheme = textArg(argc, argv, 1);
    const CGC* controller = CGC::get();
    // The scheme is looked up before it is assigned, so a misspelt name never reaches the
    // character.
    if (controller && controller->getCombatProfile(String(scheme), true))
        character->setCombatProfile(scheme);
    else
    {
        CIO::warning("%s - combat scheme not found.", "cassignCombatScheme");
        // An unknown scheme does not leave the old one in place: the character is put on
        // "default".
        character->setCombatProfile("default");
    }
}

// ---- The controller's hidden attacks and known schematics

// dlgHideAttack(attackIndex)
ConsoleFunction(dlgHideAttack, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    const std::int32_t index = intArg(argc, argv, 1, -1);
    // An index without attack data is ignored silently and never enters the list.
    if (!controller || !controller->getAttackData(index))
        return;
    std::vector<std::int32_t>& hidden = controller->mHiddenAttacks;
    // Each index is added once at most, so the single removal in dlgUnhideAttack is enough to undo
    // it.
    if (std::find(hidden.begin(), hidden.end(), index) == hidden.end())
        hidden.push_back(index);
}

// dlgUnhideAttack(attackIndex)
ConsoleFunction(dlgUnhideAttack, void, 2, 2, "")
{
    // Unhiding an attack that is not hidden does nothing.
    if (CGC* controller = CGC::get())
        removeFirst(controller->mHiddenAttacks, intArg(argc, argv, 1, -1));
}

// dlgAddSchematics(schematicId)
ConsoleFunction(dlgAddSchematics, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->addKnownSchematic(intArg(argc, argv, 1, -1));
}

// dlgDelSchematics(schematicId)
ConsoleFunction(dlgDelSchematics, void, 2, 2, "")
{
    // Forgetting a schematic that is not in the known list changes nothing.
    if (CGC* controller = CGC::get())
        removeFirst(controller->mKnownSchematics, intArg(argc, argv, 1, -1));
}
} // namespace dialogue_character_functions
