// The sound description datablock: fields, clamping, the legacy channel
// mapping, the network form and its name type.
#include "sfx/sfxDescription.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "sfx/sfxNameType.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSource.h"

namespace
{
// Shared by the class rep and the engine type info below, so both carry the same description text.
constexpr const char* kDescriptionDoc =
    "@brief A description for how a sound should be played.\n\n@ingroup SFX\n";

// One script constant: the name scripts use and the flag bit it stands for. The value is a plain
// 32-bit integer, so its address can be given to the console in registerFields.
struct ReverbFlagConstant
{
    const char* name;
    std::int32_t value;
};
// The values are single bits meant to be or-ed into reverbFlags: REVERB_ROOMAUTO (2) with
// REVERB_ROOMHFAUTO (4) gives 6. The table has static storage, so addresses into it stay valid for
// the whole run.
constexpr ReverbFlagConstant kReverbFlagConstants[] = {
    {"SFXDescription::REVERB_DIRECTHFAUTO", SFXDescription::ReverbDirectHFAuto},
    {"SFXDescription::REVERB_ROOMAUTO", SFXDescription::ReverbRoomAuto},
    {"SFXDescription::REVERB_ROOMHFAUTO", SFXDescription::ReverbRoomHFAuto},
    {"SFXDescription::REVERB_INSTANCE0", SFXDescription::ReverbInstance0},
    {"SFXDescription::REVERB_INSTANCE1", SFXDescription::ReverbInstance1},
    {"SFXDescription::REVERB_INSTANCE2", SFXDescription::ReverbInstance2},
    {"SFXDescription::REVERB_INSTANCE3", SFXDescription::ReverbInstance3},
};

/// value x 63 truncated, kept inside the 6 bits it travels in.
std::int32_t unitToSixBits(float value)
{
    // Written as "not greater than" so that NaN, for which every comparison is false, also yields
    // 0 and never reaches the cast, where it would be undefined.
    if (!(value > 0.0f))
        return 0;
    // 0.5 gives 31.5 and travels as 31, which unpackData turns into 31/63, about 0.492. 0 and 1
    // come back exactly.
    return static_cast<std::int32_t>(std::min(value, 1.0f) * 63.0f);
}

/// An angle kept inside the 9 bits it travels in.
std::int32_t angleToNineBits(std::int32_t angle)
{
    // Nine bits hold 0 to 511, enough for the full 360 degrees. Only the bit width is enforced
    // here; the 360 limit belongs to clampFields.
    return std::clamp(angle, 0, 511);
}

// Sends a reverb level from -10000 to high as an unsigned offset. The reader has to pass the same
// high, because it defines the range the value is encoded in.
void writeRangedReverb(BitStream* stream, std::int32_t value, std::int32_t high)
{
    // Clamping before the shift keeps the sum from going negative and wrapping in the unsigned
    // cast. With high 0, a level of -1200 travels as 8800 in the range 0 to 10000.
    const std::int32_t kept = std::clamp(value, -10000, high);
    stream->writeRangedValue(static_cast<std::uint32_t>(kept + 10000), 0,
                             static_cast<std::uint32_t>(high + 10000));
}

// Inverse of writeRangedReverb. The value is made signed before 10000 is taken off; in unsigned
// arithmetic a negative level would wrap to a huge number.
std::int32_t readRangedReverb(BitStream* stream, std::int32_t high)
{
    return static_cast<std::int32_t>(stream->readRangedValue(0, static_cast<std::uint32_t>(high + 10000))) -
           10000;
}

// Sends a ratio from 0 to max as one of 128 steps in 7 bits. As with the ranged levels, writer and
// reader must agree on max, or the value comes back scaled.
void writeRatio(BitStream* stream, float value, float max)
{
    // A non-finite value becomes 0 here, since std::clamp passes NaN through and converting NaN to
    // an integer is undefined.
    const float kept = std::isfinite(value) ? std::clamp(value, 0.0f, max) : 0.0f;
    // Rounds down, so a value can arrive slightly lower: 1.0 with max 10 gives 12.7, is sent as 12
    // and reads back as about 0.945. The ends, 0 and max, survive exactly.
    stream->writeInt(static_cast<std::int32_t>(std::floor(kept / max * 127.0f)), 7);
}

// Seven bits give 0 to 127, so the result always lies between 0 and max whatever the peer sent.
float readRatio(BitStream* stream, float max)
{
    return static_cast<float>(stream->readInt(7)) / 127.0f * max;
}

// Direction, type and both parameters go out unscaled, in the order readEase takes them.
void writeEase(BitStream* stream, const EaseF& ease)
{
    stream->write(ease.mDir);
    stream->write(ease.mType);
    stream->write(ease.mParam[0]);
    stream->write(ease.mParam[1]);
}

// Reads into a temporary and assigns it only when all four reads succeed, so a stream that ends
// midway leaves the old curve whole rather than half replaced.
void readEase(BitStream* stream, EaseF& ease)
{
    EaseF read;
    if (stream->read(&read.mDir) && stream->read(&read.mType) && stream->read(&read.mParam[0]) &&
        stream->read(&read.mParam[1]))
        ease = read;
}

// Two different repairs: a NaN or infinite value takes the fallback, while a finite negative one
// becomes 0. With a fallback of 1, NaN ends as 1 and -5 as 0.
void clampNonNegative(float& value, float fallback)
{
    value = sfxFiniteOr(value, fallback);
    if (value < 0.0f)
        value = 0.0f;
}
} // namespace

ConcreteClassRep<SFXDescription> SFXDescription::sClassRep("SFXDescription", "TypeSFXDescription",
                                                           &SimDataBlock::sClassRep, "SFX", kDescriptionDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

// The type info is a function-local static, built on the first call. Its argument calls
// SimDataBlock::staticGetType, so the parent's type is in place before this one is constructed,
// whatever order files initialize in.
const EngineTypeInfo* SFXDescription::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SFXDescription, _Private::_ConcreteClassBase<SFXDescription>>>
        sType("SFXDescription", &EngineExportScope::root(), kDescriptionDoc, SimDataBlock::staticGetType());
    return &*sType;
}

// Virtual entry to the same object staticGetType returns, so a description reached through a base
// pointer reports this class.
const EngineTypeInfo* SFXDescription::getType() const
{
    return staticGetType();
}

// Binds script field names to member offsets. A script name need not match its member
// (referenceDistance is mMinDistance), so renaming either side must keep the pair together. The
// ranges quoted in the texts are enforced by clampFields, not here.
void SFXDescription::registerFields()
{
    using D = SFXDescription;
    beginFieldGroup("Playback");
    addTypedField("sourceGroup", TypeSFXSourceName, fieldOffset(&D::mSourceGroup),
                  "Group that sources playing with this description should be put into.");
    addTypedField("volume", TypeF32, fieldOffset(&D::mVolume),
                  "Base volume level for the sound, 0 (mute) to 1 (full volume).");
    addTypedField("pitch", TypeF32, fieldOffset(&D::mPitch),
                  "Pitch shift to apply to playback; must be greater than 0, 1 is normal speed.");
    addTypedField("isLooping", TypeBool, fieldOffset(&D::mIsLooping),
                  "If true, the sound will be played in an endless loop.");
    addTypedField("priority", TypeF32, fieldOffset(&D::mPriority),
                  "Priority level for virtualization of sounds (1 = base level).");
    addTypedField("useHardware", TypeBool, fieldOffset(&D::mUseHardware),
                  "Whether the sound is allowed to be mixed in hardware.");
    // The element count makes this an array field covering all MaxNumParameters slots of
    // mParameters.
    addTypedField("parameters", TypeSFXParameterName, fieldOffset(&D::mParameters), MaxNumParameters,
                  "Names of the parameters to which sources using this description will automatically be "
                  "linked.");
    endFieldGroup("Playback");

    beginFieldGroup("Fading");
    addTypedField("fadeInTime", TypeF32, fieldOffset(&D::mFadeInTime),
                  "Number of seconds to gradually fade in volume from zero when playback starts.");
    addTypedField("fadeOutTime", TypeF32, fieldOffset(&D::mFadeOutTime),
                  "Number of seconds to gradually fade out volume down to zero when playback is stopped "
                  "or paused.");
    addTypedField("fadeInEase", TypeEaseF, fieldOffset(&D::mFadeInEase),
                  "Easing curve for fade-in transition.");
    addTypedField("fadeOutEase", TypeEaseF, fieldOffset(&D::mFadeOutEase),
                  "Easing curve for fade-out transition.");
    addTypedField("fadeLoops", TypeBool, fieldOffset(&D::mFadeLoops),
                  "Fade each cycle of a loop in and/or out; otherwise only fade-in first cycle.");
    endFieldGroup("Fading");

    beginFieldGroup("3D");
    addTypedField(
        "is3D", TypeBool, fieldOffset(&D::mIs3D),
        "If true, sounds played with this description will have a position and orientation in space.");
    addTypedField("referenceDistance", TypeF32, fieldOffset(&D::mMinDistance),
                  "Distance at which volume attenuation begins.");
    addTypedField("maxDistance", TypeF32, fieldOffset(&D::mMaxDistance),
                  "The distance at which attenuation stops.");
    addTypedField("scatterDistance", TypePoint3F, fieldOffset(&D::mScatterDistance),
                  "Bounds on random displacement of 3D sound positions.");
    addTypedField("coneInsideAngle", TypeS32, fieldOffset(&D::mConeInsideAngle),
                  "Inner sound cone angle in degrees, 0 to 360.");
    addTypedField("coneOutsideAngle", TypeS32, fieldOffset(&D::mConeOutsideAngle),
                  "Outer sound cone angle in degrees, coneInsideAngle to 360.");
    addTypedField("coneOutsideVolume", TypeF32, fieldOffset(&D::mConeOutsideVolume),
                  "Determines the volume scale factor applied to sounds outside the outer cone, 0 to 1.");
    addTypedField(
        "rolloffFactor", TypeF32, fieldOffset(&D::mRolloffFactor),
        "Scale factor to apply to logarithmic distance attenuation curve. If -1, the global rolloff "
        "setting is used.");
    endFieldGroup("3D");

    beginFieldGroup("Streaming");
    addTypedField("isStreaming", TypeBool, fieldOffset(&D::mIsStreaming),
                  "If true, incrementally stream sounds; otherwise sounds are loaded in full.");
    addTypedField("streamPacketSize", TypeS32, fieldOffset(&D::mStreamPacketSize),
                  "Number of seconds of sample data per single streaming packet.");
    addTypedField("streamReadAhead", TypeS32, fieldOffset(&D::mStreamReadAhead),
                  "Number of sample packets to read and buffer in advance.");
    endFieldGroup("Streaming");

    using R = SFXSourceReverbSettings;
    // The reverb settings are a nested struct, so each field's offset is the struct's offset in
    // the description plus the member's offset in the struct. Leaving out the first part would
    // address other members of the description.
    const std::int32_t reverb = fieldOffset(&D::mReverb);
    beginFieldGroup("Reverb");
    addTypedField("useCustomReverb", TypeBool, fieldOffset(&D::mUseCustomReverb),
                  "If true, use the reverb properties defined here on sounds.");
    addTypedField("reverbDirect", TypeS32, reverb + fieldOffset(&R::mDirect),
                  "Direct path level (at low and mid frequencies).");
    addTypedField("reverbDirectHF", TypeS32, reverb + fieldOffset(&R::mDirectHF),
                  "Relative direct path level at high frequencies.");
    addTypedField("reverbRoom", TypeS32, reverb + fieldOffset(&R::mRoom),
                  "Room effect level (at low and mid frequencies).");
    addTypedField("reverbRoomHF", TypeS32, reverb + fieldOffset(&R::mRoomHF),
                  "Relative room effect level at high frequencies.");
    addTypedField("reverbObstruction", TypeS32, reverb + fieldOffset(&R::mObstruction),
                  "Main obstruction control (attenuation at high frequencies).");
    addTypedField("reverbObstructionLFRatio", TypeF32, reverb + fieldOffset(&R::mObstructionLFRatio),
                  "Obstruction low-frequency level re. main control.");
    addTypedField("reverbOcclusion", TypeS32, reverb + fieldOffset(&R::mOcclusion),
                  "Main occlusion control.");
    addTypedField("reverbOcclusionLFRatio", TypeF32, reverb + fieldOffset(&R::mOcclusionLFRatio),
                  "Occlusion low-frequency level re. main control.");
    addTypedField("reverbOcclusionRoomRatio", TypeF32, reverb + fieldOffset(&R::mOcclusionRoomRatio),
                  "Relative occlusion control for room effect.");
    addTypedField("reverbOcclusionDirectRatio", TypeF32, reverb + fieldOffset(&R::mOcclusionDirectRatio),
                  "Relative occlusion control for direct path.");
    addTypedField("reverbExclusion", TypeS32, reverb + fieldOffset(&R::mExclusion),
                  "Main exclusion control.");
    addTypedField("reverbExclusionLFRatio", TypeF32, reverb + fieldOffset(&R::mExclusionLFRatio),
                  "Exclusion low-frequency level re. main control.");
    addTypedField("reverbOutsideVolumeHF", TypeS32, reverb + fieldOffset(&R::mOutsideVolumeHF),
                  "Outside sound cone level at high frequencies.");
    addTypedField("reverbDopplerFactor", TypeF32, reverb + fieldOffset(&R::mDopplerFactor),
                  "Per-source doppler factor.");
    addTypedField("reverbReverbRolloffFactor", TypeF32, reverb + fieldOffset(&R::mReverbRolloffFactor),
                  "Per-source logarithmic falloff factor.");
    addTypedField("reverbRoomRolloffFactor", TypeF32, reverb + fieldOffset(&R::mRoomRolloffFactor),
                  "Room effect falloff factor.");
    addTypedField("reverbAirAbsorptionFactor", TypeF32, reverb + fieldOffset(&R::mAirAbsorptionFactor),
                  "Multiplies the environment's air absorption.");
    addTypedField("reverbFlags", TypeS32, reverb + fieldOffset(&R::mFlags), "Bitfield of reverb flags.");
    endFieldGroup("Reverb");

    // The parent's fields are added after this class's own groups, which are all closed by now.
    Parent::registerFields();

    // Iterates by reference so that the address handed over points into the static table; a
    // by-value loop variable would give the address of a local that dies each pass.
    for (const ReverbFlagConstant& constant : kReverbFlagConstants)
        Con::addConstant(constant.name, &constant.value);
}

// Repairs fields in place and can be run repeatedly. Some steps rely on earlier ones: the maximum
// distance is checked against the repaired reference distance, and the outer cone against the
// repaired inner one.
void SFXDescription::clampFields()
{
    // A default-constructed description supplies the fallbacks from the member initializers in the
    // header, so changing a default there changes the repair value here too.
    const SFXDescription d;
    // The finite check has to come first because std::clamp returns NaN unchanged. A volume of 1.7
    // becomes 1, while NaN becomes the default.
    mVolume = std::clamp(sfxFiniteOr(mVolume, d.mVolume), 0.0f, 1.0f);
    mPitch = sfxFiniteOr(mPitch, d.mPitch);
    // Zero and negative pitches become normal speed rather than a small positive value.
    if (mPitch <= 0.0f)
        mPitch = 1.0f;
    clampNonNegative(mFadeInTime, d.mFadeInTime);
    clampNonNegative(mFadeOutTime, d.mFadeOutTime);
    mRolloffFactor = sfxFiniteOr(mRolloffFactor, d.mRolloffFactor);
    // -1 is the marker for the global rolloff setting, so every negative value is folded onto it:
    // -0.3 becomes -1. Zero is kept as a real factor.
    if (mRolloffFactor < 0.0f)
        mRolloffFactor = -1.0f;
    clampNonNegative(mMinDistance, d.mMinDistance);
    mMaxDistance = sfxFiniteOr(mMaxDistance, d.mMaxDistance);
    // Ensures the maximum distance ends strictly above the reference distance. A reference of 100
    // with a maximum of 50 gives 100.01. At 100000000 floats are 8 apart, so adding 0.01 changes
    // nothing and the next float, 100000008, is used.
    if (mMinDistance >= mMaxDistance)
    {
        // Far out, 0.01 is below the float's step: take the next float up
        // (and keep one above the reference distance).
        mMinDistance = std::min(mMinDistance, std::nextafter(std::numeric_limits<float>::max(), 0.0f));
        mMaxDistance =
            std::max(mMinDistance + 0.01f, std::nextafter(mMinDistance, std::numeric_limits<float>::max()));
    }
    mConeInsideAngle = std::clamp(mConeInsideAngle, 0, 360);
    // Capped at 360 first, then raised to the inner angle, so the outer cone is never the narrower
    // one: inside 200 with outside 90 gives 200 for both.
    mConeOutsideAngle = std::max(std::min(mConeOutsideAngle, 360), mConeInsideAngle);
    mConeOutsideVolume = std::clamp(sfxFiniteOr(mConeOutsideVolume, d.mConeOutsideVolume), 0.0f, 1.0f);
    // Custom reverb exists only for 3D sounds; packData likewise sends the reverb values only
    // inside its 3D block.
    if (!mIs3D)
        mUseCustomReverb = false;
    mReverb.clampValues();
    // Packets of no seconds, or no packets read ahead, would stall a stream
    // for ever; more than the 8 bits they travel in would arrive cut.
    mStreamPacketSize = std::clamp(mStreamPacketSize, 1, 255);
    mStreamReadAhead = std::clamp(mStreamReadAhead, 1, 255);
    // Priority is only required to be finite; no upper or lower bound is applied.
    mPriority = sfxFiniteOr(mPriority, d.mPriority);
    // Each axis is repaired on its own, so one bad component does not discard the others. Negative
    // values are left as they are.
    for (std::uint32_t i = 0; i < 3; ++i)
        mScatterDistance[i] = sfxFiniteOr(mScatterDistance[i], 0.0f);
    // Non-finite curve parameters become -1, a fixed value rather than one taken from the default
    // object.
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        mFadeInEase.mParam[i] = sfxFiniteOr(mFadeInEase.mParam[i], -1.0f);
        mFadeOutEase.mParam[i] = sfxFiniteOr(mFadeOutEase.mParam[i], -1.0f);
    }
}

// Registers the description. A parent failure returns before the object joins the set or runs any
// script; an unresolved channel is only logged and does not fail the add.
bool SFXDescription::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // dynamic_cast gives null both for a missing object and for one that is not a SimSet, so
    // without the set this step is skipped.
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXDescriptionSet")))
        set->addObject(this);

    // "channel" is not among the fields registered above, so it is fetched by name. An absent or
    // empty value leaves mSourceGroup as it was set.
    const char* channel = getDataField(StringTable::get().insert("channel"), nullptr);
    if (channel && *channel)
    {
        // The channel text goes to the script as an argument, never as code.
        const char* argv[] = {"sfxOldChannelToGroup", channel};
        // The count of 2 includes the function name itself. The script's result is taken as text
        // and looked up as an object name or id on the next line.
        const String group = Con::executeFunctionTexts(2, argv).getText();
        // Replaces whatever sourceGroup held, so a channel takes precedence. If the name finds
        // nothing, or an object that is not an SFXSource, the group ends up null and the error
        // below is logged.
        mSourceGroup = dynamic_cast<SFXSource*>(Sim::lookupObject(group.c_str()));
        if (!mSourceGroup.getPointer())
            Con::errorLine("SFXDescription::onAdd - could not resolve channel '%s' to SFXSource", channel);
    }

    // Runs last so the description is in range by the time onAdd reports success.
    clampFields();
    return true;
}

// Clamping comes before the notifications, so sources that re-read the description see repaired
// values and not the raw edit.
void SFXDescription::inspectPostApply()
{
    Parent::inspectPostApply();
    clampFields();
    auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet"));
    if (!sources)
        return;
    // The size is read again on each pass, so the index stays within the set even if a
    // notification shrinks it.
    for (std::uint32_t i = 0; i < sources->size(); ++i)
    {
        // Members that are not sources cast to null and are skipped. The match is by identity, so
        // sources using another description with equal values are not notified.
        auto* source = dynamic_cast<SFXSource*>(sources->at(i));
        if (source && source->getDescription() == this)
            source->notifyDescriptionChanged();
    }
}

// Writes the fields without tags, so unpackData must read the same widths in the same order.
// Adding, moving or resizing a field here means the same change there, or everything after it is
// misread.
void SFXDescription::packData(BitStream* stream)
{
    Parent::packData(stream);
    // Volume is the only value outside the 3D block reduced to six bits; pitch and priority go as
    // full floats.
    stream->writeInt(unitToSixBits(mVolume), 6);
    stream->write(mPitch);
    stream->write(mPriority);
    stream->writeFlag(mIsLooping);
    stream->writeFlag(mFadeLoops);
    stream->writeFlag(mIsStreaming);
    // This flag and the custom reverb flag must precede the optional blocks, because the reader
    // uses them to decide whether those blocks are present.
    stream->writeFlag(mIs3D);
    stream->writeFlag(mUseCustomReverb);
    stream->writeFlag(mUseHardware);
    // The group is a weak reference, so the pointer handed over is null when none was set or the
    // source has been deleted.
    sfxWrite(stream, mSourceGroup.getPointer());
    // A 2D sound sends none of this block, which saves its bits. The reverb part is nested, so it
    // travels only when both flags are set.
    if (mIs3D)
    {
        stream->write(mMinDistance);
        stream->write(mMaxDistance);
        stream->write(mRolloffFactor);
        stream->write(mScatterDistance.x);
        stream->write(mScatterDistance.y);
        stream->write(mScatterDistance.z);
        stream->writeInt(angleToNineBits(mConeInsideAngle), 9);
        stream->writeInt(angleToNineBits(mConeOutsideAngle), 9);
        stream->writeInt(unitToSixBits(mConeOutsideVolume), 6);
        if (mUseCustomReverb)
        {
            // The limits passed here are part of the format: direct and room levels reach 1000,
            // the other levels stop at 0, and ratios end at 1 or 10. unpackData repeats each one.
            writeRangedReverb(stream, mReverb.mDirect, 1000);
            writeRangedReverb(stream, mReverb.mDirectHF, 0);
            writeRangedReverb(stream, mReverb.mRoom, 1000);
            writeRangedReverb(stream, mReverb.mRoomHF, 0);
            writeRangedReverb(stream, mReverb.mObstruction, 0);
            writeRatio(stream, mReverb.mObstructionLFRatio, 1.0f);
            writeRangedReverb(stream, mReverb.mOcclusion, 0);
            writeRatio(stream, mReverb.mOcclusionLFRatio, 1.0f);
            writeRatio(stream, mReverb.mOcclusionRoomRatio, 10.0f);
            writeRatio(stream, mReverb.mOcclusionDirectRatio, 10.0f);
            writeRangedReverb(stream, mReverb.mExclusion, 0);
            writeRatio(stream, mReverb.mExclusionLFRatio, 1.0f);
            writeRangedReverb(stream, mReverb.mOutsideVolumeHF, 0);
            writeRatio(stream, mReverb.mDopplerFactor, 10.0f);
            writeRatio(stream, mReverb.mReverbRolloffFactor, 10.0f);
            writeRatio(stream, mReverb.mRoomRolloffFactor, 10.0f);
            writeRatio(stream, mReverb.mAirAbsorptionFactor, 10.0f);
            stream->writeInt(mReverb.mFlags & 0x3F, 6);
        }
    }
    stream->write(mFadeInTime);
    stream->write(mFadeOutTime);
    // Clamped again because the fields are public and may have changed since the last clampFields.
    // A 0 can travel, but the receiver's own clampFields raises it to 1.
    stream->writeInt(std::clamp(mStreamPacketSize, 0, 255), 8);
    stream->writeInt(std::clamp(mStreamReadAhead, 0, 255), 8);
    writeEase(stream, mFadeInEase);
    writeEase(stream, mFadeOutEase);
    // One flag is written per slot even when it is empty, so names keep their index: with only
    // slot 2 set, the reader gets two false flags, a true flag with the name, then five false
    // flags.
    for (const InternedString& parameter : mParameters)
        if (stream->writeFlag(!parameter.isNull() && *parameter.c_str()))
            stream->writeString(parameter.c_str());
}

// Mirrors packData step by step and may run on a description already in use, so fields that were
// not sent keep their former values.
void SFXDescription::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Dividing by 63, the largest six-bit value, brings full volume back as exactly 1.
    mVolume = static_cast<float>(stream->readInt(6)) / 63.0f;
    sfxReadFloat(stream, mPitch);
    sfxReadFloat(stream, mPriority);
    mIsLooping = stream->readFlag();
    mFadeLoops = stream->readFlag();
    mIsStreaming = stream->readFlag();
    mIs3D = stream->readFlag();
    mUseCustomReverb = stream->readFlag();
    mUseHardware = stream->readFlag();

    SFXSource* group = nullptr;
    String errorText;
    // A group that cannot be resolved is logged but does not stop the read, since the remaining
    // fields still have to be taken from the stream in order.
    if (!sfxReadAndResolve(stream, &group, errorText))
        Con::errorLine("SFXDescription::unpackData: %s", errorText.c_str());
    mSourceGroup = group;

    // Tests the flag just read, not the earlier state. When it is false, the distances, cone and
    // scatter stay as they were.
    if (mIs3D)
    {
        sfxReadFloat(stream, mMinDistance);
        sfxReadFloat(stream, mMaxDistance);
        sfxReadFloat(stream, mRolloffFactor);
        sfxReadFloat(stream, mScatterDistance.x);
        sfxReadFloat(stream, mScatterDistance.y);
        sfxReadFloat(stream, mScatterDistance.z);
        mConeInsideAngle = stream->readInt(9);
        mConeOutsideAngle = stream->readInt(9);
        mConeOutsideVolume = static_cast<float>(stream->readInt(6)) / 63.0f;
        // The flag was read before the 3D block; if it arrives set for a 2D sound, no reverb data
        // is read and clampFields clears it.
        if (mUseCustomReverb)
        {
            mReverb.mDirect = readRangedReverb(stream, 1000);
            mReverb.mDirectHF = readRangedReverb(stream, 0);
            mReverb.mRoom = readRangedReverb(stream, 1000);
            mReverb.mRoomHF = readRangedReverb(stream, 0);
            mReverb.mObstruction = readRangedReverb(stream, 0);
            mReverb.mObstructionLFRatio = readRatio(stream, 1.0f);
            mReverb.mOcclusion = readRangedReverb(stream, 0);
            mReverb.mOcclusionLFRatio = readRatio(stream, 1.0f);
            mReverb.mOcclusionRoomRatio = readRatio(stream, 10.0f);
            mReverb.mOcclusionDirectRatio = readRatio(stream, 10.0f);
            mReverb.mExclusion = readRangedReverb(stream, 0);
            mReverb.mExclusionLFRatio = readRatio(stream, 1.0f);
            mReverb.mOutsideVolumeHF = readRangedReverb(stream, 0);
            mReverb.mDopplerFactor = readRatio(stream, 10.0f);
            mReverb.mReverbRolloffFactor = readRatio(stream, 10.0f);
            mReverb.mRoomRolloffFactor = readRatio(stream, 10.0f);
            mReverb.mAirAbsorptionFactor = readRatio(stream, 10.0f);
            mReverb.mFlags = stream->readInt(6);
        }
    }
    sfxReadFloat(stream, mFadeInTime);
    sfxReadFloat(stream, mFadeOutTime);
    mStreamPacketSize = stream->readInt(8);
    mStreamReadAhead = stream->readInt(8);
    readEase(stream, mFadeInEase);
    readEase(stream, mFadeOutEase);
    for (InternedString& parameter : mParameters)
    {
        // Cleared before the flag is checked, so a slot the sender left empty loses its old name
        // when a description is updated in place.
        parameter = InternedString();
        if (!stream->readFlag())
            continue;
        char name[256] = {};
        if (stream->readString(name))
            parameter = StringTable::get().insert(name);
    }
    // Values from the peer (a cone angle of 511, a pitch of 0) are held to
    // their ranges at once, also for a description already registered.
    clampFields();
}

// Both ids are constant-initialized, so they already hold -1 when the constructors of the type
// objects below receive their addresses.
std::int32_t TypeSFXDescriptionName = -1;
std::int32_t TypeSFXDescriptionRef = -1;

namespace
{
SFXObjectNameType<SFXDescription> gTypeSFXDescriptionName(&TypeSFXDescriptionName, "TypeSFXDescriptionName",
                                                          "SFXDescription");
SimObjectRefConsoleBaseType<SFXDescription> gTypeSFXDescriptionRef(&TypeSFXDescriptionRef,
                                                                   "TypeSFXDescriptionRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXDescription);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXDescription);
