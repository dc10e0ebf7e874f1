// Sound emitters: fields and their dirty bits, the ghost update, the
// client's source and the script interface.
#include "qnr/sound/sfxEmitter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "sfx/sfxSystem.h"

namespace
{
constexpr const char* kEmitterDoc =
    "@brief An invisible 3D object that emits sound.\n\n"
    "The emitter plays either a track datablock or a sound file of its own. Only client-side ghosts "
    "hold a sound source.\n\n@ingroup SFX";

/// The dirty bit a field change sets on the server, by field name.
struct FieldBit
{
    const char* name;
    // Bit of the dirty word, not yet shifted to its place in a ghost's update mask; settingsMask
    // does that.
    std::uint32_t bit;
};
// Names must match those given to addTypedField, since a name without a row gives no bit. The
// three placement fields share Transform. playOnAdd has no row, so changing it marks nothing by
// itself; its value goes along with whatever update is sent next.
constexpr FieldBit kFieldBits[] = {
    {"track", SFXEmitter::Track},
    {"fileName", SFXEmitter::Filename},
    {"useTrackDescriptionOnly", SFXEmitter::TrackOnly},
    {"isLooping", SFXEmitter::IsLooping},
    {"isStreaming", SFXEmitter::IsStreaming},
    {"sourceGroup", SFXEmitter::SourceGroup},
    {"volume", SFXEmitter::Volume},
    {"pitch", SFXEmitter::Pitch},
    {"fadeInTime", SFXEmitter::FadeInTime},
    {"fadeOutTime", SFXEmitter::FadeOutTime},
    {"is3D", SFXEmitter::Is3D},
    {"referenceDistance", SFXEmitter::ReferenceDistance},
    {"maxDistance", SFXEmitter::MaxDistance},
    {"scatterDistance", SFXEmitter::ScatterDistance},
    {"coneInsideAngle", SFXEmitter::ConeInsideAngle},
    {"coneOutsideAngle", SFXEmitter::ConeOutsideAngle},
    {"coneOutsideVolume", SFXEmitter::ConeOutsideVolume},
    {"position", SFXEmitter::Transform},
    {"rotation", SFXEmitter::Transform},
    {"scale", SFXEmitter::Transform},
};

// Linear search that ignores case, so "VOLUME" and "volume" both give 0x10. A null or unlisted
// name gives 0, which onStaticModified takes as nothing to send.
std::uint32_t fieldBit(const char* name)
{
    for (const FieldBit& field : kFieldBits)
        if (name && String(field.name).compare(name, 0, String::NoCase) == 0)
            return field.bit;
    return 0;
}

/// The settings bits carried in a ghost's update mask.
std::uint32_t settingsMask(std::uint32_t settings)
{
    // The settings need 21 bits (0x1FFFFF), and shifted by 11 they fill the 32-bit mask exactly.
    // MaxDistance, 0x100, becomes 0x80000. The low 11 bits stay free for the update bits, so a
    // further setting would not fit without widening the mask or lowering the shift.
    return (settings & SFXEmitter::AllSettings) << SFXEmitter::SettingsShift;
}

// Writes a presence flag and then the value only when present, so an unchanged setting costs one
// bit. The overload is picked by the type of the description's field and fixes the wire format, so
// readSetting must be given a variable of the same type.
void writeSetting(BitStream* stream, bool present, float value)
{
    if (stream->writeFlag(present))
        stream->write(value);
}

void writeSetting(BitStream* stream, bool present, std::int32_t value)
{
    if (stream->writeFlag(present))
        stream->write(value);
}

// Without this overload a bool would convert to a number and take a full value on the wire, while
// readSetting expects a single flag.
void writeSetting(BitStream* stream, bool present, bool value)
{
    if (stream->writeFlag(present))
        stream->writeFlag(value);
}

/// Reads one setting written by writeSetting; true (and the dirty bit) when
/// it was present.
template <class T>
void readSetting(BitStream* stream, T& value, std::uint32_t bit, std::uint32_t& dirty)
{
    if (!stream->readFlag())
        return;
    if constexpr (std::is_same_v<T, bool>)
        value = stream->readFlag();
    else
    {
        // Read into a temporary so that a failed read leaves the old value in place. The dirty bit
        // is still set below, which merely applies the old value again.
        T read{};
        if (stream->read(&read))
            value = read;
    }
    dirty |= bit;
}
} // namespace

ConcreteClassRep<SFXEmitter> SFXEmitter::sClassRep("SFXEmitter", "TypeSFXEmitter", &SceneObject::sClassRep,
                                                   "3D Sound", "A 3D object emitting sound.",
                                                   AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

// The type is built on the first call. Asking SceneObject for its type in the constructor's
// arguments makes the parent's exist first, whatever order the static objects are initialised in.
const EngineTypeInfo* SFXEmitter::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXEmitter, _Private::_ConcreteClassBase<SFXEmitter>>>
        sType("SFXEmitter", &EngineExportScope::root(), kEmitterDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXEmitter::getType() const
{
    return staticGetType();
}

// mLocalProfile is handed the address of mDescription, so mDescription must stay declared before
// it in the class. A source made from the local profile thereby works from the emitter's own
// settings.
SFXEmitter::SFXEmitter() : mLocalProfile(&mDescription, String(), false)
{
    setTypeMask(getTypeMask() | MarkerObjectType);
    // ScopeAlways keeps the emitter ghosted to clients wherever their camera is.
    mNetFlags |= Ghostable | ScopeAlways;
    // The box reaches 1 unit from the centre on each axis, so a uniform scale of 30 makes it reach
    // 30. This is what lets the scale stand for maxDistance.
    setObjBox(Box3F(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    mDescription.mIsLooping = true;
    mDescription.mIs3D = true;
    mDescription.mFadeInTime = -1.0f;
    mDescription.mFadeOutTime = -1.0f;
    mLocalProfile.subscribe();
}

// Normally onRemove has already deleted the source and cleared the pointer. The weak pointer also
// reads as null if something else deleted the source, so it is not deleted twice.
SFXEmitter::~SFXEmitter()
{
    if (SFXSource* source = mSource.getPointer())
        source->deleteObject();
}

void SFXEmitter::initPersistFields()
{
    using D = SFXDescription;
    // The playback settings live inside mDescription, so each of their offsets is this base plus
    // the offset within SFXDescription. A field of the emitter itself, such as mTrack, must not
    // add it.
    const std::int32_t d = fieldOffset(&SFXEmitter::mDescription);
    beginFieldGroup("Media");
    addTypedField("track", TypeSFXTrackName, fieldOffset(&SFXEmitter::mTrack),
                  "The track which the emitter should play.\n@note If assigned, this field will take "
                  "precedence over a fileName that may also be assigned to the emitter.");
    addTypedField("fileName", TypeStringFilename, fieldOffset(&SFXEmitter::mFileName),
                  "The sound file to play.\nUse either this property or track. If both are assigned, "
                  "track takes precedence.");
    endFieldGroup("Media");
    beginFieldGroup("Sound");
    addTypedField("playOnAdd", TypeBool, fieldOffset(&SFXEmitter::mPlayOnAdd),
                  "Whether playback of the emitter's sound should start as soon as the emitter object is "
                  "added to the level.");
    addTypedField("useTrackDescriptionOnly", TypeBool, fieldOffset(&SFXEmitter::mUseTrackDescriptionOnly),
                  "If this is true, all fields except for playOnAdd and track are ignored on the emitter "
                  "object.");
    addTypedField("isLooping", TypeBool, d + fieldOffset(&D::mIsLooping),
                  "Whether to play the sound in a loop.");
    addTypedField("isStreaming", TypeBool, d + fieldOffset(&D::mIsStreaming),
                  "Whether to use streamed playback.");
    addTypedField("sourceGroup", TypeSFXSourceName, d + fieldOffset(&D::mSourceGroup),
                  "The SFXSource to which to assign the sound of this emitter as a child.");
    addTypedField("volume", TypeF32, d + fieldOffset(&D::mVolume), "Volume level to apply to the sound.");
    addTypedField("pitch", TypeF32, d + fieldOffset(&D::mPitch), "Pitch shift to apply to the sound.");
    addTypedField("fadeInTime", TypeF32, d + fieldOffset(&D::mFadeInTime),
                  "Number of seconds to gradually fade in volume from zero when playback starts.");
    addTypedField("fadeOutTime", TypeF32, d + fieldOffset(&D::mFadeOutTime),
                  "Number of seconds to gradually fade out volume down to zero when playback is stopped "
                  "or paused.");
    endFieldGroup("Sound");
    beginFieldGroup("3D Sound");
    addTypedField("is3D", TypeBool, d + fieldOffset(&D::mIs3D), "Whether to play the sound as a 3D sound.");
    // The script name differs from the member: referenceDistance is mMinDistance, the lower bound
    // that setScale holds maxDistance to.
    addTypedField("referenceDistance", TypeF32, d + fieldOffset(&D::mMinDistance),
                  "Distance at which to start volume attenuation of the 3D sound.");
    addTypedField("maxDistance", TypeF32, d + fieldOffset(&D::mMaxDistance),
                  "Distance at which to stop volume attenuation of the 3D sound.");
    addTypedField("scatterDistance", TypePoint3F, d + fieldOffset(&D::mScatterDistance),
                  "Bounds on random offset to apply to initial 3D sound position.");
    addTypedField("coneInsideAngle", TypeS32, d + fieldOffset(&D::mConeInsideAngle),
                  "Angle of inner volume cone of 3D sound in degrees.");
    addTypedField("coneOutsideAngle", TypeS32, d + fieldOffset(&D::mConeOutsideAngle),
                  "Angle of outer volume cone of 3D sound in degrees.");
    addTypedField("coneOutsideVolume", TypeF32, d + fieldOffset(&D::mConeOutsideVolume),
                  "Volume scale factor of outside of outer volume 3D sound cone.");
    endFieldGroup("3D Sound");
    Parent::initPersistFields();
}

// ---- Registration ------------------------------------------------------------------

bool SFXEmitter::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isClientObject())
    {
        // The initial unpackUpdate leaves its changes in mDirty and does not call _update, so the
        // source is first made here. It has to come before the play below, which would otherwise
        // find no source.
        _update();
        if (mPlayOnAdd)
            if (SFXSource* source = mSource.getPointer())
                source->play(-1.0f);
    }
    else
    {
        mDescription.clampFields();
        static const InternedString profileField = StringTable::get().insert("profile");
        static const InternedString channelField = StringTable::get().insert("channel");
        // Fields of levels written before tracks and source groups.
        const char* profile = getDataField(profileField, nullptr);
        // An assigned track wins over the old field, which is then left alone and not looked up.
        if (!mTrack.getPointer() && profile && *profile)
        {
            // An object of another class under that name fails the cast and is reported just like
            // a missing one.
            if (auto* track = dynamic_cast<SFXTrack*>(Sim::lookupObject(profile)))
            {
                mTrack = track;
                // Emptied once converted, so the old field is not resolved again. After a failed
                // lookup it keeps its text.
                setDataField(profileField, nullptr, "");
            }
            else
                Con::errorLine("SFXEmitter::onAdd - No SFXTrack '%s' in SFXEmitter '%i' (%s)", profile,
                               static_cast<std::int32_t>(getId()),
                               getName().isNull() ? "" : getName().c_str());
        }
        const char* channel = getDataField(channelField, nullptr);
        if (channel && *channel)
        {
            // The level's text is an argument of the script function, never
            // script text of its own.
            const String value(channel);
            SFXSource* group = nullptr;
            if (Con::functionExists("sfxOldChannelToGroup"))
            {
                const char* argv[] = {"sfxOldChannelToGroup", value.c_str()};
                // The result is copied into a String before the lookup, so it does not depend on
                // the script engine's own buffer. An empty result counts as unresolved and skips
                // the lookup.
                const String result(Con::executeFunctionTexts(2, argv).getText());
                group =
                    result.isEmpty() ? nullptr : dynamic_cast<SFXSource*>(Sim::lookupObject(result.c_str()));
            }
            if (group)
            {
                mDescription.mSourceGroup = group;
                setDataField(channelField, nullptr, "");
            }
            else
                Con::errorLine("SFXEmitter::onAdd - could not resolve channel '%s' to SFXSource",
                               value.c_str());
        }
    }
    // The emitter's own range here, even when the track's description is
    // in force; edits and scaling mirror that one.
    const float range = mDescription.mMaxDistance;
    // The parent's setScale is called directly because the emitter's own would mark MaxDistance as
    // changed and, with useTrackDescriptionOnly set, take the track's range instead.
    Parent::setScale(Point3F(range, range, range));
    // The box depends on the scale just set and has to be current when the scene takes the object
    // in.
    updateWorldBox();
    addToScene();
    return true;
}

void SFXEmitter::onRemove()
{
    // The source goes first, while the emitter is still registered. Clearing mSource leaves
    // nothing for the destructor to delete.
    if (SFXSource* source = mSource.getPointer())
        source->deleteObject();
    mSource = nullptr;
    removeFromScene();
    Parent::onRemove();
}

// ---- Settings -------------------------------------------------------------------------

void SFXEmitter::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // Field changes on a client ghost stay local: they set no dirty bit here and send nothing.
    if (!isServerObject())
        return;
    // Every change is ORed in and rides in each ghost's own mask, so no
    // change is lost to a later one or to another connection.
    const std::uint32_t bit = fieldBit(slotName);
    if (!bit)
        return;
    mDirty |= bit;
    // For "volume" the settings part is 0x10 << 11 = 0x8000, which packUpdate shifts back down to
    // find the Volume bit. mDirty is not consulted for sending.
    markDirtyBits(DirtyUpdateMask | settingsMask(bit));
}

// The transform travels under its own update bit. packUpdate tests that bit and not the Transform
// setting, so this call is what gets a move sent to the ghosts.
void SFXEmitter::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    if (isServerObject())
        markDirtyBits(TransformUpdateMask);
}

// Falls back to the emitter's own distance when the track is unset or has no description, even
// with useTrackDescriptionOnly set.
float SFXEmitter::rangeMaxDistance() const
{
    SFXTrack* track = mTrack.getPointer();
    if (mUseTrackDescriptionOnly && track && track->getDescription())
        return track->getDescription()->mMaxDistance;
    return mDescription.mMaxDistance;
}

void SFXEmitter::mirrorRangeInScale()
{
    const float range = rangeMaxDistance();
    // Must be the parent's setScale: the emitter's own calls this method in track-only mode and
    // would recurse without end, and otherwise would write the range back into mMaxDistance.
    Parent::setScale(Point3F(range, range, range));
}

// Scaling the emitter edits its audible range. The three axes are averaged into one distance, so a
// scale of (10, 20, 60) gives a maxDistance of 30 and the stored scale becomes (30, 30, 30).
void SFXEmitter::setScale(const Point3F& scale)
{
    SFXTrack* track = mTrack.getPointer();
    if (mUseTrackDescriptionOnly && track)
    {
        // The range belongs to the track here, so the requested scale is dropped and the track's
        // distance put back.
        mirrorRangeInScale();
        return;
    }
    float maxDistance = (scale.x + scale.y + scale.z) / 3.0f;
    // Keeps maxDistance from falling below the reference distance: an average of 30 with a
    // reference distance of 50 gives 50. A NaN or infinite average also ends up at the reference
    // distance, so it reaches neither the description nor the box.
    if (!std::isfinite(maxDistance) || maxDistance < mDescription.mMinDistance)
        maxDistance = mDescription.mMinDistance;
    mDescription.mMaxDistance = maxDistance;
    // Set on clients too, where the next _update passes the new distance on to the source.
    mDirty |= MaxDistance;
    if (isServerObject())
        markDirtyBits(DirtyUpdateMask | settingsMask(MaxDistance));
    Parent::setScale(Point3F(maxDistance, maxDistance, maxDistance));
}

void SFXEmitter::inspectPostApply()
{
    Parent::inspectPostApply();
    // An edit may have changed maxDistance, the track or useTrackDescriptionOnly, each of which
    // can move the range that the scale mirrors.
    mirrorRangeInScale();
    if (isServerObject())
        markDirtyBits(SourcePlayMask);
}

// ---- Network -----------------------------------------------------------------------------

std::uint32_t SFXEmitter::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    std::uint32_t settings = (mask >> SettingsShift) & AllSettings;
    if (stream->writeFlag(mask & InitialUpdateMask))
    {
        // A new ghost has none of the settings, so all are sent. Pending play and stop requests
        // are dropped because the ghost has no source yet; its onAdd starts playback if playOnAdd
        // says so.
        settings = AllSettings;
        mask &= ~(SourcePlayMask | SourceStopMask);
    }
    // Sent with each update, since it has no dirty bit of its own.
    stream->writeFlag(mPlayOnAdd);
    if (stream->writeFlag(mask & TransformUpdateMask))
        stream->writeTransform(getTransform());
    if (stream->writeFlag(settings & Track))
        sfxWrite(stream, mTrack.getPointer());
    // The limit of 255 characters fits the 256-byte buffer in unpackUpdate with its terminator.
    if (stream->writeFlag(settings & Filename))
        stream->writeString(mFileName.c_str(), 255);
    const SFXDescription& d = mDescription;
    writeSetting(stream, settings & Volume, d.mVolume);
    writeSetting(stream, settings & Pitch, d.mPitch);
    writeSetting(stream, settings & IsLooping, d.mIsLooping);
    writeSetting(stream, settings & IsStreaming, d.mIsStreaming);
    writeSetting(stream, settings & Is3D, d.mIs3D);
    writeSetting(stream, settings & ReferenceDistance, d.mMinDistance);
    writeSetting(stream, settings & MaxDistance, d.mMaxDistance);
    writeSetting(stream, settings & ConeInsideAngle, d.mConeInsideAngle);
    writeSetting(stream, settings & ConeOutsideAngle, d.mConeOutsideAngle);
    writeSetting(stream, settings & ConeOutsideVolume, d.mConeOutsideVolume);
    if (stream->writeFlag(settings & SourceGroup))
        sfxWrite(stream, d.mSourceGroup.getPointer());
    writeSetting(stream, settings & FadeInTime, d.mFadeInTime);
    writeSetting(stream, settings & FadeOutTime, d.mFadeOutTime);
    if (stream->writeFlag(settings & ScatterDistance))
    {
        stream->write(d.mScatterDistance.x);
        stream->write(d.mScatterDistance.y);
        stream->write(d.mScatterDistance.z);
    }
    // Loses nothing for other connections, as each one's changes are held in its own mask and not
    // in this word.
    mDirty = 0;
    // Written whether or not it changed. The TrackOnly bit serves to get an update sent; the ghost
    // finds out for itself whether the value differs.
    stream->writeFlag(mUseTrackDescriptionOnly);
    stream->writeFlag(mask & SourcePlayMask);
    stream->writeFlag(mask & SourceStopMask);
    return left;
}

// Reads in the exact order of packUpdate, gathers what changed in mDirty, and lets _update apply
// it to the source. Values are stored first and clamped together once all the numeric settings are
// in.
void SFXEmitter::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    const bool initial = stream->readFlag();
    mPlayOnAdd = stream->readFlag();
    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        mDirty |= Transform;
        // Goes straight to the parent; the emitter's own setTransform adds only the marking that a
        // server object needs.
        Parent::setTransform(transform);
    }
    if (stream->readFlag())
    {
        SFXPendingReference pending;
        sfxRead(stream, mTrack, pending);
        String error;
        if (!sfxResolve(mTrack, pending, error))
            Con::errorLine("%s", error.c_str());
        // Set even when the track could not be resolved, so _update still replaces the source to
        // suit whatever mTrack now holds.
        mDirty |= Track;
    }
    if (stream->readFlag())
    {
        char name[256] = {};
        // After a failed read the name is empty, which _update treats as no file to play.
        if (!stream->readString(name))
            name[0] = '\0';
        mFileName = name;
        mDirty |= Filename;
    }
    SFXDescription& d = mDescription;
    readSetting(stream, d.mVolume, Volume, mDirty);
    readSetting(stream, d.mPitch, Pitch, mDirty);
    readSetting(stream, d.mIsLooping, IsLooping, mDirty);
    readSetting(stream, d.mIsStreaming, IsStreaming, mDirty);
    readSetting(stream, d.mIs3D, Is3D, mDirty);
    readSetting(stream, d.mMinDistance, ReferenceDistance, mDirty);
    // Finds out whether this very update carried maxDistance. The bit may still be set from an
    // earlier setScale, so it is cleared, the setting read, the bit tested and the old one put
    // back. With 0x100 set before and no distance sent, gotMaxDistance is false and 0x100
    // survives.
    const std::uint32_t before = mDirty;
    mDirty &= ~MaxDistance;
    readSetting(stream, d.mMaxDistance, MaxDistance, mDirty);
    const bool gotMaxDistance = (mDirty & MaxDistance) != 0;
    mDirty |= before & MaxDistance;
    readSetting(stream, d.mConeInsideAngle, ConeInsideAngle, mDirty);
    readSetting(stream, d.mConeOutsideAngle, ConeOutsideAngle, mDirty);
    readSetting(stream, d.mConeOutsideVolume, ConeOutsideVolume, mDirty);
    if (stream->readFlag())
    {
        SFXSource* group = d.mSourceGroup.getPointer();
        String error;
        // A group that cannot be resolved is reported and the previous one kept.
        if (sfxReadAndResolve(stream, &group, error))
            d.mSourceGroup = group;
        else
            Con::errorLine("%s", error.c_str());
        mDirty |= SourceGroup;
    }
    readSetting(stream, d.mFadeInTime, FadeInTime, mDirty);
    readSetting(stream, d.mFadeOutTime, FadeOutTime, mDirty);
    if (stream->readFlag())
    {
        // Taken over as a whole or not at all: one failed read or non-finite component keeps the
        // old vector.
        Point3F scatter(0.0f, 0.0f, 0.0f);
        if (stream->read(&scatter.x) && stream->read(&scatter.y) && stream->read(&scatter.z) &&
            std::isfinite(scatter.x) && std::isfinite(scatter.y) && std::isfinite(scatter.z))
            d.mScatterDistance = scatter;
        mDirty |= ScatterDistance;
    }
    // Out-of-range values from the wire are clamped before they are used.
    d.clampFields();
    // Comes after the clamp so that the scale mirrors the distance really in use. The parent's
    // setScale is called because the emitter's own would work the distance out again and mark it.
    if (gotMaxDistance)
        Parent::setScale(Point3F(d.mMaxDistance, d.mMaxDistance, d.mMaxDistance));
    const bool trackOnly = stream->readFlag();
    // The flag arrives with every update, but TrackOnly belongs to SourceChanging. Marking it
    // without comparing would delete and remake the source each time, even for a mere volume
    // change.
    if (trackOnly != mUseTrackDescriptionOnly)
        mDirty |= TrackOnly;
    mUseTrackDescriptionOnly = trackOnly;
    const bool playRequested = stream->readFlag();
    const bool stopRequested = stream->readFlag();
    // During the initial update onAdd has yet to run, and it makes the source. Later updates apply
    // their changes at once.
    if (!initial)
        _update();
    // Requests wait until after _update so that they act on the new source and not on one about to
    // be deleted. If both are present, the stop has the last word.
    if (playRequested)
        play();
    if (stopRequested)
        stop();
}

// ---- The client's source ----------------------------------------------------------------

void SFXEmitter::_update()
{
    SFXStatus status = SFXStatusNull;
    if (SFXSource* source = mSource.getPointer())
    {
        // Refreshed before its status is read. The status is remembered because a source that was
        // playing must go on playing after being replaced.
        source->update();
        status = source->getStatus();
    }
    mDescription.clampFields();
    const MatrixF transform = getTransform();
    const Point3F velocity = getVelocity();
    SFXSystem* system = SFXSystem::getSingleton();
    SFXTrack* track = mTrack.getPointer();

    if (mDirty & SourceChanging)
    {
        if (SFXSource* source = mSource.getPointer())
            source->deleteObject();
        mSource = nullptr;
        if (track)
        {
            // A missing sound system is handled like a failed creation: an error is logged and the
            // emitter stays silent.
            SFXSource* made = system ? system->createSource(track, &transform, &velocity) : nullptr;
            if (!made)
                Con::errorLine("SFXEmitter::_update() - failed to create sound for track %i (%s)",
                               static_cast<std::int32_t>(track->getId()),
                               track->getName().isNull() ? "" : track->getName().c_str());
            mSource = made;
            // Every setting of the emitter goes on top of the track's.
            mDirty = AllSettings;
        }
        else
        {
            // The local profile is reused for each file, so data loaded for the previous name has
            // to be dropped before a source is made from it.
            mLocalProfile.setFilename(mFileName);
            mLocalProfile.resetLoadedData();
            // With neither track nor file name there is simply no source, and no error is logged.
            if (!mFileName.isEmpty())
            {
                SFXSource* made =
                    system ? system->createSource(&mLocalProfile, &transform, &velocity) : nullptr;
                if (!made)
                    Con::errorLine("SFXEmitter::_update() - failed to create sound for: %s",
                                   mFileName.c_str());
                mSource = made;
            }
        }
        // A remade source starts if playOnAdd is set, even when the old one was stopped. Without
        // playOnAdd it starts only if the old one was playing.
        if (mPlayOnAdd)
            status = SFXStatusPlaying;
        // Cleared even when creation failed, so the attempt and its error message are not repeated
        // until another change asks for a new source.
        mDirty &= ~SourceChanging;
    }

    SFXSource* source = mSource.getPointer();
    // The other dirty bits stay set and are applied once a later change brings a source.
    if (!source)
        return;
    // Takes a track as well as the flag; with the flag alone the emitter's own settings still
    // apply.
    const bool override = mUseTrackDescriptionOnly && track;
    const SFXDescription& d = mDescription;
    if (!override)
    {
        if (mDirty & Volume)
            source->setVolume(d.mVolume);
        if (mDirty & Pitch)
            source->setPitch(d.mPitch);
        // The source takes both times in one call, so a change to either sends the pair.
        if (mDirty & (FadeInTime | FadeOutTime))
            source->setFadeTimes(d.mFadeInTime, d.mFadeOutTime);
        // An unset group leaves the source under its present parent.
        if ((mDirty & SourceGroup) && d.mSourceGroup.getPointer())
            d.mSourceGroup.getPointer()->addObject(source);
    }
    if (d.mIs3D)
    {
        if (mDirty & Transform)
        {
            source->setTransform(transform);
            source->setVelocity(velocity);
        }
        if (!override)
        {
            if (mDirty & (ReferenceDistance | MaxDistance))
                source->setMinMaxDistance(d.mMinDistance, d.mMaxDistance);
            if (mDirty & (ConeInsideAngle | ConeOutsideAngle | ConeOutsideVolume))
                source->setCone(static_cast<float>(d.mConeInsideAngle),
                                static_cast<float>(d.mConeOutsideAngle), d.mConeOutsideVolume);
        }
        // Done only in the 3D case. Distance and cone changes made while is3D is off keep their
        // bits and are applied when it is turned on.
        mDirty &= ~(ReferenceDistance | MaxDistance | ConeInsideAngle | ConeOutsideAngle | ConeOutsideVolume |
                    Transform);
    }
    if (status == SFXStatusPlaying)
        source->play(-1.0f);
    // These bits are cleared even if track-only mode skipped their setters. Turning that mode off
    // sets TrackOnly, which remakes the source and marks all settings again.
    mDirty &= ~(Volume | Transform | SourceGroup | FadeInTime | FadeOutTime | Pitch);
}

// ---- Playback requests ---------------------------------------------------------------------

void SFXEmitter::play()
{
    requestPlayback(SourcePlayMask);
}

void SFXEmitter::stop()
{
    requestPlayback(SourceStopMask);
}

// Expects exactly one of the two request bits; anything other than SourcePlayMask stops the
// source.
void SFXEmitter::requestPlayback(std::uint32_t request)
{
    if (SFXSource* source = mSource.getPointer())
    {
        if (request == SourcePlayMask)
            source->play(-1.0f);
        else
            source->stop(-1.0f);
        return;
    }
    // Without a source: every ghost is told (on a client this does nothing).
    clearDirtyBits(SourcePlayMask | SourceStopMask);
    markDirtyBits(request);
}

// Holds -1 until the type object below, which is given its address, is registered.
std::int32_t TypeSFXEmitterRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXEmitter> gTypeSFXEmitterRef(&TypeSFXEmitterRef, "TypeSFXEmitterRef");

void emitterPlay(SFXEmitter* emitter)
{
    emitter->play();
}

void emitterStop(SFXEmitter* emitter)
{
    emitter->stop();
}

// Null on the server, where _update, the one place that assigns a source, is not called.
SFXSource* emitterGetSource(SFXEmitter* emitter)
{
    return emitter->getSource();
}
} // namespace

ENGINE_EXPORT_CREATE(SFXEmitter);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXEmitter);
ENGINE_SCRIPT_METHOD0(SFXEmitter, play, emitterPlay, "virtual void play()",
                      "Manually start playback of the emitter's sound.\nIf this is called on the server-side "
                      "object, the play command will be related to all client-side ghosts.\n");
ENGINE_SCRIPT_METHOD0(SFXEmitter, stop, emitterStop, "virtual void stop()",
                      "Manually stop playback of the emitter's sound.\nIf this is called on the server-side "
                      "object, the stop command will be related to all client-side ghosts.\n");
ENGINE_EXPORT_METHOD0(SFXEmitter, getSource, emitterGetSource, "virtual SFXSource* getSource()",
                      "Get the sound source object from the emitter.\n\n@return The sound source used by the "
                      "emitter or null.@note This method will return null when called on the server-side "
                      "SFXEmitter object.  Only client-side ghosts actually hold on to %SFXSources.\n\n");

// Script counterpart of the exported getSource above: it returns the source's id as text instead
// of the object. Both counts of 2 cover the method name and the object, so the call takes no
// arguments.
ConsoleMethod(
    SFXEmitter, getSource, const char*, 2, 2,
    "Get the sound source object from the emitter.\n\n@return The sound source used by the emitter or "
    "null.@note This method will return null when called on the server-side SFXEmitter object.  Only "
    "client-side ghosts actually hold on to %SFXSources.\n\n")
{
    SFXSource* source = static_cast<SFXEmitter*>(object)->getSource();
    // Without a source the script gets an empty string, not an id of 0.
    return source ? EngineAPI::objectIdText(source) : "";
}
