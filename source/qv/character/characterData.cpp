/*
 * Looks up item facts, stat values and skill synergies for the character's rules, choosing where
 * to read at the moment of each call. A scope swaps one shared pointer in its constructor and puts
 * the former one back in its destructor, so nested scopes must end in reverse order. The two
 * number lookups check their indexes before touching either source, which keeps reads inside the
 * fixed-size arrays.
 */
#include "qv/character/characterData.h"

#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/progressionTables.h"

namespace
{
// Not owned: an installed source must outlive its scope.
CharacterDataSource* gCharacterDataSource = nullptr;

/// The item database's answer, for a game without an installed source.
bool databaseItemFacts(const CInvItem& item, CharacterItemFacts& out)
{
    const InvItemInfo* info = item.getInfo();
    if (!info)
        return false;
    out.type = info->type;
    std::int32_t bonuses[6] = {};
    item.getStatBonuses(bonuses);
    for (std::int32_t stat = 0; stat < 6; ++stat)
        out.statBonus[stat] = std::int16_t(bonuses[stat]);
    out.gender = item.getGenderRestriction();
    out.allowsSpareSlots = item.allowsSpareSlots();
    out.locked = item.isLocked();
    out.weaponClass = info->weaponClass;
    out.apLimit = std::int16_t(item.getArmourApModifier());
    out.protecting = item.isProtecting();
    out.applicable = item.isApplicable();
    return true;
}
} // namespace

CharacterDataScope::CharacterDataScope(CharacterDataSource& source) : mPrevious(gCharacterDataSource)
{
    gCharacterDataSource = &source;
}

CharacterDataScope::~CharacterDataScope()
{
    gCharacterDataSource = mPrevious;
}

bool CharacterData::itemFacts(const CInvItem& item, CharacterItemFacts& out)
{
    out = CharacterItemFacts();
    if (item.id == CInvItem::EmptyId || item.id == 0)
        return false;
    // A source whose itemFacts function is empty still supplies stat values and synergies, while
    // items fall back to the database.
    const bool found = gCharacterDataSource && gCharacterDataSource->itemFacts
                           ? gCharacterDataSource->itemFacts(item, out)
                           : databaseItemFacts(item, out);
    if (found)
        return true;
    // Resets a second time because a source may have filled some fields before it returned false.
    out = CharacterItemFacts();
    return false;
}

std::int32_t CharacterData::statValue(std::int32_t stat, std::int32_t level)
{
    if (level < 1 || level > 15)
    {
        CIO::error("CStatProgressionList::getValue - level index is wrong: %d.", level - 1);
        return 0;
    }
    if (stat < 0 || stat > 5)
    {
        CIO::error("CStatProgressionList::getValue - stat index is wrong: %d.", stat);
        return 0;
    }
    // Levels count from 1 but columns from 0, so level 15 reads column 14. The progression tables
    // take the level unshifted.
    if (gCharacterDataSource)
        return gCharacterDataSource->statValues[stat][level - 1];
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mStats.getValue(stat, level) : 0;
}

std::int32_t CharacterData::synergy(std::int32_t j, std::int32_t w)
{
    if (w < 0 || w > 7 || j < 0 || j > 7)
    {
        CIO::error("CSkillProgressionList::getSynergy - skill level index is wrong: %d.", w);
        return 0;
    }
    if (gCharacterDataSource)
        return gCharacterDataSource->synergy[j][w];
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mSkills.getSynergy(j, w) : 0;
}
