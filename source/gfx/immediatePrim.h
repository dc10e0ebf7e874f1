// Immediate-mode primitive building for small, changing geometry: begin a
// primitive with the most vertices it will have, add vertices with the
// current colour and texture coordinate, end() draws them on the device
// through temporary volatile vertex buffers.
//
// Contract: main thread only; one primitive is built at a time. Vertices
// beyond the announced maximum are refused with an error line.
#pragma once

#include <cstdint>

#include "gfx/gfxEnums.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

/// One staged vertex, laid out as the PosColorTexVertex layout.
struct ImmediatePrimVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    /// The colour bytes in the device's vertex colour order.
    std::uint8_t color[4] = {255, 255, 255, 255};
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ImmediatePrimVertex) == 24, "the PosColorTexVertex layout is 24 bytes");

namespace ImmediatePrim
{
/// Starts a primitive of the type with room for maxVertices vertices.
void begin(GFXPrimType type, std::uint32_t maxVertices);
void vertex2f(float x, float y);
void vertex3f(float x, float y, float z);
void vertex2fv(const Point2F& point);
void vertex3fv(const Point3F& point);
/// The colour of the vertices added from now on.
void color(const ColorI& color);
/// Each channel rounded: (int)(value * 255 + 0.5).
void color4f(const ColorF& color);
/// Each channel truncated: (int)(value * 255).
void color4f(float red, float green, float blue, float alpha);
void color3i(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
/// Each channel truncated, alpha 255.
void color3f(float red, float green, float blue);
void texCoord2f(float u, float v);
/// A staged vertex for callers that fill vertices directly; null outside
/// the announced range.
ImmediatePrimVertex* getVertex(std::uint32_t index);
/// Draws the staged vertices; the vertex count stays as it was.
void end();
/// Vertices added since begin.
std::uint32_t getVertexCount();
/// Releases the temporary vertex buffer.
void shutdown();
} // namespace ImmediatePrim
