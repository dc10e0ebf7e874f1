// The projectile's flight: the attack it carries, one step of movement,
// the look-ahead that lets the victim dodge or block in time, and the
// collision test that ends in the impact or, while arming, a bounce.
#include <cmath>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/animationSystem.h"
#include "qv/units/projectileData.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneContainer.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr std::int32_t kCmdBlock = 7;
constexpr std::int32_t kCmdDodge = 8;
constexpr std::int32_t kCmdWaitChar = 11;
constexpr std::int32_t kCategoryAnimation = 2;
constexpr std::int32_t kCategoryWait = 4;
constexpr std::int32_t kWaitCharVictim = 14;
constexpr std::int32_t kWaitCharTime = 15;
constexpr std::int32_t kAnimBlock = 7;
constexpr std::int32_t kAnimDodge = 8;
constexpr std::int32_t kEffectCriticalDamage = 10;
constexpr float kMissingAnimationSeconds = 2.0f;

/// Objects whose collision a step suspends: only those not suspended
/// already, and each resumed only while still suspended, so every object
/// ends as it was.
class FlightCollisionHold
{
public:
    FlightCollisionHold() = default;
    FlightCollisionHold(const FlightCollisionHold&) = delete;
    FlightCollisionHold& operator=(const FlightCollisionHold&) = delete;
    ~FlightCollisionHold() { release(); }

    // Skipping objects whose collision is already off lets holds nest. A dead shooter already held
    // by sourceAndSelf is not taken up again by passedThrough, so releasing passedThrough leaves
    // it suspended. Null is accepted, so callers pass unit lookups straight in.
    void hold(SceneObject* object)
    {
        if (!object || !object->isCollisionEnabled())
            return;
        object->suspendCollision();
        // Kept as a SimObjectPtr because an object may be deleted while held; its pointer then
        // reads null and release passes over it.
        mHeld.emplace_back(object);
    }
    void release()
    {
        for (SimObjectPtr<SceneObject>& object : mHeld)
            if (SceneObject* live = object.getPointer(); live && !live->isCollisionEnabled())
                (void)live->resumeCollision();
        // Emptying the list makes a later release, such as the destructor's after an explicit
        // call, do nothing.
        mHeld.clear();
    }
    /// Resumes the one object now, should it be held.
    void release(SceneObject* object)
    {
        for (SimObjectPtr<SceneObject>& held : mHeld)
            if (object && held.getPointer() == object)
            {
                if (!object->isCollisionEnabled())
                    (void)object->resumeCollision();
                // The entry is nulled rather than erased, since erasing would invalidate the
                // running loop; the full release skips null entries.
                held = nullptr;
            }
    }

private:
    std::vector<SimObjectPtr<SceneObject>> mHeld;
};

/// The client units of the dead characters: a body on the ground stops no
/// shot.
void holdDeadUnits(FlightCollisionHold& hold)
{
    if (CGC* game = CGC::get())
        for (CCharacterCommon* character : game->mCharacters)
            if (character && character->isDead())
                hold.hold(character->getClientUnit(false));
}

// Shared by lookAhead and the collision test in simulate, so a victim foreseen in flight is looked
// for with the same type mask and the same skipped projectile as the one finally struck.
RayCastRequest flightCastRequest(const Projectile& projectile)
{
    RayCastRequest request;
    request.serverSide = false;
    request.skip = &projectile;
    request.typeMask = Projectile::FlightCastMask;
    request.useExcludedList = false;
    return request;
}

// With no map the width is 0, and the straight look-ahead ray in lookAhead then ends where it
// starts.
std::int32_t mapWidth()
{
    return gGameMap ? gGameMap->getWidth() : 0;
}

std::int32_t mapHeight()
{
    return gGameMap ? gGameMap->getHeight() : 0;
}

/// Seconds of the unit's sequence of that name; a missing one is reported
/// and counts as two seconds.
float defensiveAnimationSeconds(const RTSUnit& unit, const String& name)
{
    // A missing shape instance, missing shape data and an unknown sequence name all fall through
    // to the warning and the two-second default.
    if (const TSShapeInstance* shape = unit.getShapeInstance())
    {
        const TSShape* data = shape->getShape();
        const std::int32_t sequence = data ? data->getSequenceIndex(name) : -1;
        if (sequence >= 0)
            return data->sequences[std::size_t(sequence)].duration;
    }
    CIO::warning("%s - could not find defensive animation required: %s", "Projectile::simulate", name.c_str());
    return kMissingAnimationSeconds;
}
} // namespace

// Keeps a clone of the attack and, for a ballistic shot, plans its arc once. Start, target, muzzle
// velocity and gravity must be set before the call because the build reads them. A null attack
// changes nothing, and a trajectory that is already valid is kept.
void Projectile::setAttack(AttackObject* attack)
{
    if (!attack)
        return;
    mAttack = attack->clone();
    mAttackSet = true;
    if (!mProjectileData || !mProjectileData->isBallistic || mTrajectory.isValid())
        return;
    // Tried in order, and the first build that succeeds ends the method: the static shape mask
    // without the straight flag, the same mask with it, then an empty mask with it. The error is
    // logged after all three have failed.
    struct Attempt
    {
        std::uint32_t mask;
        bool straight;
    };
    for (const Attempt& attempt : {Attempt{StaticShapeObjectType, false}, Attempt{StaticShapeObjectType, true},
                                   Attempt{0u, true}})
        if (mTrajectory.build(mStartPosition, mTargetPosition, mMuzzleVelocity, mGravity, attempt.mask,
                              attempt.straight))
            return;
    CIO::error("%s - failed to build a trajectory!", "Projectile::setAttack");
}

// One step runs in a fixed order: end the shot if its time is up, work out the new position,
// suspend the shooter and the projectile, let lookAhead settle the next victim's defence, cast
// over the distance covered, explode or bounce, then store the new position. The client object
// does the casting and the impact, while the server object moves along and deletes itself once its
// client is hidden or has exploded.
void Projectile::simulate(float seconds)
{
    if (!mProjectileData)
        return;
    const ProjectileData& data = *mProjectileData;

    // The ghost decides when the shot is over; the server object follows.
    if (isClientObject())
    {
        // Lifetime is counted in ticks: with a lifetime of 100, the shot ends at the first step
        // that finds mTickCount at 100 or more. The client asks for the server object's deletion
        // rather than deleting itself.
        if (std::int32_t(mTickCount) >= data.lifetime)
        {
            if (NetObject* server = getServerObject())
                server->deleteObject();
            return;
        }
        if (isHidden() || mHasExploded)
            return;
    }
    else
    {
        auto* client = dynamic_cast<Projectile*>(getClientObject());
        if (!client)
        {
            // Nothing else ends a shot no client sees.
            if (std::int32_t(mTickCount) >= data.lifetime)
                deleteObject();
            return;
        }
        // Past this check the server object only moves; the attack, particles and sound below are
        // limited to the client.
        if (client->isHidden() || client->mHasExploded)
        {
            deleteObject();
            return;
        }
    }

    Point3F newPosition;
    double flightTime = 0.0;
    // A ballistic shot with neither trajectory nor attack flies straight by its velocity, like a
    // shot that is not ballistic.
    const bool alongArc = data.isBallistic && (mTrajectory.isValid() || mAttack);
    if (alongArc)
    {
        if (!mTrajectory.isValid() && !mTrajectoryErrorReported)
        {
            // Each report raises the engine's assertion: once per shot is enough.
            mTrajectoryErrorReported = true;
            CIO::error("%s - ballistic projectile hasn't trajectory built.", "Projectile::simulate");
        }
        // Time on the arc comes from the simulation clock, not from adding up steps, so rounding
        // does not build up: 1500 ms after mStartTime is 1.5 s.
        flightTime = double(Sim::getCurrentTime() - mStartTime) / 1000.0;
        newPosition = mTrajectory.positionAt(flightTime);
    }
    else
        newPosition = mCurrPosition + mCurrVelocity * seconds;

    // Becomes null if the projectile is deleted during onCollision, which is how the code below
    // knows that its members are gone.
    SimObjectPtr<Projectile> self(this);
    // Covers the casts here and in lookAhead, so the shot does not meet its shooter or itself. The
    // destructor resumes both on an early return.
    FlightCollisionHold sourceAndSelf;
    sourceAndSelf.hold(mSourceObject.getPointer());
    sourceAndSelf.hold(this);

    if (isClientObject() && mAttackSet && mAttack)
    {
        // Must come before the collision cast. A dodge decided in this very step is then already
        // recorded, and the loop below can suspend the dodger; otherwise the shot would still
        // strike them.
        lookAhead(newPosition, flightTime);
        // A roll may have let the source be hit again.
        if (GameBase* source = mSourceObject.getPointer(); source && source->isCollisionEnabled())
            sourceAndSelf.hold(source);

        // With dodgers and the dead suspended, the cast goes on to whatever stands behind them.
        FlightCollisionHold passedThrough;
        if (CGC* game = CGC::get())
            for (const std::int32_t id : mAttack->getAttemptedVictimIds())
                if (mAttack->getAttackAttemptResult(id) == AttackObject::Dodge)
                    if (CCharacterCommon* dodger = game->getCharacter(id, CCharacterCommon::Removed))
                        passedThrough.hold(dodger->getClientUnit(false));
        holdDeadUnits(passedThrough);

        RayHitInfo hit;
        const RayCastRequest request = flightCastRequest(*this);
        // The arc is tested from the last step's flight time to this one's, and a straight shot
        // from the old position to the new one, so successive casts join without a gap.
        bool struck = alongArc ? mTrajectory.castAlong(double(mLastFlightTime), flightTime, request, hit)
                               : castRayExcludingObjects(mCurrPosition, newPosition, request, hit);
        // Needs a target tile and a shot now below the target's height. With the target at height
        // 3 and the shot at 2.8, a terrain ray drops from 3 to 2.8 at the shot's own x and y.
        if (!struck && mTargetPosition.z > newPosition.z && mAttack->mTargetTile[0] != -1)
        {
            // A shot that passes over its target tile meets the ground below.
            hit = RayHitInfo();
            struck = gClientContainer.castRay(Point3F(newPosition.x, newPosition.y, mTargetPosition.z),
                                              newPosition, TerrainObjectType, &hit);
        }
        // Ended before the impact, so dodgers and bodies collide again by the time onCollision
        // runs.
        passedThrough.release();
        if (struck && hit.object && hit.object == mSourceObject.getPointer())
            struck = false;

        // The delay must be exceeded, not just reached: with an arming delay of 10, a hit at tick
        // 10 does not explode and one at tick 11 does. While arming, a ballistic shot bounces and
        // another kind flies on.
        if (struck && (data.armingDelay == 0 || std::int32_t(mTickCount) > data.armingDelay))
        {
            // The projectile is put at the hit point and stopped before the callback, so a script
            // that looks at it finds it at the impact.
            MatrixF transform(true);
            transform.setPosition(hit.point);
            setTransform(transform);
            mCurrPosition = hit.point;
            mCurrVelocity.set(0.0f, 0.0f, 0.0f);
            newPosition = hit.point;
            sourceAndSelf.release(mSourceObject.getPointer());
            // The callback may also delete the struck object; explode then gets a type mask of 0.
            SimObjectPtr<SceneObject> struckObject(hit.object);
            onCollision(hit.point, hit.normal, hit.object);
            // The script's callback may have deleted the projectile.
            if (!self)
                return;
            explode(hit.point, hit.normal, struckObject ? struckObject->getTypeMask() : 0u);
        }
        else if (struck && data.isBallistic)
        {
            // Mirrors the velocity about the surface, then slows it. With normal (0,0,1), velocity
            // (4,0,-6), friction 0.5 and elasticity 0.5, it becomes (4,0,6), then (2,0,6), then
            // (1,0,3). The new position lies 0.05 off the surface so the shot does not rest in it.
            const Point3F n = hit.normal;
            Point3F v = mCurrVelocity;
            v -= n * (2.0f * mDot(v, n));
            const Point3F tangent = v - n * mDot(v, n);
            v -= tangent * data.bounceFriction;
            v *= data.bounceElasticity;
            mCurrVelocity = v;
            newPosition = hit.point + n * 0.05f;
        }
    }

    sourceAndSelf.release();
    if (isClientObject())
    {
        // Particles fill the stretch from the old position to the new one, so this must run before
        // mCurrPosition is overwritten.
        emitParticles(mCurrPosition, newPosition, mCurrVelocity, std::uint32_t(seconds * 1000.0f));
        updateSound();
    }
    // Adding mBackDelta to mDeltaBase gives the old position: moving from x 10 to 12 stores 12 and
    // -2. The difference must be taken before mCurrPosition changes.
    mDeltaBase = newPosition;
    mBackDelta = mCurrPosition - newPosition;
    mCurrPosition = newPosition;
    mLastFlightTime = float(flightTime);
    MatrixF transform(true);
    transform.setPosition(mCurrPosition);
    setTransform(transform);
}

// Looks along the rest of the flight for the first character in the way, fixes that character's
// result once, and starts a dodge or block when the shot is near enough. The client repeats this
// at each step of an active attack; results and reactions stored in the attack keep rolls and
// reports from repeating. The caller must have checked mAttack, which is dereferenced at once.
void Projectile::lookAhead(const Point3F& newPosition, double flightTime)
{
    AttackObject& attack = *mAttack;
    RayHitInfo hit;
    float pathLength = 0.0f;
    bool struck = false;
    {
        // Bodies are suspended for the cast alone; the scope ends before anything is rolled.
        FlightCollisionHold dead;
        holdDeadUnits(dead);
        const RayCastRequest request = flightCastRequest(*this);
        if (mProjectileData->isBallistic && (mTrajectory.isValid() || mAttack))
            struck = mTrajectory.castAlong(flightTime, mTrajectory.flightTime(), request, hit, &pathLength);
        else
        {
            Point3F direction = mCurrVelocity;
            const float speed = direction.length();
            // A shot at rest keeps a zero direction instead of dividing by zero, and its ray has
            // no length.
            if (speed > 0.0f)
                direction /= speed;
            // Width times the square root of two is the diagonal of a square map: 100 tiles across
            // gives a ray of about 141.
            const Point3F mapEdge = mCurrPosition + direction * (float(mapWidth()) * 1.4142f);
            struck = castRayExcludingObjects(mCurrPosition, mapEdge, request, hit);
        }
    }
    auto* unit = dynamic_cast<RTSUnit*>(hit.object);
    auto* victim = unit ? dynamic_cast<CCharacter*>(unit->getCharacter()) : nullptr;
    if (!struck || !victim)
        return;
    const std::int32_t victimId = victim->getID();

    std::int32_t result = AttackObject::Hit;
    // A stored result is reused, so later steps and resolveVictim at the impact agree with the
    // first decision.
    if (attack.hasAttackAttemptResult(victimId))
        result = attack.getAttackAttemptResult(victimId);
    else
    {
        // Distances are cut to whole units: a hit at 7.9 with the target at 7.2 compares 7 with 7,
        // is not counted as beyond the target, and that bystander only defends.
        const auto toHit = std::int32_t((hit.point - mStartPosition).length());
        const auto toTarget = std::int32_t((mTargetPosition - mStartPosition).length());
        if (toHit > toTarget || victim == attack.mTarget)
        {
            result = attack.tryToHit(victim, false).result;
            if (!attack.hasAttackAttemptResult(victimId))
                attack.setAttackAttemptResult(victimId, result);
        }
        else
        {
            // Someone standing in front of the target is not rolled for:
            // the shot was not meant for it, so it only defends.
            CCharacter::DefenseResult defense;
            victim->calcDefense(defense, true, true, false);
            result = defense.useDodge ? AttackObject::Dodge : AttackObject::Block;
            attack.setAttackAttemptResult(victimId, result);
        }
    }

    CGC* game = CGC::get();
    const AttackData* attackData = game ? game->getAttackData(attack.mAttackIndex) : nullptr;
    // The result is already stored by now, so simulate can still let the shot pass a dodger even
    // when the reaction is skipped here.
    if (!attackData || attack.isReactedToAttackAttempt(victimId) || !victim->isAlive())
        return;

    CCharacter* attacker = attack.mAttacker;
    RTSUnit* attackerUnit = attacker ? attacker->getClientUnit(false) : nullptr;
    const Point3F reactionPoint = attackerUnit ? attackerUnit->getPosition() : newPosition;
    if (attackData->hasTag(AttackData::TagReroll))
        victim->rotateTo(reactionPoint.x, reactionPoint.y);

    // The result alone is not enough, as the victim must also be able to move that way. A hit on
    // the shield plays the block too, although it still lands.
    const bool dodge = result == AttackObject::Dodge && victim->canDodge();
    const bool block =
        !dodge && (result == AttackObject::HitShield || result == AttackObject::Block) && victim->canBlock();
    if (dodge || block)
    {
        float toImpact = pathLength;
        if (!mProjectileData->isBallistic)
        {
            Point3F centre;
            if (RTSUnit* victimUnit = victim->getClientUnit(false))
                centre = victimUnit->getLosNodePosition(4);
            else
            {
                // World coordinates have their origin at the middle of the map, so tile 10 on a
                // map 64 wide has its centre at 10 - 32 + 0.5 = -21.5.
                const TilePos& tile = victim->getGridPos();
                centre = Point3F(float(tile.x - mapWidth() / 2) + 0.5f, float(tile.y - mapHeight() / 2) + 0.5f,
                                 gGameMap ? gGameMap->getTileHeight(tile) : 0.0f);
            }
            toImpact = (newPosition - centre).length();
        }
        const bool facing = victim->isPointInFront(reactionPoint);
        if (block && !facing)
            victim->rotateTo(reactionPoint.x, reactionPoint.y);
        std::int32_t variant = facing ? -2 : -1;
        if (dodge && victim->getCreatureType() == 0)
            if (CAnimationSystem* animations = CAnimationSystem::get())
                variant = animations->getDodgeVariationByDir(String("anim_projectile"),
                                                             victim->getDirToPoint(reactionPoint));
        const String animation = unit->buildAnimationName(dodge ? kAnimDodge : kAnimBlock, variant);
        const float duration = defensiveAnimationSeconds(*unit, animation);
        const CAnimationSystem* animations = CAnimationSystem::get();
        const float animationSpeed = animations ? animations->getAnimationSpeed() : 1.0f;
        const double speed = mProjectileData->isBallistic ? mTrajectory.getSpeed() : double(mMuzzleVelocity);
        // Half the animation's playing time, turned into distance, so its middle falls at the
        // impact. At speed 20, a 1.2 second animation at normal speed starts within 12 units, and
        // at double speed within 6.
        const double reach = speed * (double(duration) * 0.5 / double(animationSpeed > 0.0f ? animationSpeed : 1.0f));
        // Still too far: nothing is marked as reacted, so a later step tries again.
        if (double(toImpact) > reach)
            return;

        // A victim already busy with an animation gets no second one, but the defence is still
        // counted and a dodge still reported.
        const bool animating = victim->hasCmdOfCategory(kCategoryAnimation);
        if (dodge)
        {
            if (!animating)
            {
                unitCmd command(kCmdDodge, kCategoryAnimation);
                command.setParam(0, variant);
                victim->addCmd(command);
            }
            if (attacker && game)
            {
                if (victim->isKnockedDown())
                    game->reportMiss(attacker, victim);
                else
                    game->reportDodge(attacker, victim, false);
            }
        }
        else if (!animating)
            victim->addCmd(unitCmd(kCmdBlock, kCategoryAnimation));
        ++victim->getCombatState().successfulDefences;
        if (attacker)
        {
            unitCmd wait(kCmdWaitChar, kCategoryWait);
            wait.setParam(kWaitCharVictim, victimId);
            wait.setParam(kWaitCharTime, std::int32_t(Sim::getCurrentTime()));
            attacker->addCmd(wait);
        }
        // Without this mark the next step would queue, count and report the same defence again;
        // resolveVictim also reads it to avoid a second dodge report.
        attack.setReactedToAttackAttempt(victimId);
    }

    // Works the hit out ahead of time without applying it here. The figures serve to turn a victim
    // towards the attacker when the critical damage effect is present and the blow would kill, as
    // 12 damage against 12 HP would.
    if ((result == AttackObject::Hit || result == AttackObject::HitShield) && !victim->isKnockedDown() &&
        !victim->isImpaled())
    {
        HitResult hitData;
        attack.calcHitData(hitData, victim, true, false, result == AttackObject::HitShield);
        if (attackData->findEffect(kEffectCriticalDamage, hitData.critical) && hitData.damage >= victim->getHP())
            victim->rotateTo(reactionPoint.x, reactionPoint.y);
    }
}
