// The emitter's drawing in the level editor: a marker cube coloured by
// whether its sound plays and the listener is in range, and for selected
// emitters the range sphere and a point cloud of the sound cones whose
// alpha follows the distance attenuation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "math/mQuat.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/sound/sfxEmitter.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sfx/sfxSystem.h"

namespace
{
// Draws an emitter in two stages: prepareRender queues a render instance during scene preparation,
// and renderObject does the drawing when the pass runs it. renderSteps turns the console settings
// into spacings and a point budget, and up to three calls of renderConePass then spend that one
// budget, from the inner cone outwards. The variables below are the shared settings: consoleInit
// exposes their storage to scripts and the drawing code reads them directly, so a changed value
// shows the next time an emitter is drawn.
bool gRenderEmitters = false;
float gRenderPointDistance = 5.0f;
float gRenderRadialIncrements = 5.0f;
float gRenderSweepIncrements = 5.0f;
ColorI gColorPlayingInRange(50, 255, 50, 255);
ColorI gColorPlayingOutOfRange(50, 128, 50, 255);
ColorI gColorStoppedInRange(0, 0, 0, 255);
ColorI gColorStoppedOutOfRange(128, 128, 128, 255);
ColorI gColorInnerCone(0, 0, 255, 255);
ColorI gColorOuterCone(255, 0, 255, 255);
ColorI gColorOutsideVolume(255, 0, 0, 255);
ColorI gColorRangeSphere(200, 0, 0, 90);

/// Steps below this (or not numbers) would never end the point loops.
constexpr float kMinStep = 0.01f;
// renderSteps coarsens the spacing until its estimate is strictly below this, which also keeps the
// later conversion to an unsigned count in range.
constexpr float kMaxPoints = 65536.0f;

// Zero, negative, tiny, infinite and NaN steps become kMinStep rather than the default of 5. Such
// a fine step gives a huge estimate, which renderSteps then brings down.
float usableStep(float step)
{
    return std::isfinite(step) && step >= kMinStep ? step : kMinStep;
}

// Source-alpha blending, shared by the cube, the sphere and the points. The default sphere alpha
// of 90 covers about 35% of what lies behind it, and a point of alpha 0 leaves no trace.
GFXStateBlockSpec blendedSpec()
{
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    return spec;
}

QuaternionF rotationAboutZ(float degrees)
{
    QuaternionF q;
    q.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), degrees * std::numbers::pi_v<float> / 180.0f);
    return q;
}
} // namespace

void SFXEmitter::consoleInit()
{
    struct Variable
    {
        // The type is held by address and its id is read only in the registration loop. Storage is
        // untyped, so each row must pair a type with a variable of that very kind: TypeBool with
        // bool, TypeF32 with float, TypeColorI with ColorI.
        const char* name;
        std::int32_t* type;
        void* storage;
        const char* doc;
    };
    const Variable variables[] = {
        {"$SFXEmitter::renderEmitters", &TypeBool, &gRenderEmitters,
         "Whether to render enhanced range feedback in the editor on all emitters regardless of selection "
         "state.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderPointDistance", &TypeF32, &gRenderPointDistance,
         "The distance between individual points in the sound emitter rendering in the editor as the points "
         "move from the emitter's center away to maxDistance.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderRadialIncrements", &TypeF32, &gRenderRadialIncrements,
         "The stepping (in degrees) for the radial sweep along the axis of the XY plane sweep for sound "
         "emitter rendering in the editor.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderSweepIncrements", &TypeF32, &gRenderSweepIncrements,
         "The stepping (in degrees) for the radial sweep on the XY plane for sound emitter rendering in the "
         "editor.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorPlayingInRange", &TypeColorI, &gColorPlayingInRange,
         "The color with which to render a sound emitter's marker cube in the editor when the emitter's "
         "sound "
         "is playing and in range of the listener.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorPlayingOutOfRange", &TypeColorI, &gColorPlayingOutOfRange,
         "The color with which to render a sound emitter's marker cube in the editor when the emitter's "
         "sound "
         "is playing but out of the range of the listener.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorStoppedInRange", &TypeColorI, &gColorStoppedInRange,
         "The color with which to render a sound emitter's marker cube in the editor when the emitter's "
         "sound "
         "is not playing but the emitter is in range of the listener.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorStoppedOutOfRange", &TypeColorI, &gColorStoppedOutOfRange,
         "The color with which to render a sound emitter's marker cube in the editor when the emitter's "
         "sound "
         "is not playing and the emitter is out of range of the listener.\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorInnerCone", &TypeColorI, &gColorInnerCone,
         "The color with which to render dots in the inner sound cone (Editor only).\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorOuterCone", &TypeColorI, &gColorOuterCone,
         "The color with which to render dots in the outer sound cone (Editor only).\n@ingroup SFX\n"},
        {"$SFXEmitter::renderColorOutsideVolume", &TypeColorI, &gColorOutsideVolume,
         "The color with which to render dots outside of the outer sound cone (Editor only).\n@ingroup "
         "SFX\n"},
        {"$SFXEmitter::renderColorRangeSphere", &TypeColorI, &gColorRangeSphere,
         "The color of the range sphere with which to render sound emitters in the editor.\n@ingroup SFX\n"},
    };
    for (const Variable& variable : variables)
        Con::addVariable(variable.name, *variable.type, variable.storage, variable.doc);
}

// Estimates points as rings times tilts times distances and widens all three spacings until the
// estimate fits. With steps of 5 and a range of 100 it starts at 72 * 72 * 20 = 103680, which is
// too many; one round gives 5.5, 5.5 and 7.5, so 66 * 66 * 13.33 = 58080, which is accepted.
SFXEmitter::RenderSteps SFXEmitter::renderSteps(float maxDistance)
{
    RenderSteps steps;
    steps.radial = usableStep(gRenderRadialIncrements);
    steps.sweep = usableStep(gRenderSweepIncrements);
    steps.distance = usableStep(gRenderPointDistance);
    // A range that is zero, negative or not finite counts as zero. The estimate is then 0, the
    // budget is empty and the cone passes draw no points, so an infinite maximum distance cannot
    // keep their loops running.
    const float range = std::isfinite(maxDistance) && maxDistance > 0.0f ? maxDistance : 0.0f;
    auto count = [&]
    { return std::ceil(360.0f / steps.radial) * std::ceil(360.0f / steps.sweep) * (range / steps.distance); };
    steps.points = count();
    // The lambda captures steps by reference, so each call sees the widened values. Distance grows
    // faster than the angles, so the cloud loses shells sooner than it loses its round shape.
    while (steps.points >= kMaxPoints)
    {
        steps.radial *= 1.1f;
        steps.sweep *= 1.1f;
        steps.distance *= 1.5f;
        steps.points = count();
    }
    return steps;
}

void SFXEmitter::prepareRender(SceneRenderState* state)
{
    // Emitters are queued only while a mission is being edited and the state has a render pass to
    // take them.
    if (!gEditingMission || !state || !state->getRenderPass())
        return;
    RenderPassManager* pass = state->getRenderPass();
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    // The delegate is bound to this emitter, so the emitter has to exist until the pass has run
    // it.
    inst->renderDelegate = RenderDelegate::fromMethod<&SFXEmitter::renderObject>(this);
    pass->addInst(inst);
}

// Finds the emitter whose source tells whether sound is playing. A client object is its own
// answer; a server object looks up its ghost index on the server's end of the connection, then
// fetches that ghost from the client's end. The result is null without a connection, a remote end
// or a ghost, or if the ghost is of another class.
SFXEmitter* SFXEmitter::soundStateEmitter()
{
    if (isClientObject())
        return this;
    GameConnection* client = GameConnection::getConnectionToServer();
    NetConnection* server = client ? client->getRemoteConnection() : nullptr;
    const std::int32_t index = server ? server->getGhostIndexOf(this) : -1;
    // An index of 0 or more implies that client was not null, so it can be used here without
    // another test.
    return index < 0 ? nullptr : dynamic_cast<SFXEmitter*>(client->localGhostAt(index));
}

void SFXEmitter::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // Passes that impose their own material are skipped, as the marker's meaning lies in its
    // colours.
    if (overrideMat || !device)
        return;

    bool playing = false;
    if (SFXEmitter* shown = soundStateEmitter())
        if (SFXSource* source = shown->getSource())
        {
            // Updated before the status is read, so the colour does not rest on an older state.
            // With no ghost or no source, playing stays false and the cube takes a stopped colour.
            source->update();
            playing = source->getStatus() == SFXStatusPlaying;
        }
    const SFXSystem* system = SFXSystem::getSingleton();
    bool inRange = false;
    // Range has a meaning only for 3D sound with a listener. Otherwise inRange stays false, so a
    // playing 2D emitter shows the out-of-range playing colour.
    if (mDescription.mIs3D && system && !system->getListeners().empty())
    {
        const Point3F offset = system->getListenerTransform().getPosition() - getPosition();
        inRange = std::sqrt(offset.lenSquared()) <= mDescription.mMaxDistance;
    }

    GFXDrawHelper* draw = device->getDrawHelper();
    const Box3F& box = getWorldBox();
    const ColorI& cubeColor = playing ? (inRange ? gColorPlayingInRange : gColorPlayingOutOfRange)
                                      : (inRange ? gColorStoppedInRange : gColorStoppedOutOfRange);
    // Drawn before the world matrix is pushed, hence the centre of the world box rather than a
    // local origin.
    draw->drawCube(blendedSpec(), Point3F(0.5f, 0.5f, 0.5f), (box.minExtents + box.maxExtents) * 0.5f,
                   cubeColor);

    SFXTrack* track = mTrack.getPointer();
    // The track's own description decides when there is one; the emitter's description is the
    // fallback.
    const bool is3D = track && track->getDescription() ? track->getDescription()->mIs3D : mDescription.mIs3D;
    if (!(gRenderEmitters || isSelected()) || !is3D)
        return;

    // Acquired at the first detailed drawing and kept for later ones.
    if (!mRenderStateBlock)
        mRenderStateBlock = device->acquireStateBlock(blendedSpec());
    // From here to the matching pop, coordinates are local to the emitter, so the cones turn with
    // it. The early returns all lie above this push; one added below it would have to pop first.
    device->pushWorldMatrix();
    device->multiplyWorldMatrix(getRenderTransform());
    if (gColorRangeSphere.alpha != 0)
        draw->drawSphere(blendedSpec(), mDescription.mMaxDistance, Point3F(0.0f, 0.0f, 0.0f),
                         gColorRangeSphere);

    const RenderSteps steps = renderSteps(mDescription.mMaxDistance);
    // One budget serves all the passes: it is the vertex count announced to begin, and each vertex
    // takes one off it. Once it reaches zero, the remaining passes add nothing.
    auto room = static_cast<std::uint32_t>(steps.points);
    device->setStateBlock(mRenderStateBlock);
    ImmediatePrim::begin(GFXPointList, room);
    const SFXDescription& d = mDescription;
    // Full volume across the whole inner cone, so alpha varies only with distance.
    renderConePass(steps, static_cast<float>(d.mConeInsideAngle), 0.0f, d.mVolume, d.mVolume, gColorInnerCone,
                   room);
    // With no volume outside the cone there is nothing audible to show there, so both outer passes
    // are left out.
    if (d.mConeOutsideVolume > 0.0f)
    {
        const float outsideVolume = d.mVolume * d.mConeOutsideVolume;
        // Fades from the outside volume at the outer edge to full volume at the inner one. With a
        // volume of 1 and an outside volume of 0.5, points halfway between the edges use 0.75.
        renderConePass(steps, static_cast<float>(d.mConeOutsideAngle), static_cast<float>(d.mConeInsideAngle),
                       outsideVolume, d.mVolume, gColorOuterCone, room);
        renderConePass(steps, 360.0f, static_cast<float>(d.mConeOutsideAngle), outsideVolume, outsideVolume,
                       gColorOutsideVolume, room);
    }
    ImmediatePrim::end();
    device->popWorldMatrix();
}

// Sweeps a direction from startAngle to stopAngle. The angles are full cone openings, so half of
// each is the tilt away from the local Y axis. At each tilt a point is placed at every distance
// step and spun about Y into a ring.
void SFXEmitter::renderConePass(const RenderSteps& steps, float startAngle, float stopAngle,
                                float startVolume, float stopVolume, const ColorI& color, std::uint32_t& room)
{
    // An empty cone section has no points, and its zero span would be a divisor in tStep.
    if (startAngle == stopAngle)
        return;
    const QuaternionF q1 = rotationAboutZ(startAngle / 2.0f);
    const QuaternionF q2 = rotationAboutZ(stopAngle / 2.0f);
    QuaternionF ry;
    ry.setFromAxisAngle(Point3F(0.0f, 1.0f, 0.0f), steps.radial * std::numbers::pi_v<float> / 180.0f);
    // The sweep step as a fraction of the tilt span: from 90 to 0 degrees the span is 45, so a
    // step of 5 gives 0.111, about nine tilts.
    const float tStep = steps.sweep / std::fabs(startAngle / 2.0f - stopAngle / 2.0f);

    const SFXSystem* system = SFXSystem::getSingleton();
    // Without a sound system the preview falls back to linear attenuation with a rolloff of 1.
    const SFXDistanceModel model = system ? system->getDistanceModel() : SFXDistanceModelLinear;
    const float rolloff = system ? system->getRolloffFactor() : 1.0f;
    const float reference = mDescription.mMinDistance;
    const float maxDistance = mDescription.mMaxDistance;
    auto attenuation = [&](float distance)
    {
        // Nested min and max also give a defined result, maxDistance, when the reference distance
        // exceeds it; std::clamp would not allow that.
        const float c = std::min(std::max(distance, reference), maxDistance);
        // Falls from 1 at the reference distance to 0 at the maximum: with 20 and 100, a distance
        // of 60 gives 1 - 40 / 80 = 0.5. An empty or reversed interval gives 1 instead of a bad
        // division.
        if (model == SFXDistanceModelLinear)
            return maxDistance > reference ? 1.0f - (c - reference) / (maxDistance - reference) : 1.0f;
        if (model == SFXDistanceModelLogarithmic)
        {
            // With a reference of 20 and a rolloff of 1, a distance of 60 gives 20 / (20 + 40),
            // about 0.33.
            const float denominator = reference + rolloff * (c - reference);
            return denominator != 0.0f ? reference / denominator : 1.0f;
        }
        return 1.0f;
    };

    // The stop angle itself is left out, as the next pass inwards starts there; a shared edge is
    // not drawn twice.
    for (float t = 0.0f; t < 1.0f && room > 0; t += tStep)
    {
        QuaternionF q;
        q.interpolate(q1, q2, t);
        const float volume = (1.0f - t) * startVolume + t * stopVolume;
        for (float distance = steps.distance; distance <= maxDistance && room > 0; distance += steps.distance)
        {
            ColorI pointColor = color;
            // Clamped before the cast, because converting a float outside the byte's range is
            // undefined. Attenuation 0.5, volume 0.5 and colour alpha 255 give 63.75, stored as
            // 63.
            pointColor.alpha =
                volume == 0.0f ? 0
                               : static_cast<std::uint8_t>(std::clamp(
                                     std::trunc(attenuation(distance) * volume * color.alpha), 0.0f, 255.0f));
            Point3F point;
            q.mulP(Point3F(0.0f, distance, 0.0f), point);
            ImmediatePrim::color(pointColor);
            // Each vertex is the previous one turned by the radial step, so a ring needs just one
            // prepared rotation. A step of 5 degrees makes 72 vertices.
            for (float angle = 0.0f; angle < 360.0f && room > 0; angle += steps.radial)
            {
                ImmediatePrim::vertex3fv(point);
                --room;
                Point3F turned;
                ry.mulP(point, turned);
                point = turned;
            }
        }
    }
}
