// The map's script interface: tile passability, the object render states
// that survive leaving a location, the live object ids of a class, roof
// hiding and the tile dump.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "qv/gamecontrol/gameController.h"
#include "scene/sceneObject.h"
#include "sim/netObject.h"

// ---- Render states ------------------------------------------------------------------

namespace
{
// Serves scripts that block or open tiles, record whether named objects are rendered, list live
// server objects and hide roofs. The console functions at the end convert their arguments and pass
// them on to CGameMap. Render states sit in one process-wide table reached through static methods,
// so they work with no map loaded, whereas the tile functions do nothing, or answer false, until
// gGameMap exists. Names are compared naturally, with a byte comparison to settle ties.
bool isNameBlank(char c)
{
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isNameDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Compares a with b naturally: blanks skipped, runs of digits by value
/// (leading zeros ignored), everything else byte by byte. Negative, 0 or
/// positive.
int naturalCompare(const char* a, const char* b)
{
    for (;;)
    {
        while (isNameBlank(*a))
            ++a;
        while (isNameBlank(*b))
            ++b;
        if (!*a || !*b)
            return (*a ? 1 : 0) - (*b ? 1 : 0);
        if (isNameDigit(*a) && isNameDigit(*b))
        {
            // Zeros go first so that the length of what remains ranks the numbers: "Wall 2" comes
            // before "Wall10" since one digit is shorter than two, and "007" equals "7".
            while (*a == '0')
                ++a;
            while (*b == '0')
                ++b;
            const char* endA = a;
            const char* endB = b;
            while (isNameDigit(*endA))
                ++endA;
            while (isNameDigit(*endB))
                ++endB;
            if (endA - a != endB - b)
                return endA - a < endB - b ? -1 : 1;
            // Runs of equal length are ordered by their first differing digit. Nothing is
            // converted to an integer, so long digit runs cannot overflow.
            for (; a != endA; ++a, ++b)
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            continue;
        }
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
        ++a;
        ++b;
    }
}
} // namespace

bool CGameMap::NaturalNameLess::operator()(const String& a, const String& b) const
{
    // Without the byte comparison "Roof 1" and "Roof01" would count as one key in a map, and
    // setting one would overwrite the other.
    const int order = naturalCompare(a.c_str(), b.c_str());
    // Names that differ only in blanks or leading zeros stay apart.
    return order != 0 ? order < 0 : std::strcmp(a.c_str(), b.c_str()) < 0;
}

CGameMap::ObjectRenderStates& CGameMap::objectRenderStates()
{
    // Allocated on first use and never deleted, so the states outlast any one map and stay
    // reachable while other statics are destroyed at exit.
    static ObjectRenderStates* states = new ObjectRenderStates;
    return *states;
}

void CGameMap::setObjectVisibility(const char* objectName, bool visible)
{
    SimObject* object = Sim::lookupObject(objectName);
    // A scene object is switched at once, while a group only has its state recorded. Any other
    // object, or a name that finds nothing, leaves no record.
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        sceneObject->setRenderEnabled(visible);
    else if (!dynamic_cast<SimGroup*>(object))
        return;
    // The key is the text the caller passed, so reading or removing the state takes the same
    // spelling, blanks included.
    objectRenderStates()[String(objectName)] = visible;
}

bool CGameMap::getObjectVisibility(const char* objectName)
{
    const String name(objectName ? objectName : "");
    const auto found = objectRenderStates().find(name);
    if (found != objectRenderStates().end())
        return found->second;
    CIO::warning("%s - render state for %s is not defined.", "CGameMap::getObjectRenderState", name.c_str());
    // An unknown name answers false just like a hidden object; the warning is the only difference.
    return false;
}

void CGameMap::removeObjectRenderState(const char* objectName)
{
    // Forgets the record only: the object keeps its current render setting. An unknown name
    // changes nothing.
    objectRenderStates().erase(String(objectName ? objectName : ""));
}

// ---- Object ids, roofs, tile dump --------------------------------------------------------

String CGameMap::getMapObjIds(const char* className)
{
    String ids;
    for (void* listed : KrnRegistry::getVecByTypeName(className))
    {
        // The registry lists bare void pointers, which dynamic_cast cannot take, so the mixin has
        // to be recovered first.
        KrnRegistryObject* mixin = KrnRegistry::mixinOf(listed);
        const auto* object = dynamic_cast<const NetObject*>(mixin);
        // Leaves out objects that are not fully added, and client-side copies. Each id is followed
        // by a blank, so ids 12 and 15 give "12 15 ", and no match gives an empty string.
        if (object && object->isProperlyAdded() && object->isServerObject())
            ids += String::format("%u ", static_cast<unsigned>(object->getId()));
    }
    return ids;
}

void CGameMap::hideBuildingRoofs()
{
    for (GameBuilding* building : KrnRegistry::getTypedVec<GameBuilding>())
        if (building->isProperlyAdded() && building->isServerObject())
            building->hideMeshesWithPrefix("ROOF");
}

void CGameMap::dumpTile(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    const MapTile& tile = tileAt(x, y);
    CIO::warning("//------Tile dump-----//");
    CIO::warning("Tile grid pos:     (%d, %d)", x, y);
    // The centre of the tile, with the map's middle at the origin: on a map 100 wide, x 0 is at
    // -49.5. The halving is an integer one, so a width of 5 subtracts 2.
    CIO::warning("Tile world pos:     (%f, %f)", double(float(x - mWidth / 2) + 0.5f),
                 double(float(y - mHeight / 2) + 0.5f));
    for (std::int32_t f = 0; f < mFloorCount; ++f)
    {
        CIO::warning("Tile height:  (layer %d) %f", f, double(tile.height[f]));
        // Prints the masked bit itself, so 0 means blocked and any other value passable.
        CIO::warning("Tile pass:    %d", tile.tileFlags[f] & TilePassableFlag);
    }
    CIO::warning("//-----End of dump----//");
}

void CGameMap::setGroupPassability(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                   std::int32_t floor, bool passable)
{
    // The corners order as unsigned numbers, so a negative one is the far
    // corner. Only the tiles on the map are visited: the rest of the
    // rectangle is reported once rather than walked.
    const std::uint32_t xMin = std::min(std::uint32_t(x1), std::uint32_t(x2));
    // With x1 = -1 and x2 = 3 the minimum is 3 and the maximum 4294967295, so the tiles from 3 to
    // the map's edge are changed.
    const std::uint32_t xMax = std::max(std::uint32_t(x1), std::uint32_t(x2));
    const std::uint32_t yMin = std::min(std::uint32_t(y1), std::uint32_t(y2));
    const std::uint32_t yMax = std::max(std::uint32_t(y1), std::uint32_t(y2));
    const std::uint32_t width = std::uint32_t(std::max(mWidth, 0));
    const std::uint32_t height = std::uint32_t(std::max(mHeight, 0));
    const bool floorOnMap = floor >= 0 && floor < mFloorCount;
    if (!floorOnMap || xMax >= width || yMax >= height)
    {
        // The far corner is off the map whenever any part is.
        (void)checkRange(std::int32_t(xMax), std::int32_t(yMax), floor);
        if (!floorOnMap)
            return;
    }
    // The test against the map's size also ends the loop: with a maximum of 4294967295 the first
    // condition alone would hold forever.
    for (std::uint32_t x = xMin; x <= xMax && x < width; ++x)
        for (std::uint32_t y = yMin; y <= yMax && y < height; ++y)
        {
            // The same pair of calls as in setPassability, so a tile blocked through one function
            // can be opened through the other.
            if (passable)
                clearTileOccupant(std::int32_t(x), std::int32_t(y), floor);
            else
                setTileOccupant(std::int32_t(x), std::int32_t(y), floor, OccupantNone, ScriptBlockedId);
        }
}

// ---- Console functions ------------------------------------------------------------------

namespace
{
std::int32_t mapScriptInt(const ScriptValueRef& value)
{
    return static_cast<std::int32_t>(value.getInt());
}
} // namespace

// The two counts are the least and most arguments, the function's own name included, so the
// script's values start at argv[1].
ConsoleFunction(setPassability, void, 5, 5, "")
{
    if (!gGameMap)
        return;
    const std::int32_t x = mapScriptInt(argv[1]);
    const std::int32_t y = mapScriptInt(argv[2]);
    const std::int32_t floor = mapScriptInt(argv[3]);
    if (EngineAPI::textToBool(argv[4].getText()))
        gGameMap->clearTileOccupant(x, y, floor);
    else
        gGameMap->setTileOccupant(x, y, floor, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
}

ConsoleFunction(setGroupPassability, void, 7, 7, "")
{
    if (!gGameMap)
        return;
    // The floor arrives as a float and is cut towards zero, 2.7 becoming 2. Converting a value
    // that does not fit is undefined, so those and NaN, which fails both comparisons, become -1
    // and are refused as off the map.
    const float floor = argv[5].getFloat();
    gGameMap->setGroupPassability(mapScriptInt(argv[1]), mapScriptInt(argv[2]), mapScriptInt(argv[3]),
                                  mapScriptInt(argv[4]),
                                  floor > -2147483648.0f && floor < 2147483648.0f ? std::int32_t(floor) : -1,
                                  EngineAPI::textToBool(argv[6].getText()));
}

ConsoleFunction(getPassability, bool, 4, 4, "")
{
    return gGameMap &&
           gGameMap->getPassability(mapScriptInt(argv[1]), mapScriptInt(argv[2]), mapScriptInt(argv[3]));
}

ConsoleFunction(toggleEditorModeVCOs, void, 2, 2, "")
{
    if (!gGameMap)
        return;
    // Nonzero shows the floor objects and enables all containers, for editing. Zero goes back to
    // the view of the controlled character.
    if (mapScriptInt(argv[1]) != 0)
    {
        gGameMap->setFloorObjectsVisible(true);
        gGameMap->enableAllContainers();
        return;
    }
    const CGC* controller = CGC::get();
    const CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr;
    // Without a controlled character there is no floor to go back to, so the objects stay as they
    // are.
    if (!controlled)
        return;
    // Everything is hidden before the character's floor is shown; the other order would hide that
    // floor again.
    gGameMap->setFloorObjectsVisible(false);
    gGameMap->showFloorObjects(controlled->getFloor(), -1);
    gGameMap->updateContainerProximityCollisions(controlled);
}

ConsoleFunction(setObjectRenderState, void, 3, 3, "")
{
    CGameMap::setObjectVisibility(argv[1].getText(), EngineAPI::textToBool(argv[2].getText()));
}

ConsoleFunction(removeObjectRenderState, void, 2, 2, "")
{
    CGameMap::removeObjectRenderState(argv[1].getText());
}

ConsoleFunction(getObjectRenderState, bool, 2, 2, "")
{
    return CGameMap::getObjectVisibility(argv[1].getText());
}

namespace
{
const ConsoleExportHeader<const char*(const char*)> kGetMapObjIds{"String", "(String obj_type)", ""};
} // namespace

ConsoleFunction(getMapObjIds, const char*, 2, 2, "Get space-separater list of all building IDs in the level",
                Exported, &kGetMapObjIds)
{
    // The String is a temporary that dies with this statement, so its text is copied out before
    // the pointer is returned.
    return Con::copyStringToReturnText(CGameMap::getMapObjIds(argv[1].getText()));
}

ConsoleFunction(apmsHideRoofs, void, 1, 1, "")
{
    CGameMap::hideBuildingRoofs();
}
