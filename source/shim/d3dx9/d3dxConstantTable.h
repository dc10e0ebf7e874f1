// Constant tables over the constants of a shader blob.
#pragma once

#include "shim/d3dx9/d3dxShaderBlob.h"

/// A new table (reference count 1) holding the constants.
ID3DXConstantTable* makeD3DXConstantTable(std::vector<D3DXShaderConstant> constants);
