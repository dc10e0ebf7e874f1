// The skill and stat tables and the script functions that fill them.
#include "qv/progressionTables.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"

// Keeps skill and stat numbers in fixed arrays behind range-checked getters and setters, and lets
// scripts fill those arrays by name. A script function fetches the shared ProgressionTables, turns
// the name into an id and hands the values to a setter; without tables it returns and changes
// nothing. Numeric getters answer 0 for a bad index and setters drop the write, so a failed name
// lookup of -1 goes through the same checks. The last methods look up craft and alchemy ranges in
// the tables' other members.
CSkillProgressionList::CSkillProgressionList()
{
    // Each skill starts flagged, so the flag stays true until setWeaponClassEffects clears it.
    mWeaponClassEffects.fill(true);
}

std::int32_t CSkillProgressionList::getEffect(std::int32_t skill, std::int32_t level) const
{
    // Both indices are tested before the answer, so a call with two bad ones reports both.
    bool valid = true;
    if (!levelValid(level))
    {
        CIO::error("CSkillProgressionList::getEffect - skill level index is wrong: %d.", level);
        valid = false;
    }
    if (!skillValid(skill))
    {
        CIO::error("CSkillProgressionList::getEffect - skill index is wrong: %d.", skill);
        valid = false;
    }
    return valid ? mEffect[std::size_t(skill)][std::size_t(level)] : 0;
}

void CSkillProgressionList::setEffect(std::int32_t skill, std::int32_t level, std::int32_t value)
{
    bool valid = true;
    if (!levelValid(level))
    {
        CIO::error("CSkillProgressionList::setEffect - skill level index is wrong: %d.", level);
        valid = false;
    }
    if (!skillValid(skill))
    {
        CIO::error("CSkillProgressionList::setEffect - skill index is wrong: %d.", skill);
        valid = false;
    }
    // The level is used as the column without a shift, unlike in CStatProgressionList::getValue;
    // getEffect must index the same way.
    if (valid)
        mEffect[std::size_t(skill)][std::size_t(level)] = value;
}

std::int32_t CSkillProgressionList::getLevelUpCost(std::int32_t level) const
{
    if (!levelValid(level))
    {
        CIO::error("CSkillProgressionList::getLevelUpCost - skill level index is wrong: %d.", level);
        return 0;
    }
    return mLevelUpCost[std::size_t(level)];
}

void CSkillProgressionList::setLevelUpCost(std::int32_t level, std::int32_t cost)
{
    if (!levelValid(level))
    {
        CIO::error("CSkillProgressionList::setLevelUpCost - skill level index is wrong: %d.", level);
        return;
    }
    mLevelUpCost[std::size_t(level)] = cost;
}

// The order of the arguments matters: the contributing skill picks the row and the weapon skill
// the column, matching the rows that setSynergies writes.
std::int32_t CSkillProgressionList::getSynergy(std::int32_t contributing, std::int32_t weapon) const
{
    bool valid = true;
    for (std::int32_t index : {contributing, weapon})
        if (!weaponSkillValid(index))
        {
            CIO::error("CSkillProgressionList::getSynergy - skill level index is wrong: %d.", index);
            valid = false;
        }
    return valid ? mSynergy[std::size_t(contributing)][std::size_t(weapon)] : 0;
}

// Replaces one whole row; the array reference makes the compiler refuse an array of another
// length. A bad row index leaves the table as it was.
void CSkillProgressionList::setSynergies(std::int32_t contributing,
                                         const std::int32_t (&values)[WeaponSkillCount])
{
    if (!weaponSkillValid(contributing))
    {
        CIO::error("CSkillProgressionList::setSynergies - skill level index is wrong: %d.", contributing);
        return;
    }
    for (std::size_t i = 0; i < WeaponSkillCount; ++i)
        mSynergy[std::size_t(contributing)][i] = values[i];
}

// A bad skill is ignored here without a report. In setSkillValues the setEffect calls that follow
// report the same id, once per level.
void CSkillProgressionList::setWeaponClassEffects(std::int32_t skill, bool flag)
{
    if (skillValid(skill))
        mWeaponClassEffects[std::size_t(skill)] = flag;
}

bool CSkillProgressionList::usesWeaponClassEffects(std::int32_t skill) const
{
    // The range test must come first, as it keeps a bad index from reaching the array; such a
    // skill answers false, not the default true.
    return skillValid(skill) && mWeaponClassEffects[std::size_t(skill)];
}

// Takes a level counted from 1, while setValue takes an index counted from 0: level 1 reads column
// 0, the one written with levelIndex 0.
std::int32_t CStatProgressionList::getValue(std::int32_t stat, std::int32_t level) const
{
    bool valid = true;
    if (level < 1 || level > LevelCount)
    {
        // Logs the shifted index, so a call with level 0 is reported as -1.
        CIO::error("CStatProgressionList::getValue - level index is wrong: %d.", level - 1);
        valid = false;
    }
    if (stat < 0 || stat >= StatCount)
    {
        CIO::error("CStatProgressionList::getValue - stat index is wrong: %d.", stat);
        valid = false;
    }
    return valid ? mValues[std::size_t(stat)][std::size_t(level - 1)] : 0;
}

void CStatProgressionList::setValue(std::int32_t stat, std::int32_t levelIndex, std::int32_t value)
{
    bool valid = true;
    if (levelIndex < 0 || levelIndex >= LevelCount)
    {
        CIO::error("CStatProgressionList::setValue - level index is wrong: %d.", levelIndex);
        valid = false;
    }
    if (stat < 0 || stat >= StatCount)
    {
        CIO::error("CStatProgressionList::setValue - stat index is wrong: %d.", stat);
        valid = false;
    }
    if (valid)
        mValues[std::size_t(stat)][std::size_t(levelIndex)] = value;
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
// Answers -1 when no converter is published, leaving the setters' range checks to stop the write.
std::int32_t progressionSkillId(const char* name)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->skillNameToSkillID(name) : -1;
}

std::int32_t progressionStatId(const char* name)
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->statNameToStatID(name) : -1;
}

std::int32_t progressionInt(const ScriptValueRef& value)
{
    return static_cast<std::int32_t>(value.getInt());
}
} // namespace

ConsoleFunction(setSkillValues, void, 3, 33, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    const std::int32_t skill = progressionSkillId(argv[1].getText());
    tables->mSkills.setWeaponClassEffects(skill, progressionInt(argv[2]) != 0);
    for (std::int32_t level = 1; level <= CSkillProgressionList::LevelCount; ++level)
    {
        // The level values start at argv[3], after the function name, the skill and the flag. With
        // argc 5, levels 1 and 2 take argv[3] and argv[4], and each later level is set to 0, so a
        // shorter call also clears old values.
        const std::int32_t at = 2 + level;
        tables->mSkills.setEffect(skill, level, at < argc ? progressionInt(argv[at]) : 0);
    }
}

// The fixed count of 10 covers the function name, the skill and eight values, so it has to change
// together with WeaponSkillCount, which bounds the reads of argv below.
ConsoleFunction(setSkillSynergies, void, 10, 10, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    std::int32_t row[CSkillProgressionList::WeaponSkillCount];
    for (std::int32_t i = 0; i < CSkillProgressionList::WeaponSkillCount; ++i)
        row[i] = progressionInt(argv[2 + i]);
    tables->mSkills.setSynergies(progressionSkillId(argv[1].getText()), row);
}

ConsoleFunction(setLevelUpCost, void, 3, 3, "")
{
    if (ProgressionTables* tables = ProgressionTables::get())
        tables->mSkills.setLevelUpCost(progressionInt(argv[1]), progressionInt(argv[2]));
}

ConsoleFunction(setStatValues, void, 2, 32, "")
{
    ProgressionTables* tables = ProgressionTables::get();
    if (!tables)
        return;
    const std::int32_t stat = progressionStatId(argv[1].getText());
    // Here argv[2] goes to index 0, which getValue reads as level 1. Unlike setSkillValues, levels
    // without an argument keep their earlier value, and a call with just the stat name writes
    // nothing.
    for (std::int32_t i = 0; 2 + i < argc; ++i)
        tables->mStats.setValue(stat, i, progressionInt(argv[2 + i]));
}

// An upgrade that is not found answers 0, which a caller can't tell from a stored effect of 0.
std::int32_t ProgressionTables::getUpgradeMinEffect(const char* upgrade, std::int32_t level) const
{
    const CSimpleUpgradeVector* craft = mCraft.findCraft(upgrade);
    return craft ? craft->getMinEffect(level) : 0;
}

std::int32_t ProgressionTables::getUpgradeMaxEffect(const char* upgrade, std::int32_t level) const
{
    const CSimpleUpgradeVector* craft = mCraft.findCraft(upgrade);
    return craft ? craft->getMaxEffect(level) : 0;
}

// On false, min and max are left untouched, so a caller must test the answer or set them
// beforehand.
bool ProgressionTables::getAlchemyRange(const char* alchemy, std::int32_t level, std::int32_t& min,
                                        std::int32_t& max) const
{
    const CAlchemyProgressionList::Level* row = mAlchemy.getAlchemyLevel(alchemy, level);
    if (!row)
        return false;
    min = row->minEffect;
    max = row->maxEffect;
    return true;
}
