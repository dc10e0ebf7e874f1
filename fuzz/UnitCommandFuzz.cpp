// Reads arbitrary bytes as a saved command queue: a 32-bit count and that
// many unit command records. Damaged records must fail cleanly without
// allocating or looping beyond what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "krn_common/unitCmd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    std::uint32_t count = 0;
    if (!stream.read(&count))
        return 0;
    for (std::uint32_t i = 0; i < count && i < 32; ++i)
    {
        unitCmd command;
        if (!command.loadFromStream(stream))
            break;
        // A copy saves to the same bytes (compared as bytes: a NaN parameter
        // is never equal to itself).
        unitCmd copy;
        copy = command;
        std::vector<std::uint8_t> first(2 * size + 1024), second(2 * size + 1024);
        MemStream firstStream(static_cast<std::uint32_t>(first.size()), first.data(), false, true);
        MemStream secondStream(static_cast<std::uint32_t>(second.size()), second.data(), false, true);
        command.saveToStream(firstStream);
        copy.saveToStream(secondStream);
        if (firstStream.getPosition() != secondStream.getPosition() || first != second)
            __builtin_trap();
    }
    fuzz::reachedReader();
    return 0;
}
