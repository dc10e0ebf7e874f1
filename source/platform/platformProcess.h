// Process services: ending the main loop, the script's precision timers and
// thin memory wrappers over the runtime library's heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{
/// Asks the process to leave its main loop with exit status 0.
void requestQuit();

/// Starts a precision timer; returns its id (1 upward).
std::int32_t startPrecisionTimer();
/// Elapsed milliseconds of the timer, which is then destroyed; -1 for an unknown id.
std::int32_t stopPrecisionTimer(std::int32_t id);

void* memAlloc(std::size_t size);
void memFree(void* block);
void* memRealloc(void* block, std::size_t size);
void memCopy(void* destination, const void* source, std::size_t size);
void memMove(void* destination, const void* source, std::size_t size);
void memFill(void* destination, int value, std::size_t size);
int memCompare(const void* a, const void* b, std::size_t size);
/// 16-byte aligned; release with memFreeAligned.
void* memAllocAligned(std::size_t size);
void memFreeAligned(void* block);
} // namespace Platform
