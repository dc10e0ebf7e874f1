// Requests, single and tiled captures, and the tile geometry of ScreenShot.
#include "gfx/screenShot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/path.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxFrameRead.h"
#include "gui/core/guiCanvas.h"
#include "math/mMatrix.h"
#include "math/viewFrustum.h"
#include "platform/platformFile.h"
#include "platform/posixVolume.h"

// Takes screenshots in two steps: setPending() checks and stores a request, and a later capture()
// renders the frame and writes the file. An untiled request renders once and saves the back
// buffer. A tiled one renders the scene once per tile, while tileFrustum() and tileGui() use the
// current tile to show only its part, and blends the overlapping margins into strips that are
// streamed to a PNG. The request stays pending when the back buffer cannot be read, so the next
// paint tries again. The script function reaches all this through the one installed object.
ScreenShot* gScreenShot = nullptr;

namespace
{
/// True when a component of the path climbs out of its folder.
bool climbsOut(const char* file)
{
    const char* start = file;
    for (const char* p = file;; ++p)
    {
        // The end of the string closes the last component too, so it is tested before the loop
        // returns. "a/../b" and "a\.." are caught, while "..." and "..a" are ordinary names.
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            if (p - start == 2 && start[0] == '.' && start[1] == '.')
                return true;
            if (*p == '\0')
                return false;
            start = p + 1;
        }
    }
}

/// The output file, written whole or not at all. A native absolute path is
/// written on its own folder: the mount system serves mounted roots only,
/// and the program's current root is its game folder, not a drive.
struct ShotFile : SafeFileWrite
{
    // Set in the constructor, so it applies before either capture opens the file.
    explicit ShotFile(const String& path) : SafeFileWrite(path) { setNativeFolder(true); }
};

std::uint8_t blendChannel(std::uint32_t over, std::uint32_t under, std::uint32_t weight)
{
    // Weight runs from 0 to 256 and must not exceed it, or 256 - weight wraps. 256 gives exactly
    // over and 0 exactly under; 200 over 100 at 128 gives (25600 + 12800) >> 8 = 150. The largest
    // sum, 255 * 256, still shifts down to 255.
    return std::uint8_t((over * weight + under * (256 - weight)) >> 8);
}
} // namespace

void ScreenShot::install(ScreenShot* shot)
{
    // The installed object is owned here: a new one replaces and deletes the old, installing the
    // same one again does nothing, and null just removes it.
    if (gScreenShot != shot)
        delete gScreenShot;
    gScreenShot = shot;
}

void ScreenShot::uninstall(ScreenShot* shot)
{
    // Only the installed object is deleted. A pointer to any other object is ignored and stays
    // with its caller.
    if (shot && gScreenShot == shot)
    {
        delete gScreenShot;
        gScreenShot = nullptr;
    }
}

void ScreenShot::setPending(const char* file, const char* format, std::uint32_t tiles, float overlap)
{
    if (!file)
        file = "";
    // Checked before any folder is created. A refusal returns without touching the members, so an
    // earlier request that is still pending stays as it was.
    if (climbsOut(file))
    {
        Con::errorLine("ScreenShot::setPending - '%s' leaves the user folder; no screenshot taken", file);
        return;
    }

    // The user data folder is chosen on first use.
    const Quenor::Path path(Con::getUserDataPath() + file);
    String native;
    if (path.getRoot() == String("/"))
    {
        // A native absolute folder is written as it is: the current root of
        // the mount system may be the game folder, which would nest it there.
        native = path.getFullPath();
        Platform::createPath(native.c_str());
    }
    else
    {
        Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
        const Quenor::Path absolute = mounts.makeAbsolute(path);
        Quenor::FS::createPath(absolute);
        Quenor::FS::FileSystemRef fs = mounts.getFileSystem(absolute);
        // Stored as a native path where a file system serves the folder, because ShotFile writes
        // to native folders.
        native = fs.isNull() ? absolute.getFullPath() : fs->mapTo(absolute).getFullPath();
    }
    // Room for the extension, so that the file written is the one asked for.
    if (native.length() + 4 >= FilenameSize)
    {
        Con::errorLine("ScreenShot::setPending - the path '%s' is too long; no screenshot taken",
                       native.c_str());
        return;
    }
    std::memcpy(mFilename, native.c_str(), native.length() + 1);

    // Case does not matter. Null or any other format means PNG, and a tiled capture writes PNG
    // whatever is chosen here.
    mWriteJPG = format && strcasecmp(format, "JPEG") == 0;
    // 0 and 1 both mean a single capture. From 2 up, this is the number of tiles along each side,
    // so 4 renders 16 frames.
    mTiles = tiles >= 2 ? std::min(tiles, MaxTiles) : 1;
    if (tiles > MaxTiles)
        Con::warnLine("ScreenShot::setPending - %u tiles asked for, %u taken", tiles, MaxTiles);
    // Negative margins would make the tiles overlap backwards.
    const float clamped = std::isnan(overlap) ? 0.0f : std::clamp(overlap, 0.0f, MaxTileOverlap);
    mTileOverlap.set(clamped, clamped);
    mPending = true;
}

void ScreenShot::capture(GuiCanvas* canvas)
{
    // Without a canvas the request stays pending for a later call.
    if (!canvas)
        return;
    // The frame is read after renderFrame has shown it.
    capture(canvas->getWindowClientExtent(),
            [canvas]
            {
                const GFXFrameRead::Scope keep;
                canvas->renderFrame(false, true);
            });
}

void ScreenShot::capture(const Point2I& windowSize, const std::function<void()>& renderFrame)
{
    if (!mPending)
        return;
    if (mTiles == 1)
        _singleCapture(renderFrame);
    else
        _tiledCapture(windowSize, renderFrame);
}

void ScreenShot::_singleCapture(const std::function<void()>& renderFrame)
{
    renderFrame();
    std::unique_ptr<GBitmap> bitmap(_captureBackBuffer());
    if (!bitmap)
        return; // tried again at the next paint
    // Cleared once there is a bitmap, before the file is opened, so a file that cannot be written
    // is reported once and not retried at every paint.
    mPending = false;

    const char* extension = mWriteJPG ? "jpg" : "png";
    const String path = String::format("%s.%s", mFilename, extension);
    ShotFile shot(path);
    if (!shot.open())
    {
        Con::errorLine("ScreenShot::_singleCapture() - Failed to open output file '%s'!", path.c_str());
        return;
    }
    const BitmapFormatRegistration* registration = GBitmap::findFormatRegistration(extension);
    const bool written =
        bitmap->writeBitmap(extension, shot.stream(), registration ? registration->defaultCompression : 0);
    // A missing registration has been reported by the bitmap itself.
    if (registration && (!written || !shot.commit()))
        Con::errorLine("ScreenShot::_singleCapture() - Failed to write output file '%s'!", path.c_str());
}

void ScreenShot::_tiledCapture(const Point2I& windowSize, const std::function<void()>& renderFrame)
{
    const std::int32_t width = windowSize.x, height = windowSize.y;
    // Each tile is a full window whose margins of ox and oy pixels only serve blending. An 800 x
    // 600 window with an overlap of 0.125 has margins of 100 and 75 and an inner area of 600 x
    // 450, so 2 tiles a side make a 1200 x 900 image.
    const std::int32_t ox = std::int32_t(float(width) * mTileOverlap.x);
    const std::int32_t oy = std::int32_t(float(height) * mTileOverlap.y);
    const std::int32_t innerWidth = width - 2 * ox, innerHeight = height - 2 * oy;
    if (width <= 0 || height <= 0 || innerWidth <= 0 || innerHeight <= 0)
    {
        Con::errorLine("ScreenShot::capture() - the window (%d x %d) has nothing to capture", width, height);
        mPending = false;
        return;
    }
    // The strip of a row of tiles is one bitmap, which has a largest size.
    std::uint32_t tiles = mTiles;
    const std::uint32_t widest = GBitmap::c_maxDimension / std::uint32_t(innerWidth);
    if (tiles > widest)
    {
        Con::warnLine("ScreenShot::capture() - %u tiles of %d pixels are too wide, %u taken", tiles,
                      innerWidth, widest);
        // An inner width above the limit gives widest 0, which is raised to 1 and so ends in the
        // single capture below.
        tiles = std::max(widest, 1u);
    }
    if (tiles == 1)
    {
        // Stored before rendering, because tileFrustum() and tileGui() read mTiles during the
        // frame and leave an untiled one alone.
        mTiles = 1;
        _singleCapture(renderFrame);
        return;
    }
    const std::uint32_t n = tiles;
    mTiles = n;
    // This comes down to ox / innerWidth and oy / innerHeight, the margin relative to the inner
    // area. In the example above both are 1/6.
    mTileOverlapRatio.set(float(width) / float(innerWidth) * float(ox) / float(width),
                          float(height) / float(innerHeight) * float(oy) / float(height));

    GBitmap strip;
    // The height is the inner rows plus one bottom margin, since height - oy equals innerHeight +
    // oy: 525 = 450 + 75. The top margin is never stored.
    if (!strip.allocate(std::uint32_t(innerWidth) * n, std::uint32_t(height - oy), false, GFXFormatR8G8B8))
    {
        mPending = false;
        return;
    }
    const String path = String::format("%s.%s", mFilename, "png");
    ShotFile shot(path);
    bool storing = shot.open();
    if (!storing)
        Con::errorLine("ScreenShot::capture() - Failed to open output file '%s'!", path.c_str());
    IncrementalPNGWriter png;
    if (storing && !png.begin(GFXFormatR8G8B8, std::uint32_t(innerWidth) * n, std::uint32_t(innerHeight) * n,
                              shot.stream()))
    {
        Con::errorLine("ScreenShot::capture() - Failed to write output file '%s'!", path.c_str());
        storing = false;
    }

    const std::uint32_t pixel = 3;
    for (std::uint32_t j = 0; j < n; ++j)
    {
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Strips are made from the top of the image down, as the PNG takes its rows, while the
            // tile's y counts from the bottom. With 3 tiles, j = 0 is y = 2. It must be set before
            // renderFrame(), which draws by it.
            mCurrentTile.set(std::int32_t(i), std::int32_t(n - 1 - j));
            renderFrame();
            std::unique_ptr<GBitmap> tile(_captureBackBuffer());
            if (!tile)
            {
                // Still pending: tried again at the next paint. The image
                // begun so far is no image at all, and the old file stays.
                png.end();
                return;
            }
            // The loops below address the tile by window coordinates and 3 bytes a pixel, so a
            // smaller or differently packed bitmap would be read out of bounds. A larger one is
            // fine; its top left part is used.
            if (tile->getWidth() < std::uint32_t(width) || tile->getHeight() < std::uint32_t(height) ||
                tile->getBytesPerPixel() != pixel)
            {
                Con::errorLine(
                    "ScreenShot::capture() - the back buffer (%u x %u) is not the window (%d x %d)",
                    tile->getWidth(), tile->getHeight(), width, height);
                png.end();
                mPending = false;
                return;
            }

            for (std::int32_t s = oy; s < height; ++s)
            {
                // Row k of the strip comes from row s of the tile, which skips the tile's top
                // margin.
                const std::int32_t k = s - oy;
                const std::uint8_t* source = tile->getAddress(0, s);
                std::uint8_t* row = strip.getAddress(0, k);
                std::uint8_t* inner = row + std::size_t(i) * std::size_t(innerWidth) * pixel;
                // The inner pixels go in first, because the vertical fade below mixes into them.
                // The left margin is not copied but blended over the end of the previous tile.
                std::memcpy(inner, source + std::size_t(ox) * pixel, std::size_t(innerWidth) * pixel);

                // The tile's left margin shows the previous tile's last inner
                // pixels again; fade from them into this tile.
                if (i > 0 && (j == 0 || k >= oy))
                {
                    for (std::int32_t x = 0; x < ox; ++x)
                    {
                        // Rises from 0 at the margin's outer edge to nearly 256 next to this
                        // tile's inner pixels. With ox = 100, x = 50 gives 128, an even mix. With
                        // ox = 0 the loop never runs, so nothing is divided by zero.
                        const auto weight = std::uint32_t(float(x) / float(ox) * 256.0f);
                        std::uint8_t* old = inner - std::size_t(ox - x) * pixel;
                        for (std::uint32_t c = 0; c < 3; ++c)
                            old[c] = blendChannel(source[std::size_t(x) * pixel + c], old[c], weight);
                    }
                }
                // The previous strip's bottom margin, kept below the inner
                // rows, shows this strip's first rows again.
                if (j > 0 && k < oy)
                {
                    // Falls from 256 at the top row, where the previous strip shows alone. With oy
                    // = 75, k = 15 gives 204, about four fifths of the previous strip.
                    const auto weight = std::uint32_t((1.0f - float(k) / float(oy)) * 256.0f);
                    // That row still holds the previous strip: k counts upwards, so this tile
                    // overwrites row k + innerHeight only later. Running the rows in another order
                    // would destroy the margin before it is read.
                    const std::uint8_t* previous =
                        strip.getAddress(std::int32_t(i) * innerWidth, k + innerHeight);
                    for (std::size_t b = 0; b < std::size_t(innerWidth) * pixel; b += pixel)
                        for (std::uint32_t c = 0; c < 3; ++c)
                            inner[b + c] = blendChannel(previous[b + c], inner[b + c], weight);
                }
            }
        }
        if (storing)
            png.appendRows(strip, std::uint32_t(innerHeight));
    }

    // The PNG has to be finished before commit() puts the file in place.
    png.end();
    mPending = false;
    if (storing && !shot.commit())
        Con::errorLine("ScreenShot::capture() - Failed to write output file '%s'!", path.c_str());
}

void ScreenShot::tileFrustum(ViewFrustum& frustum) const
{
    if (mTiles == 1)
        return;
    // Uses the tile and ratio that _tiledCapture() set for the frame being rendered.
    frustum.setTiling(mTiles, mCurrentTile, mTileOverlapRatio);
}

void ScreenShot::tileGui(const Point2I& screenSize) const
{
    GFXDevice* device = GFXDevice::get();
    if (mTiles == 1 || !device)
        return;
    const float w = float(screenSize.x), h = float(screenSize.y);
    const float column = float(mCurrentTile.x);
    // The GUI's y runs downwards and the tile's y upwards, so the row is flipped back to count
    // from the top.
    const float row = float(std::int32_t(mTiles) - 1 - mCurrentTile.y);
    const float tiles = float(mTiles);
    MatrixF matrix(true);
    // Scales the GUI to the whole image and shifts this tile's part to the inner area. For an 800
    // wide window, overlap 0.125 and 2 tiles, the scale is 1.5. Column 0 shifts by 100.5, putting
    // x = 0 to 400 at about 100 to 700; column 1 shifts by -499.5, putting x = 400 to 800 there.
    matrix(0, 3) = w * mTileOverlap.x * (2.0f * column + 1.0f) - w * column + 0.5f;
    matrix(1, 3) = h * mTileOverlap.y * (2.0f * row + 1.0f) - h * row + 0.5f;
    matrix(0, 0) = (1.0f - 2.0f * mTileOverlap.x) * tiles;
    matrix(1, 1) = (1.0f - 2.0f * mTileOverlap.y) * tiles;
    matrix(2, 2) = 0.0f;
    // The world matrix is reset so that the view matrix alone places the GUI.
    device->setWorldMatrix(MatrixF(true));
    device->setViewMatrix(matrix);
}

// ---------------------------------------------------------------------------
// Script function and export

namespace
{
void screenShotFunction(const char* file, const char* format, std::uint32_t tileCount, float tileOverlap)
{
    // Scripts can call this before any ScreenShot is installed, so a missing one is reported and
    // not dereferenced.
    if (!gScreenShot)
    {
        Con::errorLine("Screenshot module not initialized by device");
        return;
    }
    gScreenShot->setPending(file, format, tileCount, tileOverlap);
}
} // namespace

constexpr const char* kScreenShotDoc =
    "Takes a screenshot with optional tiling to produce huge screenshots.\n"
    "@param file The output image file path.\n"
    "@param format Either JPEG or PNG.\n"
    "@param tileCount If greater than 1 will tile the current screen size to take a large format "
    "screenshot.\n"
    "@param tileOverlap The amount of horizontal and vertical overlap between the tiles used to remove "
    "tile edge artifacts from post effects.\n"
    "@ingroup GFX\n";

// The exported name has to match the "fnscreenShot" string in the export record below.
QUENOR_EXPORT EngineAPI::FunctionThunk<&screenShotFunction>::Result
fnscreenShot(EngineAPI::FunctionThunk<&screenShotFunction>::Param record)
{
    return EngineAPI::FunctionThunk<&screenShotFunction>::call("screenShot", record);
}

namespace
{
// Defaults for the last two parameters: one tile and no overlap. Both records below read this
// object, so it must stay defined before them. The "( 1, 0 )" in the script header repeats the
// values as text and has to be changed along with them.
const EngineAPI::DefaultsOf<&screenShotFunction>::Type gScreenShotDefaults{1u, 0.0f};
EngineFunctionInfo gScreenShotExport(
    "screenShot", &EngineExportScope::root(), kScreenShotDoc,
    "void screenShot( const char *file, const char *format, U32 tileCount, F32 tileOverlap )", "fnscreenShot",
    EngineAPI::FunctionThunk<&screenShotFunction>::functionType(), gScreenShotDefaults.get(),
    reinterpret_cast<void*>(&fnscreenShot), 0);
// The script side names its prototype and defaults for the usage text.
const ConsoleFunctionHeader gScreenShotHeader = {
    "void", "( const char *file, const char *format, U32 tileCount, F32 tileOverlap )", "( 1, 0 )"};
using ScreenShotScript = EngineAPI::ScriptFunction<&screenShotFunction, &gScreenShotDefaults>;
// The smallest argument count follows from the number of defaults, so file and format are required
// and the other two may be left out.
ConsoleConstructor gScreenShotRecord(nullptr, "screenShot", &ScreenShotScript::call, kScreenShotDoc,
                                     ScreenShotScript::minArgs(gScreenShotDefaults.mNumDefaultArgs),
                                     ScreenShotScript::maxArgs(), false, &gScreenShotHeader);
} // namespace
