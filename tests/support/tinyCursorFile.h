// The bytes of a cursor file the platform's cursor loader accepts: one
// 32-bit pixel with its hot spot at (0, 0).
#pragma once

#include <cstdint>
#include <string>

namespace test
{
namespace tiny_cursor_detail
{
inline void putLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
} // namespace tiny_cursor_detail

inline std::string tinyCursorFile()
{
    using tiny_cursor_detail::putLittle;
    std::string image;
    putLittle(image, 40, 4);
    putLittle(image, 1, 4);
    putLittle(image, 2, 4);
    putLittle(image, 1, 2);
    putLittle(image, 32, 2);
    for (int i = 0; i < 6; ++i)
        putLittle(image, 0, 4);
    putLittle(image, 0xFF0000FF, 4); // the pixel
    putLittle(image, 0, 4);          // its mask row
    std::string file;
    putLittle(file, 0, 2);
    putLittle(file, 2, 2);
    putLittle(file, 1, 2);
    file += char(1);
    file += char(1);
    file += char(0);
    file += char(0);
    putLittle(file, 0, 2);
    putLittle(file, 0, 2);
    putLittle(file, std::uint32_t(image.size()), 4);
    putLittle(file, 22, 4);
    return file + image;
}
} // namespace test
