// Precipitation: the datablock, the fields and script methods, the storm
// and turbulence ramps, the drop simulation and both network forms.
#include "qnr/fx/precipitation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kPrecipitationDoc = "@brief Defines a precipitation based storm (rain, snow, "
                                          "etc).\n\nDrops fall in a box around the camera or "
                                          "at the object's place.\n@ingroup FX\n@ingroup Atmosphere\n";
constexpr const char* kPrecipitationDataDoc =
    "@brief Defines the droplets used in a storm (raindrops, snowflakes, etc).\n\n@ingroup FX\n@ingroup "
    "Atmosphere\n";

// unpackUpdate clamps a received numDrops to the same range.
IRangeValidator gPrecipitationDropsValidator(1, Precipitation::MaxDrops);

// Stored as hitPos.z when nothing lies below a drop. The landing test asks whether hitPos is above
// the drop, so it stays false for a drop higher than this.
constexpr float kNoHitHeight = -1000.0f;
// The types that stop a drop whatever the fields say; rebuildHitMask adds players and vehicles.
constexpr std::uint32_t kRayBaseMask = TerrainObjectType | WaterObjectType | StaticShapeObjectType;

/// A fresh [0, 1) number from the global generator.
float precipRandom()
{
    return static_cast<float>(globalRandom.nextInt()) * (1.0f / 2147483648.0f);
}

/// Seconds as the unsigned milliseconds the ramps count.
std::uint32_t precipMilliseconds(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    // The negated test also catches NaN. Zero and negative times come out as 0, which modifyStorm
    // and setTurbulence take as an immediate change.
    if (!(ms > 0.0))
        return 0;
    // Capped at the largest 32-bit value before the cast, which would be undefined beyond it. 2.5
    // seconds gives 2500.
    return static_cast<std::uint32_t>(std::min(ms, 4294967295.0));
}

bool precipPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

/// The number of whole steps of size that bring value across limit; 0
/// when size is not usable.
float precipWrapSteps(float distance, float size)
{
    if (!precipPositiveFinite(size) || !std::isfinite(distance))
        return 0.0f;
    // Rounds up so that the move reaches past the limit: a distance of 25 with size 10 gives 3
    // steps, a move of 30.
    return std::ceil(distance / size);
}
} // namespace

std::int32_t TypePrecipitationDataRef = -1;
std::int32_t TypePrecipitationRef = -1;

namespace
{
SimObjectRefConsoleBaseType<PrecipitationData> gTypePrecipitationDataRef(&TypePrecipitationDataRef,
                                                                         "TypePrecipitationDataRef");
SimObjectRefConsoleBaseType<Precipitation> gTypePrecipitationRef(&TypePrecipitationRef,
                                                                 "TypePrecipitationRef");
} // namespace

// ---- PrecipitationData --------------------------------------------------------------

ConcreteClassRep<PrecipitationData> PrecipitationData::sClassRep("PrecipitationData", "TypePrecipitationData",
                                                                 &GameBaseData::sClassRep, "",
                                                                 kPrecipitationDataDoc,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);

// The type info is built on the first call. Asking for the parent's type in the arguments makes
// sure that one exists first.
const EngineTypeInfo* PrecipitationData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PrecipitationData, _Private::_ConcreteClassBase<PrecipitationData>>>
        sType("PrecipitationData", &EngineExportScope::root(), kPrecipitationDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PrecipitationData::getType() const
{
    return staticGetType();
}

void PrecipitationData::initPersistFields()
{
    using D = PrecipitationData;
    addTypedField("soundProfile", TypeSFXTrackName, fieldOffset(&D::soundProfile),
                  "Looping SFXProfile effect to play while Precipitation is active.");
    addTypedField("dropTexture", TypeFilename, fieldOffset(&D::dropTexture),
                  "Texture of the drops: a square grid of dropsPerSide x dropsPerSide images.");
    addTypedField("dropShader", TypeString, fieldOffset(&D::dropShader),
                  "The name of the shader used for raindrops.");
    addTypedField("splashTexture", TypeFilename, fieldOffset(&D::splashTexture),
                  "Texture of the splashes: a square grid of splashesPerSide x splashesPerSide images.");
    addTypedField("splashShader", TypeString, fieldOffset(&D::splashShader),
                  "The name of the shader used for splashes.");
    // Any integer can be entered here; preload refuses both sides outside 1 to MaxPerSide.
    addTypedField("dropsPerSide", TypeS32, fieldOffset(&D::dropsPerSide),
                  "Rows and columns of the drop texture grid.");
    addTypedField("splashesPerSide", TypeS32, fieldOffset(&D::splashesPerSide),
                  "Rows and columns of the splash texture grid.");
    Parent::initPersistFields();
}

// Checks the grid sides on server and client alike, then resolves the sound on the client. A false
// return comes with a reason in errorText when the sides are out of range.
bool PrecipitationData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // A side of 0 leaves the atlas table empty, which a frame index then
    // reads past; a huge one makes a huge table.
    for (const std::int32_t side : {dropsPerSide, splashesPerSide})
    {
        if (side < 1 || side > MaxPerSide)
        {
            // The name can be null, and formatting a null string with %s is undefined, hence the
            // empty text below.
            const char* name = getName().c_str();
            errorText =
                String::format("PrecipitationData(%s) dropsPerSide and splashesPerSide must be between 1 "
                               "and %d",
                               name ? name : "", MaxPerSide);
            return false;
        }
    }
    if (server)
        return true;
    // Works on the same pair that unpackData handed to sfxRead, so it has to come after the
    // datablock was received.
    return sfxResolve(soundProfile, pendingSoundProfile, errorText);
}

// The order of the writes is the wire format, and unpackData must read in exactly the same order.
// A null name travels as an empty string.
void PrecipitationData::packData(BitStream* stream)
{
    Parent::packData(stream);
    sfxWrite(stream, soundProfile.getPointer());
    for (const InternedString* text : {&dropTexture, &dropShader, &splashTexture, &splashShader})
        stream->writeString(text->isNull() ? "" : text->c_str());
    stream->write(dropsPerSide);
    stream->write(splashesPerSide);
}

// Takes the grid sides as they come; their range is checked later, in preload.
void PrecipitationData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    sfxRead(stream, soundProfile, pendingSoundProfile);
    for (InternedString* text : {&dropTexture, &dropShader, &splashTexture, &splashShader})
    {
        // Zeroed on each pass, so a read that leaves it untouched yields an empty string and not
        // the previous name. The text is interned because the buffer ends with the pass.
        char buffer[256] = {};
        (void)stream->readString(buffer);
        *text = StringTable::get().insert(buffer);
    }
    (void)stream->read(&dropsPerSide);
    (void)stream->read(&splashesPerSide);
}

ENGINE_EXPORT_CREATE(PrecipitationData);
ENGINE_EXPORT_STATIC_GET_TYPE(PrecipitationData);

// ---- Precipitation: registration ----------------------------------------------------

ConcreteClassRep<Precipitation> Precipitation::sClassRep("Precipitation", "TypePrecipitation",
                                                         &GameBase::sClassRep, "", kPrecipitationDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Precipitation::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Precipitation, _Private::_ConcreteClassBase<Precipitation>>>
        sType("Precipitation", &EngineExportScope::root(), kPrecipitationDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Precipitation::getType() const
{
    return staticGetType();
}

Precipitation::Precipitation()
{
    setTypeMask(getTypeMask() | ProjectileObjectType);
    mNetFlags |= Ghostable;
    // Uses the default flags. onAdd builds the mask again, as the fields may be set between
    // construction and registration.
    rebuildHitMask();
}

Precipitation::~Precipitation()
{
    // Covers an object destroyed without passing through onRemove. After onRemove the pointer is
    // already null and this does nothing.
    deleteSound();
}

void Precipitation::initPersistFields()
{
    using P = Precipitation;
    beginFieldGroup("Precipitation");
    addValidatedField("numDrops", TypeS32, fieldOffset(&P::numDrops), &gPrecipitationDropsValidator,
                      "Most drops the box holds at once.");
    addTypedField("boxWidth", TypeF32, fieldOffset(&P::boxWidth), "Width and depth of the box.");
    addTypedField("boxHeight", TypeF32, fieldOffset(&P::boxHeight), "Height of the box.");
    endFieldGroup("Precipitation");
    beginFieldGroup("Rendering");
    addTypedField("dropSize", TypeF32, fieldOffset(&P::dropSize), "Half the extent of a drop's quad.");
    addTypedField("splashSize", TypeF32, fieldOffset(&P::splashSize), "Half the extent of a splash's quad.");
    addTypedField("splashMS", TypeS32, fieldOffset(&P::splashMS),
                  "Lifetime of a splash in milliseconds; 0 or less makes no splashes.");
    addTypedField(
        "animateSplashes", TypeBool, fieldOffset(&P::animateSplashes),
        "Splashes step through the splash texture grid over their lifetime; otherwise each shows one "
        "random frame.");
    addTypedField("dropAnimateMS", TypeS32, fieldOffset(&P::dropAnimateMS),
                  "Milliseconds per drop frame; 0 or less keeps one random frame per drop.");
    addTypedField("fadeDist", TypeF32, fieldOffset(&P::fadeDist), "Distance where drops start to fade.");
    addTypedField("fadeDistEnd", TypeF32, fieldOffset(&P::fadeDistEnd),
                  "Distance where drops are fully faded.");
    addTypedField("useTrueBillboards", TypeBool, fieldOffset(&P::useTrueBillboards),
                  "Drops face the camera plane instead of stretching along their fall.");
    addTypedField("useLighting", TypeBool, fieldOffset(&P::useLighting),
                  "Drops and splashes are tinted by the sun colour.");
    addTypedField("glowIntensity", TypeColorF, fieldOffset(&P::glowIntensity),
                  "Multiplies the tint when any of red, green and blue is above 0.");
    addTypedField("reflect", TypeBool, fieldOffset(&P::reflect), "Also draw in reflection passes.");
    addTypedField("rotateWithCamVel", TypeBool, fieldOffset(&P::rotateWithCamVel),
                  "The camera's velocity tilts the drops.");
    endFieldGroup("Rendering");
    beginFieldGroup("Collision");
    addTypedField("doCollision", TypeBool, fieldOffset(&P::doCollision),
                  "Drops look for the point they land on.");
    // Writing this field or hitVehicles changes just the flag. mHitMask follows when onAdd or
    // unpackUpdate calls rebuildHitMask.
    addTypedField("hitPlayers", TypeBool, fieldOffset(&P::hitPlayers),
                  "Players stop drops (with doCollision).");
    addTypedField("hitVehicles", TypeBool, fieldOffset(&P::hitVehicles),
                  "Vehicles stop drops (with doCollision).");
    endFieldGroup("Collision");
    beginFieldGroup("Movement");
    addTypedField("followCam", TypeBool, fieldOffset(&P::followCam),
                  "The box follows the camera; otherwise it stays at the object's transform.");
    addTypedField("useWind", TypeBool, fieldOffset(&P::useWind), "Drops drift with the global wind.");
    addTypedField("minSpeed", TypeF32, fieldOffset(&P::minSpeed), "Slowest fall, in world units per tick.");
    addTypedField("maxSpeed", TypeF32, fieldOffset(&P::maxSpeed), "Fastest fall, in world units per tick.");
    addTypedField("minMass", TypeF32, fieldOffset(&P::minMass),
                  "Lightest drop; wind and turbulence act in inverse proportion to the mass.");
    addTypedField("maxMass", TypeF32, fieldOffset(&P::maxMass), "Heaviest drop.");
    endFieldGroup("Movement");
    beginFieldGroup("Turbulence");
    addTypedField("useTurbulence", TypeBool, fieldOffset(&P::useTurbulence), "Drops spiral while falling.");
    addTypedField("maxTurbulence", TypeF32, fieldOffset(&P::maxTurbulence),
                  "Spiral radius, before division by the mass.");
    addTypedField("turbulenceSpeed", TypeF32, fieldOffset(&P::turbulenceSpeed),
                  "Spiral phase step per tick, in radians.");
    endFieldGroup("Turbulence");
    Parent::initPersistFields();
}

// ---- Life ---------------------------------------------------------------------------

void Precipitation::updateBounds()
{
    // A box that follows the camera has no fixed place, so the object gets global bounds.
    // Otherwise the box is centred on the object, a width of 200 reaching from -100 to 100, and
    // processTick reads it back as the drops' box.
    if (followCam)
        setGlobalBounds();
    else
    {
        const float half = boxWidth * 0.5f;
        const float halfHeight = boxHeight * 0.5f;
        setObjBox(Box3F(Point3F(-half, -half, -halfHeight), Point3F(half, half, halfHeight)));
    }
    updateWorldBox();
}

bool Precipitation::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The mask and the bounds must reflect the final field values before the object enters the
    // scene.
    rebuildHitMask();
    updateBounds();
    // Drops, tables and materials exist on clients; the server holds the settings and sends them.
    if (isClientObject())
    {
        resetDrops();
        buildRenderTables();
        initMaterials();
    }
    addToScene();
    return true;
}

void Precipitation::onRemove()
{
    removeFromScene();
    Parent::onRemove();
    deleteSound();
    if (isClientObject())
        clearDrops();
}

// Can be called repeatedly: clearing the handle leaves the next call nothing to delete.
void Precipitation::deleteSound()
{
    if (SFXSource* sound = mAmbientSound.getPointer())
        sound->deleteObject();
    mAmbientSound = nullptr;
}

bool Precipitation::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A null or foreign datablock is refused before the parent or mPrecipData has changed.
    auto* precipData = dynamic_cast<PrecipitationData*>(data);
    if (!precipData || !Parent::onNewDataBlock(data, reload))
        return false;
    mPrecipData = precipData;
    if (isClientObject())
    {
        // The old source has to go first, or its loop would play on beside the new one.
        deleteSound();
        // With no track or no sound system the storm is silent, and the datablock is still
        // accepted.
        if (SFXTrack* track = mPrecipData->soundProfile.getPointer())
            if (SFXSystem* sfx = SFXSystem::getSingleton())
            {
                mAmbientSound = sfx->createSource(track, &getTransform());
                if (SFXSource* sound = mAmbientSound.getPointer())
                    sound->play(-1.0f);
            }
        // The tables depend on the grid sides of the datablock, so a new datablock means new
        // tables.
        buildRenderTables();
        initMaterials();
    }
    else
        mPrecipData->onNewDataBlock(this);
    return true;
}

void Precipitation::inspectPostApply()
{
    Parent::inspectPostApply();
    // The edit may have changed the box size or followCam, and both shape the bounds.
    updateBounds();
    markDirtyBits(DataMask);
}

void Precipitation::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // Queues the transform for the clients. unpackUpdate goes to SceneObject::setTransform
    // directly and so does not set this bit.
    markDirtyBits(TransformMask);
}

// ---- Storm and turbulence ----------------------------------------------------------

void Precipitation::setPercentage(float percentage)
{
    // Out of range values are clamped, so 1.7 becomes 1, and NaN or infinity counts as 1.
    mPercentage = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 1.0f) : 1.0f;
    // A ramp left running would overwrite the new value on the next tick.
    mStormRamp.active = false;
    if (isServerObject())
        markDirtyBits(PercentageMask);
}

// The server just records target and duration and marks them for sending, leaving its own
// mPercentage as it is. Each client then runs the ramp on its own clock.
void Precipitation::modifyStorm(float percentage, std::uint32_t milliseconds)
{
    const float target = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 1.0f) : 1.0f;
    if (milliseconds == 0)
    {
        mPercentage = target;
        mStormRamp.active = false;
        if (isServerObject())
            markDirtyBits(PercentageMask);
        return;
    }
    mStormRamp.endPct = target;
    mStormRamp.duration = milliseconds;
    if (isServerObject())
    {
        markDirtyBits(StormMask);
        return;
    }
    mStormRamp.active = true;
    mStormRamp.startTime = Platform::getVirtualMilliseconds();
    // Starts from the present value, so a ramp that replaces another goes on from where that one
    // had got to, without a jump.
    mStormRamp.startPct = mPercentage;
}

void Precipitation::setTurbulence(float max, float speed, std::uint32_t milliseconds)
{
    // The server does not take this branch: it sends a duration of 0 like any other, and the
    // client lands here when it unpacks it.
    if (milliseconds == 0 && isClientObject())
    {
        maxTurbulence = max;
        turbulenceSpeed = speed;
        useTurbulence = max > 0.0f;
        // A ramp still running would overwrite these values on the next
        // tick, so an immediate change ends it.
        mTurbulenceRamp.active = false;
        return;
    }
    // Targets are stored on both sides. On the server they wait for packUpdate, while the
    // maxTurbulence and turbulenceSpeed fields keep their values.
    mTurbulenceRamp.endMax = max;
    mTurbulenceRamp.endSpeed = speed;
    mTurbulenceRamp.duration = milliseconds;
    if (isServerObject())
    {
        markDirtyBits(TurbulenceMask);
        return;
    }
    mTurbulenceRamp.active = true;
    mTurbulenceRamp.startTime = Platform::getVirtualMilliseconds();
    mTurbulenceRamp.startMax = maxTurbulence;
    mTurbulenceRamp.startSpeed = turbulenceSpeed;
}

// ---- The pool -----------------------------------------------------------------------

void Precipitation::pushSplash(std::int32_t index)
{
    // The splash list is threaded through mDrops by index, with -1 as the end, so it survives a
    // reallocation of the vector.
    PrecipitationDrop& drop = mDrops[static_cast<std::size_t>(index)];
    // A drop that lands again while its splash still shows is already linked. Linking it twice
    // would make the list loop.
    if (drop.inSplashList)
        return;
    drop.inSplashList = true;
    drop.prevSplash = -1;
    drop.nextSplash = mSplashHead;
    if (mSplashHead >= 0)
        mDrops[static_cast<std::size_t>(mSplashHead)].prevSplash = index;
    mSplashHead = index;
}

// Takes a drop out of the splash list and does nothing for one that is not in it. In a list 5, 2,
// 7, removing 2 makes 7 follow 5 and 5 precede 7.
void Precipitation::unlinkSplash(std::int32_t index)
{
    PrecipitationDrop& drop = mDrops[static_cast<std::size_t>(index)];
    if (!drop.inSplashList)
        return;
    if (drop.prevSplash >= 0)
        mDrops[static_cast<std::size_t>(drop.prevSplash)].nextSplash = drop.nextSplash;
    else
        mSplashHead = drop.nextSplash;
    if (drop.nextSplash >= 0)
        mDrops[static_cast<std::size_t>(drop.nextSplash)].prevSplash = drop.prevSplash;
    drop.inSplashList = false;
    // The links are wiped here, so a loop over the list must read nextSplash before it calls this.
    drop.nextSplash = drop.prevSplash = -1;
}

std::uint32_t Precipitation::getSplashCount() const
{
    // Walks the whole list on each call, as no running count is kept.
    std::uint32_t count = 0;
    for (std::int32_t i = mSplashHead; i >= 0; i = mDrops[static_cast<std::size_t>(i)].nextSplash)
        ++count;
    return count;
}

void Precipitation::clearDrops()
{
    mDrops.clear();
    // The head is an index into mDrops and would point at nothing once the drops are gone.
    mSplashHead = -1;
}

// Brings the pool to the wanted size by adding or removing just the difference, so drops already
// falling stay where they are. The storm ramp relies on this, calling it on every tick.
void Precipitation::resetDrops()
{
    const char* densityText = Con::getVariableText("$pref::precipitationDensity");
    // A missing or empty preference counts as 1. Text that is no number reads as 0 and leaves no
    // drops.
    const double density = densityText && *densityText ? std::atof(densityText) : 1.0;
    // 1000 drops at a percentage of 0.5 and a density of 0.5 ask for 250. The fraction is cut off
    // below.
    const double wanted = static_cast<double>(numDrops) * static_cast<double>(mPercentage) * density;
    // The pool stays bounded whatever the density preference says.
    const auto count = static_cast<std::size_t>(
        std::isfinite(wanted) ? std::clamp(wanted, 0.0, static_cast<double>(MaxDrops)) : 0.0);
    if (count == 0)
    {
        clearDrops();
        return;
    }
    while (mDrops.size() > count)
    {
        // Must precede the removal, or the splash list would keep an index beyond the end of
        // mDrops.
        unlinkSplash(static_cast<std::int32_t>(mDrops.size() - 1));
        mDrops.pop_back();
    }
    mDrops.reserve(count);
    while (mDrops.size() < count)
    {
        PrecipitationDrop drop;
        randomizeDrop(drop);
        // randomizeDrop leaves z alone, so the height is spread here over the box around zero. A
        // drop outside the actual box is brought in by wrapIntoBox during later ticks.
        drop.position.z = precipRandom() * boxHeight - boxHeight * 0.5f;
        // Nothing is known below a new drop until its first wrap casts its
        // ray, so it cannot land on a made-up point before then.
        drop.hitPos = Point3F(0.0f, 0.0f, kNoHitHeight);
        mDrops.push_back(drop);
    }
}

// Gives a drop a new fall: speed, mass, phase and a place in x and y. It does not set z, hitPos or
// the splash links, which remain the caller's concern.
void Precipitation::randomizeDrop(PrecipitationDrop& drop)
{
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    drop.velocity = minSpeed + (maxSpeed - minSpeed) * precipRandom();
    // Counted from 0 and not from the box's corner, which wrapIntoBox adds afterwards.
    drop.position.x = precipRandom() * boxWidth;
    drop.position.y = precipRandom() * boxWidth;
    // A random moment in the past puts the animations of the drops out of step with each other.
    drop.animStartTime = static_cast<std::uint32_t>(precipRandom() * static_cast<float>(now));
    if (dropAnimateMS <= 0 && mPrecipData)
    {
        const double side = mPrecipData->dropsPerSide;
        // A side of 4 gives 15.5 times the random number, cut to a frame from 0 to 15. Taking off
        // 0.5 keeps the result below 16.
        drop.texCoordIndex =
            static_cast<std::int32_t>((side * side - 0.5) * static_cast<double>(precipRandom()));
    }
    drop.valid = true;
    drop.time = precipRandom() * 2.0f * std::numbers::pi_v<float>;
    // Lies between the two mass limits, which unpackUpdate requires to be above 0, because wind
    // and turbulence are divided by it.
    drop.mass = minMass + (maxMass - minMass) * precipRandom();
}

bool Precipitation::wrapIntoBox(PrecipitationDrop& drop, const Box3F& box)
{
    Point3F& p = drop.position;
    // Each wrap is one division, so a far-out or huge value never loops.
    if (p.z < box.minExtents.z)
    {
        // Falling out of the bottom ends one fall and starts the next, so the drop is drawn anew.
        // The other sides keep its speed and mass and just shift it.
        randomizeDrop(drop);
        p.x += box.minExtents.x;
        p.y += box.minExtents.y;
        // Moves by whole box heights: with the bottom at -50 and a height of 100, a drop at -53
        // comes back at 47.
        p.z += precipWrapSteps(box.minExtents.z - p.z, boxHeight) * boxHeight;
    }
    else if (p.z > box.maxExtents.z)
        p.z -= precipWrapSteps(p.z - box.maxExtents.z, boxHeight) * boxHeight;
    else if (p.x < box.minExtents.x)
        p.x += precipWrapSteps(box.minExtents.x - p.x, boxWidth) * boxWidth;
    else if (p.x > box.maxExtents.x)
        p.x -= precipWrapSteps(p.x - box.maxExtents.x, boxWidth) * boxWidth;
    else if (p.y < box.minExtents.y)
        p.y += precipWrapSteps(box.minExtents.y - p.y, boxWidth) * boxWidth;
    else if (p.y > box.maxExtents.y)
        p.y -= precipWrapSteps(p.y - box.maxExtents.y, boxWidth) * boxWidth;
    else
        return false;
    // The landing point belongs to the old column of air, so it is looked up again. Drops that did
    // not wrap keep theirs, which saves a ray for each drop on each tick.
    computeDropImpact(drop);
    return true;
}

// Has to run after every change of hitPlayers or hitVehicles, since the rays use the stored mask
// and not the flags.
void Precipitation::rebuildHitMask()
{
    mHitMask = kRayBaseMask | (hitVehicles ? static_cast<std::uint32_t>(VehicleObjectType) : 0u) |
               (hitPlayers ? static_cast<std::uint32_t>(PlayerObjectType) : 0u);
}

void Precipitation::computeDropImpact(PrecipitationDrop& drop)
{
    // Without collision the drop gets a landing point far below and falls on until it wraps.
    if (!doCollision)
    {
        drop.hitPos = Point3F(0.0f, 0.0f, kNoHitHeight);
        drop.valid = true;
        return;
    }
    const Point3F wind = useWind ? globalParticleWind : Point3F(0.0f, 0.0f, 0.0f);
    // The same sum processTick moves the drop by in one tick, so the ray lies on its straight
    // path. Turbulence is left out, as it shifts just the drawn position.
    Point3F direction = wind / drop.mass - Point3F(0.0f, 0.0f, drop.velocity);
    direction.normalize();
    // With a following box the ray starts 500 units back along the path, so it also finds a roof
    // above the drop. A fixed box starts it at the drop. Both end 100 units ahead.
    Point3F start = drop.position - direction * (followCam ? 500.0f : 0.0f);
    Point3F end = drop.position + direction * 100.0f;
    // In a fixed box the drops live in object space, while the ray is cast in world space.
    if (!followCam)
    {
        getTransform().mulP(start);
        getTransform().mulP(end);
    }
    RayHitInfo hit;
    SceneContainer* container = getSceneManager() ? getSceneManager()->getContainer() : nullptr;
    if (container && container->castRay(start, end, mHitMask, &hit))
    {
        drop.hitPos = hit.point;
        // Brings the hit back to object space, where processTick compares it with the drop's
        // position.
        if (!followCam)
            getWorldTransform().mulP(drop.hitPos);
        // Kept so that processTick can tell a player or vehicle, which may move away, from fixed
        // ground.
        drop.hitType = hit.object ? hit.object->getTypeMask() : 0;
    }
    else
        drop.hitPos = Point3F(0.0f, 0.0f, kNoHitHeight);
    // A hit above the drop means it is already under cover: with a roof at 20 a drop at 12 becomes
    // invalid. It then neither lands nor has its render position updated until a wrap gives it a
    // new fall.
    drop.valid = drop.position.z > drop.hitPos.z;
}

// ---- Simulation ---------------------------------------------------------------------

void Precipitation::processTick(const Move*)
{
    // The drops move on clients alone, and the frame choices below read the datablock, so it has
    // to be there.
    if (!isClientObject() || !mPrecipData || isHidden())
        return;
    const std::uint32_t now = Platform::getVirtualMilliseconds();

    if (mStormRamp.active)
    {
        // The unsigned difference stays right when the clock wraps: from 4294967290 to 5 is 11 ms.
        // A quarter of the way from 0.2 to 1.0 the percentage is 0.4.
        const float t = mStormRamp.duration ? static_cast<float>(now - mStormRamp.startTime) /
                                                  static_cast<float>(mStormRamp.duration)
                                            : 1.0f;
        if (t >= 1.0f)
        {
            mStormRamp.active = false;
            // Sets the exact target, free of the rounding in the blend.
            mPercentage = mStormRamp.endPct;
        }
        else
            mPercentage = (1.0f - t) * mStormRamp.startPct + t * mStormRamp.endPct;
        resetDrops();
    }
    if (mTurbulenceRamp.active)
    {
        const TurbulenceRamp& ramp = mTurbulenceRamp;
        const float t = ramp.duration
                            ? static_cast<float>(now - ramp.startTime) / static_cast<float>(ramp.duration)
                            : 1.0f;
        if (t >= 1.0f)
        {
            maxTurbulence = ramp.endMax;
            turbulenceSpeed = ramp.endSpeed;
            mTurbulenceRamp.active = false;
        }
        else
        {
            maxTurbulence = (1.0f - t) * ramp.startMax + t * ramp.endMax;
            turbulenceSpeed = (1.0f - t) * ramp.startSpeed + t * ramp.endSpeed;
        }
        // Follows the radius, so ramping down to 0 also switches the spiral off, and ramping up
        // from 0 switches it on.
        useTurbulence = maxTurbulence > 0.0f;
    }

    GameConnection* connection = GameConnection::getConnectionToServer();
    auto* viewer = connection ? dynamic_cast<ShapeBase*>(connection->getViewObject()) : nullptr;
    // Without a view object the drops stand still for this tick, while the ramps above have
    // already moved on.
    if (!viewer)
        return;
    MatrixF eye(true);
    viewer->getEyeTransform(&eye);
    Point3F camera = eye.getPosition();
    Point3F direction = eye.getColumn3F(1);
    direction.normalize();
    const float fov = viewer->getCameraFov();

    Box3F box;
    if (followCam)
    {
        const Point3F half(boxWidth * 0.5f, boxWidth * 0.5f, boxHeight * 0.5f);
        // Pushes the box a quarter of its size towards where the camera looks, so more drops are
        // in view. Looking along x with a width of 100, the box reaches from 25 behind the camera
        // to 75 ahead.
        const Point3F shift(0.25f * boxWidth * direction.x, 0.25f * boxWidth * direction.y,
                            0.25f * boxHeight * direction.z);
        box = Box3F(camera - half + shift, camera + half + shift);
    }
    else
    {
        box = getObjBox();
        // Takes the camera into object space, where the drops of a fixed box are kept.
        getWorldTransform().mulP(camera);
        getWorldTransform().mulV(direction);
    }
    const Point3F wind = useWind ? globalParticleWind : Point3F(0.0f, 0.0f, 0.0f);
    // Decides whether a landing makes a splash. The drop stops falling visibly either way.
    const bool collide = splashMS > 0;

    // Runs by index because the splash list stores indices. Nothing in the loop resizes mDrops, so
    // the reference holds for the whole pass.
    for (std::size_t i = 0; i < mDrops.size(); ++i)
    {
        PrecipitationDrop& drop = mDrops[i];
        // Advances the phase alone; interpolateTick turns it into a sideways offset of the drawn
        // position, and the simulated path stays straight.
        if (useTurbulence)
            drop.time += turbulenceSpeed;
        // Light drops drift farther: a wind of 4 moves a drop of mass 2 by 2 units per tick.
        drop.position += wind / drop.mass;
        drop.position.z -= drop.velocity;
        (void)wrapIntoBox(drop, box);

        if (drop.valid && drop.hitPos.z > drop.position.z)
        {
            bool landed = true;
            if ((drop.hitType & (PlayerObjectType | VehicleObjectType)) != 0)
            {
                // The player or vehicle may have moved away.
                computeDropImpact(drop);
                // If the new ray finds ground at 0 below a drop at 1.5, the drop falls on. If the
                // player is still there with a hit at 1.8, it lands.
                landed = !(drop.position.z > drop.hitPos.z);
            }
            if (landed)
            {
                // Stops the drop from landing again on the next tick. Its position keeps sinking
                // until it leaves the bottom of the box, where randomizeDrop makes it valid again.
                drop.valid = false;
                if (collide)
                {
                    pushSplash(static_cast<std::int32_t>(i));
                    // From here on the field times the splash and no longer the drop's own
                    // animation. If the drop was still linked from an earlier landing, this
                    // restarts that splash.
                    drop.animStartTime = now;
                    if (!animateSplashes)
                    {
                        const double side = mPrecipData->splashesPerSide;
                        drop.texCoordIndex = static_cast<std::int32_t>((side * side - 0.5) *
                                                                       static_cast<double>(precipRandom()));
                    }
                }
            }
        }

        // Compares the distance ahead of the camera with a margin that grows with the field of
        // view: at 90 degrees, drops up to 0.5 units ahead or anywhere behind are left out. Drops
        // of a fixed box all count as visible.
        drop.toRender = followCam ? mDot(drop.position - camera, direction) > fov / 180.0f : true;

        if (drop.valid && dropAnimateMS > 0 && drop.toRender)
        {
            const double frames = static_cast<double>(mPrecipData->dropsPerSide) * mPrecipData->dropsPerSide;
            // Runs through the whole grid once per dropAnimateMS. With 4 frames a side and 800 ms,
            // a drop 1000 ms old has a phase of 0.25 and shows frame 4.
            const double phase = std::fmod(
                static_cast<double>(now - drop.animStartTime) / static_cast<double>(dropAnimateMS), 1.0);
            drop.texCoordIndex = static_cast<std::int32_t>(phase * frames);
        }
    }

    for (std::int32_t i = mSplashHead; i >= 0;)
    {
        PrecipitationDrop& splash = mDrops[static_cast<std::size_t>(i)];
        // Read before the splash can be unlinked, which resets its links.
        const std::int32_t next = splash.nextSplash;
        // When splashMS is 0 or less, every splash still listed counts as finished and is removed.
        const float t = splashMS > 0
                            ? static_cast<float>(now - splash.animStartTime) / static_cast<float>(splashMS)
                            : 1.0f;
        if (t >= 1.0f)
            unlinkSplash(i);
        else if (animateSplashes)
        {
            const std::int32_t side = mPrecipData->splashesPerSide;
            // With 4 frames a side, a splash halfway through its life shows frame 8. As t is below
            // 1 here, the index stays under 16.
            splash.texCoordIndex = static_cast<std::int32_t>(static_cast<float>(side * side) * t);
        }
        i = next;
    }
}

void Precipitation::interpolateTick(float delta)
{
    // The share of a tick by which drawing runs ahead of the simulated position. A delta of 1
    // draws the drop right there, and 0 a whole tick further on; at 0.25 a drop with velocity 2 is
    // drawn 1.5 lower.
    const float k = 1.0f - delta;
    const Point3F wind = (useWind ? globalParticleWind : Point3F(0.0f, 0.0f, 0.0f)) * k;
    const float phaseStep = k * turbulenceSpeed;
    for (PrecipitationDrop& drop : mDrops)
    {
        // A drop skipped here keeps the renderPosition of an earlier call.
        if (!drop.valid || !drop.toRender)
            continue;
        if (useTurbulence)
        {
            // Carried ahead like the position, so at a full tick it meets the phase processTick
            // sets next and the spiral does not jump.
            const float phase = drop.time + phaseStep;
            drop.renderPosition.x = drop.position.x + (std::sin(phase) * maxTurbulence + wind.x) / drop.mass;
            drop.renderPosition.y = drop.position.y + (std::cos(phase) * maxTurbulence + wind.y) / drop.mass;
            drop.renderPosition.z = drop.position.z + wind.z / drop.mass;
        }
        else
            drop.renderPosition = drop.position + wind / drop.mass;
        drop.renderPosition.z -= k * drop.velocity;
    }
}

// ---- Ghost update -------------------------------------------------------------------

std::uint32_t Precipitation::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first on the wire, as in unpackUpdate, and its return value is
    // passed on unchanged. Each block after it is led by a flag that tells the reader whether it
    // follows.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // A box that follows the camera does not use the object's place, so the transform is not sent
    // for it.
    if (stream->writeFlag((mask & TransformMask) != 0 && !followCam))
        stream->writeTransform(getTransform());
    if (stream->writeFlag((mask & DataMask) != 0))
    {
        stream->write(dropSize);
        stream->write(splashSize);
        stream->write(splashMS);
        stream->write(dropAnimateMS);
        stream->write(numDrops);
        // The positions in this list and in the flag list below are the wire format; unpackUpdate
        // picks the values out by the same indices.
        for (float value : {minSpeed, maxSpeed, boxWidth, boxHeight, minMass, maxMass, maxTurbulence,
                            turbulenceSpeed, fadeDist, fadeDistEnd, glowIntensity.red, glowIntensity.green,
                            glowIntensity.blue, glowIntensity.alpha})
            stream->write(value);
        for (bool flag : {reflect, rotateWithCamVel, doCollision, hitPlayers, hitVehicles, useTrueBillboards,
                          useTurbulence, useLighting, useWind, followCam, animateSplashes})
            stream->writeFlag(flag);
    }
    // Left out when the data block above was written, which already carries maxTurbulence and
    // turbulenceSpeed as plain values.
    if (stream->writeFlag((mask & TurbulenceMask) != 0 && (mask & DataMask) == 0))
    {
        stream->write(mTurbulenceRamp.endMax);
        stream->write(mTurbulenceRamp.endSpeed);
        stream->write(mTurbulenceRamp.duration);
    }
    if (stream->writeFlag((mask & PercentageMask) != 0))
        stream->write(mPercentage);
    // Written when no bits beyond these three are set. An update with every bit set thus carries
    // the percentage but no ramp.
    if (stream->writeFlag((mask & StormMask) != 0 && (mask & ~(DataMask | PercentageMask | StormMask)) == 0))
    {
        stream->write(mStormRamp.endPct);
        stream->write(mStormRamp.duration);
    }
    return left;
}

void Precipitation::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Taken before any block can change numDrops or mPercentage, to be compared with the count
    // after them.
    const auto oldCount = static_cast<std::int64_t>(static_cast<float>(numDrops) * mPercentage);

    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        // Goes past this class's own setTransform, which would mark the transform dirty again.
        SceneObject::setTransform(transform);
    }
    if (stream->readFlag())
    {
        // The block is read into locals first, so a refused packet leaves the fields as they were.
        // Everything starts at 0, and a box size or mass left at 0 is refused.
        float sizes[2] = {0.0f, 0.0f};
        std::int32_t ints[3] = {0, 0, 0};
        float values[14] = {};
        (void)stream->read(&sizes[0]);
        (void)stream->read(&sizes[1]);
        for (std::int32_t& value : ints)
            (void)stream->read(&value);
        for (float& value : values)
            (void)stream->read(&value);
        bool flags[11] = {};
        for (bool& flag : flags)
            flag = stream->readFlag();
        // values: minSpeed, maxSpeed, boxWidth, boxHeight, minMass, maxMass, ...
        if (!precipPositiveFinite(values[2]) || !precipPositiveFinite(values[3]) ||
            !precipPositiveFinite(values[4]) || !precipPositiveFinite(values[5]))
        {
            // The wraps divide by the box size, and the drift divides by the mass, so zero,
            // negative, NaN or infinite values must not get in.
            NetConnection::setLastErrorText(
                "Invalid packet. (precipitation box size or drop mass is not a finite value above 0)");
            stream->setError();
            return;
        }
        dropSize = sizes[0];
        splashSize = sizes[1];
        splashMS = ints[0];
        dropAnimateMS = ints[1];
        // An out of range drop count is pulled into range and does not reject the packet.
        numDrops = std::clamp(ints[2], 1, MaxDrops);
        minSpeed = values[0];
        maxSpeed = values[1];
        boxWidth = values[2];
        boxHeight = values[3];
        minMass = values[4];
        maxMass = values[5];
        maxTurbulence = values[6];
        turbulenceSpeed = values[7];
        fadeDist = values[8];
        fadeDistEnd = values[9];
        glowIntensity = ColorF(values[10], values[11], values[12], values[13]);
        // Must list the fields in the order in which packUpdate writes the flags, as they are
        // matched by index alone.
        bool* targets[11] = {&reflect,     &rotateWithCamVel,  &doCollision,    &hitPlayers,
                             &hitVehicles, &useTrueBillboards, &useTurbulence,  &useLighting,
                             &useWind,     &followCam,         &animateSplashes};
        for (std::size_t i = 0; i < 11; ++i)
            *targets[i] = flags[i];
        // The block brought plain turbulence values, which a ramp still running would overwrite on
        // the next tick.
        mTurbulenceRamp.active = false;
        rebuildHitMask();
    }
    if (stream->readFlag())
    {
        float max = 0.0f;
        float speed = 0.0f;
        std::uint32_t ms = 0;
        (void)stream->read(&max);
        (void)stream->read(&speed);
        (void)stream->read(&ms);
        // A duration of 0 sets the values at once, and a longer one starts the ramp on this
        // client's clock.
        setTurbulence(max, speed, ms);
    }
    if (stream->readFlag())
    {
        float percentage = 1.0f;
        (void)stream->read(&percentage);
        setPercentage(percentage);
    }
    if (stream->readFlag())
    {
        float percentage = 1.0f;
        std::uint32_t ms = 0;
        (void)stream->read(&percentage);
        (void)stream->read(&ms);
        // Comes after the percentage block, so if both arrive together the ramp starts from the
        // percentage just received.
        modifyStorm(percentage, ms);
    }
    if (stream->hasError())
        return;
    const auto newCount = static_cast<std::int64_t>(static_cast<float>(numDrops) * mPercentage);
    // A change from 1000 drops at 0.5 to 0.75 turns 500 into 750 and resizes the pool. A ramp that
    // has just started leaves the count alone, and processTick resizes the pool as it runs.
    if (newCount != oldCount && isClientObject())
    {
        resetDrops();
        buildRenderTables();
    }
    // The data block may have changed the box or followCam, so the bounds are worked out again.
    updateBounds();
}

// ---- Script methods -------------------------------------------------------------------

namespace
{
void precipSetPercentage(Precipitation* object, float percentage)
{
    object->setPercentage(percentage);
}

void precipModifyStorm(Precipitation* object, float percentage, float seconds)
{
    // Script gives seconds and the ramps count milliseconds: 5 becomes 5000, while a negative or
    // NaN time becomes 0 and acts at once.
    object->modifyStorm(percentage, precipMilliseconds(seconds));
}

void precipSetTurbulence(Precipitation* object, float max, float speed, float seconds)
{
    object->setTurbulence(max, speed, precipMilliseconds(seconds));
}
} // namespace

ENGINE_SCRIPT_METHOD(Precipitation, setPercentage, precipSetPercentage,
                     "virtual void setPercentage(F32 percentage)",
                     "Sets the share of numDrops in use at once (0 to 1) and stops any storm ramp.\n", 1.0f);
// Called without arguments it ramps to all of numDrops over 5 seconds.
ENGINE_SCRIPT_METHOD(
    Precipitation, modifyStorm, precipModifyStorm, "virtual void modifyStorm(F32 percentage, F32 seconds)",
    "Ramps the share of numDrops in use to percentage (0 to 1) over seconds; 0 seconds sets it "
    "at once.\n",
    1.0f, 5.0f);
ENGINE_SCRIPT_METHOD(Precipitation, setTurbulence, precipSetTurbulence,
                     "virtual void setTurbulence(F32 max, F32 speed, F32 seconds)",
                     "Ramps maxTurbulence and turbulenceSpeed to max and speed over seconds; 0 seconds sets "
                     "them at once.\n",
                     1.0f, 5.0f, 5.0f);
ENGINE_EXPORT_CREATE(Precipitation);
ENGINE_EXPORT_STATIC_GET_TYPE(Precipitation);
