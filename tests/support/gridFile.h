// The bytes of a level's grid file for program tests that bring their own
// level: one floor whose tiles are all passable and flat, without
// teleporters.
#pragma once

#include <cstdint>
#include <string>

namespace test
{
/// The header words, the flags, the heights and three empty graph lists.
inline std::string flatGridBytes(std::int32_t width, std::int32_t height)
{
    std::string bytes;
    const auto put = [&bytes](std::int32_t value)
    {
        for (std::int32_t shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((std::uint32_t(value) >> shift) & 0xFF));
    };
    for (const std::int32_t word : {0, 0, 0, 3, width, height, 1})
        put(word);
    for (std::int32_t tile = 0; tile < width * height; ++tile)
        put(1);
    for (std::int32_t tile = 0; tile < width * height; ++tile)
        put(0);
    for (std::int32_t list = 0; list < 3; ++list)
        put(0);
    return bytes;
}
} // namespace test
