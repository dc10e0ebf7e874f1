// Colours: four 8-bit channels or four float channels (0 to 1).
#pragma once

#include <cstdint>

// Two plain colour values with the same channel order and defaults: both start as opaque black,
// and a constructor given three channels fills in full alpha.
struct ColorI
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    constexpr ColorI() = default;
    constexpr ColorI(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a)
    {
    }
    constexpr bool operator==(const ColorI&) const = default;
};

// Channels are stored as given, without clamping to 0 to 1.
struct ColorF
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    constexpr ColorF() = default;
    constexpr ColorF(float r, float g, float b, float a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}
    constexpr bool operator==(const ColorF&) const = default;
};

// These catch a change of size, but not a reordering of channels.
static_assert(sizeof(ColorI) == 4 && sizeof(ColorF) == 16, "layouts fixed by the stream and script forms");
