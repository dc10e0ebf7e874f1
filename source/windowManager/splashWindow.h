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
/// Where the splash window is; all zero when none is up.
RectI getSplashWindowRect();
