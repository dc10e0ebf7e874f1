// The terrain lighting of basic lighting: one proxy per terrain block bakes
// the shadows of the scene's vector lights into the terrain's light map (a
// ray per texel towards the light, softened by a 3 by 3 blur), and the
// terrain chunk keeps that map as a PNG image in the lighting cache file.
//
// Contract: main thread only. A proxy reaches its terrain through a weak
// reference and does nothing once the terrain is gone. The light map holds
// shadowing only: white where lit, black where shadowed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lighting/common/sceneLighting.h"
#include "math/mColor.h"

class GBitmap;
class TerrainBlock;

class blTerrainSystem : public SceneLightingInterface
{
public:
    SceneLighting::ObjectProxy* makeProxy(SceneObject* object,
                                          SceneLighting::ObjectProxyList& proxies) override;
    PersistInfo::PersistChunk* makeChunk(std::uint32_t type) override;
    bool makeChunkForProxy(SceneLighting::ObjectProxy* proxy, PersistInfo::PersistChunk*& chunk) override;
    std::uint32_t litObjectTypes() override;
    bool bakedColorAt(const RayHitInfo& hit, ColorF& color) override;
};

/// A terrain's light map in a cache file: the chunk CRC, then a PNG image.
class blTerrainChunk : public PersistInfo::PersistChunk
{
public:
    blTerrainChunk();
    ~blTerrainChunk() override;
    [[nodiscard]] bool readFrom(Stream& stream) override;
    /// False without a light map.
    [[nodiscard]] bool writeTo(Stream& stream) override;

    std::unique_ptr<GBitmap> mLightmap;
};

class blTerrainProxy : public SceneLighting::ObjectProxy
{
public:
    explicit blTerrainProxy(TerrainBlock* terrain);

    /// The accumulation, all zero: successive vector lights of a run add up.
    void prepare() override;
    /// True for a vector light while the terrain exists.
    bool beginLight(LightInfo* light) override;
    /// Bakes one vector light into the light map; other lights do nothing.
    void applyLight(LightInfo* light) override;
    std::uint32_t dataChecksum() override;
    bool restoreFromChunk(PersistInfo::PersistChunk* chunk) override;
    bool storeToChunk(PersistInfo::PersistChunk* chunk) override;

    /// The accumulated light of each texel, row by row.
    const std::vector<ColorF>& getAccumulation() const { return mLightmap; }

    /// The in-place 3 by 3 blur of the bake: border texels keep their
    /// values; every other one takes the 1-2-1 weighted sum over 16 of itself
    /// and its neighbours, the ones before it already blurred.
    static void blurInPlace(std::vector<ColorF>& texels, std::uint32_t size);

private:
    TerrainBlock* getTerrain() const;
    void shadeTexels(TerrainBlock* terrain, LightInfo* light);

    std::vector<ColorF> mLightmap;
    std::uint32_t mLightMapSize = 0;
    std::uint32_t mTerrainBlockSize = 0;
};
