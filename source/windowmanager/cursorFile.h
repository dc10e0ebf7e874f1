// Reading a cursor file (".cur": an icon directory of type 2 whose first
// image is an uncompressed 24- or 32-bit bitmap with its AND mask) into
// RGBA pixels and a hot spot. Every size and offset is checked against the
// bytes before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CursorImage
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t hotX = 0;
    std::int32_t hotY = 0;
    /// width x height RGBA pixels, top row first.
    std::vector<std::uint8_t> rgba;
};

/// False with the reason in error ("truncated", ...) when the bytes are not
/// a cursor this reader handles. Images are at most 256 x 256.
[[nodiscard]] bool readCursorFile(const std::uint8_t* data, std::size_t size, CursorImage* image,
                                  std::string* error);
