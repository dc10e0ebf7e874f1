// The particle emitter: its pool of particle records, the emission along a
// path and in bursts, the per-frame ageing and integration, and the way it
// joins its level's cleanup group, the scene and the process list.
#include "qnr/fx/particleEmitter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "math/mBox.h"
#include "math/mQuat.h"
#include "math/mRandom.h"

// Runs one emitter's particles from spawn to expiry. The emit functions call spawnParticle, which
// moves a record from freeList to liveList; advanceTime ages the live records, returns expired
// ones to freeList, then moves the rest and refreshes their colour and size. Both lists thread
// through the same blocks, so a record belongs to one list at a time and liveCount must follow
// liveList. Emission does nothing until a datablock with resolved particles is set. The object
// enters the scene and starts ticking once an emission leaves live particles, and a retired
// emitter is deleted after liveList has emptied.
Point3F globalParticleWind(0.0f, 0.0f, 0.0f);

namespace
{
constexpr const char* kParticleEmitterDoc =
    "@brief This object is responsible for spawning particles.\n\n"
    "@note This class is not normally instantiated directly - to place a simple particle emitting object in "
    "the scene, use a ParticleEmitterNode instead.\n\n@ingroup FX\n";

// Records added whenever spawnParticle outgrows the pool. Growth also rebuilds the shared index
// buffer, so a smaller value means more rebuilds.
constexpr std::uint32_t kParticleBlockSize = 16;

/// A unit axis perpendicular to axis: axis x z unless axis is nearly z,
/// then axis x y.
Point3F emitterThetaAxis(const Point3F& axis, float threshold)
{
    // The cross product with z shrinks to nothing as axis nears z and could not be normalised
    // there. Axis (0, 0, 1) therefore takes the other branch and yields (-1, 0, 0).
    Point3F result =
        std::fabs(axis.z) < threshold ? Point3F(axis.y, -axis.x, 0.0f) : Point3F(-axis.z, 0.0f, axis.x);
    result.normalize();
    return result;
}

/// Rotates vector by degrees about the unit axis.
Point3F emitterRotate(const Point3F& vector, const Point3F& axis, float degrees)
{
    QuaternionF rotation;
    rotation.setFromAxisAngle(axis, degrees * std::numbers::pi_v<float> / 180.0f);
    MatrixF matrix(true);
    rotation.setMatrix(matrix);
    Point3F result = vector;
    matrix.mulP(result);
    return result;
}

/// The unsigned variance draw: randI mod (2v + 1) - v.
std::uint32_t emitterVarianceDraw(std::int32_t variance)
{
    // The result stands for -v to +v, but a negative draw wraps and comes right when added to an
    // unsigned value. With v = 3, a remainder of 1 gives 4294967294, and 100 plus that is 98. A
    // variance of 0 gives 0.
    const auto v = static_cast<std::uint32_t>(variance);
    return globalRandom.nextInt() % (2 * v + 1) - v;
}

// Tests each component against 0.01, not the length.
bool emitterNearZero(const Point3F& v)
{
    return v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f;
}
} // namespace

// Constant-initialised, so -1 is in place before the registration object below is constructed with
// this address.
std::int32_t TypeParticleEmitterRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ParticleEmitter> gTypeParticleEmitterRef(&TypeParticleEmitterRef,
                                                                     "TypeParticleEmitterRef");
} // namespace

// Emitters live on clients only and are never sent: no network class.
ConcreteClassRep<ParticleEmitter> ParticleEmitter::sClassRep("ParticleEmitter", "TypeParticleEmitter",
                                                             &GameBase::sClassRep, "", kParticleEmitterDoc);

const EngineTypeInfo* ParticleEmitter::staticGetType()
{
    // Built on the first call, which also forces the base type's info to exist first, whatever
    // order the source files initialise in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ParticleEmitter, _Private::_ConcreteClassBase<ParticleEmitter>>>
        sType("ParticleEmitter", &EngineExportScope::root(), kParticleEmitterDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ParticleEmitter::getType() const
{
    return staticGetType();
}

ParticleEmitter::ParticleEmitter()
{
    // A client object, never ghosted.
    setNetFlags(getNetFlags() | ClientGhost);
    // updateParticleKeys reads these instead of the particle's own colours when useEmitterColors
    // is set, so they start as opaque white.
    std::fill(std::begin(emitterColorKeys), std::end(emitterColorKeys), ColorF(1.0f, 1.0f, 1.0f, 1.0f));
}

ParticleEmitter::~ParticleEmitter() = default;

// ---- Life cycle ----------------------------------------------------------------

bool ParticleEmitter::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Creates the group only if it is absent. Should the lookup below still fail, the emitter
    // registers without a group.
    Con::evaluateText("if (!isObject(ClientMissionCleanup))\tnew SimGroup(ClientMissionCleanup);");
    if (auto* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientMissionCleanup")))
        cleanup->addObject(this);
    // The process list takes the emitter once it holds particles.
    enableTicking(false);
    // A placeholder until updateBounds or emitBurst sets a box that fits the particles.
    setObjBox(Box3F(Point3F(-5.0f, -5.0f, -5.0f), Point3F(5.0f, 5.0f, 5.0f)));
    return true;
}

void ParticleEmitter::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

bool ParticleEmitter::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The type is checked before the base class sees the datablock, so a wrong one changes nothing
    // here.
    auto* emitterData = dynamic_cast<ParticleEmitterData*>(data);
    if (!emitterData || !Parent::onNewDataBlock(data, reload))
        return false;
    mEmitterData = emitterData;

    emitterLifetimeMS = emitterData->lifetimeMS;
    // The sum is unsigned because the draw may be a wrapped negative. A lifetime of 1000 with
    // variance 200 ends up between 800 and 1200.
    if (emitterData->lifetimeVarianceMS != 0)
        emitterLifetimeMS = static_cast<std::int32_t>(static_cast<std::uint32_t>(emitterLifetimeMS) +
                                                      emitterVarianceDraw(emitterData->lifetimeVarianceMS));

    if (emitterData->poolSize != 0)
    {
        // Live particles vanish here, since their records belong to the blocks being freed. With a
        // poolSize of 0 the old pool stays, and spawnParticle grows it on demand.
        freeBlocks();
        const std::uint32_t size = std::min(emitterData->poolSize, ParticleEmitterData::MaxPoolSize);
        particleBlocks.emplace_back(new Particle[size]);
        Particle* block = particleBlocks.back().get();
        for (std::uint32_t i = 0; i + 1 < size; ++i)
            block[i].next = &block[i + 1];
        block[size - 1].next = nullptr;
        freeList = block;
        poolCapacity = static_cast<std::int32_t>(size);
    }
    return true;
}

void ParticleEmitter::freeBlocks()
{
    // Both lists point into these blocks, so they and the counts must be reset together with them.
    particleBlocks.clear();
    freeList = nullptr;
    liveList = nullptr;
    liveCount = 0;
    poolCapacity = 0;
}

void ParticleEmitter::killAndDelete()
{
    // Set before the deletion, so that emit calls and advanceTime arriving meanwhile return at
    // once.
    dead = true;
    deleteObject();
}

void ParticleEmitter::processTick(const Move*)
{
    if (deleteOnNextTick)
        killAndDelete();
}

void ParticleEmitter::retireWhenEmpty()
{
    if (dead || !isProperlyAdded() || isRemoved())
        return;
    // With particles still alive the flag is left for advanceTime, which checks it after removing
    // the expired ones.
    retireWhenEmptyFlag = true;
    if (liveCount == 0)
        killAndDelete();
}

void ParticleEmitter::setSizeKeys(const float sizes[ParticleData::KeyCount])
{
    std::copy(sizes, sizes + ParticleData::KeyCount, emitterSizeKeys);
}

void ParticleEmitter::joinSceneWhenLive()
{
    // The scene test keeps a later emission from adding the object twice.
    if (liveCount > 0 && !getSceneManager())
    {
        addToScene();
        enableTicking(true);
    }
}

bool ParticleEmitter::emissionOver() const
{
    // A lifetime of 0 never ends. The comparison is strict, so an emitter with a lifetime of 1000
    // still emits at exactly 1000 ms.
    return emitterLifetimeMS > 0 && elapsedMS > emitterLifetimeMS;
}

// ---- Emission ------------------------------------------------------------------

std::uint32_t ParticleEmitter::emitSpanMS(double milliseconds)
{
    // Negated so that NaN also lands here; the upper bound is tested before the cast for the same
    // reason, as converting an out-of-range double is undefined.
    if (!(milliseconds > 0.0))
        return 0;
    return milliseconds >= double(MaxEmitSpanMS) ? MaxEmitSpanMS : static_cast<std::uint32_t>(milliseconds);
}

void ParticleEmitter::emitAlongPath(const Point3F& start, const Point3F& end, const Point3F& axis,
                                    const Point3F& inheritVelocity, std::uint32_t milliseconds)
{
    if (dead || !mEmitterData || mEmitterData->particleList.empty())
        return;
    if (emissionOver())
        return;

    const Point3F thetaAxis = emitterThetaAxis(axis, 0.9f);
    std::uint32_t current = 0;
    bool particlesAdded = false;
    // Never divides by zero: with a span of 0 ms the function either returns early or skips the
    // loop, and no spawn asks for a position.
    const auto at = [&](std::uint32_t ms)
    { return start + (end - start) * (static_cast<float>(ms) / static_cast<float>(milliseconds)); };

    if (timeToNextParticle > 0)
    {
        // The wait left by the previous call outlasts this span. With 30 ms to go and a span of
        // 16, 14 ms remain and nothing is spawned.
        if (timeToNextParticle > milliseconds)
        {
            timeToNextParticle -= milliseconds;
            emitClock += milliseconds;
            lastEmitPosition = end;
            hasLastEmitPosition = true;
            return;
        }
        current = timeToNextParticle;
        emitClock += current;
        particlesAdded |= spawnParticle(at(current), axis, inheritVelocity, thetaAxis);
        timeToNextParticle = 0;
    }

    while (current < milliseconds)
    {
        std::uint32_t period = static_cast<std::uint32_t>(mEmitterData->ejectionPeriodMS);
        if (mEmitterData->periodVarianceMS != 0)
            period += emitterVarianceDraw(mEmitterData->periodVarianceMS);
        // Registration keeps periods of at least 1 ms, but a datablock the
        // server sends again, or a variance a script sets afterwards, can
        // draw 0, which would spawn without end at one instant.
        if (period == 0)
            period = 1;
        if (current + period > milliseconds)
        {
            // Carries the unfinished period into the next call, which keeps the rate independent
            // of the frame length. A span of 32 with period 10 spawns at 10, 20 and 30 and leaves
            // 8; the clock gains the last 2 ms, so it has advanced by 32 in total.
            timeToNextParticle = current + period - milliseconds;
            emitClock += milliseconds - current;
            break;
        }
        current += period;
        emitClock += period;
        // At the cap the spawn is skipped, but time moves on, so the loop still ends.
        if (!spawnParticle(at(current), axis, inheritVelocity, thetaAxis))
            continue;
        particlesAdded = true;

        // Catch the new particle up with the rest of the step.
        if (!mEmitterData->overrideAdvance && current != milliseconds)
        {
            // spawnParticle pushes at the head, so this is the particle just made.
            Particle* particle = liveList;
            const std::uint32_t rest = milliseconds - current;
            // It would have died within this step, so it goes straight back to the free list.
            if (rest > particle->lifetimeMS)
            {
                liveList = particle->next;
                particle->next = freeList;
                freeList = particle;
                --liveCount;
            }
            else
            {
                integrate(particle, static_cast<float>(rest) / 1000.0f);
                updateParticleKeys(particle);
            }
        }
    }

    if (particlesAdded)
        updateBounds();
    joinSceneWhenLive();
    lastEmitPosition = end;
    hasLastEmitPosition = true;
}

void ParticleEmitter::emitBurst(const Point3F& center, const Point3F& normal, float radius, const Point3F&,
                                std::int32_t count)
{
    if (dead || !mEmitterData || mEmitterData->particleList.empty() || emissionOver())
        return;

    const Point3F axis = emitterNearZero(normal) ? Point3F(0.0f, 0.0f, 1.0f) : normal;
    const Point3F thetaAxis = emitterThetaAxis(axis, 0.98f);
    Point3F sideAxis = mCross(axis, thetaAxis);
    sideAxis.normalize();

    // Spawns past the pool's cap are skipped, so a huge count stops there.
    const auto cap = static_cast<std::int32_t>(ParticleEmitterData::MaxPoolSize);
    // The cap is tested before the random draws, so a full pool uses none up.
    for (std::int32_t i = 0; i < count && liveCount < cap; ++i)
    {
        // Two offsets spread to both sides of the centre and the third goes along the axis. With
        // radius 4, draws of 0.25, 0.75 and 0.5 give 2, -2 and 2.
        const float s1 = (1.0f - 2.0f * globalRandom.nextFloat()) * radius;
        const float s2 = (1.0f - 2.0f * globalRandom.nextFloat()) * radius;
        const float s3 = globalRandom.nextFloat() * radius;
        const Point3F offset = sideAxis * s1 + thetaAxis * s2 + axis * s3;
        Point3F ejection = offset;
        ejection.normalize();
        (void)spawnParticle(center + offset, ejection, Point3F(0.0f, 0.0f, 0.0f), axis);
    }

    const Point3F extent(radius, radius, radius);
    setObjBox(Box3F(center - extent, center + extent));
    joinSceneWhenLive();
    // A burst breaks the path: the next emitFromLastPosition starts at its own point instead of
    // trailing from an older position.
    hasLastEmitPosition = false;
}

void ParticleEmitter::emitFromLastPosition(const Point3F& point, const Point3F& axis,
                                           const Point3F& inheritVelocity, std::uint32_t milliseconds)
{
    if (dead || emissionOver())
        return;
    emitAlongPath(hasLastEmitPosition ? lastEmitPosition : point, point, axis, inheritVelocity, milliseconds);
}

bool ParticleEmitter::spawnParticle(const Point3F& position, const Point3F& axis,
                                    const Point3F& inheritVelocity, const Point3F& thetaAxis)
{
    // Past the cap the quads would no longer fit 16-bit indices.
    if (liveCount >= static_cast<std::int32_t>(ParticleEmitterData::MaxPoolSize))
        return false;
    ++liveCount;
    // Counted before the test, so passing it guarantees a free record. A pool of 8 grows to 24 on
    // the ninth live particle. The second test covers a poolSize that has become smaller than this
    // emitter needs.
    if (liveCount > poolCapacity || static_cast<std::uint32_t>(liveCount) > mEmitterData->poolSize)
    {
        particleBlocks.emplace_back(new Particle[kParticleBlockSize]);
        Particle* block = particleBlocks.back().get();
        poolCapacity += static_cast<std::int32_t>(kParticleBlockSize);
        for (std::uint32_t i = 0; i < kParticleBlockSize; ++i)
        {
            block[i].next = freeList;
            freeList = &block[i];
        }
        // Never shrink the shared buffer below what another emitter draws.
        mEmitterData->buildIndexBuffer(
            std::max(poolCapacity, static_cast<std::int32_t>(mEmitterData->poolSize)));
    }

    Particle* particle = freeList;
    freeList = particle->next;
    particle->next = liveList;
    liveList = particle;

    const ParticleEmitterData& data = *mEmitterData;
    const float theta = data.thetaMin + (data.thetaMax - data.thetaMin) * globalRandom.nextFloat();
    // The clock turns the ejection direction about the axis: 2500 ms at a phiReferenceVel of 90
    // gives 225 degrees before the random part. It is widened to double because a float holds
    // whole milliseconds exactly only up to 16777216.
    const float phi = static_cast<float>(static_cast<double>(emitClock) / 1000.0 * data.phiReferenceVel) +
                      globalRandom.nextFloat() * data.phiVariance;
    const Point3F tilted = emitterRotate(axis, thetaAxis, theta);
    const Point3F ejection = emitterRotate(tilted, axis, phi);
    // Spreads evenly around ejectionVelocity: 2 with variance 1 and a draw of 0.25 gives 1.5.
    const float speed = data.ejectionVelocity + data.velocityVariance * 2.0f * globalRandom.nextFloat() -
                        data.velocityVariance;
    const float offset = data.ejectionOffset + data.ejectionOffsetVariance * globalRandom.nextFloat();

    particle->position = position + ejection * offset;
    particle->velocity = ejection * speed;
    particle->orientation = ejection;
    particle->acceleration = Point3F(0.0f, 0.0f, 0.0f);
    particle->ageMS = 0;
    const auto count = static_cast<std::uint32_t>(data.particleList.size());
    // The callers have ruled out an empty list, which would make this a modulo by zero. The key
    // update must come after, since it reads the particle's data and lifetime.
    data.particleList[globalRandom.nextInt() % count]->prepareParticle(particle, inheritVelocity);
    updateParticleKeys(particle);
    return true;
}

// ---- Simulation ----------------------------------------------------------------

void ParticleEmitter::integrate(Particle* particle, float seconds) const
{
    const ParticleData& data = *particle->data;
    const Point3F a = particle->acceleration - particle->velocity * data.dragCoefficient -
                      globalParticleWind * data.windCoefficient +
                      Point3F(0.0f, 0.0f, -ParticleData::Gravity) * data.gravityCoefficient;
    // Velocity is updated first and the new value moves the particle. At speed 10 with drag 1 and
    // no other force, a 0.1 s step gives speed 9 and a move of 0.9.
    particle->velocity += a * seconds;
    particle->position += particle->velocity * seconds;
}

void ParticleEmitter::updateParticleKeys(Particle* particle) const
{
    if (particle->lifetimeMS == 0)
        particle->lifetimeMS = 1;
    const ParticleData& data = *particle->data;
    // The fraction of life used up selects a pair of neighbouring keys. At age 250 of 1000 with
    // key times 0 and 0.5, the blend is halfway between the first two.
    const float f = static_cast<float>(particle->ageMS) / static_cast<float>(particle->lifetimeMS);
    std::uint32_t i = 1;
    while (i < ParticleData::KeyCount && data.times[i] < f)
        ++i;
    // Past the last key time, colour and size keep their latest values.
    if (i == ParticleData::KeyCount)
        return;
    // Equal keys would divide by zero: the later key wins.
    const float span = data.times[i] - data.times[i - 1];
    const float w = span > 0.0f ? (f - data.times[i - 1]) / span : 1.0f;

    const ColorF* colors = mEmitterData->useEmitterColors ? emitterColorKeys : data.colors;
    const ColorF& c0 = colors[i - 1];
    const ColorF& c1 = colors[i];
    particle->color = ColorF(c0.red * (1.0f - w) + c1.red * w, c0.green * (1.0f - w) + c1.green * w,
                             c0.blue * (1.0f - w) + c1.blue * w, c0.alpha * (1.0f - w) + c1.alpha * w);
    const float* sizes = mEmitterData->useEmitterSizes ? emitterSizeKeys : data.sizes;
    particle->size = static_cast<float>(sizes[i - 1] * (1.0 - static_cast<double>(w)) + sizes[i] * w);
}

void ParticleEmitter::advanceTime(float seconds)
{
    // Written so that a NaN step advances nothing either.
    if (!(seconds >= 0.00001f) || dead)
        return;
    // A long hitch counts as at most 500 ms, which also bounds the cast.
    const auto ms = static_cast<std::uint32_t>(std::min(seconds, 0.5f) * 1000.0f);
    elapsedMS += static_cast<std::int32_t>(ms);
    if (ms == 0)
        return;

    // Walking the links instead of the records lets a particle be unlinked without tracking its
    // predecessor. One whose age equals its lifetime survives this step.
    Particle** link = &liveList;
    while (Particle* particle = *link)
    {
        particle->ageMS += ms;
        if (particle->ageMS > particle->lifetimeMS)
        {
            *link = particle->next;
            particle->next = freeList;
            freeList = particle;
            --liveCount;
        }
        else
            link = &particle->next;
    }

    if (liveCount < 1 && retireWhenEmptyFlag)
    {
        // Deletion is left to processTick, so the object is not destroyed inside its own
        // advanceTime.
        deleteOnNextTick = true;
        return;
    }
    if (liveCount > 0)
    {
        const float t = static_cast<float>(ms) / 1000.0f;
        for (Particle* particle = liveList; particle; particle = particle->next)
        {
            integrate(particle, t);
            updateParticleKeys(particle);
        }
    }
}

void ParticleEmitter::updateBounds()
{
    // An emission whose particles all died at once leaves the box as it was.
    if (!liveList)
        return;
    Point3F low(1e10f, 1e10f, 1e10f);
    Point3F high(-1e10f, -1e10f, -1e10f);
    for (const Particle* particle = liveList; particle; particle = particle->next)
    {
        const float half = particle->size * 0.5f;
        const Point3F& p = particle->position;
        low = Point3F(std::min(low.x, p.x - half), std::min(low.y, p.y), std::min(low.z, p.z - half));
        high = Point3F(std::max(high.x, p.x + half), std::max(high.y, p.y), std::max(high.z, p.z + half));
    }
    setObjBox(Box3F(low, high));
    setTransform(getTransform());

    const Point3F extent = high - low;
    // The scale is at least 1 per axis, so a lone particle with no extent in y does not flatten
    // the matrix.
    boundsTransform.identity();
    boundsTransform.scale(
        Point3F(std::max(extent.x, 1.0f), std::max(extent.y, 1.0f), std::max(extent.z, 1.0f)));
}

// ---- Script interface ------------------------------------------------------------

namespace
{
// Takes effect at the next integration step, since particles do not store the wind.
void particleWindReset()
{
    globalParticleWind = Point3F(0.0f, 0.0f, 0.0f);
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(resetGlobalParticleWind, particleWindReset, "void resetGlobalParticleWind()",
                        "Resets the wind velocity that particles follow to zero.\n");
ENGINE_EXPORT_CREATE(ParticleEmitter);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleEmitter);
