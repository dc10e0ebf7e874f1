// Faction definition, relations and their script functions.
#include "qv/factionSystem.h"

#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/fixedName.h"

void CFactionSystem::startFactionsInit()
{
    // Only the pending list is emptied. The names, count and relations of the last closed set stay
    // in use, so lookups keep answering from it until endFactionsInit replaces them.
    mClosed = false;
    mDefinition.clear();
    CIO::info("%s", "Factions system init (start).");
}

void CFactionSystem::addFaction(const char* name)
{
    if (mClosed)
    {
        CIO::warning("%s", "CFactionSystem::addFaction() - too late to add factions now!");
        return;
    }
    // Duplicates are not checked here; each gets its own id, but a lookup by name stops at the
    // first.
    Name entry;
    fixedName::copyName(entry.text, name);
    mDefinition.push_back(entry);
}

void CFactionSystem::endFactionsInit()
{
    // The count has to be taken before the move below, which leaves mDefinition with unspecified
    // contents.
    mCount = static_cast<std::int32_t>(mDefinition.size());
    mNames = std::move(mDefinition);
    mDefinition.clear();
    // One cell for each ordered pair, so 3 factions give 9 zeros. Relations from an earlier set
    // are wiped, since its ids may now mean other factions.
    mRelations.assign(std::size_t(mCount) * std::size_t(mCount), 0);
    mClosed = true;
    CIO::info("%s", "Factions system init (end).");
}

std::int32_t CFactionSystem::getFactionRelations(std::int32_t a, std::int32_t b) const
{
    // This test comes before the range check because -1 would fail that one too and raise a
    // warning.
    if (a == -1 || b == -1)
        return 0;
    if (!validId(a) || !validId(b))
    {
        CIO::warning("CFactionSystem::getFactionRelations() - wrong faction id, check these out: %d, %d", a,
                     b);
        return 0;
    }
    // Cells lie row by row: with 3 factions, a = 1 and b = 2 read cell 1 * 3 + 2 = 5, and a stored
    // -1 comes back as -10.
    return mRelations[std::size_t(a) * std::size_t(mCount) + std::size_t(b)] * 10;
}

void CFactionSystem::setFactionRelations(std::int32_t a, std::int32_t b, std::int32_t relation)
{
    if (!validId(a) || !validId(b))
    {
        CIO::warning("CFactionSystem::setFactionRelations() - wrong faction id, check these out: %d, %d", a,
                     b);
        return;
    }
    if (relation < -1 || relation > 1)
    {
        CIO::warning("CFactionSystem::setFactionRelations() - wrong relation value, check this out: %d",
                     relation);
        return;
    }
    // Just the view of a towards b changes; the opposite direction is another cell and needs its
    // own call.
    mRelations[std::size_t(a) * std::size_t(mCount) + std::size_t(b)] = relation;
}

std::int32_t CFactionSystem::getFactionIdByName(const char* name) const
{
    if (!name || !name[0])
        return 0;
    // The search covers the closed set alone, so a name added since the start is not found until
    // endFactionsInit.
    for (std::size_t i = 0; i < mNames.size(); ++i)
        if (fixedName::sameName(mNames[i].text, name))
            return static_cast<std::int32_t>(i);
    CIO::warning("Couldn't resolve faction ID by name %s", name);
    return 0;
}

const char* CFactionSystem::getFactionName(std::int32_t id) const
{
    return validId(id) ? mNames[std::size_t(id)].text : "";
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(startFactionsInit, void, 1, 1, "")
{
    if (CFactionSystem* factions = CFactionSystem::get())
        factions->startFactionsInit();
}

ConsoleFunction(addFaction, void, 2, 2, "")
{
    if (CFactionSystem* factions = CFactionSystem::get())
        factions->addFaction(argv[1].getText());
}

ConsoleFunction(endFactionsInit, void, 1, 1, "")
{
    if (CFactionSystem* factions = CFactionSystem::get())
        factions->endFactionsInit();
}

ConsoleFunction(setFactionsRelations, void, 4, 4, "")
{
    CFactionSystem* factions = CFactionSystem::get();
    if (!factions)
        return;
    const char* text = argv[3].getText();
    // The comparison is exact, and any text other than these two words gives 0, neutral.
    const std::int32_t relation = std::strcmp(text, "friendly") == 0  ? 1
                                  : std::strcmp(text, "hostile") == 0 ? -1
                                                                      : 0;
    const std::int32_t a = factions->getFactionIdByName(argv[1].getText());
    const std::int32_t b = factions->getFactionIdByName(argv[2].getText());
    factions->setFactionRelations(a, b, relation);
}
