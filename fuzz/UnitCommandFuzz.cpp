// Reads arbitrary bytes as a saved command queue: a 32-bit count and that
// many unit command records. Damaged records must fail cleanly without
// allocating or looping beyond what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "krn_common/unitCmd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true, false);
    std::uint32_t count = 0;
    if (!stream.read(&count))
        return 0;
    for (std::uint32_t i = 0; i < count && i < 32; ++i)
    {
        unitCmd command;
        if (!command.loadFromStream(stream))
            break;
        unitCmd copy;
        copy = command;
        if (!(copy == command))
            __builtin_trap();
    }
    return 0;
}
