// Encoders that write the frames of a video capture: "PNG" (one numbered
// image file per frame) and "THEORA" (an Ogg Theora ".ogv" file encoded on a
// worker thread).
//
// Contract:
// - The capture sets the path, the frame rate and the resolution (an encoder
//   may round the resolution and writes it back), calls begin once,
//   pushFrame per frame (false aborts the recording), end once, then deletes
//   the encoder.
// - Every bitmap pushed comes back through popReturnedBitmap exactly once,
//   when the encoder is done with it. A bitmap pushed several times in a row
//   (a repeated frame) comes back once, after its last use; the capture
//   deletes what comes back.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "math/mPoint2.h"
#include "platform/threads/lockFreeDeque.h"

class GBitmap;

class VideoEncoder
{
public:
    using Factory = std::unique_ptr<VideoEncoder> (*)();

    virtual ~VideoEncoder() = default;

    void setPath(const String& path) { mPath = path; }
    const String& getPath() const { return mPath; }
    virtual void setFramerate(float* framesPerSecond) { mFramerate = *framesPerSecond; }
    virtual void setResolution(Point2I* resolution) { mResolution = *resolution; }
    float getFramerate() const { return mFramerate; }
    const Point2I& getResolution() const { return mResolution; }

    virtual bool begin() = 0;
    virtual bool pushFrame(GBitmap* bitmap) = 0;
    virtual bool end() = 0;

    /// A bitmap the encoder is done with; false when none is waiting.
    bool popReturnedBitmap(GBitmap*& bitmap) { return mReturnedBitmaps.tryPopFront(bitmap); }

    /// A new encoder for the name ("PNG", "THEORA", any letter case); null
    /// for an unknown name.
    static std::unique_ptr<VideoEncoder> create(const char* name);

protected:
    /// Hands back the bitmap held from the previous frame unless the next
    /// frame is that same bitmap, and holds the next one instead.
    void holdFrame(GBitmap* next);
    /// Hands back the held bitmap, if any.
    void releaseHeldFrame() { holdFrame(nullptr); }
    GBitmap* getHeldFrame() const { return mHeldFrame; }

    String mPath;
    float mFramerate = 0.0f;
    Point2I mResolution{0, 0};
    LockFreeDeque<GBitmap*> mReturnedBitmaps;

private:
    GBitmap* mHeldFrame = nullptr;
};

/// One PNG file per frame in the folder the path names.
class VideoEncoderPNG : public VideoEncoder
{
public:
    ~VideoEncoderPNG() override { releaseHeldFrame(); }
    bool begin() override;
    bool pushFrame(GBitmap* bitmap) override;
    bool end() override;

private:
    std::uint32_t mCurrentFrame = 0;
};
