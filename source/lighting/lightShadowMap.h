// LightShadowMap: shadow maps of lights. What other renderers share with it
// so far is its pool of depth targets: reflections render with the same
// depth buffers the shadow maps use.
//
// Contract: main thread only. A depth target lives while someone holds it;
// the pool keeps no texture alive and none past its device.
#pragma once

#include "gfx/gfxTextureObject.h"

class LightShadowMap
{
public:
    /// A depth render target of that size, shared with every other holder
    /// of the same size; an empty handle without a device or for sizes
    /// below 1.
    static GFXTexHandle _getDepthTarget(std::uint32_t width, std::uint32_t height);
};
