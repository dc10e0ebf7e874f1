// Small utilities for renderers: a scope guard for the device's frustum,
// normalised viewport parameters for shaders, the reordering of triangle
// lists for the post-transform vertex cache, and colour channels stored in
// narrow fields.
#pragma once

#include <cstdint>

#include "gfx/gfxDevice.h"
#include "math/mPoint4.h"
#include "math/mRect.h"

/// Saves the device's view frustum and hands it back (rotated, so the
/// projection is rebuilt) when it goes out of scope.
class GFXFrustumSaver
{
public:
    GFXFrustumSaver();
    ~GFXFrustumSaver();
    GFXFrustumSaver(const GFXFrustumSaver&) = delete;
    GFXFrustumSaver& operator=(const GFXFrustumSaver&) = delete;

private:
    ViewFrustum mFrustum;
};

/// (x / W, y / H, w / W, h / H) of a pixel viewport in a W x H target; the
/// Direct3D 9 device adds half a texel to the first two.
void computeTargetViewportParams(const Point2I& targetSize, const RectI& viewport, Point4F& out);

/// Reorders a triangle list so consecutive triangles reuse recently used
/// vertices. Writes 3 * (indexCount / 3) indices; the trailing ones of out
/// are left alone. Indices at or past vertexCount are refused: out becomes
/// a copy of in and an error is logged.
void reorderTrianglesForVertexCache(std::uint32_t vertexCount, std::uint32_t indexCount, const std::uint32_t* in,
                                    std::uint32_t* out);

/// The integer part of a scaled colour channel kept in its low `bits` bits
/// (at most 8), as a store into a narrow field keeps it: a channel past the
/// range wraps. Worked in doubles, so a script's or a file's huge channel
/// cannot overflow the conversion; a non-finite one gives 0.
std::uint32_t truncatedChannelBits(double scaled, std::uint32_t bits);

/// A scaled colour channel held to a byte (0 to 255), truncated; a channel
/// that is not a number gives 0.
std::uint8_t saturatedChannelByte(double scaled);

/// A coordinate held to the 32-bit integers, truncated; one that is not a
/// number gives 0. For sizes and positions scaled by script or file values.
std::int32_t saturatedInt32(double value);
