// Restores arbitrary bytes as a binary object record from memory. A record
// that does not hold together must end with an error and no object left
// behind; one that does is deleted again so every run starts alike.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (Con::initScriptEngine(), Sim::init(), true);
    (void)started;
    if (size > 0x10000u)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
    if (SimObject* object = Sim::restoreObjectStream(stream))
        object->deleteObject();
    fuzz::reachedReader();
    return 0;
}
