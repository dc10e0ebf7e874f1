// Civilian AI commands: the type table, the transformation at queueing time
// and the execution into unit commands and script evaluations.
#include "qv/civilAiCmd.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <utility>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder2.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

// Indexed by the enum value, so the order must follow CivilAiCmd::Type exactly: entry 5 is
// TypeWaitTime because the enum gives it 5. The name constructor stores the index it finds here as
// the type, so moving an entry changes what existing script names mean.
const char* const CivilAiCmd::typeNames[TypeCount] = {
    "TypeMove",        "TypeMoveToClosestFreeTile",
    "TypeRotateToPos", "TypeRotateLike",
    "TypeAnim",        "TypeWaitTime",
    "TypeWaitChar",    "TypeIdle",
    "TypeSendSignal",  "TypeEvaluate",
};

namespace
{
/// The unit command that walks a character's full-map path.

bool readAiPoint(const String& text, Point3F& point)
{
    // All three numbers must parse. On a short text such as "4 5" sscanf has already written x and
    // y, which is why callers reset the whole point when this returns false.
    return std::sscanf(text.c_str(), "%f %f %f", &point.x, &point.y, &point.z) == 3;
}

/// A whole number in decimal, as an object id is written.
bool isAiObjectId(const char* text)
{
    // An empty text would pass the digit loop without a single check, so it is refused first. A
    // sign, a space or a decimal point also makes the text fail.
    if (!text || !text[0])
        return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}
} // namespace

CivilAiCmd::CivilAiCmd(const char* typeName, const char* parameter) : mParam(parameter ? parameter : "")
{
    // mType still holds its default Unknown during the search, so a null or unlisted name falls
    // through to the warning with the type left Unknown. The parameter is stored either way.
    for (std::int32_t i = 0; i < TypeCount; ++i)
        if (typeName && strcasecmp(typeName, typeNames[i]) == 0)
        {
            mType = i;
            return;
        }
    CIO::warning("%s - unknown civilAiCmd type.", "CivilAiCmd::CivilAiCmd");
}

CivilAiCmd::CivilAiCmd(std::int32_t type, const String& parameter)
    : mType(type >= 0 && type < TypeCount ? type : Unknown), mParam(parameter)
{
}

const char* CivilAiCmd::getTypeName() const
{
    // The range test keeps Unknown (-1) from indexing in front of the table.
    return mType >= 0 && mType < TypeCount ? typeNames[mType] : "unknown";
}

void CivilAiCmd::worldToTile(float x, float y, std::int32_t mapWidth, std::int32_t mapHeight,
                             std::int32_t& tileX, std::int32_t& tileY)
{
    // floor, so that -0.5 lies on the tile left of the centre like -1.0 does.
    tileX = mapWidth / 2 + static_cast<std::int32_t>(std::floor(x));
    // Both halves are integer divisions, so the world origin lies on tile (width / 2, height / 2).
    // On a map 100 tiles wide x = 0.5 gives tile 50 and x = -0.5 gives 49; a plain cast would
    // truncate both to 50. The result is not clipped to the map.
    tileY = mapHeight / 2 + static_cast<std::int32_t>(std::floor(y));
}

// Resolves the unit's character id through the game controller, except that id 1 means the
// creation screen's character while that window is open. With the window closed, id 1 is looked up
// like the others. Null comes back when there is no controller.
CCharacterCommon* CivilAiCmd::unitCharacter(const RTSUnit& unit)
{
    // The creation screen's figure stands for the character being made,
    // which is in no list of the game yet.
    if (unit.mCharId == 1)
        if (const CWindowManager* windows = CWindowManager::get();
            windows && windows->mCcsCharacter && windows->getWindowState(WindowTable::CharCreationScreen))
            return windows->mCcsCharacter;
    const CGC* controller = CGC::get();
    return controller ? controller->getCharacter(unit.mCharId, CCharacterCommon::Present) : nullptr;
}

// Replaces references to simulation objects by plain values, so that execution no longer depends
// on the object's name. The wait type is not repeatable: after one pass its parameter is a
// character id, and a second pass would look that number up as a simulation object.
void CivilAiCmd::transform()
{
    if (mType == TypeRotateLike)
    {
        const auto* object = dynamic_cast<SceneObject*>(Sim::lookupObject(mParam.c_str()));
        // The type stays TypeRotateLike here, so a missing object shows up only later, when
        // execForUnit warns and does nothing.
        if (!object)
            return;
        const MatrixF& transform = object->getTransform();
        // Column 1 of the matrix is the object's forward axis. An object at (10, 5, 0) facing
        // along +y gives the point (10, 6, 0), and turning toward that point copies the facing
        // only approximately unless the character stands close to the object.
        const Point3F ahead = transform.getPosition() + transform.getColumn3F(1);
        char text[128];
        std::snprintf(text, sizeof(text), "%f %f %f", static_cast<double>(ahead.x),
                      static_cast<double>(ahead.y), static_cast<double>(ahead.z));
        // Type and parameter change together: the text is now a point, which only the
        // rotate-to-position case can read.
        mType = TypeRotateToPos;
        mParam = text;
    }
    else if (mType == TypeWaitChar)
    {
        const auto* unit = dynamic_cast<RTSUnit*>(Sim::lookupObject(mParam.c_str()));
        if (!unit)
        {
            CIO::warning("%s - aictWaitChar, target unit not found", "CivilAiCmd::transform");
            return;
        }
        // The unit's character is named by its id because execForUnit later asks the game
        // controller for a character, not the simulation for a unit.
        const CCharacterCommon* character = unitCharacter(*unit);
        if (!character)
        {
            CIO::warning("%s - aictWaitChar, target character not found", "CivilAiCmd::transform");
            return;
        }
        char text[16];
        std::snprintf(text, sizeof(text), "%d", character->getID());
        mParam = text;
    }
}

void CivilAiCmd::execForUnit(RTSUnit* unit) const
{
    // Carries the command out for one unit. Movement, animation, waiting and idling become unit
    // commands on the character, while rotation, signals and evaluation take effect during this
    // call. Failures leave the character's command queue unchanged.
    if (!unit)
    {
        CIO::warning("%s - source unit is NULL", "CivilAiCmd::execForUnit");
        return;
    }
    CCharacterCommon* character = unitCharacter(*unit);
    if (!character)
    {
        CIO::warning("%s - source char is NULL", "CivilAiCmd::execForUnit");
        return;
    }
    if (mType < 0 || mType >= TypeCount)
    {
        CIO::warning("%s - unknown ai command type", "CivilAiCmd::execForUnit");
        return;
    }
    if (character->mTraceAi)
        CIO::test("%d: executing AI command \"%s\" with param \"%s\".", character->getID(), getTypeName(),
                  mParam.c_str());

    switch (mType)
    {
    case TypeMove:
    case TypeMoveToClosestFreeTile:
    {
        Point3F point;
        // An unreadable point becomes the world origin, which is the middle tile of the map, so
        // the command still runs.
        if (!readAiPoint(mParam, point))
            point.set(0.0f, 0.0f, 0.0f);
        if (character->mTraceCmds)
            CIO::test("%s - adding fullpath movement cmd.", "CivilAiCmd::execForUnit");
        TilePos target;
        // The floor comes from the character and the z of the point is not used, so a move stays
        // on the character's current floor.
        target.floor = character->getFloor();
        worldToTile(point.x, point.y, gGameMap ? gGameMap->getWidth() : 0,
                    gGameMap ? gGameMap->getHeight() : 0, target.x, target.y);
        auto* walker = dynamic_cast<CCharacter*>(character);
        CPathfinder2* pathfinder = CPathfinder2::get();
        // Path search and stored path belong to CCharacter, so another kind of character or a
        // missing pathfinder ends the move without a command.
        if (!walker || !pathfinder)
            break;
        // Planned in a copy (the searches use its settings) so that a failed
        // plan leaves the character's current one alone.
        FullMapPath path = walker->getFullMapPath();
        // Parameter 9 tells the walk how its path was found: 1 for an exact
        // move, 2 for the nearest free tile instead of an occupied target.
        unitCmd move(unitCmd::CodeMoveFullPath, unitCmd::CategoryMovement);
        // Both move types try the exact tile first; only the closest-free-tile type goes on to the
        // second search.
        bool found = pathfinder->FindFullPathToPos(*walker, target, path) == 1;
        if (found && mType == TypeMove)
            move.setParam(9, 1);
        if (!found && mType == TypeMoveToClosestFreeTile)
        {
            found = pathfinder->FindFullPathToClosestFreeTile(walker->getGridPos(), target, 0, path) == 1;
            if (found)
                move.setParam(9, 2);
        }
        if (!found)
            break;
        // The command carries no path, only its parameters, so the plan has to be stored in the
        // character before the command is queued.
        walker->getFullMapPath() = path;
        character->addCmd(move);
        break;
    }
    case TypeRotateToPos:
    {
        Point3F point;
        if (!readAiPoint(mParam, point))
            point.set(0.0f, 0.0f, 0.0f);
        // The turn is made directly and not queued, and only x and y matter.
        if (auto* concrete = dynamic_cast<CCharacter*>(character))
            concrete->rotateTo(point.x, point.y);
        break;
    }
    case TypeRotateLike:
        CIO::warning("%s - this ai command should've been transformed and do not get as far as here.",
                     "CivilAiCmd::execForUnit");
        break;
    case TypeAnim:
    {
        // The animation is identified by the name in string parameter 22; the command code stays
        // -1.
        unitCmd anim(-1, unitCmd::CategoryAnimation);
        anim.setParamS(22, mParam);
        anim.setParam(1, 250);
        character->addCmd(anim);
        break;
    }
    case TypeWaitTime:
    {
        unitCmd wait(unitCmd::CodeWaitTime, unitCmd::CategoryOther);
        // atoi gives 0 for text that is not a number. Parameter 15 records the simulation time of
        // this call, not the time at which the civilian command was queued.
        wait.setParam(16, std::atoi(mParam.c_str()));
        wait.setParam(15, static_cast<std::int32_t>(Sim::getCurrentTime()));
        character->addCmd(wait);
        break;
    }
    case TypeWaitChar:
    {
        const std::int32_t id = std::atoi(mParam.c_str());
        const CGC* controller = CGC::get();
        // The parameter is the character id written by transform. The target is checked again at
        // execution because it may have died while the command waited in the queue.
        if (!controller || !controller->getCharacter(id, CCharacterCommon::Alive))
        {
            CIO::warning("%s - target char wasn't found or found dead.", "CivilAiCmd::execForUnit");
            return;
        }
        unitCmd wait(unitCmd::CodeWaitCharacter, unitCmd::CategoryOther);
        wait.setParam(14, id);
        character->addCmd(wait);
        break;
    }
    case TypeIdle:
    {
        unitCmd idle(unitCmd::CodeIdle, unitCmd::CategoryOther);
        idle.setParam(18, 0);
        // The idle amount goes into parameter 16, as for the timed wait, but no start time is
        // stored with it.
        idle.setParam(16, std::atoi(mParam.c_str()));
        character->addCmd(idle);
        break;
    }
    case TypeSendSignal:
    {
        std::vector<String> words = CIO::splitString(mParam.c_str(), " ");
        // The signal's parameter may be left out and then becomes "0": the text "door1 open" runs
        // as door1.addAiSignal with "open" and "0". One word, or more than three, is refused.
        if (words.size() == 2)
            words.emplace_back("0");
        if (words.size() != 3)
        {
            CIO::warning("%s - aictSendSignal: wrong arguments count.", "CivilAiCmd::execForUnit");
            return;
        }
        // The words are designer data: the object must name an object, the
        // signal and its parameter go in as quoted values.
        if (!Con::isScriptName(words[0].c_str()) && !isAiObjectId(words[0].c_str()))
        {
            CIO::warning("%s - aictSendSignal: not an object name or id: %s", "CivilAiCmd::execForUnit",
                         words[0].c_str());
            return;
        }
        Con::evaluateFormatted("%s.addAiSignal(%s, %s);", words[0].c_str(),
                               Con::quoteScriptString(words[1].c_str()).c_str(),
                               Con::quoteScriptString(words[2].c_str()).c_str());
        break;
    }
    case TypeEvaluate:
        // The whole parameter runs as script, without the splitting and quoting that signals get.
        Con::evaluateText(mParam.c_str());
        break;
    default:
        break;
    }
}
