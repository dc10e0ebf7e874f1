// The tree view's natural-order sort of its top level: 10,000 items named
// "Item N" with random N and mixed case, sorted as KRN_sort sorts them
// (case-sensitively, each label built once per sort), against std::sort of
// the same names by glibc's strverscmp. Times only: the engine's comparison
// also skips blanks, so the two orders differ where case differs.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gui/controls/guiTreeViewCtrl.h"

namespace
{
constexpr int kItems = 10000;

std::vector<std::string> names()
{
    std::mt19937 random(183);
    std::vector<std::string> out;
    out.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
    {
        std::string name = "Item " + std::to_string(random() % 100000);
        for (char& c : name)
            if (random() % 2)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
        out.push_back(name);
    }
    return out;
}

void TreeViewKrnSort(benchmark::State& state)
{
    GuiTreeViewCtrl tree;
    std::vector<GuiTreeViewCtrl::Item*> order;
    for (const std::string& name : names())
        order.push_back(tree.itemById(tree.insertItem(0, name.c_str(), "", "", 0, 0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        // The same unsorted top level each time.
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            order[i]->prevSibling = i ? order[i - 1] : nullptr;
            order[i]->nextSibling = i + 1 < order.size() ? order[i + 1] : nullptr;
        }
        GuiTreeViewCtrl::Item* head = order.front();
        state.ResumeTiming();
        tree.sortSiblings(head, true, false, false);
        benchmark::DoNotOptimize(head);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(TreeViewKrnSort)->Unit(benchmark::kMillisecond);

void StdSortStrverscmp(benchmark::State& state)
{
    const std::vector<std::string> source = names();
    std::vector<const char*> work(source.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::size_t i = 0; i < source.size(); ++i)
            work[i] = source[i].c_str();
        state.ResumeTiming();
        std::sort(work.begin(), work.end(), [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(StdSortStrverscmp)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
