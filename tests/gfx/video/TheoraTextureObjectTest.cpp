/*
 * Plays a short Theora clip through TheoraTextureObject and reads it back from the named texture
 * target the object registers. The fixture installs its own thread pool as the global one, writes
 * the clip and gives the objects it adds a clock the test moves by hand. Frames are decoded on
 * pool threads, so a test polls the target until a state is reached, while the hand-set clock
 * decides which frame is due. Objects have to be added before they play, and are deleted within
 * their test so that the target name is free again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/video/theoraTextureObject.h"
#include "gfx/video/videoEncoder.h"
#include "materials/namedTexTarget.h"
#include "platform/threads/threadPool.h"
#include "sfx/sfxDescription.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Counts milliseconds. The value is static and so outlives a test; the fixture sets it back to 0
// each time.
struct VideoObjectTimer
{
    static inline std::uint32_t now = 0;
    static std::uint32_t getTick() { return now; }
};

// At 30 a second, 8 frames last about 267 ms: a step of 100 ms stays inside the clip, one of 60000
// is far past it.
constexpr std::uint32_t kObjectClipFrames = 8;

// A 64 x 48 clip of kObjectClipFrames pictures at 30 frames a second,
// written by the project's own Theora encoder.
void writeObjectClip(const test::MountedFolder& folder, const std::string& name)
{
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::create("THEORA");
    ASSERT_NE(encoder, nullptr);
    encoder->setPath(String(folder.path(name).c_str()));
    float rate = 30.0f;
    Point2I size(64, 48);
    encoder->setFramerate(&rate);
    encoder->setResolution(&size);
    ASSERT_TRUE(encoder->begin());
    // pushFrame gets plain pointers, so the bitmaps are kept here until end() has finished with
    // them.
    std::vector<std::unique_ptr<GBitmap>> frames;
    for (std::uint32_t i = 0; i < kObjectClipFrames; ++i)
    {
        auto bitmap = std::make_unique<GBitmap>(64, 48, false, GFXFormatR8G8B8);
        // The red value rises by 20 a frame up to 140, so it fits its byte and no two pictures are
        // alike.
        bitmap->fill(ColorI(std::uint8_t(i * 20), 60, 160, 255));
        ASSERT_TRUE(encoder->pushFrame(bitmap.get()));
        frames.push_back(std::move(bitmap));
    }
    ASSERT_TRUE(encoder->end());
    GBitmap* returned = nullptr;
    // Takes the bitmaps back without deleting them, as frames owns them.
    while (encoder->popReturnedBitmap(returned))
    {
    }
}

class TheoraTextureObjects : public ::testing::Test
{
protected:
    TheoraTextureObjects()
    {
        VideoObjectTimer::now = 0;
        ThreadPool::setGlobal(&mPool);
        // The name has no extension; the encoder adds it, and the tests open clip.ogv.
        writeObjectClip(mFolder, "clip");
    }
    ~TheoraTextureObjects() override
    {
        // The pool stops its threads while it is still the global one. The global pointer is then
        // cleared, as mPool is destroyed with the fixture.
        mPool.shutdown();
        ThreadPool::setGlobal(nullptr);
    }

    /// An added object on the test clock, or null when the add is refused.
    TheoraTextureObject* addObject(const char* target, bool loop, const char* file = "videoobj:/clip.ogv",
                                   const char* name = nullptr)
    {
        auto* object =
            new TheoraTextureObject(std::make_unique<TheoraTexture::TimerClock<VideoObjectTimer>>());
        // The add checks these fields, so they are set first.
        object->mFilename = file;
        object->mTexTargetName = target;
        object->mLoop = loop;
        if (!(name ? object->addToSim(name) : object->addToSim()))
        {
            // A refused object was never taken over by the simulation, so it is deleted directly;
            // an added one needs deleteObject().
            delete object;
            return nullptr;
        }
        return object;
    }

    /// Asks the named target for its texture (as a material does) until
    /// done holds or time runs out.
    static bool requestUntil(const char* target, const std::function<bool(GFXTextureObject*)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Looked up anew each round, so a target that goes away ends the wait at once with
            // false.
            NamedTexTarget* named = NamedTexTarget::lookup(target);
            if (!named)
                return false;
            // done is called with null too, because some tests wait for the texture to go.
            if (done(named->getTexture()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // ~0u stands for no frame at all, since the clip's own numbers run from 0 to 7.
    static std::uint32_t shownNumber(TheoraTextureObject& object)
    {
        const TheoraTextureFrame* frame = object.getTheoraTexture().getCurrentFrame();
        return frame ? frame->mFrameNumber : ~0u;
    }
    /// The clock past the end of the clip, so every remaining frame is late.
    static void runClockPastTheEnd() { VideoObjectTimer::now += 60000; }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"videoobj"};
    GFXNullDevice mDevice;
    ThreadPool mPool{"TEST", 2};
};
} // namespace

TEST_F(TheoraTextureObjects, AddIsRefusedWithoutFileOrTargetNameOrWithATakenName)
{
    TheoraTextureObject* holder = addObject("objTaken", false);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(NamedTexTarget::lookup("objTaken"), &holder->getTexTarget());

    struct Case
    {
        const char* fields;
        const char* error;
        const char* absent; ///< a message that must not appear
    };
    // The checks come in a fixed order: file name, target name, then registration. The first
    // case's absent message shows that the add stops at the first failure.
    const Case cases[] = {
        {"", "TheoraTextureObject::onAdd - 'filename' must be set",
         "TheoraTextureObject::onAdd - 'texTargetName' not set"},
        {"theoraFile = \"videoobj:/clip.ogv\";", "TheoraTextureObject::onAdd - 'texTargetName' not set",
         nullptr},
        {"theoraFile = \"videoobj:/clip.ogv\"; texTargetName = \"objTaken\";",
         "TheoraTextureObject::onAdd - Could not register texture target 'objTaken", nullptr},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        Con::evaluateText(
            (std::string("$videoObj = new TheoraTextureObject(RefusedVideo) {") + c.fields + "};").c_str());
        EXPECT_EQ(Sim::lookupObject("RefusedVideo"), nullptr) << c.fields;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.fields;
        if (c.absent)
        {
            EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, c.absent)) << c.fields;
        }
    }
    // The refused object left the holder its name.
    EXPECT_EQ(NamedTexTarget::lookup("objTaken"), &holder->getTexTarget());

    holder->deleteObject();
    EXPECT_EQ(NamedTexTarget::lookup("objTaken"), nullptr);
    TheoraTextureObject* next = addObject("objTaken", false);
    ASSERT_NE(next, nullptr);
    next->deleteObject();
}

TEST_F(TheoraTextureObjects, PlaysThroughTheTargetAndEndsWithoutLoop)
{
    TheoraTextureObject* object = addObject("objOnce", false);
    ASSERT_NE(object, nullptr);
    // Adding starts nothing.
    EXPECT_EQ(NamedTexTarget::lookup("objOnce")->getTexture(), nullptr);
    EXPECT_FALSE(object->getTheoraTexture().isOpen());

    object->play();
    EXPECT_TRUE(object->isPlaying());
    GFXTextureObject* first = nullptr;
    // The predicate also stores the texture it was given, so that the one that ended the wait can
    // be compared below.
    ASSERT_TRUE(
        requestUntil("objOnce", [&](GFXTextureObject* texture) { return (first = texture) != nullptr; }));
    EXPECT_EQ(first, object->getTheoraTexture().getTexture().getPointer());
    // The clock has not moved since play(), so the first picture is still the one due.
    EXPECT_EQ(shownNumber(*object), 0u);

    runClockPastTheEnd();
    ASSERT_TRUE(requestUntil("objOnce", [&](GFXTextureObject* texture)
                             { return texture == nullptr && !object->getTheoraTexture().isOpen(); }));
    EXPECT_FALSE(object->isPlaying());
    // Without loop nothing restarts.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(NamedTexTarget::lookup("objOnce")->getTexture(), nullptr);
    EXPECT_FALSE(object->getTheoraTexture().isOpen());
    object->deleteObject();
}

TEST_F(TheoraTextureObjects, LoopRestartsFromTheFirstFrameAfterTheEnd)
{
    TheoraTextureObject* object = addObject("objLoop", true);
    ASSERT_NE(object, nullptr);
    object->play();
    ASSERT_TRUE(requestUntil("objLoop", [&](GFXTextureObject* texture) { return texture != nullptr; }));
    // Leave frame 0 behind, then run past the end.
    VideoObjectTimer::now += 100;
    ASSERT_TRUE(requestUntil("objLoop", [&](GFXTextureObject*) { return shownNumber(*object) != 0u; }));

    runClockPastTheEnd();
    // A texture counts only after a null one. Without this latch the picture still showing from
    // before the end would satisfy the wait at once.
    bool sawTheEnd = false;
    ASSERT_TRUE(requestUntil("objLoop",
                             [&](GFXTextureObject* texture)
                             {
                                 sawTheEnd = sawTheEnd || texture == nullptr;
                                 return sawTheEnd && texture != nullptr;
                             }));
    // The timer stands at 60100 by now, so frame 0 shows that the restart also set the playback
    // clock back to its beginning.
    EXPECT_EQ(shownNumber(*object), 0u);
    EXPECT_TRUE(object->isPlaying());
    object->deleteObject();
}

TEST_F(TheoraTextureObjects, PauseShowsNothingAndPlayResumesWithoutReopening)
{
    TheoraTextureObject* object = addObject("objPause", true, "videoobj:/clip.ogv", "objPauseVideo");
    ASSERT_NE(object, nullptr);
    {
        test::LogCapture log;
        object->play();
        object->play(); // the same file is not opened again
        EXPECT_EQ(log.count("TheoraTexture - Loading file 'videoobj:/clip.ogv'"), 1u);
    }
    ASSERT_TRUE(requestUntil("objPause", [&](GFXTextureObject* texture) { return texture != nullptr; }));
    const TheoraTextureFrame* shown = object->getTheoraTexture().getCurrentFrame();
    // One and a half durations after a frame's start is the middle of the next one: from frame 0
    // that is 0 + 33.3 * 1.5 = 50 ms, and frame 1 lasts from 33.3 to 66.7. The factor 1000 turns
    // seconds into ticks.
    VideoObjectTimer::now = std::uint32_t((shown->mFrameTime + shown->mFrameDuration * 1.5f) * 1000.0f);
    ASSERT_TRUE(requestUntil("objPause", [&](GFXTextureObject*) { return shownNumber(*object) >= 1u; }));
    const std::uint32_t pausedAt = shownNumber(*object);

    Con::evaluateText("objPauseVideo.pause();");
    EXPECT_FALSE(object->isPlaying());
    // A minute passes while paused. Had it counted, the clip would be over on resuming.
    VideoObjectTimer::now += 60000;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(NamedTexTarget::lookup("objPause")->getTexture(), nullptr);
    EXPECT_FALSE(object->isPlaying()); // loop does not restart a paused video
    EXPECT_TRUE(object->getTheoraTexture().isOpen());

    {
        test::LogCapture log;
        Con::evaluateText("objPauseVideo.play();");
        EXPECT_EQ(log.count("TheoraTexture - Loading file 'videoobj:/clip.ogv'"), 0u);
    }
    ASSERT_TRUE(requestUntil("objPause", [&](GFXTextureObject* texture) { return texture != nullptr; }));
    // The same frame as before the pause, so the position was kept along with the open file.
    EXPECT_EQ(shownNumber(*object), pausedAt);

    Con::evaluateText("objPauseVideo.stop();");
    EXPECT_FALSE(object->isPlaying());
    EXPECT_FALSE(object->getTheoraTexture().isOpen());
    object->deleteObject();
}

TEST_F(TheoraTextureObjects, PlayReportsFilesItCannotOpen)
{
    // A file that exists but holds no video has to fail like a missing one.
    mFolder.write("text.ogv", "no video in here");
    Con::evaluateText("new SFXDescription(VideoObjLoaded) { isStreaming = false; };"
                      "new SFXDescription(VideoObjStreamed) { isStreaming = true; isLooping = true; };");
    struct Case
    {
        const char* file;
        const char* description;
        const char* error;
    };
    // The last two rows share one input and check two messages: setFile gives the reason, play the
    // general failure.
    const Case cases[] = {
        {"videoobj:/missing.ogv", "",
         "TheoraTextureObject::play - Could not load video 'videoobj:/missing.ogv'"},
        {"videoobj:/text.ogv", "", "TheoraTextureObject::play - Could not load video 'videoobj:/text.ogv'"},
        {"videoobj:/clip.ogv", "VideoObjLoaded", "TheoraTexture::setFile - Not a streaming SFXDescription"},
        {"videoobj:/clip.ogv", "VideoObjLoaded",
         "TheoraTextureObject::play - Could not load video 'videoobj:/clip.ogv'"},
    };
    for (const Case& c : cases)
    {
        // The names are reused on each pass, which works because the object is deleted at the end
        // of it.
        TheoraTextureObject* object = addObject("objBad", false, c.file, "objBadVideo");
        ASSERT_NE(object, nullptr);
        Con::evaluateText((std::string("objBadVideo.sfxDescription = \"") + c.description + "\";").c_str());
        test::LogCapture log;
        object->play();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.file;
        EXPECT_FALSE(object->isPlaying()) << c.file;
        EXPECT_FALSE(object->getTheoraTexture().isOpen()) << c.file;
        object->deleteObject();
    }

    // A streaming description is accepted and read back by name.
    TheoraTextureObject* object = addObject("objGood", false, "videoobj:/clip.ogv", "objGoodVideo");
    ASSERT_NE(object, nullptr);
    Con::evaluateText("objGoodVideo.sfxDescription = \"VideoObjStreamed\";"
                      "$videoObjDescription = objGoodVideo.sfxDescription;");
    EXPECT_STREQ(Con::getVariableText("$videoObjDescription"), "VideoObjStreamed");
    object->play();
    EXPECT_TRUE(object->getTheoraTexture().isOpen());
    // Deleting the description leaves the field empty, not dangling.
    Con::evaluateText("VideoObjStreamed.delete(); $videoObjDescription = objGoodVideo.sfxDescription;");
    EXPECT_STREQ(Con::getVariableText("$videoObjDescription"), "");
    // Stopped first, so that play() has to open the file again, this time without a description.
    object->stop();
    object->play();
    EXPECT_TRUE(object->getTheoraTexture().isOpen());
    object->deleteObject();
    Con::evaluateText("VideoObjLoaded.delete();");
}

TEST_F(TheoraTextureObjects, ScriptClassAndEngineExports)
{
    using CreateFn = TheoraTextureObject* (*)();
    using TypeFn = const EngineTypeInfo* (*)();
    auto create = test::exportedFunction<CreateFn>("fnTheoraTextureObject_create");
    auto type = test::exportedFunction<TypeFn>("fnTheoraTextureObject_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type(), TheoraTextureObject::staticGetType());

    // Made by script, this object does not run on the test clock, so the test looks at its fields
    // and state and not at frames.
    Con::evaluateText(
        "$videoObjId = new TheoraTextureObject(objScriptVideo) { theoraFile = \"videoobj:/clip.ogv\";"
        " texTargetName = \"objScript\"; loop = true; };"
        "$videoObjFields = objScriptVideo.theoraFile SPC objScriptVideo.texTargetName SPC "
        "objScriptVideo.loop SPC objScriptVideo.getClassName();");
    EXPECT_STREQ(Con::getVariableText("$videoObjFields"),
                 "videoobj:/clip.ogv objScript 1 TheoraTextureObject");
    auto* object = dynamic_cast<TheoraTextureObject*>(Sim::lookupObject("objScriptVideo"));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->mLoop);
    Con::evaluateText("objScriptVideo.play();");
    EXPECT_TRUE(object->isPlaying());
    Con::evaluateText("objScriptVideo.delete();");
    // Deleting by script gives up the target name too, even during playback.
    EXPECT_EQ(NamedTexTarget::lookup("objScript"), nullptr);
}
