// Screenshot requests, single and tiled captures and the tile geometry, with
// a screenshot object whose back buffer is a bitmap the test paints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "core/mountSystem.h"
#include "core/stream/memStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/screenShot.h"
#include "math/viewFrustum.h"
#include "platform/posixVolume.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
/// A user data folder on disk, reached through the drive mount as the
/// program reaches it.
class ShotUserFolder
{
public:
    // The current directory is saved before the drives are mounted, so that the destructor can put
    // back the state the test found.
    ShotUserFolder()
        : mFolder(test::freshFolder("shot_user")), mSavedCwd(Quenor::FS::getMountSystem().getCwd())
    {
        Platform::mountDrives();
        Con::setUserDataPathForTesting(mFolder.string().c_str());
    }
    // Undoes the constructor's work on process-wide state, so that later tests see neither the
    // folder nor the drive mount. The files go last, when nothing refers to them any more.
    ~ShotUserFolder()
    {
        Con::setUserDataPathForTesting(nullptr);
        Quenor::FS::getMountSystem().unmountRoot(String("C"));
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        fs::remove_all(mFolder);
    }
    // A copy's destructor would unmount the drive and delete the folder under the original.
    ShotUserFolder(const ShotUserFolder&) = delete;
    ShotUserFolder& operator=(const ShotUserFolder&) = delete;

    // The path on disk, past the mount system, so that a check does not rely on the path handling
    // under test.
    fs::path native(const std::string& relative) const { return mFolder / relative; }

private:
    fs::path mFolder;
    Quenor::Path mSavedCwd;
};

/// A picture whose every pixel differs from its neighbours.
std::unique_ptr<GBitmap> shotScene(std::uint32_t width, std::uint32_t height)
{
    auto bitmap = std::make_unique<GBitmap>(width, height, false, GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            std::uint8_t* p = bitmap->getAddress(std::int32_t(x), std::int32_t(y));
            // Values wrap at 256. One step to the right changes red by 7, one step down changes it
            // by 1 and green by 5, so a picture that is off by a single pixel can't compare as
            // equal.
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(y * 5 + x / 3);
            p[2] = std::uint8_t((x ^ y) * 3);
        }
    return bitmap;
}

/// The screenshot object with a back buffer of the test's making: for each
/// frame, what the current tile sees.
class PaintedShot : public ScreenShot
{
public:
    // Returns a new bitmap for each call, and the screenshot takes it over; the tests never delete
    // one. An unset function or a null result stands for a back buffer that can't be read.
    std::function<GBitmap*(Point2I tile)> backBuffer;
    // The tiles in the order in which they were read. A tile is noted before its picture is made,
    // so one that yields null is listed too.
    std::vector<Point2I> tilesRead;

protected:
    GBitmap* _captureBackBuffer() override
    {
        tilesRead.push_back(getCurrentTile());
        return backBuffer ? backBuffer(getCurrentTile()) : nullptr;
    }
};

// Decodes an image with the reader registered for its extension. Null stands for a missing or
// empty file, an unknown extension or a failed read. The path must have an extension, as
// substr(1), which drops the dot, throws on an empty one.
std::unique_ptr<GBitmap> readShotImage(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    if (in)
        whole << in.rdbuf();
    std::string bytes = std::move(whole).str();
    auto bitmap = std::make_unique<GBitmap>();
    // The stream reads straight from the string's memory, so the string has to live until the
    // reader is done.
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    const std::string extension = path.extension().string().substr(1);
    const BitmapFormatRegistration* format = GBitmap::findFormatRegistration(extension.c_str());
    if (bytes.empty() || !format || !format->reader(stream, bitmap.get()))
        return nullptr;
    return bitmap;
}

// Compares an area of b, from its top left corner, with the same area of a that starts at (ax,
// ay). The area must lie inside both pictures, as no range is checked here. The match is exact, so
// it suits lossless files only.
bool samePixels(const GBitmap& a, const GBitmap& b, std::int32_t ax, std::int32_t ay, std::uint32_t width,
                std::uint32_t height)
{
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* p = a.getAddress(ax + std::int32_t(x), ay + std::int32_t(y));
            const std::uint8_t* q = b.getAddress(std::int32_t(x), std::int32_t(y));
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                return false;
        }
    return true;
}
} // namespace

TEST(ScreenShot, ANewObjectIsIdle)
{
    ScreenShot shot;
    EXPECT_FALSE(shot.isPending());
    EXPECT_FALSE(shot.getWriteJPG());
    EXPECT_STREQ(shot.getFilename(), "");
    EXPECT_EQ(shot.getTiles(), 1u);
    EXPECT_EQ(shot.getCurrentTile(), Point2I(0, 0));
}

TEST(ScreenShot, RequestsNameTheFileFormatAndTiling)
{
    ShotUserFolder folder;
    struct Case
    {
        const char* format;
        std::uint32_t tiles;
        float overlap;
        bool jpg;
        std::uint32_t tilesTaken;
        float overlapTaken;
    };
    // Tile counts are held between 1 and 16 and overlaps between 0 and 0.25: 0 tiles become 1,
    // 10000 become 16, an overlap of 0.5 becomes 0.25, and -0.5 and NaN become 0. JPEG is picked
    // in lower or upper case; the other formats here, an empty one included, leave the JPG flag
    // off.
    const Case cases[] = {
        {"jpeg", 1, 0.0f, true, 1, 0.0f},
        {"JPEG", 0, 0.1f, true, 1, 0.1f},
        {"PNG", 3, 0.1f, false, 3, 0.1f},
        {"BMP", 2, 0.5f, false, 2, 0.25f},
        {"", 3, -0.5f, false, 3, 0.0f},
        {"png", 10000, 0.2f, false, ScreenShot::MaxTiles, 0.2f},
        {"png", 0xFFFFFFFFu, NAN, false, ScreenShot::MaxTiles, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.tiles));
        ScreenShot shot;
        test::LogCapture log;
        shot.setPending("shots/deep/gui", c.format, c.tiles, c.overlap);
        EXPECT_TRUE(shot.isPending());
        EXPECT_EQ(shot.getWriteJPG(), c.jpg);
        EXPECT_EQ(shot.getTiles(), c.tilesTaken);
        EXPECT_FLOAT_EQ(shot.getTileOverlap().x, c.overlapTaken);
        EXPECT_FLOAT_EQ(shot.getTileOverlap().y, c.overlapTaken);
        // The warning must appear just when the count was cut from above; raising 0 to 1 goes
        // without a word.
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning, "ScreenShot::setPending - " +
                                                             std::to_string(c.tiles) +
                                                             " tiles asked for, 16 taken"),
                  c.tiles > ScreenShot::MaxTiles);
        // The folders on the way exist; the native path ends with the name.
        EXPECT_TRUE(fs::is_directory(folder.native("shots/deep")));
        const std::string name = shot.getFilename();
        // The last 14 characters, the length of "shots/deep/gui". The extension is not part of the
        // name yet; it is added at capture time.
        EXPECT_EQ(name.substr(name.size() - 14), "shots/deep/gui");
    }
}

TEST(ScreenShot, RequestsThatLeaveTheUserFolderOrOverflowAreRefused)
{
    ShotUserFolder folder;
    // 306 characters, too long for a single file name or the path as a whole.
    const std::string tooLong = "shots/" + std::string(300, 'a');
    const struct
    {
        std::string file;
        std::string message;
    } cases[] = {
        {"../../x", "ScreenShot::setPending - '../../x' leaves the user folder; no screenshot taken"},
        {"shots/../../x",
         "ScreenShot::setPending - 'shots/../../x' leaves the user folder; no screenshot taken"},
        {"shots\\..\\x",
         "ScreenShot::setPending - 'shots\\..\\x' leaves the user folder; no screenshot taken"},
        {tooLong, "ScreenShot::setPending - the path '"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ScreenShot shot;
        test::LogCapture log;
        shot.setPending(c.file.c_str(), "PNG", 1, 0.0f);
        EXPECT_FALSE(shot.isPending());
        ASSERT_EQ(log.lines().size(), 1u);
        // Only the start of the line is compared, because the message for the long path goes on
        // with a folder that differs from run to run.
        EXPECT_EQ(log.lines()[0].text.rfind(c.message, 0), 0u) << log.lines()[0].text;
        // A refused request leaves no name behind, so a later capture has nothing to write to.
        EXPECT_STREQ(shot.getFilename(), "");
    }
    // A name with dots that climbs nowhere is fine.
    ScreenShot shot;
    shot.setPending("shots/..gui..", "PNG", 1, 0.0f);
    EXPECT_TRUE(shot.isPending());
}

TEST(ScreenShot, TheScriptFunctionNeedsTheDeviceInstance)
{
    // Other tests must have destroyed their devices by now, since the pointer is global and a live
    // device would have set it.
    ASSERT_EQ(gScreenShot, nullptr);
    {
        test::LogCapture log;
        Con::evaluateText("screenShot(\"shots/gui\", \"PNG\");");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Screenshot module not initialized by device"));
    }
    ShotUserFolder folder;
    {
        // The null device installs a plain object and removes it with itself.
        GFXNullDevice device;
        ASSERT_NE(gScreenShot, nullptr);
        // The script call passes through the same setPending as the C++ tests: two tiles and an
        // overlap of 0.1 arrive unchanged.
        Con::evaluateText("screenShot(\"shots/gui\", \"jpeg\", 2, 0.1);");
        EXPECT_TRUE(gScreenShot->isPending());
        EXPECT_TRUE(gScreenShot->getWriteJPG());
        EXPECT_EQ(gScreenShot->getTiles(), 2u);
        EXPECT_FLOAT_EQ(gScreenShot->getTileOverlap().x, 0.1f);

        // Its back buffer reads nothing: the request waits.
        int frames = 0;
        // The frame is drawn first and the back buffer read afterwards, so the callback runs once
        // even though there is no picture to read.
        gScreenShot->capture(Point2I(64, 48), [&] { ++frames; });
        EXPECT_EQ(frames, 1);
        EXPECT_TRUE(gScreenShot->isPending());
        // A new request may replace one that is still waiting. This one has a single tile, so both
        // ways of capturing are tried with an unreadable back buffer.
        Con::evaluateText("screenShot(\"shots/gui\", \"PNG\");");
        gScreenShot->capture(Point2I(64, 48), [&] { ++frames; });
        EXPECT_TRUE(gScreenShot->isPending());
        EXPECT_FALSE(fs::exists(folder.native("shots/gui.png")));

        // The file and the format are required; a sixth argument is too many.
        test::LogCapture log;
        for (const char* call : {"screenShot(\"shots/gui\");", "screenShot(\"a\", \"PNG\", 1, 0, 7);"})
        {
            // Cleared for each call, or the refusal of the first would pass for that of the
            // second.
            log.clear();
            Con::evaluateText(call);
            bool refused = false;
            for (const test::LoggedLine& line : log.lines())
                refused = refused || line.text.find("wrong number of arguments") != std::string::npos;
            EXPECT_TRUE(refused) << call;
        }

        // A negative count reaches the request wrapped round; it is bounded.
        Con::evaluateText("screenShot(\"shots/gui\", \"PNG\", -3, 0.1);");
        // -3 becomes 4294967293 as an unsigned 32-bit number, 2^32 - 3, and is cut to 16. Without
        // the bound the capture would try that many tiles in each direction.
        EXPECT_EQ(gScreenShot->getTiles(), ScreenShot::MaxTiles);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "ScreenShot::setPending - 4294967293 tiles asked for, 16 taken"));
    }
    // The pointer is null again once the device is gone, so a script call after that gets the
    // error from the start of this test and not a dangling object.
    EXPECT_EQ(gScreenShot, nullptr);
}

TEST(ScreenShot, TheExportRefusesBeforeTheEngineIsInitialized)
{
    // Finds the exported function by its symbol name, so the signature given here must match the
    // exported one exactly; the call goes through it unchecked.
    const test::FunctionExport<void(const char16_t*, const char16_t*, std::uint32_t, float)> exported(
        "fnscreenShot");
    ASSERT_NE(exported, nullptr);
    // The flag is shared by the whole process and is put back at the end, since later tests call
    // script functions too.
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(false);
    test::LogCapture log;
    exported(u"refused.png", u"PNG", 1, 0.0f);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "EngineAPI: Engine not initialized when calling screenShot"));
    EngineAPI::setEngineInitialized(wasInitialized);
}

TEST(ScreenShot, ASingleCaptureWritesTheBackBufferAfterAFrame)
{
    ShotUserFolder folder;
    const std::unique_ptr<GBitmap> scene = shotScene(40, 30);
    for (const char* format : {"PNG", "jpeg"})
    {
        SCOPED_TRACE(format);
        PaintedShot shot;
        // A fresh copy for each call, because the screenshot takes over the bitmap it gets while
        // the scene is needed again for the comparison.
        shot.backBuffer = [&](Point2I) { return new GBitmap(*scene); };
        shot.setPending("shots/gui", format, 1, 0.0f);
        int frames = 0;
        test::LogCapture log;
        shot.capture(Point2I(40, 30), [&] { ++frames; });
        EXPECT_EQ(frames, 1);
        EXPECT_FALSE(shot.isPending());
        EXPECT_TRUE(log.lines().empty());
        const bool jpg = std::string(format) == "jpeg";
        // The format "jpeg" gives a file that ends in ".jpg".
        const std::unique_ptr<GBitmap> written =
            readShotImage(folder.native(jpg ? "shots/gui.jpg" : "shots/gui.png"));
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->getWidth(), 40u);
        EXPECT_EQ(written->getHeight(), 30u);
        // JPEG loses detail, so only its size can be checked; PNG must give back each pixel.
        if (!jpg)
        {
            EXPECT_TRUE(samePixels(*written, *scene, 0, 0, 40, 30));
        }
    }
    // Nothing more happens once the capture is done.
    PaintedShot idle;
    int frames = 0;
    // Without a request the frame callback is not even called, so an idle object costs no extra
    // rendering.
    idle.capture(Point2I(40, 30), [&] { ++frames; });
    EXPECT_EQ(frames, 0);
}

TEST(ScreenShot, ANativeUserFolderIsWrittenWhenTheCurrentRootIsAGameFolder)
{
    // As in the program: no drive mounted, the game folder the current root.
    const fs::path game = test::freshFolder("shot_game");
    const fs::path user = test::freshFolder("shot_native_user");
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    // Mount and current root are shared by all tests, so the old root is kept and set again at the
    // end.
    const Quenor::Path savedCwd = mounts.getCwd();
    mounts.mount(String("shotgame"), Platform::createNativeFS(String(game.string().c_str())));
    mounts.setCwd(Quenor::Path("shotgame:/"));
    Con::setUserDataPathForTesting(user.string().c_str());

    const std::unique_ptr<GBitmap> scene = shotScene(24, 16);
    // One tile and several tiles open their output in separate places, so both have to be tried
    // with a native path.
    for (std::uint32_t tiles : {1u, 2u})
    {
        SCOPED_TRACE(tiles);
        PaintedShot shot;
        shot.backBuffer = [&](Point2I) { return new GBitmap(*scene); };
        test::LogCapture log;
        shot.setPending("shots/native", "PNG", tiles, 0.0f);
        // The file name must be the plain native path, not one joined to the game root that is
        // current here.
        EXPECT_EQ(std::string(shot.getFilename()), (user / "shots" / "native").string());
        shot.capture(Point2I(24, 16), [] {});
        EXPECT_FALSE(shot.isPending());
        EXPECT_TRUE(log.lines().empty());
        const std::unique_ptr<GBitmap> written = readShotImage(user / "shots" / "native.png");
        ASSERT_NE(written, nullptr);
        // With no overlap the picture is the window times the tile count: 24 or 48 wide.
        EXPECT_EQ(written->getWidth(), 24u * tiles);
        // Removed so that the second round can't find the first round's file and pass on it.
        fs::remove(user / "shots" / "native.png");
    }
    // Nothing was nested inside the game folder.
    EXPECT_TRUE(fs::is_empty(game));

    Con::setUserDataPathForTesting(nullptr);
    mounts.unmountRoot(String("shotgame"));
    mounts.setCwd(savedCwd);
    fs::remove_all(game);
    fs::remove_all(user);
}

TEST(ScreenShot, AnUnwritableFileIsReportedAndTheRequestEnds)
{
    ShotUserFolder folder;
    // A file where the folder should be.
    test::writeFile(folder.native("blocked"), "x");
    for (std::uint32_t tiles : {1u, 2u})
    {
        SCOPED_TRACE(tiles);
        PaintedShot shot;
        shot.backBuffer = [](Point2I) { return shotScene(16, 16).release(); };
        shot.setPending("blocked/gui", "PNG", tiles, 0.0f);
        // The request itself is accepted although the folder can't be made; the failure shows only
        // when the file is opened during the capture.
        ASSERT_TRUE(shot.isPending());
        test::LogCapture log;
        shot.capture(Point2I(16, 16), [] {});
        // The request ends despite the error. If it stayed pending, each later paint would try
        // again and log the same line.
        EXPECT_FALSE(shot.isPending());
        const std::string path = std::string(shot.getFilename()) + ".png";
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 (tiles == 1 ? "ScreenShot::_singleCapture() - Failed to open output file '"
                                             : "ScreenShot::capture() - Failed to open output file '") +
                                     path + "'!"));
        // A tiled capture still renders all its tiles.
        EXPECT_EQ(shot.tilesRead.size(), tiles * tiles);
    }
}

TEST(ScreenShot, TiledCapturesStitchTheTilesIntoTheWholePicture)
{
    ShotUserFolder folder;
    struct Case
    {
        Point2I window;
        std::uint32_t tiles;
        float overlap;
        Point2I size;
    };
    // The final size is the tile count times the window without its margins. For 40 x 30 at 0.1
    // that is 3 * (40 - 8) = 96 by 3 * (30 - 6) = 72. At 0.25 the lower margin is 7.5, cut to 7,
    // which gives 2 * (30 - 14) = 32 rows.
    const Case cases[] = {
        {{40, 30}, 3, 0.1f, {96, 72}},  // margins of 4 and 3 pixels
        {{40, 30}, 2, 0.25f, {40, 32}}, // the widest overlap
        {{21, 17}, 3, 0.0f, {63, 51}},  // every tile copied whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tiles);
        // The margin is cut to whole pixels, and the expected sizes depend on the same cut.
        const auto ox = std::int32_t(float(c.window.x) * c.overlap);
        const auto oy = std::int32_t(float(c.window.y) * c.overlap);
        const std::int32_t innerW = c.window.x - 2 * ox, innerH = c.window.y - 2 * oy;
        const auto n = std::int32_t(c.tiles);
        // Tile (column, row from the bottom) sees its inner part of the
        // whole picture and a margin on every side.
        const std::unique_ptr<GBitmap> scene =
            shotScene(std::uint32_t(n * innerW + 2 * ox), std::uint32_t(n * innerH + 2 * oy));
        PaintedShot shot;
        shot.backBuffer = [&](Point2I tile)
        {
            auto view =
                new GBitmap(std::uint32_t(c.window.x), std::uint32_t(c.window.y), false, GFXFormatR8G8B8);
            const std::int32_t left = tile.x * innerW, top = (n - 1 - tile.y) * innerH;
            view->copyRect(scene.get(), RectI(left, top, c.window.x, c.window.y), Point2I(0, 0));
            return view;
        };
        shot.setPending("shots/tiled", "jpeg", c.tiles, c.overlap);
        shot.capture(c.window, [] {});
        EXPECT_FALSE(shot.isPending());
        // The ratio relates the margin to the inner part of the tile and not to the window: 4 / 32
        // = 0.125 in the first case, where the overlap asked for was 0.1.
        EXPECT_NEAR(shot.getTileOverlapRatio().x, float(ox) / float(innerW), 1e-6f);
        EXPECT_NEAR(shot.getTileOverlapRatio().y, float(oy) / float(innerH), 1e-6f);

        // Left to right, top strip first.
        std::vector<Point2I> order;
        // For three tiles this gives (0,2), (1,2), (2,2), then (0,1) and so on. Strips have to
        // come from the top down, the order in which an image file's rows are written.
        for (std::int32_t j = 0; j < n; ++j)
            for (std::int32_t i = 0; i < n; ++i)
                order.emplace_back(i, n - 1 - j);
        EXPECT_EQ(shot.tilesRead, order);

        // Tiled captures are PNG whatever the format; identical margins
        // fade into identical pixels.
        EXPECT_FALSE(fs::exists(folder.native("shots/tiled.jpg")));
        const std::unique_ptr<GBitmap> written = readShotImage(folder.native("shots/tiled.png"));
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->getWidth(), std::uint32_t(c.size.x));
        EXPECT_EQ(written->getHeight(), std::uint32_t(c.size.y));
        // The outer margins of the edge tiles are cropped, so the file's first pixel is the
        // scene's pixel at (ox, oy).
        EXPECT_TRUE(samePixels(*scene, *written, ox, oy, written->getWidth(), written->getHeight()));
    }
}

TEST(ScreenShot, OverlapsCrossFadeFromOneTileIntoTheNext)
{
    ShotUserFolder folder;
    // Two tiles side by side and two strips: each tile one flat colour.
    PaintedShot shot;
    // The table is laid out as seen on screen, top row first, hence the 1 - tile.y in the lookup:
    // tile (0, 1) is the black one at the top left.
    const ColorI colours[2][2] = {{ColorI(0, 0, 0), ColorI(255, 0, 0)},
                                  {ColorI(0, 200, 0), ColorI(0, 0, 160)}};
    shot.backBuffer = [&](Point2I tile)
    {
        auto view = new GBitmap(40, 40, false, GFXFormatR8G8B8);
        view->fill(colours[1 - tile.y][tile.x]);
        return view;
    };
    shot.setPending("shots/fade", "PNG", 2, 0.1f);
    shot.capture(Point2I(40, 40), [] {});
    const std::unique_ptr<GBitmap> written = readShotImage(folder.native("shots/fade.png"));
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->getWidth(), 64u); // inner tiles of 32 with margins of 4
    // Top strip, row 10: the previous tile's last 4 pixels fade towards red.
    ColorI pixel;
    for (std::uint32_t x = 0; x < 4; ++x)
    {
        // These are columns 28 to 31, just before the seam at 32. The right tile's left margin
        // covers them, so its red fades in over the black with weights 0, 64, 128 and 192, which
        // gives 0, 63, 127 and 191.
        ASSERT_TRUE(written->getPixel(28 + x, 10, pixel));
        const std::uint32_t weight = x * 256 / 4;
        EXPECT_EQ(pixel.red, (255 * weight) >> 8) << x;
    }
    // From the seam on, the right tile's inner part is copied whole.
    ASSERT_TRUE(written->getPixel(32, 10, pixel));
    EXPECT_EQ(pixel.red, 255);
    // Bottom strip, first rows: the top strip's bottom margin fades out.
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        // Between strips the fade lies after the seam, in rows 32 to 35, and not before it as
        // between columns. The upper strip's weights are 256, 192, 128 and 64, so green rises
        // through 0, 50, 100 and 150.
        ASSERT_TRUE(written->getPixel(10, 32 + k, pixel));
        const std::uint32_t weight = std::uint32_t((1.0f - float(k) / 4.0f) * 256.0f);
        // The top strip's margin is black; the new tile is green.
        EXPECT_EQ(pixel.green, (200 * (256 - weight)) >> 8) << k;
    }
}

TEST(ScreenShot, LargeTilingsGiveTheWholeImageSize)
{
    ShotUserFolder folder;
    const std::unique_ptr<GBitmap> frame = shotScene(800, 600);
    // Without overlap 3 * 800 = 2400; at 0.1 each tile loses 80 pixels on either side, so 3 * 640
    // = 1920, and 3 * 480 = 1440 in height.
    for (const auto& [overlap, width, height] :
         {std::tuple{0.0f, 2400u, 1800u}, std::tuple{0.1f, 1920u, 1440u}})
    {
        PaintedShot shot;
        shot.backBuffer = [&](Point2I) { return new GBitmap(*frame); };
        shot.setPending("shots/large", "PNG", 3, overlap);
        shot.capture(Point2I(800, 600), [] {});
        EXPECT_EQ(shot.tilesRead.size(), 9u);
        const std::unique_ptr<GBitmap> written = readShotImage(folder.native("shots/large.png"));
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->getWidth(), width);
        EXPECT_EQ(written->getHeight(), height);
    }
}

TEST(ScreenShot, AMissingTileKeepsTheRequestForTheNextPaint)
{
    ShotUserFolder folder;
    PaintedShot shot;
    int served = 0;
    // Only the third call fails, so the first capture breaks off there while the second gets a
    // picture for each tile.
    shot.backBuffer = [&](Point2I) -> GBitmap*
    { return ++served == 3 ? nullptr : shotScene(20, 20).release(); };
    shot.setPending("shots/retry", "PNG", 2, 0.0f);
    shot.capture(Point2I(20, 20), [] {});
    EXPECT_TRUE(shot.isPending());
    // The capture stops at the missing tile and does not go on to the fourth.
    EXPECT_EQ(shot.tilesRead.size(), 3u);
    // An unfinished capture leaves no file behind, so nobody can take a part of the picture for
    // the whole.
    EXPECT_FALSE(fs::exists(folder.native("shots/retry.png")));
    // Called again without a new setPending, as the next paint would do it: the kept request is
    // enough.
    shot.capture(Point2I(20, 20), [] {});
    EXPECT_FALSE(shot.isPending());
    const std::unique_ptr<GBitmap> written = readShotImage(folder.native("shots/retry.png"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getWidth(), 40u);

    // A back buffer of the wrong size ends the request instead of reading
    // past it; so does a window with nothing to capture.
    PaintedShot small;
    small.backBuffer = [](Point2I) { return shotScene(10, 10).release(); };
    small.setPending("shots/small", "PNG", 2, 0.0f);
    test::LogCapture log;
    small.capture(Point2I(20, 20), [] {});
    EXPECT_FALSE(small.isPending());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "ScreenShot::capture() - the back buffer (10 x 10) is not the window (20 x 20)"));
    // The same object takes a new request after the failed one.
    small.setPending("shots/small", "PNG", 2, 0.0f);
    small.capture(Point2I(-1, -1), [] {});
    EXPECT_FALSE(small.isPending());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ScreenShot::capture() - the window (-1 x -1) has nothing to capture"));
}

TEST(ScreenShot, TilesNarrowTheFrustumAndTheGui)
{
    ShotUserFolder folder;
    // tileGui works on the device's view matrix, so a device has to exist for as long as the shot
    // is used.
    GFXNullDevice device;
    PaintedShot shot;
    shot.backBuffer = [](Point2I) { return shotScene(800, 600).release(); };

    // A single tile changes nothing.
    ViewFrustum frustum(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 10.0f, MatrixF(true));
    // Nothing is pending here and the tile count is 1, so both calls must leave frustum and view
    // matrix untouched. Ordinary rendering may then call them for each frame.
    shot.tileFrustum(frustum);
    EXPECT_FLOAT_EQ(frustum.getNearLeft(), -1.0f);
    EXPECT_FLOAT_EQ(frustum.getNearTop(), 1.0f);
    device.setViewMatrix(MatrixF(true));
    shot.tileGui(Point2I(800, 600));
    EXPECT_EQ(device.getViewMatrix(), MatrixF(true));

    struct Seen
    {
        Point2I tile;
        float left, right, top, bottom;
        MatrixF view;
    };
    // Collected while each frame is drawn, because the current tile and its matrix last only until
    // the next tile.
    std::vector<Seen> seen;
    shot.setPending("shots/frustum", "PNG", 2, 0.1f);
    shot.capture(Point2I(800, 600),
                 [&]
                 {
                     // Built anew for each frame, since tileFrustum narrows the object it is
                     // given; a reused one would be narrowed again and again.
                     ViewFrustum f(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 10.0f, MatrixF(true));
                     shot.tileFrustum(f);
                     shot.tileGui(Point2I(800, 600));
                     seen.push_back({shot.getCurrentTile(), f.getNearLeft(), f.getNearRight(), f.getNearTop(),
                                     f.getNearBottom(), device.getViewMatrix()});
                 });
    ASSERT_EQ(seen.size(), 4u);
    // ox = 80 of 640 inner pixels: a ratio of 0.125 of the tile's width of 1.
    const float r = 80.0f / 640.0f;
    for (const Seen& s : seen)
    {
        SCOPED_TRACE(testing::Message() << s.tile.x << "," << s.tile.y);
        // The view runs from -1 to 1, so each of the two tiles is 1 wide and is widened by r =
        // 0.125 on both sides. Tile 0 sees -1.125 to 0.125 and tile 1 sees -0.125 to 1.125; the
        // shared strip is what gets cross-faded.
        EXPECT_NEAR(s.left, float(s.tile.x) - r - 1.0f, 1e-5f);
        EXPECT_NEAR(s.right, s.left + 1.0f + 2.0f * r, 1e-5f);
        // Tile rows and the frustum both count upwards, so no turning over is needed here.
        EXPECT_NEAR(s.bottom, float(s.tile.y) - r - 1.0f, 1e-5f);
        EXPECT_NEAR(s.top, s.bottom + 1.0f + 2.0f * r, 1e-5f);
        // GUI coordinates run downwards, so the tile row is turned over for the matrix: tile row
        // 1, the top strip, becomes 0.
        const float column = float(s.tile.x), row = float(1 - s.tile.y);
        // Column 0 moves the GUI right by the margin of 80 pixels; column 1 gets 80 * 3 - 800 =
        // -560. The half pixel comes on top of both.
        EXPECT_NEAR(s.view(0, 3), 800.0f * 0.1f * (2.0f * column + 1.0f) - 800.0f * column + 0.5f, 1e-3f);
        EXPECT_NEAR(s.view(1, 3), 600.0f * 0.1f * (2.0f * row + 1.0f) - 600.0f * row + 0.5f, 1e-3f);
        // Two tiles of 0.8 window each, as the margins take 0.1 on either side: 2 * 0.8 = 1.6. At
        // a plain 2 the GUI would not line up across the seams.
        EXPECT_NEAR(s.view(0, 0), 1.6f, 1e-6f);
        EXPECT_NEAR(s.view(1, 1), 1.6f, 1e-6f);
        // Depth is scaled to zero, so the whole GUI is drawn flat.
        EXPECT_EQ(s.view(2, 2), 0.0f);
    }
    // The bottom right tile: 240 - 800 + 0.5 across, 180 - 600 + 0.5 down.
    EXPECT_EQ(seen[3].tile, Point2I(1, 0));
    EXPECT_NEAR(seen[3].view(0, 3), -559.5f, 1e-3f);
    EXPECT_NEAR(seen[3].view(1, 3), -419.5f, 1e-3f);
}
