// A character using the map's interactive objects: doors with their locks,
// teleporters, containers and their loot, traps, and other characters
// (looting the dead, conversations, barks). Combat makes doors and
// teleporters cost action points and closes locks and containers.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simObject.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/trapObject.h"
#include "krn_common/trapRecord.h"
#include "krn_common/virtualObjectCollision.h"
#include "krn_common/virtualShapes.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitScript.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"
#include "qv/screens/windowManager.h"
#include "qv/units/audioSystem.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// What an interaction costs in combat.
constexpr std::int32_t kInteractionAp = 4;
/// The skill that picks locks and disarms traps.
constexpr std::int32_t kCraftingSkill = 11;
/// What stops a hand reaching for a trap: the sight line's objects and the
/// interactive volumes, the trap among them.
constexpr std::uint32_t kTrapReachMask = 0x5515;
/// A second order within this time of the play view's last click is a
/// double click (ms of the game clock).
constexpr std::uint32_t kDoubleClickMs = 500;

// The value is stored in parameter 21 of the queued interact command. Containers and trap objects
// have no kind of their own: both count as KindVolume and are told apart later by further casts.
enum InteractionKind : std::int32_t
{
    KindUnknown = 0,
    KindDoor = 1,
    KindCharacter = 2,
    KindTeleporter = 3,
    KindVolume = 4,
};

// The first matching class wins, with the general volume tested last. A null object fails every
// cast and comes out as KindUnknown, so callers need no null test of their own before asking.
InteractionKind interactionKind(SimObject* object)
{
    if (dynamic_cast<MapDoor*>(object))
        return KindDoor;
    if (dynamic_cast<RTSUnit*>(object))
        return KindCharacter;
    if (dynamic_cast<MapTeleporter*>(object))
        return KindTeleporter;
    if (dynamic_cast<VirtualObjectCollision*>(object))
        return KindVolume;
    return KindUnknown;
}

bool inCombat()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

/// The foe a click in a fight meets with the weapon rather than words: a
/// living stranger to the player's party who may be fought, while the
/// character holds a weapon. Its reach is the weapon's, not the two tiles a
/// talk needs: a blow from two tiles with a sword never lands.
CCharacter* foeMetWithWeapon(CCharacter& self, SimObject* object)
{
    // A null answer sends the caller on to the talking rules, so outside combat or without a
    // weapon in hand every character is treated as someone to talk to.
    if (!inCombat() || !self.getActiveWeapon(true))
        return nullptr;
    auto* unit = dynamic_cast<RTSUnit*>(object);
    auto* foe = unit ? dynamic_cast<CCharacter*>(unit->getCharacter()) : nullptr;
    // Party ids are compared only when this character has a party; otherwise two characters
    // without one could pass for allies through equal ids.
    if (!foe || foe == &self || foe->isInPcParty() || !foe->isAlive() || foe->isInvincible() ||
        foe->isNeverHostile() || (self.hasParty() && foe->getPartyID() == self.getPartyID()))
        return nullptr;
    return foe;
}

void playInterfaceSound(std::int32_t code, const MatrixF* at = nullptr)
{
    if (CAudioSystem* audio = CAudioSystem::get())
        (void)audio->playAudio(AudioRequest(AudioRequest::KindInterface, code), at, 0.0f);
}

void refreshHint(const CCharacter& character)
{
    if (!character.isControlled())
        return;
    if (CWindowManager* windows = CWindowManager::get())
        windows->refreshHintPosition();
}

/// Unlocks with the carried key, else tries to pick the lock; true when
/// the lock opened. The message keys are the door's or the container's.
bool tryUnlock(CCharacter& character, std::int32_t keyId, std::int32_t difficulty, const char* keyMessage,
               const char* successMessage, const char* failureMessage)
{
    // The key is tried before the skill, so its bearer gets in whatever the difficulty. EmptyId
    // and negative ids both mean that no key fits.
    if (keyId != std::int32_t(CInvItem::EmptyId) && keyId >= 0 && character.hasItem(std::uint32_t(keyId)))
    {
        combatKit::showMessage(keyMessage);
        playInterfaceSound(8);
        return true;
    }
    // A difficulty of -1 marks a lock that can't be picked. Nothing is shown or played in this
    // case, so it is left to the caller to tell the player why nothing happened.
    if (difficulty == -1)
        return false;
    // No dice are rolled: with difficulty 50 a skill of 50 opens the lock and 49 fails, again and
    // again until the skill rises.
    if (character.getSkill(kCraftingSkill) >= difficulty)
    {
        combatKit::narrate(combatKit::messageText(successMessage));
        playInterfaceSound(8);
        return true;
    }
    combatKit::narrate(combatKit::messageText(failureMessage));
    playInterfaceSound(9);
    return false;
}

/// The dialogue of the character met, unless the game is ending.
void startConversation(CCharacter& character, const String& dialogue, std::int32_t objectId)
{
    if (Con::getVariableInt("$QelScheduledEnding", 0) != 0 || dialogue.isEmpty())
        return;
    // The character halts before the name is checked, so it stops even when the dialogue is then
    // refused.
    character.StopMove(1);
    if (!Con::isScriptName(dialogue.c_str()))
    {
        // A dialogue name is written unquoted into the conversation call by
        // the scripts themselves; only a plain name may get that far.
        CIO::warning("%s - \"%s\" is not a dialogue name.", "CCharacter::doInteract", dialogue.c_str());
        return;
    }
    // The longest 32-bit number takes 11 characters with its sign, so 16 bytes hold it and the
    // terminator.
    char id[16];
    std::snprintf(id, sizeof(id), "%d", objectId);
    (void)combatKit::callFunction("startConversationWithChar", {dialogue.c_str(), id});
}

// One click does one thing: it deals with the trap, or it gets past the lock and moves the door.
// In combat a locked door is refused and action points are needed up front, but they are spent
// only once the click gets as far as moving the door.
void interactWithDoor(CCharacter& character, MapDoor& base)
{
    auto* door = dynamic_cast<MapDoorQel*>(&base);
    if (!door)
    {
        CIO::warning("%s - object is of map_objtype_door, but not of MapDoor class!",
                     "CCharacter::doInteract");
        return;
    }
    const bool combat = inCombat();
    if (combat)
    {
        // This message comes before the action point test, so a character short of points at a
        // locked door is told both. The return for the lock follows below, before anything is
        // spent.
        if (door->isLocked())
            combatKit::showMessage("msg_door_lockpick_combat");
        if (character.getAP() < kInteractionAp)
        {
            combatKit::showMessage("msg_no_ap");
            return;
        }
        if (door->isLocked())
            return;
    }
    // The trap's effect, the narration and the HUD run script, which may
    // delete the door.
    const SimObjectPtr<MapDoorQel> alive(door);
    if (door->mTrap.isTrapped)
    {
        // Finding the trap, disarming it or setting it off is this click's
        // whole doing: the door stays as it was, and the player is told
        // that the next click tries it.
        character.handleTrap(door->mTrap, door);
        if (alive)
        {
            door->syncTraps();
            combatKit::showMessage("msg_door_click_again");
        }
        return;
    }
    if (door->isLocked())
    {
        const bool unlocked =
            tryUnlock(character, door->mKeyId, door->mLockpickSkillReq, "msg_door_unlocked_key",
                      "msg_door_lockpick_success", "msg_door_lockpick_failure");
        // tryUnlock shows messages that run script, so the door may be gone by now and must not be
        // touched unless the pointer still holds.
        if (!alive)
            return;
        // There is no return after unlocking: the same click goes on to open the door.
        if (unlocked)
            door->setDoorLocked(false);
    }
    if (combat)
    {
        // Refusals for the lock or for too few points have returned by now, so a refused click
        // costs nothing.
        character.spendAP(kInteractionAp);
        refreshHint(character);
        if (!alive)
            return;
    }
    if (!door->isOpen() && door->tilesFree())
        door->open();
    else if (door->isOpen() && door->canClose())
        door->close();
    else if (!door->isLocked())
        combatKit::showMessage("msg_door_blocked");
    else
    {
        const bool hasKey = door->mKeyId != MapDoorQel::NoKey;
        const bool pickable = door->mLockpickSkillReq != -1;
        // The text depends on what could open the door. Neither key nor picking gives the barred
        // text, a key alone gives the key text, and any lock that can be picked gives the plain
        // locked text, whether or not a key exists too.
        const char* key =
            !pickable ? (hasKey ? "$door_locked_key_needed" : "$door_locked_barred") : "msg_door_locked";
        if (CWindowManager* windows = CWindowManager::get())
            windows->addTextboxMessage(combatKit::messageText(key));
    }
}

// In combat this ends at once, even for a container that isn't locked. Otherwise the trap comes
// first and takes up the whole click, so a trapped container opens on a later click at the
// earliest.
void interactWithContainer(CCharacter& character, ItemContainer& container)
{
    if (inCombat())
    {
        combatKit::showMessage("msg_container_lockpick_combat");
        return;
    }
    // As for doors: script may delete the container meanwhile.
    const SimObjectPtr<ItemContainer> alive(&container);
    if (container.mTrap.isTrapped)
    {
        character.handleTrap(container.mTrap, &container);
        if (alive)
            container.syncTraps();
        return;
    }
    if (container.isLocked())
    {
        const bool unlocked =
            tryUnlock(character, container.mKeyId, container.mLockpickSkillReq, "msg_container_unlocked_key",
                      "msg_container_lockpick_success", "msg_container_lockpick_failure");
        if (!alive)
            return;
        if (unlocked)
            container.unlock();
        // The container's own state is asked again rather than the result of tryUnlock, so this
        // one test covers a failed attempt and a lock still closed after unlock.
        if (container.isLocked())
        {
            combatKit::showMessage("msg_container_locked");
            return;
        }
    }
    if (!container.mOpenSoundDatablock.isEmpty())
        if (CAudioSystem* audio = CAudioSystem::get())
        {
            AudioRequest request(AudioRequest::KindContainer, 0);
            request.keywords[0] = container.mOpenSoundDatablock;
            // playAudio takes the address of a matrix, so the transform is kept in a local that
            // lives through the call.
            const MatrixF at = container.getTransform();
            (void)audio->playAudio(request, &at, 0.0f);
        }
    if (alive)
        container.open();
}

// The first match decides: a dead character is looted, a living one with a dialogue talks, and
// only one without a dialogue barks. A character with both never reaches its bark here.
void interactWithCharacter(CCharacter& character, RTSUnit& unit)
{
    if (inCombat())
        return;
    auto* other = dynamic_cast<CCharacter*>(unit.getCharacter());
    if (!other)
        return;
    if (other->isDead())
    {
        (void)Con::evaluateText("apmsLoot();");
        return;
    }
    if (!other->getDialogueName().isEmpty())
    {
        // The conversation is held with the body the player met: its object.
        startConversation(character, other->getDialogueName(), std::int32_t(unit.getId()));
        return;
    }
    const String& bark = other->getBarkName();
    if (bark.isEmpty())
        return;
    if (!combatKit::isCallable(bark.c_str(), "CCharacter::doInteract"))
    {
        if (Con::isScriptName(bark.c_str()))
            CIO::warning("%s - bark function %s not found.", "CCharacter::doInteract", bark.c_str());
        return;
    }
    // The bark function receives the character's id, whereas a conversation is started with the id
    // of the unit object. The two must not be swapped.
    char id[16];
    std::snprintf(id, sizeof(id), "%d", other->getID());
    (void)combatKit::callFunction(bark.c_str(), {id});
}
} // namespace

// Carries out the interaction without testing distance or sight; isReachingToInteract answers that
// question separately. The character turns to the object before anything else is decided, so it
// faces a door even when the lock or missing action points then refuse it.
void CCharacter::doInteract(SimObject* target)
{
    auto* object = dynamic_cast<SceneObject*>(target);
    const InteractionKind kind = interactionKind(target);
    if (!object || kind == KindUnknown)
    {
        CIO::warning("%s - unknown object type.", "CCharacter::doInteract");
        return;
    }
    const Point3F at = object->getPosition();
    rotateTo(at.x, at.y);
    switch (kind)
    {
    // The static casts here rest on interactionKind, which has already proved the class with a
    // dynamic cast. A new kind needs the same proof there before it is cast here.
    case KindDoor:
        interactWithDoor(*this, *static_cast<MapDoor*>(object));
        break;
    case KindCharacter:
        interactWithCharacter(*this, *static_cast<RTSUnit*>(object));
        break;
    case KindTeleporter:
        if (inCombat())
        {
            if (getAP() < kInteractionAp)
            {
                combatKit::showMessage("msg_no_ap");
                return;
            }
            // The points are paid before the teleport, while the character still stands at the
            // entrance. Outside combat the trip is free.
            spendAP(kInteractionAp);
            refreshHint(*this);
        }
        (void)static_cast<MapTeleporter*>(object)->TeleportToAnyDest(*this);
        break;
    case KindVolume:
        if (auto* container = dynamic_cast<ItemContainer*>(object))
            interactWithContainer(*this, *container);
        else if (auto* trap = dynamic_cast<TrapObject*>(object))
        {
            // A trap already sprung or disarmed does nothing more. It doesn't fall through to
            // ExecAction, which is kept for volumes that are neither container nor trap.
            if (trap->mTrap.isTrapped)
            {
                const SimObjectPtr<TrapObject> alive(trap);
                handleTrap(trap->mTrap, trap);
                if (alive)
                    trap->syncTraps();
            }
        }
        else
            static_cast<VirtualObjectCollision*>(object)->ExecAction();
        break;
    case KindUnknown:
        break;
    }
}

// A trap takes up to two uses. The first tests perception: with findPerception 6, a value of 5
// sets it off, while 6 reveals it and leaves it armed. The next use tests the crafting skill
// against disarmTraps and either disarms it or sets it off. The effect is script that may delete
// the owner, so callers must hold a guarded pointer and check it before syncing.
void CCharacter::handleTrap(TrapRecord& trap, SimObject* owner)
{
    // The effect is the level's own statement for its trap.
    const auto fire = [&trap]()
    {
        // Cleared before the script runs, for two reasons: an effect that leads back here finds
        // the trap already spent, and the record may no longer exist afterwards.
        trap.isTrapped = false;
        // A copy: the statement may delete the trap's owner, and the record with it.
        const String effect = trap.trapScript;
        if (!effect.isEmpty())
            (void)Con::evaluateText(effect.c_str());
    };
    if (!trap.isTrapDiscovered)
    {
        // A character without a perception entry counts as having 0, so any trap with a positive
        // requirement goes off.
        const StatEntry* perception = getStatEntry(StatPer);
        if ((perception ? perception->current : 0) < trap.findPerception)
            fire();
        else
        {
            trap.isTrapDiscovered = true;
            const String text = combatKit::messageText("msg_trap_discovered_per");
            // Only doors and containers announce the discovery. A trap object of its own is marked
            // as discovered without text, and an empty message shows nothing.
            if ((dynamic_cast<MapDoor*>(owner) || dynamic_cast<ItemContainer*>(owner)) && !text.isEmpty())
            {
                if (CWindowManager* windows = CWindowManager::get())
                {
                    windows->addTextboxMessage(text);
                    windows->showBark(*this, text, false);
                }
            }
        }
    }
    else
    {
        // Known traps are used up on this attempt whatever the skill test says; fire clears the
        // flag once more without effect.
        trap.isTrapped = false;
        if (getSkill(kCraftingSkill) < trap.disarmTraps)
            fire();
        else
        {
            combatKit::narrate(combatKit::messageText("msg_trap_disarm_success"));
            const std::int32_t bonus = tuningIntOnce("$sp_unlock_bonus", 1);
            applyIntBonusToSp(bonus);
            char amount[16];
            std::snprintf(amount, sizeof(amount), "%d", bonus);
            // The last argument completes the word in the message: a bonus of 1 passes "!", a
            // bonus of 2 passes "s!".
            combatKit::showMessage("msg_sp_gained_disarm", amount, bonus == 1 ? "!" : "s!");
            playInterfaceSound(10);
        }
    }
    if (GuiRTSTSCtrl* view = getPlayGui())
        view->requestCursorRefresh();
}

// Each kind has its own measure: tiles and sight for doors and ordinary volumes, weapon reach for
// a foe in combat, standing on the spot for teleporters, and the hand's true distance for traps.
// moveToInteract picks its destinations by matching rules, so a changed distance here must be
// changed there too, or the walk ends where the interaction is refused.
bool CCharacter::isReachingToInteract(SimObject* object, const Point3F& point)
{
    // FLT_MIN in all three coordinates means that no point was given. Only the talking case uses
    // the point, aiming the sight test at it instead of at the character as a whole.
    const bool pointGiven = !(point.x == FLT_MIN && point.y == FLT_MIN && point.z == FLT_MIN);
    switch (interactionKind(object))
    {
    case KindDoor:
    {
        auto* door = static_cast<MapDoor*>(object);
        const TilePoint tile = gGameMap ? gGameMap->worldToTile(door->getPosition()) : TilePoint{};
        return getTileDistToTile(tile.x, tile.y) <= 2 && objOnLOSDefault(door);
    }
    case KindCharacter:
    {
        if (CCharacter* foe = foeMetWithWeapon(*this, object))
            return reachesWithWeaponDistCol(foe, getGridPos(), -1);
        CCharacterCommon* other = static_cast<RTSUnit*>(object)->getCharacter();
        if (!other || getTileDistToChar(*other) > 2)
            return false;
        return pointGiven ? charOnLOSToPoint(other, point) : charOnLOSDefault(other);
    }
    case KindTeleporter:
    {
        // Being next to a teleporter isn't enough; the character's position must equal one of its
        // tiles.
        for (const TilePos& tile : static_cast<MapTeleporter*>(object)->getTiles(true))
            if (tile == getGridPos())
                return true;
        return false;
    }
    case KindVolume:
    {
        auto* volume = static_cast<VirtualObjectCollision*>(object);
        if (dynamic_cast<TrapObject*>(object))
        {
            RTSUnit* unit = getClientUnit(false);
            if (!unit)
            {
                CIO::warning("%s - Damn, I don't have a client unit.", "CCharacter::isReachingToInteract");
                return false;
            }
            const Box3F box = volume->getWorldBox();
            const Point3F hand = unit->getNodePosition(4);
            // Clamping each coordinate to the box gives the box's nearest point to the hand. For a
            // box from 2 to 4 on x and a hand at 5, the nearest x is 4; a hand inside the box is
            // its own nearest point, at distance 0.
            const Point3F nearest(std::clamp(hand.x, box.minExtents.x, box.maxExtents.x),
                                  std::clamp(hand.y, box.minExtents.y, box.maxExtents.y),
                                  std::clamp(hand.z, box.minExtents.z, box.maxExtents.z));
            if ((nearest - hand).length() > float(volume->getReach()))
                return false;
            // Within reach, the hand must also get at the trap: nothing may
            // stand between it and the trap's middle.
            RayCastRequest request;
            request.serverSide = false;
            // The ray starts at the character's own hand, so its body is left out; otherwise it
            // could be the first thing hit.
            request.skip = unit;
            request.typeMask = kTrapReachMask;
            request.useExcludedList = false;
            RayHitInfo hit;
            // A ray that hits nothing counts as out of reach as well: the first object hit has to
            // be the trap itself.
            return castRayExcludingObjects(hand, box.getCenter(), request, hit) && hit.object == volume;
        }
        const TilePoint tile = gGameMap ? gGameMap->worldToTile(volume->getPosition()) : TilePoint{};
        return getTileDistToTile(tile.x, tile.y) <= volume->getReach() && objOnLOSDefault(volume);
    }
    case KindUnknown:
        break;
    }
    return false;
}

// Plans a full path toward the trap, then cuts it off before the first tile that overlaps the
// trap's box. The answer only says whether the walk started; every failure is the same false,
// which moveToInteract treats as nothing to do.
bool CCharacter::walkToTrap(TrapObject& trap)
{
    static constexpr const char* Origin = "CCharacter::moveToInteract";
    RTSUnit* unit = getClientUnit(false);
    if (!unit)
    {
        CIO::warning("%s - Damn, I don't have a client unit.", Origin);
        return false;
    }
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder || !gGameMap)
        return false;
    // Toward the trap's nearest point to the hand, stopping before the
    // first tile the trap covers.
    const Box3F box = trap.getWorldBox();
    const Point3F hand = unit->getNodePosition(4);
    // Only x and y are clamped, since the point is used just to pick a tile; the floor comes from
    // the character.
    const Point3F aim(std::clamp(hand.x, box.minExtents.x, box.maxExtents.x),
                      std::clamp(hand.y, box.minExtents.y, box.maxExtents.y), hand.z);
    const TilePoint aimTile = gGameMap->worldToTile(aim);
    if (finder->FindPath(*this, {aimTile.x, aimTile.y, getFloor()}, true, MoveOptions{}) != 1)
        return false;
    // FindPath leaves its route in mMovePath. The copy can be shortened without changing that
    // member before MoveByPath takes it.
    std::vector<TilePoint> path = mMovePath;
    if (path.empty())
        return false;
    VirtualShapesParams params;
    params.floor = getFloor();
    params.path = &path;
    const VirtualShapes tiles(VirtualShapesType::TilePath, params);
    for (std::int32_t i = 0; i < std::int32_t(tiles.size()); ++i)
    {
        const VirtualShape* shape = tiles.getShape(i);
        // The overlap is tested on the ground plane only, and touching edges don't count: a tile
        // from 2 to 3 and a trap from 3 to 4 are apart, so that tile stays in the path.
        if (shape && shape->box.minExtents.x < box.maxExtents.x &&
            shape->box.maxExtents.x > box.minExtents.x && shape->box.minExtents.y < box.maxExtents.y &&
            shape->box.maxExtents.y > box.minExtents.y)
        {
            // The shape's index is the tile's place in the path. An overlap at index 3 keeps tiles
            // 0, 1 and 2; at index 0 nothing is left. The loop must end here, as the shapes were
            // built from the uncut path.
            path.resize(std::size_t(std::max(shape->index, 0)));
            break;
        }
    }
    return MoveByPath(path);
}

// Answers in moveToInteract's terms: 0 when there is nowhere to go, as when the character already
// stands on the right tile, -1 when no place to strike from was found, and otherwise whatever
// MoveTo returns. Of the path found only the last tile is used; MoveTo is given just that goal.
std::int32_t CCharacter::walkToWeaponReach(CCharacter& foe)
{
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return 0;
    std::vector<TilePoint> path;
    PathSearchRequest request(path, true);
    const std::int32_t answer = finder->FindPathToClosestWeaponPos(*this, getGridPos(), foe, request);
    if (answer == CPathfinder2::SameTile)
        return 0;
    if (answer != CPathfinder2::Found || path.empty())
        return -1;
    return MoveTo(TilePos{path.back().x, path.back().y, getFloor()});
}

// Orders a walk to where the object can be used and then an interact command for the arrival. The
// command is added only when a walk really starts, so a character that needn't or can't move gets
// none from here.
void CCharacter::moveToInteract(SimObject* object)
{
    static constexpr const char* Origin = "CCharacter::moveToInteract";
    const InteractionKind kind = interactionKind(object);
    // 0 stands for no id. Characters give their character id and map objects their persistent one,
    // so an id means something only together with the kind stored beside it.
    std::int32_t objectId = 0;
    switch (kind)
    {
    case KindDoor:
    case KindTeleporter:
    case KindVolume:
        objectId = static_cast<GameBase*>(static_cast<SceneObject*>(object))->getPersistentIntId();
        break;
    case KindCharacter:
        if (CCharacterCommon* other = static_cast<RTSUnit*>(object)->getCharacter())
            objectId = other->getID();
        break;
    case KindUnknown:
        CIO::warning("%s - unknown game type.", Origin);
        return;
    }
    // Both a move and an interact with this id must be queued. A move alone may lead anywhere, and
    // an interact alone means the walk is no longer pending.
    const auto sameInteraction = [&]()
    {
        bool interact = false;
        bool move = false;
        for (std::uint32_t i = 0; i < getCmdCount(); ++i)
        {
            const unitCmd& command = getCmd(i);
            interact |= command.getCode() == unitCmd::CodeInteract &&
                        command.getCategory() == unitCmd::CategoryOther && command.getParam(20) == objectId;
            move |=
                command.getCode() == unitCmd::CodeMove && command.getCategory() == unitCmd::CategoryMovement;
        }
        return interact && move;
    };
    if (objectId != 0 && sameInteraction())
    {
        // A second order for the same object while walking to it: a double
        // click asks for haste.
        const GuiRTSTSCtrl* view = getPlayGui();
        // With the last click at 10000, an order at 10400 makes the character run, while one at
        // 10600 changes nothing. Either way the function returns with the queue as it was, so
        // repeated clicks don't restart the walk.
        if (isControlled() && view && Sim::getCurrentTime() - view->lastLeftDownTime <= kDoubleClickMs)
        {
            setRunning(true);
            if (getCmdCount() > 0 && getCmd(0).getCode() == unitCmd::CodeMove)
            {
                if (RTSUnit* unit = getClientUnit(false))
                    unit->setMoveState(0.0f);
                else
                    CIO::warning("%s - client unit for char %d not found.", Origin, getID());
            }
        }
        return;
    }
    // Earlier orders are dropped before the new walk is planned, so the character doesn't go on to
    // use an object the player has since turned away from.
    removeCmdsOfType(unitCmd::CodeInteract, unitCmd::CategoryOther);
    removeCmdsOfType(19, unitCmd::CategoryOther);
    removeCmdsOfType(22, unitCmd::CategoryOther);

    // All branches below share one meaning: -1 is a search that gave up and tells the player so, 0
    // ends quietly without a command, and anything else is a walk under way.
    std::int32_t walk = 0;
    auto* scene = dynamic_cast<SceneObject*>(object);
    if (auto* trap = dynamic_cast<TrapObject*>(object))
        walk = walkToTrap(*trap) ? 1 : 0;
    else if (CCharacter* foe = foeMetWithWeapon(*this, object))
        walk = walkToWeaponReach(*foe);
    else if (kind == KindTeleporter)
    {
        CPathfinder2* finder = CPathfinder2::get();
        const std::int32_t ceiling = gGameMap ? gGameMap->getWidth() + gGameMap->getHeight() : 0;
        // Starting at the ceiling also limits the distance: on a map of 100 by 80 tiles, a
        // teleporter tile costing 180 or more is never chosen. Without a map the ceiling is 0 and
        // no tile can win.
        std::int32_t best = ceiling;
        TilePos chosen{-1, -1, -1};
        for (const TilePos& tile : static_cast<MapTeleporter*>(object)->getTiles(true))
        {
            if (!finder || tile.floor != getFloor())
                continue;
            MoveOptions options;
            const std::int32_t answer = finder->FindPath(*this, tile, true, options);
            if (answer != 1 && answer != 3)
                continue;
            // The cost is read from mMovePath, which the next FindPath overwrites, so it has to be
            // worked out within the same turn of the loop. Of equally cheap tiles the first one
            // stays.
            const std::int32_t cost =
                CPathfinder::getPathCost(getGridPos2D(), mMovePath, getMoveCostFactor());
            if (cost < best)
            {
                best = cost;
                chosen = tile;
            }
        }
        if (chosen.x != -1)
            walk = MoveTo(chosen, MoveOptions{});
    }
    else if (scene && gGameMap)
    {
        const TilePoint point = gGameMap->worldToTile(scene->getPosition());
        const TilePos tile{point.x, point.y, getFloor()};
        MoveOptions options;
        auto* volume = dynamic_cast<VirtualObjectCollision*>(object);
        // The walk may end this many tiles away. It is the volume's own reach, or the 2 tiles that
        // isReachingToInteract allows for doors and for talking.
        options.first = volume ? volume->getReach() : 2;
        options.second = 1000;
        // A character is seen from the place walked to as its reach sees it,
        // by its body's sight nodes past the living in between; seen as a map
        // object, a bystander before it would rule out every such place.
        if (kind == KindCharacter)
            options.targetChar = static_cast<RTSUnit*>(object)->getCharacter();
        else
            options.targetObject = static_cast<GameBase*>(scene);
        // The object's own tile is no place to stand: the walk ends within reach.
        const bool marked = gGameMap->getPassability(tile.x, tile.y, tile.floor);
        // The object's tile is blocked only while MoveTo plans. The earlier answer is kept in
        // marked so that only a block set here is lifted again; a tile that wasn't passable
        // beforehand is left alone.
        if (marked)
            gGameMap->setTileOccupant(tile, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
        walk = MoveTo(tile, options);
        if (marked)
            gGameMap->clearTileOccupant(tile);
    }
    if (walk == -1)
    {
        // The search gave up before it got there.
        combatKit::showMessage("msg_too_far");
        return;
    }
    if (walk == 0)
        return;
    if (objectId == 0)
    {
        CIO::warning("%s - unable to get persistant id for an object.", Origin);
        return;
    }
    unitCmd interact(unitCmd::CodeInteract, unitCmd::CategoryOther);
    // Parameter 20 is what sameInteraction compares on the next order, so both places must use the
    // same slot and the same id.
    interact.setParam(20, objectId);
    interact.setParam(21, kind);
    addCmd(interact);
}
