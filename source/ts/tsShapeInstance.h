// TSShapeInstance: one placed copy of a shape with its own animation state.
// Only what imposter capture calls exists so far; the shape runtime fills in
// the rest.
#pragma once

#include <cstdint>

class SceneRenderState;

/// Set while the shape system initialises shape materials (the instancing
/// hook and shape material lists), clear otherwise.
inline bool ShapeMaterialInitFlag = false;

class TSShapeInstance
{
public:
    virtual ~TSShapeInstance() = default;
    /// Submits the meshes of the detail level to the state's render pass.
    /// A shape without meshes submits nothing.
    virtual void render(SceneRenderState* state, std::int32_t detailLevel) {}
};
