/*
 * Checks how SimGroup takes, moves, finds, releases and deletes its members. Each test starts its
 * own simulation kernel, builds groups through newGroup or directly, and compares members,
 * callbacks, reference counts and name lookups with what is expected. Destruction order is
 * observed through gDestroyedIds, which the destructors of the tracked classes append to. That
 * list outlives a single test, so a test that reads it clears it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Logs which objects the group reports as added and removed. The lists hold bare pointers that own
// nothing and are used for comparison only, so an entry may outlast its object.
class RecordingGroup : public SimGroup
{
public:
    void onObjectAdded(SimObject* object) override { added.push_back(object); }
    void onObjectRemoved(SimObject* object) override { removed.push_back(object); }
    std::vector<SimObject*> added;
    std::vector<SimObject*> removed;
};

// Records the order in which objects are destroyed.
std::vector<SimObjectId> gDestroyedIds;

class Tracked : public SimObject
{
public:
    // The id is read inside the destructor, so deletion has to leave it in place until the object
    // is really destroyed.
    ~Tracked() override { gDestroyedIds.push_back(getId()); }
};

std::vector<SimObject*> members(SimSet* set)
{
    // Copies the members in set order, so that one comparison checks both content and order.
    return std::vector<SimObject*>(set->begin(), set->end());
}

RecordingGroup* newGroup(const char* name = nullptr)
{
    auto* group = new RecordingGroup;
    if (name)
        group->assignName(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(group->addToSim());
    Sim::getRootGroup()->addObject(group);
    return group;
}
} // namespace

TEST(SimGroup, AnObjectLivesInOneGroup)
{
    test::SimKernel kernel;
    RecordingGroup* a = newGroup();
    RecordingGroup* b = newGroup();
    SimObject* object = test::newRegisteredObject();
    a->addObject(object);
    // Taken while one group holds the object. After the move the count must be the same: the new
    // group's reference is gained and the old group's is dropped.
    const std::uint32_t countInGroup = object->getRefCount();
    b->addObject(object);
    EXPECT_TRUE(a->empty());
    EXPECT_EQ(members(b), std::vector<SimObject*>{object});
    EXPECT_EQ(object->getGroup(), b);
    EXPECT_EQ(a->removed, std::vector<SimObject*>{object});
    EXPECT_EQ(b->added, std::vector<SimObject*>{object});
    EXPECT_EQ(object->getRefCount(), countInGroup);

    // Cleared so that the list shows only what follows. Adding a member again neither moves it to
    // the back nor calls onObjectAdded, so the order stays object, other and only other is logged.
    b->added.clear();
    SimObject* other = test::newRegisteredObject();
    b->addObject(other);
    b->addObject(object);
    EXPECT_EQ(members(b), (std::vector<SimObject*>{object, other}));
    EXPECT_EQ(b->added, std::vector<SimObject*>{other});
}

TEST(SimGroup, SelfAndCyclesAreRefused)
{
    test::SimKernel kernel;
    test::LogCapture log;
    RecordingGroup* outer = newGroup();
    auto* inner = new SimGroup;
    EXPECT_TRUE(inner->addToSim());
    outer->addObject(inner);
    outer->addObject(outer);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, String::format("SimGroup::addObject - (%d) can't add self!",
                                                            static_cast<std::int32_t>(outer->getId()))
                                                 .c_str()));
    // Ids print as signed numbers: the root group's 4294967295 reads -1.
    Sim::getRootGroup()->addObject(Sim::getRootGroup());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SimGroup::addObject - (-1) can't add self!"));
    // outer already holds inner, so this add would close a loop. Refusing it must leave outer in
    // the root group and inner empty.
    inner->addObject(outer);
    EXPECT_EQ(outer->getGroup(), Sim::getRootGroup());
    EXPECT_TRUE(inner->empty());
    // The 2u are outer, which sits in the root group, and inner, which is reached through outer.
    // Had outer been moved out of the root group, both would be lost from the count.
    EXPECT_EQ(Sim::getRootGroup()->sizeRecursive(), 24u + 2u);
}

TEST(SimGroup, DeletingAGroupDeletesMembersFromTheHighestId)
{
    test::SimKernel kernel;
    gDestroyedIds.clear();
    RecordingGroup* group = newGroup();
    // The ids are added as 17500, 17460, 17470. Neither that order nor its reverse equals the
    // expected 17500, 17470, 17460, so only an ordering by id passes.
    const SimObjectId ids[] = {16500 + 1000, 16460 + 1000, 16470 + 1000};
    for (SimObjectId id : ids)
    {
        auto* object = new Tracked;
        // Set before addToSim, so that the object is registered under the chosen id.
        object->setId(id);
        EXPECT_TRUE(object->addToSim());
        group->addObject(object);
    }
    group->deleteObject();
    EXPECT_EQ(gDestroyedIds, (std::vector<SimObjectId>{17500, 17470, 17460}));
}

TEST(SimGroup, PathsUseTheNewestMemberOfAName)
{
    test::SimKernel kernel;
    test::LogCapture log;
    RecordingGroup* group = newGroup("Top");
    auto* first = new SimGroup;
    first->assignName("pathA");
    EXPECT_TRUE(first->addToSim());
    group->addObject(first);
    SimObject* b = test::newRegisteredObject("pathB");
    first->addObject(b);
    EXPECT_EQ(group->findChildByPath("pathA/pathB"), b);

    SimObject* second = test::newRegisteredObject("pathA");
    group->addObject(second);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning! You have a duplicate datablock name of pathA. This can cause problems. You "
                     "should rename one of them."));
    EXPECT_EQ(group->findChildByPath("pathA"), second);

    // Once the newer holder of the name gives it up, the older one must answer to pathA again. The
    // group therefore may not forget a member whose name is shadowed by a later one.
    second->assignName("renamed");
    EXPECT_EQ(group->findChildByPath("renamed"), second);
    EXPECT_EQ(group->findChildByPath("pathA/pathB"), b);
}

TEST(SimGroup, MemberNamesFollowEveryStageTheyAreGivenOrTakenAt)
{
    // Objects named before registration, between registration and joining
    // a group, while members, or never; then renamed or unnamed, moved to
    // another group, removed and deleted: the name tables, which unnamed
    // objects skip, find each by the name it has now and by no other.
    test::SimKernel kernel;
    RecordingGroup* first = newGroup("stageFirst");
    RecordingGroup* second = newGroup("stageSecond");
    enum class Naming
    {
        BeforeRegistration,
        BeforeJoining,
        AsMember,
        Never
    };
    struct Case
    {
        Naming naming;
        const char* renamed; ///< the name given while a member: "" unnames, null keeps
    };
    // For example, {AsMember, ""} names the member stageName and then unnames it, so afterwards
    // none of the three names may find anything.
    const Case cases[] = {
        {Naming::BeforeRegistration, nullptr}, {Naming::BeforeJoining, nullptr},
        {Naming::AsMember, nullptr},           {Naming::BeforeRegistration, "stageRenamed"},
        {Naming::AsMember, ""},                {Naming::Never, "stageLate"},
        {Naming::Never, nullptr},
    };
    for (const Case& entry : cases)
    {
        const std::string what = "naming " + std::to_string(static_cast<int>(entry.naming)) + " renamed '" +
                                 (entry.renamed ? entry.renamed : "(kept)") + "'";
        auto* object = new SimObject;
        if (entry.naming == Naming::BeforeRegistration)
            object->assignName("stageName");
        ASSERT_TRUE(object->addToSim()) << what;
        if (entry.naming == Naming::BeforeJoining)
            object->assignName("stageName");
        first->addObject(object);
        if (entry.naming == Naming::AsMember)
            object->assignName("stageName");
        if (entry.renamed)
            object->assignName(entry.renamed);
        const std::string name = entry.renamed ? entry.renamed : entry.naming == Naming::Never ? "" : "stageName";
        for (const char* stale : {"stageName", "stageRenamed", "stageLate"})
            if (name != stale)
            {
                EXPECT_EQ(Sim::lookupObject(stale), nullptr) << what << " " << stale;
                EXPECT_EQ(first->findChildByPath(stale), nullptr) << what << " " << stale;
            }
        if (!name.empty())
        {
            EXPECT_EQ(Sim::lookupObject(name.c_str()), object) << what;
            EXPECT_EQ(first->findChildByPath(name.c_str()), object) << what;
        }
        // Adding to the second group is the move itself, with no explicit removal. The first
        // group's table has to drop the name as the second one gains it.
        second->addObject(object);
        if (!name.empty())
        {
            EXPECT_EQ(first->findChildByPath(name.c_str()), nullptr) << what;
            EXPECT_EQ(second->findChildByPath(name.c_str()), object) << what;
        }
        // Saved now, since the object cannot be asked for its id after deleteObject.
        const SimObjectId id = object->getId();
        object->deleteObject();
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << what;
        if (!name.empty())
        {
            EXPECT_EQ(Sim::lookupObject(name.c_str()), nullptr) << what;
            EXPECT_EQ(second->findChildByPath(name.c_str()), nullptr) << what;
        }
    }
}

TEST(SimGroup, RemoveLastObjectSignalsRemoval)
{
    test::SimKernel kernel;
    RecordingGroup* group = newGroup();
    SimObject* object = test::newRegisteredObject();
    group->addObject(object);
    std::vector<SimSet::SetModification> kinds;
    auto record = [&kinds](SimSet::SetModification kind, SimSet*, SimObject*) { kinds.push_back(kind); };
    // The delegate is built from the address of the local record, so the subscription has to be
    // removed before that lambda goes out of scope.
    group->getSetModificationSignal().subscribe(
        SimSet::SetModificationSignal::DelegateSig::fromCallable(&record));
    group->removeLastObject();
    EXPECT_EQ(kinds, std::vector<SimSet::SetModification>{SimSet::SetObjectRemoved});
    // Removal detaches the object without deleting it, which is why the test still deletes it at
    // the end.
    EXPECT_EQ(object->getGroup(), nullptr);
    EXPECT_EQ(group->removed, std::vector<SimObject*>{object});
    group->getSetModificationSignal().removeAll();
    object->deleteObject();
}

TEST(SimGroup, DeletedMemberLeavesItsGroup)
{
    test::SimKernel kernel;
    RecordingGroup* group = newGroup();
    SimObject* object = test::newRegisteredObject("member");
    group->addObject(object);
    object->deleteObject();
    EXPECT_TRUE(group->empty());
    EXPECT_EQ(group->findChildByPath("member"), nullptr);
}

TEST(SimGroup, AnUnregisteredGroupReleasesItsMembers)
{
    test::SimKernel kernel;
    // This group is deliberately not given to addToSim. Deleting it lets its member go, whereas
    // deleting a registered group deletes the members too.
    auto* group = new SimGroup;
    SimObject* member = test::newRegisteredObject("Released");
    group->addObject(member);
    // Includes the reference held by the group, so exactly one less must remain after the group is
    // gone.
    const std::uint32_t count = member->getRefCount();
    group->deleteObject();
    EXPECT_EQ(member->getGroup(), nullptr);
    EXPECT_EQ(member->getRefCount(), count - 1);
    EXPECT_EQ(Sim::lookupObject("Released"), member);
    // It joins and leaves a group made where the old one was, as any object.
    RecordingGroup* next = newGroup();
    next->addObject(member);
    EXPECT_EQ(members(next), std::vector<SimObject*>{member});
    // Index 0 shows that no position from the deleted group is still attached to the member.
    EXPECT_EQ(next->getObjectIndex(member), 0);
    member->deleteObject();
    EXPECT_TRUE(next->empty());
    EXPECT_EQ(next->added, std::vector<SimObject*>{member});
}

namespace
{
class TrackedGroup : public SimGroup
{
public:
    ~TrackedGroup() override { gDestroyedIds.push_back(getId()); }
};

/// A chain of depth groups, each the only member of the one above; the outermost.
TrackedGroup* newChain(std::uint32_t depth)
{
    auto* outer = new TrackedGroup;
    EXPECT_TRUE(outer->addToSim());
    TrackedGroup* group = outer;
    // Starts at 1 because outer is already the first link: a depth of 3 makes outer and two more.
    // A depth of 0 would still give one group.
    for (std::uint32_t i = 1; i < depth; ++i)
    {
        auto* child = new TrackedGroup;
        EXPECT_TRUE(child->addToSim());
        group->addObject(child);
        group = child;
    }
    return outer;
}
} // namespace

// Nested groups delete depth first, each group's members from the highest id
// down, and a nesting of any depth deletes without the stack growing with it.
TEST(SimGroup, NestedGroupsDeleteDepthFirstAtAnyDepth)
{
    test::SimKernel kernel;
    gDestroyedIds.clear();
    auto* top = new TrackedGroup;
    ASSERT_TRUE(top->addToSim());
    auto* left = new TrackedGroup;
    ASSERT_TRUE(left->addToSim());
    auto* leaf = new Tracked;
    ASSERT_TRUE(leaf->addToSim());
    auto* right = new Tracked;
    ASSERT_TRUE(right->addToSim());
    top->addObject(left);
    left->addObject(leaf);
    top->addObject(right);
    // Read before the deletion, while the objects exist. right has a higher id than left, so it
    // goes first; left then has to wait for its own leaf, and top goes last.
    const std::vector<SimObjectId> expected = {right->getId(), leaf->getId(), left->getId(), top->getId()};
    top->deleteObject();
    EXPECT_EQ(gDestroyedIds, expected);

    // The depths lie on both sides of 64, and 100000 is deep enough to make a walk that calls
    // itself for each level likely to run out of stack.
    for (const std::uint32_t depth : {63u, 64u, 65u, 200u, 100000u})
    {
        SCOPED_TRACE(depth);
        gDestroyedIds.clear();
        TrackedGroup* outer = newChain(depth);
        const SimObjectId outerId = outer->getId();
        outer->deleteObject();
        ASSERT_EQ(gDestroyedIds.size(), depth);
        EXPECT_EQ(gDestroyedIds.back(), outerId) << "the outermost goes last";
        EXPECT_EQ(Sim::lookupObjectById(outerId), nullptr);
        // The chain is registered from the outside in, one group straight after another, so this
        // is the id of the innermost group: for a depth of 63, outerId + 62.
        EXPECT_EQ(Sim::lookupObjectById(outerId + depth - 1), nullptr);
    }
}
