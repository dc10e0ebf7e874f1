// Crafting techniques and their levels, and the script functions that fill them.
#include "qv/craftProgression.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/fixedName.h"
#include "qv/gameSystems.h"
#include "qv/progressionTables.h"

CSimpleUpgradeVector::CSimpleUpgradeVector(const char* name)
{
    fixedName::copyName(mName, name);
}

bool CSimpleUpgradeVector::hasName(const char* name) const
{
    return fixedName::sameName(mName, name);
}

std::int32_t CSimpleUpgradeVector::getMinEffect(std::int32_t index) const
{
    // With three levels, indexes 0 to 2 pass; -1 and 3 warn and give 0. As 0 can also be a level's
    // real effect, callers can't tell an error from the value alone.
    if (index < 0 || std::size_t(index) >= mLevels.size())
    {
        CIO::warning("%s - wrong level index for %s upgrade.", "CSimpleUpgradeVector::getMinEffect", mName);
        return 0;
    }
    return mLevels[std::size_t(index)].minEffect;
}

std::int32_t CSimpleUpgradeVector::getMaxEffect(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= mLevels.size())
    {
        CIO::warning("%s - wrong level index for %s upgrade.", "CSimpleUpgradeVector::getMaxEffect", mName);
        return 0;
    }
    return mLevels[std::size_t(index)].maxEffect;
}

CSimpleUpgradeVector* CCraftProgressionList::findCraft(const char* name) const
{
    if (!name)
        return nullptr;
    // The first match wins. The list keeps ownership; since it holds pointers, the returned
    // technique stays in place when more techniques are added.
    for (const auto& technique : mTechniques)
        if (technique->hasName(name))
            return technique.get();
    return nullptr;
}

void CCraftProgressionList::addNewSimpleCraft(const char* name)
{
    if (findCraft(name))
        CIO::warning(
            "CCraftProgressionList::addNewSimpleCraft() - such crafting technique has already been added: %s",
            name ? name : "");
    mTechniques.push_back(std::make_unique<CSimpleUpgradeVector>(name));
}

void CCraftProgressionList::addCraftLevel(const char* name, const CSimpleUpgradeVector::Level& entry)
{
    // A level for an unknown technique is dropped silently, so techniques must be added before
    // their levels. The order of these calls sets the level indexes.
    if (CSimpleUpgradeVector* technique = findCraft(name))
        technique->mLevels.push_back(entry);
}

const CSimpleUpgradeVector::Level* CCraftProgressionList::getCraftLevel(const char* name,
                                                                        std::int32_t index) const
{
    const CSimpleUpgradeVector* technique = findCraft(name);
    if (!technique || index < 0 || std::size_t(index) >= technique->mLevels.size())
        return nullptr;
    // Points into the level vector, so it holds only until another level is added to this
    // technique.
    return &technique->mLevels[std::size_t(index)];
}

std::int32_t CCraftProgressionList::getCraftLevelIndex(const char* name, std::int32_t skill,
                                                       std::int32_t metal) const
{
    const CSimpleUpgradeVector* technique = findCraft(name);
    // An unknown technique gives 0, while a known one with no level that qualifies gives -1.
    if (!technique)
        return 0;
    // Every entry is looked at: a higher requirement does not end the scan.
    std::int32_t best = -1;
    for (std::size_t i = 0; i < technique->mLevels.size(); ++i)
    {
        const CSimpleUpgradeVector::Level& level = technique->mLevels[i];
        // The last level that qualifies wins, not the one with the highest requirement. With
        // requirements 10, 50 and 30 and a skill of 35, levels 0 and 2 pass and the result is 2. A
        // metal of -1 switches the metal test off.
        if (level.skillRequirement <= skill && (metal == -1 || level.metal <= metal))
            best = static_cast<std::int32_t>(i);
    }
    return best;
}

bool CCraftProgressionList::canWorkWithMetal(std::int32_t metal, std::int32_t skill) const
{
    const CSimpleUpgradeVector* metalwork = findCraft("Metalwork");
    if (!metalwork)
    {
        CIO::warning("CCraftProgressionList::canWorkWithMetal() - craft vector not found: %s", "Metalwork");
        return false;
    }
    // Only the last level in list order that the skill reaches counts, and its metal alone is
    // compared. With levels of skill 10 and metal 1, then skill 40 and metal 3, a skill of 25
    // stops at metal 1, so metal 3 is refused.
    const CSimpleUpgradeVector::Level* reached = nullptr;
    for (const CSimpleUpgradeVector::Level& level : metalwork->mLevels)
        if (level.skillRequirement <= skill)
            reached = &level;
    return reached && reached->metal >= metal;
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(apmsInitCraft, void, 1, 32, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    // Starts at 1 because argv[0] is the function's name; each further argument is one technique.
    for (std::int32_t i = 1; i < argc; ++i)
        tables->mCraft.addNewSimpleCraft(argv[i].getText());
}

ConsoleFunction(addCraftLevel, void, 4, 7, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    CSimpleUpgradeVector::Level entry;
    entry.skillRequirement = static_cast<std::int32_t>(argv[2].getInt());
    entry.minEffect = static_cast<std::int32_t>(argv[3].getInt());
    // Optional arguments that are left out become 0 here and in the price below.
    entry.maxEffect = argc > 4 ? static_cast<std::int32_t>(argv[4].getInt()) : 0;
    entry.priceMod = argc > 5 ? argv[5].getFloat() : 0.0f;
    // Without a seventh argument, metal keeps the default that Level gives it. A name given while
    // no converter exists becomes 0.
    if (argc > 6)
    {
        const CConverter* converter = CConverter::get();
        entry.metal = converter ? converter->metalNameToMetalID(argv[6].getText(), true) : 0;
    }
    tables->mCraft.addCraftLevel(argv[1].getText(), entry);
}
