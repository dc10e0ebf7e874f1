// The script functions of the precision timers and the free memory dump.
#include <cstdlib>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "platform/platformProcess.h"

namespace
{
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
