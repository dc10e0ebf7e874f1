// Parties: membership, enemies, the destroyed callback and the save record.
#include "qv/partySystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/stream/stream.h"
#include "core/strings/stringTable.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/fixedName.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowManager.h"

namespace
{
// Keeps a list of party records in fixed-size arrays and ties them to the live characters, which
// are stored only as ids and looked up again through the game controller whenever they are needed.
// Membership is held twice, in the record's member list and in the character's own party id, and
// joining and leaving update both. A join goes through the leave path first, so combat queue,
// interface and script callbacks see a departure before an arrival. Enemy lists are one-way and
// can pull members into a running combat. Pointers to records point into the shared list, so code
// that raises a callback must find its record again afterwards. The script functions at the end
// turn party names into ids and hand over to the same methods.
CCharacterCommon* partyCharacter(std::int32_t id, std::int32_t minLiveness)
{
    const CGC* controller = CGC::get();
    return controller ? controller->getCharacter(id, minLiveness) : nullptr;
}

// Cuts the searched name to the stored size before comparing, so an over-long name still finds the
// party created with it. The consequence is that two names which agree in their first 31
// characters, ignoring case, mean the same party.
bool partyNameMatches(const char (&stored)[CPartySystem::NameSize], const char* name)
{
    char cut[CPartySystem::NameSize];
    fixedName::copyName(cut, name);
    return strcasecmp(stored, cut) == 0;
}

/// Removes entry index of a fixed array, moving the later ones up.
template <class T, std::size_t N>
void partyRemoveAt(T (&entries)[N], std::int32_t& count, std::int32_t index)
{
    // The order of the remaining entries is kept. With count 4 and index 1, entries 2 and 3 move
    // to 1 and 2 and count becomes 3; slot 3 keeps its old value, which is why readers must stop
    // at count. The index must already lie below count.
    for (std::int32_t i = index; i + 1 < count; ++i)
        entries[i] = entries[i + 1];
    --count;
}

// Returns the position in the member array, not an id, and -1 when the character is not listed.
// The position is valid only until the next removal, which shifts later entries.
std::int32_t partyFindMember(const CPartySystem::partyRecord& party, std::int32_t charId)
{
    for (std::int32_t i = 0; i < party.memberCount; ++i)
        if (party.members[i].charId == charId)
            return i;
    return -1;
}

bool partyListsEnemy(const CPartySystem::partyRecord& party, std::int32_t charId)
{
    for (std::int32_t i = 0; i < party.enemyCount; ++i)
        if (party.enemies[i].charId == charId)
            return true;
    return false;
}

// Looks in one direction only: the other party may not list this one in return.
bool partyListsEnemyParty(const CPartySystem::partyRecord& party, std::int32_t partyId)
{
    for (std::int32_t i = 0; i < party.enemyPartyCount; ++i)
        if (party.enemyParties[i] == partyId)
            return true;
    return false;
}
} // namespace

// Creation is idempotent by name: a second call with a known name returns the first id, and the
// behaviour passed the second time is ignored.
std::int32_t CPartySystem::addParty(const char* name, std::int32_t behaviour)
{
    if (behaviour != 0 && behaviour != 1)
    {
        CIO::warning("CPartySystem::addParty() - unknown behaviour: %d", behaviour);
        return -1;
    }
    // The name lookup keeps names unique, which the script functions depend on because they
    // address parties by name alone.
    const std::int32_t existing = getPartyIDByName(name);
    if (existing != -1)
        return existing;
    partyRecord party;
    fixedName::copyName(party.name, name);
    // Ids count up from the shared counter, starting at 0, and are not taken from the list
    // position. Removing parties therefore does not renumber the others. push_back may move the
    // storage, so record pointers obtained earlier are invalid after this call.
    party.id = mNextId++;
    party.behaviour = behaviour;
    mParties.push_back(party);
    return party.id;
}

// Works in three stages: check everything that can refuse the join, take the character out of its
// old party, then enter it in the new one and tell the interface and scripts. Role and room are
// checked before anything changes.
void CPartySystem::addMemberToParty(std::int32_t charId, std::int32_t partyId, std::int32_t role)
{
    if (role != Fighter && role != Master)
    {
        CIO::warning("CPartySystem::addMemberToParty() - unknown role: %d", role);
        return;
    }
    partyRecord* party = findParty(partyId);
    CCharacterCommon* character = partyCharacter(charId, CCharacterCommon::Alive);
    if (!party)
    {
        CIO::warning("CPartySystem::addMemberToParty() - party doesn't exist (%d).", partyId);
        // With both party and character missing, control goes on to the next check so that both
        // warnings are printed. Either way the function has returned before party is dereferenced.
        if (character)
            return;
    }
    if (!character)
    {
        CIO::warning("CPartySystem::addMemberToParty() - character doesn't exist or dead (%d).", charId);
        return;
    }
    // Joining a party twice adds no second entry and raises no callback, and the role passed is
    // ignored. The member list is taken as the truth here, and a differing party id on the
    // character is corrected to match it.
    if (partyFindMember(*party, charId) != -1)
    {
        if (character->getPartyID() != partyId)
        {
            CIO::warning("%s - char belongs to a party, but his partyID is incorrect!",
                         "CPartySystem::addMemberToParty");
            character->setPartyID(partyId);
        }
        return;
    }
    // The room is checked before the character leaves its old party, so a
    // full party never leaves it without one.
    if (party->memberCount >= MaxMembers)
    {
        CIO::warning("CPartySystem::addMemberToParty() - too many characters in this party (%s), sorry.",
                     party->name);
        return;
    }
    // For a character without a party this returns at once. Otherwise it runs the full departure,
    // including onLeaveParty, before the new membership exists.
    removeMemberFromParty(charId);
    // Leaving raised a script callback, which may have changed the list.
    party = findParty(partyId);
    // All three conditions were tested above, but script has run since. Without the second test a
    // list filled in the meantime would be written past its end, or the character entered twice.
    if (!party || party->memberCount >= MaxMembers || partyFindMember(*party, charId) != -1)
        return;
    party->members[party->memberCount++] = {charId, role};
    character->setPartyID(partyId);
    // The name is copied out of the record because the calls below may change the party list, and
    // the record's storage with it, before onJoinParty needs the name.
    const String partyName(party->name);

    if (character->isPC())
    {
        // When the player character joins, the other present members are refreshed; any other
        // character joining refreshes only itself.
        for (CCharacterCommon* member : getPartyMembers(partyId, CCharacterCommon::Present, false))
            if (member != character)
                member->refreshUnit();
    }
    else
        character->refreshUnit();
    if (character->isInPcParty())
    {
        character->refreshFollowCmds();
        if (CWindowManager* windows = CWindowManager::get())
        {
            // Without a play screen (a headless run) there is no queue strip.
            if (getPlayGui())
                windows->combatQueueUpdateAll();
            windows->updateInterface(false, false);
        }
    }
    // Raised last, so a script that asks for the character's party or the member list already sees
    // the finished join.
    character->callCharCallback("onJoinParty", Con::quoteScriptString(partyName.c_str()).c_str());
}

namespace
{
/// A member left the player character's party: the combat queue loses it,
/// or out of combat control moves on when it was the controlled one.
void leftPcParty(std::int32_t charId, std::int32_t partyId)
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // The player character is taken from the controller's list, and its current party id decides
    // whether the departure concerns the player's party. The leaver's own id has already been set
    // to -1, so when the player character itself leaves, the ids differ and nothing more happens
    // here.
    const CCharacterCommon* pc = nullptr;
    for (const CCharacterCommon* character : controller->mCharacters)
        if (character->isPC())
        {
            pc = character;
            break;
        }
    if (!pc || pc->getPartyID() != partyId)
        return;
    CWindowManager* windows = CWindowManager::get();
    if (controller->mInCombat)
    {
        // Only a character that holds initiative in the current combat is taken from the queue.
        if (windows && controller->mCombatTurn.hasInitiative(charId))
            windows->combatQueueRemoveChar(charId);
    }
    else if (controller->mControlledCharId == charId)
        controller->setNextControlledChar();
    if (windows)
        windows->updateInterface(false, false);
}
} // namespace

// The steps are ordered: the record loses the entry, the character loses its party id, the
// interface follows, and the script callback comes last. leftPcParty relies on the first two being
// done, and the callback may itself change parties.
void CPartySystem::removeMemberFromParty(std::int32_t charId)
{
    // Asks for the Removed liveness level where joining asks for Alive, so leaving does not
    // require a living character.
    CCharacterCommon* character = partyCharacter(charId, CCharacterCommon::Removed);
    if (!character)
    {
        CIO::warning("CPartySystem::removeMemberFromParty() - character doesn't exist (%d).", charId);
        return;
    }
    const std::int32_t partyId = character->getPartyID();
    // Having no party is a normal case, since addMemberToParty calls this for each join, so it
    // passes without a warning.
    if (partyId == -1)
        return;
    String partyName;
    if (partyRecord* party = findParty(partyId))
    {
        const std::int32_t index = partyFindMember(*party, charId);
        if (index != -1)
            partyRemoveAt(party->members, party->memberCount, index);
        // The name is copied while the record is at hand, because the callback below runs after
        // calls that may alter the list. If no record has this id, the character is still detached
        // and onLeaveParty still raised.
        partyName = party->name;
    }
    else
        CIO::warning("CPartySystem::removeMemberFromParty() - party doesn't exist (%d).", partyId);
    character->setPartyID(-1);
    character->refreshUnit();
    leftPcParty(charId, partyId);
    character->callCharCallback("onLeaveParty", Con::quoteScriptString(partyName.c_str()).c_str());
}

std::int32_t CPartySystem::getMemberPartyRole(std::int32_t charId, std::int32_t partyId)
{
    if (partyId == -1)
        return -1;
    const partyRecord* party = findParty(partyId);
    const std::int32_t index = party ? partyFindMember(*party, charId) : -1;
    if (index == -1)
    {
        CIO::warning(
            "%s",
            "CPartySystem::getMemberPartyRole() - wrong party ID, or member wasn't found in this party");
        return -1;
    }
    return party->members[index].role;
}

namespace
{
/// While combat runs, a living member that sees the enemy joins it.
void joinCombatOnSight(CCharacterCommon& member, const CCharacterCommon& enemy)
{
    CGC* controller = CGC::get();
    auto* fighter = dynamic_cast<CCharacter*>(&member);
    if (controller && controller->mInCombat && fighter && fighter->isAlive() && enemy.isAlive() &&
        fighter->charOnLOSDefault(&enemy))
        controller->addToCombat(*fighter);
}
} // namespace

// Both lookups are made before returning, so a call with two bad ids reports both.
void CPartySystem::addEnemyToParty(std::int32_t charId, std::int32_t partyId)
{
    partyRecord* party = findParty(partyId);
    const CCharacterCommon* character = partyCharacter(charId, CCharacterCommon::Alive);
    if (!party)
        CIO::warning("CPartySystem::addEnemyToParty() - party doesn't exist (%d).", partyId);
    if (!character)
        CIO::warning("CPartySystem::addEnemyToParty() - character doesn't exist (%d).", charId);
    if (!party || !character)
        return;
    // A party's own member cannot be listed as its enemy, and a repeated enemy is accepted
    // silently without a second entry or another sight check.
    if (partyFindMember(*party, charId) != -1 || partyListsEnemy(*party, charId))
        return;
    if (party->enemyCount >= MaxEnemies)
    {
        CIO::warning("CPartySystem::addEnemyToParty() - too many enemies for this party (%d), sorry.",
                     partyId);
        return;
    }
    party->enemies[party->enemyCount++] = {charId, 0};
    // Outside combat the new entry is only recorded. During combat the living members are checked
    // at once, so those who see the new enemy need not wait for some later event to join.
    if (CGC::get() && CGC::get()->mInCombat)
        for (CCharacterCommon* member : getPartyMembers(partyId, CCharacterCommon::Alive, false))
            joinCombatOnSight(*member, *character);
}

void CPartySystem::removeEnemyFromParty(std::int32_t charId, std::int32_t partyId)
{
    partyRecord* party = findParty(partyId);
    if (!party)
    {
        CIO::warning("CPartySystem::removeEnemyFromParty() - party doesn't exist (%d).", partyId);
        return;
    }
    // A character that is not listed is no error. Returning after the first hit is enough, because
    // addEnemyToParty does not enter duplicates, and it also avoids walking on through an array
    // that has just been shifted.
    for (std::int32_t i = 0; i < party->enemyCount; ++i)
        if (party->enemies[i].charId == charId)
        {
            partyRemoveAt(party->enemies, party->enemyCount, i);
            return;
        }
}

// The first id is the party to be listed, the second the party whose list grows. The relation is
// one-way; makePartyPcHostile calls this twice to make it mutual.
void CPartySystem::addEnemyParty(std::int32_t enemyPartyId, std::int32_t partyId)
{
    partyRecord* party = findParty(partyId);
    const partyRecord* enemy = findParty(enemyPartyId);
    if (!party)
        CIO::warning("%s - party doesn't exist (%d).", "CPartySystem::addEnemyParty", partyId);
    if (!enemy)
        CIO::warning("%s - party doesn't exist (%d).", "CPartySystem::addEnemyParty", enemyPartyId);
    if (!party || !enemy)
        return;
    if (partyListsEnemyParty(*party, enemyPartyId))
        return;
    if (party->enemyPartyCount >= MaxEnemyParties)
    {
        CIO::warning("%s - too many enemy parties for this party (%d).", "CPartySystem::addEnemyParty",
                     partyId);
        return;
    }
    party->enemyParties[party->enemyPartyCount++] = enemyPartyId;
    // Each living member is tried against each present foe, for example 3 members and 4 foes give
    // up to 12 sight checks. Foes are looked up as Present, and joinCombatOnSight then drops those
    // that are not alive.
    if (CGC::get() && CGC::get()->mInCombat)
        for (CCharacterCommon* member : getPartyMembers(partyId, CCharacterCommon::Alive, false))
            for (CCharacterCommon* foe : getPartyMembers(enemyPartyId, CCharacterCommon::Present, false))
                joinCombatOnSight(*member, *foe);
}

void CPartySystem::removeEnemyParty(std::int32_t enemyPartyId, std::int32_t partyId)
{
    partyRecord* party = findParty(partyId);
    if (!party)
    {
        CIO::warning("%s - party doesn't exist (%d).", "CPartySystem::removeEnemyParty", partyId);
        return;
    }
    for (std::int32_t i = 0; i < party->enemyPartyCount; ++i)
        if (party->enemyParties[i] == enemyPartyId)
        {
            partyRemoveAt(party->enemyParties, party->enemyPartyCount, i);
            return;
        }
}

// Answers from this party's point of view only. Party -1 is a quiet no, while any other unknown id
// also warns.
bool CPartySystem::isEnemyToParty(std::int32_t charId, std::int32_t partyId)
{
    if (partyId == -1)
        return false;
    const partyRecord* party = findParty(partyId);
    if (!party)
    {
        CIO::warning("CPartySystem::isEnemyToParty() - wrong party ID: %d", partyId);
        return false;
    }
    // The direct listing is tested first and needs no character lookup, so a listed id counts as
    // an enemy even when its character cannot be found. Only the test through the character's own
    // party needs it present.
    if (partyListsEnemy(*party, charId))
        return true;
    const CCharacterCommon* character = partyCharacter(charId, CCharacterCommon::Present);
    return character && character->getPartyID() != -1 &&
           partyListsEnemyParty(*party, character->getPartyID());
}

std::int32_t CPartySystem::getPartyIDByName(const char* name) const
{
    for (const partyRecord& party : mParties)
        if (partyNameMatches(party.name, name))
            return party.id;
    return -1;
}

CPartySystem::partyRecord* CPartySystem::findParty(std::int32_t id)
{
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the result back is valid because this object is not const here.
    return const_cast<partyRecord*>(std::as_const(*this).findParty(id));
}

// The result points into mParties and is invalid once the list grows, shrinks or is replaced. Id
// -1 is refused before the search because it means no party and is also the default id of an
// unfilled record.
const CPartySystem::partyRecord* CPartySystem::findParty(std::int32_t id) const
{
    if (id == -1)
        return nullptr;
    for (const partyRecord& party : mParties)
        if (party.id == id)
            return &party;
    return nullptr;
}

const char* CPartySystem::getPartyName(std::int32_t id) const
{
    const partyRecord* party = findParty(id);
    return party ? party->name : "";
}

std::int32_t CPartySystem::getPartyMembersCount(std::int32_t id) const
{
    const partyRecord* party = findParty(id);
    return party ? party->memberCount : 0;
}

// Only the count is reset: no callback is raised, no character is touched, and the old entries
// stay in the array beyond the count.
void CPartySystem::clearMembers(std::int32_t id)
{
    if (partyRecord* party = findParty(id))
        party->memberCount = 0;
}

// Returns a copy, so a caller can go through the ids while its calls change the party.
std::vector<std::int32_t> CPartySystem::getPartyMemberIDs(std::int32_t id) const
{
    std::vector<std::int32_t> ids;
    if (const partyRecord* party = findParty(id))
        for (std::int32_t i = 0; i < party->memberCount; ++i)
            ids.push_back(party->members[i].charId);
    return ids;
}

// Ids whose character is missing or below the asked liveness are left out silently, so the result
// can be shorter than the member count. The order is that of the member list.
std::vector<CCharacterCommon*> CPartySystem::getPartyMembers(std::int32_t id, std::int32_t minLiveness,
                                                             bool skipPCs) const
{
    std::vector<CCharacterCommon*> members;
    for (std::int32_t charId : getPartyMemberIDs(id))
    {
        CCharacterCommon* character = partyCharacter(charId, minLiveness);
        if (character && !(skipPCs && character->isPC()))
            members.push_back(character);
    }
    return members;
}

// Masters do not count: a party whose only survivor is a Master gives false, as does an unknown or
// empty party. A fighter whose character is not found is warned about and treated as not alive.
bool CPartySystem::partyFightersAlive(std::int32_t id) const
{
    const partyRecord* party = findParty(id);
    if (!party)
        return false;
    for (std::int32_t i = 0; i < party->memberCount; ++i)
    {
        if (party->members[i].role != Fighter)
            continue;
        const CCharacterCommon* character =
            partyCharacter(party->members[i].charId, CCharacterCommon::Present);
        if (!character)
            CIO::warning("%s - party member with charID=%d wasn't found.", "CPartySystem::partyFightersAlive",
                         party->members[i].charId);
        else if (character->isAlive())
            return true;
    }
    return false;
}

// The party role is not consulted here, so a living Master engaged in combat counts as well,
// unlike in partyFightersAlive.
bool CPartySystem::partyFightersFight(std::int32_t id) const
{
    const partyRecord* party = findParty(id);
    if (!party)
        return false;
    for (std::int32_t i = 0; i < party->memberCount; ++i)
    {
        CCharacterCommon* member = partyCharacter(party->members[i].charId, CCharacterCommon::Present);
        if (!member)
        {
            CIO::warning("%s - party member with charID=%d wasn't found.", "CPartySystem::partyFightersFight",
                         party->members[i].charId);
            continue;
        }
        auto* fighter = dynamic_cast<CCharacter*>(member);
        if (!fighter || !fighter->isAlive() || !fighter->isInCombat())
            continue;
        CCharacter* target = fighter->getCombatTarget();
        // A missing target and a missing weapon both end as a null weapon, so one test skips both
        // cases.
        const CInvItem* weapon = target ? fighter->getActiveWeapon(false) : nullptr;
        if (!weapon)
            continue;
        // Melee weapons ask the character's own reach test from its present grid position. Other
        // weapons use plain tile distance: a target 2 tiles away counts, one 3 tiles away does
        // not.
        const bool reaches =
            weapon->isWeaponMelee()
                ? fighter->reachesWithWeaponDistCol(target, fighter->getGridPos(), -1, nullptr)
                : fighter->getTileDistToChar(*target) <= 2;
        if (reaches)
            return true;
    }
    return false;
}

std::int32_t CPartySystem::getPartyMaxSkillLevel(std::int32_t id, std::int32_t skill) const
{
    const char* where = "CPartySystem::getPartyMaxSkillLevel";
    // The skill table has no row outside the skills; reading one would run
    // past the character's values.
    if (skill < 0 || skill >= CCharacter::SkillCount)
    {
        CIO::warning("%s - wrong skill index: %d", where, skill);
        return 0;
    }
    // Starting from 0 makes 0 the lowest possible answer, also for a party without living members.
    std::int32_t best = 0;
    // The camp test comes before the party lookup, so while the camp is active the party id is not
    // used at all and an unknown one gives no warning.
    if (Con::evaluateText("return qel.camp_active;").getBool())
    {
        if (const CGC* controller = CGC::get())
            for (CCharacter* character : gameCharacters(*controller))
                if (character->isAlive())
                    best = std::max(best, character->getSkill(skill));
        return best;
    }
    const partyRecord* party = findParty(id);
    if (!party)
    {
        CIO::warning("%s - can't find party %d", where, id);
        return 0;
    }
    for (std::int32_t i = 0; i < party->memberCount; ++i)
    {
        const auto* member = dynamic_cast<const CCharacter*>(
            partyCharacter(party->members[i].charId, CCharacterCommon::Alive));
        if (!member)
        {
            CIO::warning("%s - can't find character %d", where, party->members[i].charId);
            continue;
        }
        best = std::max(best, member->getSkill(skill));
    }
    return best;
}

// Finds out by elimination: the first living member ends the search, and only a list without one
// reaches the destroyed callback. Members of any role count, and a member that cannot be found is
// warned about but does not keep the party alive. An empty party also reaches the callback.
void CPartySystem::onMemberDeath(std::int32_t id)
{
    const partyRecord* party = findParty(id);
    if (!party)
    {
        CIO::warning("%s - party not found: %d", "CPartySystem::onMemberDeath", id);
        return;
    }
    for (std::int32_t i = 0; i < party->memberCount; ++i)
    {
        const CCharacterCommon* character =
            partyCharacter(party->members[i].charId, CCharacterCommon::Present);
        if (!character)
            CIO::warning("%s - party member with charID=%d wasn't found.", "CPartySystem::onMemberDeath",
                         party->members[i].charId);
        else if (character->isAlive())
            return;
    }
    onPartyDestroyed(id);
}

void CPartySystem::onPartyDestroyed(std::int32_t id)
{
    const partyRecord* party = findParty(id);
    if (!party)
    {
        CIO::warning("%s - party not found: %d", "CPartySystem::onPartyDestroyed", id);
        return;
    }
    // Works on a copy, so the stored name keeps its blanks: "Red band" is looked up as the
    // namespace "Red_band".
    std::string space(party->name);
    std::replace(space.begin(), space.end(), ' ', '_');
    // The name is designer data: it only ever names the namespace of a direct
    // call, and never becomes script text.
    if (!Con::isScriptName(space.c_str()))
    {
        CIO::warning("%s - party name is no script name: %s", "CPartySystem::onPartyDestroyed",
                     space.c_str());
        return;
    }
    Namespace* ns = Namespace::find(StringTable::get().insert(space.c_str()));
    const InternedString method = StringTable::get().insert("onDestroyed");
    NamespaceEntry* entry = ns ? ns->findEntry(method) : nullptr;
    // A party without a namespace or without the method is normal, as the callback is optional, so
    // nothing is reported.
    if (!entry)
        return;
    ScriptStackFrameSaver saver;
    saver.save();
    ScriptValue name;
    name.setText(method.c_str());
    // Element 0 carries the method's name, following the console's calling convention, and the
    // count of 1 means the method receives no further arguments.
    ScriptValueRef argv[1] = {ScriptValueRef(&name)};
    (void)entry->execute(1, argv, &gEvalState, method);
}

// No member is taken out through removeMemberFromParty, so no leave callbacks are raised and
// characters keep their party ids. The id counter is not reset either, which keeps a later party
// from receiving an id that such a character may still carry.
void CPartySystem::clearParties(bool keepPcParty)
{
    if (!keepPcParty)
    {
        mParties.clear();
        return;
    }
    const CGC* controller = CGC::get();
    const CCharacterCommon* pc = controller ? controller->GetPC() : nullptr;
    // Without a player character there is no id to compare with, so the list is left whole instead
    // of being emptied.
    if (!pc)
    {
        CIO::warning("%s - could not find playable character", "CPartySystem::clearParties");
        return;
    }
    std::erase_if(mParties, [&](const partyRecord& party) { return party.id != pc->getPartyID(); });
}

// ---------------------------------------------------------------------------
// Save record: the fields in order; numbers little-endian.

bool CPartySystem::saveToStream(Stream& stream)
{
    bool ok = stream.write(static_cast<std::uint32_t>(mParties.size()));
    for (const partyRecord& party : mParties)
    {
        ok =
            ok && stream.writeString(party.name) && stream.write(party.id) && stream.write(party.memberCount);
        for (std::int32_t i = 0; ok && i < party.memberCount; ++i)
            ok = stream.write(party.members[i].charId) && stream.write(party.members[i].role);
        ok = ok && stream.write(party.enemyCount);
        for (std::int32_t i = 0; ok && i < party.enemyCount; ++i)
            ok = stream.write(party.enemies[i].charId) && stream.write(party.enemies[i].reserved);
        ok = ok && stream.write(party.enemyPartyCount);
        for (std::int32_t i = 0; ok && i < party.enemyPartyCount; ++i)
            ok = stream.write(party.enemyParties[i]);
        ok = ok && stream.write(party.behaviour);
    }
    return ok;
}

namespace
{
/// A count of the save record, refused outside 0 to limit.
bool readPartyCount(Stream& stream, std::int32_t limit, std::int32_t& count)
{
    return stream.read(&count) && count >= 0 && count <= limit;
}

// May leave the record half filled when it returns false, so the caller must discard it then.
bool readPartyRecord(Stream& stream, CPartySystem::partyRecord& party)
{
    char name[256] = {};
    if (!stream.readString(name) || !stream.read(&party.id))
        return false;
    // The text is read into a wider buffer and then cut to the record's size, so the stored name
    // follows the same length rule as one given to addParty.
    fixedName::copyName(party.name, name);
    if (!readPartyCount(stream, CPartySystem::MaxMembers, party.memberCount))
        return false;
    for (std::int32_t i = 0; i < party.memberCount; ++i)
        if (!stream.read(&party.members[i].charId) || !stream.read(&party.members[i].role))
            return false;
    if (!readPartyCount(stream, CPartySystem::MaxEnemies, party.enemyCount))
        return false;
    for (std::int32_t i = 0; i < party.enemyCount; ++i)
        if (!stream.read(&party.enemies[i].charId) || !stream.read(&party.enemies[i].reserved))
            return false;
    if (!readPartyCount(stream, CPartySystem::MaxEnemyParties, party.enemyPartyCount))
        return false;
    for (std::int32_t i = 0; i < party.enemyPartyCount; ++i)
        if (!stream.read(&party.enemyParties[i]))
            return false;
    return stream.read(&party.behaviour);
}
} // namespace

bool CPartySystem::loadFromStream(Stream& stream, std::uint32_t /*version*/)
{
    std::uint32_t count = 0;
    if (!stream.read(&count))
    {
        CIO::warning("%s - truncated party count.", "CPartySystem::loadFromStream");
        return false;
    }
    // Records are read into a new list that grows only as whole records
    // arrive, so a huge count costs nothing before the bytes run out.
    std::vector<partyRecord> parties;
    // Starting from the current counter means loading cannot lower it. With the counter at 5,
    // saved ids 2 and 9 give 10 as the next id, while saved ids 2 and 3 give 6.
    std::int32_t highest = mNextId;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        partyRecord party;
        if (!readPartyRecord(stream, party))
        {
            CIO::warning("%s - damaged or truncated party record %u.", "CPartySystem::loadFromStream", i);
            return false;
        }
        highest = std::max(highest, party.id);
        parties.push_back(party);
    }
    // The first change to the object, reached only when the loop has read every record. Replacing
    // the list invalidates all record pointers held from before.
    mParties = std::move(parties);
    // A saved id at the top of the 32-bit range leaves the counter there.
    mNextId = highest == INT32_MAX ? highest : highest + 1;
    return true;
}

// ---------------------------------------------------------------------------
// Script functions: parties are named, characters given by id.

namespace
{
std::int32_t partyScriptInt(const ScriptValueRef& value)
{
    return static_cast<std::int32_t>(value.getInt());
}
} // namespace

// The bounds 3, 3 count the function's own name in argv[0], so the script passes two arguments.
// The id that the method returns is not handed to the script.
ConsoleFunction(addParty, void, 3, 3, "")
{
    if (CPartySystem* parties = CPartySystem::get())
        parties->addParty(argv[1].getText(), partyScriptInt(argv[2]));
}

ConsoleFunction(addCharToParty, void, 4, 4, "")
{
    CPartySystem* parties = CPartySystem::get();
    if (!parties)
        return;
    const char* roleText = argv[3].getText();
    // Role words must match exactly in case, unlike party names. Any other word becomes -1, which
    // addMemberToParty refuses with a warning before it changes anything.
    const std::int32_t role = std::strcmp(roleText, "fighter") == 0  ? CPartySystem::Fighter
                              : std::strcmp(roleText, "master") == 0 ? CPartySystem::Master
                                                                     : -1;
    parties->addMemberToParty(partyScriptInt(argv[1]), parties->getPartyIDByName(argv[2].getText()), role);
}

ConsoleFunction(removeCharFromParty, void, 2, 2, "")
{
    if (CPartySystem* parties = CPartySystem::get())
        parties->removeMemberFromParty(partyScriptInt(argv[1]));
}

ConsoleFunction(addEnemyToParty, void, 3, 3, "")
{
    // An unknown party name becomes id -1, for which no record is found, so the method called
    // reports it and no check is needed here. The same holds for the functions below that pass a
    // looked-up name straight on.
    if (CPartySystem* parties = CPartySystem::get())
        parties->addEnemyToParty(partyScriptInt(argv[1]), parties->getPartyIDByName(argv[2].getText()));
}

ConsoleFunction(removeEnemyFromParty, void, 3, 3, "")
{
    if (CPartySystem* parties = CPartySystem::get())
        parties->removeEnemyFromParty(partyScriptInt(argv[1]), parties->getPartyIDByName(argv[2].getText()));
}

ConsoleFunction(addEnemyParty, void, 3, 3, "")
{
    // The arguments keep the method's order: first the party to be listed as the enemy, then the
    // party that lists it.
    if (CPartySystem* parties = CPartySystem::get())
        parties->addEnemyParty(parties->getPartyIDByName(argv[1].getText()),
                               parties->getPartyIDByName(argv[2].getText()));
}

ConsoleFunction(removeEnemyParty, void, 3, 3, "")
{
    if (CPartySystem* parties = CPartySystem::get())
        parties->removeEnemyParty(parties->getPartyIDByName(argv[1].getText()),
                                  parties->getPartyIDByName(argv[2].getText()));
}

// Both names are resolved before anything is recorded, so an unknown target cannot leave hostility
// in one direction only.
ConsoleFunction(makePartyPcHostile, void, 2, 2, "")
{
    CPartySystem* parties = CPartySystem::get();
    if (!parties)
        return;
    const std::int32_t pcParty = parties->getPartyIDByName("PC_party");
    if (pcParty == -1)
    {
        CIO::warning("%s - PC party not found.", "cmakePartyPcHostile");
        return;
    }
    const std::int32_t target = parties->getPartyIDByName(argv[1].getText());
    if (target == -1)
    {
        CIO::warning("%s - target party not found.", "cmakePartyPcHostile");
        return;
    }
    // Two calls are needed because each enters the enemy in one party's list alone. During combat
    // each call also lets the members of its own side join on sight.
    parties->addEnemyParty(pcParty, target);
    parties->addEnemyParty(target, pcParty);
}

ConsoleFunction(getPartyMembersCount, std::int32_t, 1, 2, "")
{
    const CPartySystem* parties = CPartySystem::get();
    if (!parties)
        return 0;
    // With a name given, that party is counted; without one, argc is 1 and the player character's
    // party is used. An unknown name or a player character without a party gives 0 through the
    // failed lookup.
    if (argc > 1)
        return parties->getPartyMembersCount(parties->getPartyIDByName(argv[1].getText()));
    const CGC* controller = CGC::get();
    const CCharacterCommon* pc = controller ? controller->GetPC() : nullptr;
    return pc ? parties->getPartyMembersCount(pc->getPartyID()) : 0;
}

ConsoleFunction(getCharPartyName, const char*, 2, 2, "")
{
    const CPartySystem* parties = CPartySystem::get();
    const CCharacterCommon* character = partyCharacter(partyScriptInt(argv[1]), CCharacterCommon::Present);
    if (!parties || !character)
        return "";
    // The name lies inside a record of the party list, whose storage can move or go away, so the
    // script is given a scratch copy and not a pointer into the record.
    return Con::copyToScratchText(parties->getPartyName(character->getPartyID()));
}
