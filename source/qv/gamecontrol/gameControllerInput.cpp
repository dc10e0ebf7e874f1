// The game controller's side of player input: whether the player may act
// now, and the cursor that tells it, from the cursor objects the scripts
// name.
#include "qv/gamecontrol/gameController.h"

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "krn_common/guiPanCtrl.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/character/character.h"
#include "qv/guiRTSTSCtrl.h"

static_assert(CGC::CursorCount == VcoCursorCount, "one cursor slot per cursor kind");

void CGC::initCursors()
{
    for (std::int32_t i = 0; i < CursorCount; ++i)
    {
        const String name = Con::evaluateFormatted("return $krnCursor[%d];", i).getText();
        SimObject* cursor = name.isEmpty() ? nullptr : Sim::lookupObject(name.c_str());
        mCursors[i] = cursor;
        if (!cursor)
            CIO::warning("%s - cursor not found.", "CGC::initCursors");
    }
}

bool CGC::controlledCharMayAct() const
{
    const CCharacterCommon* controlled = getControlledChar();
    if (!controlled)
        return false;
    if (!mInCombat)
        return true;
    // Only on its own turn, and not while anybody reacts out of order: an
    // enemy's interrupt keeps the player waiting until it is over.
    const bool ownTurn = mCombatTurn.isCurrent(controlled->getID()) &&
                         (mCombatTurn.mInitiativeOrder.empty() || !isInterruptActing());
    if (!mCombatPlacement && !ownTurn)
        return false;
    // Before the first blow the party is set on its tiles at once: what a
    // member was still doing as the fight began (a step settling, a turn)
    // holds up neither the marks nor the clicks that place it.
    if (controlled->getCmdCount() != 0 && !mCombatPlacement)
        return false;
    const auto* character = dynamic_cast<const CCharacter*>(controlled);
    return !character || (!character->isKnockedDown() && !character->isImpaled() && !character->isChoking());
}

void CGC::updateInputState()
{
    ++mInputStateUpdates;
    if (!Con::getVariableBool("Qel::GameRunning", false))
        mInputState = InputFree;
    else
        mInputState = controlledCharMayAct() ? InputFree : InputBlocked;
    updateCursor();
}

void CGC::setInputState(std::int32_t state)
{
    if (state != InputFree && state != InputBlocked)
    {
        CIO::warning("%s - unknown input state.", "CGC::setInputState");
        return;
    }
    mInputState = state;
    updateCursor();
}

void CGC::updateCursor()
{
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    if (mInputState == InputFree)
    {
        GuiControl* under = canvas ? canvas->findHitControl(canvas->getRealCursorPos()) : nullptr;
        // Over the world the play view picks its own cursor on its next
        // update; the pan control lies over the view.
        GuiRTSTSCtrl* view = dynamic_cast<GuiRTSTSCtrl*>(under);
        if (!view && dynamic_cast<GuiPanCtrl*>(under))
            view = getPlayGui();
        if (view)
            view->requestCursorRefresh();
        else
            setCursor(VcoCursorDefault);
    }
    else if (mInputState == InputBlocked)
        setCursor(getControlledChar() ? VcoCursorLoading : VcoCursorDefault);
    else
        CIO::warning("%s - unknown input state.", "CGC::updateCursor");
}
