// New terrains from script: TerrainBlock::createNew writes a square file
// beside the mission, flat or of fractal noise, and TerrainBlock::import
// builds one from a grey height map and one opacity map per material. Both
// add the block to "MissionGroup" when they make one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/fileSystemFunctions.h"
#include "core/resource.h"
#include "gfx/bitmap/gBitmap.h"
#include "terrain/terrCell.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "util/noise2d.h"

namespace
{
/// The longest record, file name or channel an opacity list may hold.
constexpr std::size_t kImportFieldLength = 2047;
// The same seed serves every terrain, so two calls do not differ by their seed.
constexpr std::int32_t kNoiseSeed = 134208587;

/// The pieces of text between the separators; none for an empty text.
std::vector<std::string> splitUnits(const char* text, const char* separators)
{
    std::vector<std::string> units;
    if (!text || !*text)
        return units;
    std::string current;
    // The loop runs onto the closing zero, which ends the last piece as a separator would. Empty
    // pieces are kept: "a\tb" gives two pieces, "a\t" gives "a" and an empty one. Callers that
    // compare counts depend on this.
    for (const char* c = text;; ++c)
        if (!*c || std::strchr(separators, *c))
        {
            // A longer piece is cut here and its tail dropped; the tail does not spill into the
            // next piece.
            units.push_back(current.substr(0, kImportFieldLength));
            current.clear();
            if (!*c)
                break;
        }
        else
            current += *c;
    return units;
}

// Without a "MissionGroup", or when that name belongs to something other than a SimGroup, the cast
// gives null and the object stays outside any group set here.
void addToMissionGroup(SimObject* object)
{
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
        group->addObject(object);
}

/// Registers the new block under the name; deleted when that fails.
std::int32_t registerNewBlock(TerrainBlock* block, const char* name)
{
    // The name is set before registration. A null or empty name leaves the block's present one
    // alone, which terrainImport relies on: it names its block earlier and passes null.
    if (name && *name)
        (void)block->assignName(name);
    if (!block->addToSim())
    {
        // The block belongs to this function from the call on: after a failure the caller's
        // pointer is dead, and the 0 returned is all it may use.
        delete block;
        return 0;
    }
    addToMissionGroup(block);
    return std::int32_t(block->getId());
}
} // namespace

// ---- createNew -----------------------------------------------------------------------

namespace
{
// Returns the id of the new block, or 0 when the resolution is refused, the file cannot be opened
// or registration fails.
std::int32_t terrainCreateNew(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    const char* terrainName = argv[1].getText();
    // Read as 64 bits so that the range check sees the real number: 4294967297 cut to 32 bits
    // would pass as 1. Text that is no number reads as 0 and is refused.
    const std::int64_t resolution = std::atoll(argv[2].getText());
    const char* materialName = argv[3].getText();
    const bool genNoise = argv[4].getBool();
    if (resolution < 1 || resolution > 4096)
    {
        Con::errorLine("TerrainBlock::createNew - the resolution %lld is outside 1 to 4096.",
                       static_cast<long long>(resolution));
        return 0;
    }

    Vector<String> materials;
    materials.push_back(String(materialName));
    auto* block = new TerrainBlock;
    String path = TerrainBlock::missionTerrainPath();
    // The file has to exist before the block can open it. The outcome of the creation is not
    // looked at here; a failure shows when setFile cannot open the path.
    TerrainFile::create(&path, std::uint32_t(resolution), materials);
    if (!block->setFile(path))
    {
        Con::errorLine("TerrainBlock::createNew - error creating '%s'", path.c_str());
        // Nothing is left behind of a failed terrain.
        if (Quenor::FS::isFile(Quenor::Path(path)))
            (void)Quenor::FS::removePath(Quenor::Path(path));
        // The block was not registered yet, so a plain delete is enough.
        delete block;
        return 0;
    }
    MatrixF transform = block->getTransform();
    transform.setPosition(Point3F(0.0f, 0.0f, 0.0f));
    block->setTransform(transform);

    if (genNoise)
    {
        TerrainFile* file = block->getFile();
        const std::uint32_t size = file->getSize();
        // Rows follow one another, so a point lies at y * size + x. At the largest resolution this
        // is 4096 * 4096 floats, or 64 MiB.
        std::vector<float> field(std::size_t(size) * size, 0.0f);
        Noise2D noise;
        noise.setSeed(kNoiseSeed);
        (void)noise.fBm(field.data(), size, 4, 1.0f, 3.0f);
        float low = 0.0f, high = 0.0f;
        Noise2D::getMinMax(field.data(), size, low, high);
        // A field without relief (a 1 x 1 terrain) lies at the lowest height.
        const float range = high - low;
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                // The field is stretched to heights from 30 to 330 metres, whatever its own range.
                // With low -0.5 and high 0.5, a value of 0 becomes 0.5 * 300 / 1 + 30 = 180
                // metres.
                const float value = field[std::size_t(y) * size + x];
                // Not used.
                const float metres = range > 0.0f ? (value - low) * 300.0f / range + 30.0f : 30.0f;
                file->setHeight(x, y, TerrainFile::metresToHeight(metres));
            }
        const Point2I whole{std::int32_t(size), std::int32_t(size)};
        // The grid is updated only after the last height is set, and the cells are refreshed from
        // the finished terrain.
        block->updateGrid(Point2I(0, 0), whole, false);
        // A file smaller than TerrCell::LeafSize gets no quadtree in _rebuildQuadtree, so there
        // may be no root.
        if (TerrCell* root = block->getRootCell())
            root->refreshRegion(RectI(0, 0, whole.x, whole.y), true);
        block->markLayerTextureDirty();
        // Listeners receive a block that has not been registered yet; that happens in the return
        // below.
        TerrainBlock::smUpdateSignal.notify(TerrainBlock::LayersUpdate, block, Point2I(0, 0), whole);
    }
    return registerNewBlock(block, terrainName);
}

// The counts include argv[0], which the function does not read, so a script passes exactly four
// arguments.
ConsoleConstructor gTerrainCreateNewRecord("TerrainBlock", "createNew", &terrainCreateNew, "", 5, 5);
} // namespace

// ---- import ---------------------------------------------------------------------------------

namespace
{
// Each refusal returns 0 before a block is created or changed, so a bad map or list leaves an
// existing terrain as it was.
std::int32_t terrainImport(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    const char* terrainName = argv[1].getText();
    const char* heightMapFile = argv[2].getText();
    const float metersPerPixel = argv[3].getFloat();
    const float heightScale = argv[4].getFloat();
    const char* opacityLayerFiles = argv[5].getText();
    const char* materialNames = argv[6].getText();
    // Left out, the last argument means true; argc counts argv[0] as well, so 8 means that it was
    // given.
    const bool flipYAxis = argc < 8 || argv[7].getBool();

    Resource<GBitmap> heightMap = GBitmap::load(Quenor::Path(heightMapFile));
    if (heightMap.isNull())
    {
        Con::errorLine("Heightmap failed to load!");
        return 0;
    }
    const std::uint32_t w = std::max<std::uint32_t>(1, heightMap->getWidth());
    const std::uint32_t h = std::max<std::uint32_t>(1, heightMap->getHeight());
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
    // 296 and is refused.
    if (w != h || (w & (w - 1)) != 0)
    {
        Con::errorLine("Height map must be square and power of two in size!");
        return 0;
    }
    if (w < 128 || w > 4096)
    {
        Con::errorLine("Height map must be between 128 and 4096 in size!");
        return 0;
    }

    // Empty records stay in this list, since its size is compared with the number of material
    // names further down.
    const std::vector<std::string> records = splitUnits(opacityLayerFiles, "\n");
    std::vector<std::unique_ptr<GBitmap>> opacities;
    for (const std::string& record : records)
    {
        // A record is a file name, a tab and a channel letter. Without a tab the channel is empty
        // and the record is passed over.
        const std::size_t tab = record.find('\t');
        const std::string fileName = record.substr(0, tab).substr(0, kImportFieldLength);
        const std::string channel =
            tab == std::string::npos ? std::string() : record.substr(tab + 1).substr(0, kImportFieldLength);
        if (fileName.empty() || channel.empty())
            continue;
        Resource<GBitmap> source = GBitmap::load(Quenor::Path(fileName.c_str()));
        if (source.isNull() || source->getWidth() != w || source->getHeight() != w)
        {
            Con::errorLine("The opacity map '%s' doesn't match height map size!", fileName.c_str());
            return 0;
        }
        auto opacity = std::make_unique<GBitmap>(w, w, false, GFXFormatA8);
        std::uint8_t* out = opacity->getBits(0);
        const std::uint32_t bytes = source->getBytesPerPixel();
        const std::uint8_t* in = source->getBits(0);
        // A source with one byte per pixel is copied as it stands, whatever channel the record
        // names.
        if (bytes < 2)
            std::memcpy(out, in, std::size_t(w) * w);
        else
        {
            // The offset of the channel within a pixel; any other text, a small "r" included,
            // leaves it at -1. For "G" in a three-byte image, pixel 2 comes from in[2 * 3 + 1],
            // while "A" there fails the range test and gives zeros.
            std::int32_t byte = -1;
            if (channel == "R")
                byte = 0;
            else if (channel == "G")
                byte = 1;
            else if (channel == "B")
                byte = 2;
            else if (channel == "A")
                byte = 3;
            // A channel the image does not have leaves the map zero.
            if (byte >= 0 && std::uint32_t(byte) < bytes)
                for (std::size_t i = 0; i < std::size_t(w) * w; ++i)
                    out[i] = in[i * bytes + std::uint32_t(byte)];
            else
                std::memset(out, 0, std::size_t(w) * w);
        }
        opacities.push_back(std::move(opacity));
    }

    // Each pixel takes the layer of its strongest opacity, the later on a tie.
    Vector<std::uint8_t> layerMap;
    layerMap.setSize(w * w);
    for (std::size_t i = 0; i < std::size_t(w) * w; ++i)
    {
        // With no opacity maps every pixel gets layer 0.
        std::uint32_t best = 0;
        std::uint8_t bestValue = 0;
        for (std::uint32_t k = 0; k < opacities.size(); ++k)
        {
            const std::uint8_t value = opacities[k]->getBits(0)[i];
            // Values of 10, 80 and 80 choose layer 2. Where all maps are zero the last layer wins,
            // not the first.
            if (k == 0 || value >= bestValue)
            {
                best = k;
                bestValue = value;
            }
        }
        // Layer ids are single bytes, so a higher index is held at 255 instead of wrapping round
        // to a low layer.
        layerMap[std::uint32_t(i)] = std::uint8_t(std::min<std::uint32_t>(best, 255));
    }
    opacities.clear();

    const std::vector<std::string> names = splitUnits(materialNames, "\t\n");
    // Two empty lists match and pass. A trailing newline in the opacity list adds an empty record,
    // which counts here too.
    if (names.size() != records.size())
    {
        Con::errorLine("Number of Materials and Layer maps must be equal.");
        return 0;
    }
    Vector<String> materials;
    for (const std::string& name : names)
        materials.push_back(String(name.c_str()));

    // A terrain already bearing the name is changed in place and keeps its id; an object of
    // another type does not count as a match.
    if (auto* existing = dynamic_cast<TerrainBlock*>(Sim::lookupObject(terrainName)))
    {
        (void)existing->importMaps(*heightMap, heightScale, metersPerPixel, layerMap, materials, flipYAxis);
        return std::int32_t(existing->getId());
    }
    // The name must be set before importMaps, which builds the new file's name from it.
    // registerNewBlock therefore gets no name.
    auto* block = new TerrainBlock;
    if (terrainName && *terrainName)
        (void)block->assignName(terrainName);
    (void)block->importMaps(*heightMap, heightScale, metersPerPixel, layerMap, materials, flipYAxis);
    return registerNewBlock(block, nullptr);
}

ConsoleConstructor gTerrainImportRecord("TerrainBlock", "import", &terrainImport, "", 7, 8);
} // namespace

bool TerrainBlock::importMaps(const GBitmap& heightMap, float heightScale, float metersPerPixel,
                              const Vector<std::uint8_t>& layerMap, const Vector<String>& materials,
                              bool flipYAxis)
{
    // A block without a file first gets a blank one to import into; a block that has one keeps its
    // path.
    if (!getFile())
    {
        const char* name = getName().c_str();
        const String path = Quenor::FS::makeUniquePath("levels", name && *name ? name : "terrain", "ter");
        TerrainFile blank;
        blank.setSize(256);
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                blank.setHeight(x, y, 0);
        // setFile takes a path, so the blank has to be saved before the block can open it.
        if (blank.save(path.c_str()))
            (void)setFile(path);
        mTerrFileName = path;
    }
    // Asked again, since the steps above may just have set the file or failed to.
    if (TerrainFile* file = getFile())
        file->import(heightMap, heightScale, layerMap, materials, flipYAxis);
    mSquareSize = metersPerPixel;
    // A block fresh from terrainImport is not registered yet and skips this; one already in the
    // simulation must renew its bounds and flag the change.
    if (isProperlyAdded())
    {
        _updateBounds();
        markDirtyBits(SizeMask | HeightMapChangeMask);
    }
    return true;
}
