// The game controller's side of a fight: how it starts, how it ends, and
// who gets control back afterwards.
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

#include <string>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/combatSettings.h"
#include "qv/gridObject.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/timeObject.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Runs a fight from start to finish and tells the interface and scripts about it. startCombat
// resets the characters, places them if an area is named, starts the turn order and then calls the
// script hooks. endCombat has two stages: during placement it only lets the fight begin, and
// otherwise it takes the fight down and returns control to a party member. announceTurn stamps the
// time that turnJustBegan compares against, and the marker methods reach fighters' client units
// through one shared filter.
CCharacterCommon* findPlayerCharacter(const CGC& controller)
{
    for (CCharacterCommon* character : controller.mCharacters)
        if (character && character->isPC())
            return character;
    return nullptr;
}

void callScript(const char* name)
{
    // A script function that is not defined is skipped silently.
    if (Con::functionExists(name))
        Con::evaluateFormatted("%s();", name);
}
} // namespace

void CGC::startCombat(std::int32_t initiatorId, bool withAutosave, const String& combatSettingsName)
{
    const CCharacterCommon* player = findPlayerCharacter(*this);
    // A second call during a fight stops here, before any state is touched.
    if (!player || player->isDead() || mInCombat)
        return;
    if (withAutosave && (!mIronMan || mIronManFailed))
    {
        // For initiator 7 the statement begins dlgStartCombat(7, false, and ends with the quoted
        // area name. Quoting keeps the name a single script argument whatever characters it holds.
        const std::string statement =
            "dlgStartCombat(" + std::to_string(initiatorId) + ", false, " + Con::quoteScriptString(combatSettingsName.c_str()).c_str() + ");";
        add(String(statement.c_str()));
        // Runs before setInCombat, so the combat flag is still down while saving.
        autoSaveCombat();
    }
    mCharacterMarkersMode = Con::getVariableInt("$pref::KRN::characterMarkers", 0);
    // Called while mInCombat is still false, so a change from 1 to 0 updates no markers here.
    setCombatQueueMarkersMode(Con::getVariableInt("$pref::KRN::queueMarkers", 0));

    // The flag also lets the map's volumes recompute what they hide in combat.
    setInCombat(true);
    for (CCharacterCommon* common : mCharacters)
    {
        if (!common || common->getLiveness() < 1)
            continue;
        common->ceaseActivity();
        // Only CCharacter objects carry a combat state; other kinds just stop what they do and
        // lose their action points.
        if (auto* character = dynamic_cast<CCharacter*>(common))
            character->getCombatState().reset();
        common->setAP(0);
    }
    // Must be stored before findCombatSettings, which reads it. An empty name also overwrites one
    // left from before.
    mCombatSettingsName = combatSettingsName;
    if (!combatSettingsName.isEmpty())
    {
        CIO::test("Combat settigs found.");
        if (CombatSettings* area = findCombatSettings())
            placeInCombatArea(*area);
    }

    mCombatStarterId = initiatorId;
    CIO::test("%s - combat initiator: %d", "CGC::startCombat", initiatorId);
    // Remembers who was controlled before turns begin moving control about, so endCombat can hand
    // it back. A preference already set is kept.
    if (mPreferredControlledCharId == -1)
        mPreferredControlledCharId = mControlledCharId;

    // Cleared before start, as isInterruptActing relies on 0 to mean that no interrupt can be
    // acting.
    mCombatTurn.mTurnNumber = 0;
    mCombatTurn.start();
    if (getPlayGui())
        if (auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName)))
            grid->setGridMode(GridObject::DisplayGameGrid);

    // Scripts are called only once the flag, the positions and the turn order are in place.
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
    // While placement is on, control is handed over first: setControlledChar then still sees the
    // flag and moves the camera straight to the character instead of gliding.
    if (mCombatPlacement)
    {
        // Only the placement ends; the fight begins.
        takeControlForTurn(getCombatActiveCharOrdered());
        if (windows)
            windows->updateInterface(true, true);
        updateInputState();
        // The area has to be found before its name is cleared on the next step.
        if (CombatSettings* area = findCombatSettings())
            area->setCombatActive(false);
        mCombatSettingsName = String();
        setPlacementMode(false);
        refreshCombatMarkers();
        announceTurn(getCombatActiveCharOrdered());
        return;
    }

    // Lowered before control is handed back, because setNextControlledChar refuses to switch
    // during a fight.
    setInCombat(false);
    mTurnAnnounced = false;
    for (CCharacterCommon* common : mCharacters)
        if (auto* character = dynamic_cast<CCharacter*>(common))
            CombatTurn::removeCharacter(*character);
    mCombatStarterId = -1;
    mCombatTurn.endTurn();
    removeAllGridFires();

    // With the combat flag down and party follow mode on, setControlledChar would swap the tiles
    // of the old and new character. This holds for both switches below.
    smSuppressPartySwap = true;
    const CCharacterCommon* preferred = getCharacter(mPreferredControlledCharId, CCharacterCommon::Alive);
    // The preferred character must be alive, still in the party and not already controlled.
    if (preferred && preferred->isInPcParty() && preferred->getID() != mControlledCharId)
        setControlledChar(preferred->getID());
    const CCharacterCommon* controlled = getControlledChar();
    // Covers a preferred member who died while control rests on someone dead or outside the party:
    // the next living member is taken.
    if (!controlled || !controlled->isInPcParty())
        setNextControlledChar();
    smSuppressPartySwap = false;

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

void CGC::announceTurn(std::int32_t id, bool rebuildQueue)
{
    // Stamped before the lookup, so the guard time runs even when the id finds no living
    // character.
    mTurnBeganAt = Sim::getCurrentTime();
    mTurnAnnounced = true;
    const CCharacterCommon* character = getCharacter(id, CCharacterCommon::Alive);
    if (!character)
        return;
    // The strip drops those who have acted this round: the one acting
    // leads it.
    if (CWindowManager* windows = CWindowManager::get(); windows && rebuildQueue)
        windows->combatQueueUpdateAll();
    if (Con::functionExists("playGuiShowTurn"))
        Con::evaluateFormatted("playGuiShowTurn(%s, %d);", Con::quoteScriptString(character->getName()).c_str(),
                               character->isInPcParty() ? 1 : 0);
}

bool CGC::turnJustBegan() const
{
    // The flag keeps an old time stamp from counting after a fight has ended. At exactly
    // EndTurnGuardMs the turn no longer counts as just begun.
    return mTurnAnnounced && Sim::getCurrentTime() - mTurnBeganAt < EndTurnGuardMs;
}

/// Visits the client unit of every fighter: the one that shows its combat
/// marker and that the play view's hover highlights.
template <typename Visit> static void forEachFighterUnit(const CGC& controller, Visit&& visit)
{
    for (CCharacterCommon* common : controller.mCharacters)
    {
        auto* character = dynamic_cast<CCharacter*>(common);
        // Passes over non-CCharacter entries, those with liveness below 1 and bystanders not in
        // the fight.
        if (!character || character->getLiveness() < 1 || !character->isInCombat())
            continue;
        if (RTSUnit* unit = character->getClientUnit(false))
            visit(*character, *unit);
    }
}

void CGC::refreshCombatMarkers()
{
    // Each unit is given the marker type it reports at this moment.
    forEachFighterUnit(*this, [](CCharacter&, RTSUnit& unit) { unit.setCombatMarker(unit.getCombatMarkerType()); });
}

void CGC::setCombatMarkersMode(std::int32_t mode)
{
    // Stored outside a fight too, but startCombat reads the preference again and replaces it.
    mCharacterMarkersMode = mode;
    if (mInCombat)
        refreshCombatMarkers();
}

bool CGC::setCombatQueueMarkersMode(std::int32_t mode)
{
    // Compared before the old mode is overwritten. Only 1 to 0 counts: 0 to 0 returns false, and 1
    // to 0 returns true even outside combat.
    const bool switchedOff = mQueueMarkersMode == 1 && mode == 0;
    mQueueMarkersMode = mode;
    if (switchedOff && mInCombat)
        if (CWindowManager* windows = CWindowManager::get())
            forEachFighterUnit(*this, [windows](CCharacter& character, RTSUnit& unit) {
                if (unit.mCombatQueueMarker)
                    windows->combatQueueUpdateMarker(character.getID(), false);
            });
    return switchedOff;
}
