// The pixel work of imposter capture: alpha recovered from a view rendered
// once over black and once over white, colour bled into the transparent
// border so that filtering at the silhouette picks up no background, and the
// normal map's depth moved into alpha.
//
// Contract: the bitmaps hold 8-bit channels, red, green and blue first (and
// alpha fourth where one is written); all sizes agree. Pure functions.
#pragma once

#include <cstdint>

class GBitmap;

namespace ImposterCompose
{
/// Pixels below this alpha count as transparent in the edge fill.
constexpr std::uint8_t OpaqueAlpha = 85;
/// Half the side of the window the edge fill averages over.
constexpr std::int32_t FillRadius = 6;

/// Colour and alpha of one pixel from its captures over black and white
/// (red, green, blue), written as red, green, blue, alpha.
void composePixel(const std::uint8_t* overBlack, const std::uint8_t* overWhite, std::uint8_t* out);

/// composePixel over whole bitmaps into an RGBA bitmap. False (nothing
/// written) when the sizes disagree or a bitmap has too few channels.
bool compose(const GBitmap& black, const GBitmap& white, GBitmap& composed);

/// Copies composed into image (both RGBA, same size), giving every pixel
/// below OpaqueAlpha alpha 0 and the average colour of the opaque pixels
/// near it. False when the bitmaps do not fit.
bool edgeFill(const GBitmap& composed, GBitmap& image);

/// Moves each pixel's blue channel into its alpha channel and clears blue.
void moveBlueToAlpha(GBitmap& normals);
} // namespace ImposterCompose
