// A document of two meshes under a node tree, with normals, two texture
// coordinate sets and two materials, large enough to be split into
// 16-bit index blocks, imported and compared against the record of its
// shape kept in tests/data: nodes, objects, materials, and each mesh's
// vertices, normals, texture coordinates, colours, primitives and indices.
// The import may change how it works; the shape it makes stays the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaUtils.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
// Six significant digits go into the document, so 1/120 is written as 0.00833333. The importer
// sees this rounded text and not the double, and any change of format or precision here changes
// the digests that the kept record is compared with.
std::string number(double value)
{
    // The longest %.6g output, a signed value with a three-digit exponent such as -1.23457e-308,
    // takes 13 characters, so 32 bytes leave ample room.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

/// "sheet": a grid of columns x rows quads whose corners share their
/// positions and texture coordinates, in one <triangles> of the material
/// "red", each triangle with a normal of its own (so most corners stay
/// apart and the sheet needs several 16-bit blocks). "post": a polylist of
/// quads and triangles of the material "blue" with smooth normals. The
/// node "body" holds the sheet, its child "arm" (moved and turned) the post.
std::string recordDocument(int columns, int rows)
{
    std::string positions, uvs, uvs2, normals, corners;
    // A row of quads has one more corner than it has quads: 120 columns give 121 points a row.
    // This is also the step from a point to the one above it.
    const int width = columns + 1;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            // The height cycles through five values from 0 to 0.4, so the sheet is not flat: at x
            // = 1, y = 0 it is 7 % 5 = 2, which gives 0.2. The spacing of 0.5 by 0.25 keeps x and
            // y from being mixed up unnoticed.
            positions += number(x * 0.5) + " " + number(y * 0.25) + " " + number(((x * 7 + y * 3) % 5) * 0.1) + " ";
            uvs += number(double(x) / columns) + " " + number(double(y) / rows) + " ";
            // The second set repeats after eight columns and four rows while the first runs once
            // over the whole sheet, so a swap of the two sets changes the record.
            uvs2 += number(double(x % 8) / 8.0) + " " + number(double(y % 4) / 4.0) + " ";
        }
    int triangle = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // With 120 columns the first quad has a = 0, b = 1, c = 121 and d = 122. Its triangles
            // 0 1 122 and 0 122 121 share the diagonal from a to d and wind the same way.
            const int a = y * width + x, b = a + 1, c = a + width, d = c + 1;
            const int faces[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& face : faces)
            {
                // One normal is written for each triangle, in step with the triangle counter.
                // Triangle 1 gets 0.13 0.05 1. The vectors are not of unit length, so the record
                // also shows what the import does with their length.
                normals += number(((triangle * 13) % 17) * 0.01) + " " + number(((triangle * 5) % 11) * 0.01) +
                           " 1 ";
                // Four indices are written for a corner, in the order of the input offsets 0 to 3
                // declared below: position, normal, first and second texture coordinate. Adding or
                // dropping one shifts the meaning of all the numbers after it.
                for (const int corner : face)
                    corners += std::to_string(corner) + " " + std::to_string(triangle) + " " +
                               std::to_string(corner) + " " + std::to_string(corner) + " ";
                ++triangle;
            }
        }
    // For 120 by 100 quads this is 121 * 101 = 12221 points, which the accessors of the positions
    // and of both texture coordinate sets have to state.
    const int sheetVertices = width * (rows + 1);

    // The post: a ring of eight columns of quads, four high, closed by a
    // fan of triangles on top.
    std::string postPositions, postNormals, postUvs, vcount, postCorners;
    const int around = 8, high = 4;
    for (int level = 0; level <= high; ++level)
        for (int k = 0; k < around; ++k)
        {
            // Eight steps of 45 degrees; the point at the full turn is left out because it would
            // fall on the first one.
            const double angle = 6.283185307179586 * k / around;
            postPositions += number(0.3 * std::cos(angle)) + " " + number(0.3 * std::sin(angle)) + " " +
                             number(level * 0.5) + " ";
            // The ring normals point straight out from the axis and are the same at each level,
            // which makes the side smooth.
            postNormals += number(std::cos(angle)) + " " + number(std::sin(angle)) + " 0 ";
            postUvs += number(double(k) / around) + " " + number(double(level) / high) + " ";
        }
    // The middle of the fan lies at z = 2, level with the last ring, so the cap is flat. It is
    // appended after the rings, and its normal and texture coordinate in the same place, because
    // one index serves all three lists.
    postPositions += "0 0 " + number(high * 0.5) + " ";
    postNormals += "0 0 1 ";
    postUvs += "0.5 1 ";
    // Five rings of eight points take the indices 0 to 39, so the middle point is number 40, and
    // the lists hold top + 1 entries.
    const int top = (high + 1) * around;
    int polygons = 0;
    for (int level = 0; level < high; ++level)
        for (int k = 0; k < around; ++k)
        {
            // The remainder closes the ring: for k = 7 the neighbour is the first point of the
            // same level and not the first one of the level above.
            const int a = level * around + k, b = level * around + (k + 1) % around;
            // The corners go round the quad, along the lower edge and back along the upper one.
            // Listing a + around before b + around would cross the quad over itself.
            for (const int corner : {a, b, b + around, a + around})
                postCorners += std::to_string(corner) + " " + std::to_string(corner) + " " +
                               std::to_string(corner) + " ";
            // The vcount list needs one entry for each polygon, and its sum must match the corners
            // written: 32 quads and 8 triangles make 40 polygons and 152 corners.
            vcount += "4 ";
            ++polygons;
        }
    for (int k = 0; k < around; ++k)
    {
        const int a = high * around + k, b = high * around + (k + 1) % around;
        for (const int corner : {a, b, top})
            postCorners += std::to_string(corner) + " " + std::to_string(corner) + " " + std::to_string(corner) +
                           " ";
        vcount += "3 ";
        ++polygons;
    }

    // Builds a <source> around a list of values. The count is in elements and not in floats, so
    // the array holds count * stride numbers. Each character of params becomes one named <param>,
    // which is why its length has to equal the stride: XYZ with 3, ST with 2.
    const auto source = [](const std::string& id, const std::string& values, int count, int stride,
                           const char* params)
    {
        std::string out = "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
                          std::to_string(count * stride) + "\">" + values +
                          "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
                          std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">";
        for (const char* p = params; *p; ++p)
            out += std::string("<param name=\"") + *p + "\" type=\"float\"/>";
        return out + "</accessor></technique_common></source>";
    };
    const auto effect = [](const std::string& id, const char* colour)
    {
        return "<effect id=\"" + id + "\"><profile_COMMON><technique sid=\"common\"><phong><diffuse><color>" +
               colour + "</color></diffuse></phong></technique></profile_COMMON></effect>";
    };
    // The symbol must repeat the material attribute of the primitive it serves. The symbols
    // redSymbol and blueSymbol differ from the ids red and blue, so a material is reached through
    // this binding and not by a chance match of names.
    const auto binding = [](const char* symbol, const char* material)
    {
        return std::string("<bind_material><technique_common><instance_material symbol=\"") + symbol +
               "\" target=\"#" + material + "\"/></technique_common></bind_material>";
    };

    // The counts are taken from what was generated above, so the text stays consistent for other
    // grid sizes. The transforms of a node apply to its points from the last to the first: the top
    // of the post at z = 2 is stretched to 4, turned by 30 degrees and then raised to 4.5.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
           "<asset><unit meter=\"1\"/><up_axis>Z_UP</up_axis></asset>"
           "<library_effects>" +
           effect("red-fx", "0.8 0.1 0.1 1") + effect("blue-fx", "0.1 0.2 0.9 1") +
           "</library_effects><library_materials>"
           "<material id=\"red\" name=\"red\"><instance_effect url=\"#red-fx\"/></material>"
           "<material id=\"blue\" name=\"blue\"><instance_effect url=\"#blue-fx\"/></material>"
           "</library_materials><library_geometries>"
           "<geometry id=\"sheet\" name=\"sheet\"><mesh>" +
           source("sheet-pos", positions, sheetVertices, 3, "XYZ") +
           source("sheet-nrm", normals, triangle, 3, "XYZ") + source("sheet-uv", uvs, sheetVertices, 2, "ST") +
           source("sheet-uv2", uvs2, sheetVertices, 2, "ST") +
           "<vertices id=\"sheet-vtx\"><input semantic=\"POSITION\" source=\"#sheet-pos\"/></vertices>"
           "<triangles material=\"redSymbol\" count=\"" +
           std::to_string(triangle) +
           "\"><input semantic=\"VERTEX\" source=\"#sheet-vtx\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#sheet-nrm\" offset=\"1\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#sheet-uv\" offset=\"2\" set=\"0\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#sheet-uv2\" offset=\"3\" set=\"1\"/><p>" +
           corners +
           "</p></triangles></mesh></geometry>"
           "<geometry id=\"post\" name=\"post\"><mesh>" +
           source("post-pos", postPositions, top + 1, 3, "XYZ") +
           source("post-nrm", postNormals, top + 1, 3, "XYZ") + source("post-uv", postUvs, top + 1, 2, "ST") +
           "<vertices id=\"post-vtx\"><input semantic=\"POSITION\" source=\"#post-pos\"/></vertices>"
           "<polylist material=\"blueSymbol\" count=\"" +
           std::to_string(polygons) +
           "\"><input semantic=\"VERTEX\" source=\"#post-vtx\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#post-nrm\" offset=\"1\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#post-uv\" offset=\"2\" set=\"0\"/><vcount>" +
           vcount + "</vcount><p>" + postCorners +
           "</p></polylist></mesh></geometry></library_geometries>"
           "<library_visual_scenes><visual_scene id=\"scene\">"
           "<node id=\"body\" name=\"body\"><translate>1 2 0</translate>"
           "<instance_geometry url=\"#sheet\">" +
           binding("redSymbol", "red") +
           "</instance_geometry>"
           "<node id=\"arm\" name=\"arm\"><translate>4 1 0.5</translate><rotate>0 0 1 30</rotate>"
           "<scale>1 1 2</scale><instance_geometry url=\"#post\">" +
           binding("blueSymbol", "blue") +
           "</instance_geometry></node></node>"
           "</visual_scene></library_visual_scenes>"
           "<scene><instance_visual_scene url=\"#scene\"/></scene></COLLADA>\n";
}

/// FNV-1a over the bytes of an array.
template <class T>
std::string digest(const std::vector<T>& values)
{
    std::uint64_t hash = 1469598103934665603ull;
    // The raw bytes are hashed, so the comparison is exact to the bit: even 0 and -0 differ. It
    // needs element types without padding and depends on the byte order of the machine.
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t k = 0; k < values.size() * sizeof(T); ++k)
        hash = (hash ^ bytes[k]) * 1099511628211ull;
    char text[32];
    // The length stands in front of the hash, so a failed comparison shows at once whether the
    // number of elements or their contents changed. An empty list gives length 0 and the untouched
    // starting hash.
    std::snprintf(text, sizeof text, "%zu:%016llx", values.size(), static_cast<unsigned long long>(hash));
    return text;
}

/// A mesh's vertex streams: its own arrays, or those of its interleaved
/// vertex record when it holds its vertices there (a shape read from a
/// file). Colours are taken from the array alone.
struct VertexStreams
{
    std::vector<Point3F> positions, normals;
    std::vector<Point2F> uvs, uvs2;
};

// Both storage forms are brought to the same lists, which is what lets a freshly imported shape
// and one read back from its cache be held against one record.
VertexStreams vertexStreams(const TSMesh& mesh)
{
    VertexStreams out;
    // The mesh's own arrays win whenever they hold positions. They are also taken when there is no
    // usable vertex record, so a mesh without any vertices yields empty lists instead of a read
    // through a null address.
    if (!mesh.positions.empty() || !mesh.vertexArray.isReady() || !mesh.vertexArray.address())
    {
        out.positions = mesh.positions;
        out.normals = mesh.normals;
        out.uvs = mesh.texCoords;
        out.uvs2 = mesh.texCoords2;
        return out;
    }
    // The second set is read when the mesh claims it and the record is at least 64 bytes long;
    // otherwise uvs2 stays empty and its digest starts with 0.
    const bool second = mesh.hasTexCoords2 && mesh.vertexArray.stride() >= 64;
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        // The cast makes the product a size_t, so that a large mesh does not overflow 32 bits.
        const std::uint8_t* record = mesh.vertexArray.address() + std::size_t(v) * mesh.vertexArray.stride();
        const auto take = [record](auto& list, std::uint32_t offset)
        {
            list.emplace_back();
            // Copying bytes avoids reading floats through a pointer into a byte buffer. The list's
            // element type sets how many bytes are taken, so the offset passed in has to belong to
            // that type.
            std::memcpy(static_cast<void*>(&list.back()), record + offset, sizeof(list.back()));
        };
        take(out.positions, TSMesh::OffsetPosition);
        take(out.normals, TSMesh::OffsetNormal);
        take(out.uvs, TSMesh::OffsetTexCoord);
        if (second)
            take(out.uvs2, TSMesh::OffsetTexCoord2);
    }
    return out;
}

/// The shape as lines of text: every node, object and material by name,
/// and every mesh's arrays by length and digest.
std::string shapeRecord(const TSShape& shape)
{
    std::ostringstream out;
    // Entries are written in array order and refer to each other by index, so a mere reordering of
    // nodes or objects counts as a change of the shape.
    for (const TSShape::Node& node : shape.nodes)
        out << "node " << shape.getName(node.nameIndex).c_str() << " parent " << node.parentIndex << "\n";
    for (const TSShape::Object& object : shape.objects)
        out << "object " << shape.getName(object.nameIndex).c_str() << " node " << object.nodeIndex << " meshes "
            << object.startMeshIndex << "+" << object.numMeshes << "\n";
    if (shape.materialList)
        for (std::uint32_t k = 0; k < shape.materialList->size(); ++k)
            out << "material " << shape.materialList->getMaterialName(k).c_str() << " flags "
                << shape.materialList->getFlags(k) << "\n";
    for (std::size_t m = 0; m < shape.meshes.size(); ++m)
    {
        const TSMesh* mesh = shape.meshes[m];
        if (!mesh)
        {
            // An empty slot keeps its line, so the mesh numbers still agree with startMeshIndex in
            // the object lines.
            out << "mesh " << m << " none\n";
            continue;
        }
        const VertexStreams streams = vertexStreams(*mesh);
        out << "mesh " << m << " vertices " << mesh->vertexCount << " positions " << digest(streams.positions)
            << " normals " << digest(streams.normals) << " uvs " << digest(streams.uvs) << " uvs2 "
            << digest(streams.uvs2) << " colours " << digest(mesh->colors) << " indices "
            << digest(mesh->indices) << "\n";
        // The material word is easier to read in hex. The stream keeps its base, so without the
        // switch back to decimal the vertex counts of the next mesh would come out in hex too.
        for (const MeshPrimitive& primitive : mesh->primitives)
            out << "  primitive " << primitive.start << " " << primitive.indexCount << " " << std::hex
                << primitive.materialWord << std::dec << "\n";
    }
    return out.str();
}

class ColladaImportRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options are shared by the whole process, so whatever an earlier test left in them
        // has to go before the import reads them.
        ColladaUtils::importOptions().reset();
        Con::setVariableText("$collada::forceLoadDAE", "");
    }
    // This also removes the cache the import writes next to the document; a later run would
    // otherwise find it.
    void TearDown() override { fs::remove_all(mRoot); }

    // Members are built from top to bottom and destroyed in reverse, so the drive, script engine
    // and kernel exist before the material manager and outlast it.
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    fs::path mRoot = test::freshFolder("collada_record");
};
} // namespace

TEST_F(ColladaImportRecordTest, TheImportedShapeMatchesItsRecord)
{
    // 120 x 100 quads: 24,000 triangles whose corners make more than
    // 65,536 vertices.
    test::writeFile(mRoot / "record.dae", recordDocument(120, 100));
    // Both imports below use this one path, so the second call meets the cache that the first one
    // left.
    const Quenor::Path path(("c:" + (mRoot / "record.dae").string()).c_str());
    // The file is read as bytes, so its line ends have to be the single newline characters that
    // shapeRecord writes.
    const std::string expected =
        test::fileBytes(fs::path(test::dataFolder()) / "ts" / "colladaImportRecord.txt");

    TSShape* imported = importColladaShape(path);
    ASSERT_NE(imported, nullptr);
    // The text is taken before the shape is deleted, since the caller owns the shape and the
    // record is looked at again below.
    const std::string record = shapeRecord(*imported);
    delete imported;
    // A mismatch does not end the test here, so one run shows whether the cached shape differs as
    // well.
    EXPECT_EQ(record, expected);
    // Guards against a hollow success: a shape without geometry could otherwise agree with an
    // equally empty record file.
    ASSERT_NE(record.find("  primitive"), std::string::npos);

    // The cache written beside the document holds the same shape.
    ASSERT_TRUE(fs::exists(mRoot / "record.cached.dts"));
    TSShape* cached = importColladaShape(path);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(shapeRecord(*cached), expected);
    delete cached;
}
