// Parses arbitrary bytes as the file dialog's output, single and multiple:
// every name that comes back must be valid UTF-8, non-empty and no longer
// than the input allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzReach.h"
#include "platform/dialogs/fileDialogResult.h"

namespace
{
bool validUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                                           : 4;
        if (i + length > text.size())
            return false;
        i += length;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    for (const bool multiple : {false, true})
    {
        std::vector<std::string> paths;
        const bool ok = parseFileDialogResult(output, multiple, paths);
        if (ok == paths.empty())
            std::abort();
        std::size_t total = 0;
        for (const std::string& path : paths)
        {
            if (path.empty() || !validUtf8(path))
                std::abort();
            total += path.size();
        }
        if (total > size * 3)
            std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
