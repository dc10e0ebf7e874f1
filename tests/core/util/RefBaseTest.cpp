/*
 * Tests shared ownership through StrongRef, observation through WeakRefPtr and the borrowing
 * copies of RawData. Strong references count on the object itself, while weak pointers share a
 * separate counted record that outlives the object and then reads as null. Two small helper types
 * make destruction visible to the tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/util/rawData.h"
#include "core/util/refBase.h"

namespace
{
// Counts its destructions in an int owned by the test, which can still be read once the object is
// gone. mChild lets one object be the owner of another.
struct Tracked : StrongRefBase
{
    explicit Tracked(int* deaths) : mDeaths(deaths) {}
    ~Tracked() override { ++*mDeaths; }
    int* mDeaths;
    StrongRef<Tracked> mChild;
};

// An object that records its destruction instead of freeing itself, to show
// that the strong count routes through destroySelf.
struct SelfManaged : StrongRefBase
{
    int destroyCalls = 0;

protected:
    // Objects of this type are locals in the test, so reaching a zero count must not delete them.
    void destroySelf() override { ++destroyCalls; }
};
} // namespace

TEST(StrongRef, LastReleaseDestroysTheObject)
{
    int deaths = 0;
    {
        StrongRef<Tracked> a(new Tracked(&deaths));
        EXPECT_EQ(a->getRefCount(), 1u);
        {
            StrongRef<Tracked> b(a);
            EXPECT_EQ(a->getRefCount(), 2u);
        }
        EXPECT_EQ(a->getRefCount(), 1u);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(StrongRef, AssigningTheHeldObjectChangesNoCount)
{
    SelfManaged object;
    StrongRef<SelfManaged> ref(&object);
    ref = &object;
    // Releasing before taking the new reference would drop the count to zero here, and
    // destroyCalls would end up at 2 instead of 1.
    ref = ref;
    EXPECT_EQ(object.getRefCount(), 1u);
    ref = nullptr;
    EXPECT_EQ(object.destroyCalls, 1);
    EXPECT_TRUE(ref.isNull());
}

TEST(StrongRef, ReassigningToAnObjectOwnedOnlyByTheOldOneKeepsIt)
{
    int deaths = 0;
    StrongRef<Tracked> parent(new Tracked(&deaths));
    parent->mChild = new Tracked(&deaths);
    Tracked* child = parent->mChild;
    // The old parent holds the only strong reference to the child. The assignment has to take its
    // own reference first, because releasing the parent destroys mChild and would take the child
    // with it.
    parent = child;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(parent.getPointer(), child);
    EXPECT_EQ(child->getRefCount(), 1u);
}

TEST(WeakRefPtr, ReadsNullOnceTheObjectIsDestroyed)
{
    int deaths = 0;
    Tracked* object = new Tracked(&deaths);
    StrongRef<Tracked> strong(object);
    WeakRefPtr<Tracked> weak(object);
    WeakRefPtr<Tracked> second = weak;
    EXPECT_EQ(weak.getPointer(), object);
    EXPECT_EQ(weak.getReference(), second.getReference());
    // The object and the two weak pointers each hold the record; the strong reference does not
    // count on it.
    EXPECT_EQ(weak.getReference()->getRefCount(), 3u);

    strong = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(weak.isNull());
    EXPECT_EQ(second.getPointer(), nullptr);
    // The destroyed object gave up its share, so only the two weak pointers remain.
    EXPECT_EQ(weak.getReference()->getRefCount(), 2u);
    // Releasing both weak pointers frees the record (checked by the leak
    // sanitizer); re-assigning the same record first must not free it early.
    weak = second;
    weak.release();
    second.release();
    EXPECT_EQ(second.getReference(), nullptr);
}

TEST(WeakRefPtr, RecordIsCreatedOnFirstUseAndFreedWithItsLastHolder)
{
    int deaths = 0;
    {
        // A plain local with no strong reference can still be observed weakly.
        Tracked object(&deaths);
        {
            WeakRefPtr<Tracked> weak;
            weak.assign(&object);
            EXPECT_EQ(weak.getReference()->getRefCount(), 2u);
        }
        // The object still holds the record alone.
        WeakRefPtr<Tracked> again(&object);
        EXPECT_EQ(again.getReference()->getRefCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RawData, CopiesBorrowAndOwnersFree)
{
    RawData owner;
    ASSERT_TRUE(owner.alloc(4));
    std::memcpy(owner.data, "abcd", 4);
    EXPECT_TRUE(owner.ownMemory);

    // The copy shares the pointer but not the ownership, so the memory is freed once, by owner.
    RawData copy(owner);
    EXPECT_EQ(copy.data, owner.data);
    EXPECT_EQ(copy.size, 4u);
    EXPECT_FALSE(copy.ownMemory);

    RawData assigned;
    assigned = owner;
    EXPECT_FALSE(assigned.ownMemory);
    // Self-assignment must not turn the owner into a borrower, or nobody would free the memory.
    owner = owner;
    EXPECT_TRUE(owner.ownMemory);
    EXPECT_EQ(std::memcmp(owner.data, "abcd", 4), 0);

    ASSERT_TRUE(owner.alloc(2));
    EXPECT_EQ(owner.size, 2u);
    owner.reset();
    EXPECT_EQ(owner.data, nullptr);
    EXPECT_EQ(owner.size, 0u);
}
