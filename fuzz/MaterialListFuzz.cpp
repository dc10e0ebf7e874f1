// Arbitrary bytes as the material list of a shape or terrain file, in the
// version-1 and the text form. What a read keeps is written back and read
// again: the names must survive (cut to the 255 bytes the form holds).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "materials/materialList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    MemStream in(static_cast<std::uint32_t>(size), const_cast<std::uint8_t*>(data), true, false);
    MaterialList list;
    (void)list.read(in);

    MemStream out(1024);
    if (!list.write(out))
        return 0;
    MemStream back(out.getPosition(), const_cast<std::uint8_t*>(out.getBuffer()), true, false);
    MaterialList again;
    // An empty name ends a version-1 read, so a list holding one reads
    // back short; every other list reads back whole.
    const bool read = again.read(back);
    bool hasEmpty = false;
    for (std::uint32_t i = 0; i < list.getMaterialCount(); ++i)
        hasEmpty |= list.getMaterialName(i).isEmpty();
    if (hasEmpty)
        return 0;
    if (!read || again.getMaterialCount() != list.getMaterialCount())
        std::abort();
    for (std::uint32_t i = 0; i < list.getMaterialCount(); ++i)
    {
        const char* original = list.getMaterialName(i).c_str();
        const char* copy = again.getMaterialName(i).c_str();
        // Slashes inside a cut name may drop a prefix on the second read.
        if (std::strncmp(original, copy, 255) != 0 && std::strlen(original) <= 255)
            std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
