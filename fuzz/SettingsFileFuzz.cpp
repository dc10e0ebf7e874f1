// Reads arbitrary bytes as a settings file and looks up the keys the engine
// reads; whatever the bytes, the lookups end cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzReach.h"
#include "platform/platformSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* keyName : {"\\http\\shell\\open\\command", "SOFTWARE\\Pellworth\\Quenor", ""})
    {
        Platform::SettingsKey key;
        std::string value;
        if (Platform::parseSettingsKey(text, keyName, key))
            (void)key.queryValue("@", value);
    }
    fuzz::reachedReader();
    return 0;
}
