/*
 * Translates between numbers and names by searching constant tables and the vectors held by the
 * converter, and fills variables into game text. Stat, skill and metal ids are positions in their
 * vectors, so reordering a vector changes the meaning of its ids. Item and upgrade conversions ask
 * the virtual getItemKind and getCraftLevelEffect, whose base versions return false and so lead to
 * the fallback results. Character and gender text depend on the first player character in the
 * controller's list, while conditional text evaluates script on each call.
 */
#include "krn_common/converterCommon.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
// The code is stored beside its label because the codes in a table are not consecutive: the
// movement table goes from 3 to 27.
struct CommandName
{
    std::int32_t code;
    const char* name;
};

constexpr CommandName MovementNames[] = {
    {0, "Move"}, {1, "Rotate"}, {2, "Move No Mech"}, {3, "Move Full Path"}, {27, "Move Shadow Follow"},
};
constexpr CommandName EquipmentNames[] = {
    {4, "Unequip item"}, {5, "Equip item"}, {6, "Use Item"}, {7, "Reload weap"}, {26, "Clear equipped item"},
};
// Also searched for category 3 when the equipment table has no match. Codes absent from here, such
// as 20, are shown as plain numbers.
constexpr CommandName OtherNames[] = {
    {8, "Bloodpool"},   {9, "Wait proj"},    {10, "Upd. model"},        {11, "Wait char"},
    {12, "Upd. bounds"}, {13, "Enable col."}, {14, "Wait time"},         {15, "Idle"},
    {16, "Interact"},   {17, "Set Ambient"}, {18, "Bash Door"},         {19, "Use item"},
    {21, "Simulate Trigger"}, {22, "Attack"}, {23, "Clear Selection Hotslot"}, {24, "Select Slot"},
};

// Taking the array by reference lets one function serve tables of different lengths. Null means no
// entry, and the caller then picks its own fallback text.
template <std::size_t N>
const char* lookUp(const CommandName (&table)[N], std::int32_t code)
{
    for (const CommandName& entry : table)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

String animText(std::int32_t code)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Anim cmd %d", code);
    return String(text);
}

String codeText(std::int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", code);
    return String(text);
}
} // namespace

// The category selects the table and the fallback. Code 27 in category 1 gives "Move Shadow
// Follow", code 4 in category 1 gives "Anim cmd 4", and code 20 in category 4 gives "20".
String CConverterCommon::cmdToString(std::int32_t code, std::int32_t category)
{
    switch (category)
    {
    case 1:
        if (const char* name = lookUp(MovementNames, code))
            return String(name);
        return animText(code);
    case 2:
        return animText(code);
    case 3:
        if (const char* name = lookUp(EquipmentNames, code))
            return String(name);
        // An equipment command without its own label is tried in the general table: code 8 in
        // category 3 gives "Bloodpool".
        [[fallthrough]];
    case 4:
        if (const char* name = lookUp(OtherNames, code))
            return String(name);
        return codeText(code);
    default:
        return codeText(code);
    }
}

namespace
{
// The position found is the id, so with duplicate names the first one wins. A null name gives -1,
// like an unknown one.
std::int32_t findNoCase(const std::vector<String>& names, const char* name)
{
    if (!name)
        return -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The sign is tested before the cast, since a negative id would become a huge index. The pointer
// belongs to the vector's entry and must not be kept across changes to the vector.
const char* nameAt(const std::vector<String>& names, std::int32_t id)
{
    return id >= 0 && std::size_t(id) < names.size() ? names[std::size_t(id)].c_str() : "";
}

// An entry's position in the table is its technique number, so entries must not be moved:
// itemPropToCraftTechnique returns these positions as literal numbers.
struct Technique
{
    const char* name;
    // Several techniques share a property. Hardened Weapon, Hardened Armor and Hardened Shield all
    // have 2, and the reverse conversion needs the item to tell them apart.
    std::int32_t itemProperty;
};
constexpr Technique Techniques[] = {
    {"Metalwork", 0},         {"Balanced Weapon", 3},  {"Flexible Weapon", 3},   {"Mechanical Upgrade", 3},
    {"Hardened Weapon", 2},   {"Lightened Armor", 3},  {"Hardened Armor", 2},    {"Masterwork Weapon", 1},
    {"Masterwork Armor", 1},  {"Reinforced Armor", 13}, {"Serrated Edge", 10},   {"Hardened Shield", 2},
    {"Masterwork Shield", 1}, {"Reinforced Shield", 13}, {"Lightened Shield", 3}, {"Sharpen", 19},
};
// Computed from the table so that the range checks follow when an entry is added.
constexpr std::int32_t TechniqueCount = std::int32_t(sizeof(Techniques) / sizeof(Techniques[0]));

/// Every occurrence of what replaced by with; the inserted text is not searched again.
std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (what.empty())
        return text;
    // The search goes on behind the inserted text, so replacing "a" with "aa" ends after one pass.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
} // namespace

std::int32_t CConverterCommon::statNameToStatID(const char* name) const
{
    return findNoCase(mStatNames, name);
}

const char* CConverterCommon::statIDToStatName(std::int32_t id) const
{
    return nameAt(mStatNames, id);
}

std::int32_t CConverterCommon::skillNameToSkillID(const char* name) const
{
    return findNoCase(mSkillNames, name);
}

const char* CConverterCommon::skillIDToSkillName(std::int32_t id) const
{
    return nameAt(mSkillNames, id);
}

// Unlike the stat and skill lookups, an id out of range is also warned about.
const char* CConverterCommon::metalIDToMetalName(std::int32_t id) const
{
    if (id < 0 || std::size_t(id) >= mMetalNames.size())
    {
        CIO::warning("%s", "CConverterCommon::metalIDToMetalName() - unknown metal ID");
        return "";
    }
    return mMetalNames[std::size_t(id)].c_str();
}

// With report set, an unknown name gives 0, which is also the id of the first metal. A caller that
// must tell the two apart passes false and tests for -1.
std::int32_t CConverterCommon::metalNameToMetalID(const char* name, bool report) const
{
    const std::int32_t id = findNoCase(mMetalNames, name);
    if (id >= 0 || !report)
        return id;
    CIO::warning("%s", "CConverterCommon::metalNameToMetalID() - couldn't find appropriate string.");
    return 0;
}

std::int32_t CConverterCommon::dirStrToDegrees(const char* direction)
{
    // Listed clockwise from north in steps of 45 degrees, so the position gives the angle: "SE" is
    // at 3 and yields 135.
    static constexpr const char* Directions[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    if (!direction || !direction[0])
    {
        CIO::warning("%s - empty parameter.", "CConverterCommon::dirStrToDegrees");
        return 0;
    }
    for (std::int32_t i = 0; i < 8; ++i)
        if (strcasecmp(Directions[i], direction) == 0)
            return i * 45;
    CIO::warning("%s - unknown direction %s", "CConverterCommon::dirStrToDegrees", direction);
    return 0;
}

const char* CConverterCommon::ammoTypeToString(std::int32_t type)
{
    static constexpr const char* Names[] = {"regular", "barbed", "piercing"};
    if (type >= 0 && type < 3)
        return Names[type];
    CIO::warning("%s - unknown ammo type.", "CConverterCommon::ammoTypeToString");
    return "unknown";
}

std::int32_t CConverterCommon::animStateToVar(std::int32_t state)
{
    // Indexed by state. The mapping cannot be reversed: states 5 and 17 both give 7, and states 0
    // and 16 both give 0, which is also the result for an unknown state.
    static constexpr std::int32_t Variables[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 0, 7};
    if (state >= 0 && state < 18)
        return Variables[state];
    CIO::warning("%s - unknown anim id.", "CConverterCommon::animStateToVar");
    return 0;
}

const char* CConverterCommon::craftTechniqueToCraftName(std::int32_t technique)
{
    if (technique >= 0 && technique < TechniqueCount)
        return Techniques[technique].name;
    CIO::warning("%s - unknown technique.", "CConverterCommon::craftTechniqueToCraftName");
    return "";
}

// The failure value is -1 because 0 is a real property here, the one of technique 0.
std::int32_t CConverterCommon::craftTechniqueToItemProp(std::int32_t technique)
{
    if (technique >= 0 && technique < TechniqueCount)
        return Techniques[technique].itemProperty;
    CIO::warning("%s - unknown technique.", "CConverterCommon::craftTechniqueToItemProp");
    return -1;
}

// The number is not checked against the technique table. Technique 4 reads $craftDesc4, and a
// variable that yields null gives an empty text without a warning.
String CConverterCommon::craftTechniqueToCraftDesc(std::int32_t technique)
{
    char name[32];
    std::snprintf(name, sizeof(name), "$craftDesc%d", technique);
    const char* text = Con::getVariableText(name);
    return String(text ? text : "");
}

const char* CConverterCommon::potionEffectToAlchemyName(std::int32_t effect)
{
    static constexpr const char* Names[] = {"Healing", "Berserk",    "Neurostimulant", "Poison",
                                            "Acid",    "LiquidFire", "BlackPowder"};
    if (effect >= 0 && effect < 7)
        return Names[effect];
    CIO::warning("%s - unknown effect.", "CConverterCommon::potionEffectToAlchemyName");
    return "error";
}

// Category 3 splits into two types by sex, which moves the later ones up by one: category 4 gives
// 5 and category 7 gives 8. The fallback 9 lies just outside AppearanceTypes, so the appearance
// methods find no options for it.
std::int32_t CConverterCommon::bodyOptionToAppearanceType(std::int32_t category, bool male)
{
    switch (category)
    {
    case 1: return 1;
    case 2: return 2;
    case 3: return male ? 3 : 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    default:
        CIO::warning("%s - unsupported body option.", "CConverterCommon::bodyOptionToAppearanceType");
        return 9;
    }
}

// Entries are applied in the order they were added, each on the result of the one before, so a
// text inserted by one entry can contain the variable of a later one.
String CConverterCommon::replaceConditionalTextVariables(const char* text) const
{
    std::string result(text ? text : "");
    for (const ConditionalVariable& entry : mConditionalVariables)
    {
        // The condition is run as a script expression even if its variable does not occur in the
        // text, so any side effects happen on every call.
        const bool holds = Con::evaluateFormatted("return (%s);", entry.condition.c_str()).getBool();
        result = replaceAll(result, entry.variable.c_str(), (holds ? entry.whenTrue : entry.whenFalse).c_str());
    }
    return String(result.c_str());
}

// Null arguments are stored as empty texts. An entry with an empty variable is kept but replaces
// nothing, and adding the same variable twice does not overwrite the first entry.
void CConverterCommon::addConditionalTextVariable(const char* variable, const char* condition, const char* whenTrue,
                                                  const char* whenFalse)
{
    mConditionalVariables.push_back({String(variable ? variable : ""), String(condition ? condition : ""),
                                     String(whenTrue ? whenTrue : ""), String(whenFalse ? whenFalse : "")});
}

void CConverterCommon::addAppearanceOption(std::int32_t type, const char* name, bool restricted)
{
    if (type >= 0 && type < AppearanceTypes)
        mAppearanceOptions[type].push_back({String(name ? name : ""), restricted});
}

// With selectableOnly the count leaves out restricted options, so it is not a bound for indices:
// three options of which one is restricted count as 2, yet their indices run from 0 to 2.
std::int32_t CConverterCommon::getAppearanceOptionsCount(std::int32_t type, bool selectableOnly) const
{
    if (type < 0 || type >= AppearanceTypes)
        return 0;
    std::int32_t count = 0;
    for (const AppearanceOption& option : mAppearanceOptions[type])
        if (!selectableOnly || !option.restricted)
            ++count;
    return count;
}

String CConverterCommon::getAppearanceOptionString(std::int32_t type, std::int32_t index) const
{
    // This covers the type as well: a type out of range has a count of 0, so every index is
    // refused before the array is touched.
    if (index < 0 || index >= getAppearanceOptionsCount(type, false))
    {
        CIO::warning("%s - wrong appearance option index (%d) in appearance type %d.",
                     "CConverterCommon::getAppearanceOptionString", index, type);
        return String("<error>");
    }
    return mAppearanceOptions[type][std::size_t(index)].name;
}

// Ids are not checked for duplicates. The lookups return the first match, so a later entry with
// the same id is not found by findCreatureType.
void CConverterCommon::addCreatureType(std::int32_t id, const char* name, const char* skinPrefix)
{
    mCreatureTypes.push_back({id, String(name ? name : ""), String(skinPrefix ? skinPrefix : "")});
}

// The pointer leads into the vector, and a later addCreatureType may move the entries, so it
// should be used at once and not stored.
const CConverterCommon::CreatureType* CConverterCommon::findCreatureType(std::int32_t id) const
{
    for (const CreatureType& entry : mCreatureTypes)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

std::int32_t CConverterCommon::creatureNameToID(const char* name) const
{
    for (const CreatureType& entry : mCreatureTypes)
        if (name && strcasecmp(entry.name.c_str(), name) == 0)
            return entry.id;
    return -1;
}

namespace
{
/// The first character of the game's list with the player-character flag.
const CCharacterCommon* findPC()
{
    // Both the controller and single list entries may be null. Callers have to handle a null
    // result, which also covers a list with no player character.
    if (const CGC* controller = CGC::get())
        for (const CCharacterCommon* character : controller->mCharacters)
            if (character && character->isPC())
                return character;
    return nullptr;
}

/// A description text from the game's data filled with effect values: "%d"
/// takes the next value and "%%" gives "%"; every other character, and a
/// "%d" past the values, is copied as it is.
std::string formatEffects(const char* format, std::initializer_list<std::int32_t> values)
{
    std::string result;
    auto next = values.begin();
    for (const char* at = format; *at; ++at)
    {
        // Looking one character ahead stays within the text, since at the last character it reads
        // the terminator. With the single value 5, "%d%% or %d" becomes "5% or %d".
        if (at[0] == '%' && at[1] == '%')
        {
            result += '%';
            ++at;
        }
        else if (at[0] == '%' && at[1] == 'd' && next != values.end())
        {
            result += std::to_string(*next++);
            ++at;
        }
        else
            result += *at;
    }
    return result;
}

// Weapon classes 5 and 6 are left out. For property 3 they have techniques of their own, and for
// properties 2, 10 and 19 they have none.
bool isMeleeOrThrowing(const CConverterCommon::ItemKind& kind)
{
    return kind.type == 1 && ((kind.weaponClass >= 0 && kind.weaponClass <= 4) || kind.weaponClass == 7);
}
} // namespace

String CConverterCommon::craftTechniqueToTechEffectDesc(std::int32_t technique, std::int32_t level) const
{
    char name[32];
    std::snprintf(name, sizeof(name), "$craftEffectDesc%d", technique);
    const char* format = Con::getVariableText(name);
    // Also keeps the index into Techniques below valid. Numbers 0 and 15 have table entries but
    // get no effect text here.
    if (technique < 1 || technique > 14)
    {
        CIO::warning("%s - unknown technique.", "CConverterCommon::craftTechniqueToTechEffectDesc");
        return String();
    }
    std::int32_t minEffect = 0;
    std::int32_t maxEffect = 0;
    // The upgrade is looked up by the technique's name, not its number, so renaming a table entry
    // also changes this lookup. A failure gives an empty text without a warning.
    if (!getCraftLevelEffect(Techniques[technique].name, level, minEffect, maxEffect))
        return String();
    // Only technique 7 supplies two values: "%d to %d" with 2 and 4 gives "2 to 4". For the others
    // a second "%d" would stay in the text.
    const std::string text = technique == 7 ? formatEffects(format ? format : "", {minEffect, maxEffect})
                                            : formatEffects(format ? format : "", {minEffect});
    return String(text.c_str());
}

// The reverse of craftTechniqueToItemProp. As a property alone is ambiguous, the item's kind
// decides: property 1 gives 7 for a weapon, 8 for body armour or a helmet and 12 for a shield.
std::int32_t CConverterCommon::itemPropToCraftTechnique(std::int32_t property, const CInvItem& item) const
{
    // Answered before the item's record is read, so even an item unknown to the database gives 0.
    if (property == 0)
        return 0;
    ItemKind kind;
    if (!getItemKind(item, kind))
        return -1;
    // An item of type 3 without protection does not count as armour and gets -1 for every property
    // other than 0.
    const bool bodyArmour = kind.type == 3 && kind.protection > 0;
    const bool helmet = kind.type == 8;
    const bool weapon = kind.type == 1;
    const bool shield = kind.type == 13;
    const bool meleeOrThrowing = isMeleeOrThrowing(kind);
    switch (property)
    {
    case 1:
        return bodyArmour || helmet ? 8 : weapon ? 7 : shield ? 12 : -1;
    case 2:
        return bodyArmour || helmet ? 6 : meleeOrThrowing ? 4 : shield ? 11 : -1;
    // The property with the most techniques: 5 for body armour, 1 for melee and throwing weapons,
    // 2 for class 5, 3 for class 6 and 14 for shields. Helmets have none here, unlike under
    // properties 1, 2 and 13.
    case 3:
        if (bodyArmour)
            return 5;
        if (meleeOrThrowing)
            return 1;
        if (weapon && kind.weaponClass == 5)
            return 2;
        if (weapon && kind.weaponClass == 6)
            return 3;
        return shield ? 14 : -1;
    case 10:
        return meleeOrThrowing ? 10 : -1;
    case 13:
        return bodyArmour || helmet ? 9 : shield ? 13 : -1;
    case 19:
        return meleeOrThrowing ? 15 : -1;
    default:
        return -1;
    }
}

const char* CConverterCommon::specialWeaponToAlchemyName(const CInvItem* item) const
{
    ItemKind kind;
    // A null or unknown item gives "error" silently. The warning further down is for known items
    // without a matching fill.
    if (!item || !getItemKind(*item, kind))
        return "error";
    constexpr std::uint32_t AlchemicalBits = 0x7Cu; // bits 2 to 6
    // The mask admits bits 2 to 6, but only 3, 4 and 6 have names; a weapon with just bit 2 or 5
    // reaches the warning. If several named bits are set, the lowest decides.
    if (kind.type == 1 && (kind.flags & AlchemicalBits))
    {
        if (kind.flags & (1u << 3))
            return "Acid";
        if (kind.flags & (1u << 4))
            return "LiquidFire";
        if (kind.flags & (1u << 6))
            return "BlackPowder";
    }
    CIO::warning("%s - unknown alchemy weapon with ID %d.", "CConverterCommon::specialWeaponToAlchemyName",
                 static_cast<std::int32_t>(item->id));
    return "error";
}

// Without a player character the whole text is lost, not merely its variables, so the result can
// be empty for a non-empty input.
String CConverterCommon::replaceCharTextVariables(const char* text) const
{
    const CCharacterCommon* pc = findPC();
    if (!pc)
    {
        CIO::warning("%s - PC not found.", "CConverterCommon::replaceCharTextVariables");
        return String();
    }
    std::string result = replaceAll(text ? text : "", "<pc_name>", pc->getName());
    result = replaceAll(result, "<charname>", pc->getName());
    result = replaceAll(result, "<nl>", "\n");
    // Gender variables come last, so they are also replaced inside text that the earlier steps
    // inserted.
    return replaceGenderTextVariables(result.c_str());
}

String CConverterCommon::replaceGenderTextVariables(const char* text) const
{
    const CCharacterCommon* pc = findPC();
    if (!pc)
    {
        CIO::warning("%s - PC not found.", "CConverterCommon::replaceGenderTextVariables");
        return String();
    }
    // Gender 1 selects the male text and any other value the female one.
    const bool male = pc->getGender() == 1;
    std::string result(text ? text : "");
    for (const GenderVariable& entry : mGenderVariables)
        result =
            replaceAll(result, entry.variable.c_str(), (male ? entry.maleText : entry.femaleText).c_str());
    return String(result.c_str());
}

// Entries are appended without a check for duplicates. For a repeated variable,
// findGenderTextVariable returns the one added first.
void CConverterCommon::addGenderTextVariable(const char* variable, const char* maleText,
                                             const char* femaleText)
{
    mGenderVariables.push_back({String(variable ? variable : ""), String(maleText ? maleText : ""),
                                String(femaleText ? femaleText : "")});
}

// Case matters here, unlike in the name lookups, which matches the exact search that replaceAll
// does. The pointer must not be kept once entries are added or cleared.
const CConverterCommon::GenderVariable* CConverterCommon::findGenderTextVariable(const char* variable) const
{
    for (const GenderVariable& entry : mGenderVariables)
        if (variable && std::strcmp(entry.variable.c_str(), variable) == 0)
            return &entry;
    return nullptr;
}
