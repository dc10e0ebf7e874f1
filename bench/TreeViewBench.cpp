// The tree view over an object hierarchy of 10,000 objects in 100 groups:
// opening it, expanding every group and building the visible rows (the
// object items are made as the rows are built), rebuilding the rows of the
// open tree, and rebuilding them under a filter. Beside it GLib's GNode builds
// the same hierarchy over the same objects and walks it with g_node_traverse.
// A counting allocator reports the heap allocations per listed row of the
// rebuilds ("allocs"), which must stay at zero.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <cstdint>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "support/gfxRecordingDevice.h"

#include "countingAllocator.h"

namespace
{
constexpr int GroupCount = 100;
constexpr int MembersPerGroup = 100;

// The script engine, a device, the hierarchy (every set expanded) and a tree,
// made once for the program.
struct TreeScene
{
    TreeScene()
    {
        Con::initScriptEngine();
        Sim::init();
        mDevice = new test::GFXRecordingDevice;
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiTreeViewCtrl(TreeViewBench);");
        tree = dynamic_cast<GuiTreeViewCtrl*>(Sim::lookupObject("TreeViewBench"));
        if (tree && tree->getControlProfile())
            (void)tree->getControlProfile()->loadFont();
        world = new SimGroup;
        (void)world->addToSim();
        world->setExpanded(true);
        for (int g = 0; g < GroupCount; ++g)
        {
            auto* group = new SimGroup;
            (void)group->addToSim();
            group->setExpanded(true);
            world->addObject(group);
            for (int m = 0; m < MembersPerGroup; ++m)
            {
                auto* member = new SimObject;
                (void)member->addToSim();
                group->addObject(member);
            }
        }
    }

    GuiTreeViewCtrl* tree = nullptr;
    SimGroup* world = nullptr;
    test::GFXRecordingDevice* mDevice = nullptr;
};

TreeScene& scene()
{
    static TreeScene s;
    return s;
}

void BM_TreeViewOpenExpandBuild(benchmark::State& state)
{
    TreeScene& s = scene();
    for (auto _ : state)
    {
        s.tree->showObjectTree(s.world, false);
        s.tree->buildVisibleTree(false);
        benchmark::DoNotOptimize(s.tree->visibleItems().size());
    }
    state.counters["rows"] = static_cast<double>(s.tree->visibleItems().size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.tree->visibleItems().size()));
}
BENCHMARK(BM_TreeViewOpenExpandBuild)->Unit(benchmark::kMillisecond);

void runRebuilds(benchmark::State& state, const char* filter)
{
    TreeScene& s = scene();
    s.tree->showObjectTree(s.world, false);
    s.tree->setFilterText(filter);
    s.tree->buildVisibleTree(false);
    std::uint64_t rows = 0;
    const std::uint64_t before = gAllocations.load();
    for (auto _ : state)
    {
        s.tree->buildVisibleTree(false);
        rows += s.tree->visibleItems().size();
    }
    state.counters["allocs"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(rows ? rows : 1);
    state.counters["rows"] = static_cast<double>(s.tree->visibleItems().size());
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
    s.tree->clearFilterText();
}

void BM_TreeViewRebuildRows(benchmark::State& state)
{
    runRebuilds(state, "");
}
BENCHMARK(BM_TreeViewRebuildRows)->Unit(benchmark::kMillisecond);

void BM_TreeViewRebuildFiltered(benchmark::State& state)
{
    // Ids ending in 7: one row in ten, and every group searched.
    runRebuilds(state, "7:");
}
BENCHMARK(BM_TreeViewRebuildFiltered)->Unit(benchmark::kMillisecond);

gboolean countNode(GNode* node, gpointer count)
{
    benchmark::DoNotOptimize(node->data);
    ++*static_cast<std::uint64_t*>(count);
    return FALSE;
}

/// The world's groups and their members as GNodes over the same objects.
GNode* gnodeHierarchy(SimGroup* world)
{
    GNode* root = g_node_new(world);
    for (SimObject* member : *world)
    {
        GNode* groupNode = g_node_append_data(root, member);
        for (SimObject* leaf : *static_cast<SimGroup*>(member))
            (void)g_node_append_data(groupNode, leaf);
    }
    return root;
}

void BM_GNodeBuildTraverse(benchmark::State& state)
{
    TreeScene& s = scene();
    std::uint64_t visited = 0;
    for (auto _ : state)
    {
        GNode* root = gnodeHierarchy(s.world);
        std::uint64_t count = 0;
        g_node_traverse(root, G_PRE_ORDER, G_TRAVERSE_ALL, -1, &countNode, &count);
        visited = count;
        g_node_destroy(root);
    }
    state.counters["rows"] = static_cast<double>(visited);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(visited));
}
BENCHMARK(BM_GNodeBuildTraverse)->Unit(benchmark::kMillisecond);

void BM_GNodeTraverse(benchmark::State& state)
{
    TreeScene& s = scene();
    GNode* root = gnodeHierarchy(s.world);
    std::uint64_t visited = 0;
    for (auto _ : state)
    {
        std::uint64_t count = 0;
        g_node_traverse(root, G_PRE_ORDER, G_TRAVERSE_ALL, -1, &countNode, &count);
        visited += count;
    }
    g_node_destroy(root);
    state.SetItemsProcessed(static_cast<std::int64_t>(visited));
}
BENCHMARK(BM_GNodeTraverse)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
