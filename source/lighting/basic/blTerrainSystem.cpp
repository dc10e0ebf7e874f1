// Baking vector-light shadows into terrain light maps, and their cache chunks.
#include "lighting/basic/blTerrainSystem.h"

#include <algorithm>
#include <cmath>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "lighting/lightManager.h"
#include "platform/platformTime.h"
#include "scene/sceneContainer.h"
#include "terrain/terrData.h"

namespace
{
/// What a texel's ray towards the light may hit.
constexpr std::uint32_t kShadowCasterMask = StaticShapeObjectType | TerrainObjectType;
/// How far the ray goes towards the light, and how far above the ground it
/// starts.
constexpr float kRayLength = 1000.0f;
// Terrain is among the things a ray may hit, so a ray starting exactly on the ground could hit
// that ground at once and mark a lit texel as shadowed.
constexpr float kRayLift = 0.1f;

/// A channel of the light map: clamped, since several vector lights of one
/// run add up to more than 1.
std::uint8_t toByte(float value)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. Two lights that both reach
    // a texel sum to 2.0, which gives 510 and is clamped to 255.
    return std::uint8_t(std::clamp(value * 255.0f, 0.0f, 255.0f));
}
} // namespace

// ---- blTerrainSystem ---------------------------------------------------------------

SceneLighting::ObjectProxy* blTerrainSystem::makeProxy(SceneObject* object, SceneLighting::ObjectProxyList&)
{
    // The type mask rejects other objects before the dynamic_cast, which then confirms the class.
    // The new proxy is handed to the caller and not kept here.
    if (!object || !(object->getTypeMask() & TerrainObjectType))
        return nullptr;
    auto* terrain = dynamic_cast<TerrainBlock*>(object);
    return terrain ? new blTerrainProxy(terrain) : nullptr;
}

PersistInfo::PersistChunk* blTerrainSystem::makeChunk(std::uint32_t type)
{
    // Null tells the caller that this system does not handle the chunk type. The type tested is
    // the one the blTerrainChunk constructor stores.
    return type == PersistInfo::PersistChunk::TerrainChunkType ? new blTerrainChunk : nullptr;
}

bool blTerrainSystem::makeChunkForProxy(SceneLighting::ObjectProxy* proxy, PersistInfo::PersistChunk*& chunk)
{
    // For a proxy of another kind the chunk reference is left as it was, so it may be read only
    // after a true result.
    if (!dynamic_cast<blTerrainProxy*>(proxy))
        return false;
    chunk = new blTerrainChunk;
    return true;
}

std::uint32_t blTerrainSystem::litObjectTypes()
{
    return TerrainObjectType;
}

bool blTerrainSystem::bakedColorAt(const RayHitInfo& hit, ColorF& color)
{
    auto* terrain = dynamic_cast<TerrainBlock*>(hit.object);
    // A hit on something other than terrain, or a terrain without a light map, leaves the colour
    // untouched. A block size of 0 would divide by zero below.
    if (!terrain || !terrain->getLightMap() || terrain->getBlockSize() == 0)
        return false;
    const Point3F origin = terrain->getPosition();
    const float size = float(terrain->getBlockSize());
    float u = (hit.point.x - origin.x) / size;
    float v = (hit.point.y - origin.y) / size;
    // Keeps the fractional part, so positions outside one block wrap into 0 to 1: 1.25 becomes
    // 0.25 and -0.25 becomes 0.75.
    u -= std::floor(u);
    v -= std::floor(v);
    const ColorF sample = terrain->getLightMap()->sampleColor(u, v);
    // Doubles the stored value: a sample of 0.5 comes back as 1.0 and a white texel as 2.0, so
    // callers must expect more than 1.
    color = ColorF(sample.red * 2.0f, sample.green * 2.0f, sample.blue * 2.0f, sample.alpha * 2.0f);
    return true;
}

// ---- blTerrainChunk --------------------------------------------------------------

blTerrainChunk::blTerrainChunk()
{
    mChunkType = TerrainChunkType;
}

blTerrainChunk::~blTerrainChunk() = default;

bool blTerrainChunk::readFrom(Stream& stream)
{
    // The base part comes first in the stream, in the same order as writeTo.
    if (!PersistChunk::readFrom(stream))
        return false;
    // The bitmap exists before the image is decoded, so after a failed read mLightmap is not null.
    // The result has to be checked, because restoreFromChunk tests the pointer only.
    mLightmap = std::make_unique<GBitmap>();
    return mLightmap->readBitmap(String("png"), stream);
}

bool blTerrainChunk::writeTo(Stream& stream)
{
    // The base part is written before the light map is tested, so a false result can leave that
    // part in the stream.
    if (!PersistChunk::writeTo(stream) || !mLightmap)
        return false;
    return mLightmap->writeBitmap(String("png"), stream);
}

// ---- blTerrainProxy --------------------------------------------------------------

blTerrainProxy::blTerrainProxy(TerrainBlock* terrain)
    : ObjectProxy(terrain), mLightMapSize(terrain->getLightMapSize()),
      mTerrainBlockSize(terrain->getBlockSize())
{
}

TerrainBlock* blTerrainProxy::getTerrain() const
{
    // The cast needs no check because the constructor accepts nothing but a TerrainBlock. Callers
    // test for null, since the terrain can go away during a run.
    return static_cast<TerrainBlock*>(getObject());
}

void blTerrainProxy::prepare()
{
    // Has to run before the first applyLight: shadeTexels and the bitmap copy both skip their work
    // when the size is not that of the light map squared. The cast widens the product first; 65536
    // times 65536 would be 0 in 32 bits.
    mLightmap.assign(std::size_t(mLightMapSize) * mLightMapSize, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
}

bool blTerrainProxy::beginLight(LightInfo* light)
{
    return getTerrain() && light && light->getType() == LightInfo::Vector;
}

std::uint32_t blTerrainProxy::dataChecksum()
{
    TerrainBlock* terrain = getTerrain();
    return terrain ? terrain->getFileChecksum() : 0;
}

bool blTerrainProxy::restoreFromChunk(PersistInfo::PersistChunk* chunk)
{
    // The checksum is taken over before any test, so the proxy holds the chunk's value even when
    // the restore fails. The chunk must not be null.
    mChunkCRC = chunk->mChunkCRC;
    TerrainBlock* terrain = getTerrain();
    auto* terrainChunk = dynamic_cast<blTerrainChunk*>(chunk);
    if (!terrain || !terrain->getLightMap() || !terrainChunk || !terrainChunk->mLightmap)
        return false;
    // A copy, because the chunk goes on owning its own bitmap.
    terrain->setLightMap(new GBitmap(*terrainChunk->mLightmap));
    return true;
}

bool blTerrainProxy::storeToChunk(PersistInfo::PersistChunk* chunk)
{
    // The reverse of restoreFromChunk: the checksum is stored first, then a copy of the terrain's
    // map, so later changes to the terrain do not reach the chunk.
    chunk->mChunkCRC = mChunkCRC;
    TerrainBlock* terrain = getTerrain();
    auto* terrainChunk = dynamic_cast<blTerrainChunk*>(chunk);
    if (!terrain || !terrain->getLightMap() || !terrainChunk)
        return false;
    terrainChunk->mLightmap = std::make_unique<GBitmap>(*terrain->getLightMap());
    return true;
}

// Adds 1 to a texel the light reaches and 0 to a shadowed one, in all four channels. After several
// lights a texel therefore counts those that reach it, until the blur mixes it with its
// neighbours.
void blTerrainProxy::shadeTexels(TerrainBlock* terrain, LightInfo* light)
{
    // The light's direction points away from the light, so the ray takes the opposite one, at unit
    // length to make kRayLength a true distance.
    Point3F toLight = -light->getDirection();
    toLight.normalizeSafe();
    const std::uint32_t n = mLightMapSize;
    // Distance between two texels: with a block of 256 squares, a map 512 texels wide and squares
    // 2 units wide, it is 256 / 512 * 2 = 1 unit.
    const float step = (float(mTerrainBlockSize) / float(n)) * terrain->getSquareSize();
    const MatrixF& transform = terrain->getTransform();
    SceneContainer* container = terrain->getContainer();
    // Without a container there is nothing to cast rays in, and a wrong size means that prepare
    // has not run; writing would then go past the vector's end.
    if (!container || mLightmap.size() != std::size_t(n) * n)
        return;
    for (std::uint32_t y = 0; y < n; ++y)
    {
        for (std::uint32_t x = 0; x < n; ++x)
        {
            const Point2F p(float(x) * step, float(y) * step);
            // Where the terrain has no normal to give, straight up is used, and where it has no
            // height, 0, so such texels still cast their ray.
            Point3F normal(0.0f, 0.0f, 1.0f);
            Point3F found;
            if (terrain->getNormal(p, found))
                normal = found;
            float height = 0.0f;
            if (!terrain->sampleHeight(p, height))
                height = 0.0f;
            Point3F start(p.x, p.y, height);
            // The point was built in the terrain's own space, while the ray is cast in the
            // container's, so it is moved there first.
            transform.mulP(start);
            start += normal * kRayLift;
            const Point3F end = start + toLight * kRayLength;
            RayHitInfo hit;
            // Shadowing is all or nothing: any hit within the ray's length gives 0. What was hit
            // does not matter, so the hit record is not read.
            const float lit = container->castRay(start, end, kShadowCasterMask, &hit) ? 0.0f : 1.0f;
            ColorF& texel = mLightmap[std::size_t(y) * n + x];
            texel.red += lit;
            texel.green += lit;
            texel.blue += lit;
            texel.alpha += lit;
        }
    }
}

void blTerrainProxy::blurInPlace(std::vector<ColorF>& texels, std::uint32_t size)
{
    static constexpr float kKernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    constexpr float kDivisor = 16.0f;
    // A map narrower than 3 texels has no inner texel. At size 3 the centre alone changes: a
    // centre of 1 among zeros becomes 4 / 16 = 0.25.
    if (size < 3 || texels.size() != std::size_t(size) * size)
        return;
    for (std::uint32_t y = 1; y + 1 < size; ++y)
    {
        for (std::uint32_t x = 1; x + 1 < size; ++x)
        {
            ColorF sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (std::uint32_t ky = 0; ky < 3; ++ky)
            {
                for (std::uint32_t kx = 0; kx < 3; ++kx)
                {
                    // The subtraction on unsigned values cannot wrap, because x and y start at 1.
                    const ColorF& c = texels[std::size_t(y + ky - 1) * size + (x + kx - 1)];
                    const float w = kKernel[ky][kx];
                    sum.red += c.red * w;
                    sum.green += c.green * w;
                    sum.blue += c.blue * w;
                    sum.alpha += c.alpha * w;
                }
            }
            texels[std::size_t(y) * size + x] =
                ColorF(sum.red / kDivisor, sum.green / kDivisor, sum.blue / kDivisor, sum.alpha / kDivisor);
        }
    }
}

// Bakes one light: rays into the accumulation, blur, then a rewrite of the whole bitmap from the
// accumulation. As the accumulation lasts between calls, a later light's result still contains the
// earlier ones.
void blTerrainProxy::applyLight(LightInfo* light)
{
    TerrainBlock* terrain = getTerrain();
    if (!terrain || !light || light->getType() != LightInfo::Vector)
        return;
    const std::uint32_t t0 = Platform::getRealMilliseconds();
    shadeTexels(terrain, light);
    terrain->clearLightMap();
    blurInPlace(mLightmap, mLightMapSize);
    GBitmap* bitmap = terrain->getLightMap();
    const std::uint32_t n = mLightMapSize;
    // The terrain may have no bitmap after the clear, and the accumulation may not have been
    // prepared; in both cases nothing is written.
    if (bitmap && mLightmap.size() == std::size_t(n) * n)
    {
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n; ++x)
            {
                const ColorF& c = mLightmap[std::size_t(y) * n + x];
                (void)bitmap->setPixel(x, y, ColorI(toByte(c.red), toByte(c.green), toByte(c.blue), 255));
            }
        // A texture made from the bitmap's former pixels is out of date now.
        terrain->dropLightMapTexture();
    }
    Con::printLine("    = terrain lit in %3.3f seconds",
                   float(Platform::getRealMilliseconds() - t0) / 1000.0f);
}
