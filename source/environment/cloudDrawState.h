#pragma once

#include "gfx/gfxStateBlock.h"

/// The states both cloud layers draw with: alpha blended over the sky, both
/// faces, no depth test or write, and a wrapping linear sampler for the cloud
/// texture in stage 0.
GFXStateBlockSpec cloudDrawStateSpec();
