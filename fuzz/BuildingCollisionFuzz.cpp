// Preloads a building datablock of a shape made from arbitrary bytes: each
// line is a node name (a leading '*' also makes a mesh object of that
// name), the node's rest position comes from the name's bytes. Whatever the
// names hold (keys repeated, numbers out of range or negative, unpaired
// points), the preload must fail with a reason or succeed with every point
// number inside its slots, and never read past a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/strings/stringTable.h"
#include "fuzzReach.h"
#include "krn_common/gameBuilding.h"
#include "ts/tsShape.h"

namespace
{
constexpr const char* kShapePath = "fuzzbld:/building.dts";
constexpr std::size_t kMaxNames = 128;

void shapeOfNames(TSShape& shape, const std::uint8_t* data, std::size_t size)
{
    shape.names.push_back(String("Root"));
    shape.nodes.push_back({0, -1});
    shape.defaultTranslations.push_back(Point3F(0, 0, 0));
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size && shape.nodes.size() <= kMaxNames; ++i)
    {
        if (i < size && data[i] != '\n')
            continue;
        std::string name(reinterpret_cast<const char*>(data + start), i - start);
        start = i + 1;
        const bool mesh = !name.empty() && name[0] == '*';
        if (mesh)
            name.erase(0, 1);
        // A name ends at its first zero byte, as the name table stores it.
        name = name.c_str();
        shape.names.push_back(String(name.c_str()));
        const std::int32_t nameIndex = std::int32_t(shape.names.size() - 1);
        shape.nodes.push_back({nameIndex, 0});
        const float seed = name.empty() ? 0.0f : float(static_cast<unsigned char>(name.back()));
        shape.defaultTranslations.push_back(Point3F(seed, -seed, seed * 0.5f));
        if (mesh)
            shape.objects.push_back({nameIndex, 0, 0, 0});
    }
    shape.defaultRotations.assign(shape.nodes.size(), Quat16());
    shape.objectStates.assign(shape.objects.size(), TSShape::ObjectState());
    shape.subShapeFirstNode = {0};
    shape.subShapeNumNodes = {std::int32_t(shape.nodes.size())};
    shape.subShapeFirstObject = {0};
    shape.subShapeNumObjects = {std::int32_t(shape.objects.size())};
    shape.bounds = Box3F(-1, -1, -1, 1, 1, 1);
    shape.radius = 1.0f;
    shape.updateDetailLookup();
    shape.rebuildTables();
}

bool pointsInSlots(const GameBuildingData::SegmentLists& lists, std::size_t limit)
{
    for (const auto& [floor, segments] : lists)
        if (floor < 0 || floor >= GameBuildingData::MaxCollisionFloors || segments.empty() ||
            segments.size() > limit)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("fuzzbld:/")));
        Quenor::FS::getMountSystem().mount(String("fuzzbld"), memory);
        return true;
    }();
    if (!started || size > (1u << 16))
        return 0;
    {
        TSShape shape;
        shapeOfNames(shape, data, size);
        MemStream bytes(4096);
        shape.write(bytes);
        FileStream out;
        if (!out.open(String(kShapePath), Quenor::FS::AccessMode::Write))
            return 0;
        out.write(bytes.getStreamSize(), bytes.getBuffer());
    }
    // Every input is read afresh, not from the cache of the last one.
    ResourceManager::get().notifiedFileChanged(Quenor::Path(kShapePath), false);

    GameBuildingData building;
    building.shapeName = StringTable::get().insert(kShapePath);
    String error;
    if (building.preload(true, error))
    {
        if (!error.isEmpty() || !pointsInSlots(building.mFloorSegments, GameBuildingData::MaxFloorPoints) ||
            !pointsInSlots(building.mWallSegments, GameBuildingData::MaxWallPoints))
            std::abort();
        if ((building.mCollisionType == GameBuildingData::CollisionMeshes) ==
            (building.mFloorMeshes.empty() && building.mWallMeshes.empty()))
            std::abort();
    }
    // The shape is the engine's own writing: it always loads, so a failure
    // is the node names' and says so.
    else if (error.isEmpty() || std::strstr(error.c_str(), "Couldn't load shape"))
        std::abort();
    fuzz::reachedReader();
    return 0;
}
