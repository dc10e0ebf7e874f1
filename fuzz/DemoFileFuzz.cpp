// Plays arbitrary bytes as a demo file: the start block (sequencing state,
// paths, strings, outstanding packets, waiting events) and every block after
// it must be range-checked, so a bad file ends playback with an error, never
// a crash, an overrun, a hang or a large allocation.
#include <cstddef>
#include <cstdint>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "fuzzReach.h"
#include "sim/netConnection.h"

namespace
{
class DemoFileFuzzConnection : public NetConnection
{
public:
    static ConcreteClassRep<DemoFileFuzzConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
    }
};
} // namespace

ConcreteClassRep<DemoFileFuzzConnection> DemoFileFuzzConnection::sClassRep("DemoFileFuzzConnection",
                                                                           "TypeDemoFileFuzzConnection",
                                                                           &NetConnection::sClassRep);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("fuzzdemo:/")));
        Quenor::FS::getMountSystem().mount(String("fuzzdemo"), memory);
        return true;
    }();
    if (!started || size > (1u << 20))
        return 0;
    {
        FileStream out;
        if (!out.open(String("fuzzdemo:/input.dem"), Quenor::FS::AccessMode::Write))
            return 0;
        out.write(std::uint32_t(size), data);
    }

    auto* player = new DemoFileFuzzConnection();
    if (!player->addToSim())
        return 0;
    const SimObjectId id = player->getId();
    if (player->openDemoPlayback("fuzzdemo:/input.dem"))
    {
        // Every block takes at least its two header bytes, so this ends.
        while (player->playNextDemoBlock())
        {
        }
    }
    if (SimObject* left = Sim::lookupObjectById(id))
        left->deleteObject();
    Sim::advanceTime(1000);
    NetConnection::setLastErrorText("%s", "");
    fuzz::reachedReader();
    return 0;
}
