// CFactionSystem: the factions scripts declare once between a start and an end
// call, and the directed relations between them (-1 hostile, 0 neutral,
// 1 friendly) that combat reads.
//
// Contract: ids are positions in the closed set, checked at both ends; bad ids
// and values warn through CIO and change nothing. Names are kept to 63
// characters (longer ones are cut). Publishes itself while it lives. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qv/publishedManager.h"

class CFactionSystem : public PublishedManager<CFactionSystem>
{
public:
    static constexpr std::size_t NameSize = 64;

    /// Opens the definition again with an empty list of names.
    void startFactionsInit();
    /// Refused with a warning once the definition is closed.
    void addFaction(const char* name);
    /// The names added since the start become the whole set, all neutral.
    void endFactionsInit();
    /// The relation of a towards b times 10; 0 for -1 (silently) and for
    /// ids outside the set (with a warning).
    std::int32_t getFactionRelations(std::int32_t a, std::int32_t b) const;
    void setFactionRelations(std::int32_t a, std::int32_t b, std::int32_t relation);
    /// Exact comparison; an unknown name warns and gives 0, the first
    /// faction; no name gives 0 silently.
    std::int32_t getFactionIdByName(const char* name) const;

    std::int32_t getFactionCount() const { return mCount; }
    /// The empty text outside the set.
    const char* getFactionName(std::int32_t id) const;
    bool isClosed() const { return mClosed; }

private:
    struct Name
    {
        char text[NameSize] = {};
    };

    bool validId(std::int32_t id) const { return id >= 0 && id < mCount; }

    std::vector<Name> mDefinition;
    std::int32_t mCount = 0;
    std::vector<Name> mNames;
    /// Row a, column b: the relation of a towards b.
    std::vector<std::int32_t> mRelations;
    bool mClosed = false;
};
