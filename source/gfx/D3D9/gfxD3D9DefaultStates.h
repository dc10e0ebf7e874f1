// The states a new or reset Direct3D 9 device starts from, and the
// texture-stage setter that translates engine states and operations.
#pragma once

#include <cstdint>

#include "gfx/gfxEnums.h"
#include "shim/d3d9/d3d9.h"

/// Writes every render state, the 18 states of texture stages 0 to 7 and the
/// 13 states of samplers 0 to 7 (only those stages and samplers, whatever the
/// device offers). Needs the translation tables filled.
void applyD3D9DefaultStates(IDirect3DDevice9* device);

/// Sets an engine texture-stage state; the colour and alpha operations are
/// translated too, every other value passes unchanged.
HRESULT setD3D9TextureStageState(IDirect3DDevice9* device, std::uint32_t stage, GFXTextureStageState state,
                                 std::uint32_t value);
