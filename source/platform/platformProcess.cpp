// Process services and their script functions.
#include "platform/platformProcess.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/process.h"
#include "platform/platformTimer.h"

namespace
{
// Owns the running timers by id. Ids only go up, so an id kept after its timer stopped finds
// nothing rather than a later timer. The map has no lock.
struct PrecisionTimers
{
    std::unordered_map<std::int32_t, std::unique_ptr<PlatformTimer>> timers;
    std::int32_t nextId = 1;
};

// Built on the first call, so a start from another file's static initialiser still finds a ready
// map.
PrecisionTimers& precisionTimers()
{
    static PrecisionTimers instance;
    return instance;
}

} // namespace

namespace Platform
{
void requestQuit()
{
    Process::requestShutdown(0);
}

std::int32_t startPrecisionTimer()
{
    PrecisionTimers& state = precisionTimers();
    const std::int32_t id = state.nextId++;
    state.timers[id] = PlatformTimer::create();
    return id;
}

// The reading is taken before the erase, because the erase destroys the timer that found refers
// to. Stopping the same id a second time gives -1.
std::int32_t stopPrecisionTimer(std::int32_t id)
{
    auto& timers = precisionTimers().timers;
    auto found = timers.find(id);
    if (found == timers.end())
        return -1;
    const auto elapsed = static_cast<std::int32_t>(found->second->getElapsedMs());
    timers.erase(found);
    return elapsed;
}

void* memAlloc(std::size_t size)
{
    return std::malloc(size);
}

void memFree(void* block)
{
    std::free(block);
}

void* memRealloc(void* block, std::size_t size)
{
    return std::realloc(block, size);
}

void memCopy(void* destination, const void* source, std::size_t size)
{
    std::memcpy(destination, source, size);
}

void memMove(void* destination, const void* source, std::size_t size)
{
    std::memmove(destination, source, size);
}

void memFill(void* destination, int value, std::size_t size)
{
    std::memset(destination, value, size);
}

int memCompare(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size);
}

// Rounds the size up to the next multiple of 16: 20 becomes 35 and then, with the low four bits
// cleared, 32, while 16 becomes 31 and then 16 again.
void* memAllocAligned(std::size_t size)
{
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(16, (size + 15) & ~std::size_t(15));
}

void memFreeAligned(void* block)
{
    std::free(block);
}
} // namespace Platform
