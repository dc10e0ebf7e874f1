// The showcase level's terrain: gentle hills of grass and rock, with the
// height and layer pictures an author can edit and import again.
#include <cmath>

#include "contentParts.h"
#include "pictureDrawing.h"
#include "terrain/terrFile.h"
#include "terrain/terrMaterial.h"

namespace contentgen
{
namespace
{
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
} // namespace

void makeTerrain(ContentOutput& out)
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
    if (!heights.writeBitmap(String("png"), heightStream) ||
        !layerPicture.writeBitmap(String("png"), layerStream))
    {
        out.fail("cannot encode the terrain pictures");
        return;
    }
    out.add("levels/showcase/height.png", heightStream);
    out.add("levels/showcase/layers.png", layerStream);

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
            out.fail(std::string("cannot make the terrain layer ") + name);
            return;
        }
        layerObjects.push_back(layer);
        materials.push_back(String(name));
    }
    TerrainFile file;
    file.import(heights, 12.0f, layers, materials, false);
    MemStream stream(256 * 1024);
    if (file.write(stream))
        out.add("levels/showcase/showcase.ter", stream);
    else
    {
        out.fail("cannot write the terrain");
    }
    for (TerrainMaterial* layer : layerObjects)
        layer->deleteObject();
}
} // namespace contentgen
