// Member order of large sets and groups under removals from anywhere, and
// deletions made while a set is walked or while its members' deletions are
// being reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectRef.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"

namespace
{
std::vector<SimObject*> listedOf(const SimMemberList& list)
{
    return std::vector<SimObject*>(list.begin(), list.end());
}

std::vector<SimObject*> membersOf(SimSet* set)
{
    std::vector<SimObject*> members;
    for (std::uint32_t i = 0; i < set->size(); ++i)
        members.push_back(set->at(i));
    return members;
}

std::vector<SimObject*> newOrderObjects(std::size_t count)
{
    std::vector<SimObject*> objects;
    for (std::size_t i = 0; i < count; ++i)
        objects.push_back(test::newRegisteredObject());
    return objects;
}

void deleteOrderObjects(const std::vector<SimObject*>& objects)
{
    for (SimObject* each : objects)
        if (each)
            each->deleteObject();
}

/// The positions of the members to remove, in removal order.
std::vector<std::size_t> removalOrder(const char* pattern, std::size_t count)
{
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    const std::string name(pattern);
    if (name == "last first")
        std::reverse(order.begin(), order.end());
    else if (name == "from the middle out")
        std::sort(order.begin(), order.end(),
                  [count](std::size_t a, std::size_t b)
                  {
                      const auto distance = [count](std::size_t i)
                      { return i > count / 2 ? i - count / 2 : count / 2 - i; };
                      return distance(a) < distance(b) || (distance(a) == distance(b) && a < b);
                  });
    else if (name == "shuffled")
        std::shuffle(order.begin(), order.end(), std::mt19937(141));
    return order;
}
} // namespace

// Every operation of the list against a plain vector, with positional reads
// mixed in at random so that removals meet both closed and open holes.
// Three lists over one pool of objects, two of them keeping their keys in
// the members (as groups' lists do), so an object is often listed where its
// own place is taken by another list; one keyed list lets its members'
// places go halfway. Each list stays what a plain vector would be.
TEST(SimMemberList, MatchesAPlainVectorUnderMixedOperations)
{
    test::SimKernel kernel;
    const std::vector<SimObject*> pool = newOrderObjects(300);
    for (const std::uint32_t seed : {1u, 2u, 3u})
    {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        SimMemberList lists[3];
        lists[0].keepKeysInMembers();
        lists[1].keepKeysInMembers();
        std::vector<SimObject*> models[3];
        for (int step = 0; step < 6000; ++step)
        {
            if (step == 3000)
                lists[1].releaseMemberKeys();
            const std::size_t which = pick(3);
            SimMemberList& list = lists[which];
            std::vector<SimObject*>& model = models[which];
            SimObject* object = pool[pick(pool.size())];
            const auto listed = std::find(model.begin(), model.end(), object);
            const bool isListed = listed != model.end();
            switch (pick(7))
            {
            case 0:
            case 1:
                EXPECT_EQ(list.append(object), !isListed);
                if (!isListed)
                    model.push_back(object);
                break;
            case 2:
                EXPECT_EQ(list.appendOrMoveToEnd(object), !isListed);
                if (isListed)
                    model.erase(listed);
                model.push_back(object);
                break;
            case 3:
            case 4:
            {
                // Mostly the ends, where a list of a level loses its members.
                SimObject* victim = object;
                if (!model.empty() && pick(2) == 0)
                    victim = pick(2) == 0 ? model.front() : model.back();
                const auto found = std::find(model.begin(), model.end(), victim);
                EXPECT_EQ(list.removeKeepingOrder(victim), found != model.end());
                if (found != model.end())
                    model.erase(found);
                break;
            }
            case 5:
                if (isListed && !model.empty())
                {
                    SimObject* target = model[pick(model.size())];
                    if (target == object)
                        break;
                    list.moveBefore(object, target);
                    model.erase(listed);
                    model.insert(std::find(model.begin(), model.end(), target), object);
                }
                break;
            default:
                if (!model.empty())
                {
                    const std::size_t at = pick(model.size());
                    EXPECT_EQ(list[static_cast<std::uint32_t>(at)], model[at]);
                }
                break;
            }
            ASSERT_EQ(list.size(), model.size());
            for (std::size_t other = 0; other < 3; ++other)
                EXPECT_EQ(lists[other].contains(object),
                          std::find(models[other].begin(), models[other].end(), object) != models[other].end())
                    << "list " << other << " seed " << seed << " step " << step;
            if (!model.empty())
            {
                EXPECT_EQ(list.last(), model.back());
            }
            if (step % 97 == 0)
            {
                ASSERT_EQ(listedOf(list), model) << "seed " << seed << " step " << step;
                for (std::size_t i = 0; i < model.size(); ++i)
                    ASSERT_EQ(list.indexOf(model[i]), static_cast<std::int32_t>(i));
            }
        }
        for (std::size_t which = 0; which < 3; ++which)
        {
            EXPECT_EQ(listedOf(lists[which]), models[which]);
            // Emptied, so that no object keeps a place in a list that goes.
            for (SimObject* member : models[which])
                EXPECT_TRUE(lists[which].removeKeepingOrder(member));
            EXPECT_TRUE(lists[which].empty());
        }
    }
    deleteOrderObjects(pool);
}

TEST(SimMemberList, SortsSeeOnlyTheMembers)
{
    test::SimKernel kernel;
    const std::vector<SimObject*> objects = newOrderObjects(6);
    SimMemberList list;
    for (int i : {4, 0, 5, 2, 1, 3})
        list.append(objects[static_cast<std::size_t>(i)]);
    list.removeKeepingOrder(objects[5]);
    list.removeKeepingOrder(objects[2]);
    list.sortById();
    EXPECT_EQ(listedOf(list), (std::vector<SimObject*>{objects[0], objects[1], objects[3], objects[4]}));
    EXPECT_EQ(list.indexOf(objects[4]), 3);
    list.removeKeepingOrder(objects[1]);
    list.sort([](SimObject* a, SimObject* b) { return a->getId() > b->getId(); });
    EXPECT_EQ(listedOf(list), (std::vector<SimObject*>{objects[4], objects[3], objects[0]}));
    EXPECT_EQ(list.indexOf(objects[0]), 2);
    deleteOrderObjects(objects);
}

// A set of thousands loses members in every pattern a level produces; the
// rest keep their order, indices and script view at each stage.
TEST(SimSet, LargeSetKeepsOrderWhateverTheRemovalOrder)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    constexpr std::size_t Count = 3000;
    for (const char* pattern : {"first first", "last first", "from the middle out", "shuffled"})
    {
        auto* set = new SimSet;
        ASSERT_TRUE(set->addToSim());
        std::vector<SimObject*> objects = newOrderObjects(Count);
        for (SimObject* each : objects)
            set->addObject(each);
        std::vector<SimObject*> expected = objects;
        const std::vector<std::size_t> order = removalOrder(pattern, Count);
        for (std::size_t n = 0; n < order.size(); ++n)
        {
            SimObject* gone = objects[order[n]];
            // Half leave by deletion (the watch), half by removal.
            if (n % 2 == 0)
            {
                gone->deleteObject();
                objects[order[n]] = nullptr;
            }
            else
                set->removeObject(gone);
            expected.erase(std::find(expected.begin(), expected.end(), gone));
            if (n % 500 == 0 || order.size() - n < 3)
            {
                ASSERT_EQ(membersOf(set), expected) << pattern << " after " << n + 1;
                if (!expected.empty())
                {
                    const std::size_t middle = expected.size() / 2;
                    EXPECT_EQ(set->getObjectIndex(expected[middle]), static_cast<std::int32_t>(middle));
                    EXPECT_EQ(test::callMethod(set, {"getObject", std::to_string(middle)}),
                              expected[middle]->getIdString());
                }
            }
        }
        EXPECT_TRUE(set->empty());
        set->deleteObject();
        deleteOrderObjects(objects);
    }
}

TEST(SimSet, ReorderingAfterRemovalsFromALargeSet)
{
    test::SimKernel kernel;
    auto* set = new SimSet;
    ASSERT_TRUE(set->addToSim());
    std::vector<SimObject*> objects = newOrderObjects(1000);
    for (SimObject* each : objects)
        set->addObject(each);
    std::vector<SimObject*> expected = objects;
    for (std::size_t i = 100; i < 900; i += 3)
    {
        set->removeObject(objects[i]);
        expected.erase(std::find(expected.begin(), expected.end(), objects[i]));
    }
    // bringToFront, pushToBack, reorderChild and insert, each over the holes.
    set->reorder(objects[950], set->first());
    expected.erase(std::find(expected.begin(), expected.end(), objects[950]));
    expected.insert(expected.begin(), objects[950]);
    set->reorder(objects[5], nullptr);
    expected.erase(std::find(expected.begin(), expected.end(), objects[5]));
    expected.push_back(objects[5]);
    // 601 left in the loop; 600 and 602 leave now, around 603.
    set->removeObject(objects[600]);
    set->removeObject(objects[602]);
    expected.erase(std::find(expected.begin(), expected.end(), objects[600]));
    expected.erase(std::find(expected.begin(), expected.end(), objects[602]));
    EXPECT_TRUE(set->reorder(objects[999], objects[603]));
    expected.erase(std::find(expected.begin(), expected.end(), objects[999]));
    expected.insert(std::find(expected.begin(), expected.end(), objects[603]), objects[999]);
    EXPECT_FALSE(set->reorder(objects[999], objects[600]));
    EXPECT_FALSE(set->reorder(objects[601], objects[603]));
    set->removeObject(objects[10]);
    expected.erase(std::find(expected.begin(), expected.end(), objects[10]));
    set->insertObject(objects[10], 3);
    expected.insert(expected.begin() + 3, objects[10]);
    EXPECT_EQ(membersOf(set), expected);
    EXPECT_EQ(std::vector<SimObject*>(set->begin(), set->end()), expected);
    set->deleteObject();
    deleteOrderObjects(objects);
}

TEST(SimGroup, LargeGroupKeepsOrderAndDeletesFromTheHighestId)
{
    test::SimKernel kernel;
    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    auto* other = new SimGroup;
    ASSERT_TRUE(other->addToSim());
    std::vector<SimObject*> objects = newOrderObjects(2000);
    for (auto each = objects.rbegin(); each != objects.rend(); ++each)
        group->addObject(*each);
    std::vector<SimObject*> expected(objects.rbegin(), objects.rend());
    // Members leave from the front, the back and the middle: by deletion and
    // by moving to another group.
    for (std::size_t i = 0; i < 2000; i += 7)
    {
        if (i % 2 == 0)
        {
            objects[i]->deleteObject();
            expected.erase(std::find(expected.begin(), expected.end(), objects[i]));
            objects[i] = nullptr;
        }
        else
        {
            other->addObject(objects[i]);
            expected.erase(std::find(expected.begin(), expected.end(), objects[i]));
        }
    }
    EXPECT_EQ(membersOf(group), expected);

    // Deleting the group deletes the rest, highest id first.
    class DeletionLog : public SimObject
    {
    public:
        void onDeleteNotify(SimObject* object) override { told.push_back(object->getId()); }
        std::vector<SimObjectId> told;
    };
    auto* log = new DeletionLog;
    ASSERT_TRUE(log->addToSim());
    for (SimObject* each : expected)
        log->notifyOnDeletionOf(each);
    group->deleteObject();
    ASSERT_EQ(log->told.size(), expected.size());
    EXPECT_TRUE(std::is_sorted(log->told.rbegin(), log->told.rend()));
    log->deleteObject();
    other->deleteObject();
}

// Members that callbacks delete while the set is walked: a walk by position
// neither reads a removed member nor runs past the end.
TEST(SimSet, DeletingMembersWhileTheSetIsWalked)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function SimSetOrderWalker::visit(%this)\n"
                      "{\n"
                      "   $simSetOrderVisits = $simSetOrderVisits SPC %this.tag;\n"
                      "   if (%this.victim !$= \"\")\n"
                      "      %this.victim.delete();\n"
                      "}\n");
    auto* set = new SimSet;
    ASSERT_TRUE(set->addToSim());
    std::vector<SimObject*> members;
    for (int i = 0; i < 6; ++i)
    {
        auto* member = new SimObject;
        member->setClassNamespace("SimSetOrderWalker");
        ASSERT_TRUE(member->addToSim());
        member->setDataField(StringTable::get().insert("tag"), nullptr, std::to_string(i).c_str());
        set->addObject(member);
        members.push_back(member);
    }
    // Member 1 deletes member 3 (not yet visited); member 4 deletes member 0
    // (visited), which moves the rest up one place.
    members[1]->setDataField(StringTable::get().insert("victim"), nullptr, members[3]->getIdString());
    members[4]->setDataField(StringTable::get().insert("victim"), nullptr, members[0]->getIdString());
    Con::setVariable("$simSetOrderVisits", "");
    test::callMethod(set, {"callOnChildrenNoRecurse", "visit"});
    EXPECT_STREQ(Con::getVariableText("$simSetOrderVisits"), " 0 1 2 4");
    EXPECT_EQ(membersOf(set), (std::vector<SimObject*>{members[1], members[2], members[4], members[5]}));

    // A range walk in C++ that deletes the member it stands on.
    std::vector<SimObject*> seen;
    for (SimObject* member : *set)
    {
        seen.push_back(member);
        if (member == members[2])
            member->deleteObject();
    }
    EXPECT_EQ(seen, (std::vector<SimObject*>{members[1], members[2], members[5]}));
    EXPECT_EQ(membersOf(set), (std::vector<SimObject*>{members[1], members[4], members[5]}));

    // Members added during a walk are not visited by it.
    SimObject* added = test::newRegisteredObject();
    seen.clear();
    for (SimObject* member : *set)
    {
        seen.push_back(member);
        set->addObject(added);
    }
    EXPECT_EQ(seen, (std::vector<SimObject*>{members[1], members[4], members[5]}));
    EXPECT_EQ(set->last(), added);
    set->deleteObject();
    for (int i : {1, 4, 5})
        members[static_cast<std::size_t>(i)]->deleteObject();
    added->deleteObject();
}

// A set that deletes further members of itself while it is told of a
// member's deletion, and an object in several sets: every set hears of each
// deletion once, the latest watcher first, and the survivors keep their order.
TEST(SimSet, DeletionsWhileDeletionsAreReported)
{
    test::SimKernel kernel;
    class Reporting : public SimSet
    {
    public:
        void onDeleteNotify(SimObject* object) override
        {
            told->push_back(this);
            if (next < chain.size() && chain[next - 1] == object)
                chain[next++]->deleteObject();
            SimSet::onDeleteNotify(object);
        }
        std::vector<SimObject*> chain;
        std::size_t next = 1;
        std::vector<SimObject*>* told = nullptr;
    };
    std::vector<SimObject*> told;
    std::vector<Reporting*> sets;
    for (int i = 0; i < 3; ++i)
    {
        sets.push_back(new Reporting);
        sets.back()->told = &told;
        ASSERT_TRUE(sets.back()->addToSim());
    }
    Reporting* cascade = sets[0];
    std::vector<SimObject*> objects = newOrderObjects(2000);
    for (SimObject* each : objects)
    {
        cascade->addObject(each);
        sets[1]->addObject(each);
    }
    for (SimObject* each : objects)
        sets[2]->addObject(each);

    // Deleting member 1000 deletes 1001 while 1000 is being reported, whose
    // report deletes 1002, ... up to 1009.
    cascade->chain.assign(objects.begin() + 1000, objects.begin() + 1010);
    objects[1000]->deleteObject();
    std::vector<SimObject*> expected = objects;
    expected.erase(expected.begin() + 1000, expected.begin() + 1010);
    for (Reporting* set : sets)
        EXPECT_EQ(membersOf(set), expected);
    EXPECT_EQ(told.size(), 30u);

    told.clear();
    objects[7]->deleteObject();
    EXPECT_EQ(told, (std::vector<SimObject*>{sets[2], sets[1], cascade}));
    for (std::size_t i = 1000; i < 1010; ++i)
        objects[i] = nullptr;
    objects[7] = nullptr;
    for (Reporting* set : sets)
        set->deleteObject();
    deleteOrderObjects(objects);
}

TEST(SimObject, RepeatedAndSelfWatches)
{
    test::SimKernel kernel;
    class Counter : public SimObject
    {
    public:
        void onDeleteNotify(SimObject*) override { ++told; }
        int told = 0;
    };
    auto* watcher = new Counter;
    ASSERT_TRUE(watcher->addToSim());
    SimObject* watched = test::newRegisteredObject();
    // Two watches of one pair: one cancel leaves one.
    watcher->notifyOnDeletionOf(watched);
    watcher->notifyOnDeletionOf(watched);
    watcher->cancelDeletionNotice(watched);
    watched->deleteObject();
    EXPECT_EQ(watcher->told, 1);

    // An object watching itself drops the watch as it goes, untold.
    auto* self = new Counter;
    ASSERT_TRUE(self->addToSim());
    self->notifyOnDeletionOf(self);
    self->notifyOnDeletionOf(watcher);
    self->deleteObject();
    watcher->deleteObject();
}
