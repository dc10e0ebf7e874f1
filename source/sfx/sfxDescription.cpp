// Registration of the sound description datablock and its name type.
#include "sfx/sfxDescription.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/sim/sim.h"

ConcreteClassRep<SFXDescription> SFXDescription::sClassRep(
    "SFXDescription", "TypeSFXDescription", &SimDataBlock::sClassRep, "SFX",
    "@brief A description for how a sound should be played.\n\n@ingroup SFX\n", AbstractClassRep::GameGroupMask,
    AbstractClassRep::DataBlockKind);

void SFXDescription::registerFields()
{
    beginFieldGroup("Playback");
    addTypedField("isLooping", TypeBool, fieldOffset(&SFXDescription::mIsLooping),
                  "If true, the sound will be played in an endless loop.");
    endFieldGroup("Playback");
    beginFieldGroup("Streaming");
    addTypedField("isStreaming", TypeBool, fieldOffset(&SFXDescription::mIsStreaming),
                  "If true, incrementally stream sounds; otherwise sounds are loaded in full.");
    endFieldGroup("Streaming");
    Parent::registerFields();
}

std::int32_t TypeSFXDescriptionName = -1;

namespace
{
class SFXDescriptionNameType : public ConsoleBaseType
{
public:
    SFXDescriptionNameType()
        : ConsoleBaseType(sizeof(WeakRefPtr<SFXDescription>), &TypeSFXDescriptionName, "TypeSFXDescriptionName")
    {
    }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            Con::printLine("(TypeSFXDescriptionName) Cannot set multiple args to a single description.");
            return;
        }
        const char* text = argv[0] ? argv[0] : "";
        *static_cast<WeakRefPtr<SFXDescription>*>(dest) =
            *text ? dynamic_cast<SFXDescription*>(Sim::lookupObject(text)) : nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const SFXDescription* description = static_cast<const WeakRefPtr<SFXDescription>*>(src)->getPointer();
        return description && !description->getName().isNull() ? description->getName().c_str() : "";
    }
    const char* typeClassName() override { return "SFXDescription"; }
    void* newNativeValue() override { return new WeakRefPtr<SFXDescription>(); }
    void deleteNativeValue(void* value) override { delete static_cast<WeakRefPtr<SFXDescription>*>(value); }
};

SFXDescriptionNameType gTypeSFXDescriptionName;
} // namespace
