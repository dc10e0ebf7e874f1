// The fir, the tree a forest plants out of the box: a trunk and three tiers
// of needles, seen from afar through its imposter detail, with its bark
// and needles pictures.
#include <cmath>
#include <cstdint>
#include <vector>

#include "contentParts.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "pictureDrawing.h"
#include "shapeBuilder.h"
#include "ts/tsMesh.h"

namespace contentgen
{
namespace
{
/// A mesh of triangles with their own texture coordinates and normals.
struct Triangles
{
    std::vector<Point3F> positions, normals;
    std::vector<Point2F> texCoords;
    std::vector<std::uint32_t> indices;

    std::uint32_t vertex(const Point3F& p, const Point3F& n, const Point2F& uv)
    {
        positions.push_back(p);
        Point3F unit = n;
        unit.normalize();
        normals.push_back(unit);
        texCoords.push_back(uv);
        return std::uint32_t(positions.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        // Shape files wind a face so that (c - a) x (b - a) points out.
        indices.insert(indices.end(), {a, c, b});
    }
    TSMesh* mesh(std::uint32_t material) const
    {
        auto* made = new TSMesh;
        made->positions = positions;
        made->normals = normals;
        made->texCoords = texCoords;
        made->indices = indices;
        made->primitives.push_back({0, std::int32_t(indices.size()), material | MeshPrimitive::Triangles});
        made->frameVertexCount = std::int32_t(positions.size());
        made->frameCount = 1;
        made->matFrameCount = 1;
        made->buildTangents(made->positions, made->normals);
        made->updateBounds();
        return made;
    }
};

/// A cone of sides faces from a ring of radius at z0 up to its apex at z1,
/// with its underside closed; the texture runs once round it.
void cone(Triangles& t, float radius, float z0, float z1, std::uint32_t sides, float turn)
{
    const float slope = radius / (z1 - z0);
    for (std::uint32_t i = 0; i < sides; ++i)
    {
        const float a0 = turn + 2.0f * float(M_PI) * float(i) / float(sides);
        const float a1 = turn + 2.0f * float(M_PI) * float(i + 1) / float(sides);
        const float am = (a0 + a1) * 0.5f;
        const Point3F p0(std::cos(a0) * radius, std::sin(a0) * radius, z0);
        const Point3F p1(std::cos(a1) * radius, std::sin(a1) * radius, z0);
        const Point3F n0(std::cos(a0), std::sin(a0), slope);
        const Point3F n1(std::cos(a1), std::sin(a1), slope);
        const float u0 = float(i) / float(sides), u1 = float(i + 1) / float(sides);
        const std::uint32_t a = t.vertex(p0, n0, Point2F(u0, 1.0f));
        const std::uint32_t b = t.vertex(p1, n1, Point2F(u1, 1.0f));
        const std::uint32_t apex = t.vertex(Point3F(0, 0, z1), Point3F(std::cos(am), std::sin(am), slope),
                                            Point2F((u0 + u1) * 0.5f, 0.0f));
        // Seen from outside the ring runs counter-clockwise.
        t.triangle(a, b, apex);
        const std::uint32_t c0 = t.vertex(p0, Point3F(0, 0, -1), Point2F(u0, 1.0f));
        const std::uint32_t c1 = t.vertex(p1, Point3F(0, 0, -1), Point2F(u1, 1.0f));
        const std::uint32_t centre = t.vertex(Point3F(0, 0, z0), Point3F(0, 0, -1), Point2F(0.5f, 1.0f));
        t.triangle(c1, c0, centre);
    }
}

/// A prism of sides faces from z0 to z1 round the axis, its radius
/// narrowing from r0 to r1.
void trunk(Triangles& t, float r0, float r1, float z0, float z1, std::uint32_t sides)
{
    for (std::uint32_t i = 0; i < sides; ++i)
    {
        const float a0 = 2.0f * float(M_PI) * float(i) / float(sides);
        const float a1 = 2.0f * float(M_PI) * float(i + 1) / float(sides);
        const Point3F d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        const float u0 = float(i) / float(sides), u1 = float(i + 1) / float(sides);
        const std::uint32_t a = t.vertex(d0 * r0 + Point3F(0, 0, z0), d0, Point2F(u0, 1.0f));
        const std::uint32_t b = t.vertex(d1 * r0 + Point3F(0, 0, z0), d1, Point2F(u1, 1.0f));
        const std::uint32_t c = t.vertex(d1 * r1 + Point3F(0, 0, z1), d1, Point2F(u1, 0.0f));
        const std::uint32_t d = t.vertex(d0 * r1 + Point3F(0, 0, z1), d0, Point2F(u0, 0.0f));
        t.triangle(a, b, c);
        t.triangle(a, c, d);
    }
}

void makeFirTree(ContentOutput& out)
{
    const std::vector<float> grain = tiledNoise(64, 101, 8, 3);
    drawPicture(out, "art/shapes/trees/firBark.png", 64, 64, false,
                [&](float u, float, std::uint32_t x, std::uint32_t y)
                {
                    const float furrow = 0.8f + 0.2f * std::sin(u * 40.0f + grain[x + y * 64] * 4.0f);
                    const float g = grain[x + y * 64];
                    return Rgba{(0.35f + 0.1f * g) * furrow, (0.24f + 0.08f * g) * furrow,
                                (0.15f + 0.05f * g) * furrow, 1.0f};
                });
    const std::vector<float> needles = tiledNoise(64, 103, 16, 3);
    drawPicture(out, "art/shapes/trees/firNeedles.png", 64, 64, false,
                [&](float, float v, std::uint32_t x, std::uint32_t y)
                {
                    const float g = needles[x + y * 64];
                    // Darker towards the inside of each layer (its bottom rim).
                    const float shade = 0.75f + 0.25f * (1.0f - v) + 0.15f * (g - 0.5f);
                    return Rgba{0.12f * shade, 0.38f * shade, 0.16f * shade, 1.0f};
                });

    ShapeBuilder shape(false);
    const std::int32_t root = shape.node("fir", -1, Point3F(0, 0, 0));
    Triangles bark;
    trunk(bark, 0.22f, 0.12f, 0.0f, 2.0f, 8);
    Triangles crown;
    cone(crown, 1.8f, 1.2f, 3.6f, 10, 0.0f);
    cone(crown, 1.35f, 2.6f, 4.8f, 10, 0.3f);
    cone(crown, 0.9f, 3.9f, 6.0f, 10, 0.6f);
    shape.object("trunk", root, bark.mesh(shape.material("firBark")));
    shape.object("crown", root, crown.mesh(shape.material("firNeedles")));
    // The meshes while the tree is at least 40 pixels high on the screen;
    // below that its pictures, from eight sides and five heights, down to
    // two pixels.
    shape.details(40.0f, ShapeBuilder::Billboard{2.0f, 64, 8, 2, 20.0f, false});
    shape.write(out, "art/shapes/trees/fir.dts");
}

} // namespace

void makeTrees(ContentOutput& out)
{
    makeFirTree(out);
}
} // namespace contentgen
