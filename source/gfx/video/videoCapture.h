// VideoCapture: records what a GUI canvas shows into a video file at a
// fixed frame rate, in virtual time. The grabber copies the back buffer, the
// capture decides which grab becomes which video frame, and an encoder
// writes the frames.
//
// Contract: one object for the process, made and deleted by the engine
// module "VideoCapture"; main thread only. Failures are console error lines
// and leave the capture idle.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/video/videoEncoder.h"
#include "math/mPoint2.h"

class GBitmap;
class GuiCanvas;
class VideoFrameGrabber;

class VideoCapture
{
public:
    VideoCapture() = default;
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    /// The process's capture; null outside the module's lifetime.
    static VideoCapture* get();
    /// Installed by the module (tests install their own).
    static void setInstance(VideoCapture* capture);

    /// Starts recording the canvas; see the error lines for refusals.
    void beginCapture(GuiCanvas* canvas);
    /// Finishes the file with every frame produced; nothing while idle.
    void endCapture();
    /// The canvas is about to render a frame.
    void captureFrame();
    /// The elapsed time of one main-loop step while recording: one video
    /// frame, whole milliseconds whose rounding errors cancel out.
    std::uint32_t msUntilNextFrame();
    /// Deletes the bitmaps the encoder has finished with.
    void releaseEncodedBitmaps();
    /// The canvas hook: begins a waiting capture, then grabs.
    void onCanvasFrame(GuiCanvas* canvas);

    void setFrameGrabber(VideoFrameGrabber* grabber) { mFrameGrabber = grabber; }
    VideoFrameGrabber* getFrameGrabber() const { return mFrameGrabber; }
    void setEncoderName(const String& name) { mEncoderName = name; }
    void setFilename(const String& name) { mFileName = name; }
    /// False (and the rate kept) for a rate of 0 or less, which would
    /// never produce a frame.
    bool setFrameRate(float rate);
    void setResolution(const Point2I& resolution) { mResolution = resolution; }
    void setWaitingForCanvas(bool waiting) { mWaitingForCanvas = waiting; }

    bool isRecording() const { return mIsRecording; }
    bool isWaitingForCanvas() const { return mWaitingForCanvas; }
    float getFrameRate() const { return mFrameRate; }
    const Point2I& getResolution() const { return mResolution; }
    const String& getFilename() const { return mFileName; }
    VideoEncoder* getEncoder() const { return mEncoder.get(); }
    GuiCanvas* getCanvas() const { return mCanvas; }

private:
    /// Hands the grabber's bitmaps to the encoder in order; false (error
    /// logged, the rest set to be deleted) when the encoder fails.
    bool encodeGrabbedBitmaps();
    /// Closes the file and drops the encoder.
    void stopRecording();

    float mLastGrab = -1.0f;
    std::unique_ptr<VideoEncoder> mEncoder;
    VideoFrameGrabber* mFrameGrabber = nullptr;
    GuiCanvas* mCanvas = nullptr;
    bool mIsRecording = false;
    std::uint32_t mCaptureStart = 0;
    float mFramesProduced = 0.0f;
    float mMsPerFrame = 1000.0f / 30.0f;
    float mFrameRate = 30.0f;
    float mRoundingCarry = 0.0f;
    String mEncoderName = "THEORA";
    Point2I mResolution{0, 0};
    String mFileName;
    bool mWaitingForCanvas = false;
    Vector<GBitmap*> mBitmapDeleteList;
};
