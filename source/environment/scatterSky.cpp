// The scattering sky: its fields, the following of the time of day, the
// day curves, the scattering colour model, the light it hands out and the
// network update. Its drawing is in scatterSkyRender.cpp.
#include "environment/scatterSky.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "environment/timeOfDay.h"
#include "gfx/gfxShader.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "math/lazyMatrixSet.h"
#include "math/mathUtils.h"
#include "qnr/gamebase/dataBlockId.h"
#include "scene/sceneManager.h"
#include "sim/netConnection.h"

namespace
{
// Passed to both the class rep and the exported type info, so the two show the same text.
constexpr const char* kScatterSkyDoc =
    "@brief Represents both the sun and sky for scenes with a dynamic time of day.\n\n%ScatterSky renders as "
    "a dome shaped mesh which is camera relative and always overhead. It is intended to be part of the "
    "background of your scene and renders before all other objects types.\n\n%ScatterSky is designed for "
    "outdoor scenes which need to transition fluidly between radically different times of day. It will "
    "respond to time changes originating from a TimeOfDay object or the elevation field can be directly "
    "adjusted.\n\nDuring day, %ScatterSky uses atmosphereic sunlight scattering aproximations to generate a "
    "sky gradient and sun corona. It also calculates the fog color, ambient color, and sun color, which are "
    "used for scene lighting. This is user controlled by fields within the ScatterSky group.\n\nDuring "
    "night, %ScatterSky supports can transition to a night sky cubemap and moon sprite. The user can "
    "control this and night time colors used for scene lighting with fields within the Night group.\n\nA "
    "scene with a ScatterSky should not have any other sky or sun objects as it already fulfills both "
    "roles.\n\n%ScatterSky is intended to be used with CloudLayer and TimeOfDay as part of a scene with "
    "dynamic lighting. Having a %ScatterSky without a changing time of day would unnecessarily give up "
    "artistic control compared and fillrate compared to a SkyBox + Sun setup.\n\n@ingroup Atmosphere";

constexpr float kSkyPi = 3.1415927f;
// The two radii differ by 200000. The sky sphere's centre lies one planet radius below the origin,
// so its highest point is at z = 200000.
constexpr float kSkyRadius = 6578000.0f;
constexpr float kPlanetRadius = 6378000.0f;

std::int32_t gTypeScatterSkyRefId = -1;
SimObjectRefConsoleBaseType<ScatterSky> gTypeScatterSkyRef(&gTypeScatterSkyRefId, "TypeScatterSkyRef");

// Null and text with no leading number give 0, and anything after the number is ignored: "45deg"
// reads as 45.
float skyTextFloat(const char* data)
{
    return data ? std::strtof(data, nullptr) : 0.0f;
}

/// A clamped angle in radians; one that is not a number counts as the low
/// end.
float skyRadians(float degrees, float low, float high)
{
    // NaN is tested first because std::clamp would hand it back unchanged. Angles are clamped, not
    // wrapped: with a range of 0 to 359, 400 becomes 359.
    return (std::isnan(degrees) ? low : std::clamp(degrees, low, high)) * kSkyPi / 180.0f;
}

/// The unit vector towards yaw and pitch (degrees clamped as the light
/// wants them).
Point3F skyDirection(float azimuth, float elevation)
{
    VectorF out;
    MathUtils::vectorFromYawPitch(out, skyRadians(azimuth, 0.0f, 359.0f),
                                  skyRadians(elevation, -360.0f, 360.0f));
    out.normalizeSafe();
    return out;
}

/// The atmosphere's optical depth scale for the cosine of an angle.
float skyScale(float cosine)
{
    // A polynomial in 1 - cosine inside an exponential. Straight up (cosine 1) gives about 0.249
    // and level (cosine 0) about 3.86, so light along the horizon passes through some fifteen
    // times as much air.
    const float x = 1.0f - cosine;
    return 0.25f * std::exp((((x * 5.25f - 6.8f) * x + 3.83f) * x + 0.459f) * x - 0.00287f);
}

// A t of 0 gives a and 1 gives b, alpha included. The weight is not clamped.
ColorF skyLerp(const ColorF& a, const ColorF& b, float t)
{
    return ColorF(a.red * (1.0f - t) + b.red * t, a.green * (1.0f - t) + b.green * t,
                  a.blue * (1.0f - t) + b.blue * t, a.alpha * (1.0f - t) + b.alpha * t);
}

ColorF skyTimes(const ColorF& a, const ColorF& b)
{
    return ColorF(a.red * b.red, a.green * b.green, a.blue * b.blue, a.alpha * b.alpha);
}

ColorF skyScaled(const ColorF& a, float s)
{
    return ColorF(a.red * s, a.green * s, a.blue * s, a.alpha * s);
}

void skyAdd(ColorF& sum, const ColorF& a)
{
    sum.red += a.red;
    sum.green += a.green;
    sum.blue += a.blue;
    sum.alpha += a.alpha;
}

// Clearing first means a second fill replaces the points and does not add to them. The callers
// list positions in rising order.
void fillCurve(ResponseCurve<float>& curve, std::initializer_list<std::pair<float, float>> samples)
{
    curve.clear();
    for (const auto& [position, value] : samples)
        curve.addPoint(position, value);
}
} // namespace

ConcreteClassRep<ScatterSky> ScatterSky::sClassRep("ScatterSky", "TypeScatterSky", &SceneObject::sClassRep,
                                                   "", kScatterSkyDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ScatterSky::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ScatterSky, _Private::_ConcreteClassBase<ScatterSky>>>
        sType("ScatterSky", &EngineExportScope::root(), kScatterSkyDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScatterSky::getType() const
{
    return staticGetType();
}

// ---- Life --------------------------------------------------------------------------

ScatterSky::ScatterSky() : mLight(LightManager::newLightInfo()), mMatrixSet(std::make_unique<LazyMatrixSet>())
{
    // ScopeAlways gives every client a ghost of the sky wherever its camera is.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType | LightObjectType);
    // A vector light has a direction but no position that matters, which suits a sun or moon.
    mLight->setType(LightInfo::Vector);

    // A ring 1.5 degrees from the zenith samples the sky's ambient colour.
    const float phi = 0.02617994f;
    // Steps of 18 degrees make 21 points, the first and the last in the same direction. The angle
    // 0.02617994 is 1.5 degrees in radians, so each point lies at a height of about 197746, a
    // little under the zenith's 200000.
    for (std::uint32_t j = 0; j <= 20; ++j)
    {
        const float theta = float(j) * 0.31415927f;
        Point3F d(std::sin(theta) * std::sin(phi), std::cos(theta) * std::sin(phi), std::cos(phi));
        if (d.length() > 0.0001f)
            d /= d.length();
        mSkyPoints.emplace_back(d.x * kSkyRadius, d.y * kSkyRadius, d.z * kSkyRadius - kPlanetRadius);
    }
}

// The flare state is released while the light still exists. mLight is a raw pointer owned by this
// object from the constructor on, so it has to be deleted here.
ScatterSky::~ScatterSky()
{
    mFlareState.reset();
    delete mLight;
}

// Typed fields are written straight into their members without marking anything dirty, so a change
// to them takes effect through inspectPostApply. Azimuth and elevation are guarded by setters that
// mark the object themselves.
void ScatterSky::initPersistFields()
{
    beginFieldGroup("ScatterSky",
                    "Only azimuth and elevation are networked fields. To trigger a full update of "
                    "all other fields use the applyChanges ConsoleMethod.");
    addTypedField("skyBrightness", TypeF32, fieldOffset(&ScatterSky::mSkyBrightness),
                  "Global brightness and intensity applied to the sky and objects in the level.");
    addTypedField("sunSize", TypeF32, fieldOffset(&ScatterSky::mSunSize),
                  "Affects the size of the sun's disk.");
    addTypedField("colorizeAmount", TypeF32, fieldOffset(&ScatterSky::mColorizeAmount),
                  "Controls how much the alpha component of colorize brigthens the sky. Setting to 0 returns "
                  "default behavior.");
    addTypedField("colorize", TypeColorF, fieldOffset(&ScatterSky::mColorize),
                  "Tints the sky the color specified, the alpha controls the brigthness. The brightness is "
                  "multipled by the value of colorizeAmt.");
    addTypedField("rayleighScattering", TypeF32, fieldOffset(&ScatterSky::mRayleighScattering),
                  "Controls how blue the atmosphere is during the day.");
    addTypedField("sunScale", TypeColorF, fieldOffset(&ScatterSky::mSunScale),
                  "Modulates the directional color of sunlight.");
    addTypedField("ambientScale", TypeColorF, fieldOffset(&ScatterSky::mAmbientScale),
                  "Modulates the ambient color of sunlight.");
    addTypedField("fogScale", TypeColorF, fieldOffset(&ScatterSky::mFogScale),
                  "Modulates the fog color. Note that this overrides the LevelInfo.fogColor property, so you "
                  "should not use LevelInfo.fogColor if the level contains a ScatterSky object.");
    addTypedField("exposure", TypeF32, fieldOffset(&ScatterSky::mExposure),
                  "Controls the contrast of the sky and sun during daytime.");
    addTypedField("zOffset", TypeF32, fieldOffset(&ScatterSky::mZOffset),
                  "Offsets the scatterSky to avoid canvas rendering. Use 5000 or greater for the initial "
                  "adjustment");
    endFieldGroup("ScatterSky");

    beginFieldGroup("Orbit");
    addGuardedField("azimuth", TypeF32, fieldOffset(&ScatterSky::mAzimuth), &setAzimuthField, nullptr,
                    "The horizontal angle of the sun measured clockwise from the positive Y world axis. This "
                    "field is networked.");
    addGuardedField("elevation", TypeF32, fieldOffset(&ScatterSky::mElevation), &setElevationField, nullptr,
                    "The elevation angle of the sun above or below the horizon. This field is networked.");
    addTypedField(
        "moonAzimuth", TypeF32, fieldOffset(&ScatterSky::mMoonAzimuth),
        "The horizontal angle of the moon measured clockwise from the positive Y world axis. This is "
        "not animated by time or networked.");
    addTypedField(
        "moonElevation", TypeF32, fieldOffset(&ScatterSky::mMoonElevation),
        "The elevation angle of the moon above or below the horizon. This is not animated by time or "
        "networked.");
    endFieldGroup("Orbit");

    beginFieldGroup("Lighting");
    addTypedField("castShadows", TypeBool, fieldOffset(&ScatterSky::mCastShadows),
                  "Enables/disables shadows cast by objects due to ScatterSky light.");
    addTypedField("staticRefreshFreq", TypeS32, fieldOffset(&ScatterSky::mStaticRefreshFreq),
                  "static shadow refresh rate (milliseconds)");
    addTypedField("dynamicRefreshFreq", TypeS32, fieldOffset(&ScatterSky::mDynamicRefreshFreq),
                  "dynamic shadow refresh rate (milliseconds)");
    addTypedField("brightness", TypeF32, fieldOffset(&ScatterSky::mBrightness),
                  "The brightness of the ScatterSky's light object.");
    endFieldGroup("Lighting");

    beginFieldGroup("Misc");
    // Uses the type id of the LightFlareData class, so the field holds a reference to a datablock
    // object and not a plain value.
    addTypedField("flareType", ConcreteClassRep<LightFlareData>::getTypeId(),
                  fieldOffset(&ScatterSky::mFlareData),
                  "Datablock for the flare produced by the ScatterSky.");
    addTypedField("flareScale", TypeF32, fieldOffset(&ScatterSky::mFlareScale),
                  "Changes the size and intensity of the flare.");
    endFieldGroup("Misc");

    beginFieldGroup("Night");
    addTypedField("nightColor", TypeColorF, fieldOffset(&ScatterSky::mNightColor),
                  "The ambient color during night. Also used for the sky color if useNightCubemap is false.");
    addTypedField("nightFogColor", TypeColorF, fieldOffset(&ScatterSky::mNightFogColor),
                  "The fog color during night.");
    addTypedField("moonEnabled", TypeBool, fieldOffset(&ScatterSky::mMoonEnabled),
                  "Enable or disable rendering of the moon sprite during night.");
    addTypedField("moonMat", TypeMaterialName, fieldOffset(&ScatterSky::mMoonMatName),
                  "Material for the moon sprite.");
    addTypedField("moonScale", TypeF32, fieldOffset(&ScatterSky::mMoonScale),
                  "Controls size the moon sprite renders, specified as a fractional amount of the screen "
                  "height.");
    addTypedField("moonLightColor", TypeColorF, fieldOffset(&ScatterSky::mMoonLightColor),
                  "Color of light cast by the directional light during night.");
    addTypedField("useNightCubemap", TypeBool, fieldOffset(&ScatterSky::mUseNightCubemap),
                  "Transition to the nightCubemap during night. If false we use nightColor.");
    addTypedField("nightCubemap", TypeCubemapName, fieldOffset(&ScatterSky::mNightCubemapName),
                  "Cubemap visible during night.");
    endFieldGroup("Night");

    LightManager::addAllLightFields();
    Parent::initPersistFields();
}

// Subscribes, places the object in the scene and then resolves names. If the parent refuses,
// nothing has been subscribed or added yet.
bool ScatterSky::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Just the client copy listens to the time of day directly. onRemove has to build the same
    // delegate from the same method and object to find this entry again.
    if (isClientObject())
        TimeOfDay::sunMovedSignal.subscribe(
            Delegate<void(TimeOfDay*, float)>::fromMethod<&ScatterSky::onTimeOfDayChanged>(this), 0.5f);
    // The bounds are made global before the world box is computed from them, and both are ready
    // when the scene takes the object.
    setGlobalBounds();
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    // The first network update comes before the object is added and merely stores the names; this
    // is where they are first turned into a material and a cubemap.
    if (isClientObject())
    {
        initMoon();
        findNightCubemap();
    }
    return true;
}

// The signal must lose its delegate before the object goes, or the next time change would call
// into a dead sky.
void ScatterSky::onRemove()
{
    removeFromScene();
    if (isClientObject())
        TimeOfDay::sunMovedSignal.removeDelegate(
            Delegate<void(TimeOfDay*, float)>::fromMethod<&ScatterSky::onTimeOfDayChanged>(this));
    Parent::onRemove();
}

// Marks the colours for recalculation and sets every network bit, so both sections of packUpdate
// are sent. The script method applyChanges ends here too.
void ScatterSky::inspectPostApply()
{
    mDirty = true;
    markDirtyBits(0xFFFFFFFFu);
}

// The old instance is dropped before any test, so an emptied name removes the moon material.
// mMoonBuilds counts each client call, including those that build nothing.
void ScatterSky::initMoon()
{
    if (!isClientObject())
        return;
    mMoonMatInst.reset();
    ++mMoonBuilds;
    MaterialManager* manager = MaterialManager::get();
    if (mMoonMatName.isEmpty() || !manager)
        return;
    mMoonMatInst.reset(manager->instantiateMaterial(mMoonMatName, manager->getDefaultFeatures(),
                                                    GFXVertexLayout::getPosColorTexVertexFormat()));
}

// An unknown name and an object of another class both end as null, because dynamic_cast passes
// null through and rejects a foreign type.
void ScatterSky::findNightCubemap()
{
    ++mCubemapLookups;
    mNightCubemapData = mNightCubemapName.isEmpty()
                            ? nullptr
                            : dynamic_cast<CubemapData*>(Sim::lookupObject(mNightCubemapName.c_str()));
}

// ---- Sun angles --------------------------------------------------------------------

bool ScatterSky::setAzimuthField(void* object, const char*, const char* data)
{
    static_cast<ScatterSky*>(object)->setAzimuth(skyTextFloat(data));
    // False tells the field code that the value has been dealt with, so it does not write the text
    // into the member itself.
    return false;
}

bool ScatterSky::setElevationField(void* object, const char*, const char* data)
{
    static_cast<ScatterSky*>(object)->setElevation(skyTextFloat(data));
    return false;
}

// The angle is stored as given. skyDirection limits it at the time of use, and a NaN counts as 0
// there.
void ScatterSky::setAzimuth(float degrees)
{
    mAzimuth = degrees;
    mDirty = true;
    markDirtyBits(SunAnglesMask);
}

// mElevation keeps the full angle while mDayPhase gets the wrapped one, from 0 up to but not
// including 2. An elevation of 450 wraps to 90 and gives 0.5; -90 wraps to 270 and gives 1.5.
void ScatterSky::setElevation(float degrees)
{
    // fmod keeps the reduction exact and bounded for any finite angle; an
    // infinity or NaN would poison every colour after it.
    if (!std::isfinite(degrees))
        degrees = 0.0f;
    mElevation = degrees;
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in a float. Without this step the phase
    // would be 2 and not 0.
    if (wrapped >= 360.0f)
        wrapped = 0.0f;
    // Phases 0 to 1 are the half turn above the horizon and 1 to 2 the half below; the curves in
    // buildCurves are laid out over this scale.
    mDayPhase = wrapped / 180.0f;
    mDirty = true;
    markDirtyBits(SunAnglesMask);
}

// The time of day gives radians and the sky stores degrees. Elevation must go through its setter
// so that mDayPhase follows; the azimuth has no derived value and is written directly.
void ScatterSky::onTimeOfDayChanged(TimeOfDay* timeOfDay, float)
{
    setElevation(timeOfDay->getElevation() * 180.0f / kSkyPi);
    mAzimuth = timeOfDay->getAzimuth() * 180.0f / kSkyPi;
    mDirty = true;
    markDirtyBits(SunAnglesMask);
}

// ---- Lighting ----------------------------------------------------------------------

void ScatterSky::submitLights(LightManager* manager, bool)
{
    // The setters only raise mDirty, so many changes between two submissions cost one
    // recalculation. It is done even when there is no manager to receive the light.
    if (mDirty)
    {
        updateLighting();
        mDirty = false;
    }
    if (manager)
        manager->setSpecialLight(LightManager::slSunLightType, mLight);
}

// Runs once: mNightCurve is filled first, and its sample count shows that the work is done. Both
// updateLighting and computeColors call this, so either may come first. Positions are day phases
// from 0 to 2.
void ScatterSky::buildCurves()
{
    if (mNightCurve.getSampleCount() > 0)
        return;
    // High by day and 0 by night; updateLighting turns it round into mNightInterp. It reaches 0 at
    // phase 1.02, which is 183.6 degrees, or 3.6 degrees below the horizon.
    fillCurve(mNightCurve, {{0.0f, 0.5f},
                            {0.025f, 1.0f},
                            {0.975f, 1.0f},
                            {1.0f, 0.5f},
                            {1.02f, 0.0f},
                            {1.98f, 0.0f},
                            {2.0f, 0.5f}});
    // Symmetrical about noon at 0.5 and constant through the night. computeColors multiplies the
    // value by mSunSize.
    fillCurve(mMieCurve, {{0.0f, 0.0006f},
                          {0.01f, 0.00035f},
                          {0.03f, 0.00023f},
                          {0.1f, 0.00022f},
                          {0.2f, 0.00043f},
                          {0.3f, 0.00062f},
                          {0.4f, 0.0008f},
                          {0.5f, 0.00086f},
                          {0.6f, 0.0008f},
                          {0.7f, 0.00062f},
                          {0.8f, 0.00043f},
                          {0.9f, 0.00022f},
                          {0.97f, 0.00023f},
                          {0.99f, 0.00035f},
                          {1.0f, 0.0006f},
                          {2.0f, 0.0006f}});
    // The light is dark from 1.008 to 1.02001 and again from 1.97999 to 1.992. Those gaps cover
    // phases 1.02 and 1.98, where updateLighting swaps sun and moon, so the jump in direction
    // can't be seen. Moving these points or those of mNightCurve alone would expose it.
    fillCurve(mBrightnessCurve, {{0.0f, 0.2f},
                                 {0.1f, 1.0f},
                                 {0.9f, 1.0f},
                                 {1.008f, 0.0f},
                                 {1.02001f, 0.0f},
                                 {1.05f, 0.5f},
                                 {1.93f, 0.5f},
                                 {1.97999f, 0.0f},
                                 {1.992f, 0.0f},
                                 {2.0f, 0.2f}});
    // The weight of the night colours: 0 for most of the day, 0.8 at the horizon and 1 from
    // 1.01999 to 1.98001.
    fillCurve(mNightBlendCurve, {{0.0f, 0.8f},
                                 {0.1f, 0.0f},
                                 {0.99f, 0.0f},
                                 {1.0f, 0.8f},
                                 {1.01999f, 1.0f},
                                 {1.98001f, 1.0f},
                                 {2.0f, 0.8f}});
}

// Order matters: the phase gives mNightInterp, that picks sun or moon for mLightDir, and
// computeColors reads mLightDir when it samples the sky. Its colours can be handed to the light
// only afterwards.
void ScatterSky::updateLighting()
{
    buildCurves();
    mNightInterp = 1.0f - mNightCurve.getVal(mDayPhase);

    const Point3F towardsSun = skyDirection(mAzimuth, mElevation);
    // mSunDir and mMoonLightDir point the way the light travels, away from the body that casts it.
    mSunDir = -towardsSun;
    mMoonLightDir = -skyDirection(mMoonAzimuth, mMoonElevation);
    const float brightness = mBrightnessCurve.getVal(mDayPhase);
    // mLightDir points the other way, towards the source, so the moon's direction is negated back.
    // The moon takes over only when mNightInterp reaches 1, not gradually.
    mLightDir = mNightInterp >= 1.0f ? -mMoonLightDir : towardsSun;

    // The light's transform faces along its rays, hence the negation.
    VectorF forward = -mLightDir;
    forward.normalizeSafe();
    MatrixF transform(true);
    forward.toMatrixAsForward(transform);
    mLight->setTransform(transform);
    // The curve's value scales the brightness set by the user, so a brightness of 2 at the curve's
    // 0.5 gives 1.
    mLight->setBrightness(brightness * mBrightness);

    computeColors();

    mLight->setAmbient(mAmbientColor);
    mLight->setColor(mSunColor);
    mLight->setCastShadows(mCastShadows);
    mLight->setStaticRefreshInterval(mStaticRefreshFreq);
    mLight->setDynamicRefreshInterval(mDynamicRefreshFreq);
    // There is no scene manager while the object is outside a scene; otherwise the sky overwrites
    // the scene's fog colour each time.
    if (SceneManager* scene = getSceneManager())
        scene->getFogData().color = mFogColor;
}

// Averages samples of scatterColor for fog, ambient and sun, tints them and blends in the night
// colours. scatterColor takes its settings from members, so mSkyBrightness and mMieCoefficient are
// changed for a while and put back. An early return between those points would leave the sky
// altered.
void ScatterSky::computeColors()
{
    buildCurves();
    mFogColor = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
    mAmbientColor = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
    mSunColor = ColorF(0.0f, 0.0f, 0.0f, 0.0f);

    // Fog: ten samples 10 degrees above the horizon, from -15 to 30 degrees
    // around the start yaw, at a quarter of the sky's brightness.
    const float savedBrightness = mSkyBrightness;
    mSkyBrightness *= 0.25f;
    float startYaw = std::atan2(0.0f, 1.0f);
    if (startYaw < 0.0f)
        startYaw += 2.0f * kSkyPi;
    constexpr float kStep = 0.0872664675f;
    constexpr float kTurn = 6.2831855f;
    static constexpr int kFogSteps[10] = {0, 1, 2, 3, 4, 5, 6, -1, -2, -3};
    // One step is 5 degrees: 6 gives 30 and -3 gives -15. For the negative steps fmod keeps the
    // sign, which is still the same direction.
    for (int step : kFogSteps)
    {
        const float yaw = std::fmod(startYaw + float(step) * kStep, kTurn);
        VectorF d;
        MathUtils::vectorFromYawPitch(d, yaw, 0.17453294f);
        skyAdd(mFogColor,
               scatterColor(Point3F(d.x * kSkyRadius, d.y * kSkyRadius - kPlanetRadius, d.z * kSkyRadius)));
    }
    mFogColor = skyScaled(mFogColor, 1.0f / 10.0f);
    mSkyBrightness = savedBrightness;

    // Ambient: the zenith ring without Mie scattering.
    const float savedMie = mMieCoefficient;
    // This removes only the kmESun part of scatterColor, the glow around the light. mMie4Pi still
    // takes part in the attenuation.
    mMieCoefficient = 0.0f;
    for (const Point3F& point : mSkyPoints)
        skyAdd(mAmbientColor, scatterColor(point));
    // The constructor fills mSkyPoints with 21 entries, so the divisor isn't zero.
    mAmbientColor = skyScaled(mAmbientColor, 1.0f / float(mSkyPoints.size()));
    mMieCoefficient = savedMie;

    // Sun: ten points along x from the light's direction.
    Point3F point(mLightDir.x * kSkyRadius, mLightDir.y * kSkyRadius, mLightDir.z * kSkyRadius - 200000.0f);
    for (int i = 0; i < 10; ++i)
    {
        skyAdd(mSunColor, scatterColor(point));
        // Half of kSkyRadius per step, so the tenth point lies 29601000 further along x than the
        // first.
        point.x += 3289000.0f;
    }
    mSunColor = skyScaled(mSunColor, 0.1f);

    // The scales are applied before the night blend, so they tint the daytime colours and leave
    // the night colours as set.
    mAmbientColor = skyTimes(mAmbientColor, mAmbientScale);
    mSunColor = skyTimes(mSunColor, mSunScale);
    mFogColor = skyTimes(mFogColor, mFogScale);
    // Follows the sampling, so the new coefficient serves later readers such as packUpdate and the
    // next calculation.
    mMieCoefficient = mMieCurve.getVal(mDayPhase) * mSunSize;

    // At phase 0 or 1 the weight is 0.8, giving one fifth day colour and four fifths night colour.
    // Fog alpha is then forced to 1, while ambient and sun keep their blended alpha.
    const float b = mNightBlendCurve.getVal(mDayPhase);
    ColorF fog = skyLerp(mFogColor, mNightFogColor, b);
    fog.alpha = 1.0f;
    mFogColor = fog;
    mAmbientColor = skyLerp(mAmbientColor, mNightColor, b);
    mSunColor = skyLerp(mSunColor, mMoonLightColor, b);
}

// Follows a ray from a fixed eye to the given point, takes two samples of the light scattered on
// the way, and maps the sum to a colour. It reads mLightDir, so updateLighting must have set that
// first.
ColorF ScatterSky::scatterColor(const Point3F& point) const
{
    const float krESun = mRayleighScattering * mSkyBrightness;
    const float kmESun = mMieCoefficient * mSkyBrightness;
    // Dividing by the fourth power of the wavelength makes short wavelengths scatter more
    // strongly. The mWavelength4 entries must not be 0.
    const float invWl[3] = {1.0f / mWavelength4[0], 1.0f / mWavelength4[1], 1.0f / mWavelength4[2]};
    const float scaleOverDepth = mRadiusScale / mRayleighScaleDepth;

    // The factor is 1 / 6378000, so one planet radius becomes 1. A point at z = 200000 lies about
    // 0.0314 up, and mInnerRadius then lifts it from the surface to a position measured from the
    // planet's centre.
    const Point3F q = point * 1.5678896e-7f;
    const Point3F v(q.x, q.y, q.z + mInnerRadius);
    // The eye is at distance 1 from the centre, straight up, wherever the camera really is.
    const Point3F c(0.0f, 0.0f, 1.0f);
    Point3F ray = v - c;
    const float far = ray.length();
    if (far > 0.0001f)
        ray /= far;
    // The air density at the eye: 1 when mInnerRadius is 1, and otherwise scaled exponentially by
    // the difference.
    const float depth = std::exp(scaleOverDepth * (mInnerRadius - 1.0f));
    const float startOffset = depth * skyScale(ray.z);
    // The ray is cut into two halves and each is sampled in its middle, so the samples lie at one
    // quarter and three quarters of the distance.
    const float sampleLength = far / 2.0f;
    const float scaledLength = sampleLength * mRadiusScale;
    const Point3F sampleRay = ray * sampleLength;
    Point3F s = c + sampleRay * 0.5f;
    float k[3];
    // The attenuation per colour channel: the Rayleigh part depends on wavelength and the Mie part
    // is the same for all three.
    for (int i = 0; i < 3; ++i)
        k[i] = mRayleigh4Pi * invWl[i] + mMie4Pi;
    float front[3] = {0.0f, 0.0f, 0.0f};
    for (int n = 0; n < 2; ++n)
    {
        const float h = s.length();
        // Dividing by h turns the dot products into cosines against the local vertical at the
        // sample, the form skyScale expects.
        const float lightAngle = mDot(mLightDir, s) / h;
        const float cameraAngle = mDot(ray, s) / h;
        // Adds the depth towards the light and takes off the part of the view ray beyond the
        // sample, which startOffset had counted in.
        const float scatter = startOffset + depth * (skyScale(lightAngle) - skyScale(cameraAngle));
        for (int i = 0; i < 3; ++i)
            front[i] += std::exp(-scatter * k[i]) * depth * scaledLength;
        s += sampleRay;
    }
    Point3F dir = c - v;
    dir.normalizeSafe();
    const float dirLength = dir.length();
    const float cosTheta = dirLength > 0.0f ? mDot(mLightDir, dir) / dirLength : 0.0f;
    // Peaks sharply when cosTheta nears -1, that is when looking straight at the light: roughly
    // 25000 there against about 0.002 with the light behind. fabs keeps the base of pow from going
    // negative, since a fractional power of a negative number is NaN.
    const float phase = 0.009013339f * (1.0f + cosTheta * cosTheta) /
                        std::pow(std::fabs(1.9820809f - cosTheta * -1.982f), 1.5f);
    float result[3];
    // The exponential squeezes any non-negative amount into 0 to 1, and a larger mExposure reaches
    // the bright end sooner.
    for (int i = 0; i < 3; ++i)
        result[i] = 1.0f - std::exp(-mExposure * (front[i] * (invWl[i] * krESun + kmESun * phase)));
    // Written as a negated range test so that NaN counts as outside as well. Such a colour is
    // scaled to unit length, which keeps the ratio of its channels; a length of 0 or NaN fails the
    // test below and leaves it unchanged.
    const bool outside =
        std::any_of(std::begin(result), std::end(result), [](float r) { return !(r >= 0.0f && r <= 1.0f); });
    if (outside)
    {
        const float length = std::sqrt(result[0] * result[0] + result[1] * result[1] + result[2] * result[2]);
        if (length > 0.0f)
            for (float& r : result)
                r /= length;
    }
    return ColorF(result[0], result[1], result[2], 1.0f);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t ScatterSky::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The angles have their own flag, so a moving sun costs two floats and not the whole block.
    // unpackUpdate reads in exactly this order, so a change here needs the same change there.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & SunAnglesMask) != 0))
    {
        stream->write(mAzimuth);
        stream->write(mElevation);
    }
    if (stream->writeFlag((mask & AllFieldsMask) != 0))
    {
        // The two products are worked out just before sending, so the client gets values that
        // match the coefficients sent beside them.
        mRayleigh4Pi = mRayleighScattering * 4.0f * kSkyPi;
        mMie4Pi = mMieCoefficient * 4.0f * kSkyPi;
        stream->write(mRayleighScattering);
        stream->write(mRayleigh4Pi);
        stream->write(mMieCoefficient);
        stream->write(mMie4Pi);
        stream->write(mSunSize);
        stream->write(mSkyBrightness);
        stream->write(mMieAsymmetry);
        stream->write(mInnerRadius);
        stream->write(mOuterRadius);
        stream->write(mRadiusScale);
        stream->writeColorF(mWavelength);
        for (float value : mWavelength4)
            stream->write(value);
        stream->write(mRayleighScaleDepth);
        stream->write(mMieScaleDepth);
        stream->writeColorF(mNightColor);
        stream->writeColorF(mNightFogColor);
        stream->writeColorF(mAmbientScale);
        stream->writeColorF(mSunScale);
        stream->writeColorF(mFogScale);
        stream->write(mColorizeAmount);
        stream->writeColorF(mColorize);
        stream->write(mExposure);
        stream->write(mZOffset);
        stream->write(mBrightness);
        stream->writeFlag(mCastShadows);
        stream->write(mStaticRefreshFreq);
        stream->write(mDynamicRefreshFreq);
        stream->write(mFlareScale);
        writeDataBlockId(stream, mFlareData);
        stream->writeFlag(mMoonEnabled);
        stream->writeString(mMoonMatName);
        stream->write(mMoonScale);
        stream->writeColorF(mMoonLightColor);
        stream->writeFlag(mUseNightCubemap);
        stream->writeString(mNightCubemapName);
        stream->write(mMoonAzimuth);
        stream->write(mMoonElevation);
        // The light's extension data closes the block and is read last on the other side.
        mLight->packExtensions(stream);
    }
    return left;
}

void ScatterSky::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    if (stream->readFlag())
    {
        float azimuth = 0.0f, elevation = 0.0f;
        // Both angles are read before either is applied, so a short update can't move the sun on
        // one axis only.
        if (!stream->read(&azimuth) || !stream->read(&elevation))
            return;
        // Going through the setters also recomputes mDayPhase and raises mDirty.
        setAzimuth(azimuth);
        setElevation(elevation);
    }
    if (!stream->readFlag() || stream->hasError())
        return;

    // Everything is read into a copy first: a short or malformed update
    // leaves the object as it was.
    float numbers[10] = {};
    // The ten values are the run from mRayleighScattering to mRadiusScale in packUpdate. They are
    // assigned by index below, so their order there is part of the format.
    for (float& value : numbers)
        if (!stream->read(&value))
            return;
    ColorF wavelength(0.0f, 0.0f, 0.0f, 1.0f);
    float wavelength4[3] = {};
    float depths[2] = {};
    ColorF nightColor, nightFogColor, ambientScale, sunScale, fogScale, colorize, moonLightColor;
    float colorizeAmount = 0.0f, exposure = 0.0f, zOffset = 0.0f, brightness = 0.0f;
    if (!stream->readColorF(&wavelength) || !stream->read(&wavelength4[0]) ||
        !stream->read(&wavelength4[1]) || !stream->read(&wavelength4[2]) || !stream->read(&depths[0]) ||
        !stream->read(&depths[1]) || !stream->readColorF(&nightColor) ||
        !stream->readColorF(&nightFogColor) || !stream->readColorF(&ambientScale) ||
        !stream->readColorF(&sunScale) || !stream->readColorF(&fogScale) || !stream->read(&colorizeAmount) ||
        !stream->readColorF(&colorize) || !stream->read(&exposure) || !stream->read(&zOffset) ||
        !stream->read(&brightness))
        return;
    const bool castShadows = stream->readFlag();
    std::int32_t staticFreq = 0, dynamicFreq = 0;
    float flareScale = 0.0f;
    std::int32_t flareId = 0;
    if (!stream->read(&staticFreq) || !stream->read(&dynamicFreq) || !stream->read(&flareScale) ||
        !readDataBlockId(stream, flareId))
        return;
    const bool moonEnabled = stream->readFlag();
    String moonMat, nightCubemap;
    float moonScale = 0.0f, moonAzimuth = 0.0f, moonElevation = 0.0f;
    // readFlag returns the bit and not success, so hasError is asked explicitly after it.
    if (stream->hasError() || !stream->readString(moonMat) || !stream->read(&moonScale) ||
        !stream->readColorF(&moonLightColor))
        return;
    const bool useNightCubemap = stream->readFlag();
    if (stream->hasError() || !stream->readString(nightCubemap) || !stream->read(&moonAzimuth) ||
        !stream->read(&moonElevation))
        return;
    mLight->unpackExtensions(stream);
    if (stream->hasError())
        return;

    LightFlareData* flare = nullptr;
    // An id of 0 means no flare. An id that finds no LightFlareData sets the error text, yet the
    // rest of the update is still applied with a null flare.
    if (flareId != 0)
    {
        flare = dynamic_cast<LightFlareData*>(Sim::lookupObjectById(static_cast<SimObjectId>(flareId)));
        if (!flare)
            NetConnection::setLastErrorText("%s", "ScatterSky::unpackUpdate() - invalid LightFlareData!");
    }
    mRayleighScattering = numbers[0];
    mRayleigh4Pi = numbers[1];
    mMieCoefficient = numbers[2];
    mMie4Pi = numbers[3];
    mSunSize = numbers[4];
    mSkyBrightness = numbers[5];
    mMieAsymmetry = numbers[6];
    mInnerRadius = numbers[7];
    mOuterRadius = numbers[8];
    mRadiusScale = numbers[9];
    std::copy(std::begin(wavelength4), std::end(wavelength4), std::begin(mWavelength4));
    mRayleighScaleDepth = depths[0];
    mMieScaleDepth = depths[1];
    mNightColor = nightColor;
    mNightFogColor = nightFogColor;
    mAmbientScale = ambientScale;
    mSunScale = sunScale;
    mFogScale = fogScale;
    // mShader is dropped only when the amount really changes; an update that repeats the old value
    // keeps it.
    if (colorizeAmount != mColorizeAmount)
    {
        mColorizeAmount = colorizeAmount;
        mShader = nullptr;
    }
    mColorize = colorize;
    // For a new wavelength the fourth powers are worked out locally and replace the ones just
    // copied from the stream: 0.65 gives about 0.1785.
    if (!(wavelength == mWavelength))
    {
        mWavelength = wavelength;
        mWavelength4[0] = std::pow(wavelength.red, 4.0f);
        mWavelength4[1] = std::pow(wavelength.green, 4.0f);
        mWavelength4[2] = std::pow(wavelength.blue, 4.0f);
    }
    mExposure = exposure;
    mZOffset = zOffset;
    mBrightness = brightness;
    mCastShadows = castShadows;
    mStaticRefreshFreq = staticFreq;
    mDynamicRefreshFreq = dynamicFreq;
    mFlareScale = flareScale;
    mFlareData = flare;
    mMoonEnabled = moonEnabled;
    mMoonMatName = moonMat;
    mMoonScale = moonScale;
    mMoonLightColor = moonLightColor;
    mUseNightCubemap = useNightCubemap;
    mNightCubemapName = nightCubemap;
    mMoonAzimuth = moonAzimuth;
    mMoonElevation = moonElevation;
    // Before the object is added the names are merely stored, and onAdd resolves them. Later
    // updates do it here, and mDirty makes the next submitLights recompute the colours.
    if (isProperlyAdded())
    {
        mDirty = true;
        initMoon();
        findNightCubemap();
    }
}

// ---- Script methods and exports ----------------------------------------------------

namespace
{
// Lets scripts push changes to plain fields, which mark nothing when set. It shares its path with
// the editor's apply step.
void scatterSkyApplyChanges(ScatterSky* object)
{
    object->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(ScatterSky, applyChanges, scatterSkyApplyChanges, "void applyChanges()",
                      "Apply a full network update of all fields to all clients.");

ENGINE_EXPORT_CREATE(ScatterSky);
ENGINE_EXPORT_STATIC_GET_TYPE(ScatterSky);
