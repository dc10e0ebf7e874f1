// ScreenShot: writes what the canvas shows to a PNG or JPEG file. A request
// (the script function "screenShot") only marks the object pending; the
// canvas performs it at its next paint, before its regular frame. A tiled
// capture renders the frame tiles x tiles times with the 3D frustum and the
// GUI narrowed to one tile each time and streams the stitched image into one
// large PNG, a row of tiles at a time.
//
// Contract: one object for the process, made and deleted by the graphics
// device (gScreenShot; null without a device). Main thread only. Output files
// stay inside the user data folder. Failures are console error lines.
#pragma once

#include <cstdint>
#include <functional>

#include "math/mPoint2.h"

class GBitmap;
class GuiCanvas;
class ViewFrustum;

class ScreenShot
{
public:
    /// Tiles per side a request may ask for; more would take hours of frames.
    static constexpr std::uint32_t MaxTiles = 16;
    /// Overlap of neighbouring tiles, as a fraction of the window, at most.
    static constexpr float MaxTileOverlap = 0.25f;
    static constexpr std::uint32_t FilenameSize = 256;

    ScreenShot() = default;
    virtual ~ScreenShot() = default;
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;

    /// Marks a capture of file (relative to the user data folder, without
    /// extension) pending. format "JPEG" (any case) writes JPEG, anything
    /// else PNG; tiled captures are always PNG.
    void setPending(const char* file, const char* format, std::uint32_t tiles, float overlap);
    bool isPending() const { return mPending; }

    /// The canvas paints while a capture is pending: renders and writes it.
    void capture(GuiCanvas* canvas);
    /// The same for a window of the size whose frames renderFrame draws.
    void capture(const Point2I& windowSize, const std::function<void()>& renderFrame);

    /// Narrows the frustum to the current tile; nothing for a single tile.
    void tileFrustum(ViewFrustum& frustum) const;
    /// Shifts and scales the device's 2D output to the current tile;
    /// nothing for a single tile.
    void tileGui(const Point2I& screenSize) const;

    std::uint32_t getTiles() const { return mTiles; }
    Point2F getTileOverlap() const { return mTileOverlap; }
    Point2F getTileOverlapRatio() const { return mTileOverlapRatio; }
    Point2I getCurrentTile() const { return mCurrentTile; }
    bool getWriteJPG() const { return mWriteJPG; }
    /// The native path of the output file, without extension.
    const char* getFilename() const { return mFilename; }

    /// Devices: shot becomes the process's object (the one before is deleted).
    static void install(ScreenShot* shot);
    /// Devices: deletes shot and clears gScreenShot while shot is still the
    /// process's object (a later device may have replaced it).
    static void uninstall(ScreenShot* shot);

protected:
    /// A new bitmap of the back buffer (8-bit red, green, blue), owned by the
    /// caller, or null when there is none to read.
    virtual GBitmap* _captureBackBuffer() { return nullptr; }

private:
    void _singleCapture(const std::function<void()>& renderFrame);
    void _tiledCapture(const Point2I& windowSize, const std::function<void()>& renderFrame);

    bool mPending = false;
    bool mWriteJPG = false;
    char mFilename[FilenameSize] = {};
    std::uint32_t mTiles = 1;
    Point2F mTileOverlap{0.0f, 0.0f};
    Point2F mTileOverlapRatio{0.0f, 0.0f};
    Point2I mCurrentTile{0, 0};
};

/// The process's screenshot object; set and cleared by the graphics device.
extern ScreenShot* gScreenShot;
