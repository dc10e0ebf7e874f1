// What the colour editors (picker and gradient) share: the colour fields
// drawn as four-vertex fans, and the read-back of one pixel of the frame
// being drawn, which is how they pick a colour.
//
// Contract: main thread only, while a frame is drawn.
#pragma once

#include "gfx/gfxStateBlock.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

class GuiCanvas;

namespace GuiColorField
{
/// One 8-bit step per channel: trunc(c x 255 + 0.5).
ColorI toBytes(const ColorF& color);
/// The state the fields are drawn with: alpha blending, no culling, no depth.
GFXStateBlockRef acquireFieldState();
/// One triangle fan through the four corners in order, each in its colour.
void drawFan(GFXStateBlock* state, const Point2F (&corners)[4], const ColorI (&colors)[4]);
/// The pixel at the canvas point of what the device's active target holds,
/// each channel / 255 (alpha 1: the copy has none). False, out untouched,
/// when the point lies outside the canvas or the copy cannot be made.
[[nodiscard]] bool readFramePixel(GuiCanvas* root, const Point2I& canvasPoint, ColorF& out);
} // namespace GuiColorField
