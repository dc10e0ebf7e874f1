#include "qv/gameSystems.h"

#include "krn_common/characterCommon.h"

CGameSystems* gGameSystems = nullptr;
CGameMap* gGameMap = nullptr;

CGameSystems::Anchor::Anchor(CGameSystems* owner)
{
    gGameSystems = owner;
}

CGameSystems::Anchor::~Anchor()
{
    gGameSystems = nullptr;
}

CGameSystems::CGameSystems() : mAnchor(this)
{
    gGameMap = &mGameMap;
}

CGameSystems::~CGameSystems()
{
    gGameMap = nullptr;
}

CConverter::CConverter()
{
    for (const char* name : {"str", "dex", "con", "per", "int", "cha"})
        mStatNames.emplace_back(name);
    for (const char* name : {"dagger", "sword", "axe", "hammer", "spear", "bow", "crossbow", "throwing", "dodge",
                             "block", "critical_strike", "crafting", "alchemy"})
        mSkillNames.emplace_back(name);
    for (const char* name : {"bronze", "iron", "steel", "mithril", "meteor", "unknown"})
        mMetalNames.emplace_back(name);
    for (std::int32_t type : {8, 0, 6})
        addAppearanceOption(type, "none", false);
    if (mStatNames.size() != 6)
        CIO::error("%s - stats and stat names count mismatch!", "CConverter::CConverter");
    if (mSkillNames.size() != 13)
        CIO::error("%s - skills and skill names count mismatch!", "CConverter::CConverter");
}

const AttackData* CGC::getAttackData(std::int32_t attackIndex) const
{
    if (attackIndex < 0 || static_cast<std::size_t>(attackIndex) >= mAttacks.size())
    {
        CIO::warning("%s - incorrect attack index %d.", "CGC::getAttackData", attackIndex);
        return nullptr;
    }
    return &mAttacks[static_cast<std::size_t>(attackIndex)];
}

CCharacterCommon* CGC::getCharacter(std::int32_t id, std::int32_t minLiveness) const
{
    for (CCharacterCommon* character : mCharacters)
        if (character->getID() == id && character->getLiveness() >= minLiveness)
            return character;
    return nullptr;
}

CCharacterCommon* CGC::GetPC() const
{
    for (CCharacterCommon* character : mCharacters)
        if (character->isPC())
            return character;
    CIO::error("%s", "CGC::GetPC - could not find playable character.");
    return nullptr;
}
