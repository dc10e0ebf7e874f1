/*
 * Builds vertex layouts element by element, or takes the built-in ones, and checks the size, flags
 * and text description derived from their elements. The description has one line per element with
 * stream, semantic, semantic index and type number, and the tests use it to tell layouts apart.
 * Appending a layout adds its elements under the next stream, and the size then counts both
 * streams.
 */
#include <gtest/gtest.h>

#include "gfx/gfxVertexLayout.h"

TEST(GFXVertexLayout, EmptyAndUnknownTypes)
{
    GFXVertexLayout empty;
    EXPECT_EQ(empty.getSizeInBytes(), 0u);
    EXPECT_FALSE(empty.hasNormal());
    EXPECT_EQ(empty.getTexCoordCount(), 0u);
    EXPECT_STREQ(empty.getDescription().c_str(), "");

    GFXVertexLayout odd;
    odd.addElement("POSITION", GFXDeclType_Float3);
    // Type 9 adds no bytes, so the size stays at the 12 of the Float3, yet the element still
    // appears in the description.
    odd.addElement("TEXCOORD", static_cast<GFXDeclType>(9), 2);
    EXPECT_EQ(odd.getSizeInBytes(), 12u);
    EXPECT_STREQ(odd.getDescription().c_str(), "0,POSITION,0,2\n0,TEXCOORD,2,9\n");
}

TEST(GFXVertexLayout, BuiltInLayoutsMatchTheirStructures)
{
    struct Case
    {
        GFXVertexLayout* layout;
        std::uint32_t size;
        std::uint32_t texCoords;
        bool normal;
        bool color;
    };
    // The sizes are sums of the parts: 12 bytes for a position, normal, tangent or binormal, 4 for
    // a color and 8 for a texture coordinate. The fifth row is thus 12 + 4 + 8 = 24.
    const Case cases[] = {
        {GFXVertexLayout::getPosVertex(), 12, 0, false, false},
        {GFXVertexLayout::getPosTexVertex(), 20, 1, false, false},
        {GFXVertexLayout::getPositionColor(), 16, 0, false, true},
        {GFXVertexLayout::getPosNormalColorVertex(), 28, 0, true, true},
        {GFXVertexLayout::getPosColorTexVertexFormat(), 24, 1, false, true},
        {GFXVertexLayout::getPosNormalTexVertex(), 32, 1, true, false},
        {GFXVertexLayout::getPosNormalTangentTexVertex(), 44, 1, true, false},
        {GFXVertexLayout::getPosColorNormalTex2Vertex(), 44, 2, true, true},
        {GFXVertexLayout::getPosNormalTangentBinormalTexVertex(), 56, 1, true, false},
        {GFXVertexLayout::getPosNormalTangentBinormalTex2Vertex(), 64, 2, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.layout->getSizeInBytes(), c.size) << c.layout->getDescription().c_str();
        EXPECT_EQ(c.layout->getTexCoordCount(), c.texCoords);
        EXPECT_EQ(c.layout->hasNormal(), c.normal);
        EXPECT_EQ(c.layout->hasColor(), c.color);
    }
    EXPECT_STREQ(GFXVertexLayout::getPositionColor()->getDescription().c_str(),
                 "0,POSITION,0,2\n0,COLOR,0,4\n");
    EXPECT_TRUE(GFXVertexLayout::getPosNormalTangentTexVertex()->hasTangent());
    // Repeated calls return the same object, so a change made through the pointer would reach its
    // other users.
    EXPECT_EQ(GFXVertexLayout::getPosVertex(), GFXVertexLayout::getPosVertex());
}

TEST(GFXVertexLayout, DescriptionsCompareElementsInOrder)
{
    GFXVertexLayout a;
    a.addElement("POSITION", GFXDeclType_Float3);
    a.addElement("COLOR", GFXDeclType_Color);
    GFXVertexLayout b;
    b.addElement("POSITION", GFXDeclType_Float3);
    b.addElement("COLOR", GFXDeclType_Color);
    GFXVertexLayout reversed;
    reversed.addElement("COLOR", GFXDeclType_Color);
    reversed.addElement("POSITION", GFXDeclType_Float3);
    EXPECT_EQ(a.getDescription(), b.getDescription());
    EXPECT_NE(a.getDescription(), reversed.getDescription());

    // Semantic names are case-sensitive: "normal" is stored but does not count as a normal.
    GFXVertexLayout lower;
    lower.addElement("normal", GFXDeclType_Float3);
    EXPECT_FALSE(lower.hasNormal());
}

TEST(GFXVertexLayout, AppendStreamMovesCopiesToStreamOne)
{
    GFXVertexLayout layout;
    layout.addElement("POSITION", GFXDeclType_Float3);
    GFXVertexLayout instance;
    instance.addElement("TEXCOORD", GFXDeclType_Float4, 1);
    instance.addElement("TEXCOORD", GFXDeclType_Float4, 2);
    layout.appendStream(instance);
    ASSERT_EQ(layout.getElementCount(), 3u);
    EXPECT_EQ(layout.getElement(1).streamIndex, 1u);
    EXPECT_EQ(layout.getElement(2).semanticIndex, 2u);
    // 12 bytes in stream 0 plus 2 x 16 in stream 1.
    EXPECT_EQ(layout.getSizeInBytes(), 44u);
    layout.clear();
    EXPECT_EQ(layout.getSizeInBytes(), 0u);
}
