// Where the item rules read the game's progression tables: craft upgrade
// effects by upgrade name and level, alchemy effect ranges by alchemy name
// and level, and the per-skill flag of fixed passive values. The tables
// install their reader here while they exist; without one every upgrade
// and alchemy value is 0 and the fixed-passive flag keeps its default (set).
#pragma once

#include <cstdint>

class ItemProgressionSource
{
public:
    virtual ~ItemProgressionSource() = default;

    /// The minimum (or maximum) effect of the named upgrade at a 0-based
    /// level; 0 for an unknown upgrade, 0 with the tables' warning for a level
    /// outside the upgrade's list.
    virtual std::int32_t getUpgradeMinEffect(const char* upgrade, std::int32_t level) const = 0;
    virtual std::int32_t getUpgradeMaxEffect(const char* upgrade, std::int32_t level) const = 0;
    /// The (minimum, maximum) of the alchemy list's row at level; false when
    /// the list or the row does not exist.
    virtual bool getAlchemyRange(const char* alchemy, std::int32_t level, std::int32_t& min,
                                 std::int32_t& max) const = 0;
    /// Whether weapon skill keeps its own passive effect values.
    virtual bool hasFixedPassive(std::int32_t skill) const = 0;

    /// The installed reader, or null.
    static const ItemProgressionSource* get() { return smSource; }
    /// Installs source (null withdraws it); returns the one it replaces.
    static const ItemProgressionSource* install(const ItemProgressionSource* source)
    {
        const ItemProgressionSource* previous = smSource;
        smSource = source;
        return previous;
    }

private:
    static inline const ItemProgressionSource* smSource = nullptr;
};

namespace ItemProgression
{
inline std::int32_t upgradeMin(const char* upgrade, std::int32_t level)
{
    const ItemProgressionSource* source = ItemProgressionSource::get();
    return source ? source->getUpgradeMinEffect(upgrade, level) : 0;
}
inline std::int32_t upgradeMax(const char* upgrade, std::int32_t level)
{
    const ItemProgressionSource* source = ItemProgressionSource::get();
    return source ? source->getUpgradeMaxEffect(upgrade, level) : 0;
}
inline bool alchemyRange(const char* alchemy, std::int32_t level, std::int32_t& min, std::int32_t& max)
{
    const ItemProgressionSource* source = ItemProgressionSource::get();
    return source && source->getAlchemyRange(alchemy, level, min, max);
}
inline bool fixedPassive(std::int32_t skill)
{
    const ItemProgressionSource* source = ItemProgressionSource::get();
    return source ? source->hasFixedPassive(skill) : true;
}
} // namespace ItemProgression
