// SFXTrack: the sound-track datablock. Only its identity is here: GUI
// profiles and game data name tracks, and the console type
// "TypeSFXTrackName" keeps a weak reference to one found by name.
//
// Contract: main thread only. A reference held through the console type
// reads null once the track is deleted.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"

class SFXTrack : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<SFXTrack> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
};

/// Console type of a WeakRefPtr<SFXTrack> given by object name or id; reads
/// back the track's name, or the empty text for none or an unnamed track.
extern std::int32_t TypeSFXTrackName;
