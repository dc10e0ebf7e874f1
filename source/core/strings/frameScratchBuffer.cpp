// The process-wide stack of temporary memory.
#include "core/strings/frameScratchBuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/log/log.h"

namespace
{
// Null means no block exists: init allocates only in that state and shutdown returns to it, so a
// later use can create the block again.
char* gBlock = nullptr;
#ifdef QUENOR_DEBUG
std::thread::id gOwner;
#endif

// Misuse of the scratch buffer cannot be recovered from: callers rely on the
// memory they asked for. Report it on the console and stderr, then stop.
[[noreturn]] __attribute__((format(printf, 1, 2))) void scratchFailure(const char* format, ...)
{
    char text[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Log::errorLine("%s", text);
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

void checkThread()
{
#ifdef QUENOR_DEBUG
    if (gOwner != std::this_thread::get_id())
        scratchFailure("FrameScratchBuffer - used off the main thread");
#endif
}
} // namespace

std::uint32_t FrameScratchBuffer::smWatermark = 0;

void FrameScratchBuffer::init()
{
    if (gBlock != nullptr)
        return;
    gBlock = static_cast<char*>(std::malloc(Size));
    if (gBlock == nullptr)
        scratchFailure("FrameScratchBuffer::init - cannot allocate %u bytes", Size);
#ifdef QUENOR_DEBUG
    // The thread that creates the block becomes its owner, and checkThread compares later callers
    // with it.
    gOwner = std::this_thread::get_id();
#endif
}

void FrameScratchBuffer::shutdown()
{
    std::free(gBlock);
    gBlock = nullptr;
    // Pointers handed out earlier are dead from here on. With the watermark at 0, a new block
    // fills from its first byte.
    smWatermark = 0;
}

void* FrameScratchBuffer::alloc(std::uint32_t n)
{
    // This comes before checkThread because, on first use, init is what records the owner in debug
    // builds.
    init();
    checkThread();
    // The sum is done in 64 bits so that a huge n cannot wrap around and pass the size test. With
    // the watermark at 5, start becomes 8, and a request for 10 bytes leaves the watermark at 18.
    const std::uint64_t start = (static_cast<std::uint64_t>(smWatermark) + 3) & ~std::uint64_t{3};
    if (start + n > Size)
        scratchFailure("FrameScratchBuffer::alloc - %u bytes at watermark %u exceed the scratch buffer", n,
                       smWatermark);
    smWatermark = static_cast<std::uint32_t>(start + n);
    return gBlock + start;
}

void FrameScratchBuffer::reportBadWatermark(std::uint32_t saved)
{
    scratchFailure("FrameScratchBuffer::setWatermark - watermark %u past the buffer size %u", saved, Size);
}
