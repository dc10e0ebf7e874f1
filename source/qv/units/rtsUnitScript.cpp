// The unit's script methods. Scripts hold the server object; the methods act
// on the character behind it (its civil-AI commands and signals) or on its
// client ghost (animation, carried object, idle denial).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptValue.h"
#include "krn_common/aiObjectQel.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "math/mathTypes.h"
#include "qv/civilAiCmd.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// The search position that stands for "from the unit itself": the point
/// whose coordinates are the smallest positive normal float.
const Point3F kFromTheUnit(std::numeric_limits<float>::min(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::min());

RTSUnit* asUnit(SimObject* object)
{
    // The cast is unchecked: it relies on the methods below being registered for RTSUnit, so that
    // the object handed in is one.
    return static_cast<RTSUnit*>(object);
}

/// The character, or null with "<origin> - can't get a character.".
CCharacterCommon* scriptCharacter(SimObject* object, const char* origin)
{
    CCharacterCommon* character = asUnit(object)->getCharacter();
    // The warning is given here, so a caller only has to return its own empty result when it gets
    // null.
    if (!character)
        CIO::warning("%s - can't get a character.", origin);
    return character;
}

/// The client ghost, or null with "<origin> - couldn't find a client unit."
/// (with canGet "can't get a client unit.").
RTSUnit* scriptGhost(SimObject* object, const char* origin, bool canGet = false)
{
    RTSUnit* ghost = asUnit(object)->getClientMe(false);
    if (ghost)
        return ghost;
    if (canGet)
        CIO::warning("%s - can't get a client unit.", origin);
    else
        CIO::warning("%s - couldn't find a client unit.", origin);
    return nullptr;
}

float distanceBetween(const Point3F& a, const Point3F& b)
{
    // Height counts as well as ground distance: a difference of (3, 4, 0) gives 5, while (3, 4,
    // 12) gives 13.
    const Point3F d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

/// Calls visit with the server unit of every other living character within
/// distance of the unit, until visit returns false. Characters without a
/// server unit are logged with origin and skipped.
template <class Visit>
void forCharsWithinDist(RTSUnit& unit, const CCharacterCommon& own, float distance, const char* origin,
                        Visit&& visit)
{
    // The position is read once, so all characters are measured from the same point even if visit
    // has side effects.
    const Point3F from = unit.getPosition();
    for (CCharacterCommon* other : CGC::get()->mCharacters)
    {
        if (!other || other == &own || !other->isAlive())
            continue;
        // This comes before the distance test, so a living character without a server unit is
        // logged however far away it is.
        RTSUnit* server = other->getServerUnit(true);
        if (!server)
        {
            CIO::warning("%s - character %d has no server unit!", origin, other->getID());
            continue;
        }
        // The limit is inclusive, and visit runs only for units within it because the distance is
        // tested first. A false from visit ends the whole walk, not just this step.
        if (distanceBetween(from, server->getPosition()) <= distance && !visit(*server))
            return;
    }
}

const ConsoleExportHeader<const char*(const char*, const char*)> kFindInteractive{
    "virtual String", "(String object_type, Point3F search_from_position)", "(Point3F::Min)"};
} // namespace

// ---- Animation and carried objects (client ghost) ------------------------------

ConsoleMethod(RTSUnit, setPrimaryAnimation, void, 3, 5, "(name, restart = true, unused)")
{
    RTSUnit* ghost = scriptGhost(object, "cRTSUnitsetPrimaryAnimation", true);
    if (!ghost)
        return;
    // The first two entries of argv are the method name and the object, so argv[2] is the first
    // script argument. With argc at 3 the restart flag was left out and counts as true; a fifth
    // entry is accepted but not read.
    const bool restart = argc > 3 ? argv[3].getBool() : true;
    (void)ghost->setPrimaryAnimation(argv[2].getText(), 1.0f, false, restart, 0.0f, false, false);
}

ConsoleMethod(RTSUnit, pickUpObject, void, 3, 3, "(name)")
{
    if (RTSUnit* ghost = scriptGhost(object, "cRTSUnitpickUpObject"))
        ghost->setCarriedObject(String(argv[2].getText()));
}

ConsoleMethod(RTSUnit, dropObject, void, 2, 2, "()")
{
    if (RTSUnit* ghost = scriptGhost(object, "cRTSUnitdropObject"))
        ghost->setCarriedObject(String(""));
}

ConsoleMethod(RTSUnit, getPickedObject, const char*, 2, 2, "()")
{
    RTSUnit* ghost = scriptGhost(object, "cRTSUnitgetPickedObject");
    // The text goes through storeScriptResult because a bare pointer into a local String would
    // dangle once the method returns. Without a ghost the script gets an empty text.
    return ghost ? EngineAPI::storeScriptResult(ghost->getCarriedObject()) : "";
}

ConsoleMethod(RTSUnit, noAmbientWhileAiCmds, void, 2, 2, "()")
{
    if (RTSUnit* ghost = scriptGhost(object, "cRTSUnitnoAmbientWhileAiCmds"))
        ghost->denyAmbientWhileHasAiCmds();
}

// ---- The character's civil AI ----------------------------------------------------

ConsoleMethod(RTSUnit, addAiCommand, void, 3, 4, "(type, param = \"\")")
{
    CCharacterCommon* character = scriptCharacter(object, "cRTSUnitaddAiCommand");
    if (!character)
        return;
    // An unknown type is warned by the command and refused by the queue.
    character->addAiCmd(CivilAiCmd(argv[2].getText(), argc > 3 ? argv[3].getText() : ""));
}

ConsoleMethod(RTSUnit, addAiSignal, void, 3, 4, "(signal, param = \"\")")
{
    if (CCharacterCommon* character = scriptCharacter(object, "cRTSUnitaddAiSignal"))
        character->addAiSignal(argv[2].getText(), argc > 3 ? argv[3].getText() : "");
}

ConsoleMethod(RTSUnit, getCivilAi, std::int32_t, 2, 2, "()")
{
    const CCharacterCommon* character = scriptCharacter(object, "cRTSUnitgetCivilAi");
    const SimObject* civilAi = character ? character->getScriptObject() : nullptr;
    // Script receives the id of the object, not a pointer. The value -1 covers both a missing
    // character and a character that has no script object.
    return civilAi ? std::int32_t(civilAi->getId()) : -1;
}

ConsoleMethod(RTSUnit, getCivilAiName, const char*, 2, 2, "()")
{
    const CCharacterCommon* character = scriptCharacter(object, "cRTSUnitgetCivilAiName");
    return character ? EngineAPI::storeScriptResult(String(character->getCivilAiScheme())) : "";
}

ConsoleMethod(RTSUnit, clearCommands, void, 2, 2, "()")
{
    CCharacterCommon* character = scriptCharacter(object, "cRTSUnitclearCommands");
    if (!character)
        return;
    // The running activity is ended first and the queued commands are removed after it, so both
    // the present action and what was to follow are gone on return.
    character->ceaseActivity();
    character->clearAiCmds();
}

// ---- Searches around the unit ------------------------------------------------------

ConsoleMethod(RTSUnit, isAnyCharWithinDist, bool, 3, 3, "(distance)")
{
    const CCharacterCommon* character = scriptCharacter(object, "cRTSUnitisAnyCharWithinDist");
    if (!character)
        return false;
    // One match is enough: the visitor sets the flag and returns false, which stops the walk at
    // the first character in range.
    bool found = false;
    forCharsWithinDist(*asUnit(object), *character, float(std::atof(argv[2].getText())),
                       "cRTSUnitisAnyCharWithinDist",
                       [&found](RTSUnit&)
                       {
                           found = true;
                           return false;
                       });
    return found;
}

ConsoleMethod(RTSUnit, getCharsWithinDist, const char*, 3, 3, "(distance)")
{
    const CCharacterCommon* character = scriptCharacter(object, "cRTSUnitgetCharsWithinDist");
    if (!character)
        return "";
    String ids;
    forCharsWithinDist(*asUnit(object), *character, float(std::atof(argv[2].getText())),
                       "cRTSUnitgetCharsWithinDist",
                       [&ids](RTSUnit& unit)
                       {
                           // Ids are joined with a space after each, so units 12 and 40 give "12
                           // 40 " with a trailing space. Returning true keeps the walk going
                           // through the remaining characters.
                           ids += String::format("%d ", std::int32_t(unit.getId()));
                           return true;
                       });
    return EngineAPI::storeScriptResult(ids);
}

ConsoleMethod(RTSUnit, findClosestInteractiveObject, const char*, 3, 4,
              "Return a name of interactive object of @param1 type (and, optionally, around @param2 pos)",
              Exported, &kFindInteractive)
{
    // Starting from the marker value makes an omitted argument and an explicitly passed marker end
    // the same way. The map origin "0 0 0" differs from the marker, so it stays usable as a real
    // search position.
    Point3F from = kFromTheUnit;
    if (argc > 3)
        (void)fromScriptText(from, argv[3].getText());
    if (from == kFromTheUnit)
        from = asUnit(object)->getPosition();
    // The map's area serves as the starting bound, for example 8000 on a map of 100 by 80. Without
    // a map the bound is 0, no distance can be below it, and the result is empty.
    float best = gGameMap ? float(gGameMap->getWidth()) * float(gGameMap->getHeight()) : 0.0f;
    const char* type = argv[2].getText();
    String name;
    for (AiObject* listed : KrnRegistry::getTypedVec<AiObject>())
    {
        const auto* candidate = dynamic_cast<const AiObjectQel*>(listed);
        // Only registered server objects count, so a client copy of the same object is not
        // considered. The type is compared without regard to case, so "Door" matches "door".
        if (!candidate || !candidate->isProperlyAdded() || !candidate->isServerObject() ||
            strcasecmp(candidate->getInteractiveType().c_str(), type) != 0)
            continue;
        const float distance = distanceBetween(from, candidate->getPosition());
        // The comparison is strict, so of two objects at the same distance the one listed first is
        // kept.
        if (distance < best)
        {
            best = distance;
            // The name can be null and is then turned into an empty text. Such an object still
            // becomes the closest one, so an empty result does not prove that nothing was near.
            name = String(candidate->getName().isNull() ? "" : candidate->getName().c_str());
        }
    }
    return EngineAPI::storeScriptResult(name);
}
