// A character whose hit points ran out becomes a dead one: its body falls
// (or stays as it lies when it was already down), it leaves the combat and
// its tile, and the death is reported and raised to script.
#include <algorithm>
#include <cstdint>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// The death-animation kind, and for a ranged critical kill the mesh of the
/// missile left in the body (empty otherwise).
std::int32_t deathKind(const CCharacter& victim, const HitData& hit, const AttackData& attack,
                       String& extraMesh)
{
    const bool impaledByAttack = attack.findEffect(14, hit.critical) != nullptr;
    if (impaledByAttack)
        return 2;
    if (victim.isImpaled())
        return 3;
    if (victim.getBolasFlag())
        return 4;
    const bool humanoidKiller = !hit.attacker || hit.attacker->getCreatureType() == 0;
    const bool melee = CCharacter::isMeleeAttack(hit.weapon, hit.attackIndex);
    const bool meleeArea = melee && hit.attackIndex != -1 && attack.attackType >= 1 && attack.attackType <= 3;
    if (hit.critical && humanoidKiller && !meleeArea)
    {
        if (melee)
            return 100000 + std::int32_t(hit.weapon.id);
        const std::int32_t weaponClass = hit.weapon.isWeapon() ? hit.weapon.getWeaponClass() : -1;
        if (weaponClass == 5 || weaponClass == 6)
            extraMesh = "v_projectile";
        else
        {
            extraMesh = hit.weapon.getMeshName();
            // Thrown weapons name their hand model w..., the one stuck in a body v....
            if (extraMesh.length() > 0 && extraMesh.c_str()[0] == 'w')
                extraMesh = String("v") + String(extraMesh.c_str() + 1);
        }
        return 200000 + std::int32_t(hit.weapon.id);
    }
    return hit.fromBehind ? 0 : 1;
}
} // namespace

void CCharacter::onDeath(HitData& hit, bool playAnimation, const String& deathAnimation)
{
    if (isAlive())
    {
        CIO::warning("%s - uh, the character isn't actually dead.", "CCharacter::onDeath");
        return;
    }
    CIO::test("%s dies.", getName());
    CGC* controller = CGC::get();
    static const AttackData noAttack;
    const AttackData* found =
        hit.attackIndex == -1 || !controller ? nullptr : controller->getAttackData(hit.attackIndex);
    const AttackData& attack = found ? *found : noAttack;

    // The dying body the player sees is the client's: it is the one that
    // keeps still or shows what struck it.
    RTSUnit* body = getClientUnit(false);
    if (getServerUnit(false))
    {
        if (mCombatState.knockdownTurns != 0 || !playAnimation)
        {
            if (body)
                body->denyAnimations();
        }
        else
        {
            String extraMesh;
            const std::int32_t kind = deathKind(*this, hit, attack, extraMesh);
            if (extraMesh.length() > 0 && body && !body->setMeshHidden(extraMesh.c_str(), false))
                CIO::warning("%s - couldn't find an extra mesh %s.", "CCharacter::onDeath",
                             extraMesh.c_str());
            if (hasCmdOfCategory(unitCmd::CategoryAnimation))
                for (std::int32_t index = std::int32_t(getCmdCount()) - 1; index >= 0; --index)
                    if (getCmd(std::uint32_t(index)).getCategory() == unitCmd::CategoryAnimation)
                        removeCmdAt(index);
            unitCmd fall(10, unitCmd::CategoryAnimation);
            if (mCreatureType == 6)
                fall.setParam(0, hit.attacker ? std::max(0, CPathfinder::getRelativeDirectionNonAdjacent(
                                                                getGridPos2D(), hit.attacker->getGridPos2D(), true))
                                              : 6);
            else if (deathAnimation.length() == 0)
                fall.setParam(0, kind);
            else
                fall.setParamS(22, deathAnimation);
            addCmd(fall);
            addCmd(unitCmd(unitCmd::CodeBloodPool, unitCmd::CategoryOther));
        }
    }

    addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    mCombatState.inCombat = false;
    // The dead body drops what it held and no longer shows its waypoints.
    if (body)
    {
        if (const CInvItem* weapon = getActiveWeapon(false))
            body->hideWeaponMeshes(*weapon);
        if (const CInvItem* shield = getShield())
            body->hideShieldMeshes(*shield);
        body->hideCarriedObject();
        body->clearWaypoints();
    }
    if (gGameMap && gGameMap->isOnGrid(mTile.x, mTile.y, mTile.floor))
        gGameMap->clearOccupant(mTile.x, mTile.y, mTile.floor);
    if (RTSUnit* unit = getServerUnit(false))
    {
        unit->suspendCollision();
        addCmd(unitCmd(unitCmd::CodeEnableCollision, unitCmd::CategoryOther));
    }

    if (controller)
    {
        if (hit.potionType != -1)
            controller->reportPotionDeath(*this, hit.potionType);
        else if (hit.reportWithoutAttacker)
            controller->reportBleedingDeath(*this);
        else if (hit.attacker)
            controller->reportDeath(*hit.attacker, *this);
        const bool inTurnOrder = controller->mCombatTurn.hasInitiative(getID());
        if (inTurnOrder)
            if (CWindowManager* windows = CWindowManager::get())
                windows->combatQueueRemoveChar(getID());
        // The dead take no turn in the next round either.
        if (controller->mCombatTurn.isInNextTurnOrder(getID()))
            controller->mCombatTurn.removeFromNextTurnOrder(getID());
        // The ironman save fails once; the flag keeps a second death from
        // rewriting it again.
        if (controller->mIronMan && !controller->mIronManFailed && isPC())
        {
            controller->mIronManFailed = true;
            controller->ironManSaveGameFailed();
        }
    }

    callCharCallback("onDeath", "");
    if (mCombatState.knockdownTurns != 0)
        callCharCallback("onDeathAnimEnd", "");
    if (getPartyID() != -1)
        if (CPartySystem* parties = CPartySystem::get())
            parties->onMemberDeath(getPartyID());
    if (isPC())
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(false, false);
    // The marker shows through the client unit; the server unit has none
    // to hide.
    if (RTSUnit* unit = getClientUnit(false))
        unit->setCombatMarker(0);
}
