// The sound system's per-frame update and voice assignment, with the play
// clock and the null voices on the virtual clock: the throttled steps, the
// ranking of sounds, voices taken from sounds that lose nothing by it, and
// stopped play-once sources deleted.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "platform/platformTime.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSystem.h"

namespace
{
// Marks from the device, the modifier and the listener land in this one string, so their order in
// it is the order of the steps. It outlives each test, and the fixture clears it on both sides.
std::string gUpdateTrace;

/// A null device of a fixed number of voices that notes its updates.
class TracingDevice : public SFXNullDevice
{
public:
    // The voice limit is passed on as the null device's buffer limit. The capabilities are set
    // after the base constructor, so they replace whatever it chose.
    TracingDevice(SFXProvider* provider, std::int32_t voices, std::uint32_t caps)
        : SFXNullDevice("Tracing Device", provider, false, voices)
    {
        mCaps = caps;
    }
    void update() override
    {
        // The base update still runs, because these tests need the null voices to work as usual.
        SFXNullDevice::update();
        gUpdateTrace += "d";
    }
};

// Devices of this provider get their voice count from the buffer limit given to
// SFXSystem::createDevice, so a test sets the number of voices there.
class TracingProvider : public SFXProvider
{
public:
    TracingProvider() : SFXProvider("Tracing") {}
    void init() override
    {
        auto* info = new SFXDeviceInfo;
        info->name = "Tracing Device";
        mDeviceInfo.push_back(info);
        addToList(this);
    }
    /// The device name is the voice count; "managed" devices manage voices.
    SFXDevice* createDevice(const String& deviceName, bool, std::int32_t maxBuffers) override
    {
        // The name serves only as a switch here and is not looked up in the records. "managed"
        // therefore gives a device although no record has that name.
        const std::uint32_t caps =
            deviceName == String("managed") ? std::uint32_t(SFXDevice::CAPS_VoiceManagement) : 0u;
        return new TracingDevice(this, maxBuffers, caps);
    }
};

/// Notes each poll of the source it is attached to.
class TracingModifier : public SFXModifier
{
public:
    using SFXModifier::SFXModifier;
    bool update() override
    {
        gUpdateTrace += "s";
        // Returning true keeps the modifier in place, which the test of the steps needs, as it
        // expects a second poll in a later frame.
        return true;
    }
};

class SFXSystemUpdateTest : public test::SFXSoundFixture
{
protected:
    TracingProvider mTracing;

    SFXSystemUpdateTest()
    {
        gUpdateTrace.clear();
        mTracing.init();
        // The lengths are chosen against the clock steps of the tests: 200 ms outlasts the short
        // file, and 6,000 ms the long one.
        writeWav("long.wav", 44100 * 5);
        writeWav("short.wav", 4410);
        // Both profiles name this description, so it has to exist before they are made.
        Con::evaluateText("new SFXDescription(UpdDesc);");
        mLong = profile("UpdLong", "description = UpdDesc; filename = \"sfxsounds:/long\";");
        mShort = profile("UpdShort", "description = UpdDesc; filename = \"sfxsounds:/short\";");
    }
    ~SFXSystemUpdateTest() override { gUpdateTrace.clear(); }

    /// A playing sound of the long profile at that volume.
    SFXSound* playing(float volume)
    {
        SFXSound* made = sound(mLong);
        // A failed sound comes back as null, and the tests assert on the pointer before they use
        // it.
        if (!made)
            return nullptr;
        // The volume is set before playing starts, so the sound is never ranked at another
        // loudness.
        made->setVolume(volume);
        made->play(0.0f);
        return made;
    }

    SFXProfile* mLong = nullptr;
    SFXProfile* mShort = nullptr;
};

TEST_F(SFXSystemUpdateTest, StepsRunAtTheirIntervalsAndTheEventAndDeviceEveryFrame)
{
    ASSERT_TRUE(system().createDevice("Tracing", "", false, 8));
    // The listener is a local object, so its delegate must be taken off the signal before the test
    // ends.
    struct Listener
    {
        void onEvent(SFXSystemEventType type)
        {
            if (type == SFXEventUpdate)
                gUpdateTrace += "e";
        }
    } listener;
    system().getEventSignal().subscribe(
        Signal<void(SFXSystemEventType)>::DelegateSig::fromMethod<&Listener::onEvent>(&listener));
    // The parameter cannot reach the C++ trace, so its callback appends to a script variable
    // instead.
    Con::evaluateText("new SFXParameter(UpdTraceParam) { internalName = \"UpdTraceParam\"; };"
                      "function UpdTraceParam::onUpdate(%this) { $UpdTrace = $UpdTrace @ \"p\"; }");
    SFXSound* traced = playing(1.0f);
    ASSERT_NE(traced, nullptr);
    // The source takes the modifier over, and the test does not delete it.
    traced->addModifier(new TracingModifier(traced));

    // The parameter step writes into the script variable; it is folded
    // into the trace after each frame.
    const auto frame = []
    {
        Con::setVariableText("$UpdTrace", "");
        // The trace grows over the whole test. Its length before the update marks where this
        // frame's letters begin.
        std::string before = gUpdateTrace;
        SFXSystem::getSingleton()->update();
        const std::string after = gUpdateTrace.substr(before.size());
        const std::string parameters = Con::getVariableText("$UpdTrace");
        // Place the parameter marks after the source marks, before the device.
        const std::size_t device = after.find('d');
        // The device must have left its "d", since a failed find would make the second substr
        // throw. For the first frame "esd" and "p" become "es" + "p" + "d". The place of the "p"
        // is thus set here and not measured.
        return after.substr(0, device) + parameters + after.substr(device);
    };
    // The first update runs every step, whatever the clock says.
    EXPECT_EQ(frame(), "espd");
    Platform::advanceTime(30);
    // 30 ms is too soon for either throttled step, but the event and the device do not wait.
    EXPECT_EQ(frame(), "ed");
    Platform::advanceTime(34); // 64 since the first
    // The source step has come due by 64 ms, and the parameter step has not.
    EXPECT_EQ(frame(), "esd");
    Platform::advanceTime(32); // 96
    // The source step last ran 32 ms ago and stays out, while the parameter step has come due
    // since the first frame. The four frames hold the source interval above 32 and up to 64 ms,
    // and the parameter interval above 64 and up to 96 ms.
    EXPECT_EQ(frame(), "epd");
    // A delegate built anew from the same method and object is equal to the subscribed one, so
    // none has to be stored.
    system().getEventSignal().removeDelegate(
        Signal<void(SFXSystemEventType)>::DelegateSig::fromMethod<&Listener::onEvent>(&listener));
}

TEST_F(SFXSystemUpdateTest, TheParameterStepRaisesOnUpdateInOrder)
{
    // The trace of the frames above relies on the step order; here the
    // step itself: every parameter of the group, in set order.
    Con::evaluateText("new SFXParameter(UpdOrderA) { internalName = \"UpdOrderA\"; };"
                      "new SFXParameter(UpdOrderB) { internalName = \"UpdOrderB\"; };"
                      "function UpdOrderA::onUpdate(%this) { $UpdOrder = $UpdOrder @ \"a\"; }"
                      "function UpdOrderB::onUpdate(%this) { $UpdOrder = $UpdOrder @ \"b\"; }");
    Con::setVariableText("$UpdOrder", "");
    system().update(); // also without a device
    // Exact text rules out a parameter called twice as well as a wrong order.
    EXPECT_EQ(std::string(Con::getVariableText("$UpdOrder")), "ab");
}

TEST_F(SFXSystemUpdateTest, TheLowestRankedIsCulledUntilAVoiceCanBeTaken)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own change to the second sound.
        void (*loosen)(SFXSound* second);
        bool moves;
    };
    const Case cases[] = {
        {"the second keeps its voice", [](SFXSound*) {}, false},
        {"the second is almost silent", [](SFXSound* second) { second->setVolume(0.05f); }, true},
        {"the second is paused", [](SFXSound* second) { second->pause(0.0f); }, true},
        {"the second is back at its start", [](SFXSound* second) { second->setPositionMs(0); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Three sounds will compete for two voices. A new device for each row keeps voices of the
        // last row out of this one.
        ASSERT_TRUE(system().createDevice("Tracing", "", false, 2));
        SFXSound* first = playing(0.9f);
        SFXSound* second = playing(0.5f);
        ASSERT_TRUE(first && second);
        // The two holders have to move off position 0, because a sound still at its start loses
        // nothing by giving up its voice.
        Platform::advanceTime(100);
        SFXSound* third = playing(0.3f);
        ASSERT_NE(third, nullptr);
        // At 0.3 the third sound ranks below 0.9 and 0.5, so it is the one left without a voice.
        system().updateSources();
        EXPECT_TRUE(first->getVoice() && second->getVoice());
        EXPECT_EQ(third->getVoice(), nullptr);
        EXPECT_EQ(system().statNumCulled, 1);
        EXPECT_EQ(Con::getVariableInt("$SFX::numCulled"), 1);
        EXPECT_EQ(system().statNumVoices, 2);

        // At 0.7 the third now ranks second. Rank alone does not win a voice, though: the second
        // sound, at 0.5, must also be one that can spare its own.
        third->setVolume(0.7f);
        c.loosen(second);
        system().updateSources();
        EXPECT_NE(first->getVoice(), nullptr);
        EXPECT_EQ(third->getVoice() != nullptr, c.moves);
        // The voice passes from the second to the third or stays where it was, so both checks hang
        // on the same flag.
        EXPECT_EQ(second->getVoice() == nullptr, c.moves);
        // A paused second ranks below every playing sound and ends the walk.
        EXPECT_EQ(system().statNumCulled, second->isPlaying() ? 1 : 0);
        first->deleteObject();
        second->deleteObject();
        third->deleteObject();
        // The sounds are deleted before the device, and the next row starts with no sounds and no
        // voices in use.
        system().deleteDevice();
    }
}

TEST_F(SFXSystemUpdateTest, ASilentSoundIsCulledAndTakesNothing)
{
    ASSERT_TRUE(system().createDevice("Tracing", "", false, 2));
    // Both holders are at play position 0: any sound that tried would get a voice.
    SFXSound* first = playing(0.9f);
    // With 0.9 and 0.5 the two voices are both taken, so the silent sound could get one only by
    // taking it from a holder.
    SFXSound* second = playing(0.5f);
    SFXSound* silent = playing(0.0f);
    ASSERT_TRUE(first && second && silent);
    system().updateSources();
    EXPECT_TRUE(first->getVoice() && second->getVoice());
    EXPECT_EQ(silent->getVoice(), nullptr);
    // The silent sound is counted as culled even though it never asked for a voice.
    EXPECT_EQ(system().statNumCulled, 1);
}

TEST_F(SFXSystemUpdateTest, TheRankingPutsPlayingLouderAndLaterFirst)
{
    ASSERT_TRUE(system().createDevice("Tracing", "", false, 8));
    SFXSound* stopped = sound(mLong);
    SFXSound* earlier = playing(0.5f);
    // The two sounds of equal volume need different start times, or nothing would decide between
    // them.
    Platform::advanceTime(20);
    SFXSound* later = playing(0.5f);
    SFXSound* louder = playing(0.8f);
    ASSERT_TRUE(stopped && earlier && later && louder);
    system().assignVoices();
    // The ranking reorders the system's own list, so the order can be read from it. There are more
    // voices than sounds, so no culling is involved.
    const Vector<SFXSound*>& sounds = system().getSounds();
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(sounds[0], louder);
    EXPECT_EQ(sounds[1], later);
    EXPECT_EQ(sounds[2], earlier);
    // The stopped sound was made first and still comes last: playing counts before loudness and
    // age.
    EXPECT_EQ(sounds[3], stopped);
}

TEST_F(SFXSystemUpdateTest, ADeviceThatManagesVoicesIsNotRanked)
{
    ASSERT_TRUE(system().createDevice("Tracing", "managed", false, 8));
    // The quiet sound is made first. A ranking would move it behind the loud one, so its place at
    // index 0 shows that none was done.
    SFXSound* quiet = playing(0.1f);
    SFXSound* loud = playing(0.9f);
    ASSERT_TRUE(quiet && loud);
    EXPECT_NE(quiet->getVoice(), nullptr); // the device's own choice
    // Seven is a mark no count here could give. If it survives the update, the culling step did
    // not run.
    system().statNumCulled = 7;
    system().updateSources();
    EXPECT_EQ(system().statNumCulled, 7);
    EXPECT_EQ(system().getSounds()[0], quiet);
    // Voices and playing sounds are still counted, so only the ranking and culling are skipped.
    EXPECT_EQ(system().statNumVoices, 2);
    EXPECT_EQ(system().statNumPlaying, 2);
}

TEST_F(SFXSystemUpdateTest, ARemovedSoundLeavesItsPlaceToTheLast)
{
    ASSERT_TRUE(system().createDevice("Tracing", "", false, 8));
    SFXSound* a = sound(mShort);
    SFXSound* b = sound(mShort);
    SFXSound* c = sound(mShort);
    ASSERT_TRUE(a && b && c);
    // This is a reference to the live list, so the checks after the deletion see the change.
    const Vector<SFXSound*>& sounds = system().getSounds();
    ASSERT_EQ(sounds.size(), 3u);
    // The last entry fills the gap: a, b, c becomes c, b. Code that walks the list while sounds
    // are deleted cannot rely on the order.
    a->deleteObject();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], c);
    EXPECT_EQ(sounds[1], b);
    EXPECT_EQ(system().statNumSounds, 2);
}

TEST_F(SFXSystemUpdateTest, StoppedPlayOnceSourcesAreDeletedInOneUpdate)
{
    ASSERT_TRUE(system().createDevice("Tracing", "", false, 8));
    // These pointers turn null when their object is deleted, which is how the test can look at
    // sources the system has destroyed.
    SimObjectPtr<SFXSource> lasting = system().playOnce(mLong);
    SimObjectPtr<SFXSource> a = system().playOnce(mShort);
    SimObjectPtr<SFXSource> b = system().playOnce(mShort);
    ASSERT_TRUE(lasting && a && b);
    system().updateSources();
    EXPECT_EQ(system().getPlayOnceSources().size(), 3u);
    EXPECT_EQ(system().statNumPlaying, 3);
    // Both short sounds end within this step, so one update has to delete two entries from the
    // list it is working through.
    Platform::advanceTime(200);
    system().updateSources();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    ASSERT_TRUE(lasting);
    ASSERT_EQ(system().getPlayOnceSources().size(), 1u);
    EXPECT_EQ(system().getPlayOnceSources()[0], static_cast<SFXSource*>(lasting));
    EXPECT_EQ(system().statNumPlaying, 1);

    // Without a device the sources are still updated and deleted.
    system().deleteDevice();
    // The step outlasts the long file. With no device and no voice, the end of the sound has to
    // come from the play clock.
    Platform::advanceTime(6000);
    system().updateSources();
    EXPECT_FALSE(lasting);
}
} // namespace
