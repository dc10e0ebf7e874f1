// Translation of the engine's graphics enumerations to Direct3D 9 constants,
// one table per enumeration indexed by the engine value.
//
// Contract: GFXD3D9EnumTranslate() fills the tables; the Direct3D 9 device
// calls it on construction, so they are ready before any Direct3D call.
// Tables are indexed without a range check: pass values of the enumeration.
#pragma once

#include <cstdint>

#include "gfx/gfxEnums.h"
#include "shim/d3d9/d3d9.h"

/// Marks an entry that was never assigned.
constexpr std::uint32_t GFXD3D9Unassigned = 0xDECAFBAD;
/// Marks an engine value Direct3D 9 cannot express.
constexpr std::uint32_t GFXD3D9Unsupported = 0xDEADBEEF;

extern std::uint32_t GFXD3D9IndexFormat[GFXIndexFormat_COUNT];
extern std::uint32_t GFXD3D9SamplerState[GFXSAMP_COUNT];
extern std::uint32_t GFXD3D9TextureFormat[GFXFormat_COUNT];
extern std::uint32_t GFXD3D9RenderState[GFXRenderState_COUNT];
extern std::uint32_t GFXD3D9TextureFilter[GFXTextureFilter_COUNT];
extern std::uint32_t GFXD3D9Blend[GFXBlend_COUNT];
extern std::uint32_t GFXD3D9BlendOp[GFXBlendOp_COUNT];
extern std::uint32_t GFXD3D9StencilOp[GFXStencilOp_COUNT];
extern std::uint32_t GFXD3D9CmpFunc[GFXCmp_COUNT];
extern std::uint32_t GFXD3D9CullMode[GFXCull_COUNT];
/// Indexed by the fill mode itself, which starts at 1.
extern std::uint32_t GFXD3D9FillMode[GFXFill_COUNT];
extern std::uint32_t GFXD3D9PrimType[GFXPT_COUNT];
extern std::uint32_t GFXD3D9TextureStageState[GFXTSS_COUNT];
extern std::uint32_t GFXD3D9TextureAddress[GFXAddress_COUNT];
extern std::uint32_t GFXD3D9TextureOp[GFXTOP_COUNT];
extern std::uint32_t GFXD3D9DeclType[GFXDeclType_COUNT];

/// Fills every table and warns about entries left unassigned or
/// unsupported. Calling it again refills the same values.
void GFXD3D9EnumTranslate();

/// The engine format of a Direct3D 9 format: the first engine value that
/// maps to it, so A8R8G8B8 reads back as GFXFormatR8G8B8A8. A format not in
/// the table comes back as its own number.
GFXFormat GFXD3D9ReverseTextureFormat(D3DFORMAT format);
