// The game-wide animation registry: the animation variables of each loaded
// animation scheme, the dodge variations scripts register per attack key and
// direction, and the animation speed preferences. Scripts fill it through
// loadAnimScheme and addDodgeAnimVariations; unit code only reads it.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "core/util/str.h"
#include "qv/publishedManager.h"

class CAnimationSystem : public PublishedManager<CAnimationSystem>
{
public:
    static constexpr std::int32_t StateCount = 20;
    /// Longest scheme name whose function name still fits the buffer.
    static constexpr std::uint32_t MaxSchemeName = 115;

    using Scheme = std::array<String, StateCount>;
    using Variations = std::set<std::int32_t>;

    /// The dodge sectors in the order addDodgeVariations takes them.
    enum Sector
    {
        SectorBack,
        SectorFront,
        SectorSide2,
        SectorSide6,
        SectorCount
    };

    CAnimationSystem();
    ~CAnimationSystem();

    /// Evaluates AnimScheme_<name> once per state and keeps the 20 results;
    /// a warning and nothing stored when the function does not exist.
    void loadScheme(const char* name);
    /// The scheme's values (names match without case), or null.
    const Scheme* findScheme(const char* name) const;
    /// The scheme's value of the state; "" with a warning for an unknown
    /// scheme or a state outside 0 to 19.
    const char* getAnimVar(const char* name, std::int32_t state) const;
    /// A random variation of the key's set for the direction (0 to 7); -2
    /// for an unknown key attacked from the front, -1 otherwise.
    std::int32_t getDodgeVariationByDir(String key, std::int32_t dir) const;
    /// Replaces, for each non-empty set, that sector's set of the key.
    void addDodgeVariations(const String& key, const Variations& back, const Variations& front,
                            const Variations& side2, const Variations& side6);
    /// The combat preference while turn-based combat runs, else the normal one.
    float getAnimationSpeed() const;

    /// The name of an animation state; "" for index 7 and outside the table.
    const char* getStateName(std::int32_t state) const;

private:
    struct SchemeLess
    {
        bool operator()(const String& a, const String& b) const
        {
            return a.compare(b, 0, String::NoCase) < 0;
        }
    };
    struct NaturalLess
    {
        bool operator()(const String& a, const String& b) const;
    };

    std::map<std::int32_t, String> mStateNames;
    std::map<String, Scheme, SchemeLess> mSchemes;
    std::map<String, Variations, NaturalLess> mDodge[SectorCount];
    float mAnimationSpeed = 1.0f;
    float mCombatAnimationSpeed = 1.0f;
};
