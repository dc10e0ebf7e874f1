// TSShapeInstance: one placed copy of a shape with its own animation state.
// Only what imposter capture and the shape reader use exists so far; the shape runtime fills in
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

    /// Detail levels left unloaded when shapes are read ("$pref::TS::skipLoadDLs").
    static inline std::int32_t smNumSkipLoadDetails = 0;

    /// Submits the meshes of the detail level to the state's render pass.
    /// A shape without meshes submits nothing.
    virtual void render(SceneRenderState* state, std::int32_t detailLevel) {}
};
