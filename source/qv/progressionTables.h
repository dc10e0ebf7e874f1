// The rule tables that scripts fill at start-up and the rules read for the
// rest of the run: skill effects, level-up costs and synergies, stat values,
// alchemy and crafting levels.
//
// Contract: a bad index is a designer error reported through CIO::error; the
// table is left unchanged and a read gives 0. ProgressionTables publishes
// itself while it lives. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "qv/alchemyProgression.h"
#include "qv/craftProgression.h"
#include "qv/items/itemProgression.h"
#include "qv/publishedManager.h"

class CSkillProgressionList
{
public:
    static constexpr std::int32_t SkillCount = 13;
    static constexpr std::int32_t LevelCount = 10;
    /// Skills 0 to 7 are the weapon skills; their ids equal the weapon classes.
    static constexpr std::int32_t WeaponSkillCount = 8;

    CSkillProgressionList();

    std::int32_t getEffect(std::int32_t skill, std::int32_t level) const;
    void setEffect(std::int32_t skill, std::int32_t level, std::int32_t value);
    /// Cost of raising a skill from level - 1 to level.
    std::int32_t getLevelUpCost(std::int32_t level) const;
    void setLevelUpCost(std::int32_t level, std::int32_t cost);
    /// What each level of contributing above 1 adds to weapon skill weapon.
    std::int32_t getSynergy(std::int32_t contributing, std::int32_t weapon) const;
    void setSynergies(std::int32_t contributing, const std::int32_t (&values)[WeaponSkillCount]);
    /// While set, combat takes the weapon class's effects from the class's own
    /// entries instead of this list. Skills outside the table: ignored, false.
    void setWeaponClassEffects(std::int32_t skill, bool flag);
    bool usesWeaponClassEffects(std::int32_t skill) const;

private:
    static bool levelValid(std::int32_t level) { return level >= 1 && level <= LevelCount; }
    static bool skillValid(std::int32_t skill) { return skill >= 0 && skill < SkillCount; }
    static bool weaponSkillValid(std::int32_t skill) { return skill >= 0 && skill < WeaponSkillCount; }

    // Level tables are indexed by level; entry 0 is unused.
    std::array<std::int32_t, LevelCount + 1> mLevelUpCost{};
    std::array<std::array<std::int32_t, LevelCount + 1>, SkillCount> mEffect{};
    std::array<bool, SkillCount> mWeaponClassEffects{};
    std::array<std::array<std::int32_t, WeaponSkillCount>, WeaponSkillCount> mSynergy{};
};

class CStatProgressionList
{
public:
    static constexpr std::int32_t StatCount = 6;
    static constexpr std::int32_t LevelCount = 15;

    /// The stat's derived value at level 1 to 15.
    std::int32_t getValue(std::int32_t stat, std::int32_t level) const;
    /// levelIndex is level - 1.
    void setValue(std::int32_t stat, std::int32_t levelIndex, std::int32_t value);

private:
    std::array<std::array<std::int32_t, LevelCount>, StatCount> mValues{};
};

class ProgressionTables : public PublishedManager<ProgressionTables>, private ItemProgressionSource
{
public:
    using PublishedManager<ProgressionTables>::get;

    /// Items read their upgrade and alchemy values from these tables.
    ProgressionTables() { mPreviousItemSource = ItemProgressionSource::install(this); }
    /// Readers lose the tables before any of them goes.
    ~ProgressionTables() override
    {
        ItemProgressionSource::install(mPreviousItemSource);
        withdraw();
    }

    CAlchemyProgressionList mAlchemy;
    CCraftProgressionList mCraft;
    CSkillProgressionList mSkills;
    CStatProgressionList mStats;

private:
    std::int32_t getUpgradeMinEffect(const char* upgrade, std::int32_t level) const override;
    std::int32_t getUpgradeMaxEffect(const char* upgrade, std::int32_t level) const override;
    bool getAlchemyRange(const char* alchemy, std::int32_t level, std::int32_t& min,
                         std::int32_t& max) const override;
    bool hasFixedPassive(std::int32_t skill) const override { return mSkills.usesWeaponClassEffects(skill); }

    const ItemProgressionSource* mPreviousItemSource = nullptr;
};
