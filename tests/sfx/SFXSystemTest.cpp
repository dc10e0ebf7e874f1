// The sound system on the null device: making and keeping devices, a failed
// device leaving none, sources deleted once stopped, short streamed sounds
// loaded whole, settings reaching the device only when they change, and the
// statistics variables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
/// A null device that counts the settings it is given.
class CountingDevice : public SFXNullDevice
{
public:
    using SFXNullDevice::SFXNullDevice;
    // The three setters only count and drop the value, so the tests read values back from the
    // system and calls from here.
    void setDopplerFactor(float) override { ++dopplerCalls; }
    void setRolloffFactor(float) override { ++rolloffCalls; }
    void setDistanceModel(SFXDistanceModel) override { ++modelCalls; }
    // Indices are kept in call order, while the listener data is that of the last call alone. A
    // test can thus tell one call from several.
    void setListener(std::uint32_t index, const SFXListenerProperties& listener) override
    {
        listenerIndices.push_back(index);
        lastListener = listener;
    }
    std::vector<std::uint32_t> listenerIndices;
    SFXListenerProperties lastListener;
    int dopplerCalls = 0;
    int rolloffCalls = 0;
    int modelCalls = 0;
};

/// A provider with one device record; "fails" makes every device fail.
class CountingTestProvider : public SFXProvider
{
public:
    // The name is what a test passes to SFXSystem::createDevice to pick this provider, so each
    // provider in the fixture needs its own.
    CountingTestProvider(const char* name, bool fails) : SFXProvider(name), mFails(fails) {}
    void init() override
    {
        auto* info = new SFXDeviceInfo;
        info->driver = "Test";
        info->name = "Test Device";
        info->maxBuffers = 8;
        mDeviceInfo.push_back(info);
        // Without this registration the system could not find the provider by name. The device
        // record is filled in first, so a listed provider already has its device.
        addToList(this);
    }
    SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) override
    {
        SFXDeviceInfo* info = lookupDevice(deviceName);
        // A null return is how a provider reports failure. The broken provider takes this path
        // even for a device name it has a record of, so its failure is not one of look-up.
        if (mFails || !info)
            return nullptr;
        return new CountingDevice(info->name, this, useHardware, maxBuffers);
    }

private:
    bool mFails;
};

class SFXSystemTest : public ::testing::Test
{
protected:
    // The script world is declared first, so it is built before the providers and destroyed after
    // them.
    test::SFXScriptFixture mScript;
    SFXNullProvider mNull;
    CountingTestProvider mCounting{"Counting", false};
    CountingTestProvider mBroken{"Broken", true};

    SFXSystemTest()
    {
        // The providers are registered by hand, before the system starts, so that createDevice can
        // find all three.
        mNull.init();
        mCounting.init();
        mBroken.init();
        SFXSystem::init();
    }
    // This body runs before the members are destroyed, so a device the system still holds goes
    // while its provider exists.
    ~SFXSystemTest() override { SFXSystem::destroy(); }

    // The reference is good only between SFXSystem::init and destroy. It is fetched anew on each
    // call because one test restarts the system.
    static SFXSystem& system() { return *SFXSystem::getSingleton(); }
};

TEST_F(SFXSystemTest, ANewDeviceIsGivenTheListener)
{
    MatrixF transform(true);
    transform.setPosition(Point3F(3.0f, -2.0f, 1.0f));
    // No device exists yet, so the system itself has to remember the listener until one is made.
    system().setListener(transform, Point3F(0.5f, 0.0f, 0.0f));
    ASSERT_TRUE(system().createDevice("Counting", "", false, 8));
    // The cast is unchecked. It holds because the provider named "Counting" makes no other class
    // of device.
    auto* device = static_cast<CountingDevice*>(system().getDevice());
    // Comparing the whole list checks two things at once: the device was told exactly once, and
    // for listener 0.
    EXPECT_EQ(device->listenerIndices, std::vector<std::uint32_t>{0});
    EXPECT_EQ(device->lastListener.transform.getPosition(), Point3F(3.0f, -2.0f, 1.0f));
    EXPECT_EQ(device->lastListener.velocity, Point3F(0.5f, 0.0f, 0.0f));
}

TEST_F(SFXSystemTest, AStreamWithNothingToPlayGetsNoBuffer)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    SFXDescription whole;
    whole.mIsStreaming = false;
    SFXDescription streamed;
    streamed.mIsStreaming = true;
    // Every row owns a stream made when the table is built, and the loop wraps it in a reference
    // once. A row therefore cannot be run twice. The large streams count samples over both
    // channels: 80,000,000 samples of 32 bits take 4 bytes each, 320,000,000 bytes in all, above
    // the limit of 268,435,456. The same stream passes when streamed, since it is never held
    // whole.
    const struct
    {
        const char* name;
        SFXStream* stream;
        SFXDescription* description;
        const char* refusal;
    } cases[] = {
        {"no samples", new test::SilentStream(SFXFormat(1, 16, 44100), 0), &whole, "no samples"},
        {"no samples streamed", new test::SilentStream(SFXFormat(1, 16, 44100), 0), &streamed, "no samples"},
        {"no rate", new test::SilentStream(SFXFormat(1, 16, 0), 100), &whole, "a format of 16 bits at 0 Hz"},
        {"half a byte", new test::SilentStream(SFXFormat(1, 4, 8000), 100), &whole,
         "a format of 4 bits at 8000 Hz"},
        {"too large to load whole", new test::SilentStream(SFXFormat(2, 32, 44100), 80000000), &whole,
         "320000000 bytes of samples, above the 268435456 a sound loaded whole may have"},
        {"as large, streamed", new test::SilentStream(SFXFormat(2, 32, 44100), 80000000), &streamed, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row keeps the line of an earlier refusal out of the count
        // below.
        test::LogCapture log;
        // The strong reference frees a buffer that was made when the row ends, and it may also
        // hold null.
        StrongRef<SFXBuffer> buffer(system()._createBuffer(SFXStreamRef(c.stream), c.description));
        // A null refusal marks the row that must succeed, and must do so without printing a line.
        if (!c.refusal)
        {
            EXPECT_FALSE(buffer.isNull());
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_TRUE(buffer.isNull());
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         std::string("SFXSystem::_createBuffer - cannot play the sound: ") + c.refusal));
        // One refusal prints one line, so no second check may complain about the same stream.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // A profile's file is named in its one line.
    test::LogCapture log;
    // The third argument takes the place of the words "the sound" in the message. The text is
    // compared whole here, so any change of wording shows.
    StrongRef<SFXBuffer> buffer(system()._createBuffer(
        SFXStreamRef(new test::SilentStream(SFXFormat(1, 16, 44100), 0)), &whole, "sounds/quiet.ogg"));
    EXPECT_TRUE(buffer.isNull());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "SFXSystem::_createBuffer - cannot play 'sounds/quiet.ogg': no samples");
}

TEST_F(SFXSystemTest, SameDeviceIsKeptAndProviderNamesIgnoreCase)
{
    test::LogCapture log;
    ASSERT_TRUE(system().createDevice("NULL", "SFX Null Device", false, 8));
    SFXDevice* first = system().getDevice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getProvider(), &mNull);
    // The line repeats the provider name as the caller wrote it, "NULL", although the look-up
    // ignored its case.
    EXPECT_TRUE(log.contains("SFXSystem::createDevice - created NULL device 'SFX Null Device'"));

    // Another buffer limit does not count; another hardware flag does.
    EXPECT_TRUE(system().createDevice("Null", "sfx null device", false, 64));
    // The same pointer shows that the device was neither remade nor replaced, with the device name
    // compared without case as well.
    EXPECT_EQ(system().getDevice(), first);
    EXPECT_TRUE(system().createDevice("Null", "SFX Null Device", true, 8));
    // The device made for the new flag may land at the address of the old one, so comparing it
    // with the first pointer would prove nothing. Only its presence is checked.
    EXPECT_NE(system().getDevice(), nullptr);

    // An unknown provider ("None" among them) changes nothing and says nothing.
    SFXDevice* kept = system().getDevice();
    for (const char* name : {"NoSuchProvider", "None"})
    {
        // The lines printed when the earlier devices were made must go, or the check for silence
        // would fail on them.
        log.clear();
        EXPECT_FALSE(system().createDevice(name, "", false, 8)) << name;
        EXPECT_EQ(system().getDevice(), kept) << name;
        EXPECT_TRUE(log.lines().empty()) << name;
    }
}

TEST_F(SFXSystemTest, AFailedDeviceLeavesNone)
{
    // A working device comes first, so that the failure below has something to lose.
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    test::LogCapture log;
    EXPECT_FALSE(system().createDevice("Broken", "Test Device", false, 8));
    // The old device is not restored: it is gone although its replacement could not be made.
    // Callers have to expect a null device after a failed switch.
    EXPECT_EQ(system().getDevice(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXSystem::createDevice - failed creating Broken device "
                             "'Test Device'"));

    SFXTrack track;
    EXPECT_EQ(system().createSource(&track), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSystem::createSource() - no device initialized!"));
    // A null track gives null as well, so callers can pass on a failed look-up.
    EXPECT_EQ(system().createSource(nullptr), nullptr);

    SFXDescription description;
    // Ten samples at 1000 Hz are a playable stream, so the refusal can come only from the absent
    // device.
    EXPECT_EQ(system()._createBuffer(SFXStreamRef(new test::SilentStream({1, 16, 1000}, 10)), &description),
              nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSystem::_createBuffer - No sound device initialized!!"));
}

TEST_F(SFXSystemTest, PlayOnceListHoldsEachSourceOnceUntilRemoved)
{
    SFXSource* source = test::plainSource("OnceSource");
    ASSERT_NE(source, nullptr);
    system().deleteWhenStopped(source);
    // The second call must not add a second entry, which would outlive the first removal and point
    // at a deleted source.
    system().deleteWhenStopped(source);
    ASSERT_EQ(system().getPlayOnceSources().size(), 1u);
    // Deleting a source by another way than the system's own update also has to take it off the
    // list.
    source->deleteObject();
    EXPECT_EQ(system().getPlayOnceSources().size(), 0u);
}

TEST_F(SFXSystemTest, StopAndDeleteWaitsOnlyForAFadeOut)
{
    SFXSource* quick = test::plainSource("QuickSource");
    SFXSource* fading = test::plainSource("FadingSource", "fadeOutTime = 1;");
    ASSERT_TRUE(quick && fading);
    // The count is taken after both sources exist, so the drop by one below belongs to the quick
    // source alone.
    const std::int32_t count = system().statNumSources;
    quick->play(0.0f);
    // With no fade-out the source is deleted inside this call. The pointer is dead afterwards,
    // which is why the check looks the object up by name.
    system().stopAndDelete(quick);
    EXPECT_EQ(Sim::lookupObject("QuickSource"), nullptr);
    EXPECT_EQ(system().statNumSources, count - 1);

    fading->play(0.0f);
    system().stopAndDelete(fading);
    EXPECT_EQ(Sim::lookupObject("FadingSource"), fading);
    // During its fade the source still counts as playing. It has moved to the play-once list,
    // whose update deletes it once it has stopped.
    EXPECT_TRUE(fading->isPlaying());
    ASSERT_EQ(system().getPlayOnceSources().size(), 1u);
    EXPECT_EQ(system().getPlayOnceSources()[0], fading);
}

TEST_F(SFXSystemTest, ShortStreamedSoundsAreLoadedWhole)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    SFXDescription description;
    description.mIsStreaming = true;
    description.mStreamPacketSize = 8;
    // At 1000 Hz in one channel a sample lasts one millisecond, so the sample counts below read as
    // milliseconds. 23,999 falls just short of three packets and is loaded whole, while 24,000
    // reaches them and is streamed.
    const SFXFormat format{1, 16, 1000};
    struct Case
    {
        std::uint32_t samples;
        bool streamed;
    };
    // Three packets of 8 s: 24,000 ms.
    for (const Case c : {Case{23999, false}, Case{24000, true}})
    {
        SCOPED_TRACE(c.samples);
        SFXBuffer* buffer =
            system()._createBuffer(SFXStreamRef(new test::SilentStream(format, c.samples)), &description);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->isStreaming(), c.streamed);
        // The choice is made for this one buffer. The description must stay as it was, since other
        // sounds may share it.
        EXPECT_TRUE(description.mIsStreaming);
        // The call hands back a bare pointer, and this reference takes it over and frees the
        // buffer at the end of the round.
        StrongRef<SFXBuffer> release(buffer);
    }
}

TEST_F(SFXSystemTest, SettingsReachTheDeviceOnlyWhenTheyChange)
{
    // This is set before any device exists, so the value has to be kept by the system and passed
    // on at creation.
    system().setDopplerFactor(0.75f);
    ASSERT_TRUE(system().createDevice("Counting", "", false, 8));
    auto* device = dynamic_cast<CountingDevice*>(system().getDevice());
    ASSERT_NE(device, nullptr);
    // A new device is given every setting once.
    EXPECT_EQ(device->dopplerCalls, 1);
    EXPECT_EQ(device->rolloffCalls, 1);
    EXPECT_EQ(device->modelCalls, 1);

    // The first call repeats the value set above. The other two repeat what the system starts
    // with, so none may reach the device.
    system().setDopplerFactor(0.75f);
    system().setRolloffFactor(1.0f);
    system().setDistanceModel(SFXDistanceModelLinear);
    EXPECT_EQ(device->dopplerCalls, 1);
    EXPECT_EQ(device->rolloffCalls, 1);
    EXPECT_EQ(device->modelCalls, 1);

    // Each value now differs from the stored one, so each counter moves by exactly one, from 1 to
    // 2.
    system().setDopplerFactor(2.0f);
    system().setRolloffFactor(0.5f);
    system().setDistanceModel(SFXDistanceModelLogarithmic);
    EXPECT_EQ(device->dopplerCalls, 2);
    EXPECT_EQ(device->rolloffCalls, 2);
    EXPECT_EQ(device->modelCalls, 2);
    EXPECT_FLOAT_EQ(system().getDopplerFactor(), 2.0f);
}

TEST_F(SFXSystemTest, StatisticsAreScriptVariablesWhileTheSystemLives)
{
    const char* names[] = {"numSources", "numSounds",        "numPlaying",          "numCulled",
                           "numVoices",  "sourceUpdateTime", "parameterUpdateTime", "ambientUpdateTime"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        // The comparison is one of text. A variable that does not exist reads as an empty string
        // and would fail it, so this proves that the variable exists and not merely that it is
        // zero.
        EXPECT_EQ(std::string(Con::evaluateFormatted("return $SFX::%s $= \"0\";", name).getText()), "1");
    }
    // Writing the member and reading the variable shows that script sees the field itself, not a
    // copy refreshed by an update.
    system().statNumVoices = 3;
    EXPECT_EQ(Con::getVariableInt("$SFX::numVoices"), 3);
    test::plainSource("CountedSource");
    EXPECT_EQ(Con::getVariableInt("$SFX::numSources"), 1);

    // Ending the system deletes the sources that remain and takes the variables away, so script no
    // longer reads fields of a dead object.
    SFXSystem::destroy();
    EXPECT_EQ(Sim::lookupObject("CountedSource"), nullptr);
    // The names now read as empty text, not "0", which tells removed variables from zeroed ones.
    for (const char* name : names)
        EXPECT_EQ(std::string(Con::evaluateFormatted("return $SFX::%s;", name).getText()), "");
    // The fixture's destructor destroys the system again, so there has to be one for it to end.
    SFXSystem::init();
}
} // namespace
