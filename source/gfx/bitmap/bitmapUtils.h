// Pixel routines of the bitmap code: the mip reductions, reached through
// replaceable entries that processor initialisation points at the best
// version, and the buffer converters used by format conversion.
#pragma once

#include <cstdint>

/// Reduces one level: source is srcWidth x srcHeight pixels, destination
/// max(srcWidth / 2, 1) x max(srcHeight / 2, 1). A 1-high source pairs each
/// row with itself; a 1-wide source averages vertical pairs.
using BitmapReduceFunc = void (*)(const void* source, void* destination, std::uint32_t srcHeight,
                                  std::uint32_t srcWidth);
/// Halves a 5-5-5-1 image of 2 * rows x 2 * columns pixels (rows, columns >= 1).
using BitmapHalve5551Func = void (*)(const std::uint16_t* source, std::uint16_t* destination,
                                     std::uint32_t rows, std::uint32_t columns);

// The replaceable entries; they start at the portable versions.
extern BitmapReduceFunc bitmapReduceRGB;
extern BitmapReduceFunc bitmapReduceRGBA;
extern BitmapHalve5551Func bitmapHalve5551;

// Portable reductions: byte channels averaged with rounding; 5-5-5-1 fields
// averaged with truncation and a result alpha bit of 0.
void reduceMipRGB(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth);
void reduceMipRGBA(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth);
/// Levels of at least 2 x 2 go through bitmapHalve5551; thinner ones are
/// reduced here.
void reduceMip5551(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth);

// Converters. pixels counts every pixel of the buffer.
void convertRGBTo5551(const std::uint8_t* source, std::uint16_t* destination, std::uint32_t pixels);
void convertRGBTo1555(const std::uint8_t* source, std::uint16_t* destination, std::uint32_t pixels);
void convertRGBToRGBX(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels);
void convertRGBXToRGB(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels);
void convertA8ToRGBA(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels);
