// CConverterCommon: the game's dictionary between names and ids (stats,
// skills, metals, directions, ammunition, animation states, crafting
// techniques, potions, unit commands), the appearance options and creature
// types that scripts fill, and the conditional text variables.
//
// Contract: name lookups ignore case; unknown input gives the fallback
// result ("unknown", "error", "<error>", "", -1, 0 or 9), with a warning
// where the game reports it, never a failure. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"

class CConverterCommon
{
public:
    static constexpr std::int32_t AppearanceTypes = 9;

    struct AppearanceOption
    {
        String name;
        bool restricted = false;
    };
    struct CreatureType
    {
        std::int32_t id = 0;
        String name;
        String skinPrefix;
    };
    struct ConditionalVariable
    {
        String variable;
        String condition;
        String whenTrue;
        String whenFalse;
    };

    std::int32_t statNameToStatID(const char* name) const;
    const char* statIDToStatName(std::int32_t id) const;
    std::int32_t skillNameToSkillID(const char* name) const;
    const char* skillIDToSkillName(std::int32_t id) const;
    const char* metalIDToMetalName(std::int32_t id) const;
    std::int32_t metalNameToMetalID(const char* name, bool report) const;
    static std::int32_t dirStrToDegrees(const char* direction);
    static const char* ammoTypeToString(std::int32_t type);
    static std::int32_t animStateToVar(std::int32_t state);
    static const char* craftTechniqueToCraftName(std::int32_t technique);
    static std::int32_t craftTechniqueToItemProp(std::int32_t technique);
    /// The script global "$craftDesc<technique>"; empty when absent.
    static String craftTechniqueToCraftDesc(std::int32_t technique);
    static const char* potionEffectToAlchemyName(std::int32_t effect);
    static std::int32_t bodyOptionToAppearanceType(std::int32_t category, bool male);
    /// The display name of a unit command in log lines.
    static String cmdToString(std::int32_t code, std::int32_t category);

    /// Every conditional variable replaced by its text for its condition,
    /// evaluated anew on each call.
    String replaceConditionalTextVariables(const char* text) const;
    void addConditionalTextVariable(const char* variable, const char* condition, const char* whenTrue,
                                    const char* whenFalse);
    void clearConditionalTextVariables() { mConditionalVariables.clear(); }

    /// Ignored for a type outside 0 to 8.
    void addAppearanceOption(std::int32_t type, const char* name, bool restricted);
    std::int32_t getAppearanceOptionsCount(std::int32_t type, bool selectableOnly) const;
    String getAppearanceOptionString(std::int32_t type, std::int32_t index) const;
    void addCreatureType(std::int32_t id, const char* name, const char* skinPrefix);
    const CreatureType* findCreatureType(std::int32_t id) const;
    std::int32_t creatureNameToID(const char* name) const;

protected:
    std::vector<ConditionalVariable> mConditionalVariables;
    std::vector<AppearanceOption> mAppearanceOptions[AppearanceTypes];
    std::vector<String> mStatNames;
    std::vector<String> mSkillNames;
    std::vector<CreatureType> mCreatureTypes;
    std::vector<String> mMetalNames;
};
