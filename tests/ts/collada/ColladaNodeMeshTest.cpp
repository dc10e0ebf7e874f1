// Nodes, meshes, morphs and skins read from short documents: composed
// transforms, mirroring, user properties, 16-bit vertex blocks, influence
// limits and morph blending.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <dom/domLibrary_visual_scenes.h>
#include <dom/domVisual_scene.h>

#include "colladaTestDocument.h"
#include "support/logCapture.h"
#include "ts/collada/colladaAppMesh.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/loader/appMaterial.h"

namespace
{
// The import options, the naming switch and the material table are shared by all tests, so the
// fixture sets them before a test and clears them after it.
class ColladaNodeMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes first because it would undo the two settings after it. With unit 1 and z
        // up, a top node without transforms of its own adds none, so the tests can expect the
        // document's coordinates unchanged.
        ColladaUtils::importOptions().reset();
        ColladaUtils::importOptions().unit = 1.0f;
        ColladaUtils::importOptions().upAxis = UPAXISTYPE_Z_UP;
        ColladaAppMesh::singleSizeNaming = false;
    }
    void TearDown() override
    {
        // The table holds plain pointers to materials made while meshes were read. They are
        // deleted before the list is cleared; the other way round the pointers would be lost, and
        // without clearing the next test would find dangling ones.
        for (AppMaterial* material : AppMesh::materialTable)
            delete material;
        AppMesh::materialTable.clear();
        ColladaUtils::importOptions().reset();
        ColladaAppMesh::singleSizeNaming = false;
    }

    /// The first top-level node of the scene.
    const domNode* firstNode()
    {
        // Needs a document that was opened with success and has a visual scene with a node in it,
        // since nothing is checked on the way down.
        const domLibrary_visual_scenes* library = mDocument.root()->getLibrary_visual_scenes_array()[0];
        return library->getVisual_scene_array()[0]->getNode_array()[0];
    }

    static void expectMatrix(const MatrixF& matrix, const MatrixF& expected)
    {
        // Compares the sixteen elements in storage order with a small tolerance, because composed
        // transforms carry rounding. The element number in the message tells which one is off.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(matrix[k], expected[k], 1e-6f) << "element " << k;
    }

    // The app nodes of a test point at elements of this document. As a member it outlives them,
    // since they are locals of the test body.
    test::ColladaTestDocument mDocument;
};

std::string scene(const std::string& nodes)
{
    return "<library_visual_scenes><visual_scene id=\"s\">" + nodes + "</visual_scene></library_visual_scenes>";
}

/// A geometry "g" whose positions are count points (k, k * 2, 1) and whose
/// <triangles> list the given corner indices.
std::string positionsSource(const std::string& id, std::int32_t count, float z = 1.0f)
{
    // The array count is in floats and the accessor count in points, hence the factor 3. With z =
    // 10 the point k = 2 is written as 2 4 10; the morph tests use z to tell the target from the
    // base.
    std::ostringstream out;
    out << "<source id=\"" << id << "\"><float_array id=\"" << id << "-a\" count=\"" << count * 3 << "\">";
    for (std::int32_t k = 0; k < count; ++k)
        out << k << ' ' << k * 2 << ' ' << z << ' ';
    out << "</float_array><technique_common><accessor source=\"#" << id << "-a\" count=\"" << count
        << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>";
    return out.str();
}

// The input refers to an element with the id v, which the caller has to supply. The count is in
// triangles, so indices must hold three times as many numbers, each a position index and nothing
// else.
std::string trianglesElement(const std::string& indices, std::int32_t count)
{
    return "<triangles count=\"" + std::to_string(count) +
           "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" + indices + "</p></triangles>";
}

/// The node's first mesh with its one frame of geometry read, ready to load
/// its skin; null when that mesh has no skin.
ColladaAppMesh* sampledSkin(ColladaAppNode& node)
{
    // Expects a node with at least one mesh, read by a ColladaAppNode, which makes the downcast
    // valid.
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    if (!mesh->isSkinned())
        return nullptr;
    mesh->sampleGeometry(-1.0f, MatrixF(true));
    // One frame was sampled, so all the points together are one frame. The skin is loaded after
    // this, because its weights are matched to the points of a frame.
    mesh->pointsPerFrame = std::int32_t(mesh->points.size());
    return mesh;
}
} // namespace

TEST_F(ColladaNodeMeshTest, TopNodesTakeUnitAndUpAxisAndChildrenComposeOnThem)
{
    // The second top node has the id b and the name bounds, so it is the name that sets it apart.
    ASSERT_NE(mDocument.open("<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset>" +
                             scene("<node id=\"top\"><node id=\"child\"><translate>1 2 3</translate></node></node>"
                                   "<node id=\"b\" name=\"bounds\"/>")),
              nullptr);
    // The options are given the same values as the <asset> element, since the node takes unit and
    // axis from the options.
    ColladaUtils::importOptions().unit = 0.01f;
    ColladaUtils::importOptions().upAxis = UPAXISTYPE_Y_UP;

    // The null parent makes this a top node, the place where unit and axis are applied.
    ColladaAppNode top(firstNode(), nullptr);
    MatrixF expected(true);
    // This takes (x, y, z) to (-0.01x, 0.01z, 0.01y): the document's y becomes height, x changes
    // sign so that the turn is no mirroring, and the unit scales everything. The child's origin at
    // 1 2 3 ends up at (-0.01, 0.03, 0.02).
    const float rows[16] = {-0.01f, 0, 0, 0, 0, 0, 0.01f, 0, 0, 0.01f, 0, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        expected[k] = rows[k];
    expectMatrix(top.composeTransform(-1.0f), expected);
    EXPECT_STREQ(top.getParentName(), "ROOT");

    // Stops the test when the child is missing, because the next line would fetch it.
    ASSERT_EQ(top.getChildCount(), 1);
    AppNode* child = top.getChild(0);
    EXPECT_STREQ(child->getParentName(), "top");
    MatrixF translate(true);
    translate.setPosition(Point3F(1, 2, 3));
    // The parent's matrix stands on the left and already holds unit and axis. A child that applied
    // them again would be scaled by 0.0001.
    expectMatrix(static_cast<ColladaAppNode*>(child)->composeTransform(-1.0f), expected * translate);

    // The bounds node keeps the unit but not the axis turn.
    const domLibrary_visual_scenes* library = mDocument.root()->getLibrary_visual_scenes_array()[0];
    // Index 1 is the second top node. It gets a null parent like the first, so the different
    // result comes from the node's name.
    ColladaAppNode bounds(library->getVisual_scene_array()[0]->getNode_array()[1], nullptr);
    MatrixF scaled(true);
    scaled.scale(Point3F(0.01f, 0.01f, 0.01f));
    expectMatrix(bounds.composeTransform(-1.0f), scaled);
}

TEST_F(ColladaNodeMeshTest, NegativeScaleMirrorsAndIgnoredScaleKeepsTheSign)
{
    ASSERT_NE(mDocument.open(scene("<node id=\"m\"><scale>1 1 -1</scale></node>")), nullptr);
    // The mirroring has to be noticed whether the scale is kept or ignored, since it decides the
    // winding of the triangles and not just their size.
    for (const bool ignoreScale : {false, true})
    {
        ColladaUtils::importOptions().ignoreNodeScale = ignoreScale;
        // A new node for each pass, because the mirrored flag stays on the node once it is set.
        ColladaAppNode node(firstNode(), nullptr);
        // The flag is found while the transform is evaluated: before the first call it is false,
        // although the document already has the negative scale. Code that reads the flag has to
        // ask for the transform first.
        EXPECT_FALSE(node.isMirrored());
        // The negative sign moves from the matrix into the flag, so scale 1 1 -1 leaves an
        // identity matrix in both passes.
        EXPECT_TRUE(node.getTransformAt(-1.0f).isIdentity()) << ignoreScale;
        EXPECT_TRUE(node.isMirrored());
    }
}

TEST_F(ColladaNodeMeshTest, UserPropertiesKeepTheirFirstValueAndTheirCase)
{
    // The text covers spaces around the equals sign, a name repeated in another case and a word
    // without a value.
    ASSERT_NE(mDocument.open(scene("<node id=\"p\"><extra><technique profile=\"FCOLLADA\">"
                                   "<user_properties>speed = 2.5 flag=1 Speed=7 junk</user_properties>"
                                   "</technique></extra></node>")),
              nullptr);
    ColladaAppNode node(firstNode(), nullptr);
    float speed = -1.0f;
    EXPECT_TRUE(node.getFloatProperty("speed", speed));
    EXPECT_FLOAT_EQ(speed, 2.5f);
    std::int32_t whole = 0;
    // The same text read as an integer drops the fraction, giving 2 from 2.5.
    EXPECT_TRUE(node.getIntProperty("speed", whole));
    EXPECT_EQ(whole, 2);
    bool flag = false;
    EXPECT_TRUE(node.getBoolProperty("flag", flag));
    EXPECT_TRUE(flag);
    float other = 9.0f;
    // Names are matched by case when they are asked for, and a failed lookup leaves the caller's
    // value alone, which is why 9 is still there. Callers can therefore put their default in the
    // variable beforehand.
    EXPECT_FALSE(node.getFloatProperty("Speed", other));
    EXPECT_FLOAT_EQ(other, 9.0f);
    // Speed was the same name in another case: the first value stays, under the first spelling.
    EXPECT_EQ(node.userProperties().size(), 2u);
}

TEST_F(ColladaNodeMeshTest, ABlankVisibilityIsTheDefaultAndANumberItsOwn)
{
    struct Case
    {
        const char* value;
        double visibility;
    };
    // Blank text must not be read as the number 0, which would hide the node; an explicit 0 has to
    // stay 0.
    const Case cases[] = {{"", 1.0}, {" \n\t", 1.0}, {"0", 0.0}, {"0.25", 0.25}};
    for (const Case& c : cases)
    {
        // A document of its own for each case, declared ahead of the app node so that it is
        // destroyed after it.
        test::ColladaTestDocument document;
        ASSERT_NE(document.open(scene(std::string("<node id=\"v\"><extra><technique profile=\"FCOLLADA\">"
                                                  "<visibility>") +
                                      c.value + "</visibility></technique></extra></node>")),
                  nullptr);
        const domNode* node = document.root()
                                  ->getLibrary_visual_scenes_array()[0]
                                  ->getVisual_scene_array()[0]
                                  ->getNode_array()[0];
        ColladaAppNode appNode(node, nullptr);
        EXPECT_DOUBLE_EQ(appNode.extension().visibility.valueAt(0.0f), c.visibility) << '"' << c.value << '"';
    }
}

TEST_F(ColladaNodeMeshTest, InstanceNodeCyclesAreSkipped)
{
    // Four instances under top: a node that instances itself, the same leaf twice and a url that
    // leads nowhere.
    ASSERT_NE(mDocument.open("<library_nodes><node id=\"loop\"><instance_node url=\"#loop\"/></node>"
                             "<node id=\"leaf\"/></library_nodes>" +
                             scene("<node id=\"top\"><instance_node url=\"#loop\"/><instance_node url=\"#leaf\"/>"
                                   "<instance_node url=\"#leaf\"/><instance_node url=\"#nowhere\"/></node>")),
              nullptr);
    {
        test::LogCapture log;
        ColladaAppNode top(firstNode(), nullptr);
        // The unresolved url gives no child, while the repeated leaf gives two. An instance is
        // turned away for repeating an ancestor and not for repeating a sibling.
        ASSERT_EQ(top.getChildCount(), 3);
        // Inside the copy of loop, its own instance is the cycle, so the walk ends one level down
        // instead of going on for ever.
        EXPECT_EQ(top.getChild(0)->getChildCount(), 0);
        // The two children are separate objects over one element of the document, and isSameNode
        // compares the element.
        EXPECT_TRUE(top.getChild(1)->isSameNode(top.getChild(2)));
        EXPECT_TRUE(log.contains("Failed to resolve instance_node with url=#nowhere"));
    }

    // A node whose only child does not resolve has none, and says so once
    // however often it is asked.
    ColladaAppNode loop(mDocument.find<domNode>("loop"), nullptr);
    test::LogCapture again;
    // An empty child list has to be remembered as read. If empty were taken for not yet read, the
    // three calls would search again and log the message three times.
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_EQ(loop.getChildCount(), 0);
    EXPECT_EQ(
        again.count("Skipping instance_node with url=#loop: it instances its own ancestor or nests too deep"),
        1u);
}

TEST_F(ColladaNodeMeshTest, CornersShareVerticesAndWindingTurns)
{
    // The two triangles share the edge from 1 to 2, and the <lines> element is there to be
    // refused.
    ASSERT_NE(mDocument.open("<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 4) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
                             trianglesElement("0 1 2 2 1 3", 2) +
                             "<lines count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                             "<p>0 1</p></lines></mesh></geometry></library_geometries>" +
                             scene("<node id=\"n\"><instance_geometry url=\"#g\"/></node>")),
              nullptr);
    test::LogCapture log;
    ColladaAppNode node(firstNode(), nullptr);
    ASSERT_EQ(node.getMeshCount(), 1);
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    mesh->sampleGeometry(-1.0f, MatrixF(true));
    // Six corners but four different index tuples, so the corners 1 and 2 of the shared edge are
    // stored once.
    EXPECT_EQ(mesh->tuples().size(), 4u);
    // The two triangles make a single primitive, and the refused lines leave no empty one behind.
    ASSERT_EQ(mesh->primitives.size(), 1u);
    EXPECT_EQ(mesh->primitives[0].materialWord, 0x30000000u);
    // The order of the three corners is reversed within each triangle: 0 1 2 becomes 2 1 0, and 2
    // 1 3 becomes 3 1 2. The vertices themselves stay numbered as the document first names them.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{2, 1, 0, 3, 1, 2}));
    ASSERT_EQ(mesh->points.size(), 4u);
    // Point k is (k, 2k, 1), so this shows that vertex 3 really came from position 3.
    EXPECT_EQ(mesh->points[3], Point3F(3, 6, 1));
    // The document has no normals, and sampling a frame does not make any up.
    EXPECT_TRUE(mesh->normals.empty());
    EXPECT_TRUE(log.contains("Warning: Collada <lines> element in g is not supported."));
    // The node has no name attribute, so its id n becomes the mesh name.
    EXPECT_STREQ(mesh->getName(true), "n");
}

TEST_F(ColladaNodeMeshTest, PrimitivesSplitAtSixteenBitBlocks)
{
    // The first primitive ends at 65,522 vertices (a strip of triangles
    // sharing two corners each); the second adds 12 more before its fifth
    // triangle, where the block would be straddled.
    constexpr std::int32_t stripTriangles = 65520;
    // Triangle t uses the corners t, t + 1 and t + 2, so 65520 triangles reach corner 65521 and
    // need 65522 vertices.
    std::ostringstream first;
    for (std::int32_t t = 0; t < stripTriangles; ++t)
        first << t << ' ' << t + 1 << ' ' << t + 2 << ' ';
    // Six triangles with no corner in common, on positions that follow those of the strip: 18 new
    // vertices that cannot be shared with the first primitive.
    std::ostringstream second;
    for (std::int32_t k = 0; k < 18; ++k)
        second << stripTriangles + 2 + k << ' ';
    ASSERT_NE(mDocument.open("<library_geometries><geometry id=\"g\"><mesh>" +
                             positionsSource("pos", stripTriangles + 20) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
                             trianglesElement(first.str(), stripTriangles) + trianglesElement(second.str(), 6) +
                             "</mesh></geometry></library_geometries>" +
                             scene("<node id=\"n\"><instance_geometry url=\"#g\"/></node>")),
              nullptr);
    test::LogCapture log;
    ColladaAppNode node(firstNode(), nullptr);
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    mesh->sampleGeometry(-1.0f, MatrixF(true));

    // Four loose triangles fill the vertices up to 65533. The fifth would take 65534, 65535 and
    // 65536 and so lie in two blocks; it starts at 65536 instead. Two places are left as filler,
    // and the last two triangles add six, which makes 65542 where the corners alone need 65540.
    EXPECT_EQ(mesh->tuples().size(), 65536u + 6u);
    ASSERT_EQ(mesh->primitives.size(), 3u);
    // Four triangles stay in the primitive before the split and two go into the new one, so no
    // index is lost or doubled.
    EXPECT_EQ(mesh->primitives[1].indexCount, 12);
    EXPECT_EQ(mesh->primitives[2].indexCount, 6);
    // The strip's 196560 indices and the 12 before the split put the new primitive at 196572.
    EXPECT_EQ(mesh->primitives[2].start, 3 * stripTriangles + 12);
    // The split divides the index range alone; both halves keep the same material and kind of
    // primitive.
    EXPECT_EQ(mesh->primitives[2].materialWord, mesh->primitives[1].materialWord);
    // The indices stay counted from the start of the mesh and not from the start of the block, so
    // those of the new primitive all lie at 65536 or above.
    for (std::int32_t k = 3 * stripTriangles + 12; k < 3 * stripTriangles + 18; ++k)
        EXPECT_GE(mesh->indices[std::size_t(k)], 65536u);
    // The whole line is compared, so the count shows one warning for the one split and not one for
    // each triangle moved.
    std::int32_t splits = 0;
    for (const test::LoggedLine& line : log.lines())
        splits += line.text == "Warning: Splitting primitive in g: too many verts for 16-bit indices.";
    EXPECT_EQ(splits, 1);
}

TEST_F(ColladaNodeMeshTest, SkinsKeepTheSixteenLargestInfluences)
{
    std::ostringstream joints, weights, pairs;
    // Joint j gets the weight j + 1, so the influences have a clear order, and vertex 0 takes all
    // twenty of them.
    for (std::int32_t j = 0; j < 20; ++j)
    {
        joints << "J" << j << ' ';
        weights << (j + 1) << ' ';
        pairs << j << ' ' << j << ' ';
    }
    // Vertex 1: an influence of joint -1, one of weight 0, one past the
    // bone count and one good; vertex 2: a weight index past the source.
    pairs << "4294967295 0 0 20 25 0 3 0 " << "0 99 ";
    // Weight 20 is the value 0 that the second influence of vertex 1 points at, which is why the
    // source below counts 21 values for 20 joints.
    weights << "0";
    std::string nodes;
    // Joint names are looked up among the nodes by their sid, so the nodes carry it as well as the
    // id.
    for (std::int32_t j = 0; j < 20; ++j)
        nodes += "<node id=\"J" + std::to_string(j) + "\" sid=\"J" + std::to_string(j) + "\"/>";
    // The vcount 20 4 1 splits the pairs among the three vertices, 25 in all. Pairs are joint and
    // then weight, as the offsets say.
    ASSERT_NE(
        mDocument.open(
            "<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 3) +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
            trianglesElement("0 1 2", 1) +
            "</mesh></geometry></library_geometries><library_controllers><controller id=\"c\"><skin source=\"#g\">"
            "<source id=\"jn\"><Name_array id=\"jn-a\" count=\"20\">" +
            joints.str() +
            "</Name_array><technique_common><accessor source=\"#jn-a\" count=\"20\"><param name=\"JOINT\" "
            "type=\"name\"/></accessor></technique_common></source>"
            "<source id=\"w\"><float_array id=\"w-a\" count=\"21\">" +
            weights.str() +
            "</float_array><technique_common><accessor source=\"#w-a\" count=\"21\"><param name=\"WEIGHT\" "
            "type=\"float\"/></accessor></technique_common></source>"
            "<joints><input semantic=\"JOINT\" source=\"#jn\"/></joints>"
            "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#jn\" offset=\"0\"/>"
            "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>20 4 1</vcount><v>" +
            pairs.str() + "</v></vertex_weights></skin></controller></library_controllers>" +
            scene(nodes + "<node id=\"n\"><instance_controller url=\"#c\"/></node>")),
        nullptr);
    const domLibrary_visual_scenes* library = mDocument.root()->getLibrary_visual_scenes_array()[0];
    // The twenty joint nodes come first in the scene, so the skinned node has index 20.
    ColladaAppNode node(library->getVisual_scene_array()[0]->getNode_array()[20], nullptr);
    ColladaAppMesh* mesh = sampledSkin(node);
    ASSERT_NE(mesh, nullptr);

    // The capture starts after the geometry was sampled, so the messages come from loading the
    // weights.
    test::LogCapture log;
    mesh->loadSkinWeights();
    std::int32_t warnings = 0;
    std::int32_t whole = 0;
    for (const test::LoggedLine& line : log.lines())
    {
        // Two counts guard against different faults: the loose one finds any extra warning of this
        // kind, the exact one checks the wording and the limit it states.
        warnings += line.text.find("too many bone weights") != std::string::npos;
        whole += line.text ==
                 "Warning: At least one vertex has too many bone weights. Limiting to the largest 16 influences.";
    }
    // Once for the skin, however many of its vertices have too many.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(whole, 1);

    // Output vertices follow the corners: vertex i is COLLADA vertex i.
    float sum = 0.0f;
    std::int32_t kept = 0;
    // Starts above the twenty bone numbers, so the first influence of vertex 0 replaces it.
    std::int32_t smallestBone = 99;
    for (std::size_t e = 0; e < mesh->weights.size(); ++e)
    {
        // Holds for all vertices: one whose influences were all dropped has a weight sum of 0, and
        // dividing by it would give values that are not numbers.
        EXPECT_TRUE(std::isfinite(mesh->weights[e]));
        if (mesh->weightVertices[e] != 0)
            continue;
        sum += mesh->weights[e];
        ++kept;
        smallestBone = std::min(smallestBone, mesh->weightBones[e]);
    }
    // The weights 5 to 20 remain, and the four smallest, of the joints 0 to 3, are dropped.
    EXPECT_EQ(kept, 16);
    // The sixteen weights that stay add up to 200 and are divided by that, not by the 210 of all
    // twenty. The vertex would otherwise be drawn towards the origin.
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    // Bone 4 has the weight 5, the smallest one kept. A loader that took the first sixteen in
    // document order would show bone 0 here.
    EXPECT_EQ(smallestBone, 4);
    // Vertex 1 keeps only its one sound influence; vertex 2's none.
    std::int32_t second = 0, third = 0;
    for (std::size_t e = 0; e < mesh->weights.size(); ++e)
    {
        second += mesh->weightVertices[e] == 1;
        third += mesh->weightVertices[e] == 2;
        if (mesh->weightVertices[e] == 1)
        {
            // Its good influence has joint 3 and weight index 0, whose value is 1.
            EXPECT_EQ(mesh->weightBones[e], 3);
            EXPECT_FLOAT_EQ(mesh->weights[e], 1.0f);
        }
    }
    EXPECT_EQ(second, 1);
    // A vertex may end up without any influence; it is not tied to some bone in its place.
    EXPECT_EQ(third, 0);
    // The bone list follows the joint source in full, not just the joints in use, because
    // weightBones holds indices into it.
    ASSERT_EQ(mesh->bones.size(), 20u);
    EXPECT_STREQ(mesh->bones[7]->getName(), "J7");
    // loadSkinWeights makes the bone nodes and leaves them to the caller here, so the test deletes
    // them.
    for (AppNode* bone : mesh->bones)
        delete bone;
}

TEST_F(ColladaNodeMeshTest, NormalizedMorphScalesTheBaseByWhatTheWeightsLeave)
{
    // The same geometry is named as target twice, with the weights 1 and 0.5. Together they pass
    // 1, which is the case the NORMALIZED method has to bound.
    ASSERT_NE(mDocument.open(
                  "<library_geometries><geometry id=\"base\"><mesh>" + positionsSource("bp", 3, 1.0f) +
                  "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#bp\"/></vertices>" +
                  trianglesElement("0 1 2", 1) + "</mesh></geometry><geometry id=\"t1\"><mesh>" +
                  positionsSource("tp", 3, 10.0f) +
                  "<vertices id=\"tv\"><input semantic=\"POSITION\" source=\"#tp\"/></vertices>"
                  "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#tv\" offset=\"0\"/><p>0 1 2</p>"
                  "</triangles></mesh></geometry></library_geometries>"
                  "<library_controllers><controller id=\"c\"><morph source=\"#base\" method=\"NORMALIZED\">"
                  "<source id=\"mt\"><IDREF_array id=\"mt-a\" count=\"2\">t1 t1</IDREF_array><technique_common>"
                  "<accessor source=\"#mt-a\" count=\"2\"><param name=\"IDREF\" type=\"IDREF\"/></accessor>"
                  "</technique_common></source><source id=\"mw\"><float_array id=\"mw-a\" count=\"2\">1 0.5"
                  "</float_array><technique_common><accessor source=\"#mw-a\" count=\"2\"><param name=\"WEIGHT\" "
                  "type=\"float\"/></accessor></technique_common></source><targets>"
                  "<input semantic=\"MORPH_TARGET\" source=\"#mt\"/><input semantic=\"MORPH_WEIGHT\" "
                  "source=\"#mw\"/></targets></morph></controller></library_controllers>" +
                  scene("<node id=\"n\"><instance_controller url=\"#c\"/></node>")),
              nullptr);
    ColladaAppNode node(firstNode(), nullptr);
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    // A controller holding a morph alone is not a skin, so no weights have to be loaded before
    // sampling.
    EXPECT_FALSE(mesh->isSkinned());
    mesh->sampleGeometry(-1.0f, MatrixF(true));
    // The size is checked first, because the loop below would pass on an empty list.
    ASSERT_EQ(mesh->points.size(), 3u);
    // Base times 0, then 1.5 times the target.
    for (const Point3F& p : mesh->points)
        EXPECT_FLOAT_EQ(p.z, 15.0f);
    // The morph weights are plain numbers in this document with no animation on them, so the mesh
    // needs no frames beyond the first.
    EXPECT_FALSE(mesh->animatesMeshFrame(nullptr));
}

TEST_F(ColladaNodeMeshTest, SingleSizeNamingAppendsTheDetailSize)
{
    // Both nodes use the same geometry, so any difference between the names comes from the nodes.
    ASSERT_NE(mDocument.open("<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 3) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
                             trianglesElement("0 1 2", 1) + "</mesh></geometry></library_geometries>" +
                             scene("<node id=\"Box\"><instance_geometry url=\"#g\"/>"
                                   "<node id=\"ArmPIVOT\"><instance_geometry url=\"#g\"/></node></node>")),
              nullptr);
    // The switch is static and acts on all meshes; TearDown turns it off again.
    ColladaAppMesh::singleSizeNaming = true;
    ColladaAppMesh::singleSizeValue = 2;
    ColladaAppNode node(firstNode(), nullptr);
    // The argument decides whether the detail size is part of the name: true gives it with the
    // size, false gives the bare name.
    EXPECT_STREQ(node.getMesh(0)->getName(true), "Box 2");
    EXPECT_STREQ(node.getMesh(0)->getName(false), "Box");
    // The mesh hangs on ArmPIVOT, yet it takes the name of that node's parent, so a pivot node in
    // between does not show in mesh names.
    EXPECT_STREQ(node.getChild(0)->getMesh(0)->getName(false), "Box");
}

TEST_F(ColladaNodeMeshTest, MorphColoursStayWithinTheByteRange)
{
    // One colour of three parts, which the three corners share through index 0. No alpha is given,
    // so it becomes 255.
    const auto colorSource = [](const std::string& id, const std::string& rgb)
    {
        return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"3\">" + rgb +
               "</float_array><technique_common><accessor source=\"#" + id +
               "-a\" count=\"1\" stride=\"3\"><param name=\"R\" type=\"float\"/><param name=\"G\" "
               "type=\"float\"/><param name=\"B\" type=\"float\"/></accessor></technique_common></source>";
    };
    // The ids of the parts are made from the geometry's id, basep, basec and basev for the base,
    // so that two geometries fit in one document without a clash.
    const auto geometry = [&](const std::string& id, const std::string& rgb)
    {
        return "<geometry id=\"" + id + "\"><mesh>" + positionsSource(id + "p", 3) +
               colorSource(id + "c", rgb) + "<vertices id=\"" + id +
               "v\"><input semantic=\"POSITION\" source=\"#" + id +
               "p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" + id +
               "v\" offset=\"0\"/><input semantic=\"COLOR\" source=\"#" + id +
               "c\" offset=\"1\"/><p>0 0 1 0 2 0</p></triangles></mesh></geometry>";
    };
    // Base colour (102, 102, 0, 255), target (204, 0, 255, 255), blended
    // relatively: base + trunc(target x w + 0.5) per byte.
    struct Case
    {
        const char* weight;
        ColorI expected;
    };
    // For the weight 0.25 red is 102 + trunc(51.5) = 153 and blue trunc(64.25) = 64. For -1 alpha
    // is 255 + trunc(-254.5) = 1, because cutting off the fraction goes towards zero; red would be
    // -101 and is held at 0.
    const Case cases[] = {
        {"1", ColorI(255, 102, 255, 255)},    // 306 and 510 hold at 255 instead of wrapping
        {"0.25", ColorI(153, 102, 64, 255)},  // within the range: plain sums
        {"-1", ColorI(0, 102, 0, 1)},         // a negative weight holds at 0
        {"1e30", ColorI(255, 102, 255, 255)}, // a huge weight neither overflows nor wraps
    };
    for (const Case& c : cases)
    {
        // Adds the weight to any failure message inside this pass, since the checks look alike for
        // all cases.
        SCOPED_TRACE(c.weight);
        // The fixture's document is opened anew in each pass. The node that pointed into the old
        // one was destroyed at the end of the pass before.
        ASSERT_NE(
            mDocument.open(
                "<library_geometries>" + geometry("base", "0.4 0.4 0") + geometry("t1", "0.8 0 1") +
                "</library_geometries><library_controllers><controller id=\"c\"><morph source=\"#base\" "
                "method=\"RELATIVE\"><source id=\"mt\"><IDREF_array id=\"mt-a\" count=\"1\">t1</IDREF_array>"
                "<technique_common><accessor source=\"#mt-a\" count=\"1\"><param name=\"IDREF\" "
                "type=\"IDREF\"/></accessor></technique_common></source><source id=\"mw\"><float_array "
                "id=\"mw-a\" count=\"1\">" +
                std::string(c.weight) +
                "</float_array><technique_common><accessor source=\"#mw-a\" count=\"1\"><param "
                "name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source><targets>"
                "<input semantic=\"MORPH_TARGET\" source=\"#mt\"/><input semantic=\"MORPH_WEIGHT\" "
                "source=\"#mw\"/></targets></morph></controller></library_controllers>" +
                scene("<node id=\"n\"><instance_controller url=\"#c\"/></node>")),
            nullptr);
        ColladaAppNode node(firstNode(), nullptr);
        auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
        mesh->sampleGeometry(-1.0f, MatrixF(true));
        ASSERT_EQ(mesh->colors.size(), 3u);
        for (const ColorI& color : mesh->colors)
        {
            // The parts are compared as integers, so that a failure prints numbers and not
            // characters.
            EXPECT_EQ(int(color.red), int(c.expected.red));
            EXPECT_EQ(int(color.green), int(c.expected.green));
            EXPECT_EQ(int(color.blue), int(c.expected.blue));
            EXPECT_EQ(int(color.alpha), int(c.expected.alpha));
        }
        // Reading the geometry fills the shared table, so each pass empties it and the next one
        // starts as a first import would. TearDown then finds nothing left to delete.
        for (AppMaterial* material : AppMesh::materialTable)
            delete material;
        AppMesh::materialTable.clear();
    }
}

TEST_F(ColladaNodeMeshTest, TheFirstVertexDecidesWhichOptionalStreamsAFrameFills)
{
    // A single normal, used by the three corners of the second triangle through index 0.
    const std::string normals =
        "<source id=\"nrm\"><float_array id=\"nrm-a\" count=\"3\">0 0 1</float_array><technique_common>"
        "<accessor source=\"#nrm-a\" count=\"1\" stride=\"3\"><param name=\"X\" type=\"float\"/><param "
        "name=\"Y\" type=\"float\"/><param name=\"Z\" "
        "type=\"float\"/></accessor></technique_common></source>";
    const std::string uvs =
        "<source id=\"uv\"><float_array id=\"uv-a\" count=\"2\">0.25 0.75</float_array><technique_common>"
        "<accessor source=\"#uv-a\" count=\"1\" stride=\"2\"><param name=\"S\" type=\"float\"/><param "
        "name=\"T\" type=\"float\"/></accessor></technique_common></source>";
    // The first primitive has texture coordinates but no normals; the second
    // has normals too.
    ASSERT_NE(
        mDocument.open("<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 6) + normals +
                       uvs +
                       "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
                       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                       "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/>"
                       "<p>0 0 1 0 2 0</p></triangles><triangles count=\"1\"><input semantic=\"VERTEX\" "
                       "source=\"#v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
                       "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>"
                       "<p>3 0 0 4 0 0 5 0 0</p></triangles></mesh></geometry></library_geometries>" +
                       scene("<node id=\"n\"><instance_geometry url=\"#g\"/></node>")),
        nullptr);
    ColladaAppNode node(firstNode(), nullptr);
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    mesh->sampleGeometry(-1.0f, MatrixF(true));
    // The two primitives share no position, so six points remain, three of them without a normal
    // in the document.
    ASSERT_EQ(mesh->points.size(), 6u);
    // The optional lists run parallel to the points and are filled for the whole frame or not at
    // all. The first vertex has no normal, so the three normals of the second primitive are left
    // out too; a list of three would put them on the wrong vertices.
    EXPECT_TRUE(mesh->normals.empty());
    // The first vertex has a texture coordinate, so this list is filled, with one entry for each
    // point.
    ASSERT_EQ(mesh->uvs.size(), 6u);
    // v is flipped: (0.25, 0.75) is stored as (0.25, 0.25).
    for (const Point2F& uv : mesh->uvs)
    {
        EXPECT_FLOAT_EQ(uv.x, 0.25f);
        EXPECT_FLOAT_EQ(uv.y, 0.25f);
    }
}

TEST_F(ColladaNodeMeshTest, MorphWeightsShortOfTheTargetsCountAsZero)
{
    // Two targets are listed, but the weight source holds a single value. Reading a second one
    // would go past its end.
    ASSERT_NE(
        mDocument.open(
            "<library_geometries><geometry id=\"base\"><mesh>" + positionsSource("bp", 3, 1.0f) +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#bp\"/></vertices>" +
            trianglesElement("0 1 2", 1) + "</mesh></geometry><geometry id=\"t1\"><mesh>" +
            positionsSource("tp", 3, 10.0f) +
            "<vertices id=\"tv\"><input semantic=\"POSITION\" source=\"#tp\"/></vertices>"
            "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#tv\" offset=\"0\"/><p>0 1 2</p>"
            "</triangles></mesh></geometry></library_geometries>"
            "<library_controllers><controller id=\"c\" name=\"blend\"><morph source=\"#base\" "
            "method=\"RELATIVE\"><source id=\"mt\"><IDREF_array id=\"mt-a\" count=\"2\">t1 t1</IDREF_array>"
            "<technique_common><accessor source=\"#mt-a\" count=\"2\"><param name=\"IDREF\" "
            "type=\"IDREF\"/></accessor></technique_common></source><source id=\"mw\"><float_array "
            "id=\"mw-a\" count=\"1\">0.5</float_array><technique_common><accessor source=\"#mw-a\" "
            "count=\"1\"><param name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source>"
            "<targets><input semantic=\"MORPH_TARGET\" source=\"#mt\"/><input semantic=\"MORPH_WEIGHT\" "
            "source=\"#mw\"/></targets></morph></controller></library_controllers>" +
            scene("<node id=\"n\"><instance_controller url=\"#c\"/></node>")),
        nullptr);
    test::LogCapture log;
    ColladaAppNode node(firstNode(), nullptr);
    auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
    mesh->sampleGeometry(-1.0f, MatrixF(true));
    // The controller has both an id and a name, and the message uses the name.
    EXPECT_TRUE(log.contains("Mismatched morph targets and weights in blend."));
    // If the one weight were used again for the second target, z would be 11; if the mismatch made
    // the morph give up, it would stay 1.
    ASSERT_EQ(mesh->points.size(), 3u);
    // Relative: the base plus half of the first target; the second adds nothing.
    for (const Point3F& p : mesh->points)
        EXPECT_FLOAT_EQ(p.z, 6.0f);
}

// A frame whose source geometry cannot be found or read says why, naming the
// mesh or the geometry, and leaves the mesh without points.
TEST_F(ColladaNodeMeshTest, AFrameWithoutItsSourceGeometrySaysWhy)
{
    // The geometry flat has positions and a <vertices> element but no triangles, so it can be
    // found as a morph target and still not match the base.
    const std::string geometry = "<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 3) +
                                 "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
                                 trianglesElement("0 1 2", 1) +
                                 "</mesh></geometry><geometry id=\"flat\"><mesh>" + positionsSource("fp", 3) +
                                 "<vertices id=\"fv\"><input semantic=\"POSITION\" source=\"#fp\"/></vertices>"
                                 "</mesh></geometry></library_geometries>";
    // The joints are enough to form a skin element; weights are left out, since the cases below go
    // wrong at the geometry.
    const std::string joints =
        "<source id=\"jn\"><Name_array id=\"jn-a\" count=\"1\">J0</Name_array><technique_common><accessor "
        "source=\"#jn-a\" count=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common>"
        "</source><joints><input semantic=\"JOINT\" source=\"#jn\"/></joints>";
    const std::string morphOf =
        "<morph source=\"#g\" method=\"RELATIVE\"><source id=\"mt\"><IDREF_array id=\"mt-a\" count=\"1\">flat"
        "</IDREF_array><technique_common><accessor source=\"#mt-a\" count=\"1\"><param name=\"IDREF\" "
        "type=\"IDREF\"/></accessor></technique_common></source><source id=\"mw\"><float_array id=\"mw-a\" "
        "count=\"1\">0.5</float_array><technique_common><accessor source=\"#mw-a\" count=\"1\"><param "
        "name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source><targets><input "
        "semantic=\"MORPH_TARGET\" source=\"#mt\"/><input semantic=\"MORPH_WEIGHT\" source=\"#mw\"/>"
        "</targets></morph>";
    // A case is the part of the document that goes wrong, the url the instance follows and the one
    // line the log has to hold.
    struct Case
    {
        const char* what;
        std::string controllers;
        const char* url;
        const char* message;
    };
    // The cases fail at different depths: the instance url leads to no controller, a skin's source
    // is another skin and not a morph, a skin's source is neither geometry nor controller, and
    // last the base is sound but its target has no primitives. The first three name the mesh n,
    // the last names the geometry flat.
    const Case cases[] = {
        {"the url names a geometry", "", "#g", "Warning: Failed to find <controller> element for n"},
        {"a skin over a controller without a morph",
         "<controller id=\"inner\"><skin source=\"#g\">" + joints +
             "</skin></controller><controller id=\"c\"><skin source=\"#inner\">" + joints +
             "</skin></controller>",
         "#c", "Warning: Failed to find source geometry for n"},
        {"a skin over a node",
         "<controller id=\"c\"><skin source=\"#J0\">" + joints + "</skin></controller>", "#c",
         "Warning: Unsupported geometry type '<node>' for n"},
        {"a morph target without the base's primitives", "<controller id=\"c\">" + morphOf + "</controller>",
         "#c", "Error: Failed to get vertex data for flat. Primitives do not match base geometry."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without controllers the library element is left out altogether instead of being written
        // empty.
        const std::string controllers =
            c.controllers.empty() ? "" : "<library_controllers>" + c.controllers + "</library_controllers>";
        test::ColladaTestDocument document;
        ASSERT_NE(document.open(geometry + controllers +
                                scene("<node id=\"J0\" sid=\"J0\"/><node id=\"n\"><instance_controller url=\"" +
                                      std::string(c.url) + "\"/></node>")),
                  nullptr);
        const domLibrary_visual_scenes* library = document.root()->getLibrary_visual_scenes_array()[0];
        // The capture starts before the node is built, so a message counts whether it comes from
        // making the mesh or from sampling it.
        test::LogCapture log;
        // Index 1, because J0 is the first node of the scene; it is there for the skins to refer
        // to.
        ColladaAppNode node(library->getVisual_scene_array()[0]->getNode_array()[1], nullptr);
        // The mesh is made from the instance alone, before its source is looked at, so a broken
        // source still leaves a mesh to sample.
        ASSERT_GT(node.getMeshCount(), 0);
        auto* mesh = static_cast<ColladaAppMesh*>(node.getMesh(0));
        mesh->sampleGeometry(-1.0f, MatrixF(true));
        // The whole line, through the warning or the error slot.
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

// A joint that names no node is bound to the mesh's own node, and the warning
// names both the joint and that node.
TEST_F(ColladaNodeMeshTest, AJointWithoutItsNodeFallsBackToTheMeshNode)
{
    // The second joint is called Gone and no node has that sid. Vertex 1 is bound to it by the
    // pair 1 0, so the missing joint is one that is really in use.
    ASSERT_NE(
        mDocument.open(
            "<library_geometries><geometry id=\"g\"><mesh>" + positionsSource("pos", 3) +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" +
            trianglesElement("0 1 2", 1) +
            "</mesh></geometry></library_geometries><library_controllers><controller id=\"c\"><skin source=\"#g\">"
            "<source id=\"jn\"><Name_array id=\"jn-a\" count=\"2\">J0 Gone</Name_array><technique_common>"
            "<accessor source=\"#jn-a\" count=\"2\"><param name=\"JOINT\" type=\"name\"/></accessor>"
            "</technique_common></source><source id=\"w\"><float_array id=\"w-a\" count=\"1\">1</float_array>"
            "<technique_common><accessor source=\"#w-a\" count=\"1\"><param name=\"WEIGHT\" type=\"float\"/>"
            "</accessor></technique_common></source><joints><input semantic=\"JOINT\" source=\"#jn\"/></joints>"
            "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#jn\" offset=\"0\"/>"
            "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>1 1 1</vcount><v>0 0 1 0 0 0</v>"
            "</vertex_weights></skin></controller></library_controllers>" +
            scene("<node id=\"J0\" sid=\"J0\"/><node id=\"n\"><instance_controller url=\"#c\"/></node>")),
        nullptr);
    const domLibrary_visual_scenes* library = mDocument.root()->getLibrary_visual_scenes_array()[0];
    const domNode* meshNode = library->getVisual_scene_array()[0]->getNode_array()[1];
    ColladaAppNode node(meshNode, nullptr);
    ColladaAppMesh* mesh = sampledSkin(node);
    ASSERT_NE(mesh, nullptr);

    test::LogCapture log;
    mesh->loadSkinWeights();
    EXPECT_TRUE(log.contains("Warning: Failed to find bone 'Gone', defaulting to instance_controller parent node 'n'"));
    // The joint that was found must not be reported along with the missing one.
    EXPECT_FALSE(log.contains("Warning: Failed to find bone 'J0', defaulting to instance_controller parent node 'n'"));
    // The missing joint keeps its place in the list. Dropping it would shift the joints after it,
    // and the weights' bone indices would point at the wrong bones.
    ASSERT_EQ(mesh->bones.size(), 2u);
    // The bones are new app nodes, so the elements of the document they stand for are compared and
    // not the app nodes themselves.
    EXPECT_EQ(static_cast<ColladaAppNode*>(mesh->bones[0])->element(),
              library->getVisual_scene_array()[0]->getNode_array()[0]);
    EXPECT_EQ(static_cast<ColladaAppNode*>(mesh->bones[1])->element(), meshNode);
    // Both bones are separate objects, the fallback included, so deleting them does not touch the
    // node on the stack.
    for (AppNode* bone : mesh->bones)
        delete bone;
}
