// VideoCapture's choice of grabs for video frames, its script functions and
// the module that owns it.
#include "gfx/video/videoCapture.h"

#include <cmath>
#include <set>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "core/module.h"
#include "core/util/journal/journal.h"
#include "core/util/path.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxFrameRead.h"
#include "gfx/video/videoFrameGrabber.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Does not own the object. It is null until the module's initialize and again from the start of
// its shutdown, so the script helpers below test it before use.
VideoCapture* gVideoCapture = nullptr;
/// One frame a millisecond, the step of the clock frames are cut from.
constexpr float kMaxFrameRate = 1000.0f;
} // namespace

VideoCapture* VideoCapture::get()
{
    return gVideoCapture;
}

// Replacing the instance does not delete the one before it; that stays with whoever made it.
void VideoCapture::setInstance(VideoCapture* capture)
{
    gVideoCapture = capture;
}

// A capture deleted while recording still finishes its file, so the grabber given to
// setFrameGrabber must still exist here or have been set to null.
VideoCapture::~VideoCapture()
{
    endCapture();
}

bool VideoCapture::setFrameRate(float rate)
{
    // The negated test also refuses NaN, since every ordered comparison with NaN is false;
    // infinity passes it and is caught by isfinite. The rate later divides 1000 in beginCapture,
    // so 0 must not get through.
    if (!(rate > 0.0f) || !std::isfinite(rate))
    {
        Con::errorLine("VideoCapture: the frame rate must be above 0 (got %g)", double(rate));
        return false;
    }
    // Frames are cut from a millisecond clock: past one a millisecond, the
    // main loop's steps round to 0 ms, the game's clock all but stands still
    // and the step that finally moves it cuts millions of frames at once.
    if (rate > kMaxFrameRate)
    {
        Con::errorLine("VideoCapture: a frame rate above %g cannot be captured (got %g)",
                       double(kMaxFrameRate), double(rate));
        return false;
    }
    // Only the next beginCapture turns this into mMsPerFrame, so captureFrame keeps the old pace
    // for a recording under way.
    mFrameRate = rate;
    return true;
}

// A refusal leaves mIsRecording as it was: a second call during a recording logs an error and the
// first recording goes on.
void VideoCapture::beginCapture(GuiCanvas* canvas)
{
    // Cleared before any check can return; otherwise onCanvasFrame would repeat a refused start,
    // with its error line, on every frame.
    mWaitingForCanvas = false;
    if (mFileName.isEmpty())
    {
        Con::errorLine("VideoCapture: no file specified!");
        return;
    }
    if (!mFrameGrabber)
    {
        Con::errorLine(
            "VideoCapture: cannot capture without a VideoFrameGrabber! One should be created in the "
            "GFXDevice initialization!");
        return;
    }
    // An encoder outlives this method only when begin succeeds, because the failure paths below
    // drop it, and stopRecording drops it at the end. Its presence therefore means a recording is
    // running.
    if (mEncoder)
    {
        Con::errorLine("VideoCapture:: cannot change video encoder while capturing! Stop the capture first!");
        return;
    }
    mEncoder = VideoEncoder::create(mEncoderName.c_str());
    if (!mEncoder)
    {
        Con::errorLine("\"%s\" isn't a valid encoder!", mEncoderName.c_str());
        return;
    }
    mCanvas = canvas;

    // The window's video mode is known before its first frame is drawn.
    if (mResolution.x == 0 && mResolution.y == 0)
        if (PlatformWindow* window = canvas ? canvas->getPlatformWindow() : nullptr)
            mResolution = window->currentVideoMode().resolution;
    // Catches a missing canvas or window, which leaves 0 x 0, and a size with one side at 0, such
    // as 640 x 0, which the window lookup above does not replace.
    if (mResolution.x <= 0 || mResolution.y <= 0)
    {
        Con::errorLine("VideoCapture: cannot capture at a resolution of %d x %d!", mResolution.x,
                       mResolution.y);
        mEncoder.reset();
        mCanvas = nullptr;
        return;
    }

    // The order matters: the encoder receives pointers to the rate and resolution and may change
    // them. The grabber's size and the frame length are taken afterwards, so they agree with what
    // the encoder settled on.
    mEncoder->setPath(mFileName);
    mEncoder->setFramerate(&mFrameRate);
    mEncoder->setResolution(&mResolution);
    mFrameGrabber->setOutResolution(mResolution);
    // The length of a video frame in milliseconds: 40 at a rate of 25, about 33.33 at 30.
    mMsPerFrame = 1000.0f / mFrameRate;

    if (mEncoder->begin())
    {
        // The flag and the hold are set only after begin succeeds, since stopRecording, which
        // undoes both, runs only for a recording that started.
        mIsRecording = true;
        // Each grab reads the frame shown before it.
        GFXFrameRead::hold();
        // Zero makes captureFrame treat its next call as the first, so time counts from that frame
        // and not from here.
        mFramesProduced = 0.0f;
    }
    else
        mEncoder.reset();
}

// Works in units of video frames: t is the present moment, mLastGrab the moment of the latest
// grab, and mFramesProduced the index of the next frame to produce. At 25 frames a second, 100 ms
// after the start gives t = 2.5.
void VideoCapture::captureFrame()
{
    if (!mIsRecording || !mFrameGrabber)
        return;
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    if (mFramesProduced == 0.0f)
    {
        mCaptureStart = now;
        // Lies a whole frame before index 0, so the first pass finds t = 0 nearer and grabs before
        // it produces anything.
        mLastGrab = -1.0f;
    }
    const float t = float(now - mCaptureStart) / mMsPerFrame;
    // Suppose the last grab was at 0, frame 0 is produced and t is now 2.5. For frame 1 the old
    // grab is nearer (distance 1 against 1.5), so frames 1 and 2 are produced without a new grab.
    // The next index is then 3, the present is nearer (0.5 against 3), and the back buffer is
    // grabbed. That sets mLastGrab to t and ends the loop.
    while (t > mLastGrab)
    {
        if (std::fabs(mLastGrab - mFramesProduced) > std::fabs(t - mFramesProduced))
        {
            mFrameGrabber->captureBackBuffer();
            mLastGrab = t;
        }
        while (t >= mFramesProduced)
        {
            mFrameGrabber->produceBitmaps();
            mFramesProduced += 1.0f;
        }
    }

    if (!encodeGrabbedBitmaps())
    {
        stopRecording();
        return;
    }
    releaseEncodedBitmaps();
}

// Takes bitmaps from the front to keep their order. A null entry at the front ends the loop and
// stays in the list, so those behind it wait for a later call.
bool VideoCapture::encodeGrabbedBitmaps()
{
    Vector<GBitmap*>& bitmaps = mFrameGrabber->getBitmaps();
    while (bitmaps.size() > 0 && bitmaps.front())
    {
        GBitmap* bitmap = bitmaps.front();
        bitmaps.erase(0);
        // An encoder that fails may already hold this bitmap, as the PNG one does after a write
        // error. It is therefore only listed here and deleted once end() has run.
        if (!mEncoder->pushFrame(bitmap))
        {
            Con::errorLine("VideoCapture: an error occurred while encoding a frame. Recording aborted.");
            // Frames never encoded are ours to delete with the rest.
            mBitmapDeleteList.push_back(bitmap);
            while (bitmaps.size() > 0)
            {
                mBitmapDeleteList.push_back(bitmaps.front());
                bitmaps.erase(0);
            }
            return false;
        }
    }
    return true;
}

// The carry keeps what rounding left over. At 30 frames a second the steps are 33, 34 and 33 ms,
// with carries of about 0.33, -0.33 and 0, so three frames take exactly 100 ms.
std::uint32_t VideoCapture::msUntilNextFrame()
{
    const float rounded = std::floor(mMsPerFrame + mRoundingCarry + 0.5f);
    mRoundingCarry = mMsPerFrame - rounded + mRoundingCarry;
    return std::uint32_t(rounded);
}

void VideoCapture::releaseEncodedBitmaps()
{
    if (mEncoder)
    {
        GBitmap* bitmap = nullptr;
        while (mEncoder->popReturnedBitmap(bitmap))
            mBitmapDeleteList.push_back(bitmap);
    }
    // One grab may feed several frames: each bitmap goes once.
    std::set<GBitmap*> deleted;
    // The set lasts for this call only, so a duplicate is caught just when both entries are in the
    // list together, such as a bitmap listed by a failed push and also handed back by end(). Null
    // entries are skipped.
    while (mBitmapDeleteList.size() > 0)
    {
        GBitmap* bitmap = mBitmapDeleteList.front();
        mBitmapDeleteList.erase(0);
        if (bitmap && deleted.insert(bitmap).second)
            delete bitmap;
    }
}

void VideoCapture::endCapture()
{
    if (!mIsRecording)
        return;
    // The last grabs are still on their way through the grabber.
    if (mFrameGrabber)
    {
        // Must come before the encoding, which then finds the last bitmaps in the grabber's list.
        // The encoding result is ignored because the recording ends either way and a failure is
        // already logged.
        mFrameGrabber->finishCaptures();
        (void)encodeGrabbedBitmaps();
    }
    stopRecording();
}

// Needs a live encoder, which is there whenever mIsRecording is set.
void VideoCapture::stopRecording()
{
    if (!mEncoder->end())
        Con::errorLine("VideoCapture: an error has ocurred while closing the video stream");
    // Runs after end(), which may hand back a last held bitmap, and before the reset, which
    // destroys the queue the bitmaps come back through.
    releaseEncodedBitmaps();
    mEncoder.reset();
    mIsRecording = false;
    GFXFrameRead::release();
}

void VideoCapture::onCanvasFrame(GuiCanvas* canvas)
{
    if (mWaitingForCanvas)
        beginCapture(canvas);
    // Tested after beginCapture, which may have refused; if it succeeded, this same frame is the
    // first one recorded.
    if (mIsRecording)
        captureFrame();
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
void startCapture(GuiCanvas* canvas, const String& filename, const String& encoder, float framerate,
                  const Point2I& resolution)
{
    VideoCapture* capture = VideoCapture::get();
    if (!capture)
        return;
    if (!canvas)
    {
        Con::errorLine("startVideoCapture -Please specify a GuiCanvas object to record from!");
        return;
    }
    if (!capture->setFrameRate(framerate))
        return;
    capture->setFilename(filename);
    capture->setEncoderName(encoder);
    // 0 x 0 means no size was given and keeps the capture's present one, which beginCapture takes
    // from the window if it is 0 x 0 as well.
    if (resolution.x != 0 || resolution.y != 0)
        capture->setResolution(resolution);
    capture->beginCapture(canvas);
}

void stopCapture()
{
    if (VideoCapture* capture = VideoCapture::get())
        capture->endCapture();
}

void playJournalCapture(const String& journalFile, const String& videoFile, const String& encoder,
                        float framerate, const Point2I& resolution)
{
    VideoCapture* capture = VideoCapture::get();
    if (!capture)
        return;
    if (!capture->setFrameRate(framerate))
        return;
    // Without a video file name, the video is named after the journal.
    const Quenor::Path path(videoFile.isEmpty() ? journalFile : videoFile);
    capture->setFilename(path.getFileName());
    capture->setEncoderName(encoder);
    if (resolution.x != 0 || resolution.y != 0)
        capture->setResolution(resolution);
    // No canvas is known yet, so the first one to reach onCanvasFrame begins the capture. The flag
    // and settings are in place before the journal starts to play.
    capture->setWaitingForCanvas(true);
    Journal::Play(journalFile.c_str());
}

// Arguments after the name: canvas, file, encoder, rate, resolution.
void scriptStartVideoCapture(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    // An object that is not a canvas becomes null here and is reported by startCapture. The first
    // two arguments are read unchecked, relying on the minimum count in the registration below.
    auto* canvas = dynamic_cast<GuiCanvas*>(EngineAPI::lookupScriptObject(argv[1].getText()));
    const String encoder = argc > 3 ? String(argv[3].getText()) : String("THEORA");
    const float rate = argc > 4 ? argv[4].getFloat() : 30.0f;
    Point2I resolution(0, 0);
    if (argc > 5)
        (void)fromScriptText(resolution, argv[5].getText());
    startCapture(canvas, String(argv[2].getText()), encoder, rate, resolution);
}

void scriptStopVideoCapture(SimObject*, std::int32_t, ScriptValueRef*)
{
    stopCapture();
}

void scriptPlayJournalToVideo(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    const String videoFile = argc > 2 ? String(argv[2].getText()) : String();
    const String encoder = argc > 3 ? String(argv[3].getText()) : String("THEORA");
    const float rate = argc > 4 ? argv[4].getFloat() : 30.0f;
    Point2I resolution(0, 0);
    if (argc > 5)
        (void)fromScriptText(resolution, argv[5].getText());
    playJournalCapture(String(argv[1].getText()), videoFile, encoder, rate, resolution);
}

// The defaults in these headers are text; the values used are set in the script functions above,
// so the two must be changed together.
const ConsoleFunctionHeader gStartVideoCaptureHeader = {
    "void",
    "( GuiCanvas *canvas, const char *filename, const char *encoder, F32 framerate, Point2I resolution )",
    "( \"THEORA\", 30.0f, Point2I::Zero )"};
const ConsoleFunctionHeader gStopVideoCaptureHeader = {"void", "()", ""};
const ConsoleFunctionHeader gPlayJournalToVideoHeader = {
    "void",
    "( const char *journalFile, const char *videoFile, const char *encoder, F32 framerate, Point2I "
    "resolution )",
    "( NULL, \"THEORA\", 30.0f, Point2I::Zero )"};

// The counts include the function's own name: canvas and file make the minimum 3, and encoder,
// rate and resolution bring the maximum to 6.
ConsoleConstructor
    gStartVideoCaptureRecord(nullptr, "startVideoCapture", scriptStartVideoCapture,
                             "Begins a video capture session.\n@see stopVideoCapture\n@ingroup "
                             "Rendering\n",
                             3, 6, false, &gStartVideoCaptureHeader);
ConsoleConstructor
    gStopVideoCaptureRecord(nullptr, "stopVideoCapture", scriptStopVideoCapture,
                            "Stops the video capture session.\n@see startVideoCapture\n@ingroup "
                            "Rendering\n",
                            1, 1, false, &gStopVideoCaptureHeader);
ConsoleConstructor
    gPlayJournalToVideoRecord(nullptr, "playJournalToVideo", scriptPlayJournalToVideo,
                              "Load a journal file and capture it video.\n@ingroup Rendering\n", 2, 6, false,
                              &gPlayJournalToVideoHeader);

// Engine exports. Their records carry no default block (its packed slots
// cannot hold a Point2I): hosts pass every argument.
void exportStartVideoCapture(GuiCanvas* canvas, String filename, String encoder, float framerate,
                             Point2I resolution)
{
    startCapture(canvas, filename, encoder, framerate, resolution);
}
void exportStopVideoCapture()
{
    stopCapture();
}
void exportPlayJournalToVideo(String journalFile, String videoFile, String encoder, float framerate,
                              Point2I resolution)
{
    playJournalCapture(journalFile, videoFile, encoder, framerate, resolution);
}
} // namespace

QUENOR_EXPORT EngineAPI::FunctionThunk<&exportStartVideoCapture>::Result
fnstartVideoCapture(EngineAPI::FunctionThunk<&exportStartVideoCapture>::Param record)
{
    return EngineAPI::FunctionThunk<&exportStartVideoCapture>::call("startVideoCapture", record);
}
QUENOR_EXPORT void fnstopVideoCapture()
{
    // There is no parameter record to unpack, so the function is called directly once the engine
    // is known to be initialized.
    if (EngineAPI::checkInitialized("stopVideoCapture"))
        exportStopVideoCapture();
}
QUENOR_EXPORT EngineAPI::FunctionThunk<&exportPlayJournalToVideo>::Result
fnplayJournalToVideo(EngineAPI::FunctionThunk<&exportPlayJournalToVideo>::Param record)
{
    return EngineAPI::FunctionThunk<&exportPlayJournalToVideo>::call("playJournalToVideo", record);
}

namespace
{
EngineFunctionInfo
    gStartVideoCaptureExport("startVideoCapture", &EngineExportScope::root(),
                             "Begins a video capture session.\n@see stopVideoCapture\n@ingroup Rendering\n",
                             "void startVideoCapture( GuiCanvas *canvas, const char *filename, const char "
                             "*encoder, F32 framerate, Point2I "
                             "resolution )",
                             "fnstartVideoCapture",
                             EngineAPI::FunctionThunk<&exportStartVideoCapture>::functionType(), nullptr,
                             reinterpret_cast<void*>(&fnstartVideoCapture), 0);
EngineFunctionInfo
    gStopVideoCaptureExport("stopVideoCapture", &EngineExportScope::root(),
                            "Stops the video capture session.\n@see startVideoCapture\n@ingroup Rendering\n",
                            "void stopVideoCapture()", "fnstopVideoCapture",
                            EngineAPI::functionTypeOf<void>(), nullptr,
                            reinterpret_cast<void*>(&fnstopVideoCapture), 0);
EngineFunctionInfo
    gPlayJournalToVideoExport("playJournalToVideo", &EngineExportScope::root(),
                              "Load a journal file and capture it video.\n@ingroup Rendering\n",
                              "void playJournalToVideo( const char *journalFile, const char *videoFile, "
                              "const char *encoder, F32 framerate, "
                              "Point2I resolution )",
                              "fnplayJournalToVideo",
                              EngineAPI::FunctionThunk<&exportPlayJournalToVideo>::functionType(), nullptr,
                              reinterpret_cast<void*>(&fnplayJournalToVideo), 0);
} // namespace

// ---------------------------------------------------------------------------
// Module: made before the device and gone after it, so the device can hand
// over its grabber.

namespace _VideoCapture
{
struct _ModuleInst final : Module
{
    Dependency mBeforeGFX{this, ModeInitialize, Dependency::DependencyBefore, "GFX"};
    Dependency mBeforeGFXShutdown{this, ModeShutdown, Dependency::DependencyBefore, "GFX"};
    const char* getName() const override { return "VideoCapture"; }
    void initialize() override { VideoCapture::setInstance(new VideoCapture()); }
    void shutdown() override
    {
        // The pointer is cleared before the delete, so while the destructor finishes a running
        // recording, get() already returns null.
        VideoCapture* capture = VideoCapture::get();
        VideoCapture::setInstance(nullptr);
        delete capture;
    }
} gModuleInst;
} // namespace _VideoCapture
