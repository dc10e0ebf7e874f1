/*
 * Checks reference counting from the bottom up: the count inside an object, the smart reference
 * that takes and drops counts, and the compare-and-set that swaps the object in a tagged slot.
 * Destruction is observed through counters. One test type is really deleted and reports to an int
 * owned by the test, while the other merely records the call and can still be inspected
 * afterwards. The last test combines all of this across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/threads/threadSafeRefCount.h"

namespace
{
// Uses the default way of destroying, so instances come from new. The int has to outlive them,
// since the destructor writes to it.
struct Counted : ThreadSafeRefCount<Counted>
{
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() override { ++*mDeaths; }
    int* mDeaths;
};

// Objects that are never freed while the test runs, as queue nodes are: a
// speculative reference on a displaced object stays harmless, and the test
// can count how often each one was destroyed.
struct Pooled;
// Replaces deletion for the type below. The body has to wait until that type is complete, because
// it touches a member.
struct CountDestroys
{
    static void destroy(Pooled* object);
};
struct Pooled : ThreadSafeRefCount<Pooled, CountDestroys>
{
    std::atomic<int> destroyed{0};
};
void CountDestroys::destroy(Pooled* object)
{
    object->destroyed.fetch_add(1);
}
} // namespace

TEST(ThreadSafeRefCount, LastReleaseDestroysOnceAndMarksDead)
{
    // May live on the stack, since its destroy function frees nothing. The count starts at zero,
    // so two addRef calls give 2.
    Pooled object;
    object.addRef();
    object.addRef();
    EXPECT_EQ(object.getRefCount(), 2u);
    EXPECT_TRUE(object.isShared());
    object.release();
    EXPECT_EQ(object.destroyed.load(), 0);
    object.release();
    EXPECT_EQ(object.destroyed.load(), 1);
    EXPECT_TRUE(object.isDead());
    // A speculative reference taken and dropped on a dead object does nothing.
    object.addRef();
    // The dead mark has to survive this pair; otherwise the release would look like a last one and
    // destroyed would reach 2.
    object.release();
    EXPECT_EQ(object.destroyed.load(), 1);
    EXPECT_TRUE(object.isDead());
}

TEST(ThreadSafeRef, CopiesAndAssignmentsCountReferences)
{
    int deaths = 0;
    {
        ThreadSafeRef<Counted> a(new Counted(&deaths));
        EXPECT_EQ(a->getRefCount(), 1u);
        ThreadSafeRef<Counted> b(a);
        EXPECT_EQ(a->getRefCount(), 2u);
        ThreadSafeRef<Counted> c;
        EXPECT_TRUE(c.isNull());
        c = b;
        EXPECT_EQ(a->getRefCount(), 3u);
        // Self-assignment must neither gain nor lose a reference.
        c = c;
        EXPECT_EQ(a->getRefCount(), 3u);
        // Moves b from the first object to a second: the first drops from 3 to 2, and the second
        // is held by b alone, so the null assignment below ends it.
        b = new Counted(&deaths);
        EXPECT_EQ(a->getRefCount(), 2u);
        EXPECT_EQ(deaths, 0);
        b = nullptr;
        EXPECT_EQ(deaths, 1);
    }
    // Leaving the block released a and c, the last two references to the first object.
    EXPECT_EQ(deaths, 2);
}

TEST(ThreadSafeRef, TagTravelsInTheLowestBit)
{
    Pooled object;
    ThreadSafeRef<Pooled> slot(TaggedRefSlot::tagged(&object));
    EXPECT_TRUE(slot.isTagged());
    // The tag is part of the stored pointer value, so ptr has to strip it to give back the real
    // address.
    EXPECT_EQ(slot.ptr(), &object);
    EXPECT_EQ(object.getRefCount(), 1u);
    ThreadSafeRef<Pooled> copy(slot);
    EXPECT_TRUE(copy.isTagged());
    EXPECT_EQ(object.getRefCount(), 2u);

    // A tagged null is still null.
    ThreadSafeRef<Pooled> empty(TaggedRefSlot::tagged(static_cast<Pooled*>(nullptr)));
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(empty.isTagged());
}

TEST(TaggedRefSlot, CompareAndSetFollowsItsMode)
{
    struct Case
    {
        // Kept as a plain number so that the table can also pass 9, which is no known mode.
        std::uint32_t mode;
        bool slotTagged;     // tag the slot holds
        bool expectedTagged; // tag of the expected value passed
        bool sourceTagged;
        bool succeeds;
        bool storedTagged;
    };
    // In the first row an untagged slot meets an untagged expected value, so the swap succeeds;
    // the new object is stored untagged, as expected was, although the source is tagged. In a
    // failing row the last column is the tag the slot had before.
    const Case cases[] = {
        // keep old: the expected value's tag
        {0, false, false, true, true, false},
        {0, true, true, false, true, true},
        {0, true, false, false, false, true},
        // keep new: the source's tag
        {1, false, false, true, true, true},
        {1, true, true, false, true, false},
        // set, clear
        {2, false, false, false, true, true},
        {3, true, true, true, true, false},
        // set or fail: expects the untagged value whatever the expected's tag
        {4, false, true, false, true, true},
        {4, true, true, false, false, true},
        // clear or fail: expects the tagged value
        {5, true, false, true, true, false},
        {5, false, false, true, false, false},
        // fail if set / fail if clear look at the expected value only
        {6, false, false, true, true, false},
        {6, true, true, false, false, true},
        {7, true, true, true, true, false},
        {7, false, false, false, false, false},
        // unknown modes clear
        {9, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " slotTagged " << c.slotTagged
                                        << " expectedTagged " << c.expectedTagged);
        // Fresh objects for each row, so counts start anew. They are declared before the
        // references and therefore outlive them.
        Pooled oldObject, newObject;
        ThreadSafeRef<Pooled> slot(c.slotTagged ? TaggedRefSlot::tagged(&oldObject) : &oldObject);
        ThreadSafeRef<Pooled> source(c.sourceTagged ? TaggedRefSlot::tagged(&newObject) : &newObject);
        Pooled* expected = c.expectedTagged ? TaggedRefSlot::tagged(&oldObject) : &oldObject;

        const bool ok = TaggedRefSlot::compareAndSet(slot, expected, source, static_cast<TagMode>(c.mode));
        EXPECT_EQ(ok, c.succeeds);
        EXPECT_EQ(slot.ptr(), c.succeeds ? &newObject : &oldObject);
        EXPECT_EQ(slot.isTagged(), c.storedTagged);
        if (c.succeeds)
        {
            // The slot held the only reference to the old object, so displacing it destroys it.
            // The new object is now held by source and slot.
            EXPECT_EQ(oldObject.destroyed.load(), 1);
            EXPECT_EQ(newObject.getRefCount(), 2u);
        }
        else
        {
            // A failed attempt must leave both counts as they were, with no reference leaked or
            // dropped.
            EXPECT_EQ(oldObject.getRefCount(), 1u);
            EXPECT_EQ(newObject.getRefCount(), 1u);
        }
        EXPECT_EQ(newObject.destroyed.load(), 0);
    }
}

TEST(TaggedRefSlot, NullSourceEmptiesTheSlot)
{
    Pooled object;
    ThreadSafeRef<Pooled> slot(&object);
    ThreadSafeRef<Pooled> empty;
    // The expected value includes the slot's current tag. Set applies to a null source too, so the
    // slot ends up null but tagged, and the displaced object loses its only reference.
    EXPECT_TRUE(TaggedRefSlot::compareAndSet(slot, slot.tagged(), empty, TagMode::Set));
    EXPECT_TRUE(slot.isNull());
    EXPECT_TRUE(slot.isTagged());
    EXPECT_EQ(object.destroyed.load(), 1);
}

TEST(ThreadSafeRef, ConcurrentReadersAndWritersDestroyEachObjectOnce)
{
    constexpr int Objects = 2000;
    constexpr int Threads = 4;
    std::vector<std::unique_ptr<Pooled>> pool;
    for (int i = 0; i < Objects; ++i)
        pool.push_back(std::make_unique<Pooled>());

    // Object 0 starts in the slot, which is why next begins at 1. The vector is declared earlier
    // and frees the objects only after the threads are joined and the slot is gone.
    ThreadSafeRef<Pooled> slot(pool[0].get());
    std::atomic<int> next{1};
    // Even thread numbers read and odd ones write, so there are two of each. Readers loop until
    // this reaches zero.
    std::atomic<int> writersLeft{Threads / 2};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        if (t % 2 == 0)
        {
            // Readers copy the slot; a copy always holds a live object.
            threads.emplace_back(
                [&]
                {
                    while (writersLeft.load() > 0)
                    {
                        ThreadSafeRef<Pooled> copy(slot);
                        EXPECT_FALSE(copy->isDead());
                    }
                });
            continue;
        }
        threads.emplace_back(
            [&]
            {
                // The atomic add hands each index to exactly one writer, so every object enters
                // the slot once.
                for (int index = next.fetch_add(1); index < Objects; index = next.fetch_add(1))
                {
                    ThreadSafeRef<Pooled> replacement(pool[index].get());
                    // Fails when another writer changed the slot after its value was read; each
                    // retry reads it again. KeepOld leaves the slot untagged throughout.
                    while (!TaggedRefSlot::compareAndSet(slot, slot.tagged(), replacement, TagMode::KeepOld))
                    {
                    }
                }
                writersLeft.fetch_sub(1);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // No writer displaces the object installed last, so it has to be dropped here for its count of
    // destructions to reach 1 as well.
    slot = nullptr;
    for (const auto& object : pool)
    {
        EXPECT_EQ(object->destroyed.load(), 1);
        EXPECT_TRUE(object->isDead());
    }
}
