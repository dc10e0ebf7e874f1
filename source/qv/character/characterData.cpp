#include "qv/character/characterData.h"

#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"

namespace
{
CharacterDataSource* gCharacterDataSource = nullptr;
}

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
    if (item.id == CInvItem::EmptyId || item.id == 0 || !gCharacterDataSource || !gCharacterDataSource->itemFacts)
        return false;
    if (gCharacterDataSource->itemFacts(item, out))
        return true;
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
    return gCharacterDataSource ? gCharacterDataSource->statValues[stat][level - 1] : 0;
}

std::int32_t CharacterData::synergy(std::int32_t j, std::int32_t w)
{
    if (w < 0 || w > 7 || j < 0 || j > 7)
    {
        CIO::error("CSkillProgressionList::getSynergy - skill level index is wrong: %d.", w);
        return 0;
    }
    return gCharacterDataSource ? gCharacterDataSource->synergy[j][w] : 0;
}
