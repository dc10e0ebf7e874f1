/*
 * Checks where a splash window is placed, that a second picture replaces the first, and that
 * unusable pictures are refused without a window. The fixture mounts a temporary folder as
 * "splash", and the tests write bitmaps there and name them by mount path. The splash window is
 * reached through free functions rather than an object, so its state is shared and is read back
 * with getSplashWindowRect, which gives an empty rectangle when none is shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "shim/sdlHeaders.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "windowmanager/splashWindow.h"
#include "windowTestSupport.h"

namespace
{
class SplashWindow : public test::OffscreenWindows
{
protected:
    void SetUp() override
    {
        OffscreenWindows::SetUp();
        mRoot = test::freshFolder("splash");
        ASSERT_TRUE(Quenor::FS::mount(
            String("splash"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))));
    }
    void TearDown() override
    {
        Quenor::FS::unmount(String("splash"));
        std::filesystem::remove_all(mRoot);
        OffscreenWindows::TearDown();
    }
    // Has to return void because it uses ASSERT macros. A failed one leaves only this helper; the
    // calling test carries on, with the failure recorded.
    void writeBitmap(const char* name, int width, int height)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(SDL_SaveBMP(surface, (mRoot / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
    }

    std::filesystem::path mRoot;
};
} // namespace

TEST(SplashPlacement, CentresOnTheMonitor)
{
    // Half the free space goes before the window: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 =
    // 390.
    EXPECT_EQ(splashWindowPosition(RectI(0, 0, 1920, 1080), Point2I(400, 300)), Point2I(760, 390));
    // The monitor's own origin is added: 1920 + (1280 - 400) / 2 = 2360.
    EXPECT_EQ(splashWindowPosition(RectI(1920, 0, 1280, 1024), Point2I(400, 300)), Point2I(2360, 362));
}

TEST_F(SplashWindow, ShowsABitmapAndASecondReplacesTheFirst)
{
    writeBitmap("a.bmp", 400, 300);
    writeBitmap("b.bmp", 200, 100);
    ASSERT_TRUE(displaySplashWindow("splash:/a.bmp"));
    SDL_Rect monitor{};
    // The display size depends on the video driver, so it is queried and not assumed.
    SDL_GetDisplayBounds(0, &monitor);
    EXPECT_EQ(getSplashWindowRect(), RectI((monitor.w - 400) / 2, (monitor.h - 300) / 2, 400, 300));
    // Shown without closing the first, so the new extent proves the replacement.
    ASSERT_TRUE(displaySplashWindow("splash:/b.bmp"));
    EXPECT_EQ(getSplashWindowRect().extent, Point2I(200, 100));
    closeSplashWindow();
    EXPECT_EQ(getSplashWindowRect(), RectI());
}

TEST_F(SplashWindow, RefusesWhatIsNotABitmap)
{
    // The text begins with "BM", the signature of a bitmap file, so a check of the first two bytes
    // alone would let it through.
    test::writeFile(mRoot / "bad.bmp", "BM this is not a bitmap");
    test::LogCapture log;
    EXPECT_FALSE(displaySplashWindow(""));
    EXPECT_FALSE(displaySplashWindow("splash:/missing.bmp"));
    EXPECT_FALSE(displaySplashWindow("splash:/bad.bmp"));
    EXPECT_EQ(getSplashWindowRect(), RectI());
    // The answer is the whole report: a refused picture prints nothing.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find("displaySplashWindow"), std::string::npos) << line.text;
}
