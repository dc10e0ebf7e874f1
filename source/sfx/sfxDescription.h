// SFXDescription: the datablock saying how a sound plays. Only the flags
// that video playback consults exist so far; the sound system fills in the
// rest. The console type "TypeSFXDescriptionName" keeps a weak reference to
// a description found by name or id.
//
// Contract: main thread only. A reference held through the console type
// reads null once the description is deleted.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"

class SFXDescription : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<SFXDescription> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();

    /// Starts over at the end.
    bool mIsLooping = false;
    /// Read from its file while playing rather than loaded whole.
    bool mIsStreaming = false;
};

/// Console type of a WeakRefPtr<SFXDescription> given by object name or id;
/// reads back the description's name, or the empty text for none or an
/// unnamed description.
extern std::int32_t TypeSFXDescriptionName;
