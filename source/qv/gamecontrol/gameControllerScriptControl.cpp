// The controller's script functions for the character the player acts
// through, the camera on a character, the ironman save and item lists.
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "krn_common/modulePath.h"
#include "qv/camera/rtsCamera.h"

namespace
{
// Both callers hand over control first, so what is refreshed here already reflects the new
// character. The input state is updated even when there is no window manager.
void refreshAfterControlChange(CGC& controller)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
    controller.updateInputState();
}

/// A walking character keeps control until it stands: the switch is refused
/// with the game's message.
void switchControlledChar(bool reverse)
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // Having no controlled character does not block the switch; only one that is walking does.
    if (const CCharacterCommon* controlled = controller->getControlledChar();
        controlled && controlled->isWalking())
    {
        if (CWindowManager* windows = CWindowManager::get())
            windows->addTextboxMessage(String(Con::getVariableText("$msg_cant_switch_char_on_move")));
        return;
    }
    controller->setNextControlledChar(reverse);
    refreshAfterControlChange(*controller);
}
} // namespace

// Picks the character by id instead of stepping to a neighbour. Combat and a character outside the
// party end it silently, while an id with no living character leaves a warning.
ConsoleFunction(setControlledChar, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    if (!controller || controller->mInCombat)
        return;
    const auto id = std::int32_t(argv[1].getInt());
    const CCharacterCommon* character = controller->getCharacter(id, CCharacterCommon::Alive);
    if (!character)
    {
        CIO::warning("%s - character %d doesn't exist or dead", "csetControlledChar", id);
        return;
    }
    if (!character->isInPcParty())
        return;
    controller->setControlledChar(id);
    refreshAfterControlChange(*controller);
}

ConsoleFunction(rtsCamLookAtChar, void, 2, 2, "")
{
    const CGC* controller = CGC::get();
    const auto id = std::int32_t(argv[1].getInt());
    // The character is looked up only to validate the id, since the camera is given the id itself.
    // The filter is Present here, where setControlledChar asks for Alive.
    if (!controller || !controller->getCharacter(id, CCharacterCommon::Present))
    {
        CIO::warning("rtsCamLookAtChar - Character not found: %d", id);
        return;
    }
    RTSCamera* camera = RTSCamera::current();
    if (!camera)
    {
        CIO::error("%s", "OMG, can't find a camera!");
        return;
    }
    camera->lookAtChar(id, true);
}

ConsoleFunction(setNextControlledChar, void, 1, 1, "")
{
    switchControlledChar(false);
}

ConsoleFunction(setPrevControlledChar, void, 1, 1, "")
{
    switchControlledChar(true);
}

ConsoleFunction(ironManSave, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    if (!controller || !controller->mIronMan || controller->mIronManFailed || controller->mInCombat)
        return;
    // CGC::ironManSave repeats the mode and combat tests but not this one. Without a player
    // character makeSavePrefix returns an empty string, so the file would be plain ironman.sav,
    // with nothing in its name to tell one game from another.
    const CCharacterCommon* pc = controller->GetPC(false);
    if (pc && pc->isAlive())
        controller->ironManSave();
}

ConsoleFunction(addItemListPath, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    // An empty path loads nothing. The database is the one whose list names controllerItemLists
    // gives the inspector.
    const String path = Game::currentModulePath(argv[1].getText());
    if (!path.isEmpty())
        controller->mItemlistDatabase.loadItemlistFile(path);
}
