// Reads arbitrary bytes as a level's grid file into a made map of other
// dimensions, then routes once through whatever graph it stored. A damaged
// file must be refused whole, without allocating beyond what its bytes
// hold, and an accepted one must leave a graph whose every index is sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapTeleportersGraph.h"

namespace
{
struct GridFuzzEngine
{
    GridFuzzEngine()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GridFuzzEngine engine;
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    CGameMap map;
    map.setGridSize(13, 9, 2);
    if (map.loadGridData(stream))
    {
        const MapTeleportersGraph& graph = map.workingGraph();
        for (const auto& list : graph.mEdges)
            for (const MapTeleportersGraph::Edge& edge : list)
                if (edge.target < 0 || edge.target >= graph.nodeCount())
                    std::abort();
        for (const auto& [index, node] : graph.mNodes)
            if (index < 0 || index >= graph.nodeCount() || node.floor < 0 || node.floor >= 2)
                std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
