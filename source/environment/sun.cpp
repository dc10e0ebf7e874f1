// The level's sun: its fields, its light, the frame's submission, the
// following of the time of day, the angle animation, the corona and flare,
// and the network update.
#include "environment/sun.h"

#include <algorithm>
#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "environment/timeOfDay.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/immediatePrim.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "math/mathUtils.h"
#include "qnr/gamebase/dataBlockId.h"
#include "renderInstance/renderBinManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"

namespace
{
// Turns azimuth, elevation and the lighting fields into one directional light, and draws a corona
// and a lens flare on the side that light comes from. Scripts, TimeOfDay, the timed animation and
// network updates change the members first; applyToLight then copies them into mLight, which stays
// as it was until that call. Marking LightMask makes packUpdate write the whole group, and
// unpackUpdate must read it in the same order. For each view, prepareRender works out the corona's
// place and size, which drawCorona and the flare then use.
constexpr const char* kSunDoc = "@brief A global light affecting your entire scene and optionally renders a "
                                "corona effect.\n\nSun is both the directional and ambient light for your "
                                "entire scene.\n\n@ingroup Atmosphere";
constexpr float kPi = 3.1415927f;

std::int32_t gTypeSunRefId = -1;
SimObjectRefConsoleBaseType<Sun> gTypeSunRef(&gTypeSunRefId, "TypeSunRef");

ColorF clampedColour(const ColorF& colour)
{
    return ColorF(std::clamp(colour.red, 0.0f, 1.0f), std::clamp(colour.green, 0.0f, 1.0f),
                  std::clamp(colour.blue, 0.0f, 1.0f), std::clamp(colour.alpha, 0.0f, 1.0f));
}

/// An angle past a full turn comes back by one turn.
float wrappedOnce(float degrees)
{
    // 370 becomes 10 and 360 stays 360, while 725 becomes 365, because one turn at most is taken
    // off. Negative angles pass through unchanged.
    return degrees > 360.0f ? degrees - 360.0f : degrees;
}
} // namespace

ConcreteClassRep<Sun> Sun::sClassRep("Sun", "TypeSun", &SceneObject::sClassRep, "", kSunDoc,
                                     AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Sun::staticGetType()
{
    // Built on the first call rather than at program start, so the parent's type is fetched at
    // that moment and the order in which static objects are set up does not matter.
    static EngineAPI::Lasting<EngineClassTypeInfo<Sun, _Private::_ConcreteClassBase<Sun>>> sType(
        "Sun", &EngineExportScope::root(), kSunDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Sun::getType() const
{
    return staticGetType();
}

// ---- Life --------------------------------------------------------------------------

Sun::Sun() : mLight(LightManager::newLightInfo()), mMatrixSet(std::make_unique<LazyMatrixSet>())
{
    // ScopeAlways keeps the sun in scope for every client wherever the camera stands, as a light
    // for the whole level needs.
    mNetFlags |= Ghostable | ScopeAlways;
    // This replaces the type mask of the base class instead of adding to it, so a bit wanted from
    // there has to be listed here.
    setTypeMask(StaticObjectType | EnvironmentObjectType | LightObjectType);
    // A Vector light has a direction and no position that matters, which is why applyToLight sets
    // nothing but a rotation in its transform.
    mLight->setType(LightInfo::Vector);
}

Sun::~Sun()
{
    // The flare state may still hold the mLight pointer that prepareRender stored in it, so it is
    // cleared before the light is deleted.
    mFlareState.reset();
    // The sun owns mLight through a plain pointer, from the constructor to this line. Whoever got
    // it from getLightInfo or submitLights must not use it after this.
    delete mLight;
}

// The fields are bound straight to the members with no setter between, so writing one leaves the
// light as it was. inspectPostApply or the script method apply has to follow for the new value to
// reach the light and the clients.
void Sun::initPersistFields()
{
    beginFieldGroup("Orbit");
    addTypedField("azimuth", TypeF32, fieldOffset(&Sun::mAzimuth),
                  "The horizontal angle of the sun measured clockwise from the positive Y world axis.");
    addTypedField("elevation", TypeF32, fieldOffset(&Sun::mElevation),
                  "The elevation angle of the sun above or below the horizon.");
    endFieldGroup("Orbit");

    beginFieldGroup("Lighting");
    addTypedField("color", TypeColorF, fieldOffset(&Sun::mColor),
                  "Color shading applied to surfaces in direct contact with light source.");
    addTypedField("ambient", TypeColorF, fieldOffset(&Sun::mAmbient),
                  "Color shading applied to surfaces not in direct contact with light source, such as in the "
                  "shadows or interiors.");
    addTypedField("brightness", TypeF32, fieldOffset(&Sun::mBrightness),
                  "Adjust the Sun's global contrast/intensity");
    addTypedField("castShadows", TypeBool, fieldOffset(&Sun::mCastShadows),
                  "Enables/disables shadows cast by objects due to Sun light");
    addTypedField("castStaticTypeShadows", TypeBool, fieldOffset(&Sun::mCastStaticTypeShadows),
                  "Enables/disabled shadow casts for all objects except PlayerObjectType by this light.");
    addTypedField("castDynamicTypeShadows", TypeBool, fieldOffset(&Sun::mCastDynamicTypeShadows),
                  "Enables/disabled shadow casts for PlayerObjectType by this light.");
    addTypedField("staticRefreshFreq", TypeS32, fieldOffset(&Sun::mStaticRefreshFreq),
                  "static shadow refresh rate (milliseconds)");
    addTypedField("dynamicRefreshFreq", TypeS32, fieldOffset(&Sun::mDynamicRefreshFreq),
                  "dynamic shadow refresh rate (milliseconds)");
    endFieldGroup("Lighting");

    beginFieldGroup("Corona");
    addTypedField("coronaEnabled", TypeBool, fieldOffset(&Sun::mCoronaEnabled),
                  "Enable or disable rendering of the corona sprite.");
    addTypedField("coronaMaterial", TypeMaterialName, fieldOffset(&Sun::mCoronaMaterialName),
                  "Texture for the corona sprite.");
    addTypedField("coronaScale", TypeF32, fieldOffset(&Sun::mCoronaScale),
                  "Controls size the corona sprite renders, specified as a fractional amount of the screen "
                  "height.");
    addTypedField("coronaTint", TypeColorF, fieldOffset(&Sun::mCoronaTint),
                  "Modulates the corona sprite color ( if coronaUseLightColor is false ).");
    addTypedField("coronaUseLightColor", TypeBool, fieldOffset(&Sun::mCoronaUseLightColor),
                  "Modulate the corona sprite color by the color of the light ( overrides coronaTint ).");
    endFieldGroup("Corona");

    beginFieldGroup("Misc");
    addTypedField("flareType", ConcreteClassRep<LightFlareData>::getTypeId(), fieldOffset(&Sun::mFlareData),
                  "Datablock for the flare produced by the Sun");
    addTypedField("flareScale", TypeF32, fieldOffset(&Sun::mFlareScale),
                  "Changes the size and intensity of the flare.");
    endFieldGroup("Misc");

    LightManager::addAllLightFields();
    Parent::initPersistFields();
}

bool Sun::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The signal is static and holds a delegate to this object, so onRemove has to take it out
    // again. It is subscribed after the parent has accepted the object; a failed add leaves
    // nothing behind.
    TimeOfDay::sunMovedSignal.subscribe(Delegate<void(TimeOfDay*, float)>::fromMethod<&Sun::onSunMoved>(this),
                                        0.5f);
    // The bounds come first because the world box is worked out from them. Global bounds keep the
    // sun from being culled by its position.
    setGlobalBounds();
    updateWorldBox();
    setRenderTransform(getTransform());
    if (!getSceneManager())
        addToScene();
    // The server copy draws nothing, so it makes no material. On a client the material name has
    // usually come with an update read before the add.
    if (isClientObject())
        createCoronaMaterial();
    // Covers the values that arrived before the add: unpackUpdate stores them but leaves the light
    // alone until the object is properly added.
    applyToLight();
    enableTicking(true);
    return true;
}

void Sun::onRemove()
{
    // A delegate built from the same method and object compares equal to the one subscribed in
    // onAdd. Left in the signal, it would call into a deleted sun at the next move.
    TimeOfDay::sunMovedSignal.removeDelegate(
        Delegate<void(TimeOfDay*, float)>::fromMethod<&Sun::onSunMoved>(this));
    removeFromScene();
    Parent::onRemove();
}

// applyToLight also clamps the two colours in the members, so the update sent for LightMask
// carries the clamped values.
void Sun::inspectPostApply()
{
    applyToLight();
    markDirtyBits(LightMask);
}

void Sun::applyToLight()
{
    // The limits apply to the local copies, not to the members: an azimuth of 400 lights the scene
    // as 359 does, yet 400 stays in the field and is what packUpdate sends.
    const float azimuth = std::clamp(mAzimuth, 0.0f, 359.0f) * kPi / 180.0f;
    const float elevation = std::clamp(mElevation, -360.0f, 360.0f) * kPi / 180.0f;
    VectorF towardsSun;
    MathUtils::vectorFromYawPitch(towardsSun, azimuth, elevation);
    towardsSun.normalizeSafe();
    // The angles say where the sun stands, while a light's direction is the way its rays travel. A
    // sun overhead thus gives a direction pointing down.
    VectorF direction = -towardsSun;
    direction.normalizeSafe();
    MatrixF transform(true);
    direction.toMatrixAsForward(transform);
    mLight->setTransform(transform);

    mLight->setBrightness(mBrightness);
    // The clamped colours are written back to the members, so a red of 1.5 becomes 1 for the
    // corona's colour and for the network too.
    mColor = clampedColour(mColor);
    mAmbient = clampedColour(mAmbient);
    mLight->setColor(mColor);
    mLight->setAmbient(mAmbient);
    // With colour and ambient equal, lit and shadowed surfaces would get the same shading, so
    // shadows are switched off. The comparison has to follow the clamping: 1.5 and 1 count as
    // equal here.
    mLight->setCastShadows(mCastShadows && !(mColor == mAmbient));
    // The mask names the kinds that cast no shadow, so a bit is set when its field is false. Both
    // fields true give 0, static alone off gives 256, and both off give 768.
    mLight->setShadowFreeTypes((mCastStaticTypeShadows ? 0u : 256u) | (mCastDynamicTypeShadows ? 0u : 512u));
    mLight->setStaticRefreshInterval(mStaticRefreshFreq);
    mLight->setDynamicRefreshInterval(mDynamicRefreshFreq);
}

void Sun::onSunMoved(TimeOfDay* timeOfDay, float)
{
    // The time of day keeps radians and the sun's fields keep degrees. The signal comes from each
    // updateSunAngles on a client copy of TimeOfDay, even with the day paused, so it overwrites
    // angles set by a script or by animate.
    mElevation = timeOfDay->getElevation() * 180.0f / kPi;
    applyToLight();
    markDirtyBits(LightMask);
    mAzimuth = timeOfDay->getAzimuth() * 180.0f / kPi;
    applyToLight();
    markDirtyBits(LightMask);
}

void Sun::createCoronaMaterial()
{
    // The old instance goes first, so an empty name or an absent manager leaves no corona instead
    // of the previous one. prepareRender and drawCorona both check for that.
    mCoronaMatInst.reset();
    MaterialManager* manager = MaterialManager::get();
    if (mCoronaMaterialName.isEmpty() || !manager)
        return;
    // The vertex format must match the position, colour and texture buffer that drawCorona fills.
    mCoronaMatInst.reset(manager->instantiateMaterial(mCoronaMaterialName, manager->getDefaultFeatures(),
                                                      GFXVertexLayout::getPosColorTexVertexFormat()));
}

// ---- Frames ------------------------------------------------------------------------

void Sun::submitLights(LightManager* manager, bool)
{
    if (manager)
        manager->setSpecialLight(LightManager::slSunLightType, mLight);
}

void Sun::prepareRender(SceneRenderState* state)
{
    // Other passes, such as shadow passes, return before the corona's position and radius are
    // touched.
    if (!state || !(state->isDiffusePass() || state->isReflectPass()))
        return;
    const ViewFrustum& frustum = state->getCameraFrustum();
    const Point3F forward = mLight->getDirection();
    const Point3F camera = frustum.getPosition();
    // The rays run along forward, so the sun lies the other way. At nine tenths of the far
    // distance it stays inside the far plane: with a far distance of 1000 the corona sits 900
    // units from the camera and moves with it.
    mCoronaWorldPos = camera - forward * (frustum.getFarDist() * 0.9f);
    GFXDevice* device = GFXDevice::get();
    // The scale turns a size in pixels at a given distance into world units. For a distance of
    // 900, a viewport 1000 high, coronaScale 0.5 and a scale of 1000, the radius is 900 * 250 /
    // 1000 = 225. A scale of zero gives radius 0 instead of a division by zero.
    const float screenScale = state->getWorldToScreenScale().y;
    const float viewportHeight = device ? float(device->getViewport().extent.y) : 0.0f;
    // coronaScale is the corona's diameter as a share of the screen height.
    mCoronaWorldRadius = screenScale > 0.0f ? (mCoronaWorldPos - camera).length() *
                                                  (viewportHeight * mCoronaScale * 0.5f) / screenScale
                                            : 0.0f;

    RenderPassManager* pass = state->getRenderPass();
    if (mCoronaEnabled && mCoronaMatInst && pass && device)
    {
        mMatrixSet->setSceneMatrices(device->getWorldMatrix(), device->getProjectionMatrix());
        mMatrixSet->restoreSceneMatrices();
        // The device's world matrix here is the camera's view, which the set
        // already holds; the corona's corners are in world space, so its own
        // world is the identity (the view again would place it twice).
        mMatrixSet->setObjectToWorld(MatrixF(true));
        DelegateRenderInst* inst = pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Sky);
        inst->primaryKey = 5;
        inst->secondaryKey = 0;
        inst->objectIndex = -1;
        // The drawing happens later, when the render pass runs its instances. drawCorona reads the
        // position, radius and matrices from this object, so they must still be those of this view
        // by then.
        inst->renderDelegate = RenderDelegate::fromMethod<&Sun::drawCorona>(this);
        pass->addInst(inst);
    }
    if (mFlareData)
    {
        // The flare uses the position and radius worked out above even when the corona is disabled
        // or has no material, which is why they are computed before that check.
        mFlareState.scale = mFlareScale;
        mFlareState.fullBrightness = mBrightness;
        mFlareState.lightInfo = mLight;
        mFlareState.worldRadius = mCoronaWorldRadius;
        MatrixF at(true);
        at.setPosition(mCoronaWorldPos);
        mFlareState.lightMat = at;
        mFlareData->prepareRender(state, &mFlareState);
    }
}

void Sun::drawCorona(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // With an override material the pass wants something other than the sprite's own look, so
    // nothing is drawn.
    if (overrideMat || !device || !state || !mCoronaMatInst)
        return;
    mMatrixSet->restoreSceneMatrices();
    // A reflection can use a projection altered for clipping, and the corona takes the one without
    // it. The swap comes after the restore, which would otherwise undo it.
    if (state->isReflectPass() && state->getSceneManager())
        mMatrixSet->setSceneCameraToScreen(state->getSceneManager()->getNonClipProjection());

    const float r = mCoronaWorldRadius;
    // Columns 0 and 2 of the camera's transform are its right and up axes in world space. Building
    // the square from them keeps it facing the camera at any angle.
    const MatrixF& camera = state->getCameraFrustum().getTransform();
    Point3F right, up;
    camera.getColumn(0, right);
    camera.getColumn(2, up);
    struct CoronaCorner
    {
        float x, z, u, v;
    };
    // The corners run round the square, as the triangle fan needs: it draws 0, 1, 2 and then 0, 2,
    // 3. Another order would fold the square over itself.
    static constexpr CoronaCorner kCorners[4] = {{-1.0f, -1.0f, 0.0f, 0.0f},
                                                 {-1.0f, 1.0f, 0.0f, 1.0f},
                                                 {1.0f, 1.0f, 1.0f, 1.0f},
                                                 {1.0f, -1.0f, 1.0f, 0.0f}};
    const ColorF& colour = mCoronaUseLightColor ? mColor : mCoronaTint;
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The clamp matters for
    // coronaTint, which applyToLight does not limit; a channel of 2 ends at 255 instead of
    // overflowing the byte.
    const auto byteOf = [](float channel)
    { return static_cast<std::uint8_t>(std::clamp(channel * 255.0f + 0.5f, 0.0f, 255.0f)); };
    const std::uint8_t rgba[4] = {byteOf(colour.red), byteOf(colour.green), byteOf(colour.blue),
                                  byteOf(colour.alpha)};

    GFXVertexBufferRef vertices;
    vertices.allocPosColorTexVertexBuffer(device, 4, VolatileBuffer);
    // Either the allocation or the lock can yield nothing, and both cases skip the corona for this
    // draw.
    auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, 4)) : nullptr;
    if (!out)
        return;
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Corners lie r away from the centre along each axis, so a side is 2r long, matching
        // coronaScale as a diameter. With r = 225 the square is 450 units wide.
        const Point3F at = mCoronaWorldPos + right * (kCorners[i].x * r) + up * (kCorners[i].z * r);
        out[i].x = at.x;
        out[i].y = at.y;
        out[i].z = at.z;
        for (std::size_t c = 0; c < 4; ++c)
            out[i].color[c] = rgba[c];
        out[i].u = kCorners[i].u;
        out[i].v = kCorners[i].v;
    }
    vertices->unlock();

    // The scene data keeps a pointer to the matrix, so the matrix has to outlive every pass of the
    // loop below. It is the identity because the corners are already in world space.
    static const MatrixF sCoronaIdentity(true);
    MaterialSceneData sceneData;
    sceneData.objectToWorld = &sCoronaIdentity;
    sceneData.visibility = 1.0f;
    sceneData.wireframe = GFXDevice::smWireframe;
    // nextPass sets up one pass of the material and returns false after the last, so transforms,
    // scene values and buffers are applied again for each pass.
    while (mCoronaMatInst->nextPass(state, sceneData))
    {
        mCoronaMatInst->applyTransforms(*mMatrixSet, state);
        mCoronaMatInst->applySceneInfo(state, sceneData);
        mCoronaMatInst->applyBuffers(&vertices, nullptr);
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }
}

// Stores the values and nothing more; the angles first change at the next advanceTime. A call
// during a running animation replaces it and starts the clock again from zero.
void Sun::animate(float duration, float startAzimuth, float endAzimuth, float startElevation,
                  float endElevation)
{
    mAnimDuration = duration;
    mStartAzimuth = startAzimuth;
    mEndAzimuth = endAzimuth;
    mStartElevation = startElevation;
    mEndElevation = endElevation;
    mAnimElapsed = 0.0f;
    mAnimating = true;
}

void Sun::advanceTime(float timeDelta)
{
    if (!mAnimating)
        return;
    // Testing before the division below means a duration of zero or less ends the animation here
    // with the angles untouched, and is never divided by.
    if (mAnimElapsed >= mAnimDuration)
    {
        mAnimating = false;
        mAnimElapsed = 0.0f;
        return;
    }
    mAnimElapsed += timeDelta;
    const float t = mAnimElapsed / mAnimDuration;
    // Each step blends from the stored start and end, not from the current angle, so wrapping the
    // result does not disturb later steps. From 350 to 380, halfway gives 365, stored as 5: the
    // sun crosses north instead of turning back.
    mAzimuth = wrappedOnce((1.0f - t) * mStartAzimuth + t * mEndAzimuth);
    applyToLight();
    markDirtyBits(LightMask);
    mElevation = wrappedOnce((1.0f - t) * mStartElevation + t * mEndElevation);
    applyToLight();
    markDirtyBits(LightMask);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t Sun::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // One flag covers the whole group. A change to any single field resends them all, and without
    // the flag the reader stops after one bit.
    if (stream->writeFlag((mask & LightMask) != 0))
    {
        stream->write(mAzimuth);
        stream->write(mElevation);
        stream->writeColorF(mColor);
        stream->writeColorF(mAmbient);
        stream->write(mBrightness);
        stream->writeFlag(mCastShadows);
        stream->writeFlag(mCastStaticTypeShadows);
        stream->writeFlag(mCastDynamicTypeShadows);
        stream->write(mStaticRefreshFreq);
        stream->write(mDynamicRefreshFreq);
        stream->write(mFlareScale);
        writeDataBlockId(stream, mFlareData);
        stream->writeFlag(mCoronaEnabled);
        stream->writeString(mCoronaMaterialName);
        stream->write(mCoronaScale);
        stream->writeColorF(mCoronaTint);
        stream->writeFlag(mCoronaUseLightColor);
        // The light's extension data closes the group; unpackUpdate reads it in the same place,
        // after the corona fields.
        mLight->packExtensions(stream);
    }
    return left;
}

void Sun::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    // Values go into locals first and reach the members after the last check, so a stream that
    // ends early does not leave the fields half old and half new.
    float azimuth = 0.0f, elevation = 0.0f, brightness = 0.0f;
    ColorF colour = mColor;
    ColorF ambient = mAmbient;
    std::int32_t staticFreq = 0, dynamicFreq = 0;
    if (!stream->read(&azimuth) || !stream->read(&elevation) || !stream->readColorF(&colour) ||
        !stream->readColorF(&ambient) || !stream->read(&brightness))
        return;
    // readFlag returns a plain bool with no sign of failure, so a stream that ran out here is
    // caught by the next checked read or by hasError below.
    const bool castShadows = stream->readFlag();
    const bool staticTypes = stream->readFlag();
    const bool dynamicTypes = stream->readFlag();
    float flareScale = 0.0f, coronaScale = 0.0f;
    if (!stream->read(&staticFreq) || !stream->read(&dynamicFreq) || !stream->read(&flareScale))
        return;
    // A flare id that names no flare leaves none; the rest is still read.
    std::int32_t flareId = 0;
    if (!readDataBlockId(stream, flareId))
        return;
    LightFlareData* flare = nullptr;
    // An id of 0 means the sun has no flare and is no error. Another id must belong to a
    // LightFlareData; the cast also gives null for an object of some other class.
    if (flareId != 0)
    {
        flare = dynamic_cast<LightFlareData*>(Sim::lookupObjectById(static_cast<SimObjectId>(flareId)));
        if (!flare)
            NetConnection::setLastErrorText("%s", "Sun::unpackUpdate() - invalid LightFlareData!");
    }
    const bool coronaEnabled = stream->readFlag();
    String coronaMaterial;
    ColorF coronaTint = mCoronaTint;
    if (!stream->readString(coronaMaterial) || !stream->read(&coronaScale) ||
        !stream->readColorF(&coronaTint))
        return;
    const bool coronaUseLightColor = stream->readFlag();
    mLight->unpackExtensions(stream);
    if (stream->hasError())
        return;
    mFlareScale = flareScale;
    mFlareData = flare;
    mCoronaEnabled = coronaEnabled;
    mCoronaMaterialName = coronaMaterial;
    mCoronaScale = coronaScale;
    mCoronaTint = coronaTint;
    mCoronaUseLightColor = coronaUseLightColor;
    mAzimuth = azimuth;
    mElevation = elevation;
    mColor = colour;
    mAmbient = ambient;
    mBrightness = brightness;
    mCastShadows = castShadows;
    mCastStaticTypeShadows = staticTypes;
    mCastDynamicTypeShadows = dynamicTypes;
    mStaticRefreshFreq = staticFreq;
    mDynamicRefreshFreq = dynamicFreq;
    // The first update can arrive before the object is added. The values then just wait in the
    // members, and onAdd makes the material and fills the light.
    if (isProperlyAdded())
    {
        if (isClientObject())
            createCoronaMaterial();
        applyToLight();
    }
}

// ---- Script methods ----------------------------------------------------------------

ConsoleMethod(Sun, apply, void, 0, 0, "()")
{
    // Meant to follow a script's field writes, which change the members alone. One call after
    // several writes is enough, since the whole group is applied and sent together.
    auto* sun = static_cast<Sun*>(object);
    sun->applyToLight();
    sun->markDirtyBits(Sun::LightMask);
}

ConsoleMethod(
    Sun, animate, void, 7, 7,
    "animate( F32 duration, F32 startAzimuth, F32 endAzimuth, F32 startElevation, F32 endElevation )")
{
    // The first two arguments are the method's name and the object, so the five values start at
    // index 2 and the count is fixed at 7.
    static_cast<Sun*>(object)->animate(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat(),
                                       argv[5].getFloat(), argv[6].getFloat());
}

ENGINE_EXPORT_CREATE(Sun);
ENGINE_EXPORT_STATIC_GET_TYPE(Sun);
