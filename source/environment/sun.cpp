// The level's sun: its fields, its light, the frame's submission, the
// angle animation and the network update.
#include "environment/sun.h"

#include <algorithm>
#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"
#include "math/mathUtils.h"

namespace
{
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
    return degrees > 360.0f ? degrees - 360.0f : degrees;
}
} // namespace

ConcreteClassRep<Sun> Sun::sClassRep("Sun", "TypeSun", &SceneObject::sClassRep, "", kSunDoc,
                                     AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Sun::staticGetType()
{
    static EngineClassTypeInfo<Sun, _Private::_ConcreteClassBase<Sun>> sType(
        "Sun", &EngineExportScope::root(), kSunDoc, SceneObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* Sun::getType() const
{
    return staticGetType();
}

// ---- Life --------------------------------------------------------------------------

Sun::Sun() : mLight(LightManager::newLightInfo())
{
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(StaticObjectType | EnvironmentObjectType | LightObjectType);
    mLight->setType(LightInfo::Vector);
}

Sun::~Sun()
{
    delete mLight;
}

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
    addTypedField("brightness", TypeF32, fieldOffset(&Sun::mBrightness), "Adjust the Sun's global contrast/intensity");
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

    LightManager::addAllLightFields();
    Parent::initPersistFields();
}

bool Sun::onAdd()
{
    if (!Parent::onAdd())
        return false;
    setGlobalBounds();
    updateWorldBox();
    setRenderTransform(getTransform());
    addToScene();
    applyToLight();
    return true;
}

void Sun::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

void Sun::inspectPostApply()
{
    applyToLight();
    markDirtyBits(LightMask);
}

void Sun::applyToLight()
{
    const float azimuth = std::clamp(mAzimuth, 0.0f, 359.0f) * kPi / 180.0f;
    const float elevation = std::clamp(mElevation, -360.0f, 360.0f) * kPi / 180.0f;
    VectorF towardsSun;
    MathUtils::vectorFromYawPitch(towardsSun, azimuth, elevation);
    towardsSun.normalizeSafe();
    VectorF direction = -towardsSun;
    direction.normalizeSafe();
    MatrixF transform(true);
    direction.toMatrixAsForward(transform);
    mLight->setTransform(transform);

    mLight->setBrightness(mBrightness);
    mColor = clampedColour(mColor);
    mAmbient = clampedColour(mAmbient);
    mLight->setColor(mColor);
    mLight->setAmbient(mAmbient);
    mLight->setCastShadows(mCastShadows && !(mColor == mAmbient));
    mLight->setShadowFreeTypes((mCastStaticTypeShadows ? 0u : 256u) | (mCastDynamicTypeShadows ? 0u : 512u));
    mLight->setStaticRefreshInterval(mStaticRefreshFreq);
    mLight->setDynamicRefreshInterval(mDynamicRefreshFreq);
}

// ---- Frames ------------------------------------------------------------------------

void Sun::submitLights(LightManager* manager, bool)
{
    if (manager)
        manager->setSpecialLight(LightManager::slSunLightType, mLight);
}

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
    if (mAnimElapsed >= mAnimDuration)
    {
        mAnimating = false;
        mAnimElapsed = 0.0f;
        return;
    }
    mAnimElapsed += timeDelta;
    const float t = mAnimElapsed / mAnimDuration;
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
        mLight->packExtensions(stream);
    }
    return left;
}

void Sun::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    float azimuth = 0.0f, elevation = 0.0f, brightness = 0.0f;
    ColorF colour = mColor;
    ColorF ambient = mAmbient;
    std::int32_t staticFreq = 0, dynamicFreq = 0;
    if (!stream->read(&azimuth) || !stream->read(&elevation) || !stream->readColorF(&colour) ||
        !stream->readColorF(&ambient) || !stream->read(&brightness))
        return;
    const bool castShadows = stream->readFlag();
    const bool staticTypes = stream->readFlag();
    const bool dynamicTypes = stream->readFlag();
    if (!stream->read(&staticFreq) || !stream->read(&dynamicFreq))
        return;
    mLight->unpackExtensions(stream);
    if (stream->hasError())
        return;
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
    if (isProperlyAdded())
        applyToLight();
}

// ---- Script methods ----------------------------------------------------------------

ConsoleMethod(Sun, apply, void, 2, 0, "()")
{
    auto* sun = static_cast<Sun*>(object);
    sun->applyToLight();
    sun->markDirtyBits(Sun::LightMask);
}

ConsoleMethod(Sun, animate, void, 7, 7,
              "animate( F32 duration, F32 startAzimuth, F32 endAzimuth, F32 startElevation, F32 endElevation )")
{
    static_cast<Sun*>(object)->animate(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat(),
                                       argv[5].getFloat(), argv[6].getFloat());
}

ENGINE_EXPORT_CREATE(Sun);
ENGINE_EXPORT_STATIC_GET_TYPE(Sun);
