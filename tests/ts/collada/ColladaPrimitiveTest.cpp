// Triangle lists of every primitive kind, from small inline meshes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colladaTestDocument.h"
#include "support/logCapture.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// Each logged line is compared whole with this text, so it must match the reader's message to the
// last character. Seven polylist cases share it.
const char kInvalidPolylist[] =
    "<polylist> element found with invalid <p> array. This primitive will be ignored.";

// Wraps one primitive element in a mesh whose source "s" holds a single vertex. Inputs can
// therefore resolve "#s" and "#v", while indices such as 14 point past the data. That does no harm
// here, because the tests compare index lists and look up no positions.
std::string primitiveMesh(const std::string& primitive)
{
    return "<library_geometries><geometry id=\"g\"><mesh>"
           "<source id=\"s\"><float_array id=\"sa\" count=\"3\">0 0 0</float_array>"
           "<technique_common><accessor source=\"#sa\" count=\"1\" stride=\"3\">"
           "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/>"
           "</accessor></technique_common></source>"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#s\"/></vertices>" +
           primitive + "</mesh></geometry></library_geometries>";
}

// The offset is the place of the vertex index within each group of indices in <p>. The expected
// strides are the largest offset plus one.
std::string vertexInput(int offset)
{
    return "<input semantic=\"VERTEX\" source=\"#v\" offset=\"" + std::to_string(offset) + "\"/>";
}

// Copies into a plain vector so that a list can be compared with the expected one by ==, and so
// that a mismatch prints both.
std::vector<std::uint64_t> listOf(const domListOfUInts& list)
{
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < list.getCount(); ++i)
        out.push_back(list[i]);
    return out;
}

struct PrimitiveCase
{
    const char* what;
    // Serves twice: as the tag searched for in the parsed document and as the name the reader must
    // report.
    const char* kind;
    std::string element;
    // Indices per vertex: 0 when the element has no inputs or an offset above 255.
    std::int32_t stride;
    // Flat list with stride indices for each vertex and three vertices for each triangle, so its
    // length is a multiple of 3 * stride. Empty when nothing is to be drawn.
    std::vector<std::uint64_t> triangles;
    // Null means that nothing at all may be logged for the case; otherwise the line must appear
    // exactly once.
    const char* warning;
};

// The table is static, so it is filled on the first call and the returned reference stays valid.
// In the first mixed polylist, vertex counts 3 and 4 at stride 2 need (3 + 4) * 2 = 14 indices,
// and the quad 3 4 5 6 splits into 3 4 5 and 3 5 6. The 13 and 15 index cases sit one to each side
// of that.
const std::vector<PrimitiveCase>& primitiveCases()
{
    const std::string v0 = vertexInput(0);
    const std::string normal1 = "<input semantic=\"NORMAL\" source=\"#s\" offset=\"1\"/>";
    // Shares offset 1 with the normal, so one index serves both and the stride stays 2 although
    // there are three inputs.
    const std::string tex1 = "<input semantic=\"TEXCOORD\" source=\"#s\" offset=\"1\" set=\"0\"/>";
    // In the strip 10 to 14 the second triangle becomes 11 13 12: every other triangle swaps its
    // last two vertices to keep one winding. Vertex counts 0, 1 and 2 draw nothing but still use
    // up 9 8 7, so the triangle starts at 0 1 2. The huge vertex counts are chosen to wrap: 2^64 -
    // 1 plus 4, or 2^32 - 1 plus 4 in 32 bits, gives 3, which would match the three indices
    // present.
    static const std::vector<PrimitiveCase> cases = {
        {"triangles keep their own <p>",
         "triangles",
         "<triangles count=\"1\" material=\"m\">" + v0 + "<p>4 5 6</p></triangles>",
         1,
         {4, 5, 6},
         nullptr},
        {"a strip keeps the first triangle's winding",
         "tristrips",
         "<tristrips count=\"1\">" + v0 + "<p>10 11 12 13 14</p></tristrips>",
         1,
         {10, 11, 12, 11, 13, 12, 12, 13, 14},
         nullptr},
        {"strip runs under three vertices add nothing",
         "tristrips",
         "<tristrips count=\"2\">" + v0 + "<p>1 2</p><p></p></tristrips>",
         1,
         {},
         nullptr},
        {"a strip is taken in whole vertices",
         "tristrips",
         "<tristrips count=\"1\">" + v0 + normal1 + "<p>0 1 2 3 4 5 6</p></tristrips>",
         2,
         {0, 1, 2, 3, 4, 5},
         nullptr},
        {"a fan turns about its first vertex",
         "trifans",
         "<trifans count=\"1\">" + v0 + "<p>0 1 2 3 4</p></trifans>",
         1,
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         nullptr},
        {"a polygon is fanned",
         "polygons",
         "<polygons count=\"1\">" + v0 + "<p>0 1 2 3 4</p></polygons>",
         1,
         {0, 1, 2, 0, 2, 3, 0, 3, 4},
         nullptr},
        {"only <p> children that exist are read",
         "polygons",
         "<polygons count=\"9\">" + v0 + "<p>7 8 9</p></polygons>",
         1,
         {7, 8, 9},
         nullptr},
        {"the count attribute limits the runs",
         "trifans",
         "<trifans count=\"1\">" + v0 + "<p>0 1 2</p><p>3 4 5</p></trifans>",
         1,
         {0, 1, 2},
         nullptr},
        {"offsets 0, 1 and 1 give stride 2",
         "polygons",
         "<polygons count=\"1\">" + v0 + normal1 + tex1 + "<p>0 1 2 3 4 5</p></polygons>",
         2,
         {0, 1, 2, 3, 4, 5},
         nullptr},
        {"offsets 2 and 0 give stride 3",
         "trifans",
         "<trifans count=\"1\"><input semantic=\"NORMAL\" source=\"#s\" offset=\"2\"/>" + v0 +
             "<p>0 1 2 3 4 5 6 7 8</p></trifans>",
         3,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         nullptr},
        {"no inputs give stride 0 and no triangles",
         "tristrips",
         "<tristrips count=\"1\"><p>0 1 2</p></tristrips>",
         0,
         {},
         nullptr},
        {"a polylist of 3 and 4 vertices at stride 2 takes 14 indices",
         "polylist",
         "<polylist count=\"2\">" + v0 + normal1 +
             "<vcount>3 4</vcount><p>0 0 1 1 2 2 3 3 4 4 5 5 6 6</p></polylist>",
         2,
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 3, 3, 5, 5, 6, 6},
         nullptr},
        {"a polylist of triangles alone at stride 2 is its own list",
         "polylist",
         "<polylist count=\"2\">" + v0 + normal1 + "<vcount>3 3</vcount><p>0 0 1 1 2 2 3 3 4 4 5 5</p></polylist>",
         2,
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5},
         nullptr},
        {"a polylist of triangles whose <p> is one short is refused",
         "polylist",
         "<polylist count=\"2\">" + v0 + normal1 + "<vcount>3 3</vcount><p>0 0 1 1 2 2 3 3 4 4 5</p></polylist>",
         2,
         {},
         kInvalidPolylist},
        {"13 indices are refused",
         "polylist",
         "<polylist count=\"2\">" + v0 + normal1 +
             "<vcount>3 4</vcount><p>0 0 1 1 2 2 3 3 4 4 5 5 6</p></polylist>",
         2,
         {},
         kInvalidPolylist},
        {"15 indices are refused",
         "polylist",
         "<polylist count=\"2\">" + v0 + normal1 +
             "<vcount>3 4</vcount><p>0 0 1 1 2 2 3 3 4 4 5 5 6 6 7</p></polylist>",
         2,
         {},
         kInvalidPolylist},
        {"vertex counts 0, 1 and 2 keep later polygons aligned",
         "polylist",
         "<polylist count=\"4\">" + v0 + "<vcount>0 1 2 3</vcount><p>9 8 7 0 1 2</p></polylist>",
         1,
         {0, 1, 2},
         nullptr},
        {"a polylist without <vcount> is refused",
         "polylist",
         "<polylist count=\"1\">" + v0 + "<p>0 1 2</p></polylist>",
         1,
         {},
         kInvalidPolylist},
        {"a polylist without <p> is refused",
         "polylist",
         "<polylist count=\"1\">" + v0 + "<vcount>3</vcount></polylist>",
         1,
         {},
         kInvalidPolylist},
        {"vertex counts summing past 2^64 are refused",
         "polylist",
         "<polylist count=\"2\">" + v0 + "<vcount>18446744073709551615 4</vcount><p>0 1 2</p></polylist>",
         1,
         {},
         kInvalidPolylist},
        {"vertex counts summing past 2^32 are refused",
         "polylist",
         "<polylist count=\"2\">" + v0 + "<vcount>4294967295 4</vcount><p>0 1 2</p></polylist>",
         1,
         {},
         kInvalidPolylist},
        {"an offset of 2^40 gives no triangles",
         "triangles",
         "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"1099511627776\"/><p>0 1 "
         "2</p>"
         "</triangles>",
         0,
         {},
         "<triangles> element found with an input offset above 255. This primitive will be "
         "ignored."},
        {"an offset of 256 gives no triangles",
         "polylist",
         "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"256\"/><vcount>3</vcount>"
         "<p>0 1 2</p></polylist>",
         0,
         {},
         "<polylist> element found with an input offset above 255. This primitive will be ignored."},
    };
    // The two large offsets would also look harmless if cut short: 2^40 has 32 zero low bits and
    // 256 has eight, so either could pass for offset 0.
    return cases;
}
} // namespace

TEST(ColladaPrimitive, TrianglesOfEveryKind)
{
    for (const PrimitiveCase& c : primitiveCases())
    {
        SCOPED_TRACE(c.what);
        test::ColladaTestDocument document;
        // Capturing starts before the document is opened, so a message from parsing also fails a
        // case that expects silence.
        test::LogCapture log;
        ASSERT_NE(document.open(primitiveMesh(c.element)), nullptr);
        daeElement* element = document.root()->getDescendant(c.kind);
        ASSERT_NE(element, nullptr);
        // The caller owns the reader. Declared after the document, it is destroyed before the
        // document that holds its element.
        std::unique_ptr<BasePrimitive> primitive(BasePrimitive::create(element));
        ASSERT_NE(primitive, nullptr);
        EXPECT_STREQ(primitive->elementName(), c.kind);
        EXPECT_EQ(primitive->indexStride(), c.stride);
        const domListOfUInts* triangles = primitive->triangleIndices();
        // A refused primitive still yields a list, an empty one. Null is kept for triangles
        // without <p>, as the next test shows.
        ASSERT_NE(triangles, nullptr);
        EXPECT_EQ(listOf(*triangles), c.triangles);
        // Compares pointers, not contents. This second call also matters for the count below: a
        // refusal must not be reported again when the list is asked for twice.
        EXPECT_EQ(primitive->triangleIndices(), triangles) << "the list is made once";
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.warning));
            // Counts the lines equal to the whole message, each true comparison adding one.
            std::size_t said = 0;
            for (const test::LoggedLine& line : log.lines())
                said += line.text == c.warning;
            EXPECT_EQ(said, 1u) << "reported once";
        }
        else
            EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
}

// With no <p> child there is no list to hand out, so the result is null rather than empty. A
// missing material attribute is likewise null, while the single input is still read.
TEST(ColladaPrimitive, TrianglesWithoutIndicesAreNull)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open(primitiveMesh("<triangles count=\"0\">" + vertexInput(0) + "</triangles>")),
              nullptr);
    std::unique_ptr<BasePrimitive> primitive(
        BasePrimitive::create(document.root()->getDescendant("triangles")));
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->triangleIndices(), nullptr);
    EXPECT_EQ(primitive->materialSymbol(), nullptr);
    EXPECT_EQ(primitive->inputList().getCount(), 1u);
}

// The five are triangles, tristrips, trifans, polygons and polylist. Other elements, and a null
// element, give a null reader, so callers must test the result before use.
TEST(ColladaPrimitive, OnlyTheFiveKindsHaveReaders)
{
    test::ColladaTestDocument document;
    ASSERT_NE(document.open(primitiveMesh("<lines count=\"1\">" + vertexInput(0) +
                                          "<p>0 1</p></lines>"
                                          "<polylist count=\"1\" material=\"stone\">" +
                                          vertexInput(0) + "<vcount>3</vcount><p>0 1 2</p></polylist>")),
              nullptr);
    EXPECT_EQ(BasePrimitive::create(document.root()->getDescendant("lines")), nullptr);
    EXPECT_EQ(BasePrimitive::create(document.root()->getDescendant("mesh")), nullptr);
    EXPECT_EQ(BasePrimitive::create(nullptr), nullptr);
    std::unique_ptr<BasePrimitive> polylist(
        BasePrimitive::create(document.root()->getDescendant("polylist")));
    ASSERT_NE(polylist, nullptr);
    EXPECT_STREQ(polylist->materialSymbol(), "stone");
}
