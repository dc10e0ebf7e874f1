// The game's shapes, built mesh by mesh and written by the shape writer:
// the showcase level's crates and pillar.
#include <cmath>
#include <memory>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace contentgen
{
namespace
{
/// A box of six faces, four corners each with the face's normal, centred on
/// x and y and standing on z = 0, its texture once across every face.
TSMesh* makeBoxMesh(const Point3F& half, std::uint32_t material)
{
    auto* mesh = new TSMesh;
    struct Face
    {
        Point3F normal, right, up;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    const Point3F centre(0.0f, 0.0f, half.z);
    for (const Face& face : faces)
    {
        const auto scaled = [&half](const Point3F& p) { return Point3F(p.x * half.x, p.y * half.y, p.z * half.z); };
        const std::int32_t first = std::int32_t(mesh->positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            mesh->positions.push_back(centre + scaled(face.normal + face.right * c[0] + face.up * c[1]));
            mesh->normals.push_back(face.normal);
            mesh->texCoords.push_back(Point2F((c[0] + 1.0f) * 0.5f, 1.0f - (c[1] + 1.0f) * 0.5f));
        }
        // Shape files wind a face so that (c - a) x (b - a) points out.
        for (const std::int32_t i : {0, 2, 1, 0, 3, 2})
            mesh->indices.push_back(std::uint32_t(first + i));
    }
    mesh->primitives.push_back({0, std::int32_t(mesh->indices.size()), material | MeshPrimitive::Triangles});
    mesh->frameVertexCount = std::int32_t(mesh->positions.size());
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->updateBounds();
    return mesh;
}

/// A shape of one box object at one detail level, its material named
/// material; objects collide with its bounds.
void makeBoxShape(ContentOutput& out, const std::string& relative, const Point3F& half, const char* material)
{
    TSShape shape;
    for (const char* name : {"Root", "Box", "detail2"})
        shape.names.push_back(String(name));
    shape.nodes = {{0, -1}};
    shape.defaultRotations = {Quat16()};
    shape.defaultTranslations = {Point3F(0, 0, 0)};
    shape.objects = {{1, 1, 0, 0}};
    shape.objectStates.assign(1, TSShape::ObjectState());
    shape.subShapeFirstNode = {0};
    shape.subShapeNumNodes = {1};
    shape.subShapeFirstObject = {0};
    shape.subShapeNumObjects = {1};
    shape.meshes.push_back(makeBoxMesh(half, 0));

    TSShape::Detail visible;
    visible.nameIndex = 2;
    visible.size = 2.0f;
    shape.details.push_back(visible);

    shape.materialList = std::make_unique<TSMaterialList>();
    shape.materialList->push_back(material, TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    const float radius = std::ceil(std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z));
    shape.radius = radius;
    shape.tubeRadius = std::ceil(std::fmax(half.x, half.y));
    shape.center = Point3F(0, 0, half.z);
    shape.bounds = Box3F(-half.x, -half.y, 0.0f, half.x, half.y, 2.0f * half.z);
    shape.updateDetailLookup();
    shape.rebuildTables();

    MemStream stream(4096);
    shape.write(stream);
    out.add(relative, stream);
}
} // namespace

void makeShapes(const Recipes&, ContentOutput& out)
{
    makeBoxShape(out, "art/shapes/crate.dts", Point3F(0.5f, 0.5f, 0.5f), "crate");
    makeBoxShape(out, "art/shapes/pillar.dts", Point3F(0.4f, 0.4f, 2.0f), "stone");
}
} // namespace contentgen
