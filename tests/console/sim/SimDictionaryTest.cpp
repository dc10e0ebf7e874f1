#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"

namespace
{
/// A registered object in the root group, deleted with the kernel.
SimObject* newObject(const char* name = nullptr)
{
    SimObject* object = test::newRegisteredObject(name);
    Sim::getRootGroup()->addObject(object);
    return object;
}
} // namespace

TEST(SimDictionary, IdTableGrowsAndFindsEveryObject)
{
    test::SimKernel kernel;
    SimIdDictionary* ids = Sim::getIdDictionary();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->getTableSize(), SimIdDictionary::InitialTableSize);

    std::vector<SimObject*> objects;
    const std::uint32_t pagesBefore = ids->getPageCount();
    for (int i = 0; i < 10000; ++i)
        objects.push_back(newObject());
    EXPECT_GE(ids->getPageCount(), pagesBefore + 10000 / SimIdDictionary::PageSize);
    EXPECT_GE(ids->getCount(), 10000u);
    for (SimObject* object : objects)
        ASSERT_EQ(Sim::lookupObjectById(object->getId()), object);

    // Every other one goes; the rest are still found, the gone ones not.
    std::vector<SimObjectId> gone;
    for (std::size_t i = 0; i < objects.size(); i += 2)
    {
        gone.push_back(objects[i]->getId());
        objects[i]->deleteObject();
    }
    for (SimObjectId id : gone)
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    for (std::size_t i = 1; i < objects.size(); i += 2)
        ASSERT_EQ(Sim::lookupObjectById(objects[i]->getId()), objects[i]);
}

// The id table may be read from any thread: a reader never misses an object
// that stays, nor finds one that has gone, while the main thread makes,
// deletes and regrows around it.
TEST(SimDictionary, IdTableAnswersAnotherThreadWhileItChangesAndGrows)
{
    test::SimKernel kernel;
    SimIdDictionary* ids = Sim::getIdDictionary();
    SimObject* stays = newObject();
    const SimObjectId staysId = stays->getId();
    SimObject* goes = newObject();
    const SimObjectId goesId = goes->getId();
    goes->deleteObject();

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire))
        {
            if (ids->find(staysId) != stays || ids->find(goesId) != nullptr)
                wrong.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    std::vector<SimObject*> made;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 6000; ++i)
            made.push_back(newObject());
        for (std::size_t i = 0; i < made.size(); i += 2)
            made[i]->deleteObject();
        std::vector<SimObject*> kept;
        for (std::size_t i = 1; i < made.size(); i += 2)
            kept.push_back(made[i]);
        made.swap(kept);
    }
    // The reader has read at least once before it stops.
    while (reads.load() == 0)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(ids->getPageCount(), 1u);
    for (SimObject* object : made)
        ASSERT_EQ(ids->find(object->getId()), object);
}

// Pages emptied by the main thread are given to the next ids at once: a
// reader on another thread, which takes no lock, never finds an object for
// an id whose objects are gone, however often their page serves others.
TEST(SimDictionary, IdTableReaderNeverFindsAGoneIdInAReusedPage)
{
    test::SimKernel kernel;
    SimIdDictionary* ids = Sim::getIdDictionary();
    SimObject* stays = newObject();
    const SimObjectId staysId = stays->getId();
    // Every id from staysId + 1 up to it is gone.
    std::atomic<SimObjectId> goneBelow{staysId + 1};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        std::uint32_t step = 0;
        while (!done.load(std::memory_order_acquire))
        {
            const SimObjectId below = goneBelow.load(std::memory_order_acquire);
            // Just below the mark, where the pages were emptied last.
            const SimObjectId id = below - 1 - (step++ * 61) % SimIdDictionary::PageSize;
            if (ids->find(staysId) != stays || (id > staysId && ids->find(id) != nullptr))
                wrong.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    std::vector<SimObject*> made;
    for (int round = 0; round < 60; ++round)
    {
        made.clear();
        for (std::uint32_t i = 0; i < SimIdDictionary::PageSize + 100; ++i)
            made.push_back(newObject());
        const SimObjectId next = made.back()->getId() + 1;
        for (SimObject* object : made)
            object->deleteObject();
        goneBelow.store(next, std::memory_order_release);
    }
    while (reads.load() == 0)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ids->find(staysId), stays);
    EXPECT_EQ(ids->find(goneBelow.load() - 1), nullptr);
}

// Inserting an id the table holds makes the new object its answer and
// moves the removal count (remembered lookups depend on it); inserting one
// no object holds moves it not, whether the id is above every id seen,
// between the highest and the rest, or below one, and whether or not its
// chain holds other ids.
TEST(SimDictionary, IdTableCountsOnlyTheReplacementOfAHeldId)
{
    test::SimKernel kernel;
    SimIdDictionary table;
    constexpr std::uint32_t size = SimIdDictionary::InitialTableSize;
    struct Case
    {
        std::uint32_t id;
        bool replaces;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, false},    // far above the rest, as the root group's
        {100, false},            // above every id seen but that one
        {50, false},             // below the highest, held by none
        {100, true},             // the highest, held
        {50, true},              // below the highest, held
        {100 + size, false},     // above, on the chain of 100
        {7, false},              // far below
        {100 + size, true},      // the highest again, held
        {100 + 2 * size, false}, // above, on a chain of two ids
        {100, true},             // deep in that chain
        {0xFFFFFFFFu, true},     // the highest, held
        {150, false},            // between the two highest again
    };
    std::vector<SimObject*> objects;
    for (const Case& entry : cases)
    {
        auto* object = new SimObject;
        object->setId(entry.id);
        objects.push_back(object);
        const std::uint32_t removals = SimIdDictionary::getRemovalCount();
        table.insert(object);
        EXPECT_EQ(SimIdDictionary::getRemovalCount() != removals, entry.replaces) << "id " << entry.id;
        EXPECT_EQ(table.find(entry.id), object) << "id " << entry.id;
    }
    EXPECT_EQ(table.getCount(), std::size(cases));
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        table.remove(*it);
        delete *it;
    }
    EXPECT_EQ(table.getCount(), 0u);
    EXPECT_EQ(table.find(100), nullptr);
}

// Ids on either side of a page's edge and of the highest paged id, and ids
// far above it: each is found, its neighbours are not, a twin answers
// until it goes and the first then answers again, and a page goes with its
// last object whichever of its twins is removed first.
TEST(SimDictionary, IdTableFindsIdsOnEveryEdgeAndTheirTwins)
{
    test::SimKernel kernel;
    constexpr std::uint32_t page = SimIdDictionary::PageSize;
    constexpr std::uint32_t limit = SimIdDictionary::PagedIdLimit;
    const std::uint32_t ids[] = {1,         page - 1,  page,       page + 1,   7 * page + 3, limit - 1,
                                 limit,     limit + 1, limit + 64, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const bool newestFirst : {true, false})
    {
        SimIdDictionary table;
        std::vector<SimObject*> firsts;
        std::vector<SimObject*> twins;
        for (const std::uint32_t id : ids)
        {
            auto* object = new SimObject;
            object->setId(id);
            table.insert(object);
            firsts.push_back(object);
        }
        for (std::size_t i = 0; i < std::size(ids); ++i)
        {
            EXPECT_EQ(table.find(ids[i]), firsts[i]) << "id " << ids[i];
            for (const std::uint32_t near : {ids[i] - 1, ids[i] + 1})
            {
                bool held = false;
                for (const std::uint32_t id : ids)
                    held = held || id == near;
                if (!held)
                {
                    EXPECT_EQ(table.find(near), nullptr) << "id " << near;
                }
            }
        }
        EXPECT_EQ(table.getPageCount(), 4u); // pages 0, 1, 7 and the last
        for (std::size_t i = 0; i < std::size(ids); ++i)
        {
            auto* twin = new SimObject;
            twin->setId(ids[i]);
            const std::uint32_t removals = SimIdDictionary::getRemovalCount();
            table.insert(twin);
            EXPECT_NE(SimIdDictionary::getRemovalCount(), removals) << "id " << ids[i];
            EXPECT_EQ(table.find(ids[i]), twin) << "id " << ids[i];
            twins.push_back(twin);
        }
        EXPECT_EQ(table.getCount(), 2 * std::size(ids));
        for (std::size_t i = 0; i < std::size(ids); ++i)
        {
            SimObject* first = newestFirst ? twins[i] : firsts[i];
            SimObject* second = newestFirst ? firsts[i] : twins[i];
            table.remove(first);
            EXPECT_EQ(table.find(ids[i]), second) << "id " << ids[i];
            table.remove(second);
            EXPECT_EQ(table.find(ids[i]), nullptr) << "id " << ids[i];
            // Removing what is no longer there changes nothing.
            table.remove(second);
            delete first;
            delete second;
        }
        EXPECT_EQ(table.getCount(), 0u);
        EXPECT_EQ(table.getPageCount(), 0u);
    }
}

// Objects made and deleted one by one keep their ids findable across many
// pages, each page going with its last object.
TEST(SimDictionary, IdTablePagesComeAndGoWithTheirObjects)
{
    test::SimKernel kernel;
    SimIdDictionary table;
    std::vector<SimObject*> kept;
    for (std::uint32_t id = 16451; id < 16451 + 5 * SimIdDictionary::PageSize; ++id)
    {
        auto* object = new SimObject;
        object->setId(id);
        table.insert(object);
        ASSERT_EQ(table.find(id), object);
        if (id % 300 == 0)
            kept.push_back(object);
        else
        {
            table.remove(object);
            ASSERT_EQ(table.find(id), nullptr);
            delete object;
        }
        ASSERT_LE(table.getPageCount(), kept.size() + 1);
    }
    for (SimObject* object : kept)
    {
        EXPECT_EQ(table.find(object->getId()), object);
        table.remove(object);
        delete object;
    }
    EXPECT_EQ(table.getPageCount(), 0u);
}

// The newest page stays in place when its last object goes, for the next
// ids, and goes once a higher page is taken: steps of inserts (+) and
// removals (-) of ids by page and slot, each followed by the pages counted.
TEST(SimDictionary, IdTableKeepsTheNewestPageOnlyUntilAHigherOneIsTaken)
{
    test::SimKernel kernel;
    struct Step
    {
        char action;
        std::uint32_t page;
        std::uint32_t slot;
        std::uint32_t pagesAfter;
    };
    const Step steps[] = {
        {'+', 200, 1, 1}, {'-', 200, 1, 0}, {'+', 200, 2, 1}, {'+', 200, 3, 1}, {'-', 200, 2, 1},
        {'-', 200, 3, 0}, {'+', 201, 0, 1}, {'+', 200, 4, 2}, {'-', 201, 0, 1}, {'+', 201, 5, 2},
        {'-', 200, 4, 1}, {'+', 199, 0, 2}, {'-', 199, 0, 1}, {'-', 201, 5, 0}, {'+', 203, 0, 1},
        {'+', 201, 6, 2}, {'-', 203, 0, 1}, {'-', 201, 6, 0}, {'+', 203, 9, 1}, {'-', 203, 9, 0},
    };
    SimIdDictionary table;
    std::map<std::uint32_t, SimObject*> held;
    for (const Step& step : steps)
    {
        const std::uint32_t id = step.page * SimIdDictionary::PageSize + step.slot;
        if (step.action == '+')
        {
            auto* object = new SimObject;
            object->setId(id);
            table.insert(object);
            held[id] = object;
        }
        else
        {
            table.remove(held[id]);
            delete held[id];
            held.erase(id);
        }
        EXPECT_EQ(table.getPageCount(), step.pagesAfter) << step.action << id;
        for (const std::uint32_t near : {id - 1, id, id + 1})
            EXPECT_EQ(table.find(near), held.count(near) ? held[near] : nullptr) << step.action << id;
    }
    EXPECT_TRUE(held.empty());
}

TEST(SimDictionary, NameTableKeepsTheNewestOfOneNameWhileItGrows)
{
    test::SimKernel kernel;
    newObject("Twin");
    SimObject* newest = newObject("Twin");
    const std::uint32_t startSize = Sim::getNameDictionary()->getTableSize();
    for (int i = 0; i < 300; ++i)
    {
        newObject(("Filler" + std::to_string(i)).c_str());
        ASSERT_EQ(Sim::lookupObject("Twin"), newest) << "after " << i + 1 << " more names";
    }
    EXPECT_GT(Sim::getNameDictionary()->getTableSize(), startSize);
}
