// The OpenGL 3.3 core functions, taken straight from libOpenGL, plus the
// Direct3D 9 numbers the OpenGL back end translates that the shared Direct3D
// header does not name.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

#include "shim/d3d9/d3d9.h"

namespace D3D9GL
{
// Primitive types.
constexpr DWORD kPointList = 1, kLineList = 2, kLineStrip = 3, kTriangleList = 4, kTriangleStrip = 5,
                kTriangleFan = 6;
// Vertex element types.
constexpr std::uint8_t kFloat1 = 0, kFloat2 = 1, kFloat3 = 2, kFloat4 = 3, kColor = 4, kUByte4 = 5,
                       kShort2 = 6, kShort4 = 7, kUByte4N = 8, kShort2N = 9, kShort4N = 10, kHalf2 = 15,
                       kHalf4 = 16;
// Comparisons (D3DCMP_*), blend factors (D3DBLEND_*), blend operations,
// cull modes, fill modes, stencil operations, texture addressing and the
// fixed-function stage operations and arguments.
constexpr DWORD kCmpNever = 1, kCmpAlways = 8;
constexpr DWORD kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
                kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
                kBlendInvDestColor = 10, kBlendSrcAlphaSat = 11, kBlendFactor = 14, kBlendInvFactor = 15;
constexpr DWORD kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4,
                kBlendOpMax = 5;
constexpr DWORD kCullNone = 1, kCullCW = 2, kCullCCW = 3;
constexpr DWORD kFillPoint = 1, kFillWireframe = 2;
constexpr DWORD kStencilKeep = 1, kStencilZero = 2, kStencilReplace = 3, kStencilIncrSat = 4,
                kStencilDecrSat = 5, kStencilInvert = 6, kStencilIncr = 7, kStencilDecr = 8;
constexpr DWORD kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4,
                kAddressMirrorOnce = 5;
constexpr DWORD kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4, kTopModulate2x = 5,
                kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8, kTopSubtract = 10;
constexpr DWORD kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3, kTaSpecular = 4, kTaTemp = 5,
                kTaConstant = 6, kTaSelectMask = 0xF, kTaComplement = 0x10, kTaAlphaReplicate = 0x20;
// Render states the back end reads beyond those the shared header names.
constexpr D3DRENDERSTATETYPE kRsScissorTest = 174, kRsBlendFactor = 193, kRsColorWriteEnable1 = 190;
// Vertex usages.
constexpr std::uint8_t kUsagePosition = 0, kUsagePositionT = 9;
} // namespace D3D9GL
