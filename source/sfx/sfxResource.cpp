// The sound file record and its resource loader.
#include "sfx/sfxResource.h"

#include "core/util/path.h"

SFXResource* SFXResource::fromStream(const String& fileName, const SFXStreamRef& stream)
{
    if (!stream)
        return nullptr;
    // Copies only the format and duration; newStream() later reopens the file by this name.
    return new SFXResource(fileName, stream->getFormat(), stream->getDuration());
}

bool SFXResource::fileExists(const String& fileName)
{
    return SFXFileStream::fileExists(fileName);
}

SFXStreamRef SFXResource::newStream() const
{
    return SFXStreamRef(SFXFileStream::openFile(mFileName));
}

template <>
ResourceBase::Signature Resource<SFXResource>::signature()
{
    return makeSignature('s', 'f', 'x', 'r');
}

template <>
void* Resource<SFXResource>::create(const Quenor::Path& path)
{
    // The full path is stored in the record, so later opens do not depend on how a profile spelled
    // the name.
    const String& fullPath = path.getFullPath();
    SFXStreamRef stream(SFXFileStream::openFile(fullPath));
    // A null result leaves the resource empty, which SFXProfile::loadResource() tests for.
    if (!stream)
        return nullptr;
    return SFXResource::fromStream(fullPath, stream);
}
