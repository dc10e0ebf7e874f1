// Portable 2x2 averaging of 16-bit 5-5-5-1 pixels, the routine the bitmap code
// uses to build the smaller levels of a texture's mip chain.
#pragma once

#include <cstdint>

/// Halves an image of 5-5-5-1 pixels (red bits 11-15, green 6-10, blue 1-5,
/// alpha bit 0). `source` holds 2 * rows lines of 2 * columns pixels without
/// gaps; `destination` receives rows lines of columns pixels. Each channel is
/// the mean of the four source values rounded down; the alpha bit of every
/// result is 0. Nothing is written when rows or columns is 0.
void halvePixels5551(const std::uint16_t* source, std::uint16_t* destination, std::uint32_t rows,
                     std::uint32_t columns);
