// Names of the graphics enumerations for diagnostic texts (state-block
// descriptions, texture and resource listings), and formatters that turn a
// state's 32-bit value into text.
//
// Contract: call init() before reading a table; it fills them once per
// process. The name tables are indexed by value without a range check, so
// pass values of the enumeration only; the formatters check their range.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gfx/gfxEnums.h"

namespace GFXStringEnumTranslate
{
/// Turns a state's value into text.
using ValueFormatter = String (*)(std::int32_t value);

/// Fills every table; later calls return at once.
void init();

extern const char* GFXStringIndexFormat[GFXIndexFormat_COUNT];
extern const char* GFXStringSamplerState[GFXSAMP_COUNT];
extern const char* GFXStringTextureFormat[GFXFormat_COUNT];
extern const char* GFXStringRenderState[GFXRenderState_COUNT];
extern const char* GFXStringTextureFilter[GFXTextureFilter_COUNT];
extern const char* GFXStringBlend[GFXBlend_COUNT];
extern const char* GFXStringBlendOp[GFXBlendOp_COUNT];
extern const char* GFXStringStencilOp[GFXStencilOp_COUNT];
extern const char* GFXStringCmpFunc[GFXCmp_COUNT];
extern const char* GFXStringCullMode[GFXCull_COUNT];
extern const char* GFXStringPrimType[GFXPT_COUNT];
extern const char* GFXStringTextureStageState[GFXTSS_COUNT];
extern const char* GFXStringTextureAddress[GFXAddress_COUNT];
extern const char* GFXStringTextureOp[GFXTOP_COUNT];
/// Indexed by the fill mode itself, which starts at 1.
extern const char* GFXStringFillMode[GFXFill_COUNT];

extern ValueFormatter renderStateValueText[GFXRenderState_COUNT];
extern ValueFormatter samplerStateValueText[GFXSAMP_COUNT];
extern ValueFormatter textureStageStateValueText[GFXTSS_COUNT];

/// The value in decimal. Each call returns its own text.
String formatEnumValueAsNumber(std::int32_t value);
} // namespace GFXStringEnumTranslate
