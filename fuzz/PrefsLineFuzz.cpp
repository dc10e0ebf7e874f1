// Reads arbitrary bytes as a preferences file line by line: every input must
// end in whole lines or passed-over long ones, never a crash, hang or
// runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/library/consolePrefs.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
    String line;
    // A small limit so that the passed-over path is reached too.
    while (Con::readScriptLine(stream, line, 64) != Con::LineRead::End)
    {
    }
    fuzz::reachedReader();
    return 0;
}
