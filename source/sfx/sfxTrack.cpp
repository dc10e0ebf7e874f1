// The sound-track datablock and the network form of sound datablock
// references.
#include "sfx/sfxTrack.h"

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxNameType.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kTrackDoc = "@brief Abstract base class for sound data that can be played back by the "
                                  "sound system.\n\n@ingroup SFX\n";

/// The ids datablocks take; others exist only on their own side.
constexpr std::uint32_t kFirstDataBlockId = 3;
// Both ends count, so 3..16386 holds 16384 ids, exactly what 14 bits can carry. sfxWrite and
// sfxReadPending must use the same two bounds, or the ids shift and the rest of the stream is
// misread.
constexpr std::uint32_t kLastDataBlockId = 16386;
} // namespace

void sfxWrite(BitStream* stream, SimDataBlock* object)
{
    if (!stream->writeFlag(object != nullptr))
        return;
    const std::uint32_t id = object->getId();
    // An id such as 2 or 20000 does not fit the ranged value and means nothing to the other side,
    // so the name goes instead. The flag tells the reader which form follows.
    if (stream->writeFlag(id < kFirstDataBlockId || id > kLastDataBlockId))
        stream->writeString(object->getName().isNull() ? "" : object->getName().c_str(), 255);
    else
        stream->writeRangedValue(id, kFirstDataBlockId, kLastDataBlockId);
}

void sfxReadPending(BitStream* stream, SFXPendingReference& pending)
{
    // Clearing first lets a null reference return early with neither id nor name set, and stops an
    // earlier reference from surviving the read.
    pending.clear();
    if (!stream->readFlag())
        return;
    if (stream->readFlag())
    {
        // Room for the 255 characters sfxWrite allows, plus the terminator.
        char name[256] = {};
        // After a failed read the buffer's content is not relied on; the name counts as empty.
        if (!stream->readString(name))
            name[0] = '\0';
        pending.name = StringTable::get().insert(name);
    }
    else
        pending.id = stream->readRangedValue(kFirstDataBlockId, kLastDataBlockId);
}

// The untyped half of sfxResolve: it works on SimObject and leaves the class test to isClass, so
// the template adds only the cast.
SimObject* sfxResolvePending(SFXPendingReference& pending, const char* className, bool (*isClass)(SimObject*),
                             String& errorText, bool* resolved)
{
    *resolved = true;
    if (!pending.isPending())
        return nullptr;
    SimObject* object = nullptr;
    // Ids sent over the network start at 3, so 0 can only mean that the reference came by name.
    if (pending.id != 0)
    {
        object = Sim::lookupObjectById(pending.id);
        // An object of another class is treated like a missing one; otherwise the caller's cast
        // would give null with no error text.
        if (!object || !isClass(object))
        {
            errorText = String::format("sfxResolve - Could not resolve networked %s datalock with id '%i'",
                                       className, static_cast<std::int32_t>(pending.id));
            object = nullptr;
        }
    }
    else
    {
        // An empty name is not looked up; it goes straight to the error below.
        object = *pending.name.c_str() ? Sim::lookupObject(pending.name.c_str()) : nullptr;
        if (!object || !isClass(object))
        {
            errorText =
                String::format("sfxResolve - Could not resolve local %s datablock with name '%s'", className,
                               NetConnection::printablePeerText(pending.name.c_str()).c_str());
            object = nullptr;
        }
    }
    // Cleared on failure as well, so a later call finds nothing pending and does not report the
    // same error again. The messages above must therefore be built before this.
    pending.clear();
    *resolved = object != nullptr;
    return object;
}

ConcreteClassRep<SFXTrack> SFXTrack::sClassRep("SFXTrack", "TypeSFXTrack", &SimDataBlock::sClassRep, "SFX",
                                               "Abstract base class for any kind of data that can be turned "
                                               "into SFXSources.",
                                               AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::DataBlockKind);

SFXTrack::SFXTrack(SFXDescription* description) : mDescription(description) {}

SFXDescription* SFXTrack::getDescription() const
{
    return mDescription.getPointer();
}

const EngineTypeInfo* SFXTrack::staticGetType()
{
    // Built on the first call. The parent's type is fetched as a constructor argument, so it
    // exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXTrack, _Private::_ConcreteClassBase<SFXTrack>>> sType(
        "SFXTrack", &EngineExportScope::root(), kTrackDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXTrack::getType() const
{
    return staticGetType();
}

void SFXTrack::registerFields()
{
    beginFieldGroup("Sound");
    addTypedField("description", TypeSFXDescriptionName, fieldOffset(&SFXTrack::mDescription),
                  "Playback setup description for this track.\n\nIf unassigned, the description named "
                  "\"AudioEffects\" will automatically be assigned to the track.  If this description is not "
                  "defined, track creation will fail.");
    addTypedField("parameters", TypeSFXParameterName, fieldOffset(&SFXTrack::mParameters), MaxNumParameters,
                  "Parameters to automatically attach to SFXSources created from this track.\nIndividual "
                  "parameters are identified by their #internalName.");
    endFieldGroup("Sound");
    Parent::registerFields();
}

bool SFXTrack::processArguments(std::int32_t argc, const char** argv)
{
    // getClassRep is virtual: a subclass returning its own class rep passes, while one that does
    // not override it is refused like SFXTrack itself.
    if (getClassRep() == &SFXTrack::sClassRep)
    {
        Con::errorLine("SFXTrack is an abstract base class that cannot be instantiated directly!");
        return false;
    }
    return Parent::processArguments(argc, argv);
}

bool SFXTrack::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A reference that is still pending also looks missing here and gets the default; preload
    // later replaces it with the resolved object.
    if (!mDescription.getPointer())
    {
        // An object named "AudioEffects" that is not a description casts to null, so the search
        // goes on to the set.
        SFXDescription* description = dynamic_cast<SFXDescription*>(Sim::lookupObject("AudioEffects"));
        if (!description)
        {
            auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXDescriptionSet"));
            if (set && set->size() > 0)
                description = dynamic_cast<SFXDescription*>(set->first());
        }
        if (!description)
        {
            Con::errorLine("SFXTrack(%s)::onAdd: The profile is missing a description!",
                           getName().isNull() ? "" : getName().c_str());
            return false;
        }
        mDescription = description;
    }
    // Joining comes last, so a track refused for lack of a description never enters the set. A
    // missing set is no failure.
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXTrackSet")))
        set->addObject(this);
    return true;
}

void SFXTrack::inspectPostApply()
{
    Parent::inspectPostApply();
    // The system exists only while the sound module runs; an edit outside that time has no sources
    // to tell.
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->notifyTrackChanged(this);
}

void SFXTrack::packData(BitStream* stream)
{
    Parent::packData(stream);
    sfxWrite(stream, mDescription.getPointer());
    // Every slot writes its flag, even when empty, so names keep their index. With only slot 2
    // set, the stream holds two clear flags, a set flag with the name, then five clear flags.
    for (const InternedString& parameter : mParameters)
        if (stream->writeFlag(!parameter.isNull()))
            stream->writeString(parameter.c_str(), 255);
}

void SFXTrack::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // The order must mirror packData: parent data, description, then parameters. The object may
    // not exist here yet, so only the pending reference is stored.
    sfxRead(stream, mDescription, mPendingDescription);
    for (InternedString& parameter : mParameters)
    {
        // Reset before the flag is read, so a parameter removed by the sender does not linger from
        // earlier data.
        parameter = InternedString();
        if (!stream->readFlag())
            continue;
        char name[256] = {};
        if (!stream->readString(name))
            name[0] = '\0';
        parameter = StringTable::get().insert(name);
    }
}

bool SFXTrack::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Pending references come only from unpackData; the server's description was set directly, so
    // there is nothing to resolve.
    if (server)
        return true;
    return sfxResolve(mDescription, mPendingDescription, errorText);
}

// These ids are constant-initialised, so they hold -1 before the type objects below are
// constructed, and no later initialisation overwrites them.
std::int32_t TypeSFXTrackName = -1;
std::int32_t TypeSFXTrackRef = -1;

namespace
{
SFXObjectNameType<SFXTrack> gTypeSFXTrackName(&TypeSFXTrackName, "TypeSFXTrackName", "SFXTrack");
SimObjectRefConsoleBaseType<SFXTrack> gTypeSFXTrackRef(&TypeSFXTrackRef, "TypeSFXTrackRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXTrack);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXTrack);
