/*
 * Turns a script block that describes an attack into a record in the game controller's attack
 * table. The script fills the registered fields, then adding the object to the simulation runs
 * onAdd, which has construct translate keywords, effect lists and pair lists into an AttackData
 * and appends it. The position in the table is the attack's index, so the order in which scripts
 * add these objects matters. The object is only a carrier: once the record is stored it schedules
 * its own deletion. Malformed pairs are warned about and skipped, and the rest of the attack is
 * kept.
 */
#include "qv/combat/attackConstructor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"

namespace
{
constexpr const char* kAttackConstructorDoc =
    "@brief Defines one attack of the attack table: set its fields in the constructor block; the "
    "attack takes the next attack index and the object deletes itself at the next event.\n";

// One script word and the number stored for it. Several words may share a number, as "fast" style
// names do with "regular" and "normal", which both give 2.
struct Keyword
{
    const char* text;
    std::int32_t value;
};

constexpr Keyword kDamageTypes[] = {{"none", 0}, {"fast", 1}, {"regular", 2}, {"power", 3}, {"normal", 2}};
// Zero is both the value of "body" and "armor" and the result for an unknown word, so a misspelt
// target type silently becomes a body attack.
constexpr Keyword kTargetTypes[] = {{"head", 1},  {"helmet", 1}, {"body", 0},
                                    {"armor", 0}, {"ground", 2}, {"area", 2}};
// No word here has the value 0, so 0 in a record means that no listed attack type was given. The
// worm's attack choice treats 1 to 3 as area attacks and leaves 4 out, so these numbers must stay
// in step with it.
constexpr Keyword kAttackTypes[] = {
    {"cursor-centric", 1}, {"char-centric-fixed", 2}, {"char-centric-dir", 3}, {"multi-projectile", 4}};

/// The value of the first keyword equal to text without case; 0 for none.
template <std::size_t N>
std::int32_t matchKeyword(const String& text, const Keyword (&table)[N])
{
    for (const Keyword& entry : table)
        if (strcasecmp(text.c_str(), entry.text) == 0)
            return entry.value;
    return 0;
}

/// Base-10 like strtol, saturated to the int32 range.
std::int32_t readModifier(const char* text)
{
    // Parsing in 64 bits first lets the limits be tested before narrowing: "3000000000" becomes
    // 2147483647 instead of wrapping to a negative number. Text without a leading number gives 0,
    // and characters after the number are ignored.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return std::int32_t(value);
}

/// The two trimmed sides of "a = b", or false when the part does not split
/// into exactly two pieces.
bool splitPair(const String& part, String& key, String& value)
{
    const std::vector<String> pieces = CIO::splitString(part.c_str(), "=");
    // A second "=" makes three pieces, so "a = b = c" is refused as a whole. The outputs are
    // written only on success.
    if (pieces.size() != 2)
        return false;
    // Trimming lets scripts put spaces around "=" and after ";" without these becoming part of a
    // map key or a creature name.
    key = pieces[0].trim();
    value = pieces[1].trim();
    return true;
}
} // namespace

std::int32_t TypeAttackConstructorRef = -1;

namespace
{
SimObjectRefConsoleBaseType<AttackConstructor> gTypeAttackConstructorRef(&TypeAttackConstructorRef,
                                                                         "TypeAttackConstructorRef");
} // namespace

ConcreteClassRep<AttackConstructor> AttackConstructor::sClassRep("AttackConstructor", "TypeAttackConstructor",
                                                                 &SimObject::sClassRep, "",
                                                                 kAttackConstructorDoc);

const EngineTypeInfo* AttackConstructor::staticGetType()
{
    // A function-local static, so the type description is built on the first call and can ask
    // SimObject for its own description at that point, independent of the order in which other
    // files initialize their globals.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AttackConstructor, _Private::_ConcreteClassBase<AttackConstructor>>>
        sType("AttackConstructor", &EngineExportScope::root(), kAttackConstructorDoc,
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AttackConstructor::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(AttackConstructor);
ENGINE_EXPORT_STATIC_GET_TYPE(AttackConstructor);

// Registers the members under the same names that scripts use, so renaming one here breaks the
// attack definitions that set it. Numbers are registered as TypeS32 and must stay std::int32_t
// members, as the console writes through the offset.
void AttackConstructor::initPersistFields()
{
    using A = AttackConstructor;
    beginFieldGroup("Attack");
    addTypedField("nameIndex", TypeS32, fieldOffset(&A::nameIndex));
    addTypedField("damageType", TypeRealString, fieldOffset(&A::damageType));
    addTypedField("targetType", TypeRealString, fieldOffset(&A::targetType));
    addTypedField("apModifier", TypeS32, fieldOffset(&A::apModifier));
    addTypedField("apOverride", TypeS32, fieldOffset(&A::apOverride));
    addTypedField("thcModifier", TypeS32, fieldOffset(&A::thcModifier));
    addTypedField("effects", TypeRealString, fieldOffset(&A::effects));
    addTypedField("criticalEffects", TypeRealString, fieldOffset(&A::criticalEffects));
    addTypedField("attackType", TypeRealString, fieldOffset(&A::attackType));
    addTypedField("thcFunc", TypeRealString, fieldOffset(&A::thcFunc));
    addTypedField("thcCriticalFunc", TypeRealString, fieldOffset(&A::thcCriticalFunc));
    addTypedField("tilesFunc", TypeRealString, fieldOffset(&A::tilesFunc));
    addTypedField("forceRange", TypeS32, fieldOffset(&A::forceRange));
    addTypedField("animAttacks", TypeRealString, fieldOffset(&A::animAttacks));
    addTypedField("tags", TypeRealString, fieldOffset(&A::tags));
    addTypedField("creatureThcMods", TypeRealString, fieldOffset(&A::creatureThcMods));
    addTypedField("creatureCsMods", TypeRealString, fieldOffset(&A::creatureCsMods));
    addTypedField("creatureAdcMods", TypeRealString, fieldOffset(&A::creatureAdcMods));
    addTypedField("creatureDamageMods", TypeRealString, fieldOffset(&A::creatureDamageMods));
    addTypedField("creatureDrMods", TypeRealString, fieldOffset(&A::creatureDrMods));
    endFieldGroup("Attack");
}

bool AttackConstructor::onAdd()
{
    // Registration with the simulation comes first; if it fails, no record is appended and no
    // attack index is used up.
    if (!Parent::onAdd())
        return false;
    AttackData data;
    construct(data);
    // The index of the new attack is the table size before this push. The record is moved, so data
    // must not be read afterwards.
    if (CGC* controller = CGC::get())
        controller->mAttacks.push_back(std::move(data));
    char command[64];
    // The deletion goes through the event queue because the object is still inside its own onAdd
    // and its caller goes on using it. The id needs at most ten digits, so the command fits the
    // buffer.
    std::snprintf(command, sizeof command, "%u.schedule(0, \"delete\");", getId());
    Con::evaluateText(command);
    return true;
}

void AttackConstructor::construct(AttackData& data) const
{
    // Only a warning: the attack is still built and onAdd still appends it, so the indexes of
    // later attacks do not shift.
    if (nameIndex == -1)
        CIO::warning("%s - attack has no name assigned.", "AttackConstructor::construct");
    data.nameIndex = nameIndex;
    // The three keyword fields are matched without regard to case, and a word that is not in the
    // table gives 0 without a warning.
    data.damageType = matchKeyword(damageType, kDamageTypes);
    data.targetType = matchKeyword(targetType, kTargetTypes);
    data.apModifier = apModifier;
    // Some fields change their name on the way: apOverride becomes the fixed AP cost and
    // forceRange the forced range. Both default to -1 and are copied without a check.
    data.fixedApCost = apOverride;
    data.thcModifier = thcModifier;
    CGC::parseEffects(effects.c_str(), data.effects);
    CGC::parseEffects(criticalEffects.c_str(), data.criticalEffects);
    data.thcFunction = thcFunc;
    data.criticalFunction = thcCriticalFunc;
    data.attackType = matchKeyword(attackType, kAttackTypes);
    data.tilesFunction = tilesFunc;
    data.forcedRange = forceRange;
    // The name index goes along only to identify the attack in warnings.
    parseAnimations(animAttacks.c_str(), data.animations, nameIndex);
    parseCreatureMods(creatureThcMods.c_str(), data.creatureThcModifier, nameIndex);
    parseCreatureMods(creatureCsMods.c_str(), data.creatureCriticalModifier, nameIndex);
    parseCreatureMods(creatureAdcMods.c_str(), data.creatureArmourDamageChance, nameIndex);
    parseCreatureMods(creatureDamageMods.c_str(), data.creatureDamageModifier, nameIndex);
    parseCreatureMods(creatureDrMods.c_str(), data.creatureReductionModifier, nameIndex);
    data.tags = AttackData::parseTags(tags.c_str());
}

void AttackConstructor::parseAnimations(const char* text, std::map<String, String>& animations,
                                        std::int32_t nameIndex)
{
    // A null text is treated as empty. One bad piece costs only itself; the pairs before and after
    // it are still stored.
    for (const String& part : CIO::splitString(text ? text : "", ";"))
    {
        String key;
        String value;
        if (!splitPair(part, key, value))
        {
            CIO::warning("%s - incorrect anim pair for animation with nameIndex %d",
                         "AttackConstructor::parseAnimations", nameIndex);
            continue;
        }
        // Assignment through the index operator replaces an earlier value, so "a = x; a = y"
        // leaves y.
        animations[key] = value;
    }
}

void AttackConstructor::parseCreatureMods(const char* text, std::map<std::int32_t, std::int32_t>& mods,
                                          std::int32_t nameIndex)
{
    constexpr const char* kName = "AttackConstructor::parseCreatureMods";
    const CConverter* converter = CConverter::get();
    for (const String& part : CIO::splitString(text ? text : "", ";"))
    {
        String name;
        String value;
        if (!splitPair(part, name, value))
        {
            CIO::warning("%s - incorrect pair for creature mod with nameIndex %d", kName, nameIndex);
            continue;
        }
        // Without a converter each name counts as unknown, so the map gains nothing and every
        // well-formed pair is reported.
        const std::int32_t type = converter ? converter->creatureNameToID(name.c_str()) : -1;
        if (type < 0)
        {
            CIO::warning("%s - can't find creature type with name %s", kName, name.c_str());
            continue;
        }
        // The map is keyed by creature type and not by the written name, so two names that convert
        // to the same type share one entry and the later one wins.
        mods[type] = readModifier(value.c_str());
    }
}
