// The COLLADA writer: document structure walked with TinyXML, triangle order,
// number formats, naming, the failure line, and the file read back by
// pycollada and assimp.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collision/optimizedPolyList.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/util/zip/zipVolume.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "support/testMaterial.h"
#include "ts/collada/colladaUtils.h"

namespace
{
/// An instance of a definition, as the material list holds them.
class ExportMatInstance : public test::TestMatInstance
{
public:
    explicit ExportMatInstance(BaseMaterialDefinition* definition) : TestMatInstance(definition, true, false) {}
};

/// A material that is not a Material.
class OtherDefinition : public BaseMaterialDefinition
{
public:
    // The answers are fixed and hold no data. What counts is that the type is not Material: the
    // writer then has no name or texture to take from it, and the naming test expects "Material2"
    // and no image for it.
    BaseMatInstance* createMatInstance() override { return nullptr; }
    bool isTranslucent() const override { return false; }
    bool isDoubleSided() const override { return false; }
    bool isLightmapped() const override { return false; }
    bool castsShadows() const override { return false; }
    bool castsDynamicShadows() const override { return false; }
};

/// Adds a polygon of kind over the entries' points, each entry its own
/// point at (entry, 0, 0) so that point index = entry number for a fresh list.
void addPolygon(OptimizedPolyList& list, std::int32_t material, std::uint32_t kind, std::uint32_t entries,
                float pointBase = 0.0f)
{
    OptimizedPolyList::IndexedPolygon polygon;
    polygon.material = material;
    polygon.kind = kind;
    // Taken before the loop appends, so the polygon owns the run of vertexCount entries starting
    // here. Reading the size after the loop would point past its own entries.
    polygon.vertexStart = list.mIndexList.size();
    polygon.vertexCount = entries;
    // Every entry has the same normal and coordinates, which the list stores once, so their index
    // is 0 at each corner. A different pointBase keeps the points of two polygons apart; with the
    // same one, equal points could be shared and the expected indices would change.
    for (std::uint32_t e = 0; e < entries; ++e)
        list.mIndexList.push_back(list.insertVertex(Point3F(pointBase + float(e), 0, 0), Point3F(0, 0, 1),
                                                    Point2F(0, 0), Point2F(0, 0)));
    list.mPolyList.push_back(polygon);
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The element's name, its attributes as name=value in order, and its text.
std::string describe(const TiXmlElement* element)
{
    std::string out = element->Value();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        out += std::string(" ") + a->Name() + "=" + a->Value();
    // TinyXML returns text only if the element's first child is a text node, so an element that
    // holds other elements, or nothing, gets no quoted part.
    if (element->GetText())
        out += std::string(" '") + element->GetText() + "'";
    return out;
}

/// Every element under element (itself included) in document order, one
/// describe() line per element, indented by depth; skip drops the subtrees
/// of elements whose names are listed.
void walk(const TiXmlElement* element, std::string& out, int depth,
          const std::vector<std::string>& skip = {})
{
    // The element's own line is added before the skip list is looked at. A listed element
    // therefore still appears, with its attributes and text, and only its children are left out.
    out += std::string(std::size_t(depth) * 2, ' ') + describe(element) + "\n";
    for (const std::string& name : skip)
        if (name == element->Value())
            return;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        walk(child, out, depth + 1, skip);
}

const TiXmlElement* child(const TiXmlElement* element, const char* name)
{
    // Null is passed on, so nested calls can walk down a path and give null at the end if some
    // step is missing.
    return element ? element->FirstChildElement(name) : nullptr;
}

// The document owns its nodes. Pointers from root() and mesh() are good only while this object
// lives and the document is not loaded again.
struct Exported
{
    TiXmlDocument document;
    std::filesystem::path file;
    const TiXmlElement* root() const { return document.RootElement(); }
    const TiXmlElement* mesh() const
    {
        return child(child(child(root(), "library_geometries"), "geometry"), "mesh");
    }
    /// The <p> text of the triangles block for a material attribute.
    std::string triangles(const char* material) const
    {
        // Polygons without a material are written with an empty material attribute, so
        // triangles("") finds their block. The first block that matches is the one returned.
        for (const TiXmlElement* t = child(mesh(), "triangles"); t; t = t->NextSiblingElement("triangles"))
            if (std::string(t->Attribute("material")) == material)
                return child(t, "p")->GetText() ? child(t, "p")->GetText() : "";
        // Differs from the empty string, which means the block exists but its <p> has no text.
        return "<none>";
    }
};

/// Exports to a file of the mounted folder, named by its engine path, and
/// loads what was written.
void exportAndLoad(const OptimizedPolyList& list, const test::MountedFolder& folder, const std::string& name,
                   Exported& out)
{
    // The same name is used in two forms: the native path to make folders and read the result, and
    // the engine path for the exporter, which resolves it through the mounts.
    out.file = folder.native(name);
    std::filesystem::create_directories(out.file.parent_path());
    ColladaUtils::exportToCollada(Quenor::Path(folder.path(name).c_str()), list);
    // A fatal assertion leaves only this helper, and the calling test goes on. A caller that needs
    // a loaded document has to look for itself, as the structure test does with root().
    ASSERT_TRUE(out.document.LoadFile(out.file.string().c_str())) << out.file;
}

/// Nine integers per triangle: point, normal and coordinate per corner; the
/// test lists give point indices only (normal and coordinate are 0).
std::string cornerText(const std::vector<int>& points)
{
    // The points {2, 1, 0} become "2 0 0 1 0 0 0 0 0", the very text of the single triangle in the
    // structure test.
    std::string out;
    for (int p : points)
        out += (out.empty() ? "" : " ") + std::to_string(p) + " 0 0";
    return out;
}
} // namespace

TEST(ColladaExport, OneTriangleDocumentStructure)
{
    const test::MountedFolder folder{"collada_export_structure"};
    Material brick;
    ASSERT_TRUE(brick.assignName("brickMat"));
    brick.mDiffuseMapFilename[0] = "brick_d";
    ExportMatInstance instance(&brick);
    OptimizedPolyList list;
    const std::int32_t material = list.insertMaterial(&instance);
    addPolygon(list, material, 0, 3);

    Exported doc;
    exportAndLoad(list, folder, "tri.dae", doc);
    ASSERT_TRUE(doc.root());

    const TiXmlDeclaration* declaration = doc.document.FirstChild()->ToDeclaration();
    ASSERT_TRUE(declaration);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "utf-8");
    // An empty string here means the declaration carries no standalone value.
    EXPECT_STREQ(declaration->Standalone(), "");

    // The whole tree but the two dates and the big arrays, in order.
    std::string tree;
    // The lines of these two elements still hold their dates, so the expected text below takes
    // them from the loaded document. The test can then run at any time, and the dates are checked
    // separately at the end.
    walk(doc.root(), tree, 0, {"created", "modified"});
    // A float_array counts numbers and its accessor counts items: three points give 9 and 3, the
    // one shared normal 3 and 1. The coordinate (0, 0) is written as "0.0000 1.0000" because the
    // second component is flipped. The ids come from the file name, so tri.dae gives tri-lib,
    // triMesh and tri-Position. Order matters too, since the whole tree is compared as one string.
    const std::string asExpected =
        "COLLADA xmlns=http://www.collada.org/2005/11/COLLADASchema version=1.4.0\n"
        "  asset\n"
        "    contributor\n"
        "      author\n"
        "      authoring_tool 'Quenor 3D ZOZ 3.6.3 Object Exporter'\n"
        "      comments\n"
        "    created '" + std::string(child(child(doc.root(), "asset"), "created")->GetText()) + "'\n"
        "    modified '" + std::string(child(child(doc.root(), "asset"), "modified")->GetText()) + "'\n"
        "    revision\n"
        "    title\n"
        "    subject\n"
        "    keywords\n"
        "    unit meter=1.000000\n"
        "    up_axis 'Z_UP'\n"
        "  library_images\n"
        "    image id=brickMat-Diffuse name=brickMat-Diffuse\n"
        "      init_from 'file://brick_d'\n"
        "  library_materials\n"
        "    material id=brickMat name=brickMat\n"
        "      instance_effect url=#brickMat-fx\n"
        "  library_effects\n"
        "    effect id=brickMat-fx name=brickMat-fx\n"
        "      profile_COMMON\n"
        "        technique sid=standard\n"
        "          phong\n"
        "            diffuse\n"
        "              texture texture=brickMat-Diffuse texcoord=CHANNEL0\n"
        "                extra\n"
        "                  technique profile=MAYA\n"
        "                    wrapU sid=wrapU0 'TRUE'\n"
        "                    wrapV sid=wrapV0 'TRUE'\n"
        "                    blend_mode 'ADD'\n"
        "  library_geometries\n"
        "    geometry id=tri-lib name=triMesh\n"
        "      mesh\n"
        "        source id=tri-Position\n"
        "          float_array id=tri-Position-array count=9 '0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 "
        "2.0000 0.0000 0.0000'\n"
        "          technique_common\n"
        "            accessor source=#tri-Position-array count=3 stride=3\n"
        "              param name=X type=float\n"
        "              param name=Y type=float\n"
        "              param name=Z type=float\n"
        "        source id=tri-Normal\n"
        "          float_array id=tri-Normal-array count=3 '0.0000 0.0000 1.0000'\n"
        "          technique_common\n"
        "            accessor source=#tri-Normal-array count=1 stride=3\n"
        "              param name=X type=float\n"
        "              param name=Y type=float\n"
        "              param name=Z type=float\n"
        "        source id=tri-UV0\n"
        "          float_array id=tri-UV0-array count=2 '0.0000 1.0000'\n"
        "          technique_common\n"
        "            accessor source=#tri-UV0-array count=1 stride=2\n"
        "              param name=S type=float\n"
        "              param name=T type=float\n"
        "        vertices id=tri-Vertex\n"
        "          input semantic=POSITION source=#tri-Position\n"
        "        triangles material=brickMat count=1\n"
        "          input semantic=VERTEX offset=0 source=#tri-Vertex\n"
        "          input semantic=NORMAL offset=1 source=#tri-Normal\n"
        "          input semantic=TEXCOORD offset=2 set=0 source=#tri-UV0\n"
        "          p '2 0 0 1 0 0 0 0 0'\n"
        "  library_visual_scenes\n"
        "    visual_scene id=RootNode name=RootNode\n"
        "      node id=tri name=tri\n"
        "        instance_geometry url=#tri-lib\n"
        "          bind_material\n"
        "            technique_common\n"
        "              instance_material symbol=brickMat target=#brickMat\n"
        "  scene\n"
        "    instance_visual_scene url=#RootNode\n";
    EXPECT_EQ(tree, asExpected);
    // The local date and time, without tabs.
    const std::string created = child(child(doc.root(), "asset"), "created")->GetText();
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(created.find('\t'), std::string::npos);
}

TEST(ColladaExport, PolygonKindsBecomeReversedFans)
{
    struct Case
    {
        // Kind 1 stores its entries as a strip, whose outline goes up the odd entries and back
        // down the even ones. Six entries are visited as 0 1 3 5 4 2. The fan from entry 0 is then
        // (0 1 3), (0 3 5), (0 5 4), (0 4 2), and writing each backwards gives 3 1 0, 5 3 0, 4 5
        // 0, 2 4 0. Kinds 0 and 2 are already in outline order, so five entries of kind 2 give 2 1
        // 0, 3 2 0, 4 3 0.
        std::uint32_t kind;
        std::uint32_t entries;
        std::vector<int> corners;
    } cases[] = {
        {1, 6, {3, 1, 0, 5, 3, 0, 4, 5, 0, 2, 4, 0}},
        {1, 5, {3, 1, 0, 4, 3, 0, 2, 4, 0}}, // visiting order 0 1 3 4 2
        {0, 3, {2, 1, 0}},
        {2, 3, {2, 1, 0}},
        {2, 5, {2, 1, 0, 3, 2, 0, 4, 3, 0}},
    };
    const test::MountedFolder folder{"collada_export_kinds"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " entries " << c.entries);
        // A new list for each case makes point numbers start at 0 again, which the expected
        // corners depend on.
        OptimizedPolyList list;
        addPolygon(list, -1, c.kind, c.entries);
        // It shares the material of the polygon under test, so if it gave a triangle, both the
        // corner text and the count of that block would change.
        addPolygon(list, -1, 0, 2, 100.0f); // too short: nothing
        Exported doc;
        // Each case writes the same file name, so from the second one on the export has to replace
        // a file that already exists.
        exportAndLoad(list, folder, "kinds.dae", doc);
        EXPECT_EQ(doc.triangles(""), cornerText(c.corners));
        // A fan over n corners has n - 2 triangles, for example 4 for six entries.
        EXPECT_EQ(std::atoi(child(doc.mesh(), "triangles")->Attribute("count")), int(c.entries - 2));
    }
}

TEST(ColladaExport, NumbersAreFourDecimalsAndTexturesFlipped)
{
    OptimizedPolyList list;
    // Data is put in without any polygon, as the sources are written from the list's arrays and
    // not from what polygons use. The second component, 0.8, comes out as 1 - 0.8 = 0.2.
    list.insertUV0(Point2F(0.25f, 0.8f));
    list.insertPoint(Point3F(-0.00001f, 1234.56789f, -2.5f));
    const test::MountedFolder folder{"collada_export_numbers"};
    Exported doc;
    exportAndLoad(list, folder, "n.dae", doc);
    // The sources follow one another as position, normal, coordinate, so two steps from the first
    // reach the coordinates.
    const TiXmlElement* uv =
        child(doc.mesh(), "source")->NextSiblingElement("source")->NextSiblingElement("source");
    EXPECT_STREQ(child(uv, "float_array")->GetText(), "0.2500 0.2000");
    char expected[128];
    // printf sets the expected text. The first value is too small for four decimals, but it keeps
    // its sign and reads "-0.0000".
    std::snprintf(expected, sizeof(expected), "%.4f %.4f %.4f", double(-0.00001f), double(1234.56789f), -2.5);
    EXPECT_STREQ(child(child(doc.mesh(), "source"), "float_array")->GetText(), expected);
}

TEST(ColladaExport, NumberTextMatchesPrintfOnSeededValues)
{
    // The fast writer against printf on values that end exactly on a half
    // and on random ones of many sizes.
    OptimizedPolyList list;
    // 0.00005f and 0.00015f lie right beside a rounding tie at the fourth decimal, and a float
    // cannot hold either exactly, so the result hangs on the stored value and not on the decimal
    // one. The negative zero must keep its sign. 1e20f and -3e30f are beyond any 64-bit integer,
    // so a writer that scales into one needs another way for them.
    std::vector<float> values = {0.00005f, 0.00015f, 0.5f, -0.00005f, 1e-8f, -0.0f, 123456.7f, 1e20f, -3e30f};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i)
    {
        // Unsigned arithmetic wraps by definition and the seed is fixed, so each run tests the
        // same values and a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 give a value from 0 up to but not including 1. A float has
        // 24 bits of precision, so nothing is lost here.
        const float unit = float(seed >> 8) / float(1u << 24);
        // The remainder runs from 0 to 12, which makes the scale anything from 10^-6 to 10^6.
        const float scale = std::pow(10.0f, float(int(seed % 13u)) - 6.0f);
        values.push_back((seed & 1u ? -1.0f : 1.0f) * unit * scale);
    }
    // The loop below reads three values at a time and would run past the end if one or two were
    // left over. Nine fixed and 3000 random values make 3009, or 1003 points, so nothing is added
    // unless those numbers change.
    while (values.size() % 3)
        values.push_back(0.125f);
    std::string expected;
    for (std::size_t i = 0; i < values.size(); i += 3)
    {
        // The points go straight into the array, so each stays in its place even if two are equal,
        // and the written text can be compared from start to end.
        list.mPoints.push_back(Point3F(values[i], values[i + 1], values[i + 2]));
        char buffer[256];
        // The longest number, -3e30, takes 37 characters: a sign, 31 digits, the point and four
        // decimals. Three of that size with their spaces fit the buffer.
        std::snprintf(buffer, sizeof(buffer), "%s%.4f %.4f %.4f", i ? " " : "", double(values[i]),
                      double(values[i + 1]), double(values[i + 2]));
        expected += buffer;
    }
    const test::MountedFolder folder{"collada_export_printf"};
    Exported doc;
    exportAndLoad(list, folder, "p.dae", doc);
    EXPECT_EQ(std::string(child(child(doc.mesh(), "source"), "float_array")->GetText()), expected);
}

TEST(ColladaExport, NamesMaterialsAndOrdersBlocks)
{
    const test::MountedFolder folder{"collada_export_names"};
    Material first;
    Material second;
    Material unnamed;
    ASSERT_TRUE(first.assignName("stone"));
    OtherDefinition other;
    ExportMatInstance a(&first), b(&second), c(&other), d(&unnamed);
    // Two Materials with the same name: the later one gets "-1".
    second.setAutoGenerated(true);
    // With no name assigned, this generated material is named after its texture file, without
    // folder or extension. That gives "stone", the same as the first material.
    second.mDiffuseMapFilename[0] = "art/tex/stone.png";
    // Neither a name nor a texture is set here, and the expected bindings show this one as
    // "warningMat".
    unnamed.setAutoGenerated(true);

    OptimizedPolyList list;
    // The order of insertion sets the order of blocks, images and bindings. It also gives the
    // third entry its name, "Material2", from its index counted from 0.
    const std::int32_t ma = list.insertMaterial(&a);
    const std::int32_t mb = list.insertMaterial(&b);
    const std::int32_t mc = list.insertMaterial(&c);
    list.insertMaterial(&d); // bound, with no polygons
    // The polygons come in another order than the materials, so the expected blocks show that the
    // material list decides. The four-cornered one without a material accounts for ":2".
    addPolygon(list, mb, 0, 3);
    addPolygon(list, -1, 0, 4, 10.0f);
    addPolygon(list, ma, 0, 3, 20.0f);
    addPolygon(list, mc, 0, 3, 30.0f);

    Exported doc;
    exportAndLoad(list, folder, "art/box.dae", doc);

    // Blocks: unmaterialled first, then list order; an unused material none.
    std::vector<std::string> blocks;
    for (const TiXmlElement* t = child(doc.mesh(), "triangles"); t; t = t->NextSiblingElement("triangles"))
        blocks.push_back(std::string(t->Attribute("material")) + ":" + t->Attribute("count"));
    EXPECT_EQ(blocks, (std::vector<std::string>{":2", "stone:1", "stone-1:1", "Material2:1"}));

    std::vector<std::string> images, bindings;
    for (const TiXmlElement* i = child(child(doc.root(), "library_images"), "image"); i;
         i = i->NextSiblingElement())
        images.push_back(describe(i) + " " + child(i, "init_from")->GetText());
    // A material with no texture set gets "warningMat" as its image. A texture that is not found
    // keeps its file name and extension but loses its folder, so art/tex/stone.png becomes
    // stone.png. The definition that is not a Material has no entry at all.
    EXPECT_EQ(images, (std::vector<std::string>{"image id=stone-Diffuse name=stone-Diffuse file://warningMat",
                                                "image id=stone-1-Diffuse name=stone-1-Diffuse file://stone.png",
                                                "image id=warningMat-Diffuse name=warningMat-Diffuse "
                                                "file://warningMat"}));
    const TiXmlElement* technique = child(child(child(child(child(child(doc.root(), "library_visual_scenes"),
                                                                     "visual_scene"),
                                                               "node"),
                                                         "instance_geometry"),
                                                   "bind_material"),
                                             "technique_common");
    for (const TiXmlElement* m = child(technique, "instance_material"); m; m = m->NextSiblingElement())
        bindings.push_back(m->Attribute("symbol"));
    // Bindings cover the whole material list, unlike the blocks, so the last one is here although
    // no polygon uses it.
    EXPECT_EQ(bindings, (std::vector<std::string>{"stone", "stone-1", "Material2", "warningMat"}));

    const TiXmlElement* geometry = child(child(doc.root(), "library_geometries"), "geometry");
    // Only the last part of art/box.dae, without its extension, goes into the ids and names.
    EXPECT_STREQ(geometry->Attribute("id"), "box-lib");
    EXPECT_STREQ(geometry->Attribute("name"), "boxMesh");
    EXPECT_STREQ(child(child(child(doc.root(), "library_visual_scenes"), "visual_scene"), "node")->Attribute("id"),
                 "box");
}

TEST(ColladaExport, FoundTexturesAreRelativeToTheDocument)
{
    const test::MountedFolder folder{"collada_export_texture"};
    // The image lies one folder above the document's: the search climbs.
    test::NativeDrive drive;
    // The file has to exist for the search to find it, but its bytes are not a real image and need
    // not be.
    test::writeFile(folder.native("art/grass.png"), "not read");
    Material grass;
    ASSERT_TRUE(grass.assignName("grass"));
    // The name has neither folder nor extension, so the search must find both. It starts from
    // art/shapes, where the document goes, and finds the image in art, hence "../grass.png".
    grass.mDiffuseMapFilename[0] = "grass";
    ExportMatInstance instance(&grass);
    OptimizedPolyList list;
    addPolygon(list, list.insertMaterial(&instance), 0, 3);
    Exported doc;
    exportAndLoad(list, folder, "art/shapes/field.dae", doc);
    EXPECT_STREQ(child(child(child(doc.root(), "library_images"), "image"), "init_from")->GetText(),
                 "file://../grass.png");
}

TEST(ColladaExport, EmptyListGivesEmptySources)
{
    const test::MountedFolder folder{"collada_export_empty"};
    OptimizedPolyList list;
    Exported doc;
    exportAndLoad(list, folder, "empty.dae", doc);
    for (const TiXmlElement* s = child(doc.mesh(), "source"); s; s = s->NextSiblingElement("source"))
    {
        // A source without data is still written whole: its float_array and its accessor are there
        // and both say 0.
        EXPECT_STREQ(child(s, "float_array")->Attribute("count"), "0");
        EXPECT_STREQ(child(child(s, "technique_common"), "accessor")->Attribute("count"), "0");
    }
    // With no polygons there is no triangles element, not even one with a count of 0.
    EXPECT_EQ(child(doc.mesh(), "triangles"), nullptr);
    const TiXmlElement* node = child(child(child(doc.root(), "library_visual_scenes"), "visual_scene"), "node");
    EXPECT_EQ(child(child(child(child(node, "instance_geometry"), "bind_material"), "technique_common"),
                    "instance_material"),
              nullptr);
}

TEST(ColladaExport, TargetsLongAndUnwritable)
{
    const test::MountedFolder folder{"collada_export_targets"};
    OptimizedPolyList list;
    addPolygon(list, -1, 0, 3);

    // A path of about 300 characters is written where it names, whole.
    std::string deep;
    // Each pass adds 27 characters, so the loop stops after eleven passes at 297, and the file
    // name brings the target to 305. Every folder name is just 26 long, so it is the whole path
    // that is put to the test and not the limit on a single name.
    while (deep.size() < 290)
        deep += "abcdefghijklmnopqrstuvwxyz/";
    const std::string longTarget = deep + "long.dae";
    Exported doc;
    exportAndLoad(list, folder, longTarget, doc);
    EXPECT_EQ(doc.triangles(""), cornerText({2, 1, 0}));

    // A folder in the way: the error line, and the old file stays as it was.
    folder.write("keep.dae", "old");
    // A folder already has the target's name, so no file can be put in its place and the export
    // has to fail at the disk, although the path itself is acceptable.
    std::filesystem::create_directories(folder.native("blocked.dae"));
    test::LogCapture log;
    ColladaUtils::exportToCollada(Quenor::Path(folder.path("blocked.dae").c_str()), list);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ColladaUtils::exportToCollada(): Unable to export to " +
                                                         folder.path("blocked.dae")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("blocked.dae")));
    EXPECT_EQ(folder.read("keep.dae"), "old");
    // A failed export must not leave a partly written file with this extension beside the target.
    for (const auto& entry : std::filesystem::directory_iterator(folder.native("")))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
}

TEST(ColladaExport, TargetsOutsideTheMountsOrInReadOnlyOnesAreRefusedAndWriteNothing)
{
    test::NativeDrive drive;
    const test::MountedFolder folder{"collada_export_refused"};
    // A read-only mount: an archive holding one file.
    const std::string zip =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('readme.txt', 'packed')\n";
    folder.write("zip.py", zip);
    // Python builds the archive, so the packed mount is a real zip file. The test stops if that
    // fails, because the read-only case would have nothing to work on.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + folder.native("zip.py").string() + "' '" +
                           folder.native("pack.zip").string() + "'")
                              .c_str()),
              0);
    Quenor::FS::FileSystemRef packed(new Quenor::ZipFileSystem(String(folder.path("pack.zip").c_str())));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("collada_export_packed"), packed));

    OptimizedPolyList list;
    addPolygon(list, -1, 0, 3);
    const std::filesystem::path outside = folder.native("").parent_path();
    struct Case
    {
        std::string target;
        const char* why;
    };
    // Each row fails for a different reason or reaches the same reason by another route.
    // "art/../../victim.dae" goes down one folder and up two, so it ends above its start, and the
    // third row does its climbing behind a mount name.
    const Case cases[] = {
        {"../victim.dae", "it climbs out of its folder with \"..\""},
        {"art/../../victim.dae", "it climbs out of its folder with \"..\""},
        {folder.path("../victim.dae"), "it climbs out of its folder with \"..\""},
        {"c:" + (outside / "victim.dae").string(), "it is an absolute path"},
        {(outside / "victim.dae").string(), "it is an absolute path"},
        {"collada_export_packed:/victim.dae", "its folder is read-only"},
        {"nowhere:/victim.dae", "no mounted folder of the game holds it"},
        {"art/", "it names no file"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        // The call returns nothing, so a refusal shows only in the log and in the absence of the
        // file.
        ColladaUtils::exportToCollada(Quenor::Path(c.target.c_str()), list);
        // The message carries the path as Path prints it, which may differ from the text given, so
        // the expected line is built through Path as well.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "ColladaUtils::exportToCollada(): Unable to export to " +
                                     std::string(Quenor::Path(c.target.c_str()).getFullPath().c_str()) +
                                     ": " + c.why))
            << c.target;
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "victim.dae"));
    EXPECT_FALSE(std::filesystem::exists(folder.native("victim.dae")));
    // The current folder on the native drive is no mount of the game's.
    {
        // The current folder is shared by the whole process. It is put back right after the export
        // and before any check, so that later relative names resolve as before; the export to
        // exports/kept.dae below needs that.
        const Quenor::Path cwd = Quenor::FS::getMountSystem().getCwd();
        // The folder behind this native path exists and can be written. The refusal therefore
        // comes from the way the name resolves, not from the disk.
        Quenor::FS::getMountSystem().setCwd(Quenor::Path(("c:" + folder.native("").string()).c_str()));
        test::LogCapture log;
        ColladaUtils::exportToCollada(Quenor::Path("victim.dae"), list);
        Quenor::FS::getMountSystem().setCwd(cwd);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "ColladaUtils::exportToCollada(): Unable to export to "
                                 "victim.dae: no mounted folder of the game holds it"));
        EXPECT_FALSE(std::filesystem::exists(folder.native("victim.dae")));
    }
    // A relative name lands in the current folder's mount.
    ColladaUtils::exportToCollada(Quenor::Path("exports/kept.dae"), list);
    EXPECT_TRUE(std::filesystem::exists(folder.native("exports/kept.dae")));
    // The mount system outlives this test, so the archive has to be taken out again. After the
    // mount the test uses only EXPECT checks, which do not leave early, so this line is reached
    // even when one fails.
    Quenor::FS::getMountSystem().unmountFileSystem(packed);
}

// Links inside the game's folder: one that leads out of it, to a file or a
// folder, or that names nothing yet, carries no export out (the file
// outside stays as it was, nothing is made there, and a line says why);
// reads through it are refused the same way. Links that stay inside work.
TEST(ColladaExport, ALinkLeadingOutOfTheFolderCarriesNoWriteOut)
{
    namespace fs = std::filesystem;
    const test::MountedFolder folder{"collada_export_links"};
    const fs::path outside = test::freshFolder("collada_export_links_outside");
    test::writeFile(outside / "victim.dae", "theirs");
    test::writeFile(outside / "secret.txt", "secret");
    // The folders have to exist before links can be made inside them.
    fs::create_directories(folder.native("art/rev"));
    // The links cover different ways out: to a file that exists, to a name that does not exist yet
    // and would be created by opening it for writing, and to a whole folder. The other two, inner
    // and alias.dae, stay inside and must go on working.
    fs::create_symlink(outside / "victim.dae", folder.native("art/rev/link.dae"));
    fs::create_symlink(outside / "made.dae", folder.native("art/rev/dangling.dae"));
    fs::create_symlink(outside, folder.native("art/linked"));
    fs::create_symlink(folder.native("art/rev"), folder.native("art/inner"));
    folder.write("art/rev/real.dae", "old");
    // A relative link target is resolved from the link's own folder, so this one leads to
    // art/rev/real.dae.
    fs::create_symlink("real.dae", folder.native("art/rev/alias.dae"));

    OptimizedPolyList list;
    addPolygon(list, -1, 0, 3);
    const struct
    {
        const char* target;
        // The path the log line must begin with, which is the link itself and not always the
        // target. For art/linked/deeper/new.dae it is art/linked, the point where the path leaves
        // the folder.
        std::string through;
    } refused[] = {
        {"art/rev/link.dae", folder.native("art/rev/link.dae").string()},
        {"art/rev/dangling.dae", folder.native("art/rev/dangling.dae").string()},
        {"art/linked/new.dae", folder.native("art/linked").string()},
        {"art/linked/deeper/new.dae", folder.native("art/linked").string()},
    };
    // The volume's message names its root with links resolved, so the expected text needs the
    // canonical path, which differs if the temporary folder is itself reached through a link.
    const std::string root = fs::canonical(folder.native("")).string();
    for (const auto& row : refused)
    {
        SCOPED_TRACE(row.target);
        test::LogCapture log;
        ColladaUtils::exportToCollada(Quenor::Path(folder.path(row.target).c_str()), list);
        // Told by the volume, or by the writer with the volume's reason.
        bool told = false;
        // Either of two wordings will do, depending on which layer turns the write down first.
        // rfind with position 0 tests whether the line begins with the text, so the path must
        // stand at the start and not just somewhere in the line.
        for (const test::LoggedLine& line : log.lines())
            told = told ||
                   (line.level == ConsoleLogEntry::Error &&
                    ((line.text.rfind("'" + row.through, 0) == 0 &&
                      line.text.find("is refused: a link leads it out of '" + root + "'") != std::string::npos) ||
                     (line.text.rfind("SafeFileWrite - could not write '" + row.through, 0) == 0 &&
                      line.text.find("(a link leads it out of its folder); it is left as it was") !=
                          std::string::npos)));
        EXPECT_TRUE(told);
        // The exporter adds its own error line as well, whichever layer gave the reason.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ColladaUtils::exportToCollada(): Unable to export to " +
                                                             folder.path(row.target)));
    }
    EXPECT_EQ(readFile(outside / "victim.dae"), "theirs");
    std::vector<std::string> outsideNow;
    for (const auto& entry : fs::directory_iterator(outside))
        outsideNow.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before they are compared. The
    // exact list shows that made.dae, new.dae and the folder deeper were not created.
    std::sort(outsideNow.begin(), outsideNow.end());
    EXPECT_EQ(outsideNow, (std::vector<std::string>{"secret.txt", "victim.dae"})) << "nothing made outside";
    // Writing a new file and renaming it over the target would replace the link with a plain file
    // and leave the victim whole, so the link itself is checked too.
    EXPECT_TRUE(fs::is_symlink(folder.native("art/rev/link.dae")));
    // This iterator does not follow links to folders unless told to, so it stays inside the
    // mounted folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder.native("")))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();

    // Reads through a link out are refused; through links inside they work.
    {
        test::LogCapture log;
        // A refused open gives a null reference. The file behind the link exists, so its absence
        // cannot be the cause.
        EXPECT_TRUE(Quenor::FS::openFile(Quenor::Path(folder.path("art/linked/secret.txt").c_str()),
                                         Quenor::FS::AccessMode::Read)
                        .isNull());
        EXPECT_FALSE(Quenor::FS::isFile(Quenor::Path(folder.path("art/rev/link.dae").c_str())));
    }
    Exported inner;
    exportAndLoad(list, folder, "art/inner/kept.dae", inner);
    // Written as art/inner/kept.dae, the file turns up under art/rev, where the inner link leads.
    EXPECT_TRUE(fs::is_regular_file(folder.native("art/rev/kept.dae")));
    ColladaUtils::exportToCollada(Quenor::Path(folder.path("art/rev/alias.dae").c_str()), list);
    // The link has to remain a link while the file it names gets the new contents.
    EXPECT_TRUE(fs::is_symlink(folder.native("art/rev/alias.dae")));
    EXPECT_NE(folder.read("art/rev/real.dae"), "old") << "a link inside is written through";
    // This folder lies outside the mounted one and is held as a plain path, so it is removed by
    // hand.
    fs::remove_all(outside);
}

namespace
{
// What pycollada reads of a document: nodes, geometries, triangles.
const char kPycolladaRead[] = R"PY(
import sys, collada
d = collada.Collada(sys.argv[1])
nodes = 0
def count(n):
    global nodes
    nodes += 1
    for c in getattr(n, "children", []):
        if isinstance(c, collada.scene.Node):
            count(c)
for n in d.scene.nodes:
    count(n)
tris = sum(len(p) for g in d.geometries for p in g.primitives)
print(nodes, len(d.geometries), tris)
)PY";
} // namespace

TEST(ColladaExport, OtherToolsReadTheSameTriangles)
{
    const test::MountedFolder mounted{"collada_export_tools"};
    // The outside tools know nothing of mounts, so they are given native paths.
    const std::filesystem::path folder = mounted.native("");
    Material paint;
    ASSERT_TRUE(paint.assignName("paint"));
    ExportMatInstance instance(&paint);
    OptimizedPolyList list;
    const std::int32_t material = list.insertMaterial(&instance);
    // The three polygons cover each kind and both with and without a material. Their fans give 6 -
    // 2, 5 - 2 and 3 - 2 triangles, which is the sum of 8 below.
    addPolygon(list, material, 1, 6);
    addPolygon(list, -1, 0, 5, 10.0f);
    addPolygon(list, material, 2, 3, 20.0f);
    ColladaUtils::exportToCollada(Quenor::Path(mounted.path("out.dae").c_str()), list);
    const std::uint32_t triangles = 4 + 3 + 1;

    test::writeFile(folder / "read.py", kPycolladaRead);
    const std::string report = (folder / "report.txt").string();
    // Error output goes into the report too, so if the script fails its traceback appears in the
    // message.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (folder / "read.py").string() + "' '" +
                           (folder / "out.dae").string() + "' > '" + report + "' 2>&1")
                              .c_str()),
              0)
        << readFile(report);
    // If the report does not hold three numbers, the extraction stops and the rest stay 0, so the
    // checks below fail.
    std::istringstream counts(readFile(report));
    std::uint32_t nodes = 0, geometries = 0, pyTriangles = 0;
    counts >> nodes >> geometries >> pyTriangles;
    EXPECT_EQ(nodes, 1u);
    EXPECT_EQ(geometries, 1u);
    EXPECT_EQ(pyTriangles, triangles);

    const std::string info = (folder / "info.txt").string();
    ASSERT_EQ(std::system(("assimp info '" + (folder / "out.dae").string() + "' > '" + info + "' 2>&1").c_str()), 0)
        << readFile(info);
    const std::string text = readFile(info);
    const std::size_t at = text.find("Faces:");
    // The offset below is added to this position, so the label must be found first.
    ASSERT_NE(at, std::string::npos) << text;
    // The 6 skips the label "Faces:", and atoi passes over the spaces before the number. The
    // writer puts out triangles alone, so the face count must equal the triangle count.
    EXPECT_EQ(std::atoi(text.c_str() + at + 6), int(triangles)) << text;
}
