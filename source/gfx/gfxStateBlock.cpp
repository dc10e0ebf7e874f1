// The hash reads an explicit byte image of the description rather than its
// memory, whose padding bytes are unspecified and would split equal
// descriptions across cache entries.
#include "gfx/gfxStateBlock.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/util/crc.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "platform/platformAssert.h"

// The field defaults already wrap and filter linearly, so only the colour operation changes, from
// disabled to modulate.
GFXSamplerStateSpec GFXSamplerStateSpec::wrapLinearModulate()
{
    GFXSamplerStateSpec spec;
    spec.textureColorOp = GFXTOPModulate;
    return spec;
}

// Builds on the wrap preset, so a change made there carries over to this one and to the point
// preset below.
GFXSamplerStateSpec GFXSamplerStateSpec::clampLinearModulate()
{
    GFXSamplerStateSpec spec = wrapLinearModulate();
    spec.addressModeU = spec.addressModeV = spec.addressModeW = GFXAddressClamp;
    return spec;
}

// The mip filter changes along with the other two, so mip levels are not blended either.
GFXSamplerStateSpec GFXSamplerStateSpec::clampPointModulate()
{
    GFXSamplerStateSpec spec = clampLinearModulate();
    spec.magFilter = spec.minFilter = spec.mipFilter = GFXTextureFilterPoint;
    return spec;
}

// The group is marked defined even when enable is false, which lets an overlaid description switch
// blending off. The operation returns to add on each call, so a caller that wants another one sets
// blendOp afterwards. The separate alpha group is not touched.
void GFXStateBlockSpec::setBlending(bool enable, GFXBlend src, GFXBlend dest)
{
    blendDefined = true;
    blendEnable = enable;
    blendSrc = src;
    blendDest = dest;
    blendOp = GFXBlendOpAdd;
}

// Switching the test off also rewrites the function and reference; with the default arguments they
// return to GreaterEqual and 0.
void GFXStateBlockSpec::setAlphaTesting(bool enable, GFXCmpFunc func, std::int32_t ref)
{
    alphaDefined = true;
    alphaTestEnable = enable;
    alphaTestFunc = func;
    alphaTestRef = ref;
}

void GFXStateBlockSpec::setCulling(GFXCullMode mode)
{
    cullDefined = true;
    cullMode = mode;
}

// Leaves the comparison function and both biases as they are, yet marks the whole group defined.
// Overlaying a fresh description after setDepth(true, false) therefore also brings LessEqual and
// zero biases over the lower one's values.
void GFXStateBlockSpec::setDepth(bool enable, bool writeEnable)
{
    zDefined = true;
    zEnable = enable;
    zWriteEnable = writeEnable;
}

// The parameters run red, green, blue, alpha, while the struct declares blue before green; keep
// that in mind when filling the fields by position.
void GFXStateBlockSpec::setChannelWrites(bool red, bool green, bool blue, bool alpha)
{
    colorWriteDefined = true;
    colorWriteRed = red;
    colorWriteGreen = green;
    colorWriteBlue = blue;
    colorWriteAlpha = alpha;
}

// Works group by group: a defined group replaces the lower one completely, and an undefined one
// leaves it alone. Defined flags are only ever set here, never cleared, so the result defines
// every group that either side defined.
void GFXStateBlockSpec::overlay(const GFXStateBlockSpec& other)
{
    if (other.blendDefined)
    {
        blendDefined = true;
        blendEnable = other.blendEnable;
        blendSrc = other.blendSrc;
        blendDest = other.blendDest;
        blendOp = other.blendOp;
    }
    if (other.separateAlphaBlendDefined)
    {
        separateAlphaBlendDefined = true;
        separateAlphaBlendEnable = other.separateAlphaBlendEnable;
        separateAlphaBlendSrc = other.separateAlphaBlendSrc;
        separateAlphaBlendDest = other.separateAlphaBlendDest;
        separateAlphaBlendOp = other.separateAlphaBlendOp;
    }
    if (other.alphaDefined)
    {
        alphaDefined = true;
        alphaTestEnable = other.alphaTestEnable;
        alphaTestRef = other.alphaTestRef;
        alphaTestFunc = other.alphaTestFunc;
    }
    if (other.colorWriteDefined)
    {
        colorWriteDefined = true;
        colorWriteRed = other.colorWriteRed;
        colorWriteBlue = other.colorWriteBlue;
        colorWriteGreen = other.colorWriteGreen;
        colorWriteAlpha = other.colorWriteAlpha;
    }
    if (other.cullDefined)
    {
        cullDefined = true;
        cullMode = other.cullMode;
    }
    if (other.zDefined)
    {
        zDefined = true;
        zEnable = other.zEnable;
        zWriteEnable = other.zWriteEnable;
        zFunc = other.zFunc;
        zBias = other.zBias;
        zSlopeBias = other.zSlopeBias;
    }
    if (other.stencilDefined)
    {
        stencilDefined = true;
        stencilEnable = other.stencilEnable;
        stencilFailOp = other.stencilFailOp;
        stencilZFailOp = other.stencilZFailOp;
        stencilPassOp = other.stencilPassOp;
        stencilFunc = other.stencilFunc;
        stencilRef = other.stencilRef;
        stencilMask = other.stencilMask;
        stencilWriteMask = other.stencilWriteMask;
    }
    // Samplers are all or nothing. A description that means to change stage 0 alone still replaces
    // the other 15 stages, and the texture factor, with its own values.
    if (other.samplersDefined)
    {
        samplersDefined = true;
        for (std::uint32_t i = 0; i < SamplerCount; ++i)
            samplers[i] = other.samplers[i];
        textureFactor = other.textureFactor;
    }
    // These two have no defined flag to consult. Even a default description laid on top turns
    // vertex colours off and sets the fill mode to solid.
    vertexColorEnable = other.vertexColorEnable;
    fillMode = other.fillMode;
}

namespace
{
// Appends fields to a fixed byte image in the order they are given.
class StateBlockImage
{
public:
    void add(bool value) { mBytes[mSize++] = value ? 1 : 0; }
    // Copied with memcpy because the position need not be a multiple of four: after the two
    // leading bools, the first four-byte value lands at offset 2.
    void add(std::uint32_t value)
    {
        std::memcpy(mBytes + mSize, &value, sizeof(value));
        mSize += sizeof(value);
    }
    void add(std::int32_t value) { add(static_cast<std::uint32_t>(value)); }
    // Takes the bit pattern, not the converted number, so fractions survive: 0.5f goes in as
    // 0x3F000000, where a conversion to integer would give 0.
    void add(float value) { add(std::bit_cast<std::uint32_t>(value)); }
    // Widens through a 32-bit integer, so an enum fills four bytes whatever its underlying type.
    template <typename E>
    requires std::is_enum_v<E>
    void add(E value) { add(static_cast<std::int32_t>(value)); }
    void add(const ColorI& color)
    {
        mBytes[mSize++] = color.red;
        mBytes[mSize++] = color.green;
        mBytes[mSize++] = color.blue;
        mBytes[mSize++] = color.alpha;
    }
    // Each of the 18 fields takes four bytes, so a sampler adds 72. A field added to the struct
    // has to be added here and counted in Capacity.
    void add(const GFXSamplerStateSpec& s)
    {
        add(s.addressModeU);
        add(s.addressModeV);
        add(s.addressModeW);
        add(s.magFilter);
        add(s.minFilter);
        add(s.mipFilter);
        add(s.maxAnisotropy);
        add(s.mipLODBias);
        add(s.textureColorOp);
        add(s.alphaOp);
        add(s.alphaArg1);
        add(s.alphaArg2);
        add(s.alphaArg3);
        add(s.colorArg1);
        add(s.colorArg2);
        add(s.colorArg3);
        add(s.resultArg);
        add(s.textureTransform);
    }

    const std::uint8_t* bytes() const { return mBytes; }
    std::size_t size() const { return mSize; }

    // 20 one-byte fields, 20 four-byte fields, 16 samplers of 18 four-byte
    // fields and the texture factor.
    static constexpr std::size_t Capacity = 20 + 20 * 4 + 16 * 18 * 4 + 4;

private:
    // Left uninitialised, so only the first mSize bytes may be read. The add functions do not
    // check for room; Capacity must cover the longest sequence a caller appends.
    std::uint8_t mBytes[Capacity];
    std::size_t mSize = 0;
};

// The description's byte image, the fields in declaration order.
void fillStateBlockImage(const GFXStateBlockSpec& spec, StateBlockImage& image)
{
    // Values are written whether or not their group is defined. Two descriptions that differ only
    // in blendSrc, with blendDefined false in both, therefore hash differently and compare
    // unequal.
    image.add(spec.blendDefined);
    image.add(spec.blendEnable);
    image.add(spec.blendSrc);
    image.add(spec.blendDest);
    image.add(spec.blendOp);
    image.add(spec.separateAlphaBlendDefined);
    image.add(spec.separateAlphaBlendEnable);
    image.add(spec.separateAlphaBlendSrc);
    image.add(spec.separateAlphaBlendDest);
    image.add(spec.separateAlphaBlendOp);
    image.add(spec.alphaDefined);
    image.add(spec.alphaTestEnable);
    image.add(spec.alphaTestRef);
    image.add(spec.alphaTestFunc);
    image.add(spec.colorWriteDefined);
    image.add(spec.colorWriteRed);
    image.add(spec.colorWriteBlue);
    image.add(spec.colorWriteGreen);
    image.add(spec.colorWriteAlpha);
    image.add(spec.cullDefined);
    image.add(spec.cullMode);
    image.add(spec.zDefined);
    image.add(spec.zEnable);
    image.add(spec.zWriteEnable);
    image.add(spec.zFunc);
    image.add(spec.zBias);
    image.add(spec.zSlopeBias);
    image.add(spec.stencilDefined);
    image.add(spec.stencilEnable);
    image.add(spec.stencilFailOp);
    image.add(spec.stencilZFailOp);
    image.add(spec.stencilPassOp);
    image.add(spec.stencilFunc);
    image.add(spec.stencilRef);
    image.add(spec.stencilMask);
    image.add(spec.stencilWriteMask);
    image.add(spec.ffLighting);
    image.add(spec.vertexColorEnable);
    image.add(spec.fillMode);
    image.add(spec.samplersDefined);
    // Adds 16 times 72, or 1152 bytes, even when samplersDefined is false.
    for (const GFXSamplerStateSpec& sampler : spec.samplers)
        image.add(sampler);
    image.add(spec.textureFactor);
    // The total must be 20 + 80 + 1152 + 4 = 1256 bytes. This catches a field added above without
    // a matching Capacity, but not one added to the struct alone, which would then be ignored by
    // both the hash and the comparison.
    QUENOR_ASSERT_FATAL(image.size() == StateBlockImage::Capacity,
                        "GFXStateBlockSpec - byte image out of step");
}
} // namespace

// Equal descriptions always hash alike, but different ones can share a CRC, so a matching hash
// alone does not prove equality.
std::uint32_t GFXStateBlockSpec::computeHash() const
{
    StateBlockImage image;
    fillStateBlockImage(*this, image);
    return calculateCrc32(image.bytes(), image.size(), 0xFFFFFFFF);
}

// Compares the same image the hash reads, which keeps equality and hash in agreement. Both images
// are filled to Capacity, so one size serves for both.
bool GFXStateBlockSpec::operator==(const GFXStateBlockSpec& other) const
{
    StateBlockImage mine, theirs;
    fillStateBlockImage(*this, mine);
    fillStateBlockImage(other, theirs);
    return std::memcmp(mine.bytes(), theirs.bytes(), mine.size()) == 0;
}

// Only the 72 bytes written for each sampler are compared; the rest of both buffers is
// uninitialised.
bool GFXSamplerStateSpec::operator==(const GFXSamplerStateSpec& other) const
{
    StateBlockImage mine, theirs;
    mine.add(*this);
    theirs.add(other);
    return mine.size() == theirs.size() && std::memcmp(mine.bytes(), theirs.bytes(), mine.size()) == 0;
}

// The init() called here is the one of the translation namespace, not a member, and it runs ahead
// of the table lookups.
String GFXStateBlockSpec::describe() const
{
    using namespace GFXStringEnumTranslate;
    init();
    // Names are looked up through the formatters, which print a value
    // outside its table as a number instead of reading past the table.
    auto blend = [](GFXBlend v) { return renderStateValueText[GFXRSSrcBlend](v); };
    auto blendOpName = [](GFXBlendOp v) { return renderStateValueText[GFXRSBlendOp](v); };
    // One formatter serves the alpha, depth and stencil functions, since all three are GFXCmpFunc
    // values. The blend factors and stencil operations share theirs in the same way.
    auto cmp = [](GFXCmpFunc v) { return renderStateValueText[GFXRSZFunc](v); };
    auto stencilOp = [](GFXStencilOp v) { return renderStateValueText[GFXRSStencilFail](v); };
    // This table is indexed directly, so the range is checked here; GFXFill_COUNT itself already
    // prints as a number.
    const String fill = fillMode >= GFXFillPoint && fillMode < GFXFill_COUNT
                            ? String(GFXStringFillMode[fillMode])
                            : formatEnumValueAsNumber(fillMode);

    String text;
    // The strings the lambdas return live until the end of the statement, so the c_str() pointers
    // stay valid while format() reads them. Bools are promoted to int and print as 0 or 1.
    text += String::format("  AlphaBlend: %d, BlendSrc: %s, BlendDest: %s, BlendOp: %s\n", blendEnable,
                           blend(blendSrc).c_str(), blend(blendDest).c_str(), blendOpName(blendOp).c_str());
    text += String::format("  SeparateAlphaBlend: %d, SeparateAlphaBlendSrc: %s, SeparateAlphaBlendDest: %s, "
                           "SeparateAlphaBlendOp: %s\n",
                           separateAlphaBlendEnable, blend(separateAlphaBlendSrc).c_str(),
                           blend(separateAlphaBlendDest).c_str(), blendOpName(separateAlphaBlendOp).c_str());
    text += String::format("  AlphaTest: %d, AlphaTestFunc: %s, AlphaTestRef: %d\n", alphaTestEnable,
                           cmp(alphaTestFunc).c_str(), alphaTestRef);
    text += String::format("  ColorWrites: r: %d g: %d b: %d a: %d", colorWriteRed, colorWriteGreen,
                           colorWriteBlue, colorWriteAlpha);
    text += String::format("  CullMode: %s\n", renderStateValueText[GFXRSCullMode](cullMode).c_str());
    text += String::format("  ZEnable: %d, ZWriteEnable: %d, ZFunc: %s, ZBias: %f, ZSlopeBias: %f\n", zEnable,
                           zWriteEnable, cmp(zFunc).c_str(), static_cast<double>(zBias),
                           static_cast<double>(zSlopeBias));
    // The masks print in hexadecimal, so the default shows as 0xffffffff.
    text += String::format("  Stencil: %d, StencilFailOp: %s, StencilZFailOp: %s, StencilPassOp: %s, \n  "
                           "stencilFunc: %s, stencilRef: %d, stencilMask: 0x%x, stencilWriteMask: 0x%x\n",
                           stencilEnable, stencilOp(stencilFailOp).c_str(), stencilOp(stencilZFailOp).c_str(),
                           stencilOp(stencilPassOp).c_str(), cmp(stencilFunc).c_str(),
                           static_cast<int>(stencilRef), stencilMask, stencilWriteMask);
    text += String::format("  FF Lighting: %d, VertexColors: %d, fillMode: %s", ffLighting, vertexColorEnable,
                           fill.c_str());
    return text;
}

String GFXStateBlock::describeResource()
{
    // Goes through the virtual description() and not the stored mHash, so a block that overrides
    // it is listed by the description it reports.
    return String::format("hashvalue: 0x%x", description().computeHash());
}
