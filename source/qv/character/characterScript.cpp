// The character's script-facing services: stats and skills written into the
// character sheet's script object, the debug dump, the wait command and the
// script functions that force combat outcomes for tests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/gameScriptContract.h"
#include "qv/gameSystems.h"

namespace
{
// Falls back to an empty string when no converter exists, because callers hand the result straight
// to a %s format.
const char* statName(std::int32_t index)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->statIDToStatName(index) : "";
}

const char* skillName(std::int32_t index)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->skillIDToSkillName(index) : "";
}

/// The character a debug command names: alive or still lying on the map.
CCharacter* debugTarget(const char* idText, const char* command)
{
    // Text that does not start with a number parses as 0, so the lookup then runs for character 0
    // instead of being refused here.
    const auto id = static_cast<std::int32_t>(std::strtol(idText, nullptr, 10));
    CCharacter* character = findCharacter(id, CCharacterCommon::Present);
    if (!character)
        CIO::warning("%s() - couldn't find character %d.", command, id);
    return character;
}

// Reads a script argument as a yes or no: "true" in any letter case counts, as does any text that
// parses to a non-zero number. So "TRUE", "1" and "0.5" give true, while "0", "false", "yes" and
// empty text give false.
bool flagFromText(const char* text)
{
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}
} // namespace

// Writes each value by running a small script assignment, so the prefix lets several characters
// share one object without overwriting each other's fields. Callers must pass a prefix that forms
// a valid field name together with what follows it.
void CCharacter::exportToScriptObjectAs(const char* prefix) const
{
    // The controller's script-variable holder is the object "$scriptVarName"
    // names; without the name there is nothing to write into.
    const char* object = Con::getVariableText("$scriptVarName");
    if (!object || !*object)
        return;
    for (std::int32_t i = 0; i < StatCount; ++i)
    {
        // Each stat is stored twice, once under its name and once by index, so scripts can use
        // either form. With object "sheet", prefix "x" and stat 2 at 7, the second call runs
        // "sheet.xstats[2] = 7;". The two must be changed together or they drift apart.
        Con::evaluateFormatted("%s.%s%s = %d;", object, prefix, statName(i), mStats[i].current);
        Con::evaluateFormatted("%s.%sstats[%d] = %d;", object, prefix, i, mStats[i].current);
    }
    for (std::int32_t i = 0; i < SkillCount; ++i)
    {
        Con::evaluateFormatted("%s.%s%s = %d;", object, prefix, skillName(i), mSkills[i].level);
        Con::evaluateFormatted("%s.%sskills[%d] = %d;", object, prefix, i, mSkills[i].level);
    }
    Con::evaluateFormatted("%s.%sgender = %d;", object, prefix, isMale() ? 1 : 0);
}

void CCharacter::dump() const
{
    CIO::test("%s", " --- Character dump begin ---");
    // Fixed headings go through "%s" as an argument, whereas lines like this one carry their own
    // format string.
    CIO::test("Name: %s", mName);
    CIO::test("Gender: %s", isMale() ? "male" : "female");
    CIO::test("%s", "Stats:");
    for (std::int32_t i = 0; i < StatCount; ++i)
        CIO::test("%s = %d", statName(i), mStats[i].current);
    CIO::test("%s", "Skills:");
    for (std::int32_t i = 0; i < SkillCount; ++i)
        CIO::test("%s = %d", skillName(i), mSkills[i].level);
    CIO::test("%s", "Body settings:");
    // One buffer serves three lists in turn: each is gathered into a single output line, then the
    // buffer is cleared before the next, or the earlier entries would be printed again.
    std::string line;
    for (std::int32_t setting : mBodySettings)
    {
        line += ' ';
        line += std::to_string(setting);
    }
    CIO::test("%s", line.c_str());
    CIO::test("%s", "Equipped items:");
    line.clear();
    for (const CInvItem& item : mEquipment.mItems)
    {
        CharacterItemFacts facts;
        // Two ids mark an empty slot, EmptyId and 0. Both print a placeholder, so the position of
        // an entry in the line still tells its slot.
        if (item.id == CInvItem::EmptyId || item.id == 0)
            line += "<empty> ";
        else
        {
            CharacterData::itemFacts(item, facts);
            line += std::string(facts.name) + "(" + std::to_string(item.id) + ") ";
        }
    }
    CIO::test("%s", line.c_str());
    // Skipped for party members other than the player character: mIsPC lets the player through,
    // and the second test lets through everyone outside the party.
    if (mIsPC || !isInPcParty())
    {
        CIO::test("%s", "Inventory items:");
        line.clear();
        for (const CInvItem& item : mInventory.mItems)
        {
            CharacterItemFacts facts;
            CharacterData::itemFacts(item, facts);
            line += std::string(facts.name) + "(" + std::to_string(item.id) + ", " + std::to_string(item.count) + ") ";
        }
        CIO::test("%s", line.c_str());
    }
    CIO::test("%s", " ---  Character dump end  ---");
}

// Both the button state and the wait itself depend on this answer. It needs a running combat with
// an idle controller, this character's own turn, membership in the player's party, no wait or
// action yet this turn, and somebody alive still to act.
bool CCharacter::isWaitAllowed() const
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mInCombat || controller->mBusy)
        return false;
    const CombatTurn& turn = controller->mCombatTurn;
    if (!turn.isTurnOf(mId))
        return false;
    const std::vector<InitiativeEntry>& order = turn.mInitiativeOrder;
    const auto position = turn.mActiveIndex;
    if (!isInPcParty() || mCombatState.waitedThisTurn || mCombatState.actedThisTurn)
        return false;
    // The search starts after the active entry. With four entries and active index 2, only index 3
    // is examined; at index 3 the range is empty and the answer is false, so the last character
    // cannot wait. Dead entries further down do not count.
    return std::any_of(order.begin() + position + 1, order.end(),
                       [](const InitiativeEntry& entry)
                       { return findCharacter(entry.charId, Alive) != nullptr; });
}

void CCharacter::waitTurn()
{
    // A wait that is not allowed would pass the turn on outside combat or
    // past the last character, opening a combat turn nobody asked for.
    CGC* controller = CGC::get();
    if (!controller || !isWaitAllowed())
        return;
    // The order of these steps matters. Moving the active entry to the end pulls the later ones
    // forward: if index 1 moves, the former index 2 now stands at 1. Stepping the active index
    // back to 0 lets the advance below reach that character instead of skipping it.
    controller->mCombatTurn.moveInitiativeToEnd(mId);
    --controller->mCombatTurn.mActiveIndex;
    if (!controller->nextCombatChar(false))
        controller->restartCombatTurn();
    // Set only once the turn has been passed on; isWaitAllowed() reads it and refuses a second
    // wait in the same turn.
    mCombatState.waitedThisTurn = true;
    // The first element is the script function's name and the second its argument, so the count of
    // 2 covers both.
    const char* buttons[] = {GameScript::name(GameScript::UpdateButtons), "1"};
    (void)Con::executeFunctionTexts(2, buttons);
}

// The argument counts of a console function include its own name, so 1, 1 means that it takes no
// arguments.
ConsoleFunction(reportHitpoints, void, 1, 1, "")
{
    if (const CGC* controller = CGC::get())
        for (CCharacter* character : gameCharacters(*controller))
            if (character && character->isAlive())
                character->say(String::format("I have %d HPs", character->getHP()).c_str());
}

ConsoleFunction(reportCombatStatus, void, 1, 1, "")
{
    if (const CGC* controller = CGC::get())
        for (CCharacter* character : gameCharacters(*controller))
            if (character && character->isAlive())
                character->say(
                    String::format("In combat: %s", character->getCombatState().inCombat ? "Yes" : "No")
                        .c_str());
}

// The value reaches the script formula as $pri_victim::designerPriority whenever another character
// weighs this one as a target, so it affects all who fight this character.
ConsoleFunction(setCombatTargetPriority, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetCombatTargetPriority"))
        character->mCombatTargetPriority = static_cast<std::int32_t>(argv[2].getInt());
}

// Unlike setCombatTargetPriority, this is one-sided: the first id is the character that chooses,
// the second the target it weighs.
ConsoleFunction(setCombatPerTargetPriority, void, 4, 4, "")
{
    CCharacter* character = debugTarget(argv[1].getText(), "csetCombatPerTargetPriority");
    if (!character)
        return;
    const auto target = static_cast<std::int32_t>(argv[2].getInt());
    const auto priority = static_cast<std::int32_t>(argv[3].getInt());
    // An existing entry is overwritten, keeping one per target. combatSetEnemyPriorities() stops
    // at the first match, so a second entry appended for the same target would have no effect.
    for (auto& entry : character->mPerTargetPriorities)
        if (entry.first == target)
        {
            entry.second = priority;
            return;
        }
    character->mPerTargetPriorities.emplace_back(target, priority);
}

// Appends instead of replacing, so calling it with 5 and then 12 leaves both values queued in that
// order. The other setNext functions below queue in the same way.
ConsoleFunction(setNextRoll, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextRoll"))
        character->mNextRoll.push_back(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleFunction(setNextDamage, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextDamage"))
        character->mNextDamage.push_back(static_cast<std::int32_t>(argv[2].getInt()));
}

// Takes a flag and not a number of successes: an argument of 3 queues a single true.
ConsoleFunction(setNextCritical, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextCritical"))
        character->mNextCritical.push_back(flagFromText(argv[2].getText()));
}

ConsoleFunction(setNextOpportunity, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextOpportunity"))
        character->mNextOpportunity.push_back(flagFromText(argv[2].getText()));
}

ConsoleFunction(setNextWeaponPassiveEffect, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextWeaponPassiveEffect"))
        character->mNextWeaponPassive.push_back(flagFromText(argv[2].getText()));
}

ConsoleFunction(setNextDefensiveEffect, void, 3, 3, "")
{
    if (CCharacter* character = debugTarget(argv[1].getText(), "csetNextDefensiveEffect"))
        character->mNextDefensive.push_back(flagFromText(argv[2].getText()));
}

// Looks the character up directly instead of through debugTarget(), so an unknown or dead id gives
// false without a warning.
ConsoleFunction(charIsControllable, bool, 2, 2, "")
{
    const auto id = static_cast<std::int32_t>(std::strtol(argv[1].getText(), nullptr, 10));
    const CCharacter* character = findCharacter(id, CCharacterCommon::Alive);
    return character && character->isInPcParty();
}

ConsoleFunction(isWaitCmdAllowed, bool, 1, 1, "")
{
    // With no controller there is no controlled character either, and the answer is false.
    const CGC* controller = CGC::get();
    const CCharacter* character = controller ? findCharacter(controller->mControlledCharId, CCharacterCommon::Removed)
                                             : nullptr;
    return character && character->isWaitAllowed();
}

ConsoleFunction(apmsWaitCmd, void, 1, 1, "")
{
    const CGC* controller = CGC::get();
    // No permission check is needed here: waitTurn() asks isWaitAllowed() itself and does nothing
    // when refused.
    if (CCharacter* character = controller ? findCharacter(controller->mControlledCharId, CCharacterCommon::Alive)
                                           : nullptr)
        character->waitTurn();
}
