// The game's binary content, made from code through the engine's own writers
// so that nothing binary is committed: the textures, the shapes and the
// terrain of the levels. Every run writes the same bytes (no clock, no
// random source but a seeded generator of its own).
//
//    contentgen <game folder>
//
// Files already holding the same bytes are left alone, so a rebuild does not
// touch their times.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "krn_common/itemlistDatabase.h"
#include "terrain/terrFile.h"
#include "terrain/terrMaterial.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
fs::path gRoot;
int gFailures = 0;

void writeBytes(const std::string& relative, const std::uint8_t* bytes, std::size_t count)
{
    const fs::path path = gRoot / relative;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    {
        std::ifstream old(path, std::ios::binary);
        if (old)
        {
            const std::vector<char> held((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (held.size() == count && std::equal(held.begin(), held.end(), bytes))
                return;
        }
    }
    const fs::path temporary = path.string() + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && std::fwrite(bytes, 1, count, file) == count;
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (ok)
        fs::rename(temporary, path, error);
    if (!ok || error)
    {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        ++gFailures;
    }
}

void writeStream(const std::string& relative, MemStream& stream)
{
    writeBytes(relative, stream.getBuffer(), stream.getStreamSize());
}

/// A small generator of its own, so the pictures never depend on the C
/// library's.
class Noise
{
public:
    explicit Noise(std::uint32_t seed) : mState(seed) {}
    /// In [0, 1).
    float next()
    {
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / 16777216.0f;
    }

private:
    std::uint32_t mState;
};

std::uint8_t toByte(float value)
{
    return std::uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

// ---------------------------------------------------------------------------
// Pictures

struct Rgba
{
    float r, g, b, a;
};

/// Draws a picture of size x size by calling shade(u, v) for each pixel
/// centre and writes it as PNG.
template <typename Shade>
void writePicture(const std::string& relative, std::uint32_t size, bool alpha, Shade shade)
{
    GBitmap bitmap(size, size, false, alpha ? GFXFormatR8G8B8A8 : GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
        {
            const Rgba c = shade((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), x, y);
            std::uint8_t* pixel = bitmap.getAddress(std::int32_t(x), std::int32_t(y));
            pixel[0] = toByte(c.r);
            pixel[1] = toByte(c.g);
            pixel[2] = toByte(c.b);
            if (alpha)
                pixel[3] = toByte(c.a);
        }
    MemStream stream(64 * 1024);
    if (!bitmap.writeBitmap(String("png"), stream))
    {
        std::fprintf(stderr, "contentgen: cannot encode %s\n", relative.c_str());
        ++gFailures;
        return;
    }
    writeStream(relative, stream);
}

/// A field of grain values in [0, 1] that tiles, for the surface textures.
std::vector<float> grainField(std::uint32_t size, std::uint32_t seed)
{
    Noise noise(seed);
    std::vector<float> field(std::size_t(size) * size);
    for (float& value : field)
        value = noise.next();
    // Two box blurs with wrap-around soften the grain into patches.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<float> blurred(field.size());
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                float sum = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += field[((x + size + dx) % size) + ((y + size + dy) % size) * size];
                blurred[x + y * size] = sum / 9.0f;
            }
        field.swap(blurred);
    }
    return field;
}

void writeTextures()
{
    // The texture shown where one is missing: magenta and black squares.
    writePicture("core/art/warnmat.png", 64, false,
                 [](float, float, std::uint32_t x, std::uint32_t y)
                 {
                     const bool on = ((x / 16) + (y / 16)) % 2 == 0;
                     return on ? Rgba{1.0f, 0.0f, 1.0f, 1.0f} : Rgba{0.0f, 0.0f, 0.0f, 1.0f};
                 });

    const std::vector<float> grass = grainField(128, 11);
    writePicture("art/terrain/grass.png", 128, false,
                 [&](float, float, std::uint32_t x, std::uint32_t y)
                 {
                     const float g = grass[x + y * 128];
                     return Rgba{0.30f + 0.15f * g, 0.55f + 0.25f * g, 0.20f + 0.10f * g, 1.0f};
                 });
    const std::vector<float> rock = grainField(128, 23);
    writePicture("art/terrain/rock.png", 128, false,
                 [&](float, float, std::uint32_t x, std::uint32_t y)
                 {
                     const float g = rock[x + y * 128];
                     return Rgba{0.55f + 0.25f * g, 0.52f + 0.25f * g, 0.48f + 0.25f * g, 1.0f};
                 });

    // Planks with dark seams and a frame, the crates' wood.
    writePicture("art/shapes/crate.png", 128, false,
                 [](float u, float v, std::uint32_t, std::uint32_t)
                 {
                     const bool frame = u < 0.08f || u > 0.92f || v < 0.08f || v > 0.92f;
                     const bool seam = std::fmod(v * 4.0f, 1.0f) < 0.04f;
                     const float grain = 0.9f + 0.1f * std::sin(u * 60.0f + std::sin(v * 9.0f) * 2.0f);
                     const float shade = frame ? 0.7f : seam ? 0.45f : grain;
                     return Rgba{0.75f * shade, 0.55f * shade, 0.32f * shade, 1.0f};
                 });
    const std::vector<float> stone = grainField(64, 37);
    writePicture("art/shapes/stone.png", 64, false,
                 [&](float, float, std::uint32_t x, std::uint32_t y)
                 {
                     const float g = stone[x + y * 64];
                     return Rgba{0.70f + 0.2f * g, 0.70f + 0.2f * g, 0.72f + 0.2f * g, 1.0f};
                 });

    // A ring of dark scorch with soft edges.
    writePicture("art/decals/scorch.png", 64, true,
                 [](float u, float v, std::uint32_t, std::uint32_t)
                 {
                     const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                     const float a = std::fmax(0.0f, 1.0f - d) * 1.5f;
                     return Rgba{0.35f, 0.18f, 0.08f, std::fmin(a, 1.0f)};
                 });
    // A round soft puff for the smoke particles.
    writePicture("art/particles/smoke.png", 64, true,
                 [](float u, float v, std::uint32_t, std::uint32_t)
                 {
                     const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                     const float a = std::fmax(0.0f, 1.0f - d * d);
                     return Rgba{1.0f, 1.0f, 1.0f, a};
                 });
    // Three blades of grass on clear ground, for the ground cover billboards.
    writePicture("art/foliage/grassBlades.png", 64, true,
                 [](float u, float v, std::uint32_t, std::uint32_t)
                 {
                     const float height = 1.0f - v;
                     float a = 0.0f;
                     for (const float base : {0.3f, 0.5f, 0.7f})
                     {
                         const float centre = base + (base - 0.5f) * height * 0.5f;
                         const float width = 0.06f * (1.0f - height * 0.8f);
                         if (std::fabs(u - centre) < width && height < 0.9f)
                             a = 1.0f;
                     }
                     return Rgba{0.25f + 0.2f * height, 0.5f + 0.3f * height, 0.15f, a};
                 });
    // Streaks of rain: the precipitation's four drop pictures in a 2 x 2 sheet.
    writePicture("art/weather/rain.png", 64, true,
                 [](float u, float, std::uint32_t x, std::uint32_t)
                 {
                     const float cell = std::fmod(u * 2.0f, 1.0f);
                     const float a = std::fabs(cell - 0.5f) < 0.06f ? 0.8f : 0.0f;
                     (void)x;
                     return Rgba{0.8f, 0.85f, 1.0f, a};
                 });
    // A drop's splash: a thin ring, the same in each cell of the 2 x 2 sheet.
    writePicture("art/weather/splash.png", 64, true,
                 [](float u, float v, std::uint32_t, std::uint32_t)
                 {
                     const float d = std::hypot(std::fmod(u * 2.0f, 1.0f) - 0.5f, std::fmod(v * 2.0f, 1.0f) - 0.5f);
                     const float a = std::fmax(0.0f, 1.0f - std::fabs(d - 0.3f) * 12.0f) * 0.7f;
                     return Rgba{0.8f, 0.85f, 1.0f, a};
                 });
}

// ---------------------------------------------------------------------------
// Shapes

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
void writeBoxShape(const std::string& relative, const Point3F& half, const char* material)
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
    writeStream(relative, stream);
}

// ---------------------------------------------------------------------------
// The showcase terrain

constexpr std::uint32_t kTerrainSize = 256;

/// Gentle hills: 0 in the middle, where the level's objects stand, rising
/// towards the edges.
float hillHeight(float x, float y)
{
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    const float edge = std::fmin(1.0f, std::hypot(dx, dy) * 2.0f);
    const float waves = 0.5f + 0.25f * std::sin(x * 12.0f) + 0.25f * std::cos(y * 10.0f);
    return edge * edge * waves;
}

/// The game's item-list database, still without lists: the game controller
/// reads it at every start.
void writeItemLists()
{
    MemStream stream(ItemlistDatabase::HeaderSize);
    if (!ItemlistDatabase().writeDatabase(stream))
    {
        std::fprintf(stderr, "contentgen: cannot make the item-list database\n");
        ++gFailures;
        return;
    }
    writeStream("scripts/data/core/itemlists.dat", stream);
}

void writeTerrain()
{
    // The height and layer pictures are written beside the terrain so that an
    // author can edit them and import the terrain again.
    GBitmap heights(kTerrainSize, kTerrainSize, false, GFXFormatA8);
    Vector<std::uint8_t> layers;
    layers.setSize(kTerrainSize * kTerrainSize);
    GBitmap layerPicture(kTerrainSize, kTerrainSize, false, GFXFormatA8);
    for (std::uint32_t y = 0; y < kTerrainSize; ++y)
        for (std::uint32_t x = 0; x < kTerrainSize; ++x)
        {
            const float h = hillHeight(float(x) / kTerrainSize, float(y) / kTerrainSize);
            *heights.getAddress(std::int32_t(x), std::int32_t(y)) = toByte(h);
            // Rock on the higher ground, grass below. The terrain's rows run
            // from the picture's bottom up.
            const std::uint8_t layer = h > 0.45f ? 1 : 0;
            layers[x + (kTerrainSize - 1 - y) * kTerrainSize] = layer;
            *layerPicture.getAddress(std::int32_t(x), std::int32_t(y)) = layer ? 255 : 0;
        }
    MemStream heightStream(64 * 1024);
    MemStream layerStream(64 * 1024);
    if (!heights.writeBitmap(String("png"), heightStream) || !layerPicture.writeBitmap(String("png"), layerStream))
    {
        std::fprintf(stderr, "contentgen: cannot encode the terrain pictures\n");
        ++gFailures;
        return;
    }
    writeStream("levels/showcase/height.png", heightStream);
    writeStream("levels/showcase/layers.png", layerStream);

    // The terrain file names its layers' materials by internal name; the
    // level defines them. Here they only carry the names.
    Vector<String> materials;
    std::vector<TerrainMaterial*> layerObjects;
    for (const char* name : {"grass", "rock"})
    {
        auto* layer = new TerrainMaterial;
        layer->setInternalName(name);
        if (!layer->addToSim())
        {
            delete layer;
            std::fprintf(stderr, "contentgen: cannot make the terrain layer %s\n", name);
            ++gFailures;
            return;
        }
        layerObjects.push_back(layer);
        materials.push_back(String(name));
    }
    TerrainFile file;
    file.import(heights, 12.0f, layers, materials, false);
    MemStream stream(256 * 1024);
    if (file.write(stream))
        writeStream("levels/showcase/showcase.ter", stream);
    else
    {
        std::fprintf(stderr, "contentgen: cannot write the terrain\n");
        ++gFailures;
    }
    for (TerrainMaterial* layer : layerObjects)
        layer->deleteObject();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: contentgen <game folder>\n");
        return 2;
    }
    gRoot = argv[1];
    // The terrain's layers are material objects of the simulation.
    Con::initScriptEngine();
    Sim::init();
    writeTextures();
    writeBoxShape("art/shapes/crate.dts", Point3F(0.5f, 0.5f, 0.5f), "crate");
    writeBoxShape("art/shapes/pillar.dts", Point3F(0.4f, 0.4f, 2.0f), "stone");
    writeTerrain();
    writeItemLists();
    Sim::shutdown();
    Con::shutdownScriptEngine();
    return gFailures == 0 ? 0 : 1;
}
