// Loads arbitrary bytes as a language file and reads every text back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "module/lang/langTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    LangFile file;
    (void)file.load(stream);
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < file.getNumStrings(); ++i)
        total += std::strlen(file.getString(i));
    // Every text costs its length byte, so the texts never exceed the input.
    if (total + file.getNumStrings() > size)
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
