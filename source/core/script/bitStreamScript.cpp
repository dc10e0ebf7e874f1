// The bit stream's class ids, sized by the object model's class registry:
// kept here so that the stream itself does not include the script engine.
#include "console/engine/consoleObject.h"
#include "core/stream/bitStream.h"

void BitStream::writeClassId(std::uint32_t classId, std::uint32_t classType, std::uint32_t classGroup)
{
    writeInt(std::int32_t(classId), std::int32_t(AbstractClassRep::getClassBitSize(classGroup, classType)));
}

std::int32_t BitStream::readClassId(std::uint32_t classType, std::uint32_t classGroup)
{
    const std::uint32_t id =
        std::uint32_t(readInt(std::int32_t(AbstractClassRep::getClassBitSize(classGroup, classType))));
    return id >= AbstractClassRep::getClassCount(classGroup, classType) ? -1 : std::int32_t(id);
}
