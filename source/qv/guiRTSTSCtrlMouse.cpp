// The play view's mouse orders: moves refresh the hover state and the
// placement marker, presses select, attack, interact, loot and walk, drags
// turn the controlled character, and releases and drags are reported to
// script with what lies under the cursor.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoorQel.h"
#include "qnr/shapes/staticShape.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/combat/combatKit.h"
#include "qv/combat/combatKitScript.h"
#include "qv/combat/combatSettings.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/partySystem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Formats a point's coordinates into buffers the object itself owns. The text pointers passed on
// to script stay good as long as the object lives, so callers keep it in a named local until the
// call has returned.
struct PointTexts
{
    explicit PointTexts(const Point3F& point)
    {
        // %g keeps six significant digits and drops trailing zeros, so 1234.5678 reaches script as
        // 1234.57 and 2.0 as 2. The longest such text is far below 32 bytes.
        std::snprintf(x, sizeof(x), "%g", static_cast<double>(point.x));
        std::snprintf(y, sizeof(y), "%g", static_cast<double>(point.y));
        std::snprintf(z, sizeof(z), "%g", static_cast<double>(point.z));
    }
    char x[32];
    char y[32];
    char z[32];
};

// Gives null in three cases: no controller, nobody controlled, or a controlled character of a
// class other than CCharacter. Callers need to test just the one pointer.
CCharacter* controlledForOrders()
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
}

/// Why a click's attack on a tile goes unmade, in the text box: the
/// weapon holds nothing to shoot, the tile is the one next to a shooter
/// (too near for the shot) or lies beyond the weapon's reach, or something
/// stands in the line of fire. The attack that does reach tells of missing
/// action points itself.
void sayAttackRefused(CCharacter& character, const TilePos& target, const GuiRTSTSCtrl::AttackChoice& choice,
                      std::int32_t attackIndex)
{
    const TilePos own = character.getGridPos();
    // The distance is counted in steps along the axes: from (4,4) the tile (5,4) gives 1 and is
    // next to the shooter, while the diagonal (5,5) gives 2 and is not.
    const bool nextTo = own.floor == target.floor && std::abs(own.x - target.x) + std::abs(own.y - target.y) == 1;
    const bool shoots = choice.weapon && choice.weapon->isWeapon() && choice.weapon->isWeaponRanged();
    // The order of the tests picks the message. Missing ammunition is named even if the tile is
    // also out of reach, and the line of fire is blamed only once ammunition and reach are both
    // ruled out.
    if (shoots && combatItems::lacksAmmunition(*choice.weapon, choice.attackIndex))
        combatKit::showMessage("msg_no_ammo");
    else if (!character.reachesWithWeapon(target, attackIndex))
        combatKit::showMessage(shoots && nextTo ? "msg_too_close" : "msg_out_of_reach");
    else
        combatKit::showMessage("msg_no_line_of_fire");
}

bool inCombat()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

// This flag is separate from the one inCombat() reads. Handlers combine the two, for instance to
// tell a running fight from the placing of the party.
bool inPlacement()
{
    const CGC* controller = CGC::get();
    return controller && controller->mCombatPlacement;
}

/// Whether another member of the character's party (or, with itself, the
/// character too) stands on the tile.
bool partyMemberOn(const CCharacter& character, std::int32_t x, std::int32_t y, bool itself = false)
{
    if (itself && character.getGridPos().x == x && character.getGridPos().y == y)
        return true;
    // A character without a party has no fellow members, so the tile counts as free of them.
    const CPartySystem* parties = CPartySystem::get();
    if (!parties || !character.hasParty())
        return false;
    // The list can hold the character itself, which is skipped here because its own tile was dealt
    // with above. With itself left false, a character's own tile therefore never counts as taken.
    for (const CCharacterCommon* member :
         parties->getPartyMembers(character.getPartyID(), CCharacterCommon::Alive, false))
        if (member && member != &character && member->getGridPos().x == x && member->getGridPos().y == y)
            return true;
    return false;
}

/// The fight's settings object; one of another class counts as missing.
CombatSettings* combatSettings()
{
    const CGC* controller = CGC::get();
    return controller ? controller->findCombatSettings() : nullptr;
}

/// Whether the settings let the character onto the tile at placement.
bool placementAllows(const CombatSettings& settings, std::int32_t characterId,
                     const GuiRTSTSCtrl::CursorTile& tile)
{
    return settings.allowsPlacement(characterId, Point3I(tile.x, tile.y, tile.floor));
}

/// Whether anyone alive but the character (or, with itself, the character
/// too) stands on the tile: two bodies never share one.
bool someoneOn(const CCharacter& character, const GuiRTSTSCtrl::CursorTile& tile, bool itself)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return false;
    for (const CCharacterCommon* other : controller->mCharacters)
    {
        // Characters below Alive don't block a tile. With itself false the asking character is
        // passed over too, so comparing both forms of the call tells its own tile from one held by
        // somebody else.
        if (!other || other->getLiveness() < CCharacterCommon::Alive || (other == &character && !itself))
            continue;
        const TilePos at = other->getGridPos();
        if (at.x == tile.x && at.y == tile.y && at.floor == tile.floor)
            return true;
    }
    return false;
}

// The marker is looked up by name on each call and no pointer is kept. The result is null until
// updatePlacementMarker has created the object, or if the name belongs to something other than a
// StaticShape.
StaticShape* placementMarker()
{
    return dynamic_cast<StaticShape*>(Sim::lookupObject("CombatPosMarker"));
}

// Only the rendering is turned off; the object stays in the mission and is shown again at the next
// allowed tile.
void hidePlacementMarker()
{
    if (StaticShape* marker = placementMarker())
        marker->setRenderEnabled(false);
}

} // namespace

// Works out what a left press would do with the weapon in hand. The mode moves off its default
// only in a fight and with attack data found: 2 aims at a tile, 1 at a unit. on3DMouseDown
// branches on it, and its interact and loot branch asks for mode 0.
GuiRTSTSCtrl::AttackChoice GuiRTSTSCtrl::attackChoice(CCharacter& character)
{
    AttackChoice choice;
    // getActiveWeapon receives the address of slot, and slot is read only when a weapon came back.
    std::int32_t slot = -11;
    choice.weapon = character.getActiveWeapon(true, &slot);
    if (choice.weapon)
        choice.attackIndex = character.getSlotUsageMode(slot);
    const CGC* controller = CGC::get();
    // Weapon and attack index are already filled in at this point, so a caller can get them even
    // when no attack mode was chosen.
    if (choice.attackIndex < 0 || !inCombat() || !controller)
        return choice;
    choice.attack = controller->getAttackData(choice.attackIndex);
    if (!choice.attack)
        return choice;
    const std::int32_t kind = choice.attack->attackType;
    // Attack types 1, 2 and 3 give mode 2, aimed at a tile; a type of 0 or 4 gives mode 1.
    choice.mode = kind >= 1 && kind <= 3 ? 2 : 1;
    return choice;
}

// ---- Script reports ---------------------------------------------------------------------

String GuiRTSTSCtrl::raiseOnMouseUp(std::int32_t objectId, const Point3F& worldPoint)
{
    // Sixteen bytes hold any 32-bit id: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char object[16];
    std::snprintf(object, sizeof(object), "%d", objectId);
    const PointTexts point(worldPoint);
    // Script receives its arguments by position: a fixed "0", the object id, then x, y and z. The
    // object id is -1 when the release was over nothing.
    return ScriptCallbackCall(this, mOnMouseUpName).invokeWithTexts({"0", object, point.x, point.y, point.z});
}

// Reports the point alone; unlike the two release reports it carries no object id.
String GuiRTSTSCtrl::raiseOnMouseDragged(const Point3F& worldPoint)
{
    const PointTexts point(worldPoint);
    return ScriptCallbackCall(this, mOnMouseDraggedName).invokeWithTexts({point.x, point.y, point.z});
}

String GuiRTSTSCtrl::raiseOnRightMouseUp(std::int32_t objectId, std::int32_t characterId,
                                         const Point3F& worldPoint)
{
    char object[16];
    char character[16];
    std::snprintf(object, sizeof(object), "%d", objectId);
    std::snprintf(character, sizeof(character), "%d", characterId);
    const PointTexts point(worldPoint);
    // The order differs from the left button's report: there is no leading "0", and the character
    // id follows the object id.
    return ScriptCallbackCall(this, mOnRightMouseUpName)
        .invokeWithTexts({object, character, point.x, point.y, point.z});
}

// ---- Moves and drags --------------------------------------------------------------------

void GuiRTSTSCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    GuiCanvas* canvas = getRoot();
    // The cursor is over another control, or there is no canvas. The marker, hint lines and cursor
    // shape are reset here so that none of them lingers, and the parent is not told of the move.
    if (!canvas || canvas->findHitControl(canvas->getRealCursorPos()) != this)
    {
        if (inPlacement())
            hidePlacementMarker();
        hintLines.clear();
        // The cursor is set only when it differs from 0, so repeated moves outside the view don't
        // set it again.
        if (CGC* controller = CGC::get(); controller && controller->mCurrentCursor != 0)
            controller->setCursor(0);
        return;
    }
    lastMoveTime = Sim::getCurrentTime();
    mMouseSeen = true;
    (void)refreshHover();
    updateCursor();
    // Comes after the hover refresh because the marker is judged by hoveredObject and cursorTile.
    if (inPlacement())
        updatePlacementMarker();
    if (GuiControl* parent = getParent())
        parent->onMouseMove(event);
}

void GuiRTSTSCtrl::updatePlacementMarker()
{
    CGC* controller = CGC::get();
    CCharacter* character = controlledForOrders();
    CombatSettings* settings = combatSettings();
    // The tests run left to right: the pointers are checked before they are used, and the tile is
    // known to lie inside the map before the settings are asked about it. Passing true to
    // someoneOn hides the marker on the controlled character's own tile as well.
    const bool shown = controller && character && settings && isCursorTileInsideMap() && !hoveredObject &&
                       placementAllows(*settings, controller->mControlledCharId, cursorTile) &&
                       !someoneOn(*character, cursorTile, true);
    if (!shown)
    {
        hidePlacementMarker();
        return;
    }
    // The script creates the object only if none of that name exists, so one marker is made and
    // then reused. Adding it to MissionGroup ties it to the mission's objects.
    Con::evaluateText("if (!isObject(CombatPosMarker)) { new StaticShape(CombatPosMarker)"
                      "{dataBlock=\"MarkerCombatPlacement\";}; MissionGroup.add(CombatPosMarker); }");
    StaticShape* marker = placementMarker();
    // The creation above may have failed, in which case there is nothing to place.
    if (!marker)
        return;
    const RTSUnit* unit = character->getClientUnit(false);
    MatrixF at(true);
    // The marker takes the heading of the character's client unit, so it shows which way the
    // character will face. Without such a unit the heading is 0.
    at.set(Point3F(0.0f, 0.0f, unit ? unit->getRotation().z : 0.0f));
    at.setPosition(gGameMap->tileToWorldCoord(TilePos{cursorTile.x, cursorTile.y, cursorTile.floor}));
    marker->setTransform(at);
    marker->setRenderEnabled(true);
    // Index 3 is the fourth string, so the collection must hold at least four entries before it is
    // read.
    if (const GameLanguage* language = GameLanguage::get();
        language && language->stringCollectionSize("Cursor Strings") >= 4)
        hintLines.push_back(language->getCollectionString("Cursor Strings", 3));
}

// Does all that a right drag does, then also tracks the drag point and reports to script.
// dragPending is raised only in a running fight; during placement the press itself has already set
// dragActive.
void GuiRTSTSCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    on3DRightMouseDragged(event);
    if (inCombat() && !inPlacement())
        dragPending = true;
    updateDragPoint(event);
    (void)raiseOnMouseDragged(hoverPoint);
}

void GuiRTSTSCtrl::on3DRightMouseDragged(const Editor3DMouseEvent& event)
{
    lastMoveTime = Sim::getCurrentTime();
    // The hint lines follow the cursor while a button is held too.
    mLastMousePos = event.mousePoint;
    mMouseSeen = true;
    (void)refreshHover();
    updateCursor();
}

// Only records the position and the event; the hover state is refreshed by the next move or drag.
void GuiRTSTSCtrl::on3DMouseEnter(const Editor3DMouseEvent& event)
{
    mLastMousePos = event.mousePoint;
    mLastEvent = event;
    mMouseSeen = true;
}

void GuiRTSTSCtrl::on3DMouseLeave(const Editor3DMouseEvent&)
{
    if (CGC* controller = CGC::get())
        controller->updateCursor();
}

// ---- Left button ------------------------------------------------------------------------

void GuiRTSTSCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // Locks the mouse to this control so that the release arrives here even if the cursor has left
    // the view. on3DMouseUp undoes it, also after a press that returned early.
    lockMouse();
    // Must run before hoveredObject is cast below, since a dynamic_cast through a pointer to a
    // deleted object is undefined.
    dropVanishedHover();
    CGC* controller = CGC::get();
    CCharacter* character = controlledForOrders();
    if (!controller || !character || controller->mInputState != CGC::InputFree)
        return;
    auto* unit = dynamic_cast<RTSUnit*>(hoveredObject);
    if (controller->mCombatPlacement)
    {
        if (unit)
        {
            // Pressing a member of the player's party hands control to that member; pressing any
            // other unit during placement does nothing.
            CCharacterCommon* member = unit->getCharacter();
            if (member && member->isInPcParty())
            {
                controller->setControlledChar(member->getID());
                controller->refreshCombatMarkers();
                if (CWindowManager* windows = CWindowManager::get())
                    windows->updateInterface(true, false);
                controller->updateInputState();
            }
        }
        else
        {
            // A press off any unit starts a turning drag, which on3DMouseUp ends by rotating the
            // character towards the drag point.
            dragActive = true;
            dragPending = false;
            updateDragPoint(event);
        }
    }
    else
    {
        const AttackChoice choice = attackChoice(*character);
        CWindowManager* windows = CWindowManager::get();
        // Checked before the unit branch, so a tile attack goes to the tile even when a unit is
        // under the cursor.
        if (choice.mode == 2 && isCursorTileInsideMap())
        {
            const TilePos tile{cursorTile.x, cursorTile.y, cursorTile.floor};
            CCharacter* target = characterOnCursorTile();
            // The character on the tile matters only to the reach test; the order itself carries a
            // null target and the tile.
            if (character->reachesWithWeaponDistColExChar(tile, target, choice.attackIndex))
                character->setAttackTarget(nullptr, tile);
            else
                sayAttackRefused(*character, tile, choice, choice.attackIndex);
        }
        else if (unit)
        {
            auto* target = dynamic_cast<CCharacter*>(unit->getCharacter());
            // With no attack to make, a press interacts with the unit directly, or offers a choice
            // if pileUnits holds anything.
            if (target && choice.mode == 0 && windows)
            {
                if (pileUnits.empty())
                    windows->interactWithUnit(unit, hoverPoint);
                else
                    windows->startLootChoiceMenu(std::vector<SimObject*>(pileUnits.begin(), pileUnits.end()),
                                                 event.mousePoint);
            }
            else if (target && choice.mode == 1)
            {
                // A character without a party treats everyone as belonging to another one.
                const bool otherParty =
                    !character->hasParty() || target->getPartyID() != character->getPartyID();
                // A target that fails any of these tests is ignored without a message.
                if (!target->isInPcParty() && target->isAlive() && otherParty && !target->isInvincible() &&
                    !target->isNeverHostile())
                {
                    // The same -1 goes to sayAttackRefused, so the refusal is worked out for the
                    // attack index tested here. A unit target is paired with a tile of -1s, the
                    // reverse of the tile attack's null target.
                    if (character->reachesWithWeaponDistCol(target, character->getGridPos(), -1))
                        character->setAttackTarget(target, TilePos{-1, -1, -1});
                    else
                        sayAttackRefused(*character, target->getGridPos(), choice, -1);
                }
            }
        }
        else if (dynamic_cast<GameBase*>(hoveredObject) && windows)
        {
            if (pileUnits.empty())
            {
                // Doors and map objects are used from their own tiles, not
                // from the clicked point.
                windows->interactWithUnit(hoveredObject, noPoint());
                // After anything but a door is used, the hover state is renewed at once and
                // doesn't wait for the next mouse move.
                if (!dynamic_cast<MapDoorQel*>(hoveredObject))
                    (void)refreshHover();
            }
            else
                windows->startLootChoiceMenu(std::vector<SimObject*>(pileUnits.begin(), pileUnits.end()),
                                             event.mousePoint);
        }
    }
    // Reached by refused attacks too, but not by presses stopped at the input state check.
    lastLeftDownTime = Sim::getCurrentTime();
    updateCursor();
}

void GuiRTSTSCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    // Comes first so that the early return below can't leave the mouse locked.
    unlockMouse();
    dragPending = false;
    if (dragActive && !isNoPoint(dragPoint))
    {
        dragActive = false;
        // A finished drag opens the rotate menu in a running fight and turns the character at once
        // during placement. Outside a fight it does neither, and the release is still reported.
        if (inCombat())
        {
            if (!inPlacement())
            {
                if (CWindowManager* windows = CWindowManager::get())
                    windows->startCombatRotateMenu(dragPoint.x, dragPoint.y);
            }
            else
            {
                CCharacter* character = controlledForOrders();
                if (!character)
                    return;
                character->rotateTo(dragPoint.x, dragPoint.y, 0);
            }
        }
    }
    (void)collideCursor(event);
    (void)raiseOnMouseUp(hoveredObject ? std::int32_t(hoveredObject->getId()) : -1, hoverPoint);
}

// ---- Right button -----------------------------------------------------------------------

void GuiRTSTSCtrl::on3DRightMouseDown(const Editor3DMouseEvent& event)
{
    const std::uint32_t now = Sim::getCurrentTime();
    // Times are in milliseconds: after a press at 1000, one at 1400 is a double press and one at
    // 1600 is not.
    const bool doublePress = now <= lastRightDownTime + 500u;
    CGC* controller = CGC::get();
    CCharacter* character = controlledForOrders();
    // Returning here leaves lastRightDownTime alone, so an ignored press can't be the first half
    // of a double press.
    if (!controller || !character || controller->mInputState != CGC::InputFree)
        return;
    if (controller->mCombatPlacement)
    {
        // The grid marks the tiles a member may take; any other press says
        // why it moves no one.
        CombatSettings* settings = combatSettings();
        if (!settings)
            return;
        // The tests go from the character to the tile to its occupant, and the teleport happens
        // only when all of them pass. A locked character hears of the lock whatever tile was
        // pressed.
        if (settings->hasTileLock(character->getID()))
            combatKit::showMessage("msg_placement_locked");
        else if (!isCursorTileInsideMap() || !placementAllows(*settings, character->getID(), cursorTile))
            combatKit::showMessage("msg_placement_not_here");
        else if (someoneOn(*character, cursorTile, true))
        {
            // The character's own tile: it stays where it stands.
            if (!someoneOn(*character, cursorTile, false))
                return;
            // Reached only when somebody other than the character stands there.
            combatKit::showMessage("msg_placement_taken");
        }
        else
            character->TeleportTo(TilePos{cursorTile.x, cursorTile.y, cursorTile.floor});
    }
    else if (tileUnderCursor(event))
        giveWalkOrder(*character, event, doublePress);
    lastRightDownTime = now;
}

// Gives the move order and then spawns a marker on the pressed tile whose data block shows the
// outcome. The target is cursorTile, so the caller must have found the tile under the cursor
// first.
void GuiRTSTSCtrl::giveWalkOrder(CCharacter& character, const Editor3DMouseEvent&, bool doublePress)
{
    // A single press also switches running off, so it slows a character that was running.
    character.setRunning(doublePress);
    // The walking body is the client's: it takes up the run at once, not
    // only at its next move.
    if (doublePress && character.isWalking())
        if (RTSUnit* unit = character.getClientUnit(false))
            unit->setMoveState(0.0f);

    const char* dataBlock = "MarkerWalkOk";
    // The last path point is the current destination. If the path ends at (12,7) and a double
    // press lands on (12,7), no new move is ordered: the running flag is all that changes, and the
    // marker stays MarkerWalkOk.
    const std::vector<TilePoint>& path = character.getMovePath();
    if (partyMemberOn(character, cursorTile.x, cursorTile.y))
    {
        // A tile held by a living party member is refused without asking for a move.
        dataBlock = "MarkerWalkNo";
        combatKit::showMessage("msg_cannot_get_there");
    }
    else if (!(doublePress && !path.empty() && path.back().x == cursorTile.x &&
               path.back().y == cursorTile.y))
    {
        // Result 1 is a walk begun. Results -1, 0, 2 and 3 all show MarkerWalkNo, but only -1 and
        // 0 bring a message, and -1 speaks of action points only in a fight. Anything else, such
        // as 4, is logged as unknown.
        const std::int32_t result = character.moveToTile(cursorTile.x, cursorTile.y);
        if (result == 1)
            dataBlock = "MarkerWalkOk";
        else if (result >= -1 && result <= 3)
        {
            dataBlock = "MarkerWalkNo";
            // No way there, or, in a fight, none the action points pay
            // for; a walk already under way (2) or none needed (3) is no
            // refusal.
            if (result == -1 && inCombat())
                combatKit::showMessage("msg_no_ap");
            else if (result == 0 || result == -1)
                combatKit::showMessage("msg_cannot_get_there");
        }
        else
        {
            CIO::warning("%s - unknown move result.", "GuiRTSTSCtrl::on3DRightMouseDown");
            dataBlock = "UnknownDB";
        }
    }

    auto* marker = dynamic_cast<SceneObject*>(
        Sim::spawnObject(String("GridMarker"), String(dataBlock), String(), String(), String()));
    // The cast gives null both for a failed spawn and for an object that has no place in the
    // scene. The move order has been given by then and stands.
    if (!marker)
    {
        CIO::warning("%s - filed to spawn marker object.", "GuiRTSTSCtrl::on3DRightMouseDown");
        return;
    }
    marker->setPosition(gGameMap->tileToWorldCoord(TilePos{cursorTile.x, cursorTile.y, cursorTile.floor}));
    marker->markDirtyBits(0x800000u);
}

void GuiRTSTSCtrl::on3DRightMouseUp(const Editor3DMouseEvent&)
{
    // A release that ends a turning drag is used up by it: the character turns, and no context
    // target is set and nothing is reported.
    if (dragActive && !isNoPoint(dragPoint))
    {
        dragActive = false;
        dragPending = false;
        if (CCharacter* character = controlledForOrders())
            character->rotateTo(dragPoint.x, dragPoint.y, 0);
        return;
    }
    // A right click on a unit or a map object aims the play screen's menu
    // at it: the object becomes the context target its entries act on, as
    // a left click makes it the target of its action.
    dropVanishedHover();
    auto* object = dynamic_cast<GameBase*>(hoveredObject);
    if (!object)
        return;
    // Stays -1 for objects that are not units, which tells script that no character is involved.
    std::int32_t characterId = -1;
    if (auto* unit = dynamic_cast<RTSUnit*>(object))
    {
        const CCharacterCommon* character = unit->getCharacter();
        // A unit without a character is neither made the context target nor reported.
        if (!character)
            return;
        characterId = character->getID();
    }
    // Set before script is called, so the handler already finds the new context target in place.
    if (CWindowManager* windows = CWindowManager::get())
        windows->mContextTarget = object->getId();
    (void)raiseOnRightMouseUp(std::int32_t(object->getId()), characterId, hoverPoint);
}
