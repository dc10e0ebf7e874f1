// The splash picture shown while the engine starts.
#pragma once

#include "math/mRect.h"

/// Shows the bitmap (a BMP file of the game's file system) centred on the
/// primary monitor in a borderless window; false with a warning when the
/// file cannot be read or is not a bitmap. A splash already up is closed
/// first.
bool displaySplashWindow(const char* path);
/// Closes the splash window, if any.
void closeSplashWindow();
/// Where a splash of this size goes: centred on the monitor's full rectangle.
Point2I splashWindowPosition(const RectI& monitor, const Point2I& size);
/// Where the splash window is; all zero when none is up.
RectI getSplashWindowRect();
