// Reads arbitrary bytes as an address text, the way scripts and prefs hand
// them to the socket layer: numeric and prefixed forms, over-long texts and
// bad ports. Names are never looked up; a formatted result parses back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzzReach.h"
#include "platform/platformNet.h"

namespace
{
bool noResolver(const char*, std::uint8_t*)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    NetAddress address;
    if (!Net::stringToAddress(text.c_str(), &address, &noResolver))
        return 0;
    char formatted[256];
    Net::addressToString(address, formatted);
    // "IP:a.b.c.d:port" and "IP:Broadcast:port" read back as the same address.
    NetAddress again;
    if (!Net::stringToAddress(formatted, &again, &noResolver) || !Net::compareAddresses(address, again))
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
