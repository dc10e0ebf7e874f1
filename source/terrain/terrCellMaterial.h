// TerrainCellMaterial: the multi-layer material a terrain cell is drawn
// with. The terrain bin gives it the cell's transforms and eye, then draws
// the cell once per pass the material binds. The base binds no pass: a
// terrain that has no layer shaders yet draws nothing.
//
// Contract: main thread only.
#pragma once

#include "math/mMatrix.h"

class SceneRenderState;
struct MaterialSceneData;

class TerrainCellMaterial
{
public:
    virtual ~TerrainCellMaterial() = default;

    /// The transforms and the far distance the next passes draw with.
    virtual void setTransformAndEye(const MatrixF& objectToWorld, const MatrixF& worldToCamera,
                                    const MatrixF& projection, float farDist)
    {
    }
    /// Binds the next pass (shader, textures, constants); false when none
    /// is left, which also restarts the walk for the next cell.
    virtual bool setupPass(const SceneRenderState* state, const MaterialSceneData& sceneData)
    {
        return false;
    }
};
