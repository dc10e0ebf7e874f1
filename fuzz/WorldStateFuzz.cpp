// Reads arbitrary bytes as the world-state section of a saved game of a
// version from 16 to 221 that the first two bytes pick. A cut or damaged
// section must be refused with the state cleared, never allocating or
// looping beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "qv/gameWorldState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size < 2 || size > (1u << 20))
        return 0;
    const std::uint32_t version = 16 + (std::uint32_t(data[1]) * 256 + data[0]) % 206;
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    GameWorldState state;
    if (state.loadFromStream(stream, version))
    {
        // What was read writes again and reads back the same way.
        MemStream again(1024);
        if (!state.saveToStream(again))
            std::abort();
        (void)again.setPosition(0);
        GameWorldState reread;
        if (!reread.loadFromStream(again, GameWorldState::SaveVersion) ||
            reread.mDistricts.size() != state.mDistricts.size())
            std::abort();
    }
    else if (!state.mDistricts.empty() || state.mLoadedVersion != -1)
        std::abort();
    fuzz::reachedReader();
    return 0;
}
