// The AI step a character's unit runs about three times a second: the civil
// behaviour out of combat, and in combat the turn of the character whose
// turn it is, from its start through the tactics to passing the turn on.
#include <cstdlib>
#include <map>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/sim/simObject.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr std::uint32_t kAiStepPeriodMs = 333;
constexpr std::int32_t kIdleCounterMax = 1000;

/// The tuning globals as first read, by name.
std::map<std::string, String>& keptTuning()
{
    static std::map<std::string, String> kept;
    return kept;
}

/// The bored chance in percent: 20 when the global is absent, and what its
/// leading digits say otherwise (so "abc" is 0).
std::int32_t boredChance()
{
    return CCharacter::tuningIntOnce("$AI_sayPhraseBoredChance", 20);
}

bool anyGameScreenOpen()
{
    const CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return false;
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        if (windows->getWindowState(id))
            return true;
    return false;
}

void refreshInterface(bool first, bool second)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(first, second);
}

/// Script text "name(args);" for a name that passes the name grammar; the
/// arguments come already quoted. Empty for any other name.
std::string scriptCall(const char* name, const std::string& arguments)
{
    if (!Con::isScriptName(name))
        return {};
    return std::string(name) + "(" + arguments + ");";
}
} // namespace

String CCharacter::tuningTextOnce(const char* name)
{
    std::map<std::string, String>& kept = keptTuning();
    if (const auto found = kept.find(name); found != kept.end())
        return found->second;
    const char* text = Con::getVariableText(name);
    return kept.emplace(name, String(text ? text : "")).first->second;
}

std::int32_t CCharacter::tuningIntOnce(const char* name, std::int32_t fallback)
{
    const String text = tuningTextOnce(name);
    return text.isEmpty() ? fallback : std::int32_t(std::strtol(text.c_str(), nullptr, 10));
}

void CCharacter::forgetAiSettings()
{
    keptTuning().clear();
}

// ---- The tick's test and dispatch -------------------------------------------------

void CCharacter::aiTick()
{
    CGC* controller = CGC::get();
    if (!controller || controller->aiDisabled)
        return;
    const std::uint32_t now = Sim::getCurrentTime();
    // Unsigned difference, so a clock that wrapped still steps.
    if (now - mLastAiTime <= kAiStepPeriodMs)
        return;
    if (controller->mInCombat)
        combatAiUpdate();
    else
        civilAiUpdate();
    if (mAiAnalyzed)
        updateAIAnalyzer();
    mLastAiTime = now;
}

// ---- The civil step ----------------------------------------------------------------

void CCharacter::civilAiUpdate()
{
    feelProximity();
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    if (getAiFunction()[0] == '\0' || controller->civilAiDisabled)
    {
        if (controller->mPartyFollowMode && isInPcParty() && !isControlled() &&
            !findCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement, unitCmd::ReservedKey))
            addCmd(unitCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement));
        std::int32_t& idle = mCivilAi.idleCounter;
        if (getCmdCount() == 0)
        {
            idle = std::min(idle + 1, kIdleCounterMax);
            if (idle <= 250 || idle % 50 != 0)
                return;
            // The idle count grows with the time a character stands: the
            // bored phrase is drawn apart from the dice, or the time a
            // player takes would change the rolls of a later fight.
            const CRandomSystem::PresentationScope presentation;
            if (!CRandomSystem::testChance(float(idle) / float(kIdleCounterMax) * 100.0f, 0.0f, 100.0f))
                return;
            if (CRandomSystem::testChance(float(boredChance()), 0.0f, 100.0f) && !isInPcParty() && canSpeak())
            {
                SayPhraseType("bored");
                mLastSpeechTime = Platform::getVirtualMilliseconds();
            }
        }
        idle = 0;
        return;
    }
    if (controller->civilAiDisabled || getCmdCount() != 0 || controller->mInCombat)
        return;
    const SimObject* civilObject = getScriptObject();
    Con::evaluateText(("$civai = " + std::to_string(civilObject ? civilObject->getId() : 0) + ";").c_str());
    // Signals and their parameters come from scripts and saved games: they
    // enter the call only as string literals.
    FifoQueue<AiSignal>& signals = getAiSignals();
    while (!signals.empty())
    {
        const AiSignal signal = signals.front();
        signals.pop_front();
        const std::string parameter =
            signal.param.isEmpty() ? std::string("0") : Con::quoteScriptString(signal.param.c_str()).c_str();
        const std::string call = scriptCall(getAiSignalFunction(),
                                            std::string(Con::quoteScriptString(signal.signal.c_str()).c_str()) +
                                                ", " + parameter);
        if (!call.empty())
            Con::evaluateText(call.c_str());
    }
    FifoQueue<CivilAiCmd>& commands = getAiCmds();
    if (commands.empty())
    {
        const std::string call = scriptCall(getAiFunction(), "");
        if (!call.empty())
            Con::evaluateText(call.c_str());
        return;
    }
    const CivilAiCmd command = commands.front();
    commands.pop_front();
    command.execForUnit(getServerUnit(true));
}

// ---- The combat step ---------------------------------------------------------------

void CCharacter::combatAiUpdate()
{
    CGC* controller = CGC::get();
    if (!controller || controller->mCombatTurn.mCurrentCharId != getID())
        return;
    const std::int32_t turn = controller->mCombatTurn.mTurnNumber;
    CombatState& state = mCombatState;
    if (turn != state.actedTurn)
    {
        if (!state.reactionPending && mWaitingTurn)
        {
            // The moved turn of a waiting character: it keeps what it had.
            setAP(mSavedAP);
            mSavedAP = 0;
            state.actedTurn = turn;
            if (isInPcParty())
                refreshInterface(false, false);
        }
        else
            combatStartTurn();
    }
    if ((state.reactionPending || mWaitingTurn) && (isKnockedDown() || isImpaled() || isChoking()))
    {
        state.lostTurn = true;
        combatEndStep();
        return;
    }
    if (getCmdCount() != 0)
    {
        state.actedTurn = turn;
        return;
    }
    if (state.aiEventFlag)
    {
        // A move cut short by an attack of opportunity goes on; a short one
        // away from the enemy is walked backwards, facing it.
        CCharacter* enemy = getCombatTarget();
        if (!enemy)
            enemy = combatGetThreat();
        const std::vector<TilePoint>& path = getMovePath();
        if (enemy && (path.size() == 1 || path.size() == 2) && getTileDistToChar(*enemy) < 6 &&
            isTileBehind({path.front().x, path.front().y, getFloor()}) && isFrontChar(*enemy))
            mWalkBackwards = true;
        unitCmd move(unitCmd::CodeMove, unitCmd::CategoryMovement);
        move.setParam(unitCmd::KeySettlingMove, 1);
        addCmd(move);
        state.aiEventFlag = false;
        return;
    }
    if (state.reactionPending)
    {
        // A reaction is one blow. Back here with it dealt and its commands
        // done, the step ends below: striking again would answer the same
        // attack without end.
        if (CCharacter* target = state.lostTurn ? nullptr : getCombatTarget())
        {
            CInvItem* weapon = getActiveWeapon(false);
            std::int32_t attack = -1;
            if (isControlled())
                attack = getActiveSlotUsageMode();
            else if (combatSelectAttackMode())
                attack = mCurrentAttackIndex;
            if (weapon && reachesWithWeaponDistCol(target, getGridPos(), attack, weapon))
            {
                bool attacked = false;
                combatAttack(attacked);
            }
        }
        state.lostTurn = true;
    }
    else
    {
        switch (getCreatureType())
        {
        case 5:
            combatWormThinkTactics();
            break;
        case 6:
            combatPlantThinkTactics();
            break;
        case 9:
            combatSpecterCombatThinkTactics();
            break;
        default:
            combatThinkTactics();
            break;
        }
    }
    if (isInPcParty() && controller->mInputState != 0 && getCmdCount() == 0)
        controller->updateInputState();
    state.actedTurn = turn;
    combatEndStep();
}

// ---- Turn start --------------------------------------------------------------------

void CCharacter::combatStartTurn()
{
    const bool reacting = mCombatState.reactionPending;
    if (!reacting)
    {
        // The effect steps and the begin line; the AP set there are the
        // turn's full points before slowing and penalties take their share.
        processTurnStart();
        mTargetArmourDR = 0;
        mTargetHasShield = false;
        mTargetDistance = 0;
        mTargetHasRanged = false;
        mTargetMeleeOnly = true;
        mTargetUnarmed = true;
        mTargetApAtLeastMine = false;
        mUnreachableTargets.clear();
        for (std::int32_t code = 0; code < 8; ++code)
            setFreeSpace(code, 0);
        mOpportunityCounts.clear();
        mCombatState.successfulDefences = 0;
        if (!isControlled())
        {
            combatUpdateEnemies(false);
            combatSetEnemyPriorities(false);
        }
    }
    resetTurnAiState(reacting);
    if (isControlled())
    {
        refreshInterface(false, true);
        Con::evaluateText("updateButtons(true);");
    }
}

// ---- End of a step -----------------------------------------------------------------

bool CCharacter::isAimedAttack(std::int32_t attack)
{
    const CGC* controller = CGC::get();
    if (!controller || attack < 0)
        return false;
    // aimed_arms, aimed_head, aimed_legs, aimed_torso, arterial_strike
    for (const std::int32_t tag : {23, 18, 24, 22, 20})
        if (controller->getFirstAttackWithTag(tag, nullptr) == attack)
            return true;
    return false;
}

void CCharacter::combatEndStep()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    CombatState& state = mCombatState;
    if (isControlled() && getAP() == 0)
        state.lostTurn = true;
    if (anyGameScreenOpen())
        return;
    if ((state.inCombat && getCmdCount() != 0) || !state.lostTurn)
        return;
    if (state.reactionPending)
    {
        state.reactionPending = false;
        if (!mTurnTaken)
            --state.actedTurn;
        if (state.savedUsageMode != -1 && state.savedActiveSlot != -11)
        {
            setSlotUsageMode(getActiveWeaponSlot(), state.savedUsageMode);
            if (state.savedActiveSlot != getActiveWeaponSlot())
                setActiveWeaponSlot(state.savedActiveSlot);
            state.savedUsageMode = -1;
            state.savedActiveSlot = -11;
            if (isControlled())
                refreshInterface(true, false);
        }
    }
    const std::int32_t activeId = controller->getCombatActiveCharOrdered();
    if (activeId == getID())
    {
        state.lastAttackAimed = mAttacksThisTurn.size() == 1 && isAimedAttack(mAttacksThisTurn.front());
        mTurnTaken = true;
    }
    else
    {
        // A reaction is over: the interrupted character goes on.
        if (auto* active = dynamic_cast<CCharacter*>(controller->getCharacter(activeId, Removed)))
        {
            // A party member takes control back; the panels show it, also
            // when an enemy's reaction left it in control all along.
            if (active->isInPcParty())
            {
                if (controller->mControlledCharId != activeId)
                    controller->setControlledChar(activeId);
                refreshInterface(true, true);
            }
            controller->setActiveCombatChar(activeId);
            if (active->isAlive())
                active->processKnockdown(true);
            controller->updateInputState();
            if (controller->mInCombat)
                Con::evaluateText("updateButtons(true);");
            state.lostTurn = false;
            return;
        }
        controller->setActiveCombatChar(activeId);
    }
    if (!controller->nextCombatChar(true))
        controller->restartCombatTurn();
    state.lostTurn = false;
}
