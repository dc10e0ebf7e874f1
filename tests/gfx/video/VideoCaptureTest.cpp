/*
 * Runs VideoCapture frame by frame on virtual time, with a grabber that makes up its pictures, and
 * checks the files written, the errors logged and who frees each bitmap. A test sets grabber,
 * encoder, file name and resolution and begins the capture; step() then advances the clock by
 * whole video frames and reports one canvas frame. The capture takes bitmaps from CountingGrabber
 * and becomes their owner. The script tests reach the same mCapture through the global instance.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gfx/video/videoCapture.h"
#include "gfx/video/videoFrameGrabber.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformTime.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Each grab is a new 24-bit bitmap of the capture size; producing appends
// the latest grab, so a slow frame repeats it. A grab never handed out is
// the grabber's to delete.
class CountingGrabber : public VideoFrameGrabber
{
public:
    ~CountingGrabber() override
    {
        if (!mHandedOut)
            delete mLatest;
    }
    void captureBackBuffer() override
    {
        // A grab that was never produced still belongs to the grabber and is replaced here. One
        // that was handed out is the receiver's, and deleting it again would free it twice.
        if (!mHandedOut)
            delete mLatest;
        mHandedOut = false;
        ++grabs;
        mLatest =
            new GBitmap(std::uint32_t(mResolution.x), std::uint32_t(mResolution.y), false, GFXFormatR8G8B8);
        mLatest->fill(ColorI(std::uint8_t(grabs * 20), 100, 50, 255));
    }
    void produceBitmaps() override
    {
        // Called twice without a new grab, this appends the same pointer twice, so the receiver
        // must free once per bitmap, not once per entry. The counter goes up even when there is
        // nothing to append.
        ++produced;
        if (mLatest)
        {
            mBitmaps.push_back(mLatest);
            mHandedOut = true;
        }
    }
    int grabs = 0;
    int produced = 0;

private:
    GBitmap* mLatest = nullptr;
    bool mHandedOut = true;
};

class VideoCaptures : public ::testing::Test
{
protected:
    VideoCaptures() { VideoCapture::setInstance(&mCapture); }
    ~VideoCaptures() override
    {
        // The capture is ended while the grabber and the canvas still exist: both are declared
        // after mCapture and so are destroyed before it.
        mCapture.endCapture();
        VideoCapture::setInstance(nullptr);
        // A canvas made by script brings up the graphics device.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
    }

    /// One main-loop step of the given number of video frames, then the
    /// canvas frame.
    void step(std::uint32_t frames = 1)
    {
        // msUntilNextFrame() is asked once per frame, as its answers differ to carry the fractions
        // of a millisecond. With frames = 0 the canvas frame comes without any time passing.
        for (std::uint32_t i = 0; i < frames; ++i)
            Platform::advanceTime(mCapture.msUntilNextFrame());
        mCapture.onCanvasFrame(&mCanvas);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"videocap"};
    VideoCapture mCapture;
    CountingGrabber mGrabber;
    GuiCanvas mCanvas;
};
} // namespace

TEST(VideoCapture, StepsOfOneFrameAddUpToWholeSeconds)
{
    VideoCapture capture;
    std::vector<std::uint32_t> steps;
    for (int i = 0; i < 90; ++i)
        steps.push_back(capture.msUntilNextFrame());
    EXPECT_EQ(std::accumulate(steps.begin(), steps.end(), 0u), 3000u);
    EXPECT_EQ(std::vector<std::uint32_t>(steps.begin(), steps.begin() + 6),
              (std::vector<std::uint32_t>{33, 34, 33, 33, 34, 33}));
}

TEST_F(VideoCaptures, PngCaptureWritesNumberedFilesInACreatedFolder)
{
    mCapture.setFrameGrabber(&mGrabber);
    mCapture.setEncoderName("png");
    mCapture.setFilename(String(mFolder.path("shots").c_str()));
    mCapture.setResolution(Point2I(16, 8));
    mCapture.beginCapture(&mCanvas);
    ASSERT_TRUE(mCapture.isRecording());
    for (int i = 0; i < 3; ++i)
        step();
    mCapture.endCapture();
    EXPECT_FALSE(mCapture.isRecording());
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder.native("shots/000000.png")));
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder.native("shots/000001.png")));
    EXPECT_EQ(mGrabber.grabs, mGrabber.produced);
}

TEST_F(VideoCaptures, SlowRenderingRepeatsEachGrabAndFreesItOnce)
{
    mCapture.setFrameGrabber(&mGrabber);
    mCapture.setEncoderName("PNG");
    mCapture.setFilename(String(mFolder.path("slow").c_str()));
    mCapture.setResolution(Point2I(8, 8));
    mCapture.beginCapture(&mCanvas);
    ASSERT_TRUE(mCapture.isRecording());
    // One canvas frame at time 0. With the ten steps of two frames after it this makes 1 + 10 = 11
    // grabs and 1 + 10 * 2 = 21 video frames, so the last file is number 20.
    step(0);
    for (int i = 0; i < 10; ++i)
        step(2); // rendering takes two frame times
    mCapture.endCapture();
    // Each step grabs once, and each grab feeds two frames (the last grab
    // is taken for frames not yet due). Any bitmap freed twice or never is
    // a sanitizer failure.
    EXPECT_EQ(mGrabber.grabs, 11);
    EXPECT_EQ(mGrabber.produced, 21);
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder.native("slow/000020.png")));
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("slow/000021.png")));
}

TEST_F(VideoCaptures, RefusalsLeaveTheCaptureIdle)
{
    struct Case
    {
        bool grabber;
        const char* file;
        const char* encoder;
        const char* error;
    };
    // No resolution is set until after the loop, so the first three rows also show that file name,
    // grabber and encoder are checked before the size.
    const Case cases[] = {
        {true, "", "PNG", "VideoCapture: no file specified!"},
        {false, "clip", "PNG",
         "VideoCapture: cannot capture without a VideoFrameGrabber! One should be created in the GFXDevice "
         "initialization!"},
        {true, "clip", "DIVX", "\"DIVX\" isn't a valid encoder!"},
        // No resolution given, and a canvas without a window to take one from.
        {true, "clip", "PNG", "VideoCapture: cannot capture at a resolution of 0 x 0!"},
    };
    for (const Case& c : cases)
    {
        mCapture.setFrameGrabber(c.grabber ? &mGrabber : nullptr);
        mCapture.setFilename(c.file[0] ? String(mFolder.path(c.file).c_str()) : String());
        mCapture.setEncoderName(c.encoder);
        test::LogCapture log;
        mCapture.beginCapture(&mCanvas);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.error;
        EXPECT_FALSE(mCapture.isRecording()) << c.error;
    }

    mCapture.setFrameGrabber(&mGrabber);
    mCapture.setEncoderName("PNG");
    mCapture.setFilename(String(mFolder.path("twice").c_str()));
    mCapture.setResolution(Point2I(8, 8));
    mCapture.beginCapture(&mCanvas);
    ASSERT_TRUE(mCapture.isRecording());
    test::LogCapture log;
    mCapture.beginCapture(&mCanvas);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "VideoCapture:: cannot change video encoder while capturing! Stop the capture first!"));
    EXPECT_TRUE(mCapture.isRecording());
    mCapture.endCapture();
    mCapture.endCapture(); // idle: nothing
}

TEST_F(VideoCaptures, ScriptFunctionsCheckCanvasRateAndEncoder)
{
    // The script functions look a canvas up by name, so this one is made by script; mCanvas is
    // given no name to be found by.
    Con::evaluateText("new GuiCanvas(CaptureCanvas);");
    mCapture.setFrameGrabber(&mGrabber);
    mCapture.setResolution(Point2I(8, 8));
    const std::string file = mFolder.path("script");
    struct Case
    {
        std::string statement;
        const char* error;
    };
    // msUntilNextFrame() counts whole milliseconds, so above 1000 frames a second some steps would
    // have to be 0. The last row leaves the rate out and gets as far as the encoder check.
    const Case cases[] = {
        {"startVideoCapture(NoSuchCanvas, \"" + file + "\");",
         "startVideoCapture -Please specify a GuiCanvas object to record from!"},
        {"startVideoCapture(CaptureCanvas, \"" + file + "\", \"PNG\", 0);",
         "VideoCapture: the frame rate must be above 0 (got 0)"},
        {"startVideoCapture(CaptureCanvas, \"" + file + "\", \"PNG\", -5);",
         "VideoCapture: the frame rate must be above 0 (got -5)"},
        {"startVideoCapture(CaptureCanvas, \"" + file + "\", \"PNG\", 1e10);",
         "VideoCapture: a frame rate above 1000 cannot be captured (got 1e+10)"},
        {"startVideoCapture(CaptureCanvas, \"" + file + "\", \"MPEG\");", "\"MPEG\" isn't a valid encoder!"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        Con::evaluateText(c.statement.c_str());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.statement;
        EXPECT_FALSE(mCapture.isRecording()) << c.statement;
    }
    EXPECT_EQ(mCapture.getFrameRate(), 30.0f);

    // With only a canvas and a file: Theora at 30 frames a second.
    Con::evaluateText(("startVideoCapture(CaptureCanvas, \"" + file + "\");").c_str());
    ASSERT_TRUE(mCapture.isRecording());
    EXPECT_EQ(mCapture.getEncoder()->getFramerate(), 30.0f);
    EXPECT_EQ(mCapture.getResolution(), Point2I(16, 16)); // rounded up by Theora
    Con::evaluateText("stopVideoCapture();");
    EXPECT_FALSE(mCapture.isRecording());
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder.native("script.ogv")));

    // A journal's name names the video.
    Journal::undoDisableForTests();
    // The mount and the .jrn ending are dropped from the name. Recording does not begin yet: the
    // capture waits for a canvas, and the flag is cleared by hand below since none follows here.
    Con::evaluateText("playJournalToVideo(\"videocap:/demo.jrn\");");
    EXPECT_STREQ(mCapture.getFilename().c_str(), "demo");
    EXPECT_TRUE(mCapture.isWaitingForCanvas());
    mCapture.setWaitingForCanvas(false);
    if (SimObject* canvas = Sim::lookupObject("CaptureCanvas"))
        canvas->deleteObject();
}

TEST_F(VideoCaptures, ExportsRefuseBeforeTheEngineIsInitialised)
{
    using StopFn = void (*)();
    // The exported names carry the prefix fn. Only this function is called, as it takes no
    // arguments; the others are just looked up. The fixture's script engine does not count as the
    // initialised engine, so the call logs an error.
    auto stop = test::exportedFunction<StopFn>("fnstopVideoCapture");
    ASSERT_NE(stop, nullptr);
    EXPECT_NE(test::exportedFunction<void*>("fnstartVideoCapture"), nullptr);
    EXPECT_NE(test::exportedFunction<void*>("fnplayJournalToVideo"), nullptr);
    test::LogCapture log;
    stop();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling stopVideoCapture"));
}
