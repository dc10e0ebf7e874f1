// Process services and their script functions.
#include "platform/platformProcess.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/process.h"
#include "platform/platformTimer.h"

namespace
{
struct PrecisionTimers
{
    std::unordered_map<std::int32_t, std::unique_ptr<PlatformTimer>> timers;
    std::int32_t nextId = 1;
};

PrecisionTimers& precisionTimers()
{
    static PrecisionTimers instance;
    return instance;
}

// The engine allocates from the runtime library's heap and records no free
// blocks, so the classes stay empty; the walk prints what a recording heap
// would have.
void dumpFreeMemory()
{
    constexpr int ClassCount = 20;
    struct SizeClass
    {
        std::int32_t blocks = 0;
        std::int32_t totalDepth = 0;
        std::int32_t maxDepth = 0;
        std::int32_t minDepth = 1000;
    };
    SizeClass classes[ClassCount];
    SizeClass total;
    for (int index = 0; index < ClassCount; ++index)
    {
        const SizeClass& sizeClass = classes[index];
        total.blocks += sizeClass.blocks;
        total.totalDepth += sizeClass.totalDepth;
        if (sizeClass.maxDepth > total.maxDepth)
            total.maxDepth = sizeClass.maxDepth;
        if (sizeClass.minDepth < total.minDepth)
            total.minDepth = sizeClass.minDepth;
        if (sizeClass.blocks == 0)
            continue;
        Con::printLine("Size: %d - Free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g",
                       16 << index, sizeClass.blocks, sizeClass.maxDepth, sizeClass.minDepth,
                       double(sizeClass.totalDepth) / sizeClass.blocks);
    }
    // No blocks: the average is 0 rather than a division by zero.
    const double average = total.blocks ? double(total.totalDepth) / total.blocks : 0.0;
    Con::printLine("Total free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g", total.blocks,
                   total.maxDepth, total.minDepth, average);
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

ConsoleFunction(
    startPrecisionTimer, std::int32_t, 1, 1,
    "startPrecisionTimer() - Create and start a high resolution platform timer. Returns the timer id.")
{
    return Platform::startPrecisionTimer();
}

ConsoleFunction(
    stopPrecisionTimer, std::int32_t, 2, 2,
    "stopPrecisionTimer( S32 id ) - Stop and destroy timer with the passed id.  Returns the elapsed "
    "milliseconds.")
{
    return Platform::stopPrecisionTimer(std::atoi(argv[1].getText()));
}

ConsoleFunction(
    freeMemoryDump, void, 1, 1,
    "Dumps some useful statistics regarding free memory. Dumps an analysis of 'free chunks' of memory. "
    "Does not print how much memory is free.")
{
    dumpFreeMemory();
}
