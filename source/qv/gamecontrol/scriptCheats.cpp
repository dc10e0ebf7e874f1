// The debugging switches, the cheats, the per-character invincibility and
// never-hostile flags, the trap hooks and the reload of the last
// ammunition, as the in-game console and the game's scripts call them.
#include <algorithm>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitScript.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/scriptInterface.h"

namespace cheat_functions
{
using namespace GameScript;

/// The character with the id given as first argument (alive), else the
/// controlled one; null after "<origin> - couldn't find character.".
CCharacter* cheatTarget(std::int32_t argc, ScriptValueRef* argv, const char* origin)
{
    // Only a missing argument selects the controlled character. One that is given but empty reads
    // as id 0 and is looked up as such, and an id that matches nobody alive does not fall back
    // either.
    CCharacter* character = argc > 1 ? aliveChar(intArg(argc, argv, 1, -1)) : controlledChar();
    if (!character)
        CIO::warning("%s - couldn't find character.", origin);
    return character;
}

void refreshPartyHud(const CCharacter& character)
{
    // Characters outside the player's party cause no refresh, and neither does a missing window
    // manager.
    if (CWindowManager* windows = CWindowManager::get(); windows && character.isInPcParty())
        windows->updateInterface(false, true);
}

// Acts on the controlled character only and returns without a message when there is none. The
// stats are refreshed once, after the last skill is set.
void setAllSkills(std::int32_t value)
{
    CCharacter* character = controlledChar();
    if (!character)
        return;
    for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
        character->setSkillValue(skill, value);
    character->refreshStats();
}

void setAllStats(std::int32_t value)
{
    CCharacter* character = controlledChar();
    if (!character)
        return;
    // Writes the base value directly, so the refreshStats call after the loop is what lets the
    // character take the new bases into account.
    for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
        character->getStatEntry(stat)->base = value;
    character->refreshStats();
}

/// The switch argument; without one, on.
bool switchArg(std::int32_t argc, ScriptValueRef* argv)
{
    // cheatImmortal() switches on, while cheatImmortal(0) and cheatImmortal("") switch off.
    return argc > 1 ? readSwitch(textArg(argc, argv, 1)) : true;
}

// The setter comes in as a member pointer, so both flag functions share one lookup and one
// warning. The lookup is presentChar, not aliveChar, so a dead character that still has a unit can
// be flagged too.
void setFlagOf(std::int32_t argc, ScriptValueRef* argv, const char* origin, void (CCharacter::*set)(bool))
{
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d is not found.", origin, id);
        return;
    }
    (character->*set)(boolArg(argc, argv, 2, false));
}

bool firstCommandIsMove(const CCharacter& character)
{
    // getCmd(0) is reached only with a command in the queue.
    if (character.getCmdCount() == 0)
        return false;
    const unitCmd& first = character.getCmd(0);
    return first.getCategory() == unitCmd::CategoryMovement && first.getCode() == unitCmd::CodeMove;
}

// cheatHP([characterId])
ConsoleFunction(cheatHP, void, 1, 2, "")
{
    CCharacter* character = cheatTarget(argc, argv, "ccheatHP");
    if (!character)
        return;
    // The hit points are set before the refresh because refreshHitPointViews reads them back from
    // the character for the combat queue.
    character->setHP(character->getMaxHP());
    refreshHitPointViews(*character);
}

// cheatAP([characterId])
ConsoleFunction(cheatAP, void, 1, 2, "")
{
    CCharacter* character = cheatTarget(argc, argv, "ccheatAP");
    if (!character)
        return;
    character->setAP(character->getMaxAP());
    refreshPartyHud(*character);
}

// Takes no switch, unlike the immortality cheats below: it sets the flag, and calling it again
// does not clear it.
ConsoleFunction(cheatFlash, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->mFreeActionPoints = true;
}

// cheatImmortal([switch])
ConsoleFunction(cheatImmortal, void, 1, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->mCheatImmortal = switchArg(argc, argv);
}

// cheatAllImmortal([switch])
ConsoleFunction(cheatAllImmortal, void, 1, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->mCheatAllImmortal = switchArg(argc, argv);
}

ConsoleFunction(cheatSkills, void, 1, 1, "")
{
    setAllSkills(10);
}

// Sets every skill to 1; the values from before cheatSkills are not remembered or restored.
ConsoleFunction(cheatUnskills, void, 1, 1, "")
{
    setAllSkills(1);
}

ConsoleFunction(cheatStats, void, 1, 1, "")
{
    setAllStats(10);
}

ConsoleFunction(cheatUnstats, void, 1, 1, "")
{
    setAllStats(4);
}

// An enemy is a fighter whose own enemy list names the player character's id, 1. The test relies
// on forEachFighter rebuilding that list just before each visit. Characters that are not in combat
// are never visited, so outside combat the call has no effect.
ConsoleFunction(cheatKillEnemies, void, 1, 1, "")
{
    forEachFighter(
        [](CCharacter& character)
        {
            const std::vector<EnemyEntry>& enemies = character.mEnemyList;
            if (std::none_of(enemies.begin(), enemies.end(),
                             [](const EnemyEntry& enemy) { return enemy.charId == PlayerCharacterId; }))
                return;
            // Hit points go to 0 before onDeath runs, the same order as in trapDeath.
            character.setHP(0);
            // Reported as a death by bleeding: nobody struck the blow.
            HitData hit;
            hit.reportWithoutAttacker = true;
            character.onDeath(hit, true, String());
        });
}

// disableAI(switch)
ConsoleFunction(disableAI, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->aiDisabled = readSwitch(textArg(argc, argv, 1));
}

// disableCivilAI(switch)
ConsoleFunction(disableCivilAI, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->civilAiDisabled = readSwitch(textArg(argc, argv, 1));
}

// setCharacterInvincible(characterId, on)
ConsoleFunction(setCharacterInvincible, void, 3, 3, "")
{
    setFlagOf(argc, argv, "csetCharacterInvincible", &CCharacter::setInvincible);
}

// setCharacterNeverHostile(characterId, on)
ConsoleFunction(setCharacterNeverHostile, void, 3, 3, "")
{
    setFlagOf(argc, argv, "csetCharacterNeverHostile", &CCharacter::setNeverHostile);
}

// trapOnHit(damage)
ConsoleFunction(trapOnHit, void, 2, 2, "")
{
    CCharacter* character = controlledChar();
    if (!character)
    {
        CIO::warning("%s - can't find a PC.", "ctrapOnHit");
        return;
    }
    HitData hit;
    hit.damage = intArg(argc, argv, 1, 0);
    character->onHit(hit, true);
    // The death is handled here, with the same hit data, only when the hit left the character
    // dead; trapOnHit(5) on a character that survives ends after onHit.
    if (character->isDead())
        character->onDeath(hit, true, String());
}

// trapDeath([deathAnimation])
ConsoleFunction(trapDeath, void, 1, 2, "")
{
    CCharacter* character = controlledChar();
    if (!character)
    {
        CIO::warning("%s - can't find a PC.", "ctrapDeath");
        return;
    }
    // The requested animation is used only when the character has a client unit; otherwise the
    // name stays empty.
    const String animation(argc > 1 && character->getClientUnit(false) ? textArg(argc, argv, 1) : "");
    // Clears the whole queue, but only when a move is at its head. With another command first, the
    // queue is left as it is.
    if (firstCommandIsMove(*character))
        character->clearCmds();
    character->setHP(0);
    HitData hit;
    character->onDeath(hit, true, animation);
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(false, false);
}

// Reloads the active weapon, preferring the ammunition used last. The checks run from slot to
// magazine to action points, and points are spent only once a reload has succeeded, so each early
// return leaves the character's points untouched.
ConsoleFunction(reloadLastAmmo, void, 1, 1, "")
{
    CCharacter* character = controlledChar();
    const CGC* controller = CGC::get();
    if (!character || !controller)
    {
        CIO::warning("%s - can't find a PC.", "creloadLastAmmo");
        return;
    }
    const std::int32_t slot = character->getActiveWeaponSlot();
    // A negative slot has to be refused before the cast to size_t, which would turn it into a huge
    // index. The equipment list is tested as well because it may hold fewer than EquipSlotCount
    // entries.
    if (slot < 0 || slot >= EquipSlotCount || std::size_t(slot) >= character->getEquipment().size())
        return;
    const CInvItem& weapon = character->getEquipment()[std::size_t(slot)];
    const InvItemInfo* record = weapon.getInfo(false);
    // A full magazine ends the call silently: 30 rounds in a weapon with a capacity of 30 costs
    // nothing.
    if (!record || weapon.properties[CInvItem::PropAmmoCount] >= record->magazineCapacity)
        return;
    const std::int32_t cost = weapon.getReloadApCost();
    // Reloading is free outside combat and during the placement phase of a combat.
    const bool costsApply = controller->mInCombat && !controller->mCombatPlacement;
    // A cost equal to the remaining points passes: 3 points are enough for a cost of 3, but 2
    // bring up the message.
    if (costsApply && cost > character->getAP())
    {
        combatKit::showMessage("msg_no_ap");
        return;
    }
    bool reloaded = false;
    const CInvItem remembered = character->getLastAmmo();
    if (remembered.isSet())
    {
        const ItemList* list = character->getInventoryConst();
        const CInvItem* stack = nullptr;
        // Stops at the first stack that matches the remembered item; later stacks of the same item
        // are not tried.
        for (std::size_t i = 0; list && i < list->size() && !stack; ++i)
            if ((*list)[i].sameItem(remembered))
                stack = &(*list)[i];
        // With ammunition remembered but none of it left, the call ends here. The automatic choice
        // below is only for a weapon user with nothing remembered.
        if (!stack || stack->count < 1)
            return;
        reloaded = character->reloadWeapon(*stack, slot, true) > 0;
    }
    else
        reloaded = character->reloadWeaponAuto();
    if (!reloaded)
        return;
    // Uses the cost read before the reload, the same figure that was tested against the available
    // points.
    if (costsApply)
        character->spendAP(cost);
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
}
} // namespace cheat_functions
