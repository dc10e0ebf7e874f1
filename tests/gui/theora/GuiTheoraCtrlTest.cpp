/*
 * Plays a short generated clip through GuiTheoraCtrl on a test canvas and checks what it draws,
 * turned into text. A test makes its controls with video(), adds to gVideoClock to move playback
 * on, and calls render() or renderUntil(), since frames are decoded on worker threads and arrive
 * some renders later. The fixture installs the clock and the thread pool before a control exists
 * and takes them away after the controls are deleted.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/guiScreenTest.h"
#include "gui/theora/guiTheoraCtrl.h"
#include "platform/platformTime.h"
#include "platform/threads/threadPool.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/solidTheoraClip.h"

namespace
{
// Milliseconds handed to the platform as real time. It moves only when a test adds to it, so
// playback times can be checked exactly.
std::uint32_t gVideoClock = 0;
std::uint32_t videoClock()
{
    return gVideoClock;
}

// Ten solid colours at 30 frames a second; the encoder makes 64 x 36 into 64 x 48.
void writeSolidClip(const test::MountedFolder& folder, const std::string& name)
{
    Point2I size(64, 36);
    // Red is 20 * i, from 0 for frame 0 to 180 for frame 9, which still fits a byte. Ten frames at
    // 30 a second last about 333 ms. The call also writes the encoded size back into size.
    test::writeSolidTheoraClip(folder.path(name), size, 10, 30.0f,
                               [](std::uint32_t i) { return ColorI(std::uint8_t(20 * i), 200, 40, 255); });
    // A failed ASSERT leaves only this function, so the fixture's constructor would still run on.
    ASSERT_EQ(size, Point2I(64, 48));
}

class GuiTheoraCtrlTest : public test::GuiScreenTest
{
protected:
    GuiTheoraCtrlTest()
    {
        // The clock is a global that outlives each test, so it is set back to the same start here.
        gVideoClock = 1000;
        Platform::setRealMillisecondsSource(&videoClock);
        ThreadPool::setGlobal(&mPool);
        writeSolidClip(mFolder, "clip");
    }
    ~GuiTheoraCtrlTest() override
    {
        // Videos close before the workers go.
        for (GuiTheoraCtrl* video : mVideos)
            video->deleteObject();
        mPool.shutdown();
        // mPool is destroyed after this body, so the global pointer must be cleared first.
        ThreadPool::setGlobal(nullptr);
        Platform::setRealMillisecondsSource(nullptr);
    }

    // Makes a control of 50 x 40 and notes it for deletion. The fields are script text and bring
    // their own semicolons. The destructor deletes the control, so a test must not delete it too.
    GuiTheoraCtrl* video(const char* name, const std::string& fields)
    {
        GuiTheoraCtrl* control = onScreen<GuiTheoraCtrl>(
            name, std::string("new GuiTheoraCtrl(") + name +
                      ") { extent = \"50 40\"; backgroundColor = \"10 20 30 255\"; " + fields + " };");
        if (control)
            mVideos.push_back(control);
        return control;
    }
    std::string render(GuiTheoraCtrl* control)
    {
        // The device keeps the draws of earlier renders, so only those added after this count are
        // turned into text.
        const std::size_t first = mDevice->draws.size();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        return test::drawsText(*mDevice, first);
    }
    /// Renders (the decode runs on workers) until done holds; false after 10 s.
    bool renderUntil(GuiTheoraCtrl* control, const std::function<bool(const std::string&)>& done)
    {
        // The deadline needs a real clock: gVideoClock stands still during the loop and would
        // never reach it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (done(render(control)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // first draw is a bitmap. Later draws, such as the statistics text, do not matter.
    static bool drewFrame(const std::string& draws) { return draws.rfind("bitmap (", 0) == 0; }
    std::string clip() const { return mFolder.path("clip.ogv"); }

    test::MountedFolder mFolder{"theoractrl"};
    ThreadPool mPool{"TEST", 2};
    std::vector<GuiTheoraCtrl*> mVideos;
};
} // namespace

TEST_F(GuiTheoraCtrlTest, WithoutAFileOnlyTheBackgroundShows)
{
    GuiTheoraCtrl* v = video("tvNone", "");
    // The far corner is inclusive: an extent of 50 x 40 fills 0-49 by 0-39.
    EXPECT_EQ(render(v), "fill 0,0-49,39 10,20,30\n");
    EXPECT_FALSE(v->isPlaybackDone());
    v->play();
    // With no file, play() does not turn the control to done, unlike a file that fails to open.
    EXPECT_FALSE(v->isPlaybackDone());
}

TEST_F(GuiTheoraCtrlTest, WaitingForPlayShowsNothingThenPlays)
{
    GuiTheoraCtrl* v = video("tvWait", "playOnWake = false; theoraFile = \"" + clip() + "\";");
    // The file's size is taken over before playback starts: the 50 x 40 from video() has become 64
    // x 48.
    EXPECT_EQ(v->getExtent(), Point2I(64, 48));
    EXPECT_EQ(render(v), "");
    // A loaded file that waits for play() counts as done; play() ends that state at once, before a
    // frame is decoded.
    EXPECT_TRUE(v->isPlaybackDone());
    Con::evaluateText("tvWait.play();");
    EXPECT_FALSE(v->isPlaybackDone());
    ASSERT_TRUE(renderUntil(v, drewFrame));
    EXPECT_EQ(render(v), "bitmap (0,0,64,48) (0,0,1,1)\n");
    // The statistics line goes over the frame at the control's canvas corner.
    v->mRenderDebugInfo = true;
    const std::string withInfo = render(v);
    // Only the beginning is compared, as the statistics after "text " can differ from run to run.
    EXPECT_EQ(withInfo.rfind("bitmap (0,0,64,48) (0,0,1,1)\ntext ", 0), 0u) << withInfo;
    v->mRenderDebugInfo = false;
    // Methods without arguments do not refuse extra ones.
    Con::evaluateText("$tvDone = tvWait.isPlaybackDone(1, 2); tvWait.pause(1);");
    // The fallback of -1 keeps an unset variable from passing as the expected 0.
    EXPECT_EQ(Con::getVariableInt("$tvDone", -1), 0);
    EXPECT_TRUE(v->getTexture().isPaused());
    EXPECT_FALSE(v->isPlaybackDone());
}

TEST_F(GuiTheoraCtrlTest, TheEndDrawsNothingForOneFrameThenTheBackground)
{
    GuiTheoraCtrl* v = video("tvEnd", "theoraFile = \"" + clip() + "\";");
    ASSERT_TRUE(renderUntil(v, drewFrame));
    // Two seconds are far past the clip's 333 ms, so a following render finds the end.
    gVideoClock += 2000;
    ASSERT_TRUE(renderUntil(v, [&](const std::string& draws) { return v->isPlaybackDone(); }));
    EXPECT_FALSE(v->getTexture().isOpen());
    // The control keeps the video's size after the texture closes, so the fill reaches 63,47
    // instead of 49,39.
    EXPECT_EQ(render(v), "fill 0,0-63,47 10,20,30\n");
    // stop then play starts again from the beginning.
    Con::evaluateText("tvEnd.play();");
    EXPECT_FALSE(v->isPlaybackDone());
    // The clock still stands at 3000. A frame appears only because the new run counts its time
    // from play(); counted from the first start, it would be over already.
    ASSERT_TRUE(renderUntil(v, drewFrame));
}

TEST_F(GuiTheoraCtrlTest, SleepPausesOrStops)
{
    GuiTheoraCtrl* paused = video("tvPause", "theoraFile = \"" + clip() + "\";");
    ASSERT_TRUE(renderUntil(paused, drewFrame));
    // Called directly so that the control stays on the canvas and can still be rendered while it
    // sleeps.
    paused->onSleep();
    EXPECT_TRUE(paused->getTexture().isPaused());
    EXPECT_FALSE(paused->isPlaybackDone());
    EXPECT_TRUE(drewFrame(render(paused))); // the frozen frame
    // play resumes a paused video without sound.
    paused->play();
    EXPECT_FALSE(paused->getTexture().isPaused());
    gVideoClock += 100;
    ASSERT_TRUE(renderUntil(paused, [&](const std::string&) { return paused->getTexture().isPlaying(); }));
    // The clock had not moved before the pause, so the position is just the 100 ms added after
    // resuming: 0.1 s, well inside the clip.
    EXPECT_NEAR(paused->getCurrentTime(), 0.1f, 0.001f);

    GuiTheoraCtrl* stopped = video("tvStop", "stopOnSleep = true; theoraFile = \"" + clip() + "\";");
    ASSERT_TRUE(renderUntil(stopped, drewFrame));
    stopped->onSleep();
    // A stop on sleep closes the texture and counts as done, where the pause above did neither.
    EXPECT_TRUE(stopped->isPlaybackDone());
    EXPECT_FALSE(stopped->getTexture().isOpen());

    test::LogCapture log;
    Con::evaluateText("tvStop.pause();");
    EXPECT_TRUE(log.contains("GuiTheoraCtrl::pause - not playing"));
}

TEST_F(GuiTheoraCtrlTest, FilesWithoutAVideoShowTheBackgroundAndEndAsDone)
{
    std::ifstream in(mFolder.native("clip.ogv"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The third kept for truncated.ogv is then at least 67 bytes, so it is a different case from
    // the empty file.
    ASSERT_GT(bytes.size(), 200u);
    GBitmap picture(4, 4, false, GFXFormatR8G8B8A8);
    MemStream png(4096);
    ASSERT_TRUE(picture.writeBitmap("png", png));
    // A valid PNG under a video's extension: the name passes, the content does not.
    mFolder.write("picture.ogv",
                  std::string(reinterpret_cast<const char*>(png.getBuffer()), png.getStreamSize()));
    mFolder.write("truncated.ogv", bytes.substr(0, bytes.size() / 3));
    mFolder.write("empty.ogv", "");
    int n = 0;
    for (const char* file : {"missing.ogv", "picture.ogv", "truncated.ogv", "empty.ogv"})
    {
        const std::string name = "tvBad" + std::to_string(n++);
        // matchVideoSize is off so that the control stays 50 x 40 whatever can be read from the
        // file, and one expected fill serves all four cases.
        GuiTheoraCtrl* v =
            video(name.c_str(), "matchVideoSize = false; theoraFile = \"" + mFolder.path(file) + "\";");
        // Truncated data may still hold some frames; five seconds put the clock past any of them.
        gVideoClock += 5000;
        // Both conditions must hold for the same render, because the one that finds the end may
        // not draw the background yet.
        ASSERT_TRUE(renderUntil(v, [&](const std::string& draws)
                                { return v->isPlaybackDone() && draws == "fill 0,0-49,39 10,20,30\n"; }))
            << file;
    }
}

TEST_F(GuiTheoraCtrlTest, TheTranscoderEnumReadsAndPrintsItsNames)
{
    GuiTheoraCtrl* v = video("tvEnum", "");
    const struct
    {
        const char* name;
        OggTheoraDecoder::ETranscoder value;
    } cases[] = {{"Generic", OggTheoraDecoder::TRANSCODER_Generic},
                 {"SSE2420RGBA", OggTheoraDecoder::TRANSCODER_SSE2420RGBA},
                 {"Auto", OggTheoraDecoder::TRANSCODER_Auto}};
    for (const auto& c : cases)
    {
        // Writing the field parses the name and reading it back prints it, so one script covers
        // both directions.
        Con::evaluateText(
            (std::string("tvEnum.transcoder = \"") + c.name + "\"; $tvEnum = tvEnum.transcoder;").c_str());
        EXPECT_EQ(v->mTranscoder, c.value);
        EXPECT_STREQ(Con::getVariableText("$tvEnum"), c.name);
    }
}

TEST_F(GuiTheoraCtrlTest, TheInspectorReloadsOnlyForAnotherFile)
{
    // An empty file cannot play, so a reload shows itself as a closed texture and a finished
    // playback.
    mFolder.write("other.ogv", "");
    GuiTheoraCtrl* v = video("tvInspect", "theoraFile = \"" + clip() + "\";");
    ASSERT_TRUE(renderUntil(v, drewFrame));
    // The same name in other letters keeps the open video.
    std::string upper = clip();
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The field is set directly, without loading anything; inspectPostApply then decides whether
    // the name means another file.
    v->mFilename = upper.c_str();
    v->inspectPostApply();
    EXPECT_TRUE(v->getTexture().isOpen());
    EXPECT_FALSE(v->isPlaybackDone());
    v->mFilename = mFolder.path("other.ogv").c_str();
    v->inspectPostApply();
    EXPECT_FALSE(v->getTexture().isOpen());
    EXPECT_TRUE(v->isPlaybackDone());
}
