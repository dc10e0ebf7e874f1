// Filled at run time rather than by initialisers so that the check below can
// name a missing entry by table and engine value.
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"

#include <cstddef>
#include <initializer_list>

#include "console/console.h"

// These arrays have static storage, so each entry is 0 until GFXD3D9EnumTranslate has run; a
// lookup before that gives 0, not GFXD3D9Unassigned.
std::uint32_t GFXD3D9IndexFormat[GFXIndexFormat_COUNT];
std::uint32_t GFXD3D9SamplerState[GFXSAMP_COUNT];
std::uint32_t GFXD3D9TextureFormat[GFXFormat_COUNT];
std::uint32_t GFXD3D9RenderState[GFXRenderState_COUNT];
std::uint32_t GFXD3D9TextureFilter[GFXTextureFilter_COUNT];
std::uint32_t GFXD3D9Blend[GFXBlend_COUNT];
std::uint32_t GFXD3D9BlendOp[GFXBlendOp_COUNT];
std::uint32_t GFXD3D9StencilOp[GFXStencilOp_COUNT];
std::uint32_t GFXD3D9CmpFunc[GFXCmp_COUNT];
std::uint32_t GFXD3D9CullMode[GFXCull_COUNT];
std::uint32_t GFXD3D9FillMode[GFXFill_COUNT];
std::uint32_t GFXD3D9PrimType[GFXPT_COUNT];
std::uint32_t GFXD3D9TextureStageState[GFXTSS_COUNT];
std::uint32_t GFXD3D9TextureAddress[GFXAddress_COUNT];
std::uint32_t GFXD3D9TextureOp[GFXTOP_COUNT];
std::uint32_t GFXD3D9DeclType[GFXDeclType_COUNT];

namespace
{
// Taking the array by reference lets N follow the declared size, so a table that grows with its
// enumeration needs no change here.
template <std::size_t N>
void clearD3D9Table(std::uint32_t (&table)[N])
{
    // Marking each entry first is what lets checkD3D9Table recognise the slots that a shorter
    // value list doesn't reach.
    for (std::uint32_t& entry : table)
        entry = GFXD3D9Unassigned;
}

// Stores values in engine order starting at first.
template <std::size_t N>
void fillD3D9Table(std::uint32_t (&table)[N], std::size_t first, std::initializer_list<std::uint32_t> values)
{
    // Values pair with engine values by position alone. A short list leaves the tail marked as
    // unassigned, and values past the end of the table are dropped. With first = 1, the list {1,
    // 2, 3} lands in entries 1, 2 and 3.
    std::size_t index = first;
    for (std::uint32_t value : values)
        if (index < N)
            table[index++] = value;
}

// Stores first, first + 1, ... for count engine values from 0.
template <std::size_t N>
void fillD3D9Sequence(std::uint32_t (&table)[N], std::uint32_t firstValue)
{
    // Correct only while the engine enumeration keeps the order of the Direct3D one without gaps.
    // It writes the whole table, so the later check can't reveal a mismatch here.
    for (std::size_t i = 0; i < N; ++i)
        table[i] = firstValue + static_cast<std::uint32_t>(i);
}

// Entries below first are skipped, for enumerations that don't start at 0.
template <std::size_t N>
void checkD3D9Table(const std::uint32_t (&table)[N], std::size_t first, const char* name)
{
    for (std::size_t i = first; i < N; ++i)
    {
        // A marked entry is reported but stays in the table, so a later lookup still returns the
        // marker.
        if (table[i] == GFXD3D9Unassigned)
            Con::warnLine("GFXD3D9EnumTranslate: Unassigned value in %s: %i", name, static_cast<int>(i));
        else if (table[i] == GFXD3D9Unsupported)
            Con::warnLine("GFXD3D9EnumTranslate: Unsupported value in %s: %i", name, static_cast<int>(i));
    }
}
} // namespace

void GFXD3D9EnumTranslate()
{
    clearD3D9Table(GFXD3D9IndexFormat);
    fillD3D9Table(GFXD3D9IndexFormat, 0, {D3DFMT_INDEX16, D3DFMT_INDEX32});

    clearD3D9Table(GFXD3D9SamplerState);
    fillD3D9Sequence(GFXD3D9SamplerState, 1);

    clearD3D9Table(GFXD3D9TextureFormat);
    // The order must match GFXFormat exactly. D3DFMT_A8R8G8B8 stands at positions 11 and 13, so
    // the reverse lookup returns 11 for it.
    fillD3D9Table(
        GFXD3D9TextureFormat, 0,
        {D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A4L4,         D3DFMT_R5G6B5,        D3DFMT_A1R5G5B5,
         D3DFMT_X1R5G5B5, D3DFMT_A8L8,     D3DFMT_L16,          D3DFMT_R16F,          D3DFMT_D16,
         D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,     D3DFMT_A8R8G8B8,      D3DFMT_R32F,
         D3DFMT_G16R16,   D3DFMT_G16R16F,  D3DFMT_A2R10G10B10,  D3DFMT_D32,           D3DFMT_D24X8,
         D3DFMT_D24S8,    D3DFMT_D24FS8,   D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F,
         D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,         D3DFMT_DXT4,          D3DFMT_DXT5});

    clearD3D9Table(GFXD3D9RenderState);
    // The numbers have gaps, so a sequence can't produce them: engine value 2 gives 9, but engine
    // value 3 gives 14.
    fillD3D9Table(GFXD3D9RenderState, 0,
                  {7,   8,   9,   14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,  28,  29,  34,  35,
                   36,  37,  38,  48,  52,  53,  54,  55,  56,  57,  58,  59,  60,  128, 129, 130, 131, 132,
                   133, 134, 135, 136, 137, 139, 140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155,
                   156, 157, 158, 159, 160, 161, 162, 163, 165, 166, 167, 168, 170, 171, 172, 173, 174, 175,
                   176, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
                   195, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209});

    clearD3D9Table(GFXD3D9TextureFilter);
    // The list jumps after 3, so engine value 4 gives 6.
    fillD3D9Table(GFXD3D9TextureFilter, 0, {0, 1, 2, 3, 6, 7});

    clearD3D9Table(GFXD3D9Blend);
    fillD3D9Sequence(GFXD3D9Blend, 1);
    clearD3D9Table(GFXD3D9BlendOp);
    fillD3D9Sequence(GFXD3D9BlendOp, 1);
    clearD3D9Table(GFXD3D9StencilOp);
    fillD3D9Sequence(GFXD3D9StencilOp, 1);
    clearD3D9Table(GFXD3D9CmpFunc);
    fillD3D9Sequence(GFXD3D9CmpFunc, 1);
    clearD3D9Table(GFXD3D9CullMode);
    fillD3D9Sequence(GFXD3D9CullMode, 1);

    clearD3D9Table(GFXD3D9FillMode);
    // Filling starts at GFXFillPoint, so the entries below it keep the unassigned marker.
    fillD3D9Table(GFXD3D9FillMode, GFXFillPoint, {1, 2, 3});

    clearD3D9Table(GFXD3D9PrimType);
    fillD3D9Sequence(GFXD3D9PrimType, 1);

    clearD3D9Table(GFXD3D9TextureStageState);
    // Engine value 10 gives 11, while engine value 11 gives 22.
    fillD3D9Table(GFXD3D9TextureStageState, 0,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32});

    clearD3D9Table(GFXD3D9TextureAddress);
    fillD3D9Sequence(GFXD3D9TextureAddress, 1);

    // The multiply-add operation (25) has no engine value, so LERP skips it.
    clearD3D9Table(GFXD3D9TextureOp);
    fillD3D9Sequence(GFXD3D9TextureOp, 1);
    // Must follow the sequence, which writes index + 1 into this entry too.
    GFXD3D9TextureOp[GFXTOPLERP] = 26;

    clearD3D9Table(GFXD3D9DeclType);
    fillD3D9Table(GFXD3D9DeclType, 0, {0, 1, 2, 3, 4});

    checkD3D9Table(GFXD3D9IndexFormat, 0, "GFXD3D9IndexFormat");
    checkD3D9Table(GFXD3D9SamplerState, 0, "GFXD3D9SamplerState");
    checkD3D9Table(GFXD3D9TextureFormat, 0, "GFXD3D9TextureFormat");
    checkD3D9Table(GFXD3D9RenderState, 0, "GFXD3D9RenderState");
    checkD3D9Table(GFXD3D9TextureFilter, 0, "GFXD3D9TextureFilter");
    checkD3D9Table(GFXD3D9Blend, 0, "GFXD3D9Blend");
    checkD3D9Table(GFXD3D9BlendOp, 0, "GFXD3D9BlendOp");
    checkD3D9Table(GFXD3D9StencilOp, 0, "GFXD3D9StencilOp");
    checkD3D9Table(GFXD3D9CmpFunc, 0, "GFXD3D9CmpFunc");
    checkD3D9Table(GFXD3D9CullMode, 0, "GFXD3D9CullMode");
    // Starts where the fill started; from 0 it would warn about an entry that is left out on
    // purpose.
    checkD3D9Table(GFXD3D9FillMode, GFXFillPoint, "GFXD3D9FillMode");
    checkD3D9Table(GFXD3D9PrimType, 0, "GFXD3D9PrimType");
    checkD3D9Table(GFXD3D9TextureStageState, 0, "GFXD3D9TextureStageState");
    checkD3D9Table(GFXD3D9TextureAddress, 0, "GFXD3D9TextureAddress");
    checkD3D9Table(GFXD3D9TextureOp, 0, "GFXD3D9TextureOp");
    checkD3D9Table(GFXD3D9DeclType, 0, "GFXD3D9DeclType");
}

GFXFormat GFXD3D9ReverseTextureFormat(D3DFORMAT format)
{
    // Depends on the table being filled. The scan goes upwards, so the lowest engine value wins
    // for a format listed twice.
    for (std::int32_t i = 0; i < GFXFormat_COUNT; ++i)
        if (GFXD3D9TextureFormat[i] == format)
            return static_cast<GFXFormat>(i);
    // This number can lie outside GFXFormat, so it must not be used as a table index unchecked.
    return static_cast<GFXFormat>(format);
}
