// Feeds arbitrary bytes as an HTTP response to an HTTPObject, cut into pieces
// at places the input itself chooses: status line, headers, chunk sizes and
// body lines must all end in lines or nothing, never a crash, an overrun or
// an allocation beyond the line limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/net/httpObject.h"
#include "fuzzReach.h"

namespace
{
class SilentHTTPObject : public HTTPObject
{
public:
    void onLine(const char*) override {}
    void onConnected() override {}
    void onDisconnect() override {}
    void begin() { HTTPObject::notifyConnected(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte seeds the piece sizes; the rest is the response.
    std::uint32_t seed = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    SilentHTTPObject object;
    object.begin();
    std::size_t at = 0;
    while (at < bytes.size())
    {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + (seed >> 16) % 64);
        std::string chunk = bytes.substr(at, piece);
        std::uint32_t position = 0;
        const auto length = static_cast<std::uint32_t>(chunk.size());
        while (position < length)
            position += object.receiveBytes(chunk.data() + position, length - position);
        at += piece;
    }
    object.notifyDisconnected();
    fuzz::reachedReader();
    return 0;
}
