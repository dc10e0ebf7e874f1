// Reads arbitrary bytes as a cursor file; a rejection must be clean.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzReach.h"
#include "windowmanager/cursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CursorImage image;
    std::string error;
    if (readCursorFile(data, size, &image, &error))
    {
        volatile std::uint8_t sum = 0;
        for (std::uint8_t byte : image.rgba)
            sum = std::uint8_t(sum + byte);
    }
    fuzz::reachedReader();
    return 0;
}
