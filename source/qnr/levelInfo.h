// LevelInfo: the level's own settings object. What other parts read of it
// so far is the canvas clear colour, which its "canvasClearColor" field
// writes: the canvas clears the screen to it and reflections their targets.
#pragma once

#include "math/mColor.h"

/// Opaque magenta until a level sets its own.
extern ColorI gCanvasClearColor;
