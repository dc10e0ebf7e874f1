// CAlchemyProgressionList: for each alchemy technique, the levels the maker's
// alchemy skill reaches, with the product's effect range and price modifier.
//
// Contract: technique names compare exactly and are kept to 31 characters
// (longer names are cut, for adding and looking up alike); the first technique
// of a name is the one found. Unknown techniques and positions give none or
// -1. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CAlchemyProgressionList
{
public:
    static constexpr std::size_t NameSize = 32;

    struct Level
    {
        std::int32_t minEffect = 0;
        std::int32_t maxEffect = 0;
        /// The alchemy skill value from which this entry applies.
        std::int32_t level = 0;
        float priceMod = 1.0f;
    };
    struct Technique
    {
        char name[NameSize] = {};
        std::vector<Level> levels;
    };

    Technique* findAlchemy(const char* name) const;
    /// Appends even when the name exists (with a warning): the duplicate is
    /// never found.
    void addNewAlchemy(const char* name);
    /// Overwrites the entry of the same level, else appends; unknown
    /// techniques are ignored.
    void addNewAlchemyLevel(const char* name, const Level& entry);
    Technique* clearAlchemy(const char* name);
    const Level* getAlchemyLevel(const char* name, std::int32_t index) const;
    /// Position of the last level reached by walking from the first until an
    /// entry needs more than skill; 0 when the first already does, -1 for an
    /// unknown technique.
    std::int32_t getAlchemyLevelIndex(const char* name, std::int32_t skill) const;
    std::size_t getCount() const { return mTechniques.size(); }

private:
    std::vector<std::unique_ptr<Technique>> mTechniques;
};
