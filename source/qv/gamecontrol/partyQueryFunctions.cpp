// The game's engine functions: level-up costs, the best stat or skill of
// the player's party, one character's stat or skill, the loot menu, and
// stripping crafting upgrades from an item across the party. Each is a
// script function and an export of the engine interface.
#include <algorithm>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/units/rtsUnit.h"

namespace party_query_functions
{
using namespace GameScript;

/// Stats and skills have the same query shape; these pick one of them.
struct QueryKind
{
    // A negative result means the name is unknown; queryId tests for that.
    std::int32_t (*toId)(const CConverter& converter, const char* name);
    // Expects an id that queryId has accepted: partyBest and charValue both return before this
    // call when the id is negative.
    std::int32_t (*value)(const CCharacter& character, std::int32_t id);
    /// "stat" or "skill", as the warnings name them.
    const char* noun;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// QueryKind. The stat value is the current field of the entry.
const QueryKind StatQuery{
    [](const CConverter& converter, const char* name) { return converter.statNameToStatID(name); },
    [](const CCharacter& character, std::int32_t id) { return character.getStatEntry(id)->current; },
    "stat",
};
const QueryKind SkillQuery{
    [](const CConverter& converter, const char* name) { return converter.skillNameToSkillID(name); },
    [](const CCharacter& character, std::int32_t id) { return character.getSkill(id); },
    "skill",
};

/// The id of the name, or -1 after the kind's warning.
std::int32_t queryId(const QueryKind& kind, const String& name, const char* origin)
{
    // A missing converter is handled like an unknown name: the id becomes -1 and the same warning
    // is written.
    const CConverter* converter = CConverter::get();
    const std::int32_t id = converter ? kind.toId(*converter, name.c_str()) : -1;
    if (id < 0)
        CIO::warning("%s - invalid %s name \"%s\".", origin, kind.noun, name.c_str());
    return id;
}

// Returns the highest value among the living party members, so 4, 7 and 5 give 7. A bad name or a
// missing player character also gives 0, which a script cannot tell from a real 0; only the
// warning differs.
std::int32_t partyBest(const QueryKind& kind, const String& name, const char* origin)
{
    const std::int32_t id = queryId(kind, name, origin);
    if (id < 0)
        return 0;
    const CCharacter* pc = playerChar();
    if (!pc)
    {
        CIO::warning("%s - PC not found.", origin);
        return 0;
    }
    // Without a party, or without the party system, the player character's own value is the
    // answer.
    const CPartySystem* parties = CPartySystem::get();
    if (!pc->hasParty() || !parties)
        return kind.value(*pc, id);
    std::int32_t best = 0;
    // Lets the first value replace the initial 0 instead of competing with it. With -3 and -1 the
    // result is -1, where a plain maximum starting from 0 would give 0. If no member counts, 0
    // remains.
    bool any = false;
    // Members arrive as the common base type, and those that are not a CCharacter are passed over
    // because the query reads from that class.
    for (const CCharacterCommon* member :
         parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Alive, false))
        if (const auto* character = dynamic_cast<const CCharacter*>(member))
        {
            const std::int32_t value = kind.value(*character, id);
            best = any ? std::max(best, value) : value;
            any = true;
        }
    return best;
}

std::int32_t charValue(const QueryKind& kind, const String& name, std::int32_t characterId,
                       const char* origin)
{
    // The name is resolved before the character, so when both are wrong only the name is warned
    // about.
    const std::int32_t id = queryId(kind, name, origin);
    if (id < 0)
        return 0;
    const CCharacter* character = aliveChar(characterId);
    if (!character)
    {
        CIO::warning("%s - character not found.", origin);
        return 0;
    }
    return kind.value(*character, id);
}

// Gives 0 when the progression tables are absent, with no warning.
std::int32_t _fngetLevelUpCostimpl(std::int32_t level)
{
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mSkills.getLevelUpCost(level) : 0;
}

std::int32_t _fngetPartyStatimpl(String statName)
{
    return partyBest(StatQuery, statName, "_fngetPartyStatimpl");
}

std::int32_t _fngetPartySkillimpl(String skillName)
{
    return partyBest(SkillQuery, skillName, "_fngetPartySkillimpl");
}

std::int32_t _fngetCharStatimpl(String statName, std::int32_t characterId)
{
    return charValue(StatQuery, statName, characterId, "_fngetCharStatimpl");
}

std::int32_t _fngetCharSkillimpl(String skillName, std::int32_t characterId)
{
    return charValue(SkillQuery, skillName, characterId, "_fngetCharSkillimpl");
}

/// Masterwork, hardened, the third upgrade, the serrated edge and the
/// reinforcement; the metal and the sharpening stay.
constexpr std::uint32_t CraftingUpgrades[] = {CInvItem::PropMasterwork, CInvItem::PropHardened,
                                              CInvItem::PropThirdUpgrade, CInvItem::PropEdge,
                                              CInvItem::PropReinforced};

// Goes through the whole list, since several entries can share an id: with ids 12, 40, 12 and
// itemId 12, the first and third are cleared. Entries stay in place; only the listed properties
// become 0.
void clearCraftingIn(ItemList& list, std::uint32_t itemId)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == itemId)
            for (const std::uint32_t property : CraftingUpgrades)
                list[i].properties[property] = 0;
}

void _fnclearPartyOwnedItemCraftingimpl(std::int32_t itemId)
{
    const CCharacter* pc = playerChar();
    const CPartySystem* parties = CPartySystem::get();
    CGC* controller = CGC::get();
    // All three are required before anything is changed, so a missing one leaves every list
    // untouched.
    if (!pc || !parties || !controller)
        return;
    const std::vector<CCharacterCommon*> members =
        parties->getPartyMembers(pc->getPartyID(), CCharacterCommon::Present, false);
    // Keeps members.front() below valid, as calling it on an empty vector is undefined. The stash
    // is left alone in this case too.
    if (members.empty())
        return;
    // Converted to the unsigned type clearCraftingIn compares with; a script passing -1 would
    // therefore look for 4294967295.
    const auto id = static_cast<std::uint32_t>(itemId);
    for (CCharacterCommon* member : members)
        clearCraftingIn(member->getEquipment(), id);
    // Equipment is cleared for each member, but the inventory only through the first one. This
    // relies on the party using one inventory between them; a separate one held by another member
    // would not be reached.
    if (auto* first = dynamic_cast<CCharacter*>(members.front()))
        if (ItemList* shared = first->getInventoryInUse())
            clearCraftingIn(*shared, id);
    // Runs even when the first member has no inventory in use.
    clearCraftingIn(controller->mGlobalStash, id);
}

// Kept at namespace scope because the startLootMenu registration takes its address.
const ConsoleExportHeader<void()> kStartLootMenu{"void", "()", ""};

// The quoted signature restates the C++ function's return type and parameters by hand, so a change
// to either has to be made in both, here and in the registrations that follow.
ENGINE_SCRIPT_FUNCTION(getLevelUpCost, _fngetLevelUpCostimpl, "int getLevelUpCost(int level)",
                       "Returns the cost of leveling up to the given level from the one below it.");
ENGINE_SCRIPT_FUNCTION(getPartyStat, _fngetPartyStatimpl, "int getPartyStat(String stat_name)",
                       "@param = stat name, returns the max stat level of all PC party members");
ENGINE_SCRIPT_FUNCTION(getPartySkill, _fngetPartySkillimpl, "int getPartySkill(String skill_name)",
                       "@param = skill name, returns the max skill level of all PC party members");
ENGINE_SCRIPT_FUNCTION(getCharStat, _fngetCharStatimpl, "int getCharStat(String stat_name, int charID)",
                       "@param1 = stat_name, @param2 = charID");
ENGINE_SCRIPT_FUNCTION(getCharSkill, _fngetCharSkillimpl, "int getCharSkill(String skill_name, int charID)",
                       "@param1 = skill_name, @param2 = charID");
ENGINE_SCRIPT_FUNCTION(clearPartyOwnedItemCrafting, _fnclearPartyOwnedItemCraftingimpl,
                       "void clearPartyOwnedItemCrafting(int itemID)", "@param1 = item to clear");

// Its limits stay 0: scripts may pass anything, and none of it is read.
ConsoleFunction(startLootMenu, void, 0, 0, "no params", Exported, &kStartLootMenu)
{
    const CCharacter* controlled = controlledChar();
    CWindowManager* windows = CWindowManager::get();
    if (!controlled || !windows)
        return;
    std::vector<CWindowManager::LootMenuEntry> entries;
    for (const RTSUnit* unit : controlled->getCharsInLootDistance())
    {
        // Units without a character behind them get no entry.
        const CCharacter* character = unitChar(unit);
        if (!character)
            continue;
        // The first text is the label, the second the script command carrying the unit's id, not
        // the character's. A weight of 162.44 shows as "(162.4 lbs)", and unit 57 gives
        // "apmsLoot(57);".
        entries.push_back({String::format("%s (%.1f lbs)", character->getName(), character->getWeight()),
                           String::format("apmsLoot(%d);", static_cast<std::int32_t>(unit->getId()))});
    }
    Point2I point(0, 0);
    // The cast yields null both when no such object exists and when it is of another type; the
    // menu then opens at 0, 0.
    if (const auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")))
        point = canvas->getCursorPosInCanvas();
    // Called even when nothing is in reach, with a count of 0. The pointer leads into a local
    // vector, so it is valid only until this function returns.
    windows->showLootMenu(entries.data(), static_cast<std::int32_t>(entries.size()), point.x, point.y);
}
} // namespace party_query_functions
