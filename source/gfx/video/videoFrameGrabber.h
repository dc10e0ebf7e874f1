// VideoFrameGrabber: copies the device's back buffer for video capture and
// turns finished copies into bitmaps. The device back end derives from it.
//
// Contract: main thread only. Bitmaps in the list belong to whoever takes
// them out (the capture).
#pragma once

#include "core/util/tVector.h"
#include "gfx/gfxTextureManager.h"
#include "math/mPoint2.h"

class GBitmap;

class VideoFrameGrabber
{
public:
    VideoFrameGrabber();
    virtual ~VideoFrameGrabber();
    VideoFrameGrabber(const VideoFrameGrabber&) = delete;
    VideoFrameGrabber& operator=(const VideoFrameGrabber&) = delete;

    /// Copies the current back buffer into a texture of its own.
    virtual void captureBackBuffer() = 0;
    /// Produces one video frame from the latest grab: its bitmap joins the
    /// list once the grab is finished. A frame produced with no grab since
    /// the previous one repeats that grab, as the same bitmap object.
    virtual void produceBitmaps() = 0;
    /// Finishes the grabs still on their way, so that every frame produced
    /// is in the list; the capture is ending.
    virtual void finishCaptures() {}
    /// Releases the textures; the device is about to be reset.
    virtual void dropTextures() {}

    void setOutResolution(const Point2I& resolution) { mResolution = resolution; }
    const Point2I& getOutResolution() const { return mResolution; }
    /// The produced bitmaps, oldest first.
    Vector<GBitmap*>& getBitmaps() { return mBitmaps; }

protected:
    Point2I mResolution{0, 0};
    Vector<GBitmap*> mBitmaps;

private:
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);
};
