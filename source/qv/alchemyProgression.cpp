// Alchemy techniques and their levels, and the script functions that fill them.
#include "qv/alchemyProgression.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/fixedName.h"
#include "qv/progressionTables.h"

// Holds the alchemy techniques in the order in which they were added and finds each by a linear
// name search that the other operations start from. Scripts add a technique first and then its
// levels, since a level for an unknown name is dropped. A reader turns a skill into a level's
// position and that position into the entry, so the order of adding decides the result; nothing
// here sorts.
CAlchemyProgressionList::Technique* CAlchemyProgressionList::findAlchemy(const char* name) const
{
    for (const auto& technique : mTechniques)
        if (fixedName::sameName(technique->name, name))
            return technique.get();
    return nullptr;
}

void CAlchemyProgressionList::addNewAlchemy(const char* name)
{
    // The check only warns. Levels added later under this name still go to the first technique,
    // because the search runs front to back.
    if (findAlchemy(name))
        CIO::warning(
            "CAlchemyProgressionList::addNewAlchemy() - such alchemy technique has already been added: %s",
            name ? name : "");
    // Each technique has its own heap block, so a pointer from findAlchemy stays valid when the
    // list grows.
    auto technique = std::make_unique<Technique>();
    fixedName::copyName(technique->name, name);
    mTechniques.push_back(std::move(technique));
}

void CAlchemyProgressionList::addNewAlchemyLevel(const char* name, const Level& entry)
{
    Technique* technique = findAlchemy(name);
    if (!technique)
        return;
    for (Level& level : technique->levels)
        if (level.level == entry.level)
        {
            // Overwriting in place keeps the position: with levels 1, 5 and 10, adding 5 again
            // leaves it at index 1.
            level = entry;
            CIO::test("%s - overriding alchemy <%s> level<%d> with values(min_effect, max_effect, price_mod) "
                      "<%d, %d, "
                      "%f>",
                      "CAlchemyProgressionList::addNewAlchemyLevel", technique->name, entry.level,
                      entry.minEffect, entry.maxEffect, static_cast<double>(entry.priceMod));
            return;
        }
    // Growth may move the entries, so a pointer from getAlchemyLevel must not be kept across this
    // call.
    technique->levels.push_back(entry);
}

CAlchemyProgressionList::Technique* CAlchemyProgressionList::clearAlchemy(const char* name)
{
    Technique* technique = findAlchemy(name);
    // The technique itself stays, so levels can be added again without another addNewAlchemy.
    if (technique)
        technique->levels.clear();
    return technique;
}

const CAlchemyProgressionList::Level* CAlchemyProgressionList::getAlchemyLevel(const char* name,
                                                                               std::int32_t index) const
{
    const Technique* technique = findAlchemy(name);
    // Also catches the -1 that getAlchemyLevelIndex gives for an unknown technique.
    if (!technique || index < 0 || std::size_t(index) >= technique->levels.size())
        return nullptr;
    return &technique->levels[std::size_t(index)];
}

std::int32_t CAlchemyProgressionList::getAlchemyLevelIndex(const char* name, std::int32_t skill) const
{
    const Technique* technique = findAlchemy(name);
    if (!technique)
        return -1;
    // The walk relies on the levels having been added in rising order.
    std::int32_t reached = 0;
    // With levels 1, 5 and 10, skill 7 stops at the 10 and gives 1. A technique without levels
    // gives 0, for which getAlchemyLevel returns null.
    for (std::size_t i = 0; i < technique->levels.size(); ++i)
    {
        if (technique->levels[i].level > skill)
            break;
        reached = static_cast<std::int32_t>(i);
    }
    return reached;
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(apmsAddAlchemy, void, 2, 2, "")
{
    if (ProgressionTables* tables = ProgressionTables::get())
        tables->mAlchemy.addNewAlchemy(argv[1].getText());
}

ConsoleFunction(apmsAddAlchemyLevel, void, 4, 6, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    CAlchemyProgressionList::Level entry;
    entry.level = static_cast<std::int32_t>(argv[2].getInt());
    entry.minEffect = static_cast<std::int32_t>(argv[3].getInt());
    // argc counts the function's own name, so the call with the fewest arguments ends at
    // minEffect.
    entry.maxEffect = argc > 4 ? static_cast<std::int32_t>(argv[4].getInt()) : 0;
    entry.priceMod = argc > 5 ? argv[5].getFloat() : 1.0f;
    tables->mAlchemy.addNewAlchemyLevel(argv[1].getText(), entry);
}

ConsoleFunction(clearAlchemyProgression, void, 2, 2, "")
{
    if (ProgressionTables* tables = ProgressionTables::get())
        tables->mAlchemy.clearAlchemy(argv[1].getText());
}
