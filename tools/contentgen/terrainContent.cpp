// The showcase level's terrain: gentle hills of grass and rock, a pond's
// basin in front of the crates and a river's channel behind them, with the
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
// The level places the terrain 1 m low and squares of 2 m: the heights
// start 1 m up, so the ground where the objects stand is at 0 and the
// basins can go below it.
constexpr float kTerrainHeight = 12.0f;
constexpr float kSquareSize = 2.0f;
constexpr float kGroundLevel = 1.0f / kTerrainHeight;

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

/// How far (0..1) a point lies inside a rectangle whose edges fall off
/// over ramp metres: 0 outside, 1 from ramp metres inside.
float insideRamp(float wx, float wy, float cx, float cy, float halfX, float halfY, float ramp)
{
    const float inX = halfX - std::fabs(wx - cx);
    const float inY = halfY - std::fabs(wy - cy);
    const float in = std::fmin(inX, inY);
    if (in <= 0.0f)
        return 0.0f;
    const float t = std::fmin(in / ramp, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// Metres below the ground at a point of the level: the pond's basin in
/// front of the crates and the river's channel behind them, under the
/// level's water.
float basinDepth(float wx, float wy)
{
    const float pond = 0.6f * insideRamp(wx, wy, -2.0f, -3.55f, 3.6f, 3.0f, 1.6f);
    const float river = 1.0f * insideRamp(wx, wy, 0.0f, 18.0f, 90.0f, 4.5f, 2.0f);
    return std::fmax(pond, river);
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
            // The picture's rows run down the level's y, as the layers'.
            const float wx = -float(kTerrainSize) * kSquareSize * 0.5f + float(x) * kSquareSize;
            const float wy =
                -float(kTerrainSize) * kSquareSize * 0.5f + float(kTerrainSize - 1 - y) * kSquareSize;
            const float ground = kGroundLevel + h - basinDepth(wx, wy) / kTerrainHeight;
            *heights.getAddress(std::int32_t(x), std::int32_t(y)) = toByte(ground);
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
    file.import(heights, kTerrainHeight, layers, materials, false);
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
