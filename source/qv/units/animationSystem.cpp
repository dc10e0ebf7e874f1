// Animation schemes, dodge variations and animation speed, with their script
// functions.
#include "qv/units/animationSystem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringFunctions.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
// Keeps three kinds of animation data that scripts supply: a table of 20 values per animation
// scheme, sets of dodge variations per key and sector, and two speeds bound to script variables.
// The script functions at the end turn their arguments into strings and number sets and hand them
// to the singleton, if there is one. loadScheme fills a table by calling back into script once per
// state, so the AnimScheme_ function has to be defined before it runs. Lookups read what was
// stored and answer a miss with a null, an empty text or a negative number.
constexpr const char* AnimationSpeedName = "$pref::Video::animationSpeed";
constexpr const char* CombatAnimationSpeedName = "$pref::Video::combatAnimationSpeed";

// The position is the state number, and the same number indexes a stored Scheme, so reordering the
// names shifts every loaded value. Index 7 has no name but still takes a slot.
constexpr const char* StateNames[CAnimationSystem::StateCount] = {
    "Ambient",    "Combat", "Walk",  "WalkBack", "WalkPushed", "Run",       "Sneak",           "",
    "CritAttack", "Block",  "Dodge", "WasHit",   "Death",      "DeathCrit", "DeathCritRanged", "GetReady",
    "Relax",      "Reload", "Getup", "Knockdown"};

/// The sector that holds a direction's variations (3 to 5 back, 7 to 1
/// front, 2 and 6 a side each).
CAnimationSystem::Sector sectorOf(std::int32_t dir)
{
    // Directions 0, 1 and 7 reach the default, and so would a number outside 0 to 7;
    // getDodgeVariationByDir refuses those before it asks.
    switch (dir)
    {
    case 3:
    case 4:
    case 5:
        return CAnimationSystem::SectorBack;
    case 2:
        return CAnimationSystem::SectorSide2;
    case 6:
        return CAnimationSystem::SectorSide6;
    default:
        return CAnimationSystem::SectorFront;
    }
}

/// A base-10 parse of a list piece: a piece without digits reads 0, values
/// beyond 32 bits saturate.
std::int32_t parseVariation(const String& piece)
{
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    // Where long has 64 bits this does the saturating, so "3000000000" gives 2147483647. Where it
    // has 32 bits strtol has already clamped the value and neither test can be true.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

/// The numbers of a space-separated list; an empty set logs a parsing error
/// naming the key.
CAnimationSystem::Variations parseVariationList(const String& list, const String& key)
{
    // A set drops repeats: "4 4 9" keeps 4 and 9, each with an equal chance, so listing a number
    // twice does not make it likelier.
    CAnimationSystem::Variations variations;
    for (const String& piece : CIO::splitString(list.c_str(), " "))
        variations.insert(parseVariation(piece));
    if (variations.empty())
        CIO::warning("%s - parsing error: no variations found for [%s].",
                     "caddDodgeAnimVariations::parseList", key.c_str());
    return variations;
}

String textOf(const char* text)
{
    // Building a String from a null pointer is avoided here; null becomes the empty string.
    return text ? String(text) : String();
}
} // namespace

bool CAnimationSystem::NaturalLess::operator()(const String& a, const String& b) const
{
    return compareNaturalCaseSensitive(a.c_str(), b.c_str()) < 0;
}

CAnimationSystem::CAnimationSystem()
{
    // The variables are bound to the members themselves, so a script that assigns one changes what
    // getAnimationSpeed returns without any further call.
    Con::addVariable(AnimationSpeedName, TypeF32, &mAnimationSpeed);
    Con::addVariable(CombatAnimationSpeedName, TypeF32, &mCombatAnimationSpeed);
    for (std::int32_t i = 0; i < StateCount; ++i)
        mStateNames[i] = StateNames[i];
}

CAnimationSystem::~CAnimationSystem()
{
    withdraw();
    // The globals must not outlive the storage they are bound to.
    Con::removeVariable(AnimationSpeedName);
    Con::removeVariable(CombatAnimationSpeedName);
}

const char* CAnimationSystem::getStateName(std::int32_t state) const
{
    // find rather than operator[], which would insert an empty name for an unknown state and is
    // not available in a const method.
    const auto found = mStateNames.find(state);
    return found == mStateNames.end() ? "" : found->second.c_str();
}

void CAnimationSystem::loadScheme(const char* name)
{
    const char* schemeName = name ? name : "";
    char function[128];
    // A longer name would be cut and might find another scheme's function.
    const bool fits = std::strlen(schemeName) <= MaxSchemeName;
    // "AnimScheme_" has 11 characters, so the longest accepted name needs 11 + 115 + 1 for the
    // terminator = 127 of the 128 bytes.
    if (fits)
        (void)formatToBuffer(function, sizeof(function), "AnimScheme_%s", schemeName);
    // The length test comes first because function is not yet written when the name is too long;
    // the short circuit keeps it from being read.
    if (!fits || !Con::functionExists(function))
    {
        CIO::warning("%s - failed to load anim scheme for %s.", "CAnimationSystem::loadScheme", schemeName);
        return;
    }
    // The values are collected in a local table and stored after the last state, so a scheme
    // loaded earlier under this name stays whole while the script calls run.
    Scheme values;
    for (std::int32_t i = 0; i < StateCount; ++i)
    {
        const String& stateName = mStateNames[i];
        // Quoted: a bare word would be interned, and take the spelling the
        // string table met first ("ambient" for "Ambient"). The state without
        // a name is asked with no argument at all.
        const String argument = stateName.isEmpty() ? String() : Con::quoteScriptString(stateName.c_str());
        const ScriptValueRef result = Con::evaluateFormatted("%s(%s);", function, argument.c_str());
        // The text is copied into the table at once, since the next pass evaluates another script
        // call. A null result is kept as an empty string.
        values[std::size_t(i)] = textOf(result.getText());
    }
    // Loading a name again replaces its whole table. The map compares names without case, so
    // "Sword" and "sword" share one entry.
    mSchemes[String(schemeName)] = values;
}

const CAnimationSystem::Scheme* CAnimationSystem::findScheme(const char* name) const
{
    const auto found = mSchemes.find(textOf(name));
    return found == mSchemes.end() ? nullptr : &found->second;
}

const char* CAnimationSystem::getAnimVar(const char* name, std::int32_t state) const
{
    const Scheme* scheme = findScheme(name);
    if (!scheme)
    {
        CIO::warning("%s - failed to find animation scheme %s.", "CAnimationSystem::getAnimVar",
                     name ? name : "");
        return "";
    }
    // The range is checked before the cast below: a state of -1 would otherwise turn into a huge
    // array index.
    if (state < 0 || state >= StateCount)
    {
        CIO::warning("%s - wrong animation state %d.", "CAnimationSystem::getAnimVar", state);
        return "";
    }
    // The pointer leads into the stored table, so a caller should not hold on to it across another
    // loadScheme of the same scheme.
    return (*scheme)[std::size_t(state)].c_str();
}

std::int32_t CAnimationSystem::getDodgeVariationByDir(String key, std::int32_t dir) const
{
    // The unsigned cast covers both ends in one test: -1 becomes 4294967295 and is refused along
    // with 8 and above.
    if (static_cast<std::uint32_t>(dir) > 7)
    {
        CIO::warning("%s - unknown dir.", "CAnimationSystem::getDodgeVariationByDir");
        return -1;
    }
    const Sector sector = sectorOf(dir);
    const auto found = mDodge[sector].find(key);
    // The key may be known in one sector and missing in another, because each sector has its own
    // map. A miss is not logged; the caller tells the cases apart by the number.
    if (found == mDodge[sector].end())
        return sector == SectorFront ? -2 : -1;
    const Variations& set = found->second;
    // Which dodge is shown is drawn apart from the dice.
    const CRandomSystem::PresentationScope presentation;
    // The upper bound is inclusive, hence the minus one: a set of three draws 0, 1 or 2. A stored
    // set is never empty, as addDodgeVariations skips empty ones, so the range is always valid.
    const std::int32_t k = CRandomSystem::getRandInt(0, static_cast<std::int32_t>(set.size()) - 1);
    auto at = set.begin();
    std::advance(at, k);
    return *at;
}

void CAnimationSystem::addDodgeVariations(const String& key, const Variations& back, const Variations& front,
                                          const Variations& side2, const Variations& side6)
{
    // The array order has to match the Sector enum, because the loop index serves both as position
    // here and as index into mDodge.
    const Variations* sets[SectorCount] = {&back, &front, &side2, &side6};
    for (std::int32_t sector = 0; sector < SectorCount; ++sector)
        if (!sets[sector]->empty())
            mDodge[sector][key] = *sets[sector];
}

float CAnimationSystem::getAnimationSpeed() const
{
    const CGC* controller = CGC::get();
    // Without a game controller the normal speed applies, as it does outside combat.
    return controller && controller->mInCombat ? mCombatAnimationSpeed : mAnimationSpeed;
}

ConsoleFunction(loadAnimScheme, void, 2, 2, "")
{
    if (CAnimationSystem* system = CAnimationSystem::get())
        system->loadScheme(argv[1].getText());
}

ConsoleFunction(addDodgeAnimVariations, void, 6, 6, "")
{
    CAnimationSystem* system = CAnimationSystem::get();
    if (!system)
        return;
    String texts[5];
    // argv[0] is the function's own name, so the five arguments start at index 1.
    for (std::int32_t i = 0; i < 5; ++i)
        texts[i] = textOf(argv[i + 1].getText());
    const String& key = texts[0];
    // Script passes key, front, side2, side6, back, while addDodgeVariations takes back first; the
    // indices 4, 1, 2, 3 do the reordering. A list that yields no numbers is warned about and
    // leaves that sector's earlier set in place.
    const CAnimationSystem::Variations back = parseVariationList(texts[4], key);
    const CAnimationSystem::Variations front = parseVariationList(texts[1], key);
    const CAnimationSystem::Variations side2 = parseVariationList(texts[2], key);
    const CAnimationSystem::Variations side6 = parseVariationList(texts[3], key);
    system->addDodgeVariations(key, back, front, side2, side6);
}
