// What the terrain bin draws: one cell of a terrain block with the cell's
// material.
#pragma once

#include "gfx/gfxPrimitiveBuffer.h"
#include "renderInstance/renderPassManager.h"

class TerrainBlock;
class TerrainCellMaterial;

/// A terrain cell as a terrain block submits it ("Terrain").
struct TerrainCellRenderInst : RenderInst
{
    GFXVertexBufferRef* vertBuff;
    GFXPrimitiveBufferRef* primBuff;
    GFXPrimitiveRecord prim;
    const MatrixF* objectToWorld;
    TerrainBlock* terrain;
    TerrainCellMaterial* cellMat;
    /// The pre-pass variant of the cell material, cached by the terrain.
    TerrainCellMaterial* prePassCellMat;
};
