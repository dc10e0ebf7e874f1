// The dialogue commands that stage a scene: animations, weapons shown or
// hidden, turning, walking and teleporting characters, the camera's zoom,
// the characters outside the player's party hidden, and text box lines.
#include <cmath>
#include <cstdint>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "krn_common/teleportMarker.h"
#include "krn_common/unitCmd.h"
#include "math/mathUtils.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace dialogue_animation_functions
{
using namespace GameScript;

// Carries out dialogue commands called from script: each finds what it acts on, then changes
// units, a character's commands, the camera or the text box. A character id left out means the
// player character, except in the teleports, which fall back on the controlled one.
// dlgSetAnimation adds a command to the character, whereas the stance, walk and run commands start
// a sequence on the unit directly. The teleports turn and move the character, then bring the
// camera along if it is the controlled one.
constexpr std::int32_t CodeSetAnimation = -2;
constexpr std::int32_t CodePredefinedAnimation = -1;
// The keys name the parameters of the animation command. They must agree with the code that
// carries the command out, so they cannot be renumbered here alone.
constexpr std::int32_t KeyBlendTime = 1;
constexpr std::int32_t KeyHold = 2;
constexpr std::int32_t KeyName = 22;
constexpr std::int32_t KeyPosition = 23;
// These values choose the sequence name through buildAnimationName, and playMoveAnimation also
// picks its warning by them.
constexpr std::int32_t AnimCombatStance = 1;
constexpr std::int32_t AnimWalk = 2;
constexpr std::int32_t AnimRun = 3;

std::int32_t idArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    // Index 0 of argv is the command's own name, so a command's first argument has index 1 and
    // argc is one more than the number of arguments given.
    return intArg(argc, argv, index, PlayerCharacterId);
}

/// Plays the stance, walk or run sequence of the character's creature at once.
void playMoveAnimation(std::int32_t argc, ScriptValueRef* argv, std::int32_t type)
{
    const std::int32_t id = idArg(argc, argv, 1);
    // Moving sequences need a living character, while dlgSetAnimation and the weapon commands
    // accept any present one.
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        if (type == AnimCombatStance)
            CIO::warning("dlgSetCombatAnimation() - character %d not found or dead.", id);
        else
            CIO::warning("%s - character %d not found or dead.",
                         type == AnimWalk ? "cdlgSetWalkAnimation" : "cdlgSetRunAnimation", id);
        return;
    }
    RTSUnit* unit = character->getAnyUnit(true);
    if (!unit)
        return;
    const String name = unit->buildAnimationName(type, 0);
    // Walkers and runners start out of step with each other, drawn apart
    // from the dice.
    const CRandomSystem::PresentationScope presentation;
    // The stance starts at 0 so that it begins at its beginning. Walk and run start at a random
    // position that stays below 1.
    const float position = type == AnimCombatStance ? 0.0f : CRandomSystem::getRandFloat(0.0f, 0.999f);
    (void)unit->setPrimaryAnimation(name.c_str(), 0.0f, true, true, position, true, false);
}

/// The character and its client unit for the weapon commands; null after
/// the warning that names origin.
RTSUnit* weaponUnit(std::int32_t argc, ScriptValueRef* argv, const char* origin, CCharacter*& character)
{
    const std::int32_t id = idArg(argc, argv, 1);
    // The character is handed back through the reference. Callers need to test only the returned
    // unit, because a unit is never returned without a character.
    character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", origin, id);
        return nullptr;
    }
    RTSUnit* unit = character->getClientUnit(false);
    if (!unit)
        CIO::warning("%s - character %d has no client unit.", origin, id);
    return unit;
}

/// The yaw (from +y towards +x, within 0 .. 2 pi) that faces the point.
float yawTowards(const Point3F& from, const Point3F& to)
{
    constexpr float kTwoPi = 6.28318530718f;
    // The x difference comes first, so that 0 faces +y and the angle grows towards +x. Facing (-1,
    // 0) from the origin gives about -1.571, which the step below turns into 4.712.
    float yaw = std::atan2(to.x - from.x, to.y - from.y);
    if (yaw < 0.0f)
        yaw += kTwoPi;
    return yaw;
}

/// Turns the client unit at once toward the point and gives the server unit
/// the same heading.
void faceAtOnce(RTSUnit& client, RTSUnit& server, const Point3F& point)
{
    // The angle is measured from the client unit and copied, not worked out twice, so the two
    // units agree even when their positions differ slightly.
    client.mFacing = yawTowards(client.getPosition(), point);
    server.mFacing = client.mFacing;
}

void lookAtIfControlled(const CCharacter& character)
{
    const CGC* controller = CGC::get();
    // The camera moves only for the character under control; staging somebody else leaves the view
    // alone.
    if (!controller || controller->mControlledCharId != character.getID())
        return;
    if (CameraKRN* camera = getGameCamera())
        camera->lookAtChar(character.getID(), true);
}

/// The floor whose height is nearest the point's.
std::int32_t floorAtHeight(const Point3F& point, const TilePoint& tile)
{
    std::int32_t best = 0;
    float bestGap = std::numeric_limits<float>::max();
    // The caller must have checked that there is a map. With floors at heights 0, 3 and 6 and a
    // point at 3.4, the gaps are 3.4, 0.4 and 2.6, so floor 1 wins.
    for (std::int32_t floor = 0; floor < gGameMap->getFloorCount(); ++floor)
    {
        const float gap = std::fabs(gGameMap->gridToWorldCoord(tile, floor).z - point.z);
        // The strict comparison keeps the lower floor number when two are equally near. With no
        // floors the result stays 0.
        if (gap < bestGap)
        {
            bestGap = gap;
            best = floor;
        }
    }
    return best;
}

void setNpcsHidden(bool hidden)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    // The loop runs over a copy of the list, so a change to mCharacters during refreshUnit cannot
    // invalidate the iteration.
    const std::vector<CCharacterCommon*> listed = controller->mCharacters;
    for (CCharacterCommon* character : listed)
    {
        // Members of the player's party are left as they are, both when hiding and when showing.
        if (character->getLiveness() < CCharacterCommon::Present || character->isInPcParty())
            continue;
        RTSUnit* unit = character->getServerUnit(true);
        if (!unit)
            continue;
        // The flag must be set before the refresh, so that the refresh sees the new value.
        unit->mHiddenByScript = hidden;
        character->refreshUnit();
    }
}

// ---- Animations

// dlgSetAnimation(name, startPosition, [characterId], [hold], [blendTimeMs])
ConsoleFunction(dlgSetAnimation, void, 3, 6, "")
{
    const std::int32_t id = idArg(argc, argv, 3);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("dlgSetAnimation() - character %d not found.", id);
        return;
    }
    // The animation is not played here. It becomes a command on the character, with its settings
    // stored under the keys above.
    unitCmd command(CodeSetAnimation, unitCmd::CategoryAnimation);
    command.setParamS(KeyName, String(textArg(argc, argv, 1)));
    command.setParamF(KeyPosition, floatArg(argc, argv, 2, 0.0f));
    // Hold is on unless the script turns it off, and the parameter is left out altogether when it
    // is off.
    if (boolArg(argc, argv, 4, true))
        command.setParam(KeyHold, 1);
    const float blend = floatArg(argc, argv, 5, 0.0f);
    // Converting a float beyond the integer range is undefined, so large values are capped first.
    // 2147483520 is the largest float below 2 to the power of 31. A blend of 250.9 becomes 250,
    // and zero, negative or NaN values leave the parameter out.
    if (blend > 0.0f)
        command.setParam(KeyBlendTime, blend < 2147483520.0f ? static_cast<std::int32_t>(blend)
                                                             : std::numeric_limits<std::int32_t>::max());
    character->addCmd(command);
}

// dlgSetAmbientAnimation([characterId])
ConsoleFunction(dlgSetAmbientAnimation, void, 1, 2, "")
{
    const std::int32_t id = idArg(argc, argv, 1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("dlgSetAmbientAnimation() - character %d not found.", id);
        return;
    }
    // Only a predefined animation at the front of the queue is removed; other commands stay. The
    // count is checked first because getCmd(0) needs an entry.
    if (character->getCmdCount() > 0 && character->getCmd(0).getCode() == CodePredefinedAnimation)
        character->popFirstCmd();
    if (RTSUnit* unit = character->getClientUnit(false))
        unit->setAmbientState(true);
}

// dlgSetCombatAnimation([characterId])
ConsoleFunction(dlgSetCombatAnimation, void, 1, 2, "")
{
    playMoveAnimation(argc, argv, AnimCombatStance);
}

// dlgSetWalkAnimation([characterId])
ConsoleFunction(dlgSetWalkAnimation, void, 1, 2, "")
{
    playMoveAnimation(argc, argv, AnimWalk);
}

// dlgSetRunAnimation([characterId])
ConsoleFunction(dlgSetRunAnimation, void, 1, 2, "")
{
    playMoveAnimation(argc, argv, AnimRun);
}

// dlgHideWeapons([characterId])
ConsoleFunction(dlgHideWeapons, void, 1, 2, "")
{
    CCharacter* character = nullptr;
    RTSUnit* unit = weaponUnit(argc, argv, "cdlgHideWeapons", character);
    if (!unit)
        return;
    // Weapon and shield are handled apart, since a character may carry either one, both or
    // neither.
    if (const CInvItem* weapon = character->getActiveWeapon(false))
        unit->hideWeaponMeshes(*weapon);
    if (const CInvItem* shield = character->getShield())
        unit->hideShieldMeshes(*shield);
}

// dlgShowWeapons([characterId])
ConsoleFunction(dlgShowWeapons, void, 1, 2, "")
{
    CCharacter* character = nullptr;
    RTSUnit* unit = weaponUnit(argc, argv, "cdlgShowWeapons", character);
    if (!unit)
        return;
    // Filled in by getActiveWeapon; -1 stands for no slot and fails the range check below.
    std::int32_t slot = -1;
    if (const CInvItem* weapon = character->getActiveWeapon(false, &slot))
    {
        std::int32_t mode = -1;
        // An invalid slot costs only the usage mode. The weapon is still shown, with mode -1.
        if (slot < 0 || slot >= EquipSlotCount)
            CIO::warning("%s - invalid slot.", "cdlgShowWeapons");
        else
            mode = character->getSlotUsageMode(slot);
        unit->showWeaponMeshes(*weapon, mode);
    }
    if (const CInvItem* shield = character->getShield())
        unit->showShieldMeshes(*shield);
}

// ---- Turning and walking

// dlgRotateToChar(otherId, [characterId])
ConsoleFunction(dlgRotateToChar, void, 2, 3, "")
{
    // The one who turns must be alive, but the one turned to need only be present, so a character
    // can face a body.
    CCharacter* character = aliveChar(idArg(argc, argv, 2));
    const CCharacter* other = presentChar(intArg(argc, argv, 1, -1));
    if (!character || !other)
    {
        CIO::warning("dlgRotateToChar() - character not found.");
        return;
    }
    const RTSUnit* unit = other->getServerUnit(true);
    if (!unit)
        return;
    const Point3F position = unit->getPosition();
    // Only the other character's position at this moment is used; the turn does not follow later
    // movement.
    character->rotateTo(position.x, position.y, 0);
}

// dlgMoveToChar(run, otherId, [characterId])
ConsoleFunction(dlgMoveToChar, void, 3, 4, "")
{
    const std::int32_t id = idArg(argc, argv, 3);
    CCharacter* character = aliveChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found or dead.", "cdlgMoveToChar", id);
        return;
    }
    const std::int32_t otherId = intArg(argc, argv, 2, -1);
    const CCharacter* other = presentChar(otherId);
    if (!other)
    {
        CIO::warning("%s - character %d not found.", "cdlgMoveToChar", otherId);
        return;
    }
    // The pace is set before MoveTo, so it is in place when the walk is ordered.
    character->setRunning(boolArg(argc, argv, 1, false));
    if (!gGameMap)
        return;
    const TilePoint tile = other->getGridPos2D();
    // World coordinates have their origin at the middle of the map, and the added half aims at the
    // tile's centre. On a map 64 wide, tile 10 gives 10 - 32 + 0.5 = -21.5.
    const float x = static_cast<float>(tile.x - gGameMap->getWidth() / 2) + 0.5f;
    const float y = static_cast<float>(tile.y - gGameMap->getHeight() / 2) + 0.5f;
    (void)character->MoveTo(x, y);
}

// ---- Teleporting

// dlgTeleportTo(x, y, floor, direction, [characterId])
ConsoleFunction(dlgTeleportTo, void, 5, 6, "")
{
    const CCharacter* controlled = controlledChar();
    // The fallback is the controlled character, not the fixed player id that idArg supplies, so
    // the two can differ when the player leads someone else.
    const std::int32_t id = intArg(argc, argv, 5, controlled ? controlled->getID() : -1);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("%s - character %d not found.", "cdlgTeleportTo", id);
        return;
    }
    const TilePos tile{intArg(argc, argv, 1, 0), intArg(argc, argv, 2, 0), intArg(argc, argv, 3, 0)};
    // A character off the map would stand on no tile at all.
    if (!gGameMap || !gGameMap->isOnGrid(tile.x, tile.y, tile.floor))
    {
        CIO::warning("%s - tile (%d, %d, %d) is off the map.", "cdlgTeleportTo", tile.x, tile.y, tile.floor);
        return;
    }
    const float degrees = static_cast<float>(CConverterCommon::dirStrToDegrees(textArg(argc, argv, 4)));
    RTSUnit* server = character->getServerUnit(false);
    RTSUnit* client = character->getClientUnit(false);
    if (server && client)
    {
        // A heading of 0 degrees points along +y, matching yawTowards. The vector is turned and
        // added to the client's position only to give faceAtOnce a point to look at.
        Point3F forward(0.0f, 1.0f, 0.0f);
        MathUtils::rotateAroundZ(forward, degrees);
        faceAtOnce(*client, *server, client->getPosition() + forward);
    }
    character->TeleportTo(tile);
    // Without a client unit there is nothing to turn at once, so the character is told to rotate
    // after it has been moved.
    if (!client)
        character->rotateToAngle(degrees);
    // Comes last so that the camera looks for the character after the teleport.
    lookAtIfControlled(*character);
}

// dlgTeleportToMarker(markerName, [characterId])
ConsoleFunction(dlgTeleportToMarker, void, 2, 3, "")
{
    // The argument count decides, not the result: an id that was given but finds nobody ends in
    // the warning and does not fall back on the controlled character.
    CCharacter* character = argc > 2 ? presentChar(intArg(argc, argv, 2, -1)) : controlledChar();
    if (!character)
    {
        CIO::warning("%s - character not found.", "cdlgTeleportToMarker");
        return;
    }
    // The cast gives null both for an unknown name and for an object of another class, so one
    // warning covers both.
    const auto* marker = dynamic_cast<TeleportMarker*>(Sim::lookupObject(textArg(argc, argv, 1)));
    if (!marker)
    {
        CIO::warning("%s - TeleportMarker not found.", "cdlgTeleportToMarker");
        return;
    }
    RTSUnit* server = character->getServerUnit(false);
    if (!server)
    {
        CIO::warning("%s - server unit not found.", "cdlgTeleportToMarker");
        return;
    }
    if (!gGameMap)
        return;
    Point3F forward(0.0f, 1.0f, 0.0f);
    // mulV turns the vector without moving it, so the result is the direction of the marker's own
    // +y axis.
    marker->getTransform().mulV(forward);
    // Dropping the height keeps a tilted marker from affecting anything but the heading.
    forward.z = 0.0f;
    const Point3F facing = server->getPosition() + forward;
    RTSUnit* client = character->getClientUnit(false);
    if (client)
        faceAtOnce(*client, *server, facing);
    const Point3F place = marker->getPosition();
    const TilePoint spot = gGameMap->worldToTile(place.x, place.y);
    // The marker gives only a position in space, so the floor is found by comparing its height
    // with each floor's height at that tile.
    const TilePos tile{spot.x, spot.y, floorAtHeight(place, spot)};
    // A marker can be placed outside the grid, so its tile is checked before the character is
    // moved there.
    if (!gGameMap->isOnGrid(tile.x, tile.y, tile.floor))
    {
        CIO::warning("%s - tile (%d, %d, %d) is off the map.", "cdlgTeleportToMarker", tile.x, tile.y,
                     tile.floor);
        return;
    }
    character->TeleportTo(tile);
    if (!client)
        character->rotateTo(facing.x, facing.y, 0);
    lookAtIfControlled(*character);
}

// ---- Camera, scene and text box

// dlgSetZoom(zoom or max or min)
ConsoleFunction(dlgSetZoom, void, 2, 2, "")
{
    CameraKRN* camera = getGameCamera();
    // The limits come from the camera's data, so without it the command does nothing, even for a
    // plain number.
    const CameraKRNData* data = camera ? camera->getCameraData() : nullptr;
    if (!data)
        return;
    const char* text = textArg(argc, argv, 1);
    float zoom = 0.0f;
    // The words are matched without regard to case. Other text is read as a number, and text that
    // is not one gives 0, which setZoom then bounds.
    if (strcasecmp(text, "max") == 0)
        zoom = data->maxZoom;
    else if (strcasecmp(text, "min") == 0)
        zoom = data->minZoom;
    else
        zoom = std::strtof(text, nullptr);
    // Bounded by the datablock's two limits, and marked as a change.
    camera->setZoom(zoom);
}

ConsoleFunction(dlgHideNPCs, void, 1, 1, "")
{
    // The hiding stays in force until dlgShowNPCs clears the same flag on the units.
    setNpcsHidden(true);
}

ConsoleFunction(dlgShowNPCs, void, 1, 1, "")
{
    setNpcsHidden(false);
}

// dlgAddTextBoxMessage(text)
ConsoleFunction(dlgAddTextBoxMessage, void, 2, 2, "")
{
    // The window manager also keeps the line for an open dialogue screen.
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessage(String(textArg(argc, argv, 1)));
}
} // namespace dialogue_animation_functions
