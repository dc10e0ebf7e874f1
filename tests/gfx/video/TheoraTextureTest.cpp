/*
 * Plays short Ogg clips through TheoraTexture and checks which frame is on screen at a chosen
 * time. writeClip() makes the file, makeTexture() ties a texture to PlaybackTimer, and a test then
 * moves PlaybackTimer::now and calls refreshUntil() until the workers have delivered the frame
 * due. Nothing but the test moves that clock, so frame numbers can be checked exactly although
 * decoding runs at its own pace. The final test lets a playing sound's cursor pace the frames
 * instead, driven by virtual time through NullSoundSystem. Copying pictures into surfaces of other
 * sizes is checked on plain memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/simTestSupport.h"
#include "core/ogg/oggTestClip.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/video/theoraTexture.h"
#include "gfx/video/videoEncoder.h"
#include "platform/platformTime.h"
#include "platform/threads/threadPool.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSystem.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Tick source given to TimerClock as a template argument, so its members are static and a test can
// move the time although the texture owns the clock. The value outlives a test; the fixture
// constructor sets it back to 0.
struct PlaybackTimer
{
    static inline std::uint32_t now = 0;
    static std::uint32_t getTick() { return now; }
};

constexpr std::uint32_t kClipFrames = 32;
constexpr float kClipRate = 30.0f;

// A 64 x 48 clip of kClipFrames different pictures written by the
// project's own Theora encoder.
void writeClip(const test::MountedFolder& folder, const std::string& name)
{
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("THEORA");
    ASSERT_NE(encoder, nullptr);
    encoder->setPath(String(folder.path(name).c_str()));
    float rate = kClipRate;
    Point2I size(64, 48);
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_TRUE(encoder->begin());
    // Owns the bitmaps for the whole recording: the encoder gets bare pointers and may still use a
    // frame after pushFrame() has returned. Popping them at the end frees nothing.
    std::vector<std::unique_ptr<GBitmap>> frames;
    for (std::uint32_t i = 0; i < kClipFrames; ++i)
    {
        auto bitmap = std::make_unique<GBitmap>(64, 48, false, GFXFormatR8G8B8);
        // Red tells the pictures apart. It grows by 7 a frame and reaches 31 * 7 = 217, so it does
        // not wrap round in a byte.
        bitmap->fill(ColorI(std::uint8_t(i * 7), 90, 200, 255));
        ASSERT_TRUE(encoder->pushFrame(bitmap.get()));
        frames.push_back(std::move(bitmap));
    }
    ASSERT_TRUE(encoder->end());
    GBitmap* returned = nullptr;
    while (encoder->popReturnedBitmap(returned))
    {
    }
}

class TheoraTextures : public ::testing::Test
{
protected:
    TheoraTextures()
    {
        PlaybackTimer::now = 0;
        ThreadPool::setGlobal(&mPool);
    }
    ~TheoraTextures() override
    {
        // The pool is stopped while it is still the global one, so an item that is just finishing
        // does not find the global pointer cleared.
        mPool.shutdown();
        ThreadPool::setGlobal(nullptr);
    }

    std::unique_ptr<TheoraTexture> makeTexture()
    {
        return std::make_unique<TheoraTexture>(std::make_unique<TheoraTexture::TimerClock<PlaybackTimer>>());
    }
    /// The clock `frames` frame times after the end of the frame on screen:
    /// at 0.5 the next frame is due, and the one after is not yet.
    static std::uint32_t afterShown(const TheoraTexture& texture, float frames)
    {
        // At 30 frames a second with frame 0 on screen, frames = 0.5 gives (0 + 1.5 / 30) * 1000 =
        // 50 ms, the middle of frame 1, which runs from 33.3 to 66.7 ms. The half frame on either
        // side absorbs the cut to whole milliseconds. With no frame on screen the result is 0, so
        // take the value while one is shown.
        const TheoraTextureFrame* frame = texture.getCurrentFrame();
        return frame ? std::uint32_t((frame->mFrameTime + frame->mFrameDuration * (1.0f + frames)) * 1000.0f)
                     : 0;
    }

    /// Refreshes (the decode runs on workers) until done holds or time runs out.
    static bool refreshUntil(TheoraTexture& texture, const std::function<bool()>& done)
    {
        // The limit is in real time, since PlaybackTimer stands still during the wait. A frame
        // that never comes fails the caller's ASSERT after about 10 seconds instead of hanging the
        // test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            texture.refresh();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Gives 0 both for frame 0 and for no frame at all, so a test that means frame 0 first waits
    // for getCurrentFrame() to be set.
    static std::uint32_t shownNumber(const TheoraTexture& texture)
    {
        return texture.getCurrentFrame() ? texture.getCurrentFrame()->mFrameNumber : 0;
    }

    test::ScriptEngine mEngine;
    test::MountedFolder mFolder{"theoratex"};
    GFXNullDevice mDevice;
    ThreadPool mPool{"TEST", 2};
};
} // namespace

TEST_F(TheoraTextures, PlaysEveryFrameInOrderRepeatsWhileTheClockWaitsAndClosesAtTheEnd)
{
    writeClip(mFolder, "clip");
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    {
        test::LogCapture log;
        ASSERT_TRUE(texture->setFile(String(mFolder.path("clip.ogv").c_str())));
        EXPECT_TRUE(log.contains("TheoraTexture - Loading file 'theoratex:/clip.ogv'"));
        EXPECT_TRUE(log.contains("   - Theora: 64x48 pixels, 30.00 fps, 4:2:0 format"));
    }
    EXPECT_EQ(texture->getWidth(), 64u);
    EXPECT_EQ(texture->getHeight(), 48u);
    texture->play();
    EXPECT_FALSE(texture->isPlaying()); // no frame taken yet

    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    EXPECT_EQ(shownNumber(*texture), 0u);
    EXPECT_TRUE(texture->isPlaying());
    EXPECT_FALSE(texture->getTexture().isNull());

    // A clock that does not move shows the same frame again.
    for (int i = 0; i < 20; ++i)
    {
        texture->refresh();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(shownNumber(*texture), 0u);

    // One frame time per step shows the next frame, up to the very last.
    // The encoder's extra closing frame repeats the last picture, which a
    // decoder does not show again: frames are numbered 0 to kClipFrames - 1.
    const std::uint32_t last = kClipFrames - 1;
    for (std::uint32_t expected = 1; expected <= last; ++expected)
    {
        // From frame 0 the clock goes to 50 ms, from frame 1 to 83 ms, from frame 2 to 116 ms,
        // each time the middle of the next frame. The wait asks for equality, so a skipped number
        // never matches and the test fails.
        PlaybackTimer::now = afterShown(*texture, 0.5f);
        ASSERT_TRUE(refreshUntil(*texture, [&] { return shownNumber(*texture) == expected; }))
            << "frame " << expected << ", showing " << shownNumber(*texture);
    }
    EXPECT_EQ(texture->getNumDroppedFrames(), 0u);

    // Frame 31 runs from 1033 to 1067 ms. Two more frame times put the clock at 1133 ms, past the
    // end, and refreshing alone then has to close the video.
    PlaybackTimer::now = afterShown(*texture, 2.0f);
    ASSERT_TRUE(refreshUntil(*texture, [&] { return !texture->isOpen(); }));
    EXPECT_FALSE(texture->isPlaying());
    EXPECT_EQ(texture->getCurrentFrame(), nullptr);
    EXPECT_STREQ(texture->getFilename().c_str(), "theoratex:/clip.ogv");

    // Play reopens the file kept by name.
    PlaybackTimer::now = 0;
    texture->play();
    EXPECT_TRUE(texture->isOpen());
    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    EXPECT_EQ(shownNumber(*texture), 0u);
    texture->stop();
}

TEST_F(TheoraTextures, RareRefreshesSkipFramesWhoseTimeHasPassed)
{
    writeClip(mFolder, "rare");
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    ASSERT_TRUE(texture->setFile(String(mFolder.path("rare.ogv").c_str())));
    texture->play();
    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let decoding run ahead

    // Frames 1 to 3 end before the clock: never on screen.
    PlaybackTimer::now = afterShown(*texture, 3.5f);
    // The clock is now at 4.5 / 30 s = 150 ms, inside frame 4 (133.3 to 166.7 ms). The list keeps
    // each change of the number shown. It may begin with 0, because frame 0 can stay up until a
    // later one is ready, so the count below looks at 1 to 3 only.
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(refreshUntil(*texture,
                             [&]
                             {
                                 if (shown.empty() || shown.back() != shownNumber(*texture))
                                     shown.push_back(shownNumber(*texture));
                                 // At least 4, not exactly 4: a texture that went too far ends the
                                 // wait at once and fails the next check with its number.
                                 return shownNumber(*texture) >= 4;
                             }));
    EXPECT_EQ(shownNumber(*texture), 4u);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](std::uint32_t n) { return n > 0 && n < 4; }), 0);
    EXPECT_EQ(texture->getLastFrameNumber(), 4u);
    texture->stop();
    EXPECT_FALSE(texture->isOpen());
    EXPECT_EQ(texture->getLastFrameNumber(), 0u);
}

TEST_F(TheoraTextures, PauseHoldsTheClockAndTextureResetsKeepPlaying)
{
    writeClip(mFolder, "pause");
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    ASSERT_TRUE(texture->setFile(String(mFolder.path("pause.ogv").c_str())));
    texture->play();
    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    // Worked out now, as 50 ms, because the reset below takes the frame away and afterShown()
    // would then return 0.
    const std::uint32_t nextDue = afterShown(*texture, 0.5f);
    PlaybackTimer::now = 10;
    texture->pause();
    EXPECT_TRUE(texture->isPaused());
    EXPECT_FALSE(texture->isPlaying());
    PlaybackTimer::now = 5000;
    EXPECT_EQ(texture->getPosition(), 10u);

    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXZombify);
    EXPECT_EQ(texture->getCurrentFrame(), nullptr);
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXResurrect);
    EXPECT_EQ(texture->getPosition(), 10u); // still paused

    texture->play();
    EXPECT_FALSE(texture->isPaused());
    // Play resumed at tick 5000 with the position at 10. At tick 5000 + 50 - 10 = 5040 another 40
    // ms have been played, so the position is 50, where frame 1 is due.
    PlaybackTimer::now = 5000 + nextDue - 10;
    EXPECT_EQ(texture->getPosition(), nextDue);
    ASSERT_TRUE(refreshUntil(*texture, [&] { return shownNumber(*texture) == 1; }));
    texture->stop();
}

TEST_F(TheoraTextures, FilesThatAreNoTheoraVideoAreRefused)
{
    writeClip(mFolder, "whole");
    const std::string whole = mFolder.read("whole.ogv");
    mFolder.write("text.ogv", "this is not an ogg file at all");
    mFolder.write("empty.ogv", "");
    mFolder.write("cut.ogv", whole.substr(0, 60));
    std::string badHeaders = whole;
    // XOR with a value other than 0 changes each byte it touches, so bytes 40 to 199 all differ
    // from the good file, while the first 40 still begin it as Ogg. The size check covers a clip
    // shorter than 200 bytes.
    for (std::size_t i = 40; i < 200 && i < badHeaders.size(); ++i)
        badHeaders[i] = char(badHeaders[i] ^ 0x5A);
    mFolder.write("corrupt.ogv", badHeaders);
    test::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    soundOnly.audioSamples = 4410;
    const std::vector<std::uint8_t> soundBytes = test::makeClip(soundOnly);
    mFolder.write("sound.ogg", std::string(soundBytes.begin(), soundBytes.end()));

    struct Case
    {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"missing.ogv", "TheoraTexture::setFile - Theora file 'theoratex:/missing.ogv' not found."},
        {"text.ogv", "TheoraTexture - Failed to initialize OGG stream"},
        {"empty.ogv", "TheoraTexture - Failed to initialize OGG stream"},
        {"cut.ogv", "TheoraTexture - Failed to initialize OGG stream"},
        {"corrupt.ogv", "TheoraTexture - Failed to initialize OGG stream"},
        {"sound.ogg", "TheoraTexture - Failed to initialize OGG stream"},
    };
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    for (const Case& c : cases)
    {
        // A good video is opened before each refusal. Otherwise isOpen() would be false anyway and
        // the last check would prove nothing about the old video.
        ASSERT_TRUE(texture->setFile(String(mFolder.path("whole.ogv").c_str()))) << c.file;
        test::LogCapture log;
        EXPECT_FALSE(texture->setFile(String(mFolder.path(c.file).c_str()))) << c.file;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.file;
        EXPECT_FALSE(texture->isOpen()) << c.file; // the previous video was stopped
    }

    // The empty path closes and succeeds; a description must stream.
    ASSERT_TRUE(texture->setFile(String(mFolder.path("whole.ogv").c_str())));
    EXPECT_TRUE(texture->setFile(String()));
    EXPECT_FALSE(texture->isOpen());
    // Left at its defaults, which do not stream. The same path opened without a description just
    // above, so the refusal comes from the description alone.
    SFXDescription loaded;
    test::LogCapture log;
    EXPECT_FALSE(texture->setFile(String(mFolder.path("whole.ogv").c_str()), &loaded));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TheoraTexture::setFile - Not a streaming SFXDescription"));
}

TEST(TheoraTexture, PicturesLandCentredInSurfacesOfOtherSizes)
{
    // Pixels numbered by position: byte = 16 * row + column, all four channels.
    const auto picture = [](std::uint32_t width, std::uint32_t height)
    {
        // The largest value, in the 5 x 5 picture, is 16 * 4 + 4 = 68, below the filler 0xEE
        // (238), so a written pixel cannot pass for an untouched one. With fewer than 16 columns
        // no two positions share a value.
        std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 4; ++c)
                    bytes[(std::size_t(y) * width + x) * 4 + c] = std::uint8_t(16 * y + x);
        return bytes;
    };
    struct Case
    {
        std::uint32_t pictureWidth, pictureHeight, textureWidth, textureHeight;
        std::uint32_t firstRow, firstColumn; ///< picture position of the surface's top left pixel
        std::uint32_t rows, columns;         ///< pixels written
    };
    // The first source row and column are half the surplus: 5 into 3 gives (5 - 3) / 2 = 1, so the
    // corner pixel is 16 * 1 + 1 = 17. For 6 x 4 into 5 x 3 the surplus is 1 and 1 / 2 is 0, so
    // the last row and column are left out. A picture smaller than the surface starts at its top
    // left pixel.
    const Case cases[] = {
        {4, 3, 4, 3, 0, 0, 3, 4}, // same size: one block
        {3, 3, 5, 4, 0, 0, 3, 3}, // larger surface: the rest stays
        {5, 5, 3, 3, 1, 1, 3, 3}, // smaller surface: the middle
        {6, 4, 5, 3, 0, 0, 3, 5}, // odd differences round down, on whole pixels
    };
    for (const Case& c : cases)
    {
        const std::vector<std::uint8_t> source = picture(c.pictureWidth, c.pictureHeight);
        // Rows are 8 bytes longer than their pixels need. The check below runs over pitch / 4
        // pixels, so for a width of 4 it also covers columns 4 and 5, which have to keep the
        // filler.
        const std::uint32_t pitch = c.textureWidth * 4 + 8;
        std::vector<std::uint8_t> surface(std::size_t(pitch) * c.textureHeight, 0xEE);
        TheoraTexture::copyPicture(source.data(), c.pictureWidth, c.pictureHeight, surface.data(), pitch,
                                   c.textureWidth, c.textureHeight);
        for (std::uint32_t y = 0; y < c.textureHeight; ++y)
            for (std::uint32_t x = 0; x < pitch / 4; ++x)
            {
                const std::uint8_t* pixel = &surface[std::size_t(y) * pitch + x * 4];
                const bool written = y < c.rows && x < c.columns;
                const std::uint8_t expected =
                    written ? std::uint8_t(16 * (y + c.firstRow) + x + c.firstColumn) : std::uint8_t(0xEE);
                for (std::uint32_t ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(pixel[ch], expected)
                        << c.pictureWidth << "x" << c.pictureHeight << " into " << c.textureWidth << "x"
                        << c.textureHeight << " at " << x << "," << y;
            }
    }
}

TEST(TheoraTexture, TheProfileIsADynamicColourMapWithoutMips)
{
    EXPECT_EQ(GFXTheoraTextureProfile.getProfileWord(), 72u);
    EXPECT_STREQ(GFXTheoraTextureProfile.getName().c_str(), "GFXTheoraTextureProfile");
}

// setFile() gets no sound description here, so the sound track is left alone, no sound system is
// needed, and PlaybackTimer paces the frames.
TEST_F(TheoraTextures, AVideoWithASoundTrackPlaysSilentOnTheClock)
{
    test::ClipSpec spec;
    spec.audioSamples = 4410;
    const std::vector<std::uint8_t> bytes = test::makeClip(spec);
    mFolder.write("talk.ogv", std::string(bytes.begin(), bytes.end()));
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    ASSERT_TRUE(texture->setFile(String(mFolder.path("talk.ogv").c_str())));
    texture->play();
    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    PlaybackTimer::now = afterShown(*texture, 0.5f);
    ASSERT_TRUE(refreshUntil(*texture, [&] { return shownNumber(*texture) == 1; }));
    texture->stop();
}

namespace
{
std::uint32_t virtualPlayTick()
{
    return Platform::getVirtualMilliseconds();
}

/// The sound system with the null provider, sound timers on the virtual
/// clock and the "SFX" pool running its reads at once.
struct NullSoundSystem
{
    // Pool, tick function and provider are in place before SFXSystem::init(). The force flag is
    // static and outlives this object, so its old value is kept and put back for later tests.
    NullSoundSystem()
    {
        mSavedForce = ThreadPool::sForceAllMainThread;
        ThreadPool::sForceAllMainThread = true;
        SFXInternal::setThreadPool(&mPool);
        SFXPlayClock::setTickFunction(&virtualPlayTick);
        mProvider.init();
        SFXSystem::init();
    }
    ~NullSoundSystem()
    {
        // The system goes first, while its clock and pool still work. Remaining reads are flushed
        // before the pool is unregistered, because the members are destroyed after this body.
        SFXSystem::destroy();
        SFXPlayClock::setTickFunction(nullptr);
        mPool.flushWorkItems();
        SFXInternal::setThreadPool(nullptr);
        ThreadPool::sForceAllMainThread = mSavedForce;
    }
    ThreadPool mPool{"SFX", 1};
    bool mSavedForce = false;
    SFXNullProvider mProvider;
};
} // namespace

TEST_F(TheoraTextures, TheSoundTrackPlaysOnTheDeviceAndItsCursorPacesTheFrames)
{
    // Declared first so that it is destroyed last, after the textures whose sounds live in the
    // system.
    NullSoundSystem sound;
    test::ClipSpec spec;
    spec.audioSamples = 44100;
    const std::vector<std::uint8_t> bytes = test::makeClip(spec);
    mFolder.write("voiced.ogv", std::string(bytes.begin(), bytes.end()));
    SFXDescription* streaming = new SFXDescription;
    streaming->mIsStreaming = true;
    ASSERT_TRUE(streaming->addToSim());

    {
        // No device: the video plays silent on its own clock.
        test::LogCapture log;
        std::unique_ptr<TheoraTexture> silent = makeTexture();
        // The missing device buffer is logged as an error, yet setFile() succeeds: getSound()
        // stays null and PlaybackTimer does the pacing.
        ASSERT_TRUE(silent->setFile(String(mFolder.path("voiced.ogv").c_str()), streaming));
        EXPECT_EQ(silent->getSound(), nullptr);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "SFXSound::_create() - Could not create device buffer!"));
        silent->play();
        ASSERT_TRUE(refreshUntil(*silent, [&] { return silent->getCurrentFrame() != nullptr; }));
        PlaybackTimer::now = afterShown(*silent, 0.5f);
        ASSERT_TRUE(refreshUntil(*silent, [&] { return shownNumber(*silent) == 1; }));
    }

    ASSERT_TRUE(SFXSystem::getSingleton()->createDevice("Null", "", false, 8));
    std::unique_ptr<TheoraTexture> texture = makeTexture();
    ASSERT_TRUE(texture->setFile(String(mFolder.path("voiced.ogv").c_str()), streaming));
    SFXSound* voice = texture->getSound();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getDescription(), streaming);
    texture->play();
    EXPECT_TRUE(voice->isPlaying());
    ASSERT_TRUE(refreshUntil(*texture, [&] { return texture->getCurrentFrame() != nullptr; }));
    EXPECT_EQ(shownNumber(*texture), 0u);
    // The tick clock the texture was given does not move the frames: the
    // sound's cursor does.
    PlaybackTimer::now = 100000;
    texture->refresh();
    EXPECT_EQ(shownNumber(*texture), 0u);
    // advanceTime() takes a step, not a moment, so the position already reached is subtracted from
    // the target. Virtual time, and with it the sound's cursor, moves to the middle of frame 1.
    Platform::advanceTime(afterShown(*texture, 0.5f) - texture->getPosition());
    ASSERT_TRUE(refreshUntil(*texture, [&] { return shownNumber(*texture) == 1; }));
    EXPECT_EQ(texture->getPosition(), voice->getPositionMs());

    texture->pause();
    EXPECT_TRUE(voice->isPaused());
    texture->stop();
    EXPECT_EQ(texture->getSound(), nullptr);
    // Deleted only after stop() has let go of the voice that uses this description.
    streaming->deleteObject();
}
