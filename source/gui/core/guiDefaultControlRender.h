// The standard parts of a control painted from its profile: bevelled boxes,
// the profile's border by its type, filled frames and frames built from the
// pieces of the profile's bitmap array.
//
// Contract: the bitmap-array forms only check the number of rectangles; the
// caller builds the array first (GuiControlProfile::constructBitmapArray).
// Each of them first resets the bitmap modulation, even when it then draws
// nothing. Main thread, inside a frame.
#pragma once

#include <cstdint>

#include "math/mColor.h"
#include "math/mRect.h"

class GuiControlProfile;
class GFXDrawHelper;

/// The draw helper of the current device; null without a device.
GFXDrawHelper* guiDrawHelper();

void drawRaisedBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
void drawSlightlyRaisedBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
void drawSlightlyLoweredBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
/// Border types 1 to 5 as lines and fills, -1 to -3 from the bitmap array;
/// any other type draws nothing.
void drawProfileBorder(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
void drawFilledFrame(GFXDrawHelper& draw, const RectI& bounds, const ColorI& borderColor,
                     const ColorI& fillColor, std::int32_t thickness);
void drawFilledFrame(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
/// The etched box: fillColor inside, borderColor lines along the bottom,
/// right and left edges and the top one pixel in.
void drawInsetBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile);
/// The nine pieces (multiplier - 1) * 9 .. + 8.
void drawSizableBitmapFrame(GFXDrawHelper& draw, const RectI& bounds, std::int32_t multiplier,
                            GuiControlProfile* profile);
void drawSizableBitmapFrameAt(GFXDrawHelper& draw, const RectI& bounds, std::int32_t startIndex,
                              GuiControlProfile* profile);
/// The nine pieces startEntry .. + 8 (the same frame as
/// drawSizableBitmapFrameAt, in the argument order the rollout's skin uses).
void drawBitmapArrayPanel(GFXDrawHelper& draw, std::int32_t startEntry, const RectI& bounds,
                          GuiControlProfile* profile);
/// The three pieces (multiplier - 1) * 3 .. + 2 as a bar of their own heights.
void drawBitmapArrayFrame(GFXDrawHelper& draw, const RectI& bounds, std::int32_t multiplier,
                          GuiControlProfile* profile);
/// Filled triangles (three corners each) in one colour, straight to the
/// device after the helper's held-back quads.
void drawFilledTriangles(GFXDrawHelper& draw, const Point2F* corners, std::uint32_t count, const ColorI& color);
