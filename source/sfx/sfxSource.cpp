// The source base: registration, the description it plays with and the
// network form of a source reference.
#include "sfx/sfxSource.h"

#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxNameType.h"

ConcreteClassRep<SFXSource> SFXSource::sClassRep("SFXSource", "TypeSFXSource", &SimGroup::sClassRep, "SFX",
                                                 "@brief Playable sound source; also a group that "
                                                 "modulates the sources it holds.\n\n@ingroup SFX\n");

bool SFXSource::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet")))
        set->addObject(this);
    return true;
}

SFXDescription* SFXSource::getDescription() const
{
    return mDescription.getPointer();
}

void SFXSource::setDescription(SFXDescription* description)
{
    mDescription = description;
}

std::int32_t TypeSFXSourceName = -1;

namespace
{
SFXObjectNameType<SFXSource> gTypeSFXSourceName(&TypeSFXSourceName, "TypeSFXSourceName", "SFXSource", false);
} // namespace

void sfxWrite(BitStream* stream, SFXSource* source)
{
    if (stream->writeFlag(source != nullptr))
        stream->writeString(source->getName().isNull() ? "" : source->getName().c_str());
}

bool sfxReadAndResolve(BitStream* stream, SFXSource** source, String& errorText)
{
    if (!stream->readFlag())
    {
        *source = nullptr;
        return true;
    }
    char name[256] = {};
    if (!stream->readString(name))
        name[0] = '\0';
    const InternedString interned = StringTable::get().insert(name);
    if (auto* found = *name ? dynamic_cast<SFXSource*>(Sim::lookupObject(interned.c_str())) : nullptr)
    {
        *source = found;
        return true;
    }
    errorText = String::format("sfxReadAndResolve - no SFXSource '%s'", name);
    return false;
}
