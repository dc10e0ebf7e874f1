// The script-visible graphics enumerations: one console type
// ("TypeGFXBlend", ...) storing 4 bytes and one engine type record each.
#pragma once

#include <cstdint>

#include "console/engine/engineTypeInfo.h"
#include "gfx/gfxEnums.h"

// Ties graphics enumerations to the engine's type system in two ways: an overload per enumeration
// that yields its type record, and a console type number of matching name. The static type of the
// argument picks the overload, so GFXBlendOne reaches the GFXBlend one, while a plain integer
// matches none without a cast.
const EngineTypeInfo& engineEnumType(GFXAdapterType);
const EngineTypeInfo& engineEnumType(GFXBlend);
const EngineTypeInfo& engineEnumType(GFXBlendOp);
const EngineTypeInfo& engineEnumType(GFXCmpFunc);
const EngineTypeInfo& engineEnumType(GFXCullMode);
const EngineTypeInfo& engineEnumType(GFXStencilOp);
const EngineTypeInfo& engineEnumType(GFXTextureAddressMode);
const EngineTypeInfo& engineEnumType(GFXTextureFilterType);
const EngineTypeInfo& engineEnumType(GFXTextureOp);
const EngineTypeInfo& engineEnumType(GFXTextureArgument);
const EngineTypeInfo& engineEnumType(GFXTextureTransformFlags);
const EngineTypeInfo& engineEnumType(GFXFormat);

// A forward declaration is enough to declare the by-value parameter below, but code that calls the
// function needs the full structure.
struct GFXVideoMode;
/// The video mode as a structure of the engine interface.
const EngineTypeInfo& engineStructType(GFXVideoMode);

// These are variables, not constants, so they cannot be case labels or array sizes.
extern std::int32_t TypeGFXAdapterType;
extern std::int32_t TypeGFXBlend;
extern std::int32_t TypeGFXBlendOp;
extern std::int32_t TypeGFXCmpFunc;
extern std::int32_t TypeGFXCullMode;
extern std::int32_t TypeGFXStencilOp;
extern std::int32_t TypeGFXTextureAddressMode;
extern std::int32_t TypeGFXTextureFilterType;
extern std::int32_t TypeGFXTextureOp;
extern std::int32_t TypeGFXTextureArgument;
extern std::int32_t TypeGFXTextureTransformFlags;
extern std::int32_t TypeGFXFormat;
