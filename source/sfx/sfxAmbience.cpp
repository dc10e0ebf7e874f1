// The ambient sound space datablock: fields, change signal and network form.
#include "sfx/sfxAmbience.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxNameType.h"

namespace
{
constexpr const char* kAmbienceDoc = "An ambient sound environment.";
} // namespace

ConcreteClassRep<SFXAmbience> SFXAmbience::sClassRep("SFXAmbience", "TypeSFXAmbience",
                                                     &SimDataBlock::sClassRep, "SFX", kAmbienceDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::DataBlockKind);

const EngineTypeInfo* SFXAmbience::staticGetType()
{
    // Built at the first call and reused afterwards, so the returned pointer stays the same. The
    // parent's type is fetched as a constructor argument and therefore exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXAmbience, _Private::_ConcreteClassBase<SFXAmbience>>>
        sType("SFXAmbience", &EngineExportScope::root(), kAmbienceDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXAmbience::getType() const
{
    return staticGetType();
}

// Ties script field names to members by their offset. "states" is an array field of MaxStates
// elements, so its count has to match the member array.
void SFXAmbience::registerFields()
{
    beginFieldGroup("Sound");
    addTypedField("environment", TypeSFXEnvironmentName, fieldOffset(&SFXAmbience::mEnvironment),
                  "Reverb environment active in the ambience zone.");
    addTypedField("soundTrack", TypeSFXTrackName, fieldOffset(&SFXAmbience::mSoundTrack),
                  "Sound track to play in the ambience zone.");
    addTypedField("rolloffFactor", TypeF32, fieldOffset(&SFXAmbience::mRolloffFactor),
                  "The rolloff factor to apply to distance-based volume attenuation in this space.");
    addTypedField("dopplerFactor", TypeF32, fieldOffset(&SFXAmbience::mDopplerFactor),
                  "The factor to apply to the doppler affect in this space.");
    addTypedField("states", TypeSFXStateName, fieldOffset(&SFXAmbience::mStates), MaxStates,
                  "States to activate when the ambient zone is entered.");
    endFieldGroup("Sound");
    Parent::registerFields();
}

Signal<void(SFXAmbience*)>& SFXAmbience::getChangeSignal()
{
    // Created on first use, so a listener may connect during static initialisation, whatever the
    // order of the files.
    static Signal<void(SFXAmbience*)> sSignal;
    return sSignal;
}

bool SFXAmbience::onAdd()
{
    // The parent goes first: an ambience it rejects must not end up in the set.
    if (!Parent::onAdd())
        return false;
    // A missing set is not an error; the ambience is then added without joining one.
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXAmbienceSet")))
        set->addObject(this);
    return true;
}

void SFXAmbience::inspectPostApply()
{
    // Listeners are told last, after the parent has done its part of the edit.
    Parent::inspectPostApply();
    getChangeSignal().notify(this);
}

// The order here is the format: environment, track, rolloff, doppler, then the states. unpackData
// must read the same sequence, so the two change together.
void SFXAmbience::packData(BitStream* stream)
{
    Parent::packData(stream);
    sfxWrite(stream, mEnvironment.getPointer());
    sfxWrite(stream, mSoundTrack.getPointer());
    stream->write(mRolloffFactor);
    stream->write(mDopplerFactor);
    // Empty slots are written as well. No count or index is sent, so a state's place in the stream
    // is what tells its slot, and both ends need the same MaxStates.
    for (const WeakRefPtr<SFXState>& state : mStates)
        sfxWrite(stream, state.getPointer());
}

void SFXAmbience::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Each reference is read together with its pending partner, which preload later resolves;
    // until then the object may not be reachable through the member.
    sfxRead(stream, mEnvironment, mPendingEnvironment);
    sfxRead(stream, mSoundTrack, mPendingSoundTrack);
    sfxReadFloat(stream, mRolloffFactor);
    sfxReadFloat(stream, mDopplerFactor);
    for (std::uint32_t i = 0; i < MaxStates; ++i)
        sfxRead(stream, mStates[i], mPendingStates[i]);
}

bool SFXAmbience::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // A server stops here, because pending references come only from unpackData.
    if (server)
        return true;
    if (!sfxResolve(mEnvironment, mPendingEnvironment, errorText) ||
        !sfxResolve(mSoundTrack, mPendingSoundTrack, errorText))
        return false;
    // Stops at the first state that fails; the references resolved before it stay set.
    for (std::uint32_t i = 0; i < MaxStates; ++i)
        if (!sfxResolve(mStates[i], mPendingStates[i], errorText))
            return false;
    return true;
}

// Both ids start at -1 and are passed by address to the type objects below.
std::int32_t TypeSFXAmbienceName = -1;
std::int32_t TypeSFXAmbienceRef = -1;

namespace
{
SFXObjectNameType<SFXAmbience> gTypeSFXAmbienceName(&TypeSFXAmbienceName, "TypeSFXAmbienceName",
                                                    "SFXAmbience");
SimObjectRefConsoleBaseType<SFXAmbience> gTypeSFXAmbienceRef(&TypeSFXAmbienceRef, "TypeSFXAmbienceRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXAmbience);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXAmbience);
