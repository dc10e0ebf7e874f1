// The simulation core against the standard library: finding one of 100,000
// registered objects by id, by id text and by name against std::unordered_map,
// and posting 10,000 events at random times and running them all by advancing
// the clock against std::priority_queue. A counting operator new reports the
// heap allocations per lookup ("allocs" counter), which must stay at zero.
// Creating and deleting objects (from the engine, from script, and a group
// with its members) is measured against new and delete of a plain object,
// and filling and emptying a large set against std::unordered_set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"

#include "countingAllocator.h"

namespace
{
constexpr int ObjectCount = 100000;
constexpr int EventCount = 10000;
constexpr int LookupBatch = 1024;

std::string objectName(int i)
{
    return "benchObject" + std::to_string(i);
}

/// The script engine and the kernel, started once.
void kernel()
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)started;
}

/// The kernel with 100,000 named objects, made once for every benchmark.
struct World
{
    std::vector<SimObjectId> ids;
    std::vector<std::string> names;
    std::vector<std::string> idTexts;
    /// The lookup order: the same random permutation for every contender.
    std::vector<int> order;

    World()
    {
        kernel();
        for (int i = 0; i < ObjectCount; ++i)
        {
            auto* object = new SimObject;
            names.push_back(objectName(i));
            object->assignName(names.back().c_str());
            if (!object->addToSim())
                std::abort();
            Sim::getRootGroup()->addObject(object);
            ids.push_back(object->getId());
            idTexts.push_back(std::to_string(object->getId()));
        }
        std::mt19937 random(17);
        for (int i = 0; i < LookupBatch; ++i)
            order.push_back(static_cast<int>(random() % ObjectCount));
    }
};

World& world()
{
    static World* made = new World;
    return *made;
}

/// Runs body over the lookup order and reports allocations per lookup.
template <class Body>
void runLookups(benchmark::State& state, Body body)
{
    World& w = world();
    std::uint64_t lookups = 0;
    const std::uint64_t before = gAllocations.load();
    for (auto _ : state)
    {
        for (int index : w.order)
            benchmark::DoNotOptimize(body(index));
        lookups += w.order.size();
    }
    state.counters["allocs"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(lookups ? lookups : 1);
    state.SetItemsProcessed(static_cast<std::int64_t>(lookups));
}

// ---- Creation and deletion ------------------------------------------------
// Registered first, so they run before the lookups fill the kernel.

constexpr int CreateBatch = 1000;

void BM_SimCreateAndDelete(benchmark::State& state)
{
    kernel();
    std::vector<SimObject*> made(CreateBatch);
    for (auto _ : state)
    {
        for (SimObject*& object : made)
        {
            object = new SimObject;
            if (!object->addToSim())
                std::abort();
        }
        for (SimObject* object : made)
            object->deleteObject();
    }
    state.SetItemsProcessed(state.iterations() * CreateBatch);
}
BENCHMARK(BM_SimCreateAndDelete);

void BM_SimGroupDelete(benchmark::State& state)
{
    kernel();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* group = new SimGroup;
        if (!group->addToSim())
            std::abort();
        for (int i = 0; i < CreateBatch; ++i)
        {
            auto* object = new SimObject;
            if (!object->addToSim())
                std::abort();
            group->addObject(object);
        }
        state.ResumeTiming();
        group->deleteObject();
    }
    state.SetItemsProcessed(state.iterations() * CreateBatch);
}
BENCHMARK(BM_SimGroupDelete);

// ---- Set membership ------------------------------------------------------
// A set of 5,000 or 20,000 members filled and emptied in a shuffled order,
// against std::unordered_set: the cost per member must not grow with the set.

/// Unregistered, so that they leave the id table to the lookups.
const std::vector<SimObject*>& membershipObjects(std::size_t count)
{
    static std::vector<SimObject*> made;
    while (made.size() < count)
        made.push_back(new SimObject);
    return made;
}

std::vector<SimObject*> shuffledMembers(std::size_t count)
{
    std::vector<SimObject*> order(membershipObjects(count).begin(), membershipObjects(count).begin() +
                                                                      static_cast<std::ptrdiff_t>(count));
    std::shuffle(order.begin(), order.end(), std::mt19937(141));
    return order;
}

void BM_SimSetAddAndRemove(benchmark::State& state)
{
    kernel();
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<SimObject*>& objects = membershipObjects(count);
    const std::vector<SimObject*> removal = shuffledMembers(count);
    auto* set = new SimSet;
    if (!set->addToSim())
        std::abort();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            set->addObject(objects[i]);
        for (SimObject* object : removal)
            set->removeObject(object);
    }
    set->deleteObject();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SimSetAddAndRemove)->Arg(5000)->Arg(20000);

void BM_StdUnorderedSetAddAndRemove(benchmark::State& state)
{
    kernel();
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<SimObject*>& objects = membershipObjects(count);
    const std::vector<SimObject*> removal = shuffledMembers(count);
    std::unordered_set<SimObject*> set;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            set.insert(objects[i]);
        for (SimObject* object : removal)
            set.erase(object);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedSetAddAndRemove)->Arg(5000)->Arg(20000);

void BM_ScriptCreateAndDelete(benchmark::State& state)
{
    kernel();
    // A group of its own: the root group's member list is not what is measured.
    Con::evaluateText("$instantGroup = new SimGroup(benchCreateGroup);");
    Con::evaluateText("function benchCreateAndDelete(%count) { for (%i = 0; %i < %count; %i++) "
                      "{ %o = new ScriptObject(); %o.delete(); } }");
    std::string call = "benchCreateAndDelete(";
    call += std::to_string(CreateBatch);
    call += ");";
    for (auto _ : state)
        Con::evaluateText(call.c_str());
    state.SetItemsProcessed(state.iterations() * CreateBatch);
}
BENCHMARK(BM_ScriptCreateAndDelete);

struct PlainObject
{
    std::uint32_t id = 0;
    std::string name;
};

void BM_StdNewAndDelete(benchmark::State& state)
{
    std::vector<PlainObject*> made(CreateBatch);
    for (auto _ : state)
    {
        std::uint32_t id = 0;
        for (PlainObject*& object : made)
        {
            object = new PlainObject;
            object->id = ++id;
        }
        for (PlainObject* object : made)
            delete object;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CreateBatch);
}
BENCHMARK(BM_StdNewAndDelete);
// ---- By id ----------------------------------------------------------------

void BM_SimLookupById(benchmark::State& state)
{
    World& w = world();
    runLookups(state, [&](int i) { return Sim::lookupObjectById(w.ids[i]); });
}
BENCHMARK(BM_SimLookupById);

void BM_SimLookupByIdText(benchmark::State& state)
{
    World& w = world();
    runLookups(state, [&](int i) { return Sim::lookupObject(w.idTexts[i].c_str()); });
}
BENCHMARK(BM_SimLookupByIdText);

void BM_StdUnorderedMapById(benchmark::State& state)
{
    World& w = world();
    std::unordered_map<SimObjectId, SimObject*> map;
    for (SimObjectId id : w.ids)
        map.emplace(id, Sim::lookupObjectById(id));
    runLookups(state,
               [&](int i)
               {
                   auto found = map.find(w.ids[i]);
                   return found == map.end() ? nullptr : found->second;
               });
}
BENCHMARK(BM_StdUnorderedMapById);

// ---- By name --------------------------------------------------------------

void BM_SimLookupByName(benchmark::State& state)
{
    World& w = world();
    runLookups(state, [&](int i) { return Sim::lookupObject(w.names[i].c_str()); });
}
BENCHMARK(BM_SimLookupByName);

/// Names compared without case, as the engine does, with heterogeneous lookup
/// so that no key string is built per lookup.
struct FoldedHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        std::size_t hash = 14695981039346656037ull;
        for (char c : text)
        {
            hash ^= static_cast<unsigned char>(c | 0x20);
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

struct FoldedEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if ((a[i] | 0x20) != (b[i] | 0x20))
                return false;
        return true;
    }
};

void BM_StdUnorderedMapByName(benchmark::State& state)
{
    World& w = world();
    std::unordered_map<std::string, SimObject*, FoldedHash, FoldedEqual> map;
    for (int i = 0; i < ObjectCount; ++i)
        map.emplace(w.names[i], Sim::lookupObjectById(w.ids[i]));
    runLookups(state,
               [&](int i)
               {
                   auto found = map.find(std::string_view(w.names[i]));
                   return found == map.end() ? nullptr : found->second;
               });
}
BENCHMARK(BM_StdUnorderedMapByName);

// ---- Events ---------------------------------------------------------------

std::uint64_t gFired = 0;

class CountEvent : public SimEvent
{
public:
    void process(SimObject*) override { ++gFired; }
};

std::vector<SimTime> eventDelays()
{
    std::mt19937 random(29);
    std::vector<SimTime> delays;
    for (int i = 0; i < EventCount; ++i)
        delays.push_back(1 + random() % 100000);
    return delays;
}

void BM_SimPostAndAdvance(benchmark::State& state)
{
    World& w = world();
    SimObject* target = Sim::lookupObjectById(w.ids[0]);
    const std::vector<SimTime> delays = eventDelays();
    for (auto _ : state)
    {
        const SimTime now = Sim::getCurrentTime();
        for (SimTime delay : delays)
            Sim::queueEvent(target, new CountEvent, now + delay);
        Sim::advanceToTime(now + 100001);
    }
    benchmark::DoNotOptimize(gFired);
    state.SetItemsProcessed(state.iterations() * EventCount);
}
BENCHMARK(BM_SimPostAndAdvance);

/// The standard queue with the engine's ordering: time, then posting order.
struct QueuedEvent
{
    SimTime time;
    std::uint32_t sequence;
    SimEvent* event;
    bool operator>(const QueuedEvent& other) const
    {
        return time != other.time ? time > other.time : sequence > other.sequence;
    }
};

void BM_StdPriorityQueuePostAndAdvance(benchmark::State& state)
{
    World& w = world();
    SimObject* target = Sim::lookupObjectById(w.ids[0]);
    const std::vector<SimTime> delays = eventDelays();
    SimTime now = 0;
    std::uint32_t sequence = 0;
    for (auto _ : state)
    {
        std::priority_queue<QueuedEvent, std::vector<QueuedEvent>, std::greater<>> queue;
        for (SimTime delay : delays)
            queue.push({now + delay, sequence++, new CountEvent});
        const SimTime targetTime = now + 100001;
        while (!queue.empty() && queue.top().time <= targetTime)
        {
            now = queue.top().time;
            SimEvent* event = queue.top().event;
            queue.pop();
            event->process(target);
            delete event;
        }
        now = targetTime;
    }
    benchmark::DoNotOptimize(gFired);
    state.SetItemsProcessed(state.iterations() * EventCount);
}
BENCHMARK(BM_StdPriorityQueuePostAndAdvance);
} // namespace

BENCHMARK_MAIN();
