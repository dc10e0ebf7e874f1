// The play view's click on a unit, door, container or other map object.
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/units/rtsUnit.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowManager.h"
#include "sim/netObject.h"

namespace
{
/// The objects the characters' interaction knows; a volume only while it
/// is interactive.
bool acceptsInteraction(SimObject* object)
{
    if (dynamic_cast<RTSUnit*>(object) || dynamic_cast<MapDoor*>(object) ||
        dynamic_cast<MapTeleporter*>(object))
        return true;
    const auto* volume = dynamic_cast<VirtualObjectCollision*>(object);
    return volume && volume->isInteractive();
}
} // namespace

void CWindowManager::interactWithUnit(SimObject* object, const Point3F& point)
{
    mContextTarget = object ? object->getId() : 0;
    CGC* controller = CGC::get();
    auto* character = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!character || !acceptsInteraction(object))
        return;
    if (character->isReachingToInteract(object, point))
        character->doInteract(object);
    else if (controller->mInCombat)
        addTextboxMessageVar("msg_too_far", nullptr, nullptr);
    else
        character->moveToInteract(object);
}

ConsoleFunction(apmsInteractWith, void, 2, 2,
                "(objectId) The controlled character uses the unit, door or map object, walking there first.")
{
    CWindowManager* windows = CWindowManager::get();
    SimObject* object = Sim::lookupObject(argv[1].getText());
    // The play view's click names what the player sees, the client copy; a
    // script may name the server copy, whose client copy is meant.
    if (auto* shared = dynamic_cast<NetObject*>(object); shared && shared->isServerObject())
        if (NetObject* seen = shared->getClientObject())
            object = seen;
    if (windows && object)
        windows->interactWithUnit(object, GuiRTSTSCtrl::noPoint());
}
