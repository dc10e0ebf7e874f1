/*
 * Runs a window's cursor controller through its stack, file cursors, custom cursors and
 * visibility, using a window made by the offscreen fixture. Set-up mounts a temporary folder as
 * "cursors", holding one good and one malformed cursor file, so that paths such as
 * cursors:/tiny.cur resolve through the mount. The tests then push, pop and set cursors and read
 * back the top entry, the applied cursor or the log. GoogleTest builds a new fixture for each
 * test, so stack and custom cursors start from a newly created window, while the file load counter
 * is static and is compared by difference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "shim/win32/win32CursorController.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tinyCursorFile.h"
#include "windowTestSupport.h"

namespace
{
class CursorController : public test::OffscreenWindows
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since mManager, used below to create the window,
        // comes from it.
        OffscreenWindows::SetUp();
        mRoot = test::freshFolder("cursors");
        test::writeFile(mRoot / "tiny.cur", test::tinyCursorFile());
        test::writeFile(mRoot / "broken.cur", "not a cursor");
        ASSERT_TRUE(Quenor::FS::mount(
            String("cursors"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))));
        PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
        ASSERT_NE(window, nullptr);
        mCursors = static_cast<Win32CursorController*>(window->getCursorController());
    }
    void TearDown() override
    {
        // The mount goes before the folder does, so the "cursors" name does not point at a deleted
        // directory.
        Quenor::FS::unmount(String("cursors"));
        std::filesystem::remove_all(mRoot);
        OffscreenWindows::TearDown();
    }

    std::filesystem::path mRoot;
    // Borrowed from the window and not deleted here. It stays null if an assertion in SetUp fails;
    // GoogleTest then skips the test body but still calls TearDown.
    Win32CursorController* mCursors = nullptr;
};
} // namespace

TEST_F(CursorController, StackKeepsItsFirstEntryAndPopsBackToTheArrow)
{
    ASSERT_EQ(mCursors->getCursorStackSize(), 1u);
    // A pop with one entry left removes nothing, so the stack cannot become empty and there is a
    // top cursor to read at any time.
    mCursors->popCursor();
    EXPECT_EQ(mCursors->getCursorStackSize(), 1u);
    EXPECT_EQ(mCursors->getTopCursor().shapeId, 0u);

    mCursors->pushCursorShape(PlatformCursorController::curWait);
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 1u);
    mCursors->pushCursorShape(PlatformCursorController::curIBeam);
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 6u);
    // The stack holds shapes 0, 1 and 6 at this point. The first pop applies 1 again and the
    // second applies 0.
    mCursors->popCursor();
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 1u);
    mCursors->popCursor();
    EXPECT_EQ(mCursors->getCursorStackSize(), 1u);
    EXPECT_EQ(mCursors->getAppliedCursor().kind, std::uint32_t(CursorEntry::StandardShape));
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 0u);
}

TEST_F(CursorController, FileCursorsReloadOnlyWhenPushedOrPopped)
{
    // The counter belongs to the class and not to this controller, so the test takes a starting
    // value and checks only what is added to it.
    const std::uint32_t loads = Win32CursorController::getFileCursorLoadCount();
    mCursors->pushCursorFile("cursors:/tiny.cur");
    EXPECT_EQ(Win32CursorController::getFileCursorLoadCount(), loads + 1);
    EXPECT_EQ(mCursors->getAppliedCursor().kind, std::uint32_t(CursorEntry::CursorFile));
    // Refreshing applies the cursor already loaded, so two calls leave the count at loads + 1.
    mCursors->refreshCursor();
    mCursors->refreshCursor();
    EXPECT_EQ(Win32CursorController::getFileCursorLoadCount(), loads + 1);
    mCursors->pushCursorShape(PlatformCursorController::curHand);
    // Popping the hand uncovers the file entry, which is read again rather than kept from the
    // first push: loads + 2.
    mCursors->popCursor();
    EXPECT_EQ(Win32CursorController::getFileCursorLoadCount(), loads + 2);
    EXPECT_EQ(mCursors->getAppliedCursor().kind, std::uint32_t(CursorEntry::CursorFile));
    // A file that is no cursor leaves the cursor as it was.
    mCursors->pushCursorShape(PlatformCursorController::curHand);
    mCursors->pushCursorFile("cursors:/broken.cur");
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 9u);
}

TEST_F(CursorController, CustomCursorsAndUnknownShapes)
{
    {
        test::LogCapture log;
        // Id 10 has to be tried before addCustomCursor registers it below, or there would be no
        // warning.
        mCursors->setCursorShape(10);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "No resource found for cursor id 10"));
    }
    EXPECT_TRUE(mCursors->addCustomCursor("cursors:/tiny.cur", 10));
    EXPECT_TRUE(mCursors->hasCustomCursor(10));
    {
        // The second add of an id reads no file: a missing one gives no warning.
        test::LogCapture log;
        EXPECT_FALSE(mCursors->addCustomCursor("cursors:/missing.cur", 10));
        EXPECT_TRUE(log.lines().empty());
    }
    mCursors->setCursorShape(10);
    EXPECT_TRUE(mCursors->isAppliedCursorCustom());
    EXPECT_EQ(mCursors->getAppliedCursor().shapeId, 10u);
    // A standard id wins over a custom cursor of the same id.
    EXPECT_TRUE(mCursors->addCustomCursor("cursors:/tiny.cur", 2));
    mCursors->setCursorShape(2);
    EXPECT_FALSE(mCursors->isAppliedCursorCustom());
    {
        test::LogCapture log;
        // A failed load returns false as a duplicate id does, but it also logs the path and the
        // id.
        EXPECT_FALSE(mCursors->addCustomCursor("cursors:/broken.cur", 11));
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning, "Failed to load platform cursor: cursors:/broken.cur 11"));
    }
}

TEST_F(CursorController, HidingWinsOverEarlierShowsAndDoubleClickLimitsStay)
{
    mCursors->setCursorVisible(true);
    mCursors->setCursorVisible(true);
    mCursors->setCursorVisible(true);
    // Visibility is a plain state, not a count. With counting, as in the Win32 ShowCursor call,
    // three shows and one hide would leave 3 - 1 = 2 and the cursor would still be visible.
    mCursors->setCursorVisible(false);
    EXPECT_FALSE(mCursors->isCursorVisible());
    mCursors->setCursorVisible(true);
    EXPECT_TRUE(mCursors->isCursorVisible());

    // Kept for a second read after the width and height queries, which must not change the time.
    const std::int32_t time = mCursors->getDoubleClickTime();
    EXPECT_GT(time, 0);
    EXPECT_GT(mCursors->getDoubleClickWidth(), 0);
    EXPECT_GT(mCursors->getDoubleClickHeight(), 0);
    EXPECT_EQ(mCursors->getDoubleClickTime(), time);
}
