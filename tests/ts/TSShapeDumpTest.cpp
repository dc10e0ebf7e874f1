// The shape hierarchy report: node lines with their objects, the headings
// and what each flag shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A shape of one sub-shape whose root node "root" carries objects a and b
/// with meshes in slots 0 and 1 and details of sizes 64 and 32.
std::unique_ptr<TSShape> makeDumpShape()
{
    auto shape = std::make_unique<TSShape>();
    shape->names = {"root", "a", "b", "d64", "d32"};
    shape->nodes = {{0, -1}};
    // The initialisers give name index, mesh count, first mesh slot and node, so {2, 2, 2, 0} is
    // object b with slots 2 and 3. The meshes pushed below have to cover both ranges.
    shape->objects = {{1, 2, 0, 0}, {2, 2, 2, 0}};
    for (int i = 0; i < 4; ++i)
        shape->meshes.push_back(new TSMesh);
    shape->subShapeFirstNode = {0};
    shape->subShapeNumNodes = {1};
    shape->subShapeFirstObject = {0};
    shape->subShapeNumObjects = {2};
    TSShape::Detail detail;
    detail.nameIndex = 3;
    detail.size = 64.0f;
    shape->details.push_back(detail);
    // push_back has copied the first detail, so the variable is reused, and fields that are not
    // set again carry over to the second.
    detail.nameIndex = 4;
    detail.objectDetailNum = 1;
    // The fraction shows that the report cuts sizes instead of rounding them: 32.7 is expected as
    // 32.
    detail.size = 32.7f;
    shape->details.push_back(detail);
    return shape;
}

/// The per-node and per-object arrays an instance reads, filled to size.
void completeArrays(TSShape& shape)
{
    // assign replaces the old content, so the same shape can be completed again after a test has
    // changed it.
    shape.defaultRotations.assign(shape.nodes.size(), Quat16());
    shape.defaultTranslations.assign(shape.nodes.size(), Point3F(0, 0, 0));
    shape.objectStates.assign(shape.objects.size(), TSShape::ObjectState());
}

std::string dump(TSShape& shape)
{
    // The arrays are filled here and not in makeDumpShape because tests add nodes afterwards, and
    // the arrays are sized by the node and object counts of this moment.
    completeArrays(shape);
    TSShapeInstance instance(&shape, false);
    MemStream stream(1024);
    instance.dumpHierarchy(stream);
    // The text length comes from the stream, not from a terminator. A null buffer becomes an empty
    // string before it can reach the std::string constructor.
    const auto* bytes = reinterpret_cast<const char*>(stream.getBuffer());
    return bytes ? std::string(bytes, stream.getStreamSize()) : std::string();
}

// Prints a node and its subtree without the headings of the whole report. sizes[i] is the size
// shown for an object's mesh slot i.
std::string dumpNode(TSShape& shape, std::int32_t level, std::int32_t node,
                     const std::vector<std::int32_t>& sizes)
{
    completeArrays(shape);
    TSShapeInstance instance(&shape, false);
    MemStream stream(1024);
    instance.dumpHierarchyNode(stream, level, node, sizes);
    const auto* bytes = reinterpret_cast<const char*>(stream.getBuffer());
    return bytes ? std::string(bytes, stream.getStreamSize()) : std::string();
}
} // namespace

TEST(TSShapeDump, ANodeLineCarriesItsObjectsWithAlignedArrows)
{
    std::unique_ptr<TSShape> shape = makeDumpShape();
    // Each level indents by three spaces, so level 3 gives 9. The line of b has no node name and
    // adds the four characters of "root" instead, 13 in all, which puts its arrow under the first
    // one.
    EXPECT_EQ(dumpNode(*shape, 3, 0, {64, 32}),
              std::string(9, ' ') + "root --> Object a with following details:  64 32\r\n" +
                  std::string(13, ' ') + " --> Object b with following details:  64 32\r\n");
    // A slot without a mesh prints no size.
    shape->objects[0].numMeshes = 3;
    // Object a now covers mesh, null, mesh, so 64 and 8 are printed and 32 is left out. The
    // insertion moves the meshes of b up by one, hence its new start at slot 3.
    shape->meshes.insert(shape->meshes.begin() + 1, nullptr);
    shape->objects[1].startMeshIndex = 3;
    EXPECT_EQ(dumpNode(*shape, 0, 0, {64, 32, 8}).substr(0, 49),
              "root --> Object a with following details:  64 8\r\n");
    // Index -1 stands for no node and prints nothing.
    EXPECT_EQ(dumpNode(*shape, 0, -1, {64}), "");
}

TEST(TSShapeDump, TheWholeReport)
{
    std::unique_ptr<TSShape> shape = makeDumpShape();
    shape->names.push_back("lonely");
    shape->names.push_back("Run");
    // Name 5 under parent 0: a child without objects gets a bare line, one level deeper than root,
    // at 12 spaces instead of 9.
    shape->nodes.push_back({5, 0});
    shape->subShapeNumNodes = {2};
    TSShape::Sequence run;
    run.nameIndex = 6;
    run.flags = TSShape::Cyclic | TSShape::Blend;
    // The name index keeps its default here, which the report shows as (none).
    TSShape::Sequence unnamed;
    unnamed.flags = TSShape::Blend;
    shape->sequences = {run, unnamed};
    shape->materialList = std::make_unique<TSMaterialList>();
    shape->materialList->push_back("plain", 0);
    // With both blend flags set, the additive wording wins. One wrap flag in either direction is
    // enough to drop "not tiled".
    shape->materialList->push_back("glow", TSMaterialList::S_Wrap | TSMaterialList::Translucent |
                                               TSMaterialList::Additive | TSMaterialList::Subtractive);
    shape->materialList->push_back("smoke", TSMaterialList::T_Wrap | TSMaterialList::Translucent |
                                                TSMaterialList::Subtractive);
    shape->materialList->push_back("glass", TSMaterialList::T_Wrap | TSMaterialList::Translucent);
    TSShape::Detail billboard;
    billboard.nameIndex = 3;
    // A negative sub-shape number makes the line an AutoBillboard one, without subtree or object
    // detail. Name 3 is shared with the first detail, so d64 appears twice.
    billboard.subShapeNum = -1;
    billboard.size = 8.0f;
    shape->details.push_back(billboard);

    const std::string expected = "\r\nShape Hierarchy:\r\n"
                                 "\r\n   Details:\r\n"
                                 "      d64, Subtree 0, objectDetail 0, size 64\r\n"
                                 "      d32, Subtree 0, objectDetail 1, size 32\r\n"
                                 "      d64, AutoBillboard, size 8\r\n"
                                 "\r\n   Subtrees:\r\n"
                                 "      Subtree 0\r\n"
                                 "         root --> Object a with following details:  64 32\r\n"
                                 "              --> Object b with following details:  64 32\r\n"
                                 "            lonely\r\n"
                                 "\r\n   Sequences:\r\n"
                                 "        0: Run (cyclic) (blend)\r\n"
                                 "        1: (none) (blend)\r\n"
                                 "\r\n   Material list:\r\n"
                                 "   material #0: 'plain' not tiled.\r\n"
                                 "   material #1: 'glow'.  Additive-translucent.\r\n"
                                 "   material #2: 'smoke'.  Subtractive-translucent.\r\n"
                                 "   material #3: 'glass'.  Translucent.\r\n";
    EXPECT_EQ(dump(*shape), expected);

    // A skin gets its heading, its details' sizes and one more blank line.
    shape->objects[1].nodeIndex = -1;
    // Without a node, b is listed as a skin. Only this section is searched for, since the full
    // text was compared above.
    const std::string withSkin = dump(*shape);
    EXPECT_NE(withSkin.find(
                  "\r\n   Skins:\r\n      Skin b with following details:  64 32\r\n\r\n\r\n   Sequences:"),
              std::string::npos);
}

TEST(TSShapeDump, DeepTreesStopIndentingAt160Levels)
{
    auto shape = std::make_unique<TSShape>();
    for (std::int32_t i = 0; i < 170; ++i)
    {
        // Node i has name i and parent i - 1, which makes one chain whose root has parent -1.
        // Printing starts at level 3, so n156 stands at level 159.
        shape->names.push_back(String::format("n%d", i));
        shape->nodes.push_back({i, i - 1});
    }
    shape->subShapeFirstNode = {0};
    shape->subShapeNumNodes = {170};
    const std::string text = dumpNode(*shape, 3, 0, {});
    EXPECT_NE(text.find(std::string(3 * 159, ' ') + "n156\r\n"), std::string::npos);
    // The leading line break ties the spaces to the start of the line. Levels 160 (n157) to 172
    // (n169) all get 160 * 3 = 480 spaces.
    EXPECT_NE(text.find("\r\n" + std::string(480, ' ') + "n157\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(480, ' ') + "n169\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(481, ' ')), std::string::npos);
}
