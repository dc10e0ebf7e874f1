// Prints the draws of the recording device as one line each, in the terms
// the 2D draw helper was called with on the null device (texel offset 0):
//   fill x,y-x,y r,g,b       a filled rectangle, both corners inclusive
//   outline x,y-x,y r,g,b    a one-pixel frame, both corners inclusive
//   line x,y-x,y r,g,b
//   bitmap (x,y,w,h) (sx,sy,sw,sh)   a textured quad and its source texels
//   text n at x,y r,g,b      n glyph quads, the first one's upper-left corner
// Anything else prints as "draw <type> <primitives>".
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/gfxRecordingDevice.h"

namespace test
{
struct DrawPoint
{
    float x, y;
    std::uint8_t color[4];
    float u, v;
};

inline std::vector<DrawPoint> drawPoints(const GFXRecordingDevice::Draw& draw)
{
    std::vector<DrawPoint> points;
    if (draw.vertexSize < 16)
        return points;
    const std::size_t count = draw.bytes.size() / draw.vertexSize;
    for (std::size_t i = draw.startVertex; i < count; ++i)
    {
        const std::uint8_t* at = draw.bytes.data() + i * draw.vertexSize;
        DrawPoint p{};
        std::memcpy(&p.x, at, 4);
        std::memcpy(&p.y, at + 4, 4);
        std::memcpy(p.color, at + 12, 4);
        if (draw.vertexSize >= 24)
        {
            std::memcpy(&p.u, at + 16, 4);
            std::memcpy(&p.v, at + 20, 4);
        }
        points.push_back(p);
    }
    return points;
}

inline std::string drawNumber(float value)
{
    return std::to_string(static_cast<long>(std::lround(value)));
}

inline std::string drawPair(float x, float y)
{
    return drawNumber(x) + "," + drawNumber(y);
}

inline std::string drawColor(const DrawPoint& p)
{
    return std::to_string(p.color[0]) + "," + std::to_string(p.color[1]) + "," + std::to_string(p.color[2]);
}

/// textureSize turns texture coordinates into source texels.
inline std::string describeDraw(const GFXRecordingDevice::Draw& draw, float textureWidth = 1.0f,
                                float textureHeight = 1.0f)
{
    const std::vector<DrawPoint> p = drawPoints(draw);
    if (draw.vertexSize == 16 && draw.type == GFXLineList && p.size() >= 2)
        return "line " + drawPair(p[0].x, p[0].y) + "-" + drawPair(p[1].x, p[1].y) + " " + drawColor(p[0]);
    if (draw.vertexSize == 16 && draw.type == GFXTriangleStrip && draw.primitiveCount == 2 && p.size() >= 4)
        return "fill " + drawPair(p[0].x, p[0].y) + "-" + drawPair(p[3].x - 0.5f, p[3].y - 0.5f) + " " +
               drawColor(p[0]);
    if (draw.vertexSize == 16 && draw.type == GFXTriangleStrip && draw.primitiveCount == 8 && p.size() >= 10)
        return "outline " + drawPair(p[0].x, p[0].y) + "-" + drawPair(p[4].x - 0.5f, p[4].y - 0.5f) + " " +
               drawColor(p[0]);
    if (draw.vertexSize == 24 && draw.type == GFXTriangleStrip && draw.primitiveCount == 2 && p.size() >= 4)
        return "bitmap (" + drawPair(p[0].x, p[0].y) + "," + drawPair(p[3].x - p[0].x, p[3].y - p[0].y) +
               ") (" + drawPair(p[0].u * textureWidth, p[0].v * textureHeight) + "," +
               drawPair((p[3].u - p[0].u) * textureWidth, (p[3].v - p[0].v) * textureHeight) + ")";
    if (draw.vertexSize == 24 && draw.type == GFXTriangleList && !p.empty())
        return "text " + std::to_string(draw.primitiveCount / 2) + " at " + drawPair(p[0].x, p[0].y) + " " +
               drawColor(p[0]);
    return "draw " + std::to_string(static_cast<int>(draw.type)) + " " + std::to_string(draw.primitiveCount);
}

/// The draws from index first on, one line each.
inline std::string drawsText(const GFXRecordingDevice& device, std::size_t first = 0, float textureWidth = 1.0f,
                             float textureHeight = 1.0f)
{
    std::string out;
    for (std::size_t i = first; i < device.draws.size(); ++i)
        out += describeDraw(device.draws[i], textureWidth, textureHeight) + "\n";
    return out;
}
} // namespace test
