// Registration of the sound-track datablock and its name type.
#include "sfx/sfxTrack.h"

#include "console/console.h"
#include "sfx/sfxNameType.h"

ConcreteClassRep<SFXTrack> SFXTrack::sClassRep("SFXTrack", "TypeSFXTrack", &SimDataBlock::sClassRep, "SFX",
                                               "@brief Abstract base class for sound data that can be played "
                                               "back by the sound system.\n\n@ingroup SFX\n",
                                               AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::DataBlockKind);

std::int32_t TypeSFXTrackName = -1;

namespace
{
SFXObjectNameType<SFXTrack> gTypeSFXTrackName(&TypeSFXTrackName, "TypeSFXTrackName", "SFXTrack", "track");
} // namespace
