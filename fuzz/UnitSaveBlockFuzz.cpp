// Feeds arbitrary bytes, as the unit block of a saved game of any version,
// to a client copy of a unit. A bad block must be refused with a warning,
// never a crash, a hang or an allocation sized by the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"

namespace
{
/// A client copy, as a connection makes it.
class GhostUnit : public RTSUnit
{
public:
    GhostUnit() { mNetFlags |= ClientGhost; }
};

/// A unit needs a datablock with a shape to register: one node, written to
/// a memory volume, is all the block's reading asks of it.
RTSUnitData* startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("fuzzunit:/")));
    if (!Quenor::FS::getMountSystem().mount(String("fuzzunit"), memory))
        return nullptr;
    TSShape shape;
    shape.names.push_back(String("Root"));
    shape.nodes = {{0, -1}};
    shape.defaultRotations = {Quat16()};
    shape.defaultTranslations = {Point3F(0, 0, 0)};
    shape.subShapeFirstNode = {0};
    shape.subShapeNumNodes = {1};
    shape.subShapeFirstObject = {0};
    shape.subShapeNumObjects = {0};
    {
        FileStream out;
        if (!out.open(String("fuzzunit:/unit.dts"), Quenor::FS::AccessMode::Write))
            return nullptr;
        shape.write(out);
    }
    Con::evaluateText(
        "datablock RTSUnitData(UnitSaveBlockFuzzData) { shapeFile = \"fuzzunit:/unit.dts\"; };");
    // Registration loads the shape; the datablock lets it go before the
    // resource manager ends with the process.
    std::atexit(
        []
        {
            if (SimObject* data = Sim::lookupObject("UnitSaveBlockFuzzData"))
                data->deleteObject();
        });
    return dynamic_cast<RTSUnitData*>(Sim::lookupObject("UnitSaveBlockFuzzData"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RTSUnitData* const unitData = startWorld();
    if (!unitData || size < 1 || size > 4096)
        return 0;
    // The first byte picks the version among those a save file may carry.
    const std::uint32_t version = 202u + data[0] % 20u;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    auto* unit = new GhostUnit;
    if (!unit->onNewDataBlock(unitData, false) || !unit->addToSim())
    {
        delete unit;
        return 0;
    }
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    (void)unit->loadFromStream(stream, version);
    unit->deleteObject();
    fuzz::reachedReader();
    return 0;
}
