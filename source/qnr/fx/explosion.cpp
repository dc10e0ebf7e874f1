// The client-only explosion: its delay and life, the start of the effect
// (debris, sub-explosions, shape, sound, particles), the camera shake, the
// fading light, the drawing of its shape, and calcExplosionCoverage.
#include "qnr/fx/explosion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/shapes/debris.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneRenderState.h"
#include "sfx/sfxSystem.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Runs one explosion on a client from registration to deletion. onAdd draws the varied delay and
// life and, with no delay, calls explode at once; otherwise processTick calls it once the delay
// has passed. explode starts the effect's parts, and advanceTime then feeds the listed emitters
// and the shape's animation. lifeFraction is the clock behind both the size keys in
// computeRenderTransform and the light in submitLights, until processTick deletes the object and
// onRemove lets its emitters go. calcExplosionCoverage stands apart: it works on server objects
// and uses none of this state.
constexpr const char* kExplosionDoc =
    "@brief The emitter for an explosion effect, with properties defined by a ExplosionData object.\n\n"
    "@ingroup FX\n"
    "The object will initiate the explosion effects automatically after being added to the simulation.\n"
    "@tsexample\n"
    "datablock ExplosionData( GrenadeLauncherExplosion )\n"
    "{\n"
    "   soundProfile = GrenadeLauncherExplosionSound;\n"
    "   lifeTimeMS = 400;\n"
    "   particleEmitter = GrenadeExpFireEmitter;\n"
    "   particleDensity = 75;\n"
    "   particleRadius = 2.25;\n"
    "   shakeCamera = true;\n"
    "};\n\n"
    "function createExplosion()\n"
    "{\n"
    "   %explosion = new Explosion()\n"
    "   {\n"
    "      position = \"0 0 1\";\n"
    "      dataBlock = GrenadeLauncherExplosion;\n"
    "   };\n"
    "}\n"
    "@endtsexample\n";

/// How deep the sub-explosions of the explosion being registered nest.
std::int32_t gSubExplosionDepth = 0;

/// base varied by variance: base + (r mod (2 variance + 1)) - variance.
std::int64_t varied(std::int32_t base, std::int32_t variance)
{
    // The span is odd even when it wraps, so the modulus below never divides by zero. Base 400
    // with variance 50 gives span 101, a remainder of 0 to 100 and so a result of 350 to 450.
    const std::uint32_t span = 2u * static_cast<std::uint32_t>(variance) + 1u;
    const std::uint32_t r = Explosion::random().nextInt();
    // The sum is made in 64 bits, so a base near the limits of 32 bits cannot overflow; the result
    // may be negative.
    return std::int64_t{base} + std::int64_t{r % span} - std::int64_t{variance};
}

std::uint32_t variedMS(std::int32_t base, std::int32_t variance)
{
    // A variance larger than its base can draw a negative time: base 10 with variance 50 reaches
    // -40, which becomes 0 here instead of wrapping to a huge unsigned value.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(varied(base, variance), 0, 0xFFFFFFFFll));
}

template <class T>
T lerp(const T& a, const T& b, float t)
{
    return a + (b - a) * t;
}

ColorF lerpColor(const ColorF& a, const ColorF& b, float t)
{
    return ColorF(lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t),
                  lerp(a.alpha, b.alpha, t));
}

const char* explosionBlockName(const SimObject* object)
{
    // Callers hand the result to a %s format, so a null object and a null name both become an
    // empty text.
    const char* name = object ? object->getName().c_str() : nullptr;
    return name ? name : "";
}
} // namespace

std::int32_t TypeExplosionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Explosion> gTypeExplosionRef(&TypeExplosionRef, "TypeExplosionRef");
} // namespace

// Explosions are made on each client and never sent: no network class.
ConcreteClassRep<Explosion> Explosion::sClassRep("Explosion", "TypeExplosion", &GameBase::sClassRep, "",
                                                 kExplosionDoc);

const EngineTypeInfo* Explosion::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Explosion, _Private::_ConcreteClassBase<Explosion>>> sType(
        "Explosion", &EngineExportScope::root(), kExplosionDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Explosion::getType() const
{
    return staticGetType();
}

MRandomLCG& Explosion::random()
{
    // Made on the first call and shared by all explosions. The seed is fixed, so the draws follow
    // the same sequence in each run, and an added or removed draw shifts all later ones.
    static MRandomLCG generator(static_cast<std::int32_t>(0xDEADBEEFu));
    return generator;
}

Explosion::Explosion()
{
    setTypeMask(getTypeMask() | ExplosionObjectType | LightObjectType);
    // A client object, never ghosted.
    mNetFlags |= ClientGhost;
    // Drawn once and kept for life, so a shape that faces the viewer holds the same roll from
    // frame to frame.
    mSpinAngle = random().nextFloat() * 2.0f * std::numbers::pi_v<float>;
    mLight.reset(LightManager::newLightInfo());
}

Explosion::~Explosion() = default;

bool Explosion::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The cast also fails for null; a refused datablock leaves the one held untouched.
    auto* explosionData = dynamic_cast<ExplosionData*>(data);
    if (!explosionData)
        return false;
    mExplosionData = explosionData;
    return Parent::onNewDataBlock(data, reload);
}

void Explosion::setInitialState(const Point3F& position, const Point3F& normal, float fade)
{
    // Has to run before registration: onAdd reads the position and normal for the offset, and with
    // no delay explode uses them, and the fade, before onAdd returns.
    setPosition(position);
    mInitialPosition = position;
    mInitialNormal = normal;
    mFade = fade;
}

// ---- Registration --------------------------------------------------------------------

bool Explosion::onAdd()
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    // The connection is tested first, so without one the parent's registration never starts.
    if (!connection || !Parent::onAdd())
        return false;
    if (!mExplosionData)
    {
        Con::errorLine("Explosion::onAdd - Fail - No datablok");
        return false;
    }
    const ExplosionData& d = *mExplosionData;
    mDelayMS = variedMS(d.delayMS, d.delayVariance);
    mEndingMS = variedMS(d.lifetimeMS, d.lifetimeVariance);

    if (std::fabs(d.offset) > 0.001f)
    {
        // Separate statements fix the order of the three draws; as constructor arguments they
        // could be evaluated in any order.
        const float u1 = random().nextFloat();
        const float u2 = random().nextFloat();
        const float u3 = random().nextFloat();
        // Only x and z are stretched to -1 to 1. With draws from 0 to 1, y is never negative, so
        // the direction stays in one half of the local space before the normal's orientation turns
        // it.
        Point3F direction(2.0f * u1 - 1.0f, u2, 2.0f * u3 - 1.0f);
        direction.normalizeSafe();
        MatrixF orientation(true);
        MathUtils::orientationFromDirection(orientation, mInitialNormal);
        orientation.mulV(direction);
        // The move comes before the shake and explode, so the shake's distance, the debris, the
        // sound and the particles all use the shifted position.
        setPosition(getPosition() + direction * d.offset);
    }

    if (d.shakeCamera)
        shakeCamera(connection);

    // Exploding before addToScene means that the scale and object box taken from the shape are
    // already set when the object enters the scene.
    if (mDelayMS == 0 && !explode())
        return false;

    addToScene();
    connection->addObject(this);

    if (d.lightStartRadius != 0.0f || d.lightEndRadius != 0.0f)
    {
        mLight->setType(LightInfo::Point);
        mLight->setRange(d.lightStartRadius);
        mLight->setColor(d.lightStartColor);
    }
    return true;
}

void Explosion::shakeCamera(GameConnection* connection)
{
    auto* control = dynamic_cast<ShapeBase*>(connection->getControlObject());
    if (!control)
        return;
    // A chain of controlled objects ends within a few links; the bound
    // keeps a cycle from hanging the client.
    std::int32_t links = 0;
    // The walk starts at what the control object itself controls, so the control object's own
    // answer is not asked. One object in the chain that uses the eye point is enough to skip the
    // shake.
    for (GameBase* object = control->getControlObject(); object && links < 64;
         object = object->getControlObject(), ++links)
        if (object->usesEyePoint())
            return;
    const ExplosionData& d = *mExplosionData;
    const float distance = (control->getPosition() - getPosition()).length();
    // Written as a negated test so that a NaN distance is refused too. A radius of 0 also ends
    // here, which keeps the division below from dividing by zero.
    if (!(distance < d.camShakeRadius))
        return;
    // The shake weakens with the inverse square of k: at the centre k is 1 and the factor 1, at
    // half the radius k is 6 and the factor 1/36, and near the edge it approaches 1/121.
    const float k = 1.0f + 10.0f * distance / d.camShakeRadius;
    const float factor = 1.0f / (k * k);
    auto* shake = new CameraShake();
    shake->setDuration(d.camShakeDuration);
    shake->setFrequency(d.camShakeFreq);
    shake->setAmplitude(d.camShakeAmp * factor);
    shake->setFalloff(d.camShakeFalloff);
    shake->randomizePhase();
    CameraEffectsManager::get().addEffect(shake);
}

bool Explosion::explode()
{
    // Set before anything can return early, so processTick does not call explode a second time,
    // even after a failure.
    mActive = true;
    if (!GameConnection::getConnectionToServer())
        return false;
    const ExplosionData& d = *mExplosionData;
    launchDebris(mInitialNormal);

    // A datablock that lists itself among its sub-explosions would make
    // explosions without end; the nesting of one registration is bounded.
    if (gSubExplosionDepth >= MaxSubExplosionDepth)
        Con::errorLine("Explosion::explode - sub-explosions of %s nest deeper than %d levels",
                       explosionBlockName(mExplosionData), MaxSubExplosionDepth);
    else
    {
        // addToSim runs the sub-explosion's onAdd, which with no delay calls explode before it
        // returns. The counter therefore rises along that call chain and has to be lowered again
        // after the loop.
        ++gSubExplosionDepth;
        for (ExplosionData* subData : d.explosionList)
        {
            if (!subData)
                continue;
            auto* sub = new Explosion();
            (void)sub->setDataBlock(subData);
            sub->setTransform(getTransform());
            // The sub-explosion inherits place and normal but starts with a fade of 1, not with
            // this explosion's own.
            sub->setInitialState(getPosition(), mInitialNormal, 1.0f);
            if (!sub->addToSim())
                delete sub;
        }
        --gSubExplosionDepth;
    }

    if (!d.explosionShapeResource.isNull() && d.explosionAnimation != -1)
    {
        mShapeInstance = std::make_unique<TSShapeInstance>(d.explosionShapeResource, true);
        mAmbientThread = mShapeInstance->createThread();
        mShapeInstance->setThreadSequence(mAmbientThread, d.explosionAnimation, 0.0f);
        mShapeInstance->setTimeScale(mAmbientThread, d.playSpeed);
        // The clock starts again and the animation's length replaces the drawn lifetime, so a
        // delay already spent does not cut the animation short. A sequence of 0.5 s at speed 2
        // ends after 250 ms.
        mCurrMS = 0;
        const float duration =
            d.explosionShapeResource->sequences[std::size_t(d.explosionAnimation)].duration;
        // The absolute value lets a sequence played backwards have a positive length. The upper
        // bound is the largest float below 2^32, so the conversion to 32 bits stays defined even
        // when a speed of 0 makes the quotient infinite.
        mEndingMS = static_cast<std::uint32_t>(
            std::clamp(duration / std::fabs(d.playSpeed) * 1000.0f, 0.0f, 4294967040.0f));
        const Point3F scale = getScale();
        setScale(Point3F(scale.x * d.explosionScale.x, scale.y * d.explosionScale.y,
                         scale.z * d.explosionScale.z));
        setObjBox(d.explosionShapeResource->bounds);
    }

    if (SFXTrack* track = d.soundProfile.getPointer())
        if (SFXSystem* system = SFXSystem::getSingleton())
            (void)system->playOnce(track, &getTransform(), -1.0f);

    if (d.particleEmitter)
    {
        auto* burst = new ParticleEmitter();
        (void)burst->setDataBlock(d.particleEmitter);
        // A burst emitter that cannot register emits nothing.
        if (burst->addToSim())
        {
            mMainEmitter = burst;
            // The fade thins the burst and the cast drops the fraction: density 75 with fade 0.5
            // emits 37 particles.
            burst->emitBurst(getPosition(), mInitialNormal, d.particleRadius, Point3F(0.0f, 0.0f, 0.0f),
                             static_cast<std::int32_t>(static_cast<float>(d.particleDensity) * mFade));
        }
        else
        {
            Con::warnLine("Could not register emitter for particle of class: %s",
                          explosionBlockName(mExplosionData));
            delete burst;
        }
    }

    // These emitters are only registered here; advanceTime makes them emit. A slot that is empty
    // or refused stays null, and both advanceTime and onRemove pass over it.
    for (std::int32_t i = 0; i < ExplosionData::EmitterCount; ++i)
    {
        if (!d.emitterList[i])
            continue;
        auto* emitter = new ParticleEmitter();
        (void)emitter->setDataBlock(d.emitterList[i]);
        if (!emitter->addToSim())
        {
            Con::warnLine("Could not register emitter for particle of class: %s",
                          explosionBlockName(mExplosionData));
            delete emitter;
            continue;
        }
        mEmitterList[i] = emitter;
    }
    return true;
}

void Explosion::launchDebris(const Point3F& axis)
{
    const ExplosionData& d = *mExplosionData;
    // Only the first entry of the list is used, for all the pieces.
    DebrisData* debrisData = d.debrisList[0];
    if (!isClientObject() || !debrisData)
        return;
    const Point3F start = getPosition() + Point3F(0.0f, 0.0f, 0.5f);
    // A count of 0 or less, possible when the variance exceeds the number, launches nothing.
    const std::int64_t count = varied(d.debrisNum, d.debrisNumVariance);
    for (std::int64_t i = 0; i < count; ++i)
    {
        const Point3F direction = MathUtils::randomDirectionInCone(axis, d.debrisThetaMin, d.debrisThetaMax,
                                                                   d.debrisPhiMin, d.debrisPhiMax);
        // The draw is spread to -1 to 1 before it scales the variance: velocity 20 with variance 5
        // gives speeds from 15 to 25.
        const float speed =
            d.debrisVelocity + (2.0f * random().nextFloat() - 1.0f) * d.debrisVelocityVariance;
        auto* debris = new Debris();
        (void)debris->setDataBlock(debrisData);
        debris->setTransform(getTransform());
        // Follows setTransform because the transform carries the explosion's own position, which
        // would otherwise overwrite the raised start.
        debris->setPosition(start);
        debris->setVelocity(direction * speed);
        if (!debris->addToSim())
        {
            Con::warnLine("Could not register debris for class: %s", explosionBlockName(mExplosionData));
            delete debris;
        }
    }
}

void Explosion::onRemove()
{
    // The emitters are not deleted with the explosion; each is told to retire when empty, so
    // particles already in the air can finish.
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitterList)
    {
        if (ParticleEmitter* e = emitter.getPointer())
            e->retireWhenEmpty();
        emitter = nullptr;
    }
    if (ParticleEmitter* e = mMainEmitter.getPointer())
        e->retireWhenEmpty();
    mMainEmitter = nullptr;
    removeFromScene();
    Parent::onRemove();
}

// ---- Time ------------------------------------------------------------------------------

void Explosion::processTick(const Move*)
{
    // Time moves in steps of 32 ms: a life of 400 ms ends on the 13th tick, at 416.
    mCurrMS += 32;
    if (mCurrMS >= mEndingMS)
    {
        // Nothing may touch the object after this call, hence the return.
        deleteObject();
        return;
    }
    // The delay has to be exceeded, not just reached: a delay of 64 ms explodes at 96. The flag is
    // needed because explode may set the clock back to 0, after which it passes the delay again.
    if (mCurrMS > mDelayMS && !mActive)
        (void)explode();
}

void Explosion::advanceTime(float dt)
{
    if (dt == 0.0f || !GameConnection::getConnectionToServer())
        return;
    const auto span = static_cast<std::uint32_t>(dt * 1000.0f);
    const Point3F position = getPosition();
    // The explosion stands still, so the path starts and ends at the same point and only the time
    // span decides what is emitted.
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitterList)
        if (ParticleEmitter* e = emitter.getPointer())
            e->emitAlongPath(position, position, mInitialNormal, Point3F(0.0f, 0.0f, 0.0f), span);
    if (mShapeInstance && mAmbientThread)
    {
        const float duration = mAmbientThread->isInTransition() ? mAmbientThread->mTransition.duration
                                                                : mAmbientThread->getDuration();
        // The position is a fraction of the sequence, so seconds are divided by its length: 0.1 s
        // at time scale 2 in a 0.5 s sequence advances it by 0.4. A length of 0 is skipped to
        // avoid the division.
        if (duration > 0.0f)
            mAmbientThread->advancePosition(dt * mAmbientThread->getTimeScale() / duration);
    }
}

float Explosion::lifeFraction() const
{
    // A life of 0 ms is over at once.
    if (mEndingMS == 0)
        return 1.0f;
    return static_cast<float>(mCurrMS) / static_cast<float>(mEndingMS);
}

// ---- Drawing and light ----------------------------------------------------------------

MatrixF Explosion::computeRenderTransform(const Point3F& cameraPosition)
{
    const ExplosionData& d = *mExplosionData;
    Point3F direction = mInitialNormal;
    MatrixF spin(true);
    if (d.faceViewer)
    {
        // Points from the camera to the explosion and replaces the normal, so the shape turns as
        // the camera moves.
        direction = getPosition() - cameraPosition;
        direction.normalizeSafe();
        spin.set(Point3F(0.0f, mSpinAngle, 0.0f));
    }
    MatrixF matrix(true);
    MathUtils::orientationFromDirection(matrix, direction);
    matrix.mul(spin);
    matrix.setPosition(getPosition());

    const float t = lifeFraction();
    // Finds the first key time not yet passed and blends from the key before it. With times 0 and
    // 0.5 and t at 0.125, f is 0.25, giving three quarters of the first size and one quarter of
    // the second.
    for (std::int32_t i = 1; i < ExplosionData::KeyCount; ++i)
    {
        if (!(t <= d.times[i]))
            continue;
        const float span = d.times[i] - d.times[i - 1];
        // Equal key times take the later key.
        const float f = span > 0.0f ? (t - d.times[i - 1]) / span : 1.0f;
        // Writes the object's own scale, so a matching key replaces the scale explode derived from
        // the datablock. Past the last key the scale stays as it was.
        setScale(d.sizes[i - 1] * (1.0f - f) + d.sizes[i] * f);
        break;
    }
    matrix.scale(getScale());
    return matrix;
}

void Explosion::prepareRender(SceneRenderState* state)
{
    GFXDevice* device = GFX();
    if (!mShapeInstance || !device || !state)
        return;
    GFXTransformGuard guard;
    device->setWorldMatrix(computeRenderTransform(state->getCameraFrustum().getPosition()));
    ShapeRenderState options(state);
    options.fade = 1.0f;
    SceneLightQuery lights(4);
    lights.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
    // The options hold only a pointer to this local query, so the drawing has to happen before the
    // function returns.
    options.lightQuery = &lights;
    // The same detail level is posed first and then drawn.
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
    mShapeInstance->drawDetail(options, mShapeInstance->getCurrentDetail());
}

void Explosion::submitLights(LightManager* manager, bool staticLighting)
{
    if (staticLighting || !manager || !mExplosionData)
        return;
    const ExplosionData& d = *mExplosionData;
    // Without a radius there is no point light; the light manager's default
    // light would otherwise be added to the frame.
    if (d.lightStartRadius == 0.0f && d.lightEndRadius == 0.0f)
        return;
    const float t = lifeFraction();
    mLight->setPosition(getPosition() + mInitialNormal * d.lightNormalOffset);
    // Start and end are blended in a straight line: a radius going from 10 to 2 is 8 at a quarter
    // of the life.
    mLight->setRange(lerp(d.lightStartRadius, d.lightEndRadius, t));
    mLight->setColor(lerpColor(d.lightStartColor, d.lightEndColor, t));
    mLight->setBrightness(lerp(d.lightStartBrightness, d.lightEndBrightness, t));
    // The manager gets a bare pointer; the light still belongs to this object.
    manager->addFrameLight(mLight.get(), this);
}

// ---- Coverage ------------------------------------------------------------------------

float calcExplosionCoverage(const Point3F& pos, std::int32_t id, std::uint32_t covMask)
{
    auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(SimObjectId(id)));
    if (!object)
    {
        Con::warnLine("calcExplosionCoverage: couldn't find object: %d", id);
        // An object that cannot be judged counts as fully exposed, here and in the next check.
        return 1.0f;
    }
    SceneContainer* container = object->getContainer();
    if (object->isClientObject() || !container)
    {
        Con::warnLine("calcExplosionCoverage: object is on the client, or not in the container system");
        return 1.0f;
    }
    const Point3F center = object->getObjBox().getCenter();
    const Point3F& scale = object->getScale();
    // The box centre is in unscaled object space, so the scale goes on before the transform takes
    // it into the world.
    Point3F target(center.x * scale.x, center.y * scale.y, center.z * scale.z);
    object->getTransform().mulP(target);

    // Keeps the rays from hitting the object being tested. No path between here and
    // resumeCollision may return, or the object would stay without collision.
    object->suspendCollision();
    float coverage = 1.0f;
    RayHitInfo info;
    // A blocked straight line gets a second chance over a point one unit above the blast, so a low
    // obstacle does not shield the object. Coverage drops to 0 only if either leg of that detour
    // is blocked too; there are no values between 0 and 1.
    if (container->castRay(pos, target, covMask, &info))
    {
        const Point3F above = pos + Point3F(0.0f, 0.0f, 1.0f);
        if (container->castRay(pos, above, covMask, &info) ||
            container->castRay(above, target, covMask, &info))
            coverage = 0.0f;
    }
    (void)object->resumeCollision();
    return coverage;
}

namespace
{
float scriptCalcExplosionCoverage(const char* pos, std::int32_t id, std::uint32_t covMask)
{
    Point3F position(0.0f, 0.0f, 0.0f);
    (void)fromScriptText(position, pos ? pos : "");
    return calcExplosionCoverage(position, id, covMask);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    calcExplosionCoverage, scriptCalcExplosionCoverage,
    "F32 calcExplosionCoverage(Point3F pos, S32 id, U32 covMask)",
    "@brief Calculates how much an explosion effects a specific object.\n\n"
    "Use this to determine how much damage to apply to objects based on their distance from "
    "the explosion's center point, and whether the explosion is blocked by other objects.\n\n"
    "@param pos Center position of the explosion.\n"
    "@param id Id of the object of which to check coverage.\n"
    "@param covMask Mask of object types that may block the explosion.\n"
    "@return Coverage value from 0 (not affected by the explosion) to 1 (fully affected)\n\n"
    "@ingroup FX");

ENGINE_EXPORT_CREATE(Explosion);
ENGINE_EXPORT_STATIC_GET_TYPE(Explosion);
