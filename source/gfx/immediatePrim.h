// Immediate-mode primitive building for debug drawing: set the colour and
// the primitive type, add vertices, end() draws them on the active device.
//
// Contract: main thread only; one primitive is built at a time.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"

namespace ImmediatePrim
{
/// Colour of the vertices added from now on.
extern ColorI gCurrentColor;
/// The type of the primitive being built.
extern GFXPrimType gPendingType;

/// Starts a primitive of the type with no vertex.
void begin(GFXPrimType type);
/// Room for n vertices in the primitive being built.
void reserveVertices(std::uint32_t n);
/// Adds a vertex with the current colour.
void addVertexPoint(const Point3F& point);
/// Draws the gathered vertices with the pending type on the active device
/// (nothing without one or without vertices) and forgets them.
void end();
/// Vertices gathered since begin.
std::uint32_t getVertexCount();
} // namespace ImmediatePrim
