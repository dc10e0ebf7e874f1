// TerrainFile: the data of one height-field terrain as a ".ter" file holds it:
// a square grid of 16-bit heights, a layer value per sample, the materials the
// layer values name, and a quadtree of per-square height ranges (the grid map)
// that collision and rendering use to reject whole regions.
//
// Contract: main thread only. Loaded as a shared Resource<TerrainFile>; every
// TerrainBlock naming the same file uses the same object. The reader checks
// every count and size against the bytes that remain before it allocates, and
// refuses a bad file with one console error line. Sample lookups by
// coordinates wrap both coordinates modulo the size.
#pragma once

#include <cstdint>
#include <vector>

#include "core/resource.h"
#include "core/strings/stringTable.h"
#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "materials/materialList.h"
#include "math/mPoint2.h"

class GBitmap;
class Stream;
class TerrainMaterial;

/// One square of one grid level: the height range over its samples, how far
/// the samples stray from its two triangles, and its split and hole flags.
struct TerrainSquare
{
    enum Flags : std::uint16_t
    {
        Split45 = 1,
        Empty = 2,
        HasEmpty = 4,
    };

    std::uint16_t minHeight = 0xFFFF;
    std::uint16_t maxHeight = 0;
    std::uint16_t heightDeviance = 0;
    std::uint16_t flags = 0;
};
static_assert(sizeof(TerrainSquare) == 8);

class TerrainFile
{
public:
    /// The version this engine reads and writes; older ones are read only.
    static constexpr std::uint8_t FILE_VERSION = 7;
    /// Layer value of a hole.
    static constexpr std::uint8_t HoleLayer = 255;
    /// One stored height unit in metres.
    static constexpr float HeightScale = 0.03125f;

    TerrainFile();
    virtual ~TerrainFile();

    /// Reads a ".ter" file from stream (positioned at its version byte).
    /// Null, with one console error line naming path, when the file is
    /// damaged, too short or of an unknown version.
    static TerrainFile* load(Stream& stream, const Quenor::Path& path);
    /// The version-7 form; false when the stream reports an error.
    bool write(Stream& stream) const;
    /// Writes the version-7 form to path, replacing the file only when every
    /// byte was written.
    bool save(const char* path) const;

    /// Writes a new flat terrain at 512 m named after path (a mission keeps
    /// its folder and name, anything else goes to the terrain folder) under a
    /// free ".ter" name, which is returned through path.
    static void create(String* path, std::uint32_t size, const Vector<String>& materials);

    /// Raises size to a power of two and makes every sample layer 0 at 512 m.
    void setSize(std::uint32_t size);
    /// Blurs the heights steps times with a 3 x 3 kernel; factor in [0, 1].
    /// The grid map is left to the caller.
    void smooth(float factor, std::uint32_t steps);
    /// Takes the heights from a grey image (or a 16-bit R5G6B5 one read as
    /// one big-endian sample), the layer map (size x size values) and the
    /// materials.
    void import(const GBitmap& heightMap, float heightScale, const Vector<std::uint8_t>& layerMap,
                const Vector<String>& materials, bool flipYAxis);
    /// Recomputes the height ranges of the grid squares over [min, max].
    void updateGrid(const Point2I& min, const Point2I& max);

    std::uint16_t getHeight(std::uint32_t x, std::uint32_t y) const
    {
        return mHeightMap[(x % mSize) + (y % mSize) * mSize];
    }
    void setHeight(std::uint32_t x, std::uint32_t y, std::uint16_t height)
    {
        mHeightMap[(x % mSize) + (y % mSize) * mSize] = height;
    }
    std::uint8_t getLayerIndex(std::uint32_t x, std::uint32_t y) const
    {
        return mLayerMap[(x % mSize) + (y % mSize) * mSize];
    }
    void setLayerIndex(std::uint32_t x, std::uint32_t y, std::uint8_t layer)
    {
        mLayerMap[(x % mSize) + (y % mSize) * mSize] = layer;
    }
    /// The internal name of the material at the sample, or the empty name.
    InternedString getMaterialName(std::uint32_t x, std::uint32_t y) const;

    /// The square of level holding sample (x, y), wrapped; null above the top level.
    const TerrainSquare* findSquare(std::uint32_t level, std::uint32_t x, std::uint32_t y) const;
    TerrainSquare* findSquare(std::uint32_t level, std::uint32_t x, std::uint32_t y);

    std::uint32_t getSize() const { return mSize; }
    std::uint32_t getGridLevels() const { return mGridLevels; }
    std::uint32_t getFileVersion() const { return mFileVersion; }
    bool needsResaving() const { return mNeedsResaving; }
    void setNeedsResaving(bool needs) { mNeedsResaving = needs; }
    const Quenor::Path& getSourcePath() const { return mFilePath; }

    /// A sample coordinate of any sign wrapped into [0, size).
    std::uint32_t wrapCoordinate(std::int64_t v) const
    {
        const std::int64_t size = mSize;
        return std::uint32_t(((v % size) + size) % size);
    }
    /// 0 and values that are no power of two go up to the next one
    /// (at most 2^31).
    static std::uint32_t raiseToPowerOfTwo(std::uint32_t value);

    /// Metres to stored height units, rounded; saturates at 0 and 65535, NaN gives 0.
    static std::uint16_t metresToHeight(float metres);
    static float heightToMetres(std::uint16_t height) { return height * HeightScale; }

    /// Empties the materials and resolves each name (an unknown one gives the
    /// warning material); the list is never left empty.
    void _resolveMaterials(const Vector<String>& names);
    /// The names the rendering side knows each material by: the file name of
    /// its diffuse map.
    void _initMaterialList();
    void _buildGridMap();

    Vector<TerrainMaterial*> mMaterials;
    std::uint32_t mSize = 256;
    std::vector<std::uint8_t> mLayerMap;
    std::vector<std::uint16_t> mHeightMap;
    std::vector<TerrainSquare> mGridMapPool;
    std::uint32_t mGridLevels = 0;
    /// Start of each level inside mGridMapPool, level 0 first.
    std::vector<TerrainSquare*> mGridMap;
    /// Instances named after the materials' diffuse maps; a ray hit reports
    /// the one of its layer value.
    MaterialList mMaterialList;
    std::uint32_t mFileVersion = FILE_VERSION;
    bool mNeedsResaving = false;
    Quenor::Path mFilePath;

private:
    /// How far the samples of the square of side span at (x0, y0) stray from
    /// its triangles under each split; fraction[i] is i / span and reverse[i]
    /// 1 - fraction[i]. A split not wanted is left at 0.
    void measureDeviance(std::uint32_t x0, std::uint32_t y0, std::uint32_t span, const float* fraction,
                         const float* reverse, bool want45, bool wantOther, float& dev45, float& devOther) const;
    class Reader;
    bool _load(Reader& reader, Vector<String>& names);
    bool _loadLegacy(Reader& reader, Vector<String>& names);
};

template <>
ResourceBase::Signature Resource<TerrainFile>::signature();
template <>
void* Resource<TerrainFile>::create(const Quenor::Path& path);
