// Reading back what the recording device drew: vertex positions and colours
// of any colour layout, vertex counts by primitive type, and colours in
// either device byte order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "support/gfxRecordingDevice.h"

namespace drawn
{
struct Vertex
{
    Point3F p;
    ColorI color;
};

/// Vertex i of a draw: the position leads every colour layout, the colour
/// bytes follow it.
inline Vertex vertexOf(const test::GFXRecordingDevice::Draw& draw, std::uint32_t i)
{
    Vertex v;
    const std::size_t at = std::size_t(draw.startVertex + i) * draw.vertexSize;
    EXPECT_LE(at + 16, draw.bytes.size());
    if (at + 16 > draw.bytes.size())
        return v;
    float xyz[3];
    std::memcpy(xyz, draw.bytes.data() + at, sizeof(xyz));
    v.p.set(xyz[0], xyz[1], xyz[2]);
    const std::uint8_t* c = draw.bytes.data() + at + 12;
    v.color = ColorI(c[0], c[1], c[2], c[3]);
    return v;
}

inline std::uint32_t vertexCount(const test::GFXRecordingDevice::Draw& draw)
{
    switch (draw.type)
    {
    case GFXLineList:
        return draw.primitiveCount * 2;
    case GFXLineStrip:
        return draw.primitiveCount + 1;
    case GFXTriangleList:
        return draw.primitiveCount * 3;
    case GFXTriangleFan:
    case GFXTriangleStrip:
        return draw.primitiveCount + 2;
    default:
        return draw.primitiveCount;
    }
}

/// Equal colours in either device byte order.
inline bool sameColor(const ColorI& device, const ColorI& expected)
{
    const bool rgba = device == expected;
    const bool bgra = device == ColorI(expected.blue, expected.green, expected.red, expected.alpha);
    return rgba || bgra;
}
} // namespace drawn
