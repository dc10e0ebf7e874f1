// The vertex of a terrain cell's grid: position, normal and the height step
// along +x from which the shaders build the tangent. One layout, made on
// first use, serves every cell and every cell material's shaders.
#pragma once

#include "gfx/gfxVertexLayout.h"
#include "math/mPoint3.h"

struct TerrainCellVertex
{
    Point3F point;
    Point3F normal;
    float tangentZ;
    /// Not written by the cell.
    float empty;

    /// "POSITION", "NORMAL", "TangentZ" 0 and "Empty" 1.
    static const GFXVertexLayout* getLayout();
};
static_assert(sizeof(TerrainCellVertex) == 32, "the cell vertex layout fixes 32 bytes a vertex");
