// SFXSource: a sound source, and the group that sources join. Only what the
// descriptions need exists so far: the description the source plays with,
// the refresh a description asks for after an edit, membership of
// "SFXSourceSet", the console type "TypeSFXSourceName" and the network
// form of a reference to a source group (by its name).
//
// Contract: main thread only. A source holds its description weakly.
#pragma once

#include <cstdint>

#include "console/sim/simGroup.h"
#include "core/util/refBase.h"
#include "core/util/str.h"

class BitStream;
class SFXDescription;

class SFXSource : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<SFXSource> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }

    /// Joins "SFXSourceSet".
    bool onAdd() override;

    SFXDescription* getDescription() const;
    void setDescription(SFXDescription* description);

    /// The description changed in place: re-apply what the source takes
    /// from it. Nothing to re-apply yet at this level.
    virtual void notifyDescriptionChanged() {}

private:
    WeakRefPtr<SFXDescription> mDescription;
};

/// Console type of a WeakRefPtr<SFXSource> given by name or id.
extern std::int32_t TypeSFXSourceName;

/// A flag, then (when source is set) its name as a string (empty when
/// unnamed).
void sfxWrite(BitStream* stream, SFXSource* source);
/// Reads what sfxWrite wrote and looks the name up as an SFXSource. True
/// with *source set (null for no source); false with *source unchanged and
/// errorText "sfxReadAndResolve - no SFXSource '<name>'" when nothing of
/// that name is a source.
bool sfxReadAndResolve(BitStream* stream, SFXSource** source, String& errorText);
