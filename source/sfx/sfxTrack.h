// SFXTrack: the abstract datablock of anything that plays as a sound source
// (a sound file or a play list). It holds the playback description and the
// names of up to eight parameters its sources attach to. This header also
// holds the network form of references to sound datablocks: a flag, then
// the datablock id as a 14-bit ranged value, or the name of a datablock
// that exists only on the sending side.
//
// Contract: main thread only. References held through the console types
// read null once their object is deleted. Between unpackData and preload
// on a client a reference is pending (an id or a name, SFXPendingReference)
// and its pointer is null; sfxResolve turns it into the object.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"

class BitStream;
class SFXDescription;

/// A reference to a sound datablock as it arrived: by id (id != 0) or by
/// name (name set); neither when the reference was null or is resolved.
struct SFXPendingReference
{
    std::uint32_t id = 0;
    InternedString name;

    bool isPending() const { return id != 0 || !name.isNull(); }
    void clear()
    {
        id = 0;
        name = InternedString();
    }
};

/// Writes a reference to a sound datablock (description, track, environment,
/// state or ambience): a flag (set), a flag (id outside 3..16386), then the
/// name cut to 255 characters or the id in 14 bits.
void sfxWrite(BitStream* stream, SimDataBlock* object);

/// Reads what sfxWrite wrote: the pointer becomes null, the reference pending.
void sfxReadPending(BitStream* stream, SFXPendingReference& pending);

/// Resolves a pending reference to an object of class className (tested by
/// isClass); null with errorText set, and the reference cleared, when none.
/// A reference that is not pending gives null and true in *resolved.
SimObject* sfxResolvePending(SFXPendingReference& pending, const char* className, bool (*isClass)(SimObject*),
                             String& errorText, bool* resolved);

template <class T>
void sfxRead(BitStream* stream, WeakRefPtr<T>& slot, SFXPendingReference& pending)
{
    slot = nullptr;
    sfxReadPending(stream, pending);
}

/// True when the slot needed nothing or now holds the object; false with
/// errorText set and the slot cleared.
template <class T>
bool sfxResolve(WeakRefPtr<T>& slot, SFXPendingReference& pending, String& errorText)
{
    if (!pending.isPending())
        return true;
    bool resolved = false;
    SimObject* object = sfxResolvePending(
        pending, T::sClassRep.getClassName().c_str(),
        [](SimObject* o) { return dynamic_cast<T*>(o) != nullptr; }, errorText, &resolved);
    slot = dynamic_cast<T*>(object);
    return resolved;
}

class SFXTrack : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t MaxNumParameters = 8;

    SFXTrack() = default;
    explicit SFXTrack(SFXDescription* description);

    static ConcreteClassRep<SFXTrack> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Refuses objects of this class itself; subclasses take no arguments.
    bool processArguments(std::int32_t argc, const char** argv) override;
    /// Supplies a missing description ("AudioEffects", else the first in
    /// SFXDescriptionSet), then joins SFXTrackSet; false when none exists.
    bool onAdd() override;
    /// Tells the sources playing this track.
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Clients resolve the description; a failure leaves it null.
    bool preload(bool server, String& errorText) override;

    SFXDescription* getDescription() const;
    InternedString getParameter(std::uint32_t index) const
    {
        return index < MaxNumParameters ? mParameters[index] : InternedString();
    }
    void setParameter(std::uint32_t index, InternedString name)
    {
        if (index < MaxNumParameters)
            mParameters[index] = name;
    }

protected:
    WeakRefPtr<SFXDescription> mDescription;
    SFXPendingReference mPendingDescription;
    InternedString mParameters[MaxNumParameters];
};

/// Console type of a WeakRefPtr<SFXTrack> given by object name or id; reads
/// back the track's name, or the empty text for none or an unnamed track.
extern std::int32_t TypeSFXTrackName;
/// Console type of a reference to a track by name or id.
extern std::int32_t TypeSFXTrackRef;
