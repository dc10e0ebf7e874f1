/*
 * Builds the game's managers as members of one object and publishes that object and its map
 * through global pointers. The anchor is constructed first and destroyed last, so gGameSystems is
 * set even while managers are being built or torn down, whereas gGameMap is set only between the
 * two. The remaining code serves two of the managers: the list of ids left out of ray casts, and
 * the converter's names and lookups.
 */
#include "qv/gameSystems.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/krnRegistry.h"
#include "qv/units/rtsUnit.h"

CGameSystems* gGameSystems = nullptr;
GameMapPointer gGameMap;

CGameSystems::Anchor::Anchor(CGameSystems* owner)
{
    gGameSystems = owner;
}

CGameSystems::Anchor::~Anchor()
{
    gGameSystems = nullptr;
}

CGameSystems::CGameSystems(Run run)
    : mAnchor(this), mInvManager(run == Run::Game), mGameController(run == Run::Game)
{
    // Set in the body, when every member exists, so constructors of the managers can't rely on
    // this pointer yet.
    gGameMap = &mGameMap;
}

CGameSystems::~CGameSystems()
{
    // The body runs before the members are destroyed, so the pointer is withdrawn while the map
    // still exists.
    gGameMap = nullptr;
}

void RayCastState::addExcludedId(std::uint32_t id)
{
    // Adds are not counted: an id added twice is listed once, and a single removeExcludedId drops
    // it.
    if (std::find(mExcludedIds.begin(), mExcludedIds.end(), id) == mExcludedIds.end())
        mExcludedIds.push_back(id);
}

void RayCastState::removeExcludedId(std::uint32_t id)
{
    const auto found = std::find(mExcludedIds.begin(), mExcludedIds.end(), id);
    if (found != mExcludedIds.end())
        mExcludedIds.erase(found);
}

CConverter::CConverter()
{
    for (const char* name : {"str", "dex", "con", "per", "int", "cha"})
        mStatNames.emplace_back(name);
    for (const char* name : {"dagger", "sword", "axe", "hammer", "spear", "bow", "crossbow", "throwing",
                             "dodge", "block", "critical_strike", "crafting", "alchemy"})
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

bool CConverter::getCraftLevelEffect(const char* technique, std::int32_t level, std::int32_t& minEffect,
                                     std::int32_t& maxEffect) const
{
    // Missing tables and an unknown technique or level both return false, leaving the two outputs
    // untouched.
    const ProgressionTables* tables = ProgressionTables::get();
    const CSimpleUpgradeVector::Level* entry =
        tables ? tables->mCraft.getCraftLevel(technique, level) : nullptr;
    if (!entry)
        return false;
    minEffect = entry->minEffect;
    maxEffect = entry->maxEffect;
    return true;
}

bool CConverter::getItemKind(const CInvItem& item, ItemKind& kind) const
{
    // The kind is filled only when the item has its info. Protection is asked of the item itself,
    // the other values of that info.
    const InvItemInfo* info = item.getInfo();
    if (!info)
        return false;
    kind.type = info->type;
    kind.weaponClass = info->weaponClass;
    kind.flags = info->flags;
    kind.protection = item.getDamageReduction(true);
    return true;
}
