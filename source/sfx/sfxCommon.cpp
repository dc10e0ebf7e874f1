// Clamping of the reverb blocks and the status, distance model and channel
// console types.
#include "sfx/sfxCommon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "core/stream/bitStream.h"

namespace
{
// Both bounds are inclusive, and low must not exceed high because std::clamp requires it. With
// mDirect's range of -10000 to 1000, a value of 1500 is stored back as 1000.
void clampInt(std::int32_t& value, std::int32_t low, std::int32_t high)
{
    value = std::clamp(value, low, high);
}

// Changes value in place. A NaN has to be replaced before the clamp, since comparisons with it are
// false and std::clamp would hand it back unchanged. Infinity takes the fallback too, not the
// nearer bound: an infinite mDecayTime becomes its default 1.49, while a finite 25 becomes the
// upper bound 20.
void clampFloat(float& value, float low, float high, float fallback)
{
    value = std::clamp(sfxFiniteOr(value, fallback), low, high);
}

constexpr EnumTable::Value kStatusValues[] = {
    {SFXStatusPlaying, "Playing", "The source is currently playing."},
    {SFXStatusStopped, "Stopped",
     "Playback of the source is stopped.  When transitioning to Playing state, playback will start at the "
     "beginning of the source."},
    {SFXStatusPaused, "Paused",
     "Playback of the source is paused.  Resuming playback will play from the current playback position."},
};
constexpr EnumTable kStatusTable{static_cast<std::uint32_t>(std::size(kStatusValues)), kStatusValues};

constexpr EnumTable::Value kDistanceModelValues[] = {
    {SFXDistanceModelLinear, "Linear",
     "Volume attenuates linearly from the references distance onwards to max distance where it reaches "
     "zero."},
    {SFXDistanceModelLogarithmic, "Logarithmic",
     "Volume attenuates logarithmically starting from the reference distance and halving every reference "
     "distance step from there on. Attenuation stops at max distance but volume won't reach zero."},
};
constexpr EnumTable kDistanceModelTable{static_cast<std::uint32_t>(std::size(kDistanceModelValues)),
                                        kDistanceModelValues};

// One row for each SFXChannel enumerator, in the same order. A channel added to the enum needs a
// row here as well, or this table has no name for it.
constexpr EnumTable::Value kChannelValues[] = {
    {SFXChannelVolume, "Volume", ""},
    {SFXChannelPitch, "Pitch", ""},
    {SFXChannelPriority, "Priority", ""},
    {SFXChannelPositionX, "PositionX", ""},
    {SFXChannelPositionY, "PositionY", ""},
    {SFXChannelPositionZ, "PositionZ", ""},
    {SFXChannelRotationX, "RotationX", ""},
    {SFXChannelRotationY, "RotationY", ""},
    {SFXChannelRotationZ, "RotationZ", ""},
    {SFXChannelVelocityX, "VelocityX", ""},
    {SFXChannelVelocityY, "VelocityY", ""},
    {SFXChannelVelocityZ, "VelocityZ", ""},
    {SFXChannelReferenceDistance, "ReferenceDistance", ""},
    {SFXChannelMaxDistance, "MaxDistance", ""},
    {SFXChannelConeInsideAngle, "ConeInsideAngle", ""},
    {SFXChannelConeOutsideAngle, "ConeOutsideAngle", ""},
    {SFXChannelConeOutsideVolume, "ConeOutsideVolume", ""},
    {SFXChannelCursor, "Cursor", ""},
    {SFXChannelStatus, "Status", ""},
    {SFXChannelUser0, "User0", ""},
    {SFXChannelUser1, "User1", ""},
    {SFXChannelUser2, "User2", ""},
    {SFXChannelUser3, "User3", ""},
};
constexpr EnumTable kChannelTable{static_cast<std::uint32_t>(std::size(kChannelValues)), kChannelValues};

// The type info is a function-local static built on the first call, so the console type objects at
// the end of the file can ask for it while globals are still being constructed.
const EngineTypeInfo& statusEngineType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXStatus>> sType(
        "SFXStatus", &EngineExportScope::root(), "Playback status of sound source.\n@ingroup SFX",
        EngineTypeKindEnum, &kStatusTable);
    return *sType;
}

const EngineTypeInfo& distanceModelEngineType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXDistanceModel>> sType(
        "SFXDistanceModel", &EngineExportScope::root(),
        "Type of volume distance attenuation curve.\nThe distance model determines the falloff curve applied "
        "to the volume of 3D sounds over distance.\n\n@ref SFXSource_volume\n\n@ref SFX_3d\n\n@ingroup SFX",
        EngineTypeKindEnum, &kDistanceModelTable);
    return *sType;
}

const EngineTypeInfo& channelEngineType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXChannel>> sType(
        "SFXChannel", &EngineExportScope::root(),
        "Channels are individual properties of sound sources that may be animated over time.\n\n@see "
        "SFXParameter\n\n@ref SFX_interactive\n\n@ingroup SFX",
        EngineTypeKindEnum, &kChannelTable);
    return *sType;
}
} // namespace

float sfxFiniteOr(float x, float fallback)
{
    return std::isfinite(x) ? x : fallback;
}

// Reads into a temporary so that a failed read cannot disturb value. The bits are taken as they
// come: a NaN or an out-of-range number gets through, and for a reverb block it is clampValues
// that removes it.
void sfxReadFloat(BitStream* stream, float& value)
{
    float read = 0.0f;
    if (stream->read(&read))
        value = read;
}

void SFXSourceReverbSettings::clampValues()
{
    // A freshly made block supplies the fallbacks, so the member initialisers in the header are
    // the one place where defaults are kept. A NaN in mOcclusionLFRatio becomes 0.25 this way, and
    // one in mOcclusionRoomRatio becomes 1.5.
    const SFXSourceReverbSettings d;
    clampInt(mDirect, -10000, 1000);
    clampInt(mDirectHF, -10000, 0);
    clampInt(mRoom, -10000, 1000);
    clampInt(mRoomHF, -10000, 0);
    clampInt(mObstruction, -10000, 0);
    clampFloat(mObstructionLFRatio, 0.0f, 1.0f, d.mObstructionLFRatio);
    clampInt(mOcclusion, -10000, 0);
    clampFloat(mOcclusionLFRatio, 0.0f, 1.0f, d.mOcclusionLFRatio);
    clampFloat(mOcclusionRoomRatio, 0.0f, 10.0f, d.mOcclusionRoomRatio);
    clampFloat(mOcclusionDirectRatio, 0.0f, 10.0f, d.mOcclusionDirectRatio);
    clampInt(mExclusion, -10000, 0);
    clampFloat(mExclusionLFRatio, 0.0f, 1.0f, d.mExclusionLFRatio);
    clampInt(mOutsideVolumeHF, -10000, 0);
    clampFloat(mDopplerFactor, 0.0f, 10.0f, d.mDopplerFactor);
    clampFloat(mReverbRolloffFactor, 0.0f, 10.0f, d.mReverbRolloffFactor);
    clampFloat(mRoomRolloffFactor, 0.0f, 10.0f, d.mRoomRolloffFactor);
    clampFloat(mAirAbsorptionFactor, 0.0f, 10.0f, d.mAirAbsorptionFactor);
}

void SFXReverbSettings::clampValues()
{
    const SFXReverbSettings d;
    clampFloat(mEnvSize, 1.0f, 100.0f, d.mEnvSize);
    clampFloat(mEnvDiffusion, 0.0f, 1.0f, d.mEnvDiffusion);
    // The ceiling here is 0, whereas mRoom of the per-sound block may go up to 1000, so the two
    // blocks' limits are not interchangeable.
    clampInt(mRoom, -10000, 0);
    clampInt(mRoomHF, -10000, 0);
    clampInt(mRoomLF, -10000, 0);
    clampFloat(mDecayTime, 0.1f, 20.0f, d.mDecayTime);
    clampFloat(mDecayHFRatio, 0.1f, 2.0f, d.mDecayHFRatio);
    clampFloat(mDecayLFRatio, 0.1f, 2.0f, d.mDecayLFRatio);
    clampInt(mReflections, -10000, 1000);
    clampFloat(mReflectionsDelay, 0.0f, 0.3f, d.mReflectionsDelay);
    clampInt(mReverb, -10000, 2000);
    clampFloat(mReverbDelay, 0.0f, 0.1f, d.mReverbDelay);
    // The lower bound is above zero, so a stored 0 comes out as 0.075 and not as the default 0.25,
    // which is used only for values that are not finite.
    clampFloat(mEchoTime, 0.075f, 0.25f, d.mEchoTime);
    clampFloat(mEchoDepth, 0.0f, 1.0f, d.mEchoDepth);
    clampFloat(mModulationTime, 0.04f, 4.0f, d.mModulationTime);
    clampFloat(mModulationDepth, 0.0f, 1.0f, d.mModulationDepth);
    clampFloat(mAirAbsorptionHF, -100.0f, 0.0f, d.mAirAbsorptionHF);
    // This range and the one for mLFReference meet at 1000, so after clamping the low reference
    // cannot lie above the high one.
    clampFloat(mHFReference, 1000.0f, 20000.0f, d.mHFReference);
    clampFloat(mLFReference, 20.0f, 1000.0f, d.mLFReference);
    clampFloat(mRoomRolloffFactor, 0.0f, 10.0f, d.mRoomRolloffFactor);
    clampFloat(mDiffusion, 0.0f, 100.0f, d.mDiffusion);
    clampFloat(mDensity, 0.0f, 100.0f, d.mDensity);
    // The pan elements have no range, so only NaN and infinity are replaced: {NaN, 2, 0} becomes
    // {0, 2, 0}. The loop variable is a reference because the result must land in the array.
    for (float& pan : mReflectionsPan)
        pan = sfxFiniteOr(pan, 0.0f);
    for (float& pan : mReverbPan)
        pan = sfxFiniteOr(pan, 0.0f);
}

// These constants are in place before any constructor in this file runs, so an id written by a
// type object below would not be overwritten by the -1 afterwards.
std::int32_t TypeSFXStatus = -1;
std::int32_t TypeSFXDistanceModel = -1;
std::int32_t TypeSFXChannel = -1;

namespace
{
EnumConsoleBaseType gTypeSFXStatus(&TypeSFXStatus, "TypeSFXStatus", "SFXStatus", &statusEngineType());
EnumConsoleBaseType gTypeSFXDistanceModel(&TypeSFXDistanceModel, "TypeSFXDistanceModel", "SFXDistanceModel",
                                          &distanceModelEngineType());
EnumConsoleBaseType gTypeSFXChannel(&TypeSFXChannel, "TypeSFXChannel", "SFXChannel", &channelEngineType());
} // namespace
