// CConverterCommon: the game's dictionary between names and ids (stats,
// skills, metals, directions, ammunition, animation states, crafting
// techniques, potions, unit commands), the appearance options and creature
// types that scripts fill, and the gender and conditional text variables.
//
// Contract: name lookups ignore case; unknown input gives the fallback
// result ("unknown", "error", "<error>", "", -1, 0 or 9), with a warning
// where the game reports it, never a failure. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"

struct CInvItem;

class CConverterCommon
{
public:
    static constexpr std::int32_t AppearanceTypes = 9;

    virtual ~CConverterCommon() = default;

    struct GenderVariable
    {
        String variable;
        String maleText;
        String femaleText;
    };
    /// What the conversions read of an item's database record: its type (1
    /// weapon, 3 armour, 8 helmet, 13 shield), weapon class, flag word and
    /// protection value.
    struct ItemKind
    {
        std::int32_t type = -1;
        std::int32_t weaponClass = -1;
        std::uint32_t flags = 0;
        std::int32_t protection = 0;
    };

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

    /// "$craftEffectDesc<technique>" filled with the effect of the
    /// technique's upgrade level: the minimum, and for technique 7 also the
    /// maximum. The variable is data: only "%d" and "%%" are formatted.
    /// Empty for an unknown technique (warned) or upgrade level.
    String craftTechniqueToTechEffectDesc(std::int32_t technique, std::int32_t level) const;
    /// The crafting technique that sets the item property on such an item, -1 when none.
    std::int32_t itemPropToCraftTechnique(std::int32_t property, const CInvItem& item) const;
    /// The alchemy name of an alchemical weapon's fill; "error" otherwise.
    const char* specialWeaponToAlchemyName(const CInvItem* item) const;

    /// "<pc_name>", "<charname>" and "<nl>", then the gender variables; empty
    /// with a warning when there is no player character.
    String replaceCharTextVariables(const char* text) const;
    /// Each gender variable replaced by its text for the player character's
    /// gender; empty with a warning when there is no player character.
    String replaceGenderTextVariables(const char* text) const;
    void addGenderTextVariable(const char* variable, const char* maleText, const char* femaleText);
    /// The first entry whose variable equals the text exactly, or null.
    const GenderVariable* findGenderTextVariable(const char* variable) const;
    void clearGenderTextVariables() { mGenderVariables.clear(); }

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
    /// The effect range of a crafting technique's upgrade level, from the
    /// crafting progression; false when the technique or level is missing.
    virtual bool getCraftLevelEffect(const char* technique, std::int32_t level, std::int32_t& minEffect,
                                     std::int32_t& maxEffect) const
    {
        return false;
    }
    /// The item's database record; false for an item the database does not know.
    virtual bool getItemKind(const CInvItem& item, ItemKind& kind) const { return false; }

public:
    // The tables, read by id directly; their counts are fixed at construction.
    std::vector<GenderVariable> mGenderVariables;
    std::vector<ConditionalVariable> mConditionalVariables;
    std::vector<AppearanceOption> mAppearanceOptions[AppearanceTypes];
    std::vector<String> mStatNames;
    std::vector<String> mSkillNames;
    std::vector<CreatureType> mCreatureTypes;
    std::vector<String> mMetalNames;
};
