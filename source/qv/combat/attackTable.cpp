// The attack table's shared parts: the effect keyword registry, the tag
// names, the effect list grammar, the weapons' passive effect lists and the
// effect value tags of the combat log texts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"

namespace
{
struct EffectKeyword
{
    std::int32_t id;
    const char* keyword;
};

// The id comes from the field, not from the position, so rows may stand in any order (8 stands
// before 7). Ids run from 0 to 30 without gaps, and a new row must go together with EffectCount,
// because fillEffectsMap compares the two.
constexpr EffectKeyword kEffectKeywords[] = {
    {0, "None"},
    {1, "DR_Coef"},
    {2, "CS_Mod"},
    {3, "CS_Coef"},
    {4, "knockdown"},
    {5, "noKnockdown"},
    {6, "thcPenalty_Coef"},
    {8, "dodgePenalty_Coef"},
    {7, "blockPenalty_Coef"},
    {9, "statPenalty"},
    {10, "criticalDamage"},
    {11, "cripple"},
    {12, "disarm"},
    {13, "splitShield"},
    {14, "impale"},
    {15, "immobilize"},
    {16, "choking"},
    {17, "passiveChance_Mod"},
    {18, "damage_Coef"},
    {19, "damage_Mod"},
    {20, "damage_Extra"},
    {21, "slowdown"},
    {22, "bleeding"},
    {23, "feint"},
    {24, "armourDmgChance_Mod"},
    {25, "armourDmg"},
    {26, "net"},
    {27, "knockdownDist"},
    {28, "minDamage"},
    {29, "apPenalty"},
    {30, "CS_DamageCoefMod"},
};

// A function-local static is built on the first call, so the registry can be used while other
// static objects are still being set up. It starts empty; fillEffectsMap fills it, and the public
// lookups call that first.
std::map<String, std::int32_t>& keywordToId()
{
    static std::map<String, std::int32_t> map;
    return map;
}

std::map<std::int32_t, String>& idToKeyword()
{
    static std::map<std::int32_t, String> map;
    return map;
}

/// The text without white space, as keywords are compared.
String withoutBlanks(const char* text)
{
    std::string kept;
    // isspace is undefined for negative values, so the cast keeps bytes above 127 valid where char
    // is signed.
    for (const char* c = text; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            kept += *c;
    return String(kept.c_str());
}

String trimmed(const String& text)
{
    return text.trim();
}

/// The value as the combat texts show it: two decimals when it has a
/// fraction worth showing, else a whole number.
String effectValueText(float value)
{
    // 64 bytes hold even the largest float written out in full, about 39 digits and a sign.
    char buffer[64];
    const float whole = std::trunc(value);
    // 2.5 becomes "2.50", while 3.0005 lies within the 0.001 tolerance and becomes "3". The two
    // tests that follow keep NaN, infinities and values outside the 32-bit range away from the
    // integer cast, which would be undefined for them.
    if (std::fabs(value - whole) > 0.001f)
        std::snprintf(buffer, sizeof buffer, "%0.2f", double(value));
    else if (whole >= 2147483647.0f || whole < -2147483648.0f || std::isnan(whole))
        std::snprintf(buffer, sizeof buffer, "%0.0f", double(whole));
    else
        std::snprintf(buffer, sizeof buffer, "%d", std::int32_t(whole));
    return String(buffer);
}
} // namespace

// The position of a name is its bit in the tag mask: "fast" is bit 0, "push" bit 10. A name put in
// the middle shifts every later bit, so the order must stay in step with the Tag constants. A
// missing name would leave a null pointer that parseTags hands to strcasecmp.
const char* const AttackData::kTagNames[AttackData::TagCount] = {
    "fast",
    "power",
    "counterattack3",
    "counterattack4",
    "counterattack5",
    "counterattack6",
    "multishot",
    "impale",
    "force_ranged",
    "reroll_damage",
    "push",
    "interrupt",
    "bolas_head",
    "bolas_legs",
    "flurry",
    "AoO",
    "feint",
    "cs_bleeding",
    "aimed_head",
    "regular",
    "arterial_strike",
    "knockdown",
    "aimed_torso",
    "aimed_arms",
    "aimed_legs",
    "whirlwind",
    "double_tap",
    "cleave",
    "psy",
    "counterattack_ranged",
};

// "fast;PUSH" sets bits 0 and 10 and gives 1025: case is ignored, and a repeated name changes
// nothing. Unknown names are dropped without a warning, and null text gives 0.
std::uint64_t AttackData::parseTags(const char* text)
{
    std::uint64_t mask = 0;
    for (const String& part : CIO::splitString(text ? text : "", ";"))
    {
        const String name = trimmed(part);
        for (std::uint32_t bit = 0; bit < TagCount; ++bit)
            if (strcasecmp(name.c_str(), kTagNames[bit]) == 0)
            {
                // The one is widened before the shift, so the mask has room for tags up to bit 63.
                mask |= std::uint64_t(1) << bit;
                break;
            }
    }
    return mask;
}

// Fills both maps once; a filled keyword map marks the work as done, so repeated calls cost one
// test.
void AttackData::fillEffectsMap()
{
    std::map<String, std::int32_t>& ids = keywordToId();
    if (!ids.empty())
        return;
    for (const EffectKeyword& entry : kEffectKeywords)
        ids.emplace(String(entry.keyword), entry.id);
    // emplace ignores a keyword it already holds, so a duplicate row shows up here as a smaller
    // size. The mismatch is logged, and the reverse map is built all the same.
    if (ids.size() != EffectCount)
        CIO::error("%s - effects number mismatch.", "AttackData::fillEffectsMap");
    for (const auto& [keyword, id] : ids)
        idToKeyword()[id] = keyword;
}

const std::map<String, std::int32_t>& AttackData::effectIds()
{
    fillEffectsMap();
    return keywordToId();
}

const std::map<std::int32_t, String>& AttackData::effectNames()
{
    fillEffectsMap();
    return idToKeyword();
}

// White space is removed inside the keyword too, so "DR_ Coef" finds id 1. Callers must test for a
// negative result, since 0 is the valid id of "None".
std::int32_t AttackData::findEffectId(const char* keyword)
{
    const auto& ids = effectIds();
    const auto found = ids.find(withoutBlanks(keyword ? keyword : ""));
    return found == ids.end() ? -1 : found->second;
}

String AttackData::effectName(std::int32_t id)
{
    const auto& names = effectNames();
    const auto found = names.find(id);
    return found == names.end() ? String() : found->second;
}

// Picks the tag that getFirstAttackWithTag then searches for. Classes 0 to 4 are told apart by
// weapon speed, classes 5 and 6 share the ranged counter, and other classes have none.
std::int32_t AttackData::weapToCounteratackTag(const CInvItem* weapon)
{
    constexpr const char* kName = "AttackData::weapToCounteratackTag";
    if (!weapon || weapon->isEmpty() || !weapon->existsInDb())
    {
        CIO::warning("%s - wrong weapon ptr.", kName);
        return TagNone;
    }
    if (weapon->isShield())
        return TagNone;
    const std::int32_t weaponClass = weapon->getWeaponClass();
    if (weapon->isWeapon() && weaponClass >= 0 && weaponClass <= 4)
    {
        // Speeds 3 to 6 map to four tags in a row, so these must keep consecutive bits: speed 5
        // gives TagCounterattack3 + 2, the tag named "counterattack5".
        switch (weapon->getSpeed())
        {
        case 3:
            return TagCounterattack3;
        case 4:
            return TagCounterattack3 + 1;
        case 5:
            return TagCounterattack3 + 2;
        case 6:
            return TagCounterattack3 + 3;
        default:
            CIO::warning("%s - unsupported weapon speed.", kName);
            return TagNone;
        }
    }
    if (!weapon->isWeapon())
    {
        // The melee test reports the item that is no weapon; it has no
        // ranged counter either.
        (void)weapon->isWeaponMelee();
        return TagNone;
    }
    return weaponClass == 5 || weaponClass == 6 ? std::int32_t(TagCounterattackRanged)
                                                : std::int32_t(TagNone);
}

// Entries are separated by semicolons, each a keyword with optional arguments
// (value1,value2,function). "knockdown;damage_Mod(2,5,foo)" appends type 4, then type 19 with
// values 2 and 5 and the function foo. The list is appended to, not cleared, so a caller that
// wants a fresh one empties it first.
void CGC::parseEffects(const char* text, std::vector<AttackEffect>& effects)
{
    constexpr const char* kName = "CGC::parseEffects";
    for (const String& part : CIO::splitString(text ? text : "", ";"))
    {
        const char* raw = part.c_str();
        const char* open = std::strchr(raw, '(');
        if (open == raw)
            continue;
        const String keyword = open ? trimmed(String(raw, std::uint32_t(open - raw))) : trimmed(part);
        const std::int32_t id = AttackData::findEffectId(keyword.c_str());
        if (id < 0)
        {
            CIO::warning("%s - unknown attack effect \"%s\".", kName, open ? keyword.c_str() : raw);
            continue;
        }
        AttackEffect effect;
        effect.type = id;
        if (open)
        {
            const char* close = std::strchr(open + 1, ')');
            // An entry whose parenthesis never closes is dropped without a warning; the entries
            // after it are still read.
            if (!close)
                continue;
            const String arguments(open + 1, std::uint32_t(close - open - 1));
            const std::vector<String> values = CIO::splitString(arguments.c_str(), ",");
            // With empty parentheses the effect keeps its default values, just as if none were
            // written.
            if (!arguments.isEmpty())
            {
                // A missing value becomes 0, and so does text that atof can't read as a number.
                // Arguments past the third are ignored.
                effect.value1 = values.size() > 0 ? float(std::atof(values[0].c_str())) : 0.0f;
                effect.value2 = values.size() > 1 ? float(std::atof(values[1].c_str())) : 0.0f;
                if (values.size() > 2)
                    effect.function = trimmed(values[2]);
            }
        }
        effects.push_back(effect);
    }
}

void CGC::setWeaponPassiveEffects(const char* weaponClassName, const char* effects)
{
    const CConverter* converter = CConverter::get();
    const std::int32_t weaponClass = converter ? converter->skillNameToSkillID(weaponClassName) : -1;
    // The class indexes mPassiveEffects, so the range is checked before any list is touched. A
    // missing converter gives -1 and ends here as well.
    if (weaponClass < 0 || weaponClass >= WeaponClassCount)
    {
        CIO::warning("%s - incorrect weapon class %s.", "csetWeaponPassiveEffects", weaponClassName);
        return;
    }
    std::vector<AttackEffect>& list = mPassiveEffects[weaponClass];
    // The new text replaces the old list; empty text leaves the class without passive effects.
    list.clear();
    if (effects && *effects)
        parseEffects(effects, list);
}

// Returns the lowest matching attack index, so the order of the attacks decides between several
// with the same tag. A null item lifts the weapon restriction, and a negative tag matches nothing
// and gives -1.
std::int32_t CGC::getFirstAttackWithTag(std::int32_t tagBit, const CInvItem* item) const
{
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    // The smaller of the two counts bounds the loop, so an index is valid both for the item
    // database and for mAttacks. Without a database nothing is found.
    const std::size_t count =
        std::min<std::size_t>(database ? database->getAttackCount() : 0, mAttacks.size());
    for (std::size_t i = 0; i < count; ++i)
        if ((!item || item->allowsAttack(std::int32_t(i))) && tagBit >= 0 &&
            mAttacks[i].hasTag(std::uint32_t(tagBit)))
            return std::int32_t(i);
    return -1;
}

void CGC::replaceEffectValueTags(String& out, const char* text, const AttackEffect& entry, const HitData& hit,
                                 std::int32_t index) const
{
    out = String(text ? text : "");
    for (std::int32_t n = 1; n <= 2; ++n)
    {
        char tag[48];
        // Index -1 looks for <eff_val1> and <eff_val2>; index 2 looks for <eff_val2_1> and
        // <eff_val2_2>, so a text can name the values of several effects.
        if (index == -1)
            std::snprintf(tag, sizeof tag, "<eff_val%d>", n);
        else
            std::snprintf(tag, sizeof tag, "<eff_val%d_%d>", index, n);
        if (out.find(tag) == String::NPos)
            continue;
        float value = n == 1 ? entry.value1 : entry.value2;
        // The second value of an effect with a function may have been worked out during the hit.
        // The value stored in the hit under the effect's type then takes precedence over the one
        // from the table.
        if (n == 2 && !entry.function.isEmpty())
        {
            const auto found = hit.attackEffectValues.find(entry.type);
            if (found != hit.attackEffectValues.end())
                value = found->second;
        }
        out.replace(String(tag), effectValueText(value));
    }
}

// The argument counts include the function's own name in argv[0], so scripts pass exactly two
// arguments. Without a controller the call does nothing.
ConsoleFunction(setWeaponPassiveEffects, void, 3, 3, "")
{
    if (CGC* controller = CGC::get())
        controller->setWeaponPassiveEffects(argv[1].getText(), argv[2].getText());
}
