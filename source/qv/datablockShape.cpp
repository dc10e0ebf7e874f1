/*
 * Turns a model name from a script or server into a loaded shape, and reads such names from a bit
 * stream as interned, case-insensitive handles.
 */
#include "qv/datablockShape.h"

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "ts/tsShape.h"

Resource<TSShape> loadDatablockShape(InternedString name, bool server)
{
    if (datablockTextEmpty(name))
        return Resource<TSShape>();
    const Quenor::Path path(name.c_str());
    if (!server && Quenor::FS::getFileSystem(path) == nullptr)
        return Resource<TSShape>();
    return ResourceManager::get().load(path);
}

InternedString readDatablockText(BitStream* stream)
{
    char buffer[256] = {};
    (void)stream->readString(buffer);
    return StringTable::get().insert(buffer, true);
}

bool datablockTextEmpty(InternedString text)
{
    // The null test runs first, so the characters are read only from a set handle.
    return text.isNull() || text.c_str()[0] == '\0';
}
