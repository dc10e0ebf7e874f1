// RenderBinManager: one bin of a render pass, collecting the instances of
// one kind and drawing them when the pass renders.
#pragma once

class SceneRenderState;

class RenderBinManager
{
public:
    virtual ~RenderBinManager() = default;
    /// Draws the instances added since the last render, then forgets them.
    virtual void render(SceneRenderState* state) = 0;
};
