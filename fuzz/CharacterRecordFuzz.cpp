// Reads arbitrary bytes as a character: a base record of a version the
// first byte picks, the saved state of a save version from 20 to 221 after
// it, and the same bytes as a character database searched for one id.
// Damaged input must fail cleanly, without allocating or looping beyond
// what the bytes hold, and never run script text it carries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "qv/character/character.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size < 2 || size > (1u << 20))
        return 0;
    const std::uint32_t baseVersion = 20 + data[0] % 4;
    const std::uint32_t saveVersion = 20 + (std::uint32_t(data[1]) * 256 + data[0]) % 202;
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    {
        MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(),
                         true, false);
        CCharacter character;
        if (character.loadBaseRecord(stream, baseVersion))
            (void)character.loadFromStream(stream, saveVersion);
    }
    {
        MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(),
                         true, false);
        CCharacter character;
        (void)character.loadBaseFromDbFile(stream, "fuzz", data[1]);
    }
    fuzz::reachedReader();
    return 0;
}
