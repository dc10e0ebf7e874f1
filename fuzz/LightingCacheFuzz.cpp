// Reads arbitrary bytes as a lighting cache file with the basic lighting's
// terrain system active, so that terrain chunks and their PNG images are
// read too; a file that reads is written back. Damaged input must fail
// cleanly without allocating beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "lighting/basic/basicLightManager.h"
#include "lighting/common/persistInfo.h"

namespace
{
struct FuzzLighting
{
    FuzzLighting()
    {
        Con::initScriptEngine();
        Sim::init();
        manager = new BasicLightManager;
        // Without a scene: only the chunk kinds of its systems are wanted.
        manager->activate(nullptr);
    }
    BasicLightManager* manager = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzLighting lighting;
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    PersistInfo info;
    if (info.readFrom(stream))
    {
        MemStream out(4096);
        (void)info.writeTo(out);
    }
    fuzz::reachedReader();
    return 0;
}
