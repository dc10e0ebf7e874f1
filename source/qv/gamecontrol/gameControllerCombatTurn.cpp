// The game controller's side of a fight: how it starts, how it ends, and
// who gets control back afterwards.
#include "qv/gamecontrol/gameController.h"

#include <string>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gridObject.h"
#include "qv/guiRTSTSCtrl.h"

namespace
{
CCharacterCommon* findPlayerCharacter(const CGC& controller)
{
    for (CCharacterCommon* character : controller.mCharacters)
        if (character && character->isPC())
            return character;
    return nullptr;
}

void callScript(const char* name)
{
    if (Con::functionExists(name))
        Con::evaluateFormatted("%s();", name);
}
} // namespace

void CGC::startCombat(std::int32_t initiatorId, bool withAutosave, const String& combatSettingsName)
{
    const CCharacterCommon* player = findPlayerCharacter(*this);
    if (!player || player->isDead() || mInCombat)
        return;
    if (withAutosave && (!mIronMan || mIronManFailed))
    {
        const std::string statement =
            "dlgStartCombat(" + std::to_string(initiatorId) + ", false, " + Con::quoteScriptString(combatSettingsName.c_str()).c_str() + ");";
        mPendingStatements.emplace_back(statement.c_str());
    }
    mCharacterMarkersMode = Con::getVariableInt("$pref::KRN::characterMarkers", 0);
    mQueueMarkersMode = Con::getVariableInt("$pref::KRN::queueMarkers", 0);

    // The flag also lets the map's volumes recompute what they hide in combat.
    setInCombat(true);
    for (CCharacterCommon* common : mCharacters)
    {
        if (!common || common->getLiveness() < 1)
            continue;
        common->ceaseActivity();
        if (auto* character = dynamic_cast<CCharacter*>(common))
            character->getCombatState().reset();
        common->setAP(0);
    }
    mCombatSettingsName = combatSettingsName;
    if (!combatSettingsName.isEmpty())
        CIO::test("Combat settigs found.");

    mCombatStarterId = initiatorId;
    CIO::test("%s - combat initiator: %d", "CGC::startCombat", initiatorId);
    if (mPreferredControlledCharId == -1)
        mPreferredControlledCharId = mControlledCharId;

    mCombatTurnNumber = 0;
    mCombatTurn.start();
    if (getPlayGui())
        if (auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName)))
            grid->setGridMode(GridObject::DisplayGameGrid);

    Con::evaluateText("onAnyStartCombat();");
    callScript("onStartCombat");
    if (CWindowManager* windows = CWindowManager::get())
    {
        windows->updateInterface(true, true);
        windows->closeAllScreens();
    }
    CIO::test("%s - combat started successfully.", "CGC::startCombat");
}

void CGC::endCombat()
{
    if (!mInCombat)
        return;
    CWindowManager* windows = CWindowManager::get();
    if (mCombatPlacement)
    {
        // Only the placement ends; the fight begins.
        const std::int32_t active = mTurnPosition >= 0 && std::size_t(mTurnPosition) < mTurnOrder.size()
                                        ? mTurnOrder[std::size_t(mTurnPosition)]
                                        : -1;
        mControlledCharId = active;
        if (windows)
            windows->updateInterface(true, true);
        updateInputState();
        mCombatSettingsName = String();
        mCombatPlacement = false;
        return;
    }

    setInCombat(false);
    for (CCharacterCommon* common : mCharacters)
        if (auto* character = dynamic_cast<CCharacter*>(common))
            CombatTurn::removeCharacter(*character);
    mCombatStarterId = -1;
    mCombatTurn.endTurn();
    removeAllGridFires();

    const CCharacterCommon* preferred = getCharacter(mPreferredControlledCharId, CCharacterCommon::Alive);
    if (preferred && preferred->isInPcParty() && preferred->getID() != mControlledCharId)
        mControlledCharId = preferred->getID();
    const CCharacterCommon* controlled = getControlledChar();
    if (!controlled || !controlled->isInPcParty())
        setNextControlledChar();

    if (windows)
    {
        windows->updateInterface(true, true);
        windows->combatQueueUpdateAll();
    }
    updateInputState();
    Con::evaluateText("onAnyEndCombat();");
    callScript("onEndCombat");
    CIO::test("%s - combat ended successfully.", "CGC::endCombat");
}
