// The game modes and the controller's small queries, as the game's scripts
// (menus, dialogue, the HUD) reach them.
#include "qv/gamecontrol/gameController.h"

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"

ConsoleFunction(setCursorMode, void, 2, 2, "")
{
    CGC* controller = CGC::get();
    const std::int32_t index = argv[1].getInt();
    if (!controller)
        return;
    // An index past the cursor table would show a slot that does not exist.
    if (index < 0 || index >= CGC::CursorCount)
    {
        CIO::warning("%s - there is no cursor %d.", "setCursorMode", index);
        return;
    }
    controller->setCursor(index);
}

ConsoleFunction(getControlledCharID, std::int32_t, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller ? controller->mControlledCharId : -1;
}

ConsoleFunction(setGameIronManMode, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->mIronMan = argv[1].getBool();
}

ConsoleFunction(isGameIronmanMode, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller && controller->mIronMan && !controller->mIronManFailed;
}

ConsoleFunction(setGameDifficulty, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
    {
        // Every change counts, even to the same value.
        ++controller->mDifficultyChangeCount;
        controller->mDifficulty = argv[1].getInt();
    }
}

ConsoleFunction(getGameDifficulty, std::int32_t, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller ? controller->mDifficulty : 0;
}

ConsoleFunction(setGameSoloMode, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->mSoloMode = argv[1].getBool();
}

ConsoleFunction(isGameSoloMode, bool, 1, 1, "")
{
    const CGC* controller = CGC::get();
    return controller && controller->mSoloMode;
}

ConsoleFunction(setCombatMarkersMode, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->setCombatMarkersMode(argv[1].getInt());
}

ConsoleFunction(setCombatQueueMarkersMode, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->setCombatQueueMarkersMode(argv[1].getInt());
}
