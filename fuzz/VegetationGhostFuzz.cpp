// Feeds arbitrary bytes, as a server's ghost updates, to client copies of the
// vegetation objects over a flat terrain, then lets them place. An update
// must never be read past its end, name a file outside the mounted roots, or
// leave a count above its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/viewFrustum.h"
#include "qnr/fx/fxFoliageReplicator.h"
#include "qnr/fx/fxShapeReplicator.h"
#include "qnr/fx/groundCover.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Builds one small world on the first call and keeps it for the process: a null graphics device,
// client and server scene graphs, a terrain and a camera frustum. Each input is then unpacked
// three times from its first byte, by a shape replicator, a foliage replicator and a ground cover,
// each with its own copy of the bytes. The limits and file names an update leaves behind are
// checked before placement runs, and a broken one aborts.
struct EffectGhostWorld
{
    // The terrain and frustum members are already constructed when this body starts; it brings up
    // the engine and simulation before creating the scene managers and filling the terrain.
    EffectGhostWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        auto* file = new TerrainFile;
        file->setSize(32);
        // Heights repeat from 0 to 6 metres along the diagonals: x = 5, y = 4 gives 9 % 7 = 2.
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x)
                file->setHeight(x, y, TerrainFile::metresToHeight(float((x + y) % 7)));
        // Runs once the heights are final, and before the terrain takes the file.
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("memory/effectGhost.ter"), file);
        terrain.setFile(handle);
        terrain.setSquareSize(4.0f);
        terrain._updateBounds();
        // 32 squares of 4 units span 128, so moving the corner to -64 centres the terrain on the
        // origin.
        MatrixF at(true);
        at.setPosition(Point3F(-64.0f, -64.0f, 0.0f));
        terrain.setTransform(at);
        gClientSceneGraph->registerSceneObject(&terrain);
        // The camera stands within the terrain's span and well above its highest point of 6
        // metres.
        MatrixF camera(true);
        camera.setPosition(Point3F(5.0f, -20.0f, 30.0f));
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 3000.0f, camera);
    }
    GFXNullDevice* device;
    TerrainBlock terrain;
    ViewFrustum frustum;
};

// Longer inputs are skipped before any ghost is created.
constexpr std::size_t kMaxUpdateBytes = 1500;

// A null or empty name passes because it names no file; the null test comes first so that the text
// is read only from a real string.
bool safeName(InternedString name)
{
    return name.isNull() || !name.c_str()[0] || TSStatic::isSafeShapeName(name.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectGhostWorld world;
    if (size > kMaxUpdateBytes)
        return 0;
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        fxShapeReplicator shapes;
        // The flag is added to those the constructor set, and before unpacking, so the update is
        // read by an object already marked as a client copy.
        shapes.setNetFlags(shapes.getNetFlags() | NetObject::ClientGhost);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        shapes.unpackUpdate(nullptr, &stream);
        const fxShapeReplicator::FieldData& f = shapes.fields();
        if (f.mShapeCount > ReplicatorLimits::kMaxShapeCount ||
            f.mShapeRetries > ReplicatorLimits::kMaxRetries || !safeName(f.mShapeFile))
            std::abort();
        // No shape file is mounted: a placement ends at its first copy.
        shapes.rebuildShapes();
        if (shapes.getPlacedCount() != 0)
            std::abort();
    }
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        fxFoliageReplicator foliage;
        foliage.setNetFlags(foliage.getNetFlags() | NetObject::ClientGhost);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        foliage.unpackUpdate(nullptr, &stream);
        // A mutable reference, because the counts are lowered in place after the check.
        fxFoliageReplicator::FieldData& f = foliage.fields();
        if (f.mFoliageCount > fxFoliageReplicator::kMaxFoliageCount ||
            f.mFoliageRetries > ReplicatorLimits::kMaxRetries || !safeName(f.mFoliageFile))
            std::abort();
        // A placement over the terrain, kept short: the bounds above allow
        // minutes of rays.
        f.mFoliageCount = std::min<std::uint32_t>(f.mFoliageCount, 64);
        // Lowered only after the limits were tested; doing it earlier would hide a count the
        // update should not have been able to set.
        f.mFoliageRetries = std::min<std::uint32_t>(f.mFoliageRetries, 4);
        foliage.setPlaced(true);
        foliage.placeFoliage();
        // Placement may yield fewer than the 64 requested, so the count has only an upper bound,
        // but the written count must match it exactly.
        if (foliage.getFoliageCount() > 64 || foliage.getWrittenCount() != foliage.getFoliageCount() ||
            foliage.getBins().size() > fxFoliageReplicator::kMaxCullingBins + 1)
            std::abort();
    }
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        GroundCover cover;
        cover.setNetFlags(cover.getNetFlags() | NetObject::ClientGhost);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        cover.unpackUpdate(nullptr, &stream);
        // Tests what the update left, ahead of the lowering below.
        if (cover.mGridSize > GroundCover::kMaxGridSize || cover.mMaxPlacement > GroundCover::kMaxElements)
            std::abort();
        for (InternedString shape : cover.mShapeFilenames)
            if (!safeName(shape))
                std::abort();
        // A few cells over the terrain: the bounds above allow many.
        cover.mGridSize = std::min(cover.mGridSize, 6);
        // std::min only lowers, so a smaller value from the update, zero included, reaches the
        // cell update unchanged.
        cover.mMaxPlacement = std::min(cover.mMaxPlacement, 2000);
        // The cover is never registered with the scene; it borrows the manager for the cell update
        // and gives it up before it is destroyed.
        cover.setSceneManager(gClientSceneGraph);
        cover._updateCells(world.frustum);
        // Grid entries may be null. Billboards and shapes share one budget per cell, equal to the
        // highest placement left above.
        for (const CoverCell* cell : cover.getGrid())
            if (cell && cell->billboards.size() + cell->shapes.size() > 2000u)
                std::abort();
        cover.setSceneManager(nullptr);
    }
    // Reached only when all three objects have passed their checks, as each failure aborts.
    fuzz::reachedReader();
    return 0;
}
