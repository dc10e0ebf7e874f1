/*
 * Checks the geometry, colours and draw calls that GFXDrawHelper and the font batcher produce,
 * without a real graphics device. A fixture ties together a fixed test font, a mounted folder, a
 * recording device and that device's helper; a test calls the helper and then reads the vertices
 * back. The device keeps two lists, draws from its base class and captured from this file, which
 * gain an entry together and so share indices until a test clears one of them. Its texel offset of
 * 0.5 explains the half-pixel shifts in the expected 2D coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/resource.h"
#include "gfx/fontTestSupport.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxFontRenderBatcher.h"
#include "scene/polyhedron.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
struct ColoredVertex
{
    float x, y, z;
    std::uint8_t color[4];
};
// Three floats and four colour bytes, with no padding. The size matters twice: capture()
// recognises position-colour buffers by it and copies their raw bytes into this type.
static_assert(sizeof(ColoredVertex) == 16);

/// The recording device shaped like Direct3D 9 (texel centres at 0.5), also
/// keeping position-colour vertices and the world matrix of every draw.
class DrawUtilDevice : public test::GFXRecordingDevice
{
public:
    struct Captured
    {
        // Empty when stream 0 held vertices of another size; such draws are checked through the
        // draws list instead.
        std::vector<ColoredVertex> colored;
        MatrixF world;
    };

    float texelCenterOffset() const override { return 0.5f; }
    // Reads a public member so that a test can shrink the limit and force shapes to be split or
    // refused.
    std::uint32_t maxDynamicVertices() override { return maxVertices; }
    void drawPrimitive(GFXPrimType type, std::uint32_t start, std::uint32_t count) override
    {
        // The base adds its entry to draws and capture() adds the matching one to captured, which
        // keeps the indices of the two lists equal.
        GFXRecordingDevice::drawPrimitive(type, start, count);
        capture();
    }
    void drawIndexedPrimitive(GFXPrimType type, std::uint32_t start, std::uint32_t minIndex,
                              std::uint32_t vertices, std::uint32_t startIndex, std::uint32_t count) override
    {
        GFXRecordingDevice::drawIndexedPrimitive(type, start, minIndex, vertices, startIndex, count);
        capture();
    }

    GFXVertexBuffer* allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                       std::uint32_t vertexSize, GFXBufferUsage usage) override
    {
        // Noted at the request, so a buffer that is made but never drawn from is still counted.
        allocations.push_back(numVerts);
        return GFXRecordingDevice::allocVertexBuffer(numVerts, layout, vertexSize, usage);
    }

    std::vector<Captured> captured;
    std::uint32_t maxVertices = 16384;
    /// The vertex count of every buffer made.
    std::vector<std::uint32_t> allocations;

private:
    // Copies the whole buffer bound to stream 0, not just the range drawn: each of a wireframe
    // cube's six strips captures all 30 vertices.
    void capture()
    {
        Captured entry{{}, getWorldMatrix()};
        // With nothing bound, or another buffer type, the cast gives null and the entry keeps its
        // world matrix and an empty vertex list.
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(getVertexBuffer(0));
        if (buffer && buffer->mVertexSize == sizeof(ColoredVertex) && !buffer->bytes.empty())
        {
            entry.colored.resize(buffer->mNumVerts);
            // Relies on the buffer holding mNumVerts * 16 bytes, the room the resize has just
            // made.
            std::memcpy(entry.colored.data(), buffer->bytes.data(), buffer->bytes.size());
        }
        // Pushed even without vertices; skipping an entry would shift later indices against draws.
        captured.push_back(std::move(entry));
    }
};

// Members are built from top to bottom and destroyed in reverse, so the font scope and the folder
// outlive the device, and helper can be bound to the device declared above it. Tests declare their
// fonts after the fixture, which releases them before it.
struct DrawFixture
{
    // The colon turns the folder's root name into the path prefix under which fonts are cached.
    // Each test passes a root of its own.
    explicit DrawFixture(const std::string& root) : folder(root), cacheDir(root + ":") {}
    Resource<GFont> font() { return GFont::create("Test Face", 20, cacheDir.c_str()); }

    test::FixedTestFontScope fontScope;
    test::MountedFolder folder;
    std::string cacheDir;
    DrawUtilDevice device;
    GFXDrawHelper& helper = *device.getDrawHelper();
};

// Copies the four colour bytes into one integer. Byte order does not matter, since both overloads
// read memory the same way and the results are compared only with each other.
std::uint32_t drawColorOf(const ImmediatePrimVertex& vertex)
{
    std::uint32_t value = 0;
    std::memcpy(&value, vertex.color, 4);
    return value;
}

// Depends on ColorI keeping its four bytes in the same order as a vertex colour.
std::uint32_t drawColorOf(const ColorI& color)
{
    std::uint32_t value = 0;
    std::memcpy(&value, &color, 4);
    return value;
}

void drawExpectPoint(const ColoredVertex& vertex, float x, float y, float z)
{
    EXPECT_NEAR(vertex.x, x, 1e-5f);
    EXPECT_NEAR(vertex.y, y, 1e-5f);
    EXPECT_NEAR(vertex.z, z, 1e-5f);
}
} // namespace

// ---- Text ------------------------------------------------------------------------------

TEST(GFXDrawUtil, TextColourCodesSwitchAndStay)
{
    DrawFixture fixture("drawtextcolor");
    Resource<GFont> font = fixture.font();
    const ColorI table[10] = {ColorI(10, 0, 0), ColorI(20, 0, 0), ColorI(30, 0, 0), ColorI(40, 0, 0),
                              ColorI(50, 0, 0), ColorI(60, 0, 0), ColorI(70, 0, 0), ColorI(80, 0, 0),
                              ColorI(90, 0, 0), ColorI(100, 0, 0)};
    // The literal is split because a hex escape swallows following hex digits: written together,
    // \x02 and a would become the single escape \x02a. Code 2 selects table[1] and code 3
    // table[2]; \x10 saves the current colour and \x0f brings it back, so c is drawn like a.
    fixture.helper.drawText(font, Point2I(0, 0),
                            "\x02"
                            "a\x10\x03"
                            "b\x0f"
                            "c",
                            table);
    ASSERT_EQ(fixture.device.draws.size(), 1u);
    const auto& vertices = fixture.device.draws[0].vertices;
    // Six vertices a glyph, so a, b and c start at 0, 6 and 12; the codes themselves take no
    // vertices.
    ASSERT_GE(vertices.size(), 18u);
    EXPECT_EQ(drawColorOf(vertices[0]), drawColorOf(table[1]));
    EXPECT_EQ(drawColorOf(vertices[6]), drawColorOf(table[2]));
    EXPECT_EQ(drawColorOf(vertices[12]), drawColorOf(table[1]));
    // The last colour outlives the call as the helper's modulation colour.
    EXPECT_EQ(drawColorOf(fixture.helper.getModulationColor()), drawColorOf(table[1]));

    // A core call with maximum index 5 ignores codes 7, 11, 12 and 14; with 9, 14 is honoured.
    fixture.helper.resetModulationColor();
    // The length of 5 passed below counts the four codes and the letter, without the terminator.
    const char16_t ignored[] = {7, 11, 12, 14, u'a', 0};
    fixture.helper.drawTextN(font, Point2I(0, 0), ignored, 5, table, 5);
    EXPECT_EQ(drawColorOf(fixture.helper.getModulationColor()), drawColorOf(ColorI(255, 255, 255)));
    // Code 14 comes last in the string and selects table[9], so that entry is what remains.
    fixture.helper.drawTextN(font, Point2I(0, 0), ignored, 5, table, 9);
    EXPECT_EQ(drawColorOf(fixture.helper.getModulationColor()), drawColorOf(table[9]));
}

TEST(GFXDrawUtil, LongTextsAreDrawnInBatchesOf666)
{
    DrawFixture fixture("drawtextlong");
    Resource<GFont> font = fixture.font();
    const std::int32_t advance = font->getCharInfo(u'a').advance;
    const std::string text(700, 'a');
    const std::uint32_t end = fixture.helper.drawText(font, Point2I(7, 0), text.c_str());
    // The return value is the pen's final x: the start of 7 plus 700 advances.
    EXPECT_EQ(end, std::uint32_t(7 + 700 * advance));
    ASSERT_EQ(fixture.device.draws.size(), 2u);
    // Two triangles a glyph; 700 - 666 leaves 34 glyphs for the second draw.
    EXPECT_EQ(fixture.device.draws[0].primitiveCount, 666u * 2u);
    EXPECT_EQ(fixture.device.draws[1].primitiveCount, 34u * 2u);
    // The second part starts where the first stopped.
    const float firstLeft = fixture.device.draws[0].vertices[0].x;
    EXPECT_FLOAT_EQ(fixture.device.draws[1].vertices[0].x, firstLeft + float(666 * advance));

    fixture.device.draws.clear();
    // A length of zero draws nothing and returns the starting x unchanged.
    EXPECT_EQ(fixture.helper.drawTextN(font, Point2I(5, 0), "abc", 0), 5u);
    EXPECT_TRUE(fixture.device.draws.empty());
}

TEST(GFXDrawUtil, GlyphsOnTwoSheetsGiveTwoDrawsInSheetOrder)
{
    DrawFixture fixture("drawtextsheets");
    // Set before the font is made and its glyphs are loaded, so that they are wide enough to fill
    // a row singly.
    test::FixedTestFont::widths[0] = 200;
    Resource<GFont> font = fixture.font();
    // One glyph a row, twelve rows a sheet: 'A' on sheet 0, 'Y' on sheet 2.
    for (char16_t c = u'A'; c <= u'Y'; ++c)
        (void)font->ensureCharLoaded(c);
    // Y is the 25th letter loaded. At twelve a sheet its index 24 gives 24 / 12 = 2, the first
    // glyph of that sheet.
    ASSERT_EQ(font->getCharInfo(u'Y').sheetIndex, 2);
    fixture.helper.drawText(font, Point2I(0, 0), "Y A");
    // Sheet 1 holds none of the text's glyphs and the blank has nothing to draw, so neither adds a
    // draw.
    ASSERT_EQ(fixture.device.draws.size(), 2u);
    EXPECT_EQ(fixture.device.draws[0].startVertex, 0u);
    EXPECT_EQ(fixture.device.draws[1].startVertex, 6u);
    // Sheet 0 ('A', drawn second in the text) comes first in the buffer.
    const float penOfA = float(font->getCharInfo(u'Y').advance + 4);
    EXPECT_FLOAT_EQ(fixture.device.draws[0].vertices[0].x, penOfA + 1.0f - 0.5f);
}

TEST(GFXDrawUtil, RotationTurnsAboutTheScreenOrigin)
{
    DrawFixture fixture("drawtextrotate");
    Resource<GFont> font = fixture.font();
    fixture.helper.drawText(font, Point2I(10, 4), "ab");
    // The angle is in degrees. The null table and the 9 are just the arguments that stand before
    // it.
    fixture.helper.drawText(font, Point2I(10, 4), "ab", nullptr, 9, 180.0f);
    ASSERT_EQ(fixture.device.draws.size(), 2u);
    const auto& plain = fixture.device.draws[0].vertices;
    const auto& turned = fixture.device.draws[1].vertices;
    ASSERT_EQ(plain.size(), turned.size());
    // Half a turn about (0, 0) negates both coordinates. Turning about the text's position (10, 4)
    // would give 20 - x and 8 - y instead.
    for (std::size_t i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(turned[i].x, -plain[i].x, 1e-4f) << i;
        EXPECT_NEAR(turned[i].y, -plain[i].y, 1e-4f) << i;
    }
}

TEST(GFXDrawUtil, BlanksAndEmptyFontsDrawNothing)
{
    DrawFixture fixture("drawtextblank");
    Resource<GFont> font = fixture.font();
    // Blanks still move the pen, by 4 each, though there is nothing to draw.
    EXPECT_EQ(fixture.helper.drawText(font, Point2I(0, 0), "   "), 12u);
    EXPECT_TRUE(fixture.device.draws.empty());
    // The text's buffer is made all the same, six vertices a character.
    EXPECT_EQ(fixture.device.allocations, std::vector<std::uint32_t>{18u});
    // A font that was never loaded has no glyphs, so the pen stays at its start of 3.
    GFont empty;
    EXPECT_EQ(fixture.helper.drawText(&empty, Point2I(3, 0), "abc"), 3u);
    EXPECT_TRUE(fixture.device.draws.empty());
}

TEST(GFXDrawUtil, BatcherRefusesCharactersPastItsLength)
{
    DrawFixture fixture("drawbatcher");
    Resource<GFont> font = fixture.font();
    GFXFontBatcher batcher;
    // The second argument is the number of characters the batch may hold; here the second letter
    // is already too many.
    batcher.init(font, 1);
    std::int32_t pen = 0;
    batcher.queueChar(u'a', pen, ColorI(255, 255, 255));
    const std::int32_t afterOne = pen;
    batcher.queueChar(u'b', pen, ColorI(255, 255, 255));
    // A refused character must leave the pen alone, or text placed after it would be shifted by a
    // glyph that is not drawn.
    EXPECT_EQ(pen, afterOne);
    EXPECT_EQ(batcher.getQueuedCount(), 1u);
    batcher.render(0.0f, Point2F(0.0f, 0.0f));
    ASSERT_EQ(fixture.device.draws.size(), 1u);
    EXPECT_EQ(fixture.device.draws[0].primitiveCount, 2u);
}

// ---- Bitmaps, rectangles and lines -----------------------------------------------------------

TEST(GFXDrawUtil, RectanglesCoverWholePixels)
{
    DrawFixture fixture("drawrects");
    fixture.helper.fillRect(RectI(10, 10, 5, 5), ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.captured.size(), 1u);
    const auto& fill = fixture.device.captured[0].colored;
    ASSERT_EQ(fill.size(), 4u);
    // Half a pixel is taken from each edge: 10 - 0.5 = 9.5 and 10 + 5 - 0.5 = 14.5. Vertices 0 and
    // 3 are opposite corners of the strip.
    drawExpectPoint(fill[0], 9.5f, 9.5f, 0.0f);
    drawExpectPoint(fill[3], 14.5f, 14.5f, 0.0f);
    EXPECT_EQ(fixture.device.draws[0].type, GFXTriangleStrip);

    fixture.helper.outlineRect(RectI(0, 0, 1, 1), ColorI(1, 2, 3));
    const auto& outline = fixture.device.captured[1].colored;
    ASSERT_EQ(outline.size(), 10u);
    // A strip of 10 vertices gives 10 - 2 = 8 triangles.
    EXPECT_EQ(fixture.device.draws[1].primitiveCount, 8u);
    // On a rectangle of one pixel the border has no room for an inside. Every vertex must stay on
    // that pixel's corners, at 0.5 either side of 0, or the outline would spill onto its
    // neighbours.
    for (const ColoredVertex& vertex : outline)
    {
        EXPECT_EQ(std::fabs(vertex.x), 0.5f);
        EXPECT_EQ(std::fabs(vertex.y), 0.5f);
    }

    // A 2D line's ends sit an eighth of a pixel back along it, off the
    // pixel centres' tie; 3D lines keep their points.
    fixture.helper.drawLine(Point2I(1, 2), Point2I(3, 4), ColorI(1, 2, 3));
    EXPECT_EQ(fixture.device.draws[2].type, GFXLineList);
    // Both ends move by the same 0.125, so the line keeps its length: 1 becomes 0.875 and 3
    // becomes 2.875.
    drawExpectPoint(fixture.device.captured[2].colored[0], 0.875f, 1.875f, 0.0f);
    drawExpectPoint(fixture.device.captured[2].colored[1], 2.875f, 3.875f, 0.0f);
    fixture.helper.drawLine(8.0f, 5.0f, 4.0f, 5.0f, ColorI(1, 2, 3));
    // This line runs towards smaller x, so back along it means plus 0.125. It has no extent in y,
    // which stays at 5.
    drawExpectPoint(fixture.device.captured[3].colored[0], 8.125f, 5.0f, 0.0f);
    fixture.helper.drawLine(Point3F(1, 2, 3), Point3F(4, 5, 6), ColorI(1, 2, 3));
    drawExpectPoint(fixture.device.captured[4].colored[0], 1.0f, 2.0f, 3.0f);
}

TEST(GFXDrawUtil, BitmapsAndFlips)
{
    DrawFixture fixture("drawbitmaps");
    StrongRef<test::RecordingTexture> texture(new test::RecordingTexture());
    texture->mBitmapSize = Point3I(16, 8, 0);
    texture->mTextureSize = Point3I(16, 8, 0);
    fixture.helper.drawBitmap(texture, Point2F(10.7f, 3.2f));
    ASSERT_EQ(fixture.device.draws.size(), 1u);
    const auto& plain = fixture.device.draws[0].vertices;
    // The position is cut to whole pixels before the half is taken off: 10.7 becomes 10 and then
    // 9.5, where rounding would have given 10.5. The right edge is 10 + 16 - 0.5 = 25.5.
    EXPECT_FLOAT_EQ(plain[0].x, 9.5f);
    EXPECT_FLOAT_EQ(plain[0].y, 2.5f);
    EXPECT_FLOAT_EQ(plain[3].x, 25.5f);
    EXPECT_FLOAT_EQ(plain[0].u, 0.0f);
    EXPECT_FLOAT_EQ(plain[0].v, 0.0f);

    fixture.helper.drawBitmapStretch(texture, RectI(0, 0, 4, 4), GFXDrawHelper::FlipX | GFXDrawHelper::FlipY);
    const auto& flipped = fixture.device.draws[1].vertices;
    // Flipping swaps the texture coordinates and not the corners, so vertex 0 now reads the far
    // end of both axes.
    EXPECT_FLOAT_EQ(flipped[0].u, 1.0f);
    EXPECT_FLOAT_EQ(flipped[0].v, 1.0f);

    fixture.helper.drawBitmap(nullptr, Point2I(0, 0));
    // A null texture is skipped without a draw.
    EXPECT_EQ(fixture.device.draws.size(), 2u);

    // A position past the integers, or not a number, is held, not converted
    // past its range.
    fixture.helper.drawBitmap(texture, Point2F(-1.0e30f, std::numeric_limits<float>::quiet_NaN()));
    ASSERT_EQ(fixture.device.draws.size(), 3u);
    // The value is held at the smallest 32-bit integer; the half pixel is too small to change a
    // float of that size. NaN becomes 0, hence -0.5 for y.
    EXPECT_FLOAT_EQ(fixture.device.draws[2].vertices[0].x, -2147483648.0f);
    EXPECT_FLOAT_EQ(fixture.device.draws[2].vertices[0].y, -0.5f);
}

// ---- 3D shapes ---------------------------------------------------------------------------------

TEST(GFXDrawUtil, Cubes)
{
    DrawFixture fixture("drawcubes");
    GFXStateBlockSpec wire;
    wire.fillMode = GFXFillWireframe;
    fixture.helper.drawCube(wire, Point3F(2, 2, 2), Point3F(0, 0, 0), ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.draws.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(fixture.device.draws[i].type, GFXLineStrip);
        // Each face is a closed strip of five points, the first repeated, which gives four lines.
        // The faces lie one after another in a shared buffer.
        EXPECT_EQ(fixture.device.draws[i].startVertex, 5 * i);
        EXPECT_EQ(fixture.device.draws[i].primitiveCount, 4u);
    }
    const auto& edges = fixture.device.captured[0].colored;
    ASSERT_EQ(edges.size(), 30u);
    // Size 2 about the origin puts the corners at -1 and 1; the first face goes round at z = -1
    // and returns to its start.
    drawExpectPoint(edges[0], -1, -1, -1);
    drawExpectPoint(edges[1], 1, -1, -1);
    drawExpectPoint(edges[2], 1, 1, -1);
    drawExpectPoint(edges[3], -1, 1, -1);
    drawExpectPoint(edges[4], -1, -1, -1);

    fixture.helper.drawCube(GFXStateBlockSpec(), Point3F(4, 4, 4), Point3F(1, 0, 0), ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.draws.size(), 7u);
    EXPECT_EQ(fixture.device.draws[6].primitiveCount, 12u);
    // Six wireframe draws came before, so the solid cube is entry 6. It is one list of 12 * 3 = 36
    // vertices, without shared corners.
    const auto& solid = fixture.device.captured[6].colored;
    ASSERT_EQ(solid.size(), 36u);
    // Corners (0, 4, 2) and (4, 6, 2) of face 0.
    drawExpectPoint(solid[0], -1, -2, -2);
    // Corner numbers work as bits: 4 picks the far x and 2 the far y. With size 4 about x = 1, x
    // runs from -1 to 3, so corner 4 is (3, -2, -2).
    drawExpectPoint(solid[1], 3, -2, -2);
    drawExpectPoint(solid[2], -1, 2, -2);
    drawExpectPoint(solid[3], 3, -2, -2);
    drawExpectPoint(solid[4], 3, 2, -2);
    drawExpectPoint(solid[5], -1, 2, -2);
}

TEST(GFXDrawUtil, ArrowHeadAndShaft)
{
    DrawFixture fixture("drawarrow");
    fixture.helper.drawArrow(GFXStateBlockSpec(), Point3F(0, 0, 0), Point3F(0, 0, 10), ColorI(1, 2, 3));
    // Cone: two fans; cylinder: two fans and a strip.
    ASSERT_EQ(fixture.device.captured.size(), 5u);
    const MatrixF& cone = fixture.device.captured[0].world;
    // Element (2, 3) is the z translation. The head takes the last 0.6 of the arrow, so it begins
    // at 10 - 0.6 = 9.4.
    EXPECT_NEAR(cone(2, 3), 9.4f, 1e-4f);
    EXPECT_NEAR(cone.getColumn3F(2).length(), 0.6f, 1e-4f);
    EXPECT_NEAR(cone.getColumn3F(0).length(), 0.13989f, 1e-4f);
    // The cone used entries 0 and 1, so the cylinder starts at 2. Its z translation of 0 places it
    // at the arrow's start.
    const MatrixF& shaft = fixture.device.captured[2].world;
    EXPECT_NEAR(shaft.getColumn3F(0).length(), 0.25f, 1e-5f);
    EXPECT_NEAR(shaft(2, 3), 0.0f, 1e-5f);
    // Each part sets a world matrix of its own; depth 0 shows that the pushes were matched by
    // pops.
    EXPECT_EQ(fixture.device.getWorldStackDepth(), 0);

    // Clearing captured alone ends its match with draws, so from here on only captured is read.
    fixture.device.captured.clear();
    fixture.helper.drawArrow(GFXStateBlockSpec(), Point3F(0, 0, 0), Point3F(0, 0, 10), ColorI(1, 2, 3), 0.1f);
    // With a radius of 0.1 given, the head is twice as wide as the shaft.
    EXPECT_NEAR(fixture.device.captured[0].world.getColumn3F(0).length(), 0.2f, 1e-5f);
}

TEST(GFXDrawUtil, GridLines)
{
    DrawFixture fixture("drawgrid");
    fixture.helper.drawGrid(GFXStateBlockSpec(), Point3F(0, 0, 0), Point2F(10, 10), Point2F(1, 1),
                            ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.draws.size(), 1u);
    EXPECT_EQ(fixture.device.draws[0].type, GFXLineList);
    // Ten units in steps of one need 11 lines each way, as both borders are drawn: 22 in all.
    EXPECT_EQ(fixture.device.draws[0].primitiveCount, 22u);
    const auto& lines = fixture.device.captured[0].colored;
    drawExpectPoint(lines[0], -5, -5, 0);
    drawExpectPoint(lines[1], -5, 5, 0);
    // A step of zero would never get across the grid, and plane 3, tried next, is not accepted
    // either. Neither call adds a draw.
    fixture.helper.drawGrid(GFXStateBlockSpec(), Point3F(0, 0, 0), Point2F(10, 10), Point2F(0, 1),
                            ColorI(1, 2, 3));
    fixture.helper.drawGrid(GFXStateBlockSpec(), Point3F(0, 0, 0), Point2F(10, 10), Point2F(1, 1),
                            ColorI(1, 2, 3), 3);
    EXPECT_EQ(fixture.device.draws.size(), 1u);
}

TEST(GFXDrawUtil, PolygonsAndTriangles)
{
    DrawFixture fixture("drawpolygons");
    const Point3F points[5] = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(1, 1, 0), Point3F(0.5f, 2, 0),
                               Point3F(0, 1, 0)};
    fixture.helper.drawPolygon(GFXStateBlockSpec(), points, 5, ColorI(1, 2, 3));
    EXPECT_EQ(fixture.device.draws[0].type, GFXTriangleFan);
    // A fan of n points gives n - 2 triangles, here 5 - 2 = 3.
    EXPECT_EQ(fixture.device.draws[0].primitiveCount, 3u);
    GFXStateBlockSpec wire;
    wire.fillMode = GFXFillWireframe;
    fixture.helper.drawPolygon(wire, points, 5, ColorI(1, 2, 3));
    EXPECT_EQ(fixture.device.draws[1].type, GFXLineStrip);
    // The outline needs a sixth vertex that repeats the first point, so that five lines close the
    // shape.
    EXPECT_EQ(fixture.device.draws[1].primitiveCount, 5u);
    drawExpectPoint(fixture.device.captured[1].colored[5], 0, 0, 0);
    // Two points enclose no area and are dropped.
    fixture.helper.drawPolygon(GFXStateBlockSpec(), points, 2, ColorI(1, 2, 3));
    EXPECT_EQ(fixture.device.draws.size(), 2u);
}

TEST(GFXDrawUtil, BoxCornerStubs)
{
    DrawFixture fixture("drawcorners");
    fixture.helper.drawBoxCorners(GFXStateBlockSpec(), Point3F(1, 1, 1), Point3F(0, 0, 0), MatrixF(true),
                                  ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.draws.size(), 1u);
    EXPECT_EQ(fixture.device.draws[0].type, GFXLineList);
    // Eight corners with one stub along each of three axes.
    EXPECT_EQ(fixture.device.draws[0].primitiveCount, 24u);
    const auto& vertices = fixture.device.draws[0].vertices;
    // Corner 7 is (0.5, 0.5, 0.5); its stub along x runs to (0.4, 0.5, 0.5).
    bool found = false;
    // Two vertices make a line. Any position in the list will do, but the corner must come before
    // the stub's free end. Writing the bound as i + 1 < size keeps it from wrapping round on an
    // empty list.
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
        found |= std::fabs(vertices[i].x - 0.5f) < 1e-6f && std::fabs(vertices[i].y - 0.5f) < 1e-6f &&
                 std::fabs(vertices[i].z - 0.5f) < 1e-6f && std::fabs(vertices[i + 1].x - 0.4f) < 1e-6f &&
                 std::fabs(vertices[i + 1].y - 0.5f) < 1e-6f;
    EXPECT_TRUE(found);
}

TEST(GFXDrawUtil, ShapesBeyondTheDynamicBufferArePiecedOrRefused)
{
    DrawFixture fixture("drawbig");
    fixture.device.maxVertices = 100;
    fixture.helper.drawSphere(GFXStateBlockSpec(), 2.0f, Point3F(1, 2, 3), ColorI(1, 2, 3));
    std::uint32_t primitives = 0;
    for (const auto& draw : fixture.device.draws)
    {
        EXPECT_EQ(draw.type, GFXTriangleList);
        // Pieces hold whole triangles, so at most 33 of them, or 99 vertices, fit under the limit
        // of 100.
        EXPECT_LE(draw.primitiveCount * 3, 100u);
        primitives += draw.primitiveCount;
    }
    // The sum shows that no triangle was lost or doubled where the sphere was cut.
    EXPECT_EQ(primitives, 128u);
    EXPECT_GT(fixture.device.draws.size(), 1u);
    EXPECT_EQ(fixture.device.getWorldStackDepth(), 0);

    fixture.device.draws.clear();
    std::vector<Point3F> ring(200);
    // 200 steps of 0.0314 come to 6.28, once round a unit circle.
    for (std::size_t i = 0; i < ring.size(); ++i)
        ring[i] = Point3F(std::cos(float(i) * 0.0314f), std::sin(float(i) * 0.0314f), 0.0f);
    test::LogCapture log;
    // Unlike the sphere, the polygon is not cut into pieces: 200 vertices against a limit of 100
    // give an error and no draw at all.
    fixture.helper.drawPolygon(GFXStateBlockSpec(), ring.data(), 200, ColorI(1, 2, 3));
    EXPECT_TRUE(fixture.device.draws.empty());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "GFXDrawHelper - a shape of 200 vertices exceeds the device's 100 dynamic vertices."));
}

TEST(GFXDrawUtil, PolyhedronFacesFromTheirEdges)
{
    DrawFixture fixture("drawpolyhedron");
    // A tetrahedron: four faces, four points, six edges.
    PolyhedronVectorData tetra;
    tetra.mPointList.push_back(Point3F(0, 0, 0));
    tetra.mPointList.push_back(Point3F(1, 0, 0));
    tetra.mPointList.push_back(Point3F(0, 1, 0));
    tetra.mPointList.push_back(Point3F(0, 0, 1));
    // The planes keep their default values; the faces are put together from the edge list below.
    for (int i = 0; i < 4; ++i)
        tetra.mPlaneList.push_back(Plane3F());
    // A row holds the two faces sharing the edge, then its two end points. Face 0 is in the first
    // three rows with the edges 0-1, 1-2 and 2-0, a closed loop of three. Four faces of three
    // edges, each edge shared by two, make 4 * 3 / 2 = 6.
    const std::uint32_t edges[6][4] = {{0, 1, 0, 1}, {0, 2, 1, 2}, {0, 3, 2, 0},
                                       {1, 3, 0, 3}, {1, 2, 1, 3}, {2, 3, 2, 3}};
    for (const auto& e : edges)
    {
        PolyhedronEdge edge;
        edge.face[0] = e[0];
        edge.face[1] = e[1];
        edge.vertex[0] = e[2];
        edge.vertex[1] = e[3];
        tetra.mEdgeList.push_back(edge);
    }
    std::uint32_t loop[8];
    EXPECT_EQ(GFXDrawHelper::extractFaceLoop(tetra, 0, loop, 8), 3u);
    // Face 9 does not exist, which gives 0 and not an error.
    EXPECT_EQ(GFXDrawHelper::extractFaceLoop(tetra, 9, loop, 8), 0u);
    // The loop needs three entries. With room for two the result is 0, not a shortened loop that a
    // caller could take for a whole face.
    EXPECT_EQ(GFXDrawHelper::extractFaceLoop(tetra, 0, loop, 2), 0u);

    GFXStateBlockSpec noCull;
    noCull.cullDefined = true;
    noCull.cullMode = GFXCullNone;
    fixture.helper.drawSolidPolyhedron(noCull, tetra, ColorI(1, 2, 3));
    ASSERT_EQ(fixture.device.draws.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(fixture.device.draws[i].indexed);
        // One draw for each face; a loop of three points is a single triangle.
        EXPECT_EQ(fixture.device.draws[i].primitiveCount, 1u);
    }
    GFXStateBlockSpec wire;
    wire.fillMode = GFXFillWireframe;
    fixture.helper.drawPolyhedron(wire, tetra, ColorI(1, 2, 3));
    // The wireframe is drawn from the edges, one line each, so an edge shared by two faces is not
    // drawn twice. back() is used because the four solid faces are still in the list.
    EXPECT_EQ(fixture.device.draws.back().primitiveCount, 6u);
}
