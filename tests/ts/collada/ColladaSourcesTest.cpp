// <source> reads through accessors and the sorting of <input>s into the
// vertex streams, on short documents parsed from text.
#include <gtest/gtest.h>

#include <string>

#include <dom/domGeometry.h>
#include <dom/domMesh.h>
#include <dom/domPolylist.h>
#include <dom/domTriangles.h>

#include "colladaTestDocument.h"
#include "ts/collada/colladaSources.h"

namespace
{
/// A <source> of id with the values and an accessor of count items of the
/// named params.
std::string sourcesSource(const std::string& id, const std::string& values, int count, int stride,
                          const std::string& params)
{
    // The array's count attribute is count times stride, whatever the text in values holds: two
    // items of stride 3 declare 6. The caller keeps the two in step.
    std::string out = "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" +
                      std::to_string(count * stride) + "\">" + values + "</float_array><technique_common>" +
                      "<accessor source=\"#" + id + "-a\" count=\"" + std::to_string(count) + "\" stride=\"" +
                      std::to_string(stride) + "\">";
    // Names are split at single spaces, and an empty params string writes no <param> at all. For
    // "X Y Z" the names end at 1, 3 and 5; start then becomes 6, past the size of 5, which ends
    // the loop. The number of params is not tied to stride, so a matrix can have stride 16 and the
    // one param TRANSFORM.
    std::size_t start = 0;
    while (start < params.size())
    {
        std::size_t end = params.find(' ', start);
        if (end == std::string::npos)
            end = params.size();
        out += "<param name=\"" + params.substr(start, end - start) + "\" type=\"float\"/>";
        start = end + 1;
    }
    return out + "</accessor></technique_common></source>";
}

/// A geometry "g" whose mesh holds the sources, a <vertices> "v" of the
/// vertex inputs and one <triangles> of the primitive inputs.
std::string sourcesMesh(const std::string& sources, const std::string& vertexInputs,
                        const std::string& primitiveInputs)
{
    // Twelve indices are three corners of four offsets each, enough for the highest offset used
    // with this helper, 3. An input added at offset 4 would need fifteen. All indices are zero, so
    // sources of a single item suffice.
    return "<library_geometries><geometry id=\"g\"><mesh>" + sources + "<vertices id=\"v\">" + vertexInputs +
           "</vertices><triangles count=\"1\">" + primitiveInputs +
           "<p>0 0 0 0 0 0 0 0 0 0 0 0</p></triangles></mesh></geometry></library_geometries>";
}

// Gives the first <triangles> of geometry "g", or null when the geometry, its mesh or the
// triangles are absent, so tests assert on it before use. The result is a plain pointer into the
// document and takes no share in it: doc has to outlive it.
const domTriangles* sourcesTriangles(test::ColladaTestDocument& doc)
{
    const domGeometry* geometry = doc.find<domGeometry>("g");
    return geometry && geometry->getMesh() && geometry->getMesh()->getTriangles_array().getCount()
               ? geometry->getMesh()->getTriangles_array()[0].cast()
               : nullptr;
}

// Wanted names in the order in which the getters return them. The empty string closes each list
// and has to stay last, as init is passed no length.
const char* const kST[] = {"S", "T", ""};
const char* const kXYZ[] = {"X", "Y", "Z", ""};
const char* const kRGBA[] = {"R", "G", "B", "A", ""};
} // namespace

TEST(ColladaSourceReader, WantedParamsPickTheirValues)
{
    struct Case
    {
        // Param names in the accessor's order, while s and t are the values expected for the
        // wanted order S, T.
        const char* params;
        float s;
        float t;
    };
    // Names the accessor lacks keep their place in the wanted list; of two
    // params with the same name the last one counts.
    const Case cases[] = {{"S T", 0.25f, 0.5f}, {"T S", 0.5f, 0.25f}, {"U V", 0.25f, 0.5f},
                          {"Q S", 0.5f, 0.5f},  {"S S", 0.5f, 0.5f}};
    // The values are always 0.25 0.5. With "T S", S sits at place 1 and T at 0, so the point reads
    // (0.5, 0.25). With "Q S", S is found at place 1 and the absent T keeps its own place in the
    // wanted list, also 1, so both read 0.5.
    for (const Case& c : cases)
    {
        // Each case parses a fresh document, because every one of them defines the same id "uv".
        test::ColladaTestDocument doc;
        ASSERT_TRUE(doc.open(sourcesMesh(sourcesSource("uv", "0.25 0.5", 1, 2, c.params), "", "")));
        ColladaSourceReader reader;
        ASSERT_TRUE(reader.init(doc.find<domSource>("uv"), kST));
        const Point2F read = reader.point2At(0);
        // The params are added to the message since all cases fail on the same line.
        EXPECT_FLOAT_EQ(read.x, c.s) << c.params;
        EXPECT_FLOAT_EQ(read.y, c.t) << c.params;
    }
}

TEST(ColladaSourceReader, GettersGiveTheirDefaultsOutsideTheSource)
{
    test::ColladaTestDocument doc;
    ASSERT_TRUE(
        doc.open(sourcesMesh(sourcesSource("p", "1 2 3 4 5 6", 2, 3, "X Y Z") +
                                 // The accessor claims two items; the array holds five values.
                                 "<source id=\"short\"><float_array id=\"sa\" count=\"6\">1 2 3 4 5"
                                 "</float_array><technique_common><accessor source=\"#sa\" count=\"2\" "
                                 "stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                                 "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
                                 "</technique_common></source>" +
                                 sourcesSource("m", "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1", 1, 16, "TRANSFORM") +
                                 sourcesSource("m15", "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0", 1, 15, "TRANSFORM") +
                                 sourcesSource("one", "7 8", 2, 1, "X"),
                             "", "")));
    ColladaSourceReader points;
    points.init(doc.find<domSource>("p"), kXYZ);
    // Item 1 starts at value 1 * 3 = 3, which gives 4 5 6.
    EXPECT_EQ(points.point3At(1), Point3F(4.0f, 5.0f, 6.0f));
    // With two items, 2 is the first index past the end, 99 lies far beyond it and -1 is below the
    // start. Each has to give the same defaults.
    for (int index : {2, 99, -1})
    {
        // The default point is the unit X vector, not zero as for point2At, so a zero point in
        // other tests proves that a value was read.
        EXPECT_EQ(points.point3At(index), Point3F(1.0f, 0.0f, 0.0f)) << index;
        EXPECT_EQ(points.point2At(index), Point2F(0.0f, 0.0f)) << index;
        EXPECT_EQ(points.floatAt(index), 0.0f) << index;
        EXPECT_EQ(points.colorAt(index), ColorI(255, 255, 255, 255)) << index;
        EXPECT_TRUE(points.matrixAt(index).isIdentity()) << index;
        // The default string is empty and not null; EXPECT_STREQ would tell the two apart.
        EXPECT_STREQ(points.stringAt(index), "") << index;
    }

    ColladaSourceReader shortItems;
    shortItems.init(doc.find<domSource>("short"), kXYZ);
    EXPECT_EQ(shortItems.point3At(0), Point3F(1.0f, 2.0f, 3.0f));
    // Item 1 needs values 3 to 5, but the array ends at 4. The whole item is refused, so 4 and 5
    // do not turn up in a partly filled point, while item 0 stays readable.
    EXPECT_EQ(shortItems.valuesAt(1), nullptr);
    EXPECT_EQ(shortItems.point3At(1), Point3F(1.0f, 0.0f, 0.0f));

    ColladaSourceReader matrix;
    // No wanted names are given here; the sixteen values are taken in the order of the text.
    matrix.init(doc.find<domSource>("m"));
    const MatrixF read = matrix.matrixAt(0);
    // Elements 3, 7 and 11 end the first three rows of the text, where the translation 5 6 7
    // stands. A transposed read would put it at 12, 13 and 14.
    EXPECT_EQ(read[3], 5.0f);
    EXPECT_EQ(read[7], 6.0f);
    EXPECT_EQ(read[11], 7.0f);
    // Fifteen values make no matrix.
    ColladaSourceReader shortMatrix;
    shortMatrix.init(doc.find<domSource>("m15"));
    // The source equals "m" but for the missing last value. Identity shows that its 5 6 7 is
    // dropped as well, not kept in a half-read matrix.
    EXPECT_TRUE(shortMatrix.matrixAt(0).isIdentity());

    // Three wanted values of a one-value item: the last item would read past
    // the array, the first reads its neighbours.
    ColladaSourceReader single;
    single.init(doc.find<domSource>("one"), kXYZ);
    // X, Y and Z of item 1 would be values 1, 2 and 3 of an array of two.
    EXPECT_EQ(single.point3At(1), Point3F(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(single.point2At(0), Point2F(7.0f, 8.0f));
    // The item that gives no point still gives a float, since value 1 is inside the array.
    EXPECT_EQ(single.floatAt(1), 8.0f);
}

TEST(ColladaSourceReader, ColoursAreClampedBytes)
{
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open(sourcesMesh(sourcesSource("c3", "1.0 0.5 0", 1, 3, "R G B") +
                                         sourcesSource("c4", "2.0 -1 0.999 0.25", 1, 4, "R G B A"),
                                     "", "")));
    ColladaSourceReader rgb;
    rgb.init(doc.find<domSource>("c3"), kRGBA);
    // 0.5 * 255 is 127.5 and is cut to 127, not rounded up. The source has no A, so alpha becomes
    // 255.
    EXPECT_EQ(rgb.colorAt(0), ColorI(255, 127, 0, 255));
    ColladaSourceReader rgba;
    rgba.init(doc.find<domSource>("c4"), kRGBA);
    // 2.0 and -1 are clamped to 255 and 0. 0.999 * 255 = 254.7 gives 254 and 0.25 * 255 = 63.75
    // gives 63; rounding would give 255 and 64.
    EXPECT_EQ(rgba.colorAt(0), ColorI(255, 0, 254, 63));
}

TEST(ColladaInputs, TexcoordSetsFillTheTwoUvStreams)
{
    // Document orders of the inputs; the set-2 input is always dropped.
    const char* const orders[][3] = {{"1", "0", "2"}, {"0", "1", "2"}, {"2", "1", "0"}, {"1", "2", "0"}};
    // The result must not depend on the document order. In 1 2 0 the lowest set comes last, yet
    // has to end in the first slot with set 1 in the second.
    for (const auto& order : orders)
    {
        std::string sources;
        std::string inputs = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
        for (int k = 0; k < 3; ++k)
        {
            const std::string set = order[k];
            // Both values of a source equal its set number, so the point read tells which set a
            // stream was given.
            sources += sourcesSource("uv" + set, set + " " + set, 1, 2, "S T");
            // Offset 0 belongs to VERTEX, so the texture inputs take 1 to 3.
            inputs += "<input semantic=\"TEXCOORD\" source=\"#uv" + set + "\" offset=\"" +
                      std::to_string(k + 1) + "\" set=\"" + set + "\"/>";
        }
        sources += sourcesSource("pos", "0 0 0", 1, 3, "X Y Z");
        test::ColladaTestDocument doc;
        ASSERT_TRUE(doc.open(sourcesMesh(sources, "<input semantic=\"POSITION\" source=\"#pos\"/>", inputs)));
        const domTriangles* triangles = sourcesTriangles(doc);
        ASSERT_NE(triangles, nullptr);

        // The slots are not initialised here: the null checks below rely on sortInputsBySemantic
        // writing them.
        const domInputLocalOffset* slots[kStreamKindCount];
        sortInputsBySemantic(triangles->getInput_array(), slots);
        // Slots 3 and 4 are the two texture slots, the lower set first. They are written as plain
        // numbers, so reordering the slots means changing them here.
        ASSERT_NE(slots[3], nullptr);
        ASSERT_NE(slots[4], nullptr);
        EXPECT_EQ(slots[3]->getSet(), 0u) << order[0] << order[1] << order[2];
        EXPECT_EQ(slots[4]->getSet(), 1u) << order[0] << order[1] << order[2];

        VertexStreamReaders streams;
        streams.initFromInputs(triangles->getInput_array());
        // (0, 0) is also the default of point2At, so the getSet check on slot 3 is what proves
        // that set 0 was chosen. The (0, 0, 0) of the points does show a read, as point3At
        // defaults to (1, 0, 0).
        EXPECT_EQ(streams[StreamKind::UVs].point2At(0), Point2F(0.0f, 0.0f));
        EXPECT_EQ(streams[StreamKind::UV2s].point2At(0), Point2F(1.0f, 1.0f));
        EXPECT_EQ(streams[StreamKind::Points].point3At(0), Point3F(0.0f, 0.0f, 0.0f));
    }
}

TEST(ColladaInputs, VertexInputsReadThroughTheirVertices)
{
    const std::string sources =
        sourcesSource("pos", "1 2 3", 1, 3, "X Y Z") + sourcesSource("vn", "0 0 1", 1, 3, "X Y Z") +
        sourcesSource("pn", "0 1 0", 1, 3, "X Y Z") + sourcesSource("t1", "0.5 0.5", 1, 2, "S T") +
        sourcesSource("t2", "9 9", 1, 2, "S T");
    // Neither TEXCOORD has a set, so only their order tells them apart; the 9 9 of the second
    // would show up if it were read.
    const std::string vertexInputs = "<input semantic=\"POSITION\" source=\"#pos\"/>"
                                     "<input semantic=\"NORMAL\" source=\"#vn\"/>"
                                     "<input semantic=\"TEXCOORD\" source=\"#t1\"/>"
                                     "<input semantic=\"TEXCOORD\" source=\"#t2\"/>";
    // The two inputs differ in offset, so the offset kept for the normals tells which of them won.
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"1\"/>";
    const std::string normal = "<input semantic=\"NORMAL\" source=\"#pn\" offset=\"0\"/>";
    // The expansion of VERTEX replaces an earlier NORMAL; a later one of equal set is dropped.
    for (const std::string& inputs : {vertex + normal, normal + vertex})
    {
        test::ColladaTestDocument doc;
        ASSERT_TRUE(doc.open(sourcesMesh(sources, vertexInputs, inputs)));
        const domTriangles* triangles = sourcesTriangles(doc);
        ASSERT_NE(triangles, nullptr);
        VertexStreamReaders streams;
        streams.initFromInputs(triangles->getInput_array());
        // The inputs are held by a more general type. The unchecked cast is valid because
        // initFromInputs was given an array of domInputLocalOffset.
        const domInputLocalOffset* normalInput =
            static_cast<const domInputLocalOffset*>(streams.inputs[std::int32_t(StreamKind::Normals)]);
        ASSERT_NE(normalInput, nullptr);
        // The normals slot keeps the VERTEX input itself, not the NORMAL inside <vertices>, since
        // the offset into the index list is found only on the former.
        EXPECT_STREQ(normalInput->getSemantic(), "VERTEX");
        EXPECT_EQ(normalInput->getOffset(), 1u);
        EXPECT_EQ(streams[StreamKind::Normals].point3At(0), Point3F(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(streams[StreamKind::Points].point3At(0), Point3F(1.0f, 2.0f, 3.0f));
        // Both texture streams read the first TEXCOORD of the <vertices>.
        EXPECT_EQ(streams[StreamKind::UVs].point2At(0), Point2F(0.5f, 0.5f));
        EXPECT_EQ(streams[StreamKind::UV2s].point2At(0), Point2F(0.5f, 0.5f));
        // No input has the semantic COLOR, in the primitive or in <vertices>, so the slot stays
        // null.
        EXPECT_EQ(streams.inputs[std::int32_t(StreamKind::Colors)], nullptr);
    }
}

TEST(ColladaInputs, SourcesAreFoundBesideTheInputsContainer)
{
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open(
        "<library_geometries><geometry id=\"g\"><mesh>" + sourcesSource("pos", "1 2 3", 1, 3, "X Y Z") +
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
        "<triangles count=\"0\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
        "<input semantic=\"NORMAL\" source=\"#elsewhere\" offset=\"1\"/>"
        "<input semantic=\"COLOR\" source=\"#missing\" offset=\"2\"/></triangles></mesh></geometry>"
        "<geometry id=\"g2\"><mesh>" +
        sourcesSource("elsewhere", "0 0 1", 1, 3, "X Y Z") +
        "<vertices id=\"v2\"><input semantic=\"POSITION\" "
        "source=\"#elsewhere\"/></vertices></mesh></geometry>"
        "</library_geometries>"));
    const domTriangles* triangles = sourcesTriangles(doc);
    ASSERT_NE(triangles, nullptr);
    const domInputLocalOffset_Array& inputs = triangles->getInput_array();
    // A VERTEX input leads to the <vertices> element, not to a <source>.
    EXPECT_EQ(findInputSource(inputs[0].cast()), doc.find<domVertices>("v"));
    // The id does exist, but in the mesh of "g2". The search stays in the mesh of the input, so
    // the result is the same as for an id found nowhere.
    EXPECT_EQ(findInputSource(inputs[1].cast()), nullptr);
    EXPECT_EQ(findInputSource(inputs[2].cast()), nullptr);
    // A null input gives null; the cast only lends the bare nullptr a type.
    EXPECT_EQ(findInputSource(static_cast<const domInputLocalOffset*>(nullptr)), nullptr);

    ColladaSourceReader reader;
    EXPECT_FALSE(initReaderFromInput(inputs[1].cast(), StreamKind::Normals, reader, kXYZ));
    // The same reader is used again after the failed call, which must not spoil it. Points come
    // from the POSITION input behind VERTEX.
    EXPECT_TRUE(initReaderFromInput(inputs[0].cast(), StreamKind::Points, reader, kXYZ));
    EXPECT_EQ(reader.point3At(0), Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_STREQ(streamSemantic(StreamKind::InvBindMatrices), "INV_BIND_MATRIX");
    // A value with no semantic gives an empty string, not null.
    EXPECT_STREQ(streamSemantic(StreamKind(8)), "");
}

TEST(ColladaInputs, OneSlotStreamsKeepTheLowestSet)
{
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open(sourcesMesh(
        sourcesSource("a", "1 1 1", 1, 3, "R G B") + sourcesSource("b", "0 0 0", 1, 3, "R G B"), "",
        "<input semantic=\"COLOR\" source=\"#a\" offset=\"0\" set=\"3\"/>"
        "<input semantic=\"COLOR\" source=\"#b\" offset=\"1\" set=\"1\"/>"
        "<input semantic=\"COLOR\" source=\"#a\" offset=\"2\" set=\"1\"/>"
        "<input semantic=\"BINORMAL\" source=\"#a\" offset=\"3\"/>")));
    const domTriangles* triangles = sourcesTriangles(doc);
    ASSERT_NE(triangles, nullptr);
    VertexStreamReaders streams;
    streams.initFromInputs(triangles->getInput_array());
    // Set 1 of "b" replaces set 3 of "a", and the later input of equal set 1 is dropped. Black
    // proves the read: "a" would give white, which is also the default colour.
    EXPECT_EQ(streams[StreamKind::Colors].colorAt(0), ColorI(0, 0, 0, 255));
    // BINORMAL must not land in any stream, and without a VERTEX input there are no points either.
    for (std::int32_t k = 0; k < kStreamKindCount; ++k)
    {
        if (k != std::int32_t(StreamKind::Colors))
        {
            EXPECT_EQ(streams.inputs[k], nullptr) << k;
        }
    }
}

TEST(ColladaInputs, ElementNamesForMessages)
{
    test::ColladaTestDocument doc;
    ASSERT_TRUE(doc.open("<library_geometries><geometry id=\"both\" name=\"Named\"/><geometry id=\"idOnly\"/>"
                         "<geometry/></library_geometries>"));
    // The name wins when an element has both.
    EXPECT_STREQ(elementNameOrId(doc.find<domGeometry>("both")), "Named");
    EXPECT_STREQ(elementNameOrId(doc.find<domGeometry>("idOnly")), "idOnly");
    // The third geometry has neither name nor id, so it is reached by its place in the library.
    const domLibrary_geometries* library = doc.root()->getLibrary_geometries_array()[0];
    // The answer is the text "null" and not a null pointer, so it can be put into a message
    // unchecked. A null element gives the same text.
    EXPECT_STREQ(elementNameOrId(library->getGeometry_array()[2]), "null");
    EXPECT_STREQ(elementNameOrId(nullptr), "null");
}
