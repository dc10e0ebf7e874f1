// Registration of the sound-track datablock and its name type.
#include "sfx/sfxTrack.h"

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/sim/sim.h"

ConcreteClassRep<SFXTrack> SFXTrack::sClassRep("SFXTrack", "TypeSFXTrack", &SimDataBlock::sClassRep, "SFX",
                                               "@brief Abstract base class for sound data that can be played "
                                               "back by the sound system.\n\n@ingroup SFX\n",
                                               AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::DataBlockKind);

std::int32_t TypeSFXTrackName = -1;

namespace
{
class SFXTrackNameType : public ConsoleBaseType
{
public:
    SFXTrackNameType() : ConsoleBaseType(sizeof(WeakRefPtr<SFXTrack>), &TypeSFXTrackName, "TypeSFXTrackName")
    {
    }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            Con::printLine("(TypeSFXTrackName) Cannot set multiple args to a single track.");
            return;
        }
        const char* text = argv[0] ? argv[0] : "";
        *static_cast<WeakRefPtr<SFXTrack>*>(dest) =
            *text ? dynamic_cast<SFXTrack*>(Sim::lookupObject(text)) : nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const SFXTrack* track = static_cast<const WeakRefPtr<SFXTrack>*>(src)->getPointer();
        return track && !track->getName().isNull() ? track->getName().c_str() : "";
    }
    const char* typeClassName() override { return "SFXTrack"; }
    void* newNativeValue() override { return new WeakRefPtr<SFXTrack>(); }
    void deleteNativeValue(void* value) override { delete static_cast<WeakRefPtr<SFXTrack>*>(value); }
};

SFXTrackNameType gTypeSFXTrackName;
} // namespace
