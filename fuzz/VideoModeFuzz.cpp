// Video mode texts come from preference files and script.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzReach.h"
#include "gfx/gfxStructs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GFXVideoMode mode;
    mode.parseFromString(text.c_str());
    (void)mode.toString();
    fuzz::reachedReader();
    return 0;
}
