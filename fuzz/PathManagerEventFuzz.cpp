// Feeds arbitrary bits to PathManagerEvent::unpack and process (the path a
// server sends) and to the client path manager's demo start-block reader.
// Counts beyond what the bytes can hold must end in an error text, never a
// crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "scene/pathManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    // The first byte picks the reader; the rest are its bits.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    bytes.push_back(0);
    const auto length = static_cast<std::int32_t>(size - 1);

    PathManager client(false);
    PathManager* previous = gClientPathManager;
    gClientPathManager = &client;
    BitStream stream(bytes.data(), length);
    if (data[0] & 1)
    {
        (void)client.readState(&stream);
    }
    else
    {
        PathManagerEvent event;
        event.unpack(nullptr, &stream);
        event.process(nullptr);
    }
    gClientPathManager = previous;
    fuzz::reachedReader();
    return 0;
}
