/*
 * Brings the game's services up in a scope and compares the globals and get() accessors inside it
 * with those after it, then checks the random seed and the release of shared views. The views are
 * tested on real kernel objects: sharedPage() makes a descriptor and its mapping, and isOpen() and
 * isMapped() ask the kernel about both before and after the owner goes. The globals belong to the
 * process, so the first test needs to start with no CGameSystems alive.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "qv/gameSystems.h"

TEST(GameSystems, MembersArePublishedWhileTheSingletonLives)
{
    EXPECT_EQ(gGameSystems, nullptr);
    {
        CGameSystems systems;
        EXPECT_EQ(gGameSystems, &systems);
        EXPECT_NE(gGameMap, nullptr);
        EXPECT_NE(gRealTimeEventsQuery, nullptr);
        EXPECT_NE(CWindowManager::get(), nullptr);
        EXPECT_NE(CInvManager::get(), nullptr);
        EXPECT_NE(CDialogueManager::get(), nullptr);
        EXPECT_NE(CCraftManager::get(), nullptr);
        EXPECT_NE(ProgressionTables::get(), nullptr);
        EXPECT_NE(CPathfinder2::get(), nullptr);
        EXPECT_NE(CPartySystem::get(), nullptr);
        EXPECT_NE(GameLanguage::get(), nullptr);
        EXPECT_NE(CConverter::get(), nullptr);
        EXPECT_NE(CGC::get(), nullptr);
        EXPECT_NE(CFactionSystem::get(), nullptr);
        // Asserted, not expected, because the next two lines dereference the pointer.
        ASSERT_NE(RayCastState::get(), nullptr);
        EXPECT_TRUE(RayCastState::get()->mHitAllUnits);
        EXPECT_FALSE(RayCastState::get()->mExcludingCast);
        EXPECT_NE(CAudioSystem::get(), nullptr);
        EXPECT_NE(CRandomSystem::get(), nullptr);
        EXPECT_NE(CAnimationSystem::get(), nullptr);
        ASSERT_NE(CAlchemyManager::get(), nullptr);
        EXPECT_EQ(CAlchemyManager::get()->slots[2].id, 10500u);
        EXPECT_EQ(gRealTimeEventsQuery->getPendingCount(), 0u);
        EXPECT_TRUE(systems.getSharedViews().isEmpty());
    }
    EXPECT_EQ(gGameSystems, nullptr);
    EXPECT_EQ(gGameMap, nullptr);
    EXPECT_EQ(gRealTimeEventsQuery, nullptr);
    EXPECT_EQ(CWindowManager::get(), nullptr);
    EXPECT_EQ(CAlchemyManager::get(), nullptr);
    EXPECT_EQ(CRandomSystem::get(), nullptr);
}

TEST(GameSystems, TheRandomSeedComesFromTheCalendarTime)
{
    // The clock is read on both sides of the constructor, so a second that ticks over in between
    // still passes: with 100 before and 101 after, seeds 100 and 101 both fit.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    CRandomSystem random;
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(random.getSeed(), before);
    EXPECT_LE(random.getSeed(), after);
    // The dice are dealt from that seed: a service built in the same second
    // deals them again.
    const std::int32_t first = CRandomSystem::draw();
    // Building a second service restarts the static draw() sequence. The clock may have moved on
    // since the first, so the draws are compared only when the two seeds agree.
    CRandomSystem again;
    if (again.getSeed() == random.getSeed())
    {
        EXPECT_EQ(CRandomSystem::draw(), first);
    }
}

namespace
{
/// A page of shared memory: its mapping and the descriptor it came from.
CIOSharedViews::View sharedPage()
{
    CIOSharedViews::View view;
    view.handle = memfd_create("cio views", MFD_CLOEXEC);
    // A new memfd is empty; without ftruncate no page of the mapping would have memory behind it.
    if (view.handle < 0 || ftruncate(view.handle, 4096) != 0)
        return view;
    view.size = 4096;
    view.address = mmap(nullptr, view.size, PROT_READ | PROT_WRITE, MAP_SHARED, view.handle, 0);
    // mmap reports failure as MAP_FAILED, not null; turning it into null lets the caller test for
    // one value.
    if (view.address == MAP_FAILED)
        view.address = nullptr;
    return view;
}

bool isOpen(int handle)
{
    // F_GETFD changes nothing and fails on a number that is not open.
    return fcntl(handle, F_GETFD) != -1;
}

bool isMapped(void* address)
{
    unsigned char resident = 0;
    // mincore answers ENOMEM for an unmapped range; another error says nothing about that, so it
    // counts as mapped.
    return mincore(address, 4096, &resident) == 0 || errno != ENOMEM;
}
} // namespace

// Going, the views close the handle kept beside the first and unmap every
// view, closing each further one's handle.
TEST(GameSystems, TheLoggersSharedViewsAreUnmappedAndClosed)
{
    // These copies keep the numbers and addresses for the queries made after the owner is gone.
    const CIOSharedViews::View first = sharedPage();
    const CIOSharedViews::View further = sharedPage();
    ASSERT_NE(first.address, nullptr);
    ASSERT_NE(further.address, nullptr);
    {
        CIOSharedViews views;
        EXPECT_TRUE(views.isEmpty());
        views.adopt(first);
        views.adopt(further);
        EXPECT_EQ(views.getViewCount(), 2u);
        EXPECT_TRUE(isOpen(first.handle) && isOpen(further.handle));
        EXPECT_TRUE(isMapped(first.address) && isMapped(further.address));
    }
    // The kernel hands closed numbers out again, so nothing may open a descriptor between the end
    // of the scope and these checks.
    EXPECT_FALSE(isOpen(first.handle));
    EXPECT_FALSE(isOpen(further.handle));
    EXPECT_FALSE(isMapped(first.address));
    EXPECT_FALSE(isMapped(further.address));
}
