// D3DX and the shader compiler, opened by name when the Direct3D 9 device
// starts and bound into process-wide function pointers that the rest of the
// device calls.
#pragma once

#include "shim/d3dx9/d3dx9.h"

namespace D3DXLoader
{
/// True when the D3DX library is loaded and all thirteen functions bound.
extern bool d3dxLoaded;

// The bound functions, in binding order; null until loadD3DX binds them.
extern decltype(&D3DXCreateBuffer) createBuffer;
extern decltype(&D3DXSaveSurfaceToFileA) saveSurfaceToFileA;
extern decltype(&D3DXSaveSurfaceToFileW) saveSurfaceToFileW;
extern decltype(&D3DXCompileShader) compileShader;
extern decltype(&D3DXGetShaderConstantTable) getShaderConstantTable;
extern decltype(&D3DXLoadSurfaceFromSurface) loadSurfaceFromSurface;
extern decltype(&D3DXCreateVolumeTexture) createVolumeTexture;
extern decltype(&D3DXCreateTexture) createTexture;
extern decltype(&D3DXLoadVolumeFromMemory) loadVolumeFromMemory;
extern decltype(&D3DXSaveTextureToFileInMemory) saveTextureToFileInMemory;
extern decltype(&D3DXGetImageInfoFromFileInMemory) getImageInfoFromFileInMemory;
extern decltype(&D3DXLoadSurfaceFromFileInMemory) loadSurfaceFromFileInMemory;
extern decltype(&D3DXSaveSurfaceToFileInMemory) saveSurfaceToFileInMemory;

/// Loads "d3dx9_43.dll" and binds its functions, then opens
/// "D3DCompiler_43.dll"; nothing when already loaded. Without the D3DX
/// library it tells the player and ends the process with -1; a missing
/// function logs a warning naming it and raises one fatal assertion.
void loadD3DX();
/// Drops both libraries (the compiler first) and clears the pointers.
void unloadD3DX();
} // namespace D3DXLoader
