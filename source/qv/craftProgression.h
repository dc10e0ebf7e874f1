// CCraftProgressionList: the crafting techniques (item upgrades), each a named
// list of levels giving the crafting skill it needs, its metal tier, the
// effect range and a price modifier.
//
// Contract: technique names compare exactly and are kept to 31 characters
// (longer names are cut, for adding and looking up alike); the first
// technique of a name is the one found. Bad positions warn where the readers
// of effects ask, and give none elsewhere. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CSimpleUpgradeVector
{
public:
    static constexpr std::size_t NameSize = 32;

    struct Level
    {
        std::int32_t skillRequirement = 0;
        /// Metal ids as the converter numbers them: 0 bronze to 5 unknown.
        std::int32_t metal = 0;
        std::int32_t minEffect = 0;
        std::int32_t maxEffect = 0;
        float priceMod = 0.0f;
    };

    explicit CSimpleUpgradeVector(const char* name);

    const char* getName() const { return mName; }
    /// Exact comparison with name as it would be stored.
    bool hasName(const char* name) const;
    /// 0 with a warning for a position outside the levels.
    std::int32_t getMinEffect(std::int32_t index) const;
    std::int32_t getMaxEffect(std::int32_t index) const;

    std::vector<Level> mLevels;

private:
    char mName[NameSize] = {};
};

class CCraftProgressionList
{
public:
    CSimpleUpgradeVector* findCraft(const char* name) const;
    /// Appends even when the name exists (with a warning): the duplicate is
    /// never found.
    void addNewSimpleCraft(const char* name);
    /// Appends to the named technique; unknown techniques are ignored.
    void addCraftLevel(const char* name, const CSimpleUpgradeVector::Level& entry);
    const CSimpleUpgradeVector::Level* getCraftLevel(const char* name, std::int32_t index) const;
    /// The last position whose requirement is at most skill and whose metal is
    /// at most metal (any metal for -1); -1 when none, 0 for an unknown
    /// technique.
    std::int32_t getCraftLevelIndex(const char* name, std::int32_t skill, std::int32_t metal) const;
    /// Whether "Metalwork" lets a crafter of that skill work the metal.
    bool canWorkWithMetal(std::int32_t metal, std::int32_t skill) const;
    std::size_t getCount() const { return mTechniques.size(); }

private:
    std::vector<std::unique_ptr<CSimpleUpgradeVector>> mTechniques;
};
