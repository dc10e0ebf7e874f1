// The projectile's life on both sides: registration and removal, ticking
// and interpolation, drawing, light, sound, trails and the explosion. The
// flight step is in projectileFlight.cpp, the impact in projectileImpact.cpp.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/gameIO.h"
#include "lighting/lightManager.h"
#include "math/mathUtils.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/splash.h"
#include "qnr/level/containerQuery.h"
#include "qnr/shapes/shapeBase.h"
#include "qv/combat/attackObject.h"
#include "qv/units/projectileData.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Directions whose every component squared is this small count as none.
constexpr float kTinyComponentSquared = 0.0001f;

// Each axis is tested by itself against the squared limit, so the sign does not matter. A
// component of 0.005 squares to 0.000025 and counts as none; one of 0.02 squares to 0.0004 and is
// enough to make the whole vector usable.
bool projectileDirectionIsTiny(const Point3F& v)
{
    return v.x * v.x <= kTinyComponentSquared && v.y * v.y <= kTinyComponentSquared &&
           v.z * v.z <= kTinyComponentSquared;
}

/// The unit vector of v, or straight up for a vector too short to have one.
Point3F projectileUnitOrUp(const Point3F& v)
{
    const float length = v.length();
    // The length test is written as a negated "greater than" so that a NaN length also ends in the
    // up vector. Comparisons with NaN are false, so the component test alone would let such a
    // vector through to the division.
    if (projectileDirectionIsTiny(v) || !(length > 0.0f))
        return Point3F(0.0f, 0.0f, 1.0f);
    return v / length;
}

// Makes an emitter and registers it, or returns null when there is no datablock or registration
// fails. The owner is used only to name the projectile type in the warning.
ParticleEmitter* projectileMakeEmitter(ParticleEmitterData* data, const ProjectileData& owner)
{
    if (!data)
        return nullptr;
    auto* emitter = new ParticleEmitter;
    (void)emitter->onNewDataBlock(data, false);
    if (!emitter->addToSim())
    {
        const char* name = owner.getName().c_str();
        Con::warnLine("Could not register particle emitter for particle of class: %s", name ? name : "");
        // An emitter that failed to register is deleted directly. Registered ones are removed
        // through deleteObject, as in projectileDropEmitter.
        delete emitter;
        return nullptr;
    }
    return emitter;
}

void projectileDropEmitter(SimObjectPtr<ParticleEmitter>& emitter)
{
    // The pointer may already read as null if the emitter was deleted elsewhere, and then only the
    // reset below is left to do.
    if (ParticleEmitter* live = emitter.getPointer())
        live->deleteObject();
    emitter = nullptr;
}

void projectileEmit(ParticleEmitter* emitter, const Point3F& from, const Point3F& to, const Point3F& axis,
                    const Point3F& velocity, std::uint32_t milliseconds)
{
    if (emitter)
        emitter->emitAlongPath(from, to, axis, velocity, milliseconds);
}
} // namespace

Projectile::Projectile()
{
    setTypeMask(getTypeMask() | ProjectileObjectType | LightObjectType | DynamicShapeObjectType);
    mNetFlags |= ScopeAlways;
    // Allocated here and freed in the destructor, so the light info lasts as long as the object
    // itself, whether or not it is ever registered.
    mLightState.lightInfo = LightManager::newLightInfo();
}

Projectile::~Projectile()
{
    // Normally null by now, as onRemove deletes the source and clears the pointer. A source made
    // by onNewDataBlock for an object that never reached onRemove is freed here.
    delete mSound;
    delete mLightState.lightInfo;
}

bool Projectile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (!mProjectileData)
    {
        Con::errorLine("Projectile::onAdd - Fail - Not datablock");
        return false;
    }
    const ProjectileData& data = *mProjectileData;

    if (isServerObject())
    {
        // Only a ShapeBase counts as the source. An id of -1 means that none was given and passes
        // silently; another id that finds no ShapeBase is logged, and the projectile still flies,
        // without a source.
        auto* source = dynamic_cast<ShapeBase*>(Sim::lookupObjectById(SimObjectId(mSourceObjectId)));
        if (source)
        {
            mSourceObject = source;
            notifyOnDeletionOf(source);
        }
        else if (mSourceObjectId != -1)
            Con::errorLine("Projectile::onAdd: mSourceObjectId is invalid");
        mTickCount = 0;
    }
    else
    {
        if (!data.projectileShape.isNull())
        {
            mShapeInstance = std::make_unique<TSShapeInstance>(data.projectileShape, true);
            // A sequence index of -1 means the model has no such animation. mActivateThread then
            // keeps its earlier value, and advanceTime goes straight to the maintain sequence when
            // there is no activate thread.
            if (data.activateSeq != -1)
            {
                mActivateThread = mShapeInstance->createThread();
                mShapeInstance->setTimeScale(mActivateThread, 1.0f);
                mActivateThread->setSequence(data.activateSeq, 0.0f);
            }
        }
        mParticleEmitter = projectileMakeEmitter(data.particleEmitter, data);
        mParticleWaterEmitter = projectileMakeEmitter(data.particleWaterEmitter, data);
    }

    if (GameBase* source = mSourceObject.getPointer())
        tickAfter(source);

    // The shape instance is made only in the client branch above, so a server projectile gets a
    // box of zero size here, as does a client one without a model.
    setObjBox(mShapeInstance ? data.projectileShape->bounds : Box3F(Point3F(0.0f, 0.0f, 0.0f),
                                                                    Point3F(0.0f, 0.0f, 0.0f)));
    MatrixF transform(true);
    transform.setPosition(mCurrPosition);
    setTransform(transform);
    addToScene();

    if (isServerObject())
    {
        mStartPosition = mCurrPosition;
        // A target at the start gives no direction; the shot then rises.
        mCurrVelocity = projectileUnitOrUp(mTargetPosition - mStartPosition) * mMuzzleVelocity;
        mStartTime = Sim::getCurrentTime();
        // Worked out once on the server and sent in the initial update, so the client takes this
        // figure and does not derive its own. A gravityMod of 0.9 gives 8.829.
        mGravity = float(double(data.gravityMod) * 9.81);
    }
    else if (auto* server = dynamic_cast<Projectile*>(getServerObject()))
    {
        // The ghost flies as fast as the server object and starts the same
        // hit effects.
        if (const ProjectileData* served = server->mProjectileData)
        {
            mMuzzleVelocity = served->muzzleVelocity;
            mDamageEmitterIdx = served->charDamageEmitterIdx;
            mImpactEmitterIdx = served->charImpactEmitterIdx;
        }
        if (server->getAttack())
            setAttack(server->getAttack());
    }
    else
        CIO::warning("%s - failed to find a server object and set the attack!", "Projectile::onAdd");
    return true;
}

void Projectile::onRemove()
{
    reportMissIfNoVictim();
    projectileDropEmitter(mParticleEmitter);
    projectileDropEmitter(mParticleWaterEmitter);
    delete mSound;
    // Cleared because the destructor deletes mSound again; a stale pointer would be freed twice.
    mSound = nullptr;
    removeFromScene();
    Parent::onRemove();
}

void Projectile::onDeleteNotify(SimObject* object)
{
    // Answers the notifyOnDeletionOf made in onAdd. Other objects' deletions pass through to the
    // parent untouched.
    if (object == mSourceObject.getPointer())
        mSourceObject = nullptr;
    Parent::onDeleteNotify(object);
}

bool Projectile::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* projectileData = dynamic_cast<ProjectileData*>(data);
    // The class test comes first, so a datablock of the wrong class is refused before the parent
    // or any member has taken it.
    if (!projectileData || !Parent::onNewDataBlock(data, reload))
        return false;
    mProjectileData = projectileData;
    mMuzzleVelocity = projectileData->muzzleVelocity;
    mDamageEmitterIdx = projectileData->charDamageEmitterIdx;
    mImpactEmitterIdx = projectileData->charImpactEmitterIdx;
    if (isClientObject())
    {
        // The old source goes before a new one is made, since a datablock can be set more than
        // once. Without a track or a sound system mSound stays null, and updateSound then does
        // nothing.
        delete mSound;
        mSound = nullptr;
        if (SFXTrack* track = projectileData->sound.getPointer())
            if (SFXSystem* system = SFXSystem::getSingleton())
                mSound = system->createSource(track);
    }
    return true;
}

float Projectile::updatePriority(ScopeQuery* query, std::uint32_t mask, std::int32_t updateSkips)
{
    float priority = Parent::updatePriority(query, mask, updateSkips);
    // Raises the priority for the client whose camera object is the shooter, so that shooters get
    // updates about their own shots a little sooner than the parent's figure alone would give.
    if (query && query->camera && mSourceObject && query->camera == mSourceObject.getPointer())
        priority += 0.2f;
    return priority;
}

// ---- Ticks ----------------------------------------------------------------------------

void Projectile::processTick(const Move* move)
{
    Parent::processTick(move);
    // Counted before the step, so during the first tick simulate already sees a count of 1.
    ++mTickCount;
    simulate(TickSeconds);
}

void Projectile::interpolateTick(float delta)
{
    Parent::interpolateTick(delta);
    if (isHidden())
        return;
    // delta runs backwards: 0 is the newest tick position and 1 the one before it. With a base of
    // x = 6 and a back delta of -2, a delta of 0.25 draws the projectile at 5.5.
    const Point3F position = mDeltaBase + mBackDelta * delta;
    MatrixF transform(true);
    MathUtils::orientationFromDirection(transform, projectileUnitOrUp(mCurrVelocity));
    transform.setPosition(position);
    setRenderTransform(transform);

    mFadeValue = 1.0f;
    if (mProjectileData)
    {
        // Age and fade are both in ticks. With fadeDelay 140, lifetime 312 and an age of 218, the
        // value is 1 - 78/312 = 0.75. The test for a positive lifetime also keeps the division
        // from having a zero divisor.
        const auto lived = std::int32_t(float(mTickCount) - delta);
        if (lived > mProjectileData->fadeDelay && mProjectileData->lifetime > 0)
            mFadeValue = 1.0f - float(lived - mProjectileData->fadeDelay) / float(mProjectileData->lifetime);
    }
    updateSound();
}

void Projectile::advanceTime(float seconds)
{
    Parent::advanceTime(seconds);
    if (isHidden() || seconds == 0.0f || !mShapeInstance)
        return;
    // The activate sequence advances only while the step ends short of its duration. With 1.0 s in
    // all and 0.9 s played, a step of 0.05 s advances it, while a step of 0.2 s leaves it where it
    // stands and gives the whole step to the maintain sequence.
    if (mActivateThread && mActivateThread->getDuration() > mActivateThread->getTime() + seconds)
    {
        mActivateThread->advanceTime(seconds);
        return;
    }
    if (!mMaintainThread && mProjectileData && mProjectileData->maintainSeq != -1)
    {
        mMaintainThread = mShapeInstance->createThread();
        mShapeInstance->setTimeScale(mMaintainThread, 1.0f);
        mMaintainThread->setSequence(mProjectileData->maintainSeq, 0.0f);
    }
    if (mMaintainThread)
        mMaintainThread->advanceTime(seconds);
}

// ---- Drawing, light and sound --------------------------------------------------------------

void Projectile::prepareRender(SceneRenderState* state)
{
    if (isHidden() || mFadeValue <= 1.0f / 255.0f || !mProjectileData || !state)
        return;
    // The flare comes before the shape test, so a projectile with a light but no model still shows
    // its flare.
    if (LightDescription* light = mProjectileData->lightDesc)
        light->prepareFlare(state, &mLightState, getRenderTransform());
    if (!mShapeInstance)
        return;
    MatrixF world = getRenderTransform();
    world.scale(getScale());
    world.scale(mProjectileData->scale);
    const Point3F scale = getScale();
    // A larger object picks its detail as if it were nearer: at distance 40 with a scale of 2, the
    // detail is chosen for 20. The lower limit of 0.0001 prevents a division by zero.
    const float largest = std::max({scale.x, scale.y, scale.z, 0.0001f});
    const float distance =
        std::max(float((world.getPosition() - state->getCameraTransform().getPosition()).length()), 0.01f);
    const std::int32_t detail = mShapeInstance->chooseDetailForDistance(state, distance / largest);
    if (detail < 0)
        return;
    mShapeInstance->updateAnimation(detail);
    mShapeInstance->render(state, detail);
}

void Projectile::submitLights(LightManager* manager, bool staticLighting)
{
    if (staticLighting || isHidden() || !mProjectileData || !mProjectileData->lightDesc || !manager)
        return;
    mProjectileData->lightDesc->submitToLightManager(&mLightState, getRenderTransform(), manager, this);
}

LightInfo* Projectile::getLightInfo()
{
    return mLightState.lightInfo;
}

void Projectile::updateSound()
{
    if (!mSound || !mProjectileData || !mProjectileData->sound)
        return;
    // Reached through explode, which hides the object and then calls updateSound itself.
    // interpolateTick returns early for a hidden object, so it would never stop the sound.
    if (isHidden())
    {
        mSound->stop(-1.0f);
        return;
    }
    // Starts the sound on the first frame and again whenever the track has ended. Velocity and
    // transform are then refreshed on every call so that the sound follows the shot.
    if (!mSound->isPlaying())
        mSound->play(-1.0f);
    mSound->setVelocity(mCurrVelocity);
    mSound->setTransform(getRenderTransform());
}

ParticleEmitter* Projectile::getTrailEmitter() const
{
    return mParticleEmitter.getPointer();
}

ParticleEmitter* Projectile::getWaterTrailEmitter() const
{
    return mParticleWaterEmitter.getPointer();
}

// ---- Water and trails -------------------------------------------------------------------

bool Projectile::pointInWater(const Point3F& point) const
{
    SceneContainer* container = getContainer() ? getContainer() : &gClientContainer;
    ContainerQueryInfo info;
    // The test box reaches one unit up from the point, and any water found in it counts.
    // getContainer can be null for an object outside a scene, hence the fallback to the client
    // container.
    info.box = Box3F(point, point + Point3F(0.0f, 0.0f, 1.0f));
    container->findObjects(info.box, WaterObjectType, &addWaterToQuery, &info);
    return info.waterCoverage > 0.0f;
}

void Projectile::emitParticles(const Point3F& from, const Point3F& to, const Point3F& velocity,
                               std::uint32_t milliseconds)
{
    if (isHidden())
        return;
    const Point3F axis = projectileUnitOrUp(-velocity);
    ParticleEmitter* trail = mParticleEmitter.getPointer();
    ParticleEmitter* waterTrail = mParticleWaterEmitter.getPointer();
    const bool fromWet = pointInWater(from);
    const bool toWet = pointInWater(to);
    // When both ends are on the same side of the surface, one trail covers the whole step.
    // Otherwise the step is split at the surface below.
    if (fromWet == toWet)
    {
        projectileEmit(fromWet ? waterTrail : trail, from, to, axis, velocity, milliseconds);
        return;
    }
    if (!mProjectileData || !mProjectileData->splash)
        return;
    // The surface lies where a ray from the dry end meets the water.
    const Point3F& dry = fromWet ? to : from;
    const Point3F& wet = fromWet ? from : to;
    RayHitInfo hit;
    if (!gClientContainer.castRay(dry, wet, WaterObjectType, &hit))
        return;
    auto* splash = new Splash;
    (void)splash->onNewDataBlock(mProjectileData->splash, false);
    MatrixF transform = getTransform();
    transform.setPosition(hit.point);
    splash->setTransform(transform);
    splash->setInitialState(hit.point, Point3F(0.0f, 0.0f, 1.0f));
    if (!splash->addToSim())
        delete splash;
    if (fromWet)
    {
        projectileEmit(trail, hit.point, to, axis, velocity, milliseconds);
        projectileEmit(waterTrail, from, hit.point, axis, velocity, milliseconds);
    }
    else
    {
        // Each trail gets its own side of the surface. For a step down from z = 1 to z = -1
        // through a surface at 0, the dry trail runs from 1 to 0 and the water trail from 0 to -1.
        projectileEmit(trail, from, hit.point, axis, velocity, milliseconds);
        projectileEmit(waterTrail, hit.point, to, axis, velocity, milliseconds);
    }
}

// ---- The explosion ---------------------------------------------------------------------

void Projectile::explode(const Point3F& point, const Point3F& normal, std::uint32_t collisionMask)
{
    // Makes the explosion happen once per object, however often an impact or a timeout calls for
    // it.
    if (mHasExploded)
        return;
    if (isClientObject())
    {
        setHidden(true);
        // The blast is moved slightly off the surface along the normal. The water test and the
        // decal use the exact point of impact.
        const Point3F at = point + normal * 0.001f;
        ExplosionData* blast = nullptr;
        // The water blast needs both its datablock and a point in water. Without that datablock,
        // an explosion under water falls back to the ordinary one.
        if (mProjectileData && mProjectileData->waterExplosion && pointInWater(point))
            blast = mProjectileData->waterExplosion;
        else if (mProjectileData)
            blast = mProjectileData->explosion;
        if (blast)
        {
            auto* explosion = new Explosion;
            (void)explosion->onNewDataBlock(blast, false);
            MatrixF transform(true);
            transform.setPosition(at);
            explosion->setTransform(transform);
            explosion->setPosition(at);
            explosion->setInitialState(at, normal, 1.0f);
            explosion->setCollisionMask(collisionMask);
            if (!explosion->addToSim())
            {
                const char* name = mProjectileData->getName().c_str();
                Con::errorLine("Projectile(%s)::explode: couldn't register explosion", name ? name : "");
                delete explosion;
            }
        }
        if (mProjectileData && mProjectileData->decal && gDecalManager)
            gDecalManager->addDecalAtAngle(point, normal, 0.0f, mProjectileData->decal);
        updateSound();
    }
    mHasExploded = true;
    mFinished = true;
    // When client and server run in one process, the ghost also marks the server object as
    // finished. On a remote client the cast gives null and only the ghost is marked.
    if (auto* server = dynamic_cast<Projectile*>(getServerObject()))
        server->mFinished = true;
}

bool Projectile::calculateImpact(float, Point3F& pointOfImpact, float& impactTime)
{
    Con::warnLine("Projectile::calculateImpact: Should never be called");
    // Both outputs are set even though the answer is false, so a caller that ignores the result
    // does not read uninitialised values.
    pointOfImpact.set(0.0f, 0.0f, 0.0f);
    impactTime = 0.0f;
    return false;
}

void Projectile::presimulate(float seconds)
{
    // Goes straight to simulate, without the tick count that processTick adds.
    simulate(seconds);
}
