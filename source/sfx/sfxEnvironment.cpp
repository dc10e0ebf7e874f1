// The reverb environment datablock: fields, clamping and network form.
#include "sfx/sfxEnvironment.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxNameType.h"

namespace
{
// Both registrations below, the console class rep and the engine type info, take this same text.
constexpr const char* kEnvironmentDoc = "@brief A reverb environment.\n\n@ingroup SFX\n";

// One named flag bit for scripts. registerFields passes on the address of value, which stays valid
// because the table has static storage.
struct EnvironmentFlagConstant
{
    const char* name;
    std::int32_t value;
};
// Each value is one distinct bit, so flags combine with a bitwise or: 1 | 32 gives 33, which sets
// the decay time scale and the high-frequency decay limit together.
constexpr EnvironmentFlagConstant kEnvironmentFlagConstants[] = {
    {"SFXEnvironment::REVERB_DECAYTIMESCALE", 1},
    {"SFXEnvironment::REVERB_REFLECTIONSSCALE", 2},
    {"SFXEnvironment::REVERB_REFLECTIONSDELAYSCALE", 4},
    {"SFXEnvironment::REVERB_REVERBSCALE", 8},
    {"SFXEnvironment::REVERB_REVERBDELAYSCALE", 16},
    {"SFXEnvironment::REVERB_DECAYHFLIMIT", 32},
    {"SFXEnvironment::REVERB_ECHOTIMESCALE", 64},
    {"SFXEnvironment::REVERB_MODULATIONTIMESCALE", 128},
    {"SFXEnvironment::REVERB_CORE0", 256},
    {"SFXEnvironment::REVERB_CORE1", 512},
    {"SFXEnvironment::REVERB_HIGHQUALITYREVERB", 1024},
    {"SFXEnvironment::REVERB_HIGHQUALITYDPL2REVERB", 2048},
};

/// The 29 words of the block in network order, each 4 bytes.
template <class Visit>
void forEachWord(SFXReverbSettings& r, Visit&& visit)
{
    // This order is the wire format. packData and unpackData both walk the block through here, so
    // they cannot disagree with each other, but adding, removing or moving a visit changes the
    // format for both ends. The count is 10 words up to here and the reflections delay, 3 for the
    // pan, 2, 3 for the second pan and 11 more: 29.
    visit(r.mEnvSize);
    visit(r.mEnvDiffusion);
    visit(r.mRoom);
    visit(r.mRoomHF);
    visit(r.mRoomLF);
    visit(r.mDecayTime);
    visit(r.mDecayHFRatio);
    visit(r.mDecayLFRatio);
    visit(r.mReflections);
    visit(r.mReflectionsDelay);
    // The pans are visited element by element, so the visitor only ever sees single 4-byte values
    // and needs no array case.
    for (float& pan : r.mReflectionsPan)
        visit(pan);
    visit(r.mReverb);
    visit(r.mReverbDelay);
    for (float& pan : r.mReverbPan)
        visit(pan);
    visit(r.mEchoTime);
    visit(r.mEchoDepth);
    visit(r.mModulationTime);
    visit(r.mModulationDepth);
    visit(r.mAirAbsorptionHF);
    visit(r.mHFReference);
    visit(r.mLFReference);
    visit(r.mRoomRolloffFactor);
    visit(r.mDiffusion);
    visit(r.mDensity);
    visit(r.mFlags);
}
} // namespace

ConcreteClassRep<SFXEnvironment> SFXEnvironment::sClassRep("SFXEnvironment", "TypeSFXEnvironment",
                                                           &SimDataBlock::sClassRep, "SFX", kEnvironmentDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

// The type info is built on the first call, and its parent's is fetched while building it. The
// parent is therefore ready first, whatever order the program's static objects are initialised in.
const EngineTypeInfo* SFXEnvironment::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SFXEnvironment, _Private::_ConcreteClassBase<SFXEnvironment>>>
        sType("SFXEnvironment", &EngineExportScope::root(), kEnvironmentDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXEnvironment::getType() const
{
    return staticGetType();
}

void SFXEnvironment::registerFields()
{
    using R = SFXReverbSettings;
    // Field offsets count from the start of the datablock, not of the reverb block, so each one is
    // the sum of two: with mReverb at 200 and a member 8 bytes into it, the field lies at 208.
    const std::int32_t base = fieldOffset(&SFXEnvironment::mReverb);
    beginFieldGroup("Reverb");
    addTypedField("envSize", TypeF32, base + fieldOffset(&R::mEnvSize), "Environment size in meters.");
    addTypedField("envDiffusion", TypeF32, base + fieldOffset(&R::mEnvDiffusion), "Environment diffusion.");
    addTypedField("room", TypeS32, base + fieldOffset(&R::mRoom), "Room effect level at mid-frequencies.");
    addTypedField("roomHF", TypeS32, base + fieldOffset(&R::mRoomHF),
                  "Relative room effect level at high frequencies.");
    addTypedField("roomLF", TypeS32, base + fieldOffset(&R::mRoomLF),
                  "Relative room effect level at low frequencies.");
    addTypedField("decayTime", TypeF32, base + fieldOffset(&R::mDecayTime),
                  "Reverberation decay time at mid frequencies.");
    addTypedField("decayHFRatio", TypeF32, base + fieldOffset(&R::mDecayHFRatio),
                  "High-frequency to mid-frequency decay time ratio.");
    addTypedField("decayLFRatio", TypeF32, base + fieldOffset(&R::mDecayLFRatio),
                  "Low-frequency to mid-frequency decay time ratio.");
    addTypedField("reflections", TypeS32, base + fieldOffset(&R::mReflections),
                  "Early reflections level relative to room effect.");
    addTypedField("reflectionsDelay", TypeF32, base + fieldOffset(&R::mReflectionsDelay),
                  "Initial reflection delay time.");
    // The 3 is the element count; it has to match the array that forEachWord walks for the same
    // member.
    addTypedField("reflectionsPan", TypeF32, base + fieldOffset(&R::mReflectionsPan), 3,
                  "Early reflections panning vector.");
    addTypedField("reverb", TypeS32, base + fieldOffset(&R::mReverb),
                  "Late reverberation level relative to room effect.");
    addTypedField("reverbDelay", TypeF32, base + fieldOffset(&R::mReverbDelay),
                  "Late reverberation delay time relative to initial reflection.");
    addTypedField("reverbPan", TypeF32, base + fieldOffset(&R::mReverbPan), 3,
                  "Late reverberation panning vector.");
    addTypedField("echoTime", TypeF32, base + fieldOffset(&R::mEchoTime), "Echo time.");
    addTypedField("echoDepth", TypeF32, base + fieldOffset(&R::mEchoDepth), "Echo depth.");
    addTypedField("modulationTime", TypeF32, base + fieldOffset(&R::mModulationTime), "Modulation time.");
    addTypedField("modulationDepth", TypeF32, base + fieldOffset(&R::mModulationDepth), "Modulation depth.");
    addTypedField("airAbsorptionHF", TypeF32, base + fieldOffset(&R::mAirAbsorptionHF),
                  "Change in level per meter at high frequencies.");
    addTypedField("HFReference", TypeF32, base + fieldOffset(&R::mHFReference),
                  "Reference high frequency in Hertz.");
    addTypedField("LFReference", TypeF32, base + fieldOffset(&R::mLFReference),
                  "Reference low frequency in Hertz.");
    addTypedField("roomRolloffFactor", TypeF32, base + fieldOffset(&R::mRoomRolloffFactor),
                  "Logarithmic distance attenuation rolloff scale factor for reverb room size effect.");
    addTypedField("diffusion", TypeF32, base + fieldOffset(&R::mDiffusion),
                  "Value that controls the echo density in the late reverberation decay.");
    addTypedField("density", TypeF32, base + fieldOffset(&R::mDensity),
                  "Value that controls the modal density in the late reverberation decay.");
    // Holds a combination of the constants registered at the end of this method.
    addTypedField("flags", TypeS32, base + fieldOffset(&R::mFlags), "A bitfield of reverb flags.");
    endFieldGroup("Reverb");
    Parent::registerFields();

    // The loop variable must stay a reference: a copy would hand addConstant the address of a
    // local that is gone after each round.
    for (const EnvironmentFlagConstant& constant : kEnvironmentFlagConstants)
        Con::addConstant(constant.name, &constant.value);
}

bool SFXEnvironment::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The cast yields null both when no object has that name and when it is not a set. The
    // environment then still registers successfully and is just not listed.
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXEnvironmentSet")))
        set->addObject(this);
    return true;
}

// Edited fields can hold out-of-range values until the clamp here.
void SFXEnvironment::inspectPostApply()
{
    Parent::inspectPostApply();
    mReverb.clampValues();
}

// Neither unpackData nor the field table clamps, so this brings such values into range. When the
// parent's preload fails, the block is left unclamped.
bool SFXEnvironment::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    mReverb.clampValues();
    return true;
}

void SFXEnvironment::packData(BitStream* stream)
{
    Parent::packData(stream);
    // The whole block goes out each time, 29 * 4 = 116 bytes after the parent's data, with the
    // values as they stand. The generic lambda lets each word pick the write overload of its own
    // type.
    forEachWord(mReverb, [stream](auto& word) { stream->write(word); });
}

void SFXEnvironment::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Reading goes into a copy that replaces the block only when all 29 words arrived. If the
    // tenth read fails, the nine good words are dropped too and mReverb keeps its old values; what
    // the parent has read stays applied.
    SFXReverbSettings read = mReverb;
    bool complete = true;
    // Once a read fails, the short circuit skips the stream for all remaining words, so a later
    // success cannot hide the failure.
    forEachWord(read, [stream, &complete](auto& word) { complete = complete && stream->read(&word); });
    if (complete)
        mReverb = read;
}

// Constant initialisers put -1 in place before the constructors of the type objects below run, so
// they cannot overwrite an id assigned there.
std::int32_t TypeSFXEnvironmentName = -1;
std::int32_t TypeSFXEnvironmentRef = -1;

namespace
{
// With the default error level, setting several arguments is reported as an error line and leaves
// the reference unchanged; a name that finds no environment clears it.
SFXObjectNameType<SFXEnvironment> gTypeSFXEnvironmentName(&TypeSFXEnvironmentName, "TypeSFXEnvironmentName",
                                                          "SFXEnvironment");
SimObjectRefConsoleBaseType<SFXEnvironment> gTypeSFXEnvironmentRef(&TypeSFXEnvironmentRef,
                                                                   "TypeSFXEnvironmentRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXEnvironment);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXEnvironment);
