// The forest brush's paint action on flat terrain: one action at size 150,
// pressure 1 and item radius 0.1 (about 450,000 picks, each with its ground
// probes and crowding queries), and at size 75 to show the cost follows the
// area. Then the crowding queries alone over the items one action planted:
// the forest data's 2D radius query against Boost.Geometry's R-tree over the
// same item positions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "forest/editor/forestBrush.h"
#include "forest/editor/forestBrushTool.h"
#include "forest/forest.h"
#include "forest/forestDataFile.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "platform/posixVolume.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "util/undo.h"

namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BoostValue = std::pair<BoostPoint, std::uint32_t>;
using BoostTree = bgi::rtree<BoostValue, bgi::quadratic<16>>;

// The same value as the radius that BenchTree gets in the script text, and as the 0.1f added to
// the reach in BM_BoostCrowdingQueries. Change all three together, or the two crowding benchmarks
// answer different questions.
constexpr float kItemRadius = 0.1f;
constexpr std::uint32_t kQueryCount = 450000;
// Half of the terrain's side: 256 squares of size 2 make 512 units. Candidate points up to 150
// away run from 106 to 406 on each axis, so they keep clear of 0 and 512.
const Point3F kCentre(256.0f, 256.0f, 0.0f);

/// Brushes a tool can read its elements from, on a flat 512 m terrain.
struct BrushBenchWorld
{
    // The order matters: the script engine and Sim come before any object, the mount before the
    // first "forestbrushbench:" path, and the terrain file before the script that names it. The
    // named script objects must exist before the tool collects its elements and before reset()
    // looks up the undo manager.
    BrushBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quenor_forest_brush_bench";
        std::filesystem::create_directories(folder);
        Quenor::FS::FileSystemRef fs(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        (void)Quenor::FS::getMountSystem().mount(String("forestbrushbench"), fs);

        TerrainFile file;
        file.setSize(256);
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                file.setHeight(x, y, TerrainFile::metresToHeight(0.0f));
        (void)file.save("forestbrushbench:/flat.ter");
        // Three of these names are used from C++ or by the tool's setup: BenchElement is looked up
        // below to be selected, EUndoManager in reset(), and BenchGround loads the file saved just
        // above.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new TerrainBlock(BenchGround) { terrainFile = \"forestbrushbench:/flat.ter\"; squareSize = 2; };"
            "new UndoManager(EUndoManager);"
            "new ForestItemData(BenchTree) { radius = 0.1; };"
            "new ForestBrush(BenchBrush) { new ForestBrushElement(BenchElement) { forestItemData = BenchTree; }; };"
            "BenchBrush.add(BenchElement);"
            "new GuiTreeViewCtrl(ForestEditBrushTree);");
        {
            FILE* out = std::fopen((folder / "bench.forest").string().c_str(), "wb");
            if (out)
            {
                // The length is passed as a number because the literal holds zero bytes, at which
                // a string-length call would stop early. The file is closed before setDataFile
                // names it.
                std::fwrite("FKDF\x01\0\0\0\0\0\0\0\0", 1, 13, out);
                std::fclose(out);
            }
        }
        forest = new Forest;
        (void)forest->setDataFile("forestbrushbench:/bench.forest");
        (void)forest->addToSim();
        tool = new ForestBrushTool;
        (void)tool->addToSim();
        // Seeded once here and not in reset(), so the sequence of actions as a whole repeats from
        // run to run, rather than each single action.
        tool->setRandomSeed(7);
        tool->setActiveForest(forest);
        tool->setPressure(1.0f);
        // As the brush tree leaves an element picked in it.
        if (SimObject* element = Sim::lookupObject("BenchElement"))
            element->setSelected(true);
        // Has to follow the selection above, since the picked element is what the tool is meant to
        // collect. The "elements" counter of the paint benchmark shows how many it got.
        tool->collectElements();
    }

    /// One paint action on an empty forest; the planted items stay.
    void paint(float size)
    {
        tool->setSize(size);
        tool->_paint(kCentre);
    }
    void reset()
    {
        // The stroke is closed first, so that any undo entry this adds is among those clearAll()
        // then drops. The items go last. This also runs on a fresh world, before the first paint.
        tool->on3DMouseUp(Editor3DMouseEvent{});
        if (auto* undo = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager")))
            undo->clearAll();
        forest->getData()->clear();
    }

    Forest* forest = nullptr;
    ForestBrushTool* tool = nullptr;
};

BrushBenchWorld& world()
{
    // Built on the first call, inside whichever benchmark asks first and before its timed loop.
    // Later callers share it, including the items that the last paint left behind.
    static BrushBenchWorld sWorld;
    return sWorld;
}

void BM_ForestBrushPaint(benchmark::State& state)
{
    BrushBenchWorld& w = world();
    std::size_t planted = 0;
    for (auto _ : state)
    {
        // Emptying the forest is kept out of the measured time. Without the reset a second action
        // would meet the items of the first and its crowding queries would turn picks down.
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
        w.paint(float(state.range(0)));
        state.PauseTiming();
        std::vector<ForestItem> items;
        planted = w.forest->getData()->getItems(&items);
        state.ResumeTiming();
    }
    state.counters["items"] = double(planted);
    state.counters["elements"] = double(w.tool->getElements().size());
}
// Size 75 covers a quarter of the area of size 150 (5625 against 22500 before the factor pi), so a
// cost that follows the area shows as about a quarter of the time.
BENCHMARK(BM_ForestBrushPaint)->Arg(75)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The items of one full action, and the candidate points of as many picks.
struct CrowdingQueries
{
    // Takes a snapshot of the planted items for the R-tree, while the forest benchmark queries the
    // live data. A reset() or paint() after this point would leave the two sides with different
    // items.
    CrowdingQueries()
    {
        BrushBenchWorld& w = world();
        w.reset();
        w.paint(150.0f);
        (void)w.forest->getData()->getItems(&items);
        std::vector<BoostValue> values;
        for (const ForestItem& item : items)
            values.emplace_back(BoostPoint(item.getPosition().x, item.getPosition().y), item.key);
        tree = BoostTree(values.begin(), values.end());
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spot(-150.0f, 150.0f);
        // Rejection sampling gives an even spread over the disc: (100, 100) has squared length
        // 20000 and is kept, (120, 100) has 24400, above 22500, and is drawn again. About 78.5% of
        // the pairs pass.
        while (points.size() < kQueryCount)
        {
            const Point2F offset(spot(random), spot(random));
            if (offset.x * offset.x + offset.y * offset.y <= 150.0f * 150.0f)
                points.emplace_back(kCentre.x + offset.x, kCentre.y + offset.y);
        }
    }
    std::vector<ForestItem> items;
    BoostTree tree;
    std::vector<Point2F> points;
};

CrowdingQueries& crowding()
{
    static CrowdingQueries sQueries;
    return sQueries;
}

void BM_ForestCrowdingQueries(benchmark::State& state)
{
    CrowdingQueries& q = crowding();
    const ForestData& data = *world().forest->getData();
    std::uint32_t hits = 0;
    for (auto _ : state)
    {
        // Cleared for each pass, so the counter reports one run over the points however many
        // iterations the library chooses. It can be set beside the "hits" of the Boost benchmark.
        hits = 0;
        for (const Point2F& point : q.points)
            hits += data.getItems(point, kItemRadius, nullptr);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["items"] = double(q.items.size());
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_ForestCrowdingQueries)->Unit(benchmark::kMillisecond);

void BM_BoostCrowdingQueries(benchmark::State& state)
{
    CrowdingQueries& q = crowding();
    // The reach of the forest query: the pick's radius plus the type's.
    const float reach = kItemRadius + 0.1f;
    std::uint32_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Point2F& point : q.points)
        {
            // Trims the square search area to a circle. With a reach of 0.2, an item at offset
            // (0.15, 0.15) lies in the square, but 0.045 is not below 0.04, so it is no hit.
            const auto near = [&](const BoostValue& value)
            {
                const float dx = bg::get<0>(value.first) - point.x;
                const float dy = bg::get<1>(value.first) - point.y;
                return dx * dx + dy * dy < reach * reach;
            };
            // The box is what lets the tree skip whole nodes; the satisfies predicate is tested on
            // single values and could not prune by itself.
            const bg::model::box<BoostPoint> area(BoostPoint(point.x - reach, point.y - reach),
                                                  BoostPoint(point.x + reach, point.y + reach));
            // Stops at the first match, as the forest query without output does.
            auto it = q.tree.qbegin(bgi::intersects(area) && bgi::satisfies(near));
            hits += it != q.tree.qend() ? 1u : 0u;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["items"] = double(q.items.size());
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_BoostCrowdingQueries)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
