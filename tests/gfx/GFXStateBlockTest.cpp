/*
 * Tests state block descriptions as plain values, without a device: their hash, their equality,
 * laying one over another, the sampler presets and the printed text. The hash must follow from the
 * fields and nothing else, since equal descriptions are expected to lead to the same block. The
 * last test wraps a description in a block and checks that the block reports the same hash.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "gfx/gfxStateBlock.h"

TEST(GFXStateBlockSpec, EqualDescriptionsHashEqually)
{
    GFXStateBlockSpec a;
    GFXStateBlockSpec b;
    EXPECT_EQ(a.computeHash(), b.computeHash());
    // The same change made to two separate objects must keep their hashes equal, so the hash
    // cannot depend on identity or address.
    a.setCulling(GFXCullNone);
    b.setCulling(GFXCullNone);
    EXPECT_EQ(a.computeHash(), b.computeHash());
}

TEST(GFXStateBlockSpec, HashIgnoresPaddingBytes)
{
    // Two equal descriptions placed over memory of different garbage.
    alignas(GFXStateBlockSpec) unsigned char first[sizeof(GFXStateBlockSpec)];
    // A plain byte array need not be aligned for the object placed in it, so the alignment is
    // asked for explicitly.
    alignas(GFXStateBlockSpec) unsigned char second[sizeof(GFXStateBlockSpec)];
    // Gaps between members are not fields, and a constructor that sets the members can leave them
    // holding 0x00 in one object and 0xAB in the other. A hash over the raw bytes of the object
    // would then differ.
    std::memset(first, 0x00, sizeof(first));
    std::memset(second, 0xAB, sizeof(second));
    // Placement new builds the objects inside the arrays, so there is nothing to delete.
    auto* a = new (first) GFXStateBlockSpec();
    auto* b = new (second) GFXStateBlockSpec();
    EXPECT_EQ(a->computeHash(), b->computeHash());
}

TEST(GFXStateBlockSpec, EveryFieldChangesTheHash)
{
    // Each entry moves one field away from its default. The flags that mark a group as defined
    // count on their own, even if the values of the group are unchanged. Samplers 0, 7 and 15 are
    // touched, so a hash that stopped after the first slots would be noticed. A field added to the
    // description deserves an entry here.
    const std::function<void(GFXStateBlockSpec&)> changes[] = {
        [](GFXStateBlockSpec& s) { s.blendDefined = true; },
        [](GFXStateBlockSpec& s) { s.blendEnable = true; },
        [](GFXStateBlockSpec& s) { s.blendSrc = GFXBlendSrcAlpha; },
        [](GFXStateBlockSpec& s) { s.blendDest = GFXBlendInvSrcAlpha; },
        [](GFXStateBlockSpec& s) { s.blendOp = GFXBlendOpMax; },
        [](GFXStateBlockSpec& s) { s.separateAlphaBlendDefined = true; },
        [](GFXStateBlockSpec& s) { s.separateAlphaBlendOp = GFXBlendOpMin; },
        [](GFXStateBlockSpec& s) { s.alphaDefined = true; },
        [](GFXStateBlockSpec& s) { s.alphaTestRef = 1; },
        [](GFXStateBlockSpec& s) { s.colorWriteDefined = true; },
        [](GFXStateBlockSpec& s) { s.colorWriteBlue = false; },
        [](GFXStateBlockSpec& s) { s.colorWriteAlpha = false; },
        [](GFXStateBlockSpec& s) { s.cullDefined = true; },
        [](GFXStateBlockSpec& s) { s.cullMode = GFXCullCW; },
        [](GFXStateBlockSpec& s) { s.zDefined = true; },
        [](GFXStateBlockSpec& s) { s.zWriteEnable = false; },
        [](GFXStateBlockSpec& s) { s.zBias = 0.5f; },
        [](GFXStateBlockSpec& s) { s.zSlopeBias = -1.0f; },
        [](GFXStateBlockSpec& s) { s.stencilDefined = true; },
        [](GFXStateBlockSpec& s) { s.stencilWriteMask = 0xFF; },
        [](GFXStateBlockSpec& s) { s.ffLighting = true; },
        [](GFXStateBlockSpec& s) { s.vertexColorEnable = true; },
        [](GFXStateBlockSpec& s) { s.fillMode = GFXFillWireframe; },
        [](GFXStateBlockSpec& s) { s.samplersDefined = true; },
        [](GFXStateBlockSpec& s) { s.samplers[0].textureColorOp = GFXTOPModulate; },
        [](GFXStateBlockSpec& s) { s.samplers[15].textureTransform = GFXTTFProjected; },
        [](GFXStateBlockSpec& s) { s.samplers[7].mipLODBias = 1.0f; },
        [](GFXStateBlockSpec& s) { s.textureFactor.alpha = 0; },
    };
    const std::uint32_t base = GFXStateBlockSpec().computeHash();
    int index = 0;
    for (const auto& change : changes)
    {
        // A fresh description for each change, so that the changes do not pile up and hide one
        // another.
        GFXStateBlockSpec spec;
        change(spec);
        // The lambdas have no names; the number in the message is the position in the table,
        // counted from 0.
        EXPECT_NE(spec.computeHash(), base) << "change " << index;
        ++index;
    }
}

TEST(GFXStateBlockSpec, OverlayCopiesDefinedGroupsOnly)
{
    GFXStateBlockSpec base;
    base.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    base.ffLighting = true;

    GFXStateBlockSpec nothing;
    // No group is marked as defined here. Vertex colour and fill mode belong to no group and are
    // copied regardless, while the false in blendEnable is ignored because blendDefined is not
    // set.
    nothing.vertexColorEnable = true;
    nothing.fillMode = GFXFillWireframe;
    // False does not switch lighting off: the base has it on, and the expected result keeps it on.
    nothing.ffLighting = false;
    nothing.blendEnable = false;
    GFXStateBlockSpec result = base;
    result.overlay(nothing);
    // Comparing against a full copy of the base also catches a field that was copied by mistake.
    GFXStateBlockSpec expected = base;
    expected.vertexColorEnable = true;
    expected.fillMode = GFXFillWireframe;
    EXPECT_TRUE(result == expected);

    GFXStateBlockSpec depth;
    // This one flag brings over the whole depth group, both biases included.
    depth.zDefined = true;
    depth.zEnable = false;
    depth.zWriteEnable = false;
    depth.zFunc = GFXCmpAlways;
    depth.zBias = 0.25f;
    depth.zSlopeBias = 2.0f;
    depth.cullMode = GFXCullNone; // not defined: stays
    result = base;
    result.overlay(depth);
    EXPECT_TRUE(result.zDefined);
    EXPECT_FALSE(result.zEnable);
    EXPECT_FALSE(result.zWriteEnable);
    EXPECT_EQ(result.zFunc, GFXCmpAlways);
    EXPECT_FLOAT_EQ(result.zBias, 0.25f);
    EXPECT_FLOAT_EQ(result.zSlopeBias, 2.0f);
    // The overlay asked for GFXCullNone without defining the cull group, so the default of the
    // base remains.
    EXPECT_EQ(result.cullMode, GFXCullCCW);
    // What the base had set outside the depth group survives the overlay.
    EXPECT_TRUE(result.blendEnable);
    EXPECT_TRUE(result.ffLighting);
}

TEST(GFXStateBlockSpec, SamplerPresets)
{
    // The presets share the modulate operation and differ in address mode and filter; the checks
    // sample a different coordinate or filter of each.
    const GFXSamplerStateSpec wrap = GFXSamplerStateSpec::wrapLinearModulate();
    EXPECT_EQ(wrap.textureColorOp, GFXTOPModulate);
    EXPECT_EQ(wrap.addressModeU, GFXAddressWrap);
    const GFXSamplerStateSpec clamp = GFXSamplerStateSpec::clampLinearModulate();
    EXPECT_EQ(clamp.addressModeW, GFXAddressClamp);
    EXPECT_EQ(clamp.minFilter, GFXTextureFilterLinear);
    const GFXSamplerStateSpec point = GFXSamplerStateSpec::clampPointModulate();
    EXPECT_EQ(point.mipFilter, GFXTextureFilterPoint);
    EXPECT_EQ(point.addressModeV, GFXAddressClamp);
    EXPECT_EQ(point.alphaOp, GFXTOPModulate);
}

TEST(GFXStateBlockSpec, DescriptionText)
{
    const GFXStateBlockSpec spec;
    const std::string text = spec.describe().c_str();
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(
        text.rfind(
            "  AlphaBlend: 0, BlendSrc: GFXBlendOne, BlendDest: GFXBlendZero, BlendOp: GFXBlendOpAdd\n", 0),
        0u);
    EXPECT_NE(text.find("  ColorWrites: r: 1 g: 1 b: 1 a: 1  CullMode: GFXCullCCW\n"), std::string::npos);
    EXPECT_NE(text.find("  Stencil: 0, StencilFailOp: GFXStencilOpKeep, StencilZFailOp: GFXStencilOpKeep, "
                        "StencilPassOp: GFXStencilOpKeep, \n  stencilFunc: GFXCmpNever, stencilRef: 0, "
                        "stencilMask: 0xffffffff, stencilWriteMask: 0xffffffff\n"),
              std::string::npos);
    EXPECT_NE(text.find("ZBias: 0.000000, ZSlopeBias: 0.000000\n"), std::string::npos);
    const std::string tail = "  FF Lighting: 0, VertexColors: 0, fillMode: GFXFillSolid";
    // The sizes are unsigned, so without this check a shorter text would make the subtraction
    // below wrap around.
    ASSERT_GE(text.size(), tail.size());
    // The text ends with the fill mode and has no newline after it.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // A corrupt value prints as its number.
    GFXStateBlockSpec bad;
    // Neither 77 as a blend factor nor 0 as a fill mode has a name, so both must come out as plain
    // decimal numbers.
    bad.blendSrc = static_cast<GFXBlend>(77);
    bad.fillMode = static_cast<GFXFillMode>(0);
    const std::string badText = bad.describe().c_str();
    EXPECT_NE(badText.find("BlendSrc: 77,"), std::string::npos);
    EXPECT_NE(badText.find("fillMode: 0"), std::string::npos);
}

TEST(GFXStateBlock, DescribesItsHash)
{
    GFXStateBlockSpec spec;
    // The block is made directly from the description, and the reference releases it at the end of
    // the test.
    GFXStateBlockRef block(new GFXStateBlock(spec));
    EXPECT_EQ(block->hashValue(), spec.computeHash());
    // The label takes 13 characters, a 32-bit value at most 8 hexadecimal digits and the
    // terminator one, 22 in all, so 32 are enough.
    char expected[32];
    std::snprintf(expected, sizeof(expected), "hashvalue: 0x%x", spec.computeHash());
    EXPECT_STREQ(block->describeResource().c_str(), expected);
}
