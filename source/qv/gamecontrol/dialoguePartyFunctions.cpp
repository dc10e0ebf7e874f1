// The dialogue commands on the player's party: joining and leaving it, and
// its members and size.
#include <algorithm>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/units/rtsUnit.h"

namespace dialogue_party_functions
{
using namespace GameScript;

// Equipment indexes with both ends included, so checkHandModes visits slots 6, 7, 8 and 9.
constexpr std::int32_t FirstHandSlot = 6;
constexpr std::int32_t LastHandSlot = 9;

// Without a party system the list is empty, so the membership searches below find nobody and
// getPcPartyCharIDs answers an empty text.
std::vector<std::int32_t> pcPartyMembers(std::int32_t party)
{
    const CPartySystem* parties = CPartySystem::get();
    return parties ? parties->getPartyMemberIDs(party) : std::vector<std::int32_t>();
}

std::int32_t pcPartySize(std::int32_t party)
{
    const CPartySystem* parties = CPartySystem::get();
    return parties ? parties->getPartyMembersCount(party) : 0;
}

// Without a controller the limit is 0. No size is below 0, so dlgIsPcPartyFull then answers true
// and dlgJoinPcParty takes its replace path.
std::int32_t maxPcPartySize()
{
    const CGC* controller = CGC::get();
    return controller ? controller->getMaxPcPartyMembers() : 0;
}

/// A hand slot keeps a usage mode its weapon or shield allows; else the
/// item's first allowed attack, or none for anything else.
void checkHandModes(CCharacter& joiner)
{
    ItemList& equipment = joiner.getEquipment();
    for (std::int32_t slot = FirstHandSlot; slot <= LastHandSlot; ++slot)
    {
        // The equipment list may end inside the hand range: with 8 entries, slots 6 and 7 are
        // handled and slot 8 ends the loop.
        if (std::size_t(slot) >= equipment.size())
            break;
        const CInvItem& item = equipment[std::size_t(slot)];
        const InvItemInfo* record = item.getInfo(false);
        // An item without a record counts as unarmed, and since armed is tested first below, a
        // null record is not read.
        const bool armed = record && (record->type == ItemType::Weapon || record->type == ItemType::Shield);
        // The allowed attacks are a bit mask: mode 5 is kept when bit 5 is set. The remainder
        // keeps the shift within 0 to 63.
        const std::int32_t mode = joiner.getSlotUsageMode(slot);
        // A negative mode names no attack and so is never allowed.
        if (armed && mode >= 0 && ((record->allowedAttacks >> (mode % 64)) & 1u) != 0)
            continue;
        joiner.setSlotUsageMode(slot, armed ? item.getFirstAllowedAttack() : -1);
    }
}

// ---- Joining and leaving

// dlgJoinPcParty(characterId)
ConsoleFunction(dlgJoinPcParty, void, 2, 2, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cdlgJoinPcParty");
    if (party == -1)
        return;
    const std::int32_t id = intArg(argc, argv, 1, -1);
    const CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - char %d not found.", "cdlgJoinPcParty", id);
        return;
    }
    const std::vector<std::int32_t> members = pcPartyMembers(party);
    // Someone already in the party is no error: the command ends without a warning and runs
    // neither statement.
    if (std::find(members.begin(), members.end(), id) != members.end())
        return;
    // The size is taken before the newcomer counts: 3 members with a limit of 4 run
    // confirmJoinPcParty, 4 of 4 run ReplacePcPartyMember.
    const String statement = pcPartySize(party) < maxPcPartySize()
                                 ? String::format("confirmJoinPcParty(%d);", id)
                                 : String::format("ReplacePcPartyMember(%d);", id);
    Con::evaluateText(statement.c_str());
}

// confirmJoinPcParty(characterId)
ConsoleFunction(confirmJoinPcParty, void, 2, 2, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cconfirmJoinPcParty");
    CPartySystem* parties = CPartySystem::get();
    CGC* controller = CGC::get();
    if (party == -1 || !parties || !controller)
        return;
    const std::int32_t id = intArg(argc, argv, 1, -1);
    parties->addMemberToParty(id, party, 0);
    std::vector<std::int32_t>& joined = controller->mJoinedCharacterIds;
    // The search keeps an id from being listed twice when a character leaves and joins again,
    // since dlgLeavePcParty does not take it out of this list.
    if (std::find(joined.begin(), joined.end(), id) == joined.end())
        joined.push_back(id);
    CCharacter* pc = playerChar();
    if (!pc)
    {
        CIO::warning("%s - can't find PC.", "cconfirmJoinPcParty");
        return;
    }
    // Looked up here as well because scripts can call this command directly, without the checks of
    // dlgJoinPcParty.
    CCharacter* joiner = aliveChar(id);
    if (!joiner)
    {
        CIO::warning("%s - can't find character with id %d.", "cconfirmJoinPcParty", id);
        return;
    }
    // The player character's own list is the party inventory already.
    if (joiner != pc)
        CGC::moveToPartyInventory(*joiner, *pc, "cconfirmJoinPcParty");
    checkHandModes(*joiner);
    // A missing unit only brings a warning: the membership, the items and the hand modes are
    // already settled by now.
    if (RTSUnit* unit = joiner->getClientUnit(false))
        unit->clearWaypoints();
    else
        CIO::warning("%s - can't find client unit for char %d.", "cconfirmJoinPcParty", id);
}

// dlgLeavePcParty(characterId)
ConsoleFunction(dlgLeavePcParty, void, 2, 2, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cdlgLeavePcParty");
    if (party == -1)
        return;
    const std::int32_t id = intArg(argc, argv, 1, -1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - can't find character with id %d.", "cdlgLeavePcParty", id);
        return;
    }
    // Comes ahead of the unit check, so the follow commands go even when the character has no
    // client unit.
    character->removeCmdsOfType(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement);
    RTSUnit* unit = character->getClientUnit(false);
    if (!unit)
    {
        CIO::warning("%s - can't find client unit for char %d.", "cdlgLeavePcParty", id);
        return;
    }
    unit->clearWaypoints();
    // Membership ends last, so the early returns above leave the party as it was.
    if (CPartySystem* parties = CPartySystem::get())
        parties->removeMemberFromParty(id);
}

// ---- Questions

// IsInParty(characterId)
ConsoleFunction(IsInParty, bool, 2, 2, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cIsInParty");
    if (party == -1)
        return false;
    const std::vector<std::int32_t> members = pcPartyMembers(party);
    return std::find(members.begin(), members.end(), intArg(argc, argv, 1, -1)) != members.end();
}

ConsoleFunction(getPcPartyCharIDs, const char*, 1, 1, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cgetPcPartyCharIDs");
    if (party == -1)
        return "";
    String text;
    // Ids are parted by single spaces with none in front: members 4, 7 and 12 give "4 7 12".
    for (const std::int32_t id : pcPartyMembers(party))
        text += text.isEmpty() ? String::format("%d", id) : String::format(" %d", id);
    // The text is a local that dies on return, so its own characters must not be returned to the
    // script.
    return EngineAPI::storeScriptResult(text);
}

ConsoleFunction(dlgGetPcPartySize, std::int32_t, 1, 1, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cdlgGetPcPartySize");
    // No party gives 1, whereas a party id without a party system gives 0 through pcPartySize.
    return party == -1 ? 1 : pcPartySize(party);
}

ConsoleFunction(dlgGetMaxPcPartySize, std::int32_t, 1, 1, "")
{
    (void)pcPartyIdOrWarn("cdlgGetMaxPcPartySize");
    // The limit does not depend on the party id, so it is answered even when the call above finds
    // none.
    return maxPcPartySize();
}

ConsoleFunction(dlgIsPcPartyFull, bool, 1, 1, "")
{
    const std::int32_t party = pcPartyIdOrWarn("cdlgIsPcPartyFull");
    // No party counts as full. The comparison also covers a party above its limit, such as 4
    // members after the limit fell to 3.
    return party == -1 || pcPartySize(party) >= maxPcPartySize();
}
} // namespace dialogue_party_functions
