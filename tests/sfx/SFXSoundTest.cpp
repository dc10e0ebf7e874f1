// Profiles, the sounds made from them and the modifiers of playing sources,
// on the null device with play timers and voices on the virtual clock and
// sound files the tests write into a mounted folder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "platform/threads/threadPool.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTestClips.h"
#include "sfx/sfxTestSupport.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
using SFXSoundTest = test::SFXSoundFixture;
using test::FileCountingDevice;
using test::silence;

TEST_F(SFXSoundTest, AProfileTakesADefaultDescriptionOrFails)
{
    test::LogCapture log;
    EXPECT_EQ(profile("NoDescription", "filename = \"x\";"), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXTrack(NoDescription)::onAdd: The profile is missing a "
                             "description!"));

    Con::evaluateText("new SFXDescription(FirstDesc); new SFXDescription(SecondDesc);");
    SFXProfile* first = profile("TakesFirst", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDescription()->getName(), StringTable::get().insert("FirstDesc"));

    Con::evaluateText("new SFXDescription(AudioEffects);");
    SFXProfile* effects = profile("TakesEffects", "");
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->getDescription()->getName(), StringTable::get().insert("AudioEffects"));
}

TEST_F(SFXSoundTest, DurationComesFromTheFileUnderAnyExtension)
{
    writeWav("two.wav", 44100, 22050);
    const test::Bytes ogg = test::oggVorbisFile(1, 22050, 11025);
    mFolder.write("music.ogg", std::string(ogg.begin(), ogg.end()));
    ASSERT_TRUE(system().createDevice("Counting", "", false, 8));
    auto* device = static_cast<FileCountingDevice*>(system().getDevice());
    Con::evaluateText("new SFXDescription(Plain);");

    SFXProfile* two = profile("Two", "description = Plain; filename = \"sfxsounds:/two.wav\";");
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->getSoundDuration(), 2.0f);
    ASSERT_NE(two->getBuffer(), nullptr);
    EXPECT_EQ(device->fileBuffers, 1); // the name as written is a file

    // Only the Ogg file exists for the name: the device is not asked by name.
    SFXProfile* music = profile("Music", "description = Plain; filename = \"sfxsounds:/music\";");
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->getSoundDuration(), 0.5f, 0.001f);
    ASSERT_NE(music->getBuffer(), nullptr);
    EXPECT_EQ(device->fileBuffers, 1);

    SFXProfile* missing = profile("Missing", "description = Plain; filename = \"sfxsounds:/nothing\";");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSoundDuration(), 0.0f);
    EXPECT_EQ(missing->getBuffer(), nullptr);
    EXPECT_EQ(Con::evaluateText("return Two.getSoundDuration();").getFloat(), 2.0f);
}

TEST_F(SFXSoundTest, StreamedSoundsHaveABufferEachOthersShareOne)
{
    writeWav("long.wav", 44100 * 4);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(Streamed) { isStreaming = true; streamPacketSize = 1; };"
                      "new SFXDescription(Whole);");
    SFXProfile* streamed =
        profile("StreamedProfile", "description = Streamed; filename = \"sfxsounds:/long\";");
    SFXProfile* whole = profile("WholeProfile", "description = Whole; filename = \"sfxsounds:/long\";");
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(whole, nullptr);

    SFXSound* a = sound(streamed);
    SFXSound* b = sound(streamed);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->getBuffer(), b->getBuffer());
    // A streamed sound's voice goes with its buffer, which is made again.
    a->play(0.0f);
    ASSERT_NE(a->getVoice(), nullptr);
    ASSERT_TRUE(a->releaseVoice());
    EXPECT_EQ(a->getBuffer(), nullptr);
    ASSERT_TRUE(a->allocVoice(system().getDevice()));
    EXPECT_NE(a->getBuffer(), nullptr);
    SFXSound* c = sound(whole);
    SFXSound* d = sound(whole);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c->getBuffer(), d->getBuffer());
    EXPECT_EQ(c->getBuffer(), whole->getCachedBuffer());
    EXPECT_EQ(system().statNumSounds, 4);
    EXPECT_EQ(Con::getVariableInt("$SFX::numSounds"), 4);
    d->deleteObject();
    EXPECT_EQ(system().statNumSounds, 3);
}

TEST_F(SFXSoundTest, AChangedFileReloadsThePlayingSound)
{
    writeWav("hit.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(Preloaded);");
    SFXProfile* hit =
        profile("Hit", "description = Preloaded; filename = \"sfxsounds:/hit.wav\"; preload = true;");
    SFXProfile* bare = profile("Bare", "description = Preloaded; filename = \"sfxsounds:/hit\";");
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(bare, nullptr);
    SFXBuffer* preloaded = hit->getCachedBuffer();
    ASSERT_NE(preloaded, nullptr);

    SFXSound* playing = sound(hit);
    SFXSound* other = sound(bare);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(other, nullptr);
    playing->play(0.0f);
    ASSERT_NE(playing->getVoice(), nullptr);
    SFXBuffer* bareBuffer = other->getBuffer();

    writeWav("hit.wav", 8820);
    ResourceManager::get().notifiedFileChanged(Quenor::Path("sfxsounds:/hit.wav"), false);
    EXPECT_NE(hit->getCachedBuffer(), nullptr);
    EXPECT_NE(hit->getCachedBuffer(), preloaded);
    EXPECT_EQ(playing->getBuffer(), hit->getCachedBuffer());
    EXPECT_EQ(playing->getDurationMs(), 200u);
    EXPECT_TRUE(playing->isPlaying());
    ASSERT_NE(playing->getVoice(), nullptr);
    EXPECT_EQ(playing->getVoice()->getBuffer(), hit->getCachedBuffer());
    // The name without extension is not the changed path.
    EXPECT_EQ(other->getBuffer(), bareBuffer);
    EXPECT_EQ(bare->getCachedBuffer(), bareBuffer);
}

TEST_F(SFXSoundTest, AfterADownloadAClientNeedsTheSoundFile)
{
    writeWav("got.wav", 100);
    Con::evaluateText("new SFXDescription(ClientDesc);");
    const struct
    {
        const char* filename;
        bool downloaded;
        bool passes;
    } cases[] = {{"", false, true},
                 {"", true, false},
                 {"sfxsounds:/got", true, true},
                 {"sfxsounds:/got.ogg", true, true},
                 {"sfxsounds:/lost", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.filename) + (c.downloaded ? " downloaded" : ""));
        SFXProfile client(nullptr, String(c.filename), false);
        NetConnection::setFilesWereDownloaded(c.downloaded);
        String error;
        EXPECT_EQ(client.preload(false, error), c.passes);
        EXPECT_TRUE(client.preload(true, error));
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(SFXSoundTest, TheNetworkFormCarriesNameAndPreload)
{
    Con::evaluateText("new SFXDescription(NetDesc);");
    const std::string longName(300, 'n');
    for (const auto& [filename, preload] : {std::pair{std::string("sounds/step"), true},
                                            std::pair{std::string(), false}, std::pair{longName, true}})
    {
        SCOPED_TRACE(filename.size());
        SFXProfile* sent = profile("Sent", "description = NetDesc;");
        ASSERT_NE(sent, nullptr);
        sent->setFilename(String(filename.c_str()));
        Con::evaluateText(preload ? "Sent.preload = true;" : "Sent.preload = false;");
        std::vector<std::uint8_t> bytes(2048);
        BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        sent->packData(&out);
        BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        SFXProfile received;
        received.unpackData(&in);
        EXPECT_EQ(std::string(received.getFilename().c_str()), filename.substr(0, 255));
        EXPECT_EQ(received.getPreload(), preload);
        sent->deleteObject();
    }
}

TEST_F(SFXSoundTest, FailedSoundsAreReportedAndNotCounted)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(FailDesc);");
    SFXProfile* missing = profile("Absent", "description = FailDesc; filename = \"sfxsounds:/absent\";");
    ASSERT_NE(missing, nullptr);
    test::LogCapture log;
    EXPECT_EQ(system().createSource(missing), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSound::_create() - Could not create device buffer!"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSystem::createSource() - Failed to create sound!\n"
                                                     "  Profile: Absent\n  Filename: sfxsounds:/absent"));
    SFXProfile orphan(nullptr, String("x"), false);
    EXPECT_EQ(system().createSource(&orphan), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSound::_create() - Profile has null description!"));
    EXPECT_EQ(system().statNumSounds, 0);
    EXPECT_EQ(system().statNumSources, 0);
}

TEST_F(SFXSoundTest, VirtualPlaybackStopsAfterTheDurationOrWraps)
{
    writeWav("beep.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(Once); new SFXDescription(Loop) { isLooping = true; };");
    SFXProfile* once = profile("OnceBeep", "description = Once; filename = \"sfxsounds:/beep\";");
    SFXProfile* loop = profile("LoopBeep", "description = Loop; filename = \"sfxsounds:/beep\";");
    SFXSound* a = sound(once);
    SFXSound* b = sound(loop);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both play before either gives its voice up: a play hands voices to
    // every playing sound without one.
    a->play(0.0f);
    b->play(0.0f);
    for (SFXSound* s : {a, b})
    {
        ASSERT_NE(s->getVoice(), nullptr);
        ASSERT_TRUE(s->releaseVoice());
        EXPECT_EQ(s->getVoice(), nullptr);
        EXPECT_TRUE(s->isVirtualized());
    }

    Platform::advanceTime(1000);
    a->update();
    EXPECT_TRUE(a->isPlaying()); // at the duration, not past it
    Platform::advanceTime(1);
    a->update();
    EXPECT_TRUE(a->isStopped());

    Platform::advanceTime(1499);
    b->update();
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->getPositionMs(), 500u);
    EXPECT_FLOAT_EQ(b->getPosition(), 0.5f);
}

TEST_F(SFXSoundTest, AVoiceHandsItsCursorToTheTimerAndBack)
{
    writeWav("cursor.wav", 44100 * 2);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(CursorDesc);");
    SFXSound* s = sound(profile("Cursor", "description = CursorDesc; filename = \"sfxsounds:/cursor\";"));
    ASSERT_NE(s, nullptr);
    s->play(0.0f);
    ASSERT_NE(s->getVoice(), nullptr);
    Platform::advanceTime(777);
    const std::uint32_t sample = s->getVoice()->getPosition();
    ASSERT_TRUE(s->releaseVoice());
    const std::uint32_t timer = static_cast<std::uint32_t>(std::uint64_t(sample) * 1000 / 44100);
    EXPECT_EQ(s->getPositionMs(), timer);

    Platform::advanceTime(100);
    const std::uint32_t moved = s->getPositionMs();
    EXPECT_EQ(moved, timer + 100);
    ASSERT_TRUE(s->allocVoice(system().getDevice()));
    // The null voice keeps whole milliseconds: within one of the sample sent.
    EXPECT_NEAR(double(s->getVoice()->getPosition()), double(std::uint64_t(moved) * 44100 / 1000), 44.1);

    // Deleting the device leaves the sound playing virtually where it was.
    const std::uint32_t last = s->getVoice()->getPosition();
    system().deleteDevice();
    EXPECT_EQ(s->getVoice(), nullptr);
    EXPECT_EQ(s->getBuffer(), nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->getPositionMs(), static_cast<std::uint32_t>(std::uint64_t(last) * 1000 / 44100));
}

TEST_F(SFXSoundTest, ThePositionFromScriptStaysInsideTheSound)
{
    writeWav("pos.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(PosDesc);");
    SFXSound* s = sound(profile("Pos", "description = PosDesc; filename = \"sfxsounds:/pos\";"));
    ASSERT_NE(s, nullptr);
    s->play(0.0f);
    s->setPositionSeconds(0.25f);
    EXPECT_EQ(s->getPositionMs(), 250u);
    for (float ignored : {-0.5f, 1.001f, std::numeric_limits<float>::quiet_NaN()})
    {
        s->setPositionSeconds(ignored);
        EXPECT_EQ(s->getPositionMs(), 250u) << ignored;
    }
    const std::string id = std::to_string(s->getId());
    EXPECT_FLOAT_EQ(Con::evaluateText(("return " + id + ".getDuration();").c_str()).getFloat(), 1.0f);
    EXPECT_TRUE(Con::evaluateText(("return " + id + ".isReady();").c_str()).getBool());

    SFXSound bare;
    EXPECT_EQ(bare.getDurationMs(), 0u);
    EXPECT_FALSE(bare.isReady());
    EXPECT_EQ(bare.getPositionMs(), 0u);
}

TEST_F(SFXSoundTest, VoicePriorityOrdersPlayingLouderAndLaterFirst)
{
    writeWav("prio.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(PrioDesc);");
    SFXProfile* prio = profile("Prio", "description = PrioDesc; filename = \"sfxsounds:/prio\";");
    SFXSound* quiet = sound(prio);
    SFXSound* loud = sound(prio);
    SFXSound* idle = sound(prio);
    SFXSound* idle2 = sound(prio);
    ASSERT_TRUE(quiet && loud && idle && idle2);
    quiet->play(0.0f);
    loud->play(0.0f);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), 0); // the same weight and start
    Platform::advanceTime(10);
    quiet->stop(0.0f);
    quiet->play(0.0f);
    EXPECT_EQ(SFXSound::compareVoicePriority(quiet, loud), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), 1);
    quiet->setVolume(0.25f);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, quiet), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(idle, loud), 1);
    EXPECT_EQ(SFXSound::compareVoicePriority(loud, idle), -1);
    EXPECT_EQ(SFXSound::compareVoicePriority(idle, idle2), 0);
}

TEST_F(SFXSoundTest, PlayOnceSourcesAreListedAndPlaying)
{
    writeWav("once.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(OnceDesc);");
    SFXProfile* once = profile("OnceProfile", "description = OnceDesc; filename = \"sfxsounds:/once\";");
    MatrixF at(true);
    at.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    SFXSource* source = system().playOnce(once, &at);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(system().getPlayOnceSources().size(), 1u);
    EXPECT_EQ(system().getPlayOnceSources()[0], source);
    EXPECT_EQ(system().playOnce(nullptr), nullptr);
    ASSERT_NE(system().getAmbientManager(), nullptr);
    EXPECT_EQ(system().getAmbientManager()->getSystem(), &system());
}

class SFXModifierTest : public SFXSoundTest
{
protected:
    SFXSource* playingSource(const std::string& name)
    {
        SFXSource* source = test::plainSource(name);
        Con::evaluateText(("function " + name +
                           "::onMarkerPassed(%this, %marker) { $markers = $markers @ %marker @ \";\"; }")
                              .c_str());
        Con::setVariable("$markers", "");
        return source;
    }
};

TEST_F(SFXModifierTest, MarkersFireOnceWhenTheirTimeIsPassed)
{
    SFXSource* source = playingSource("Marked");
    ASSERT_NE(source, nullptr);
    source->addMarker("markAtStart", 0.0f);
    source->addMarker("markAtTwoSeconds", 2.0f);

    source->update(); // not playing: nothing
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "");
    source->play(0.0f);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;");
    Platform::advanceTime(1950);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;");
    Platform::advanceTime(60);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");
    Platform::advanceTime(1000);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");

    // A source outside the simulation reaches the time without a call.
    Con::evaluateText("new SFXDescription(LooseDesc);");
    SFXSource loose(nullptr, dynamic_cast<SFXDescription*>(Sim::lookupObject("LooseDesc")));
    SFXMarkerModifier marker(&loose, StringTable::get().insert("markOfALooseSource"), 0.0f);
    EXPECT_FALSE(marker.update());
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");
}

TEST_F(SFXModifierTest, AFadeRampsTheVolumeAndStopsAtItsEnd)
{
    SFXSource* source = playingSource("Faded");
    ASSERT_NE(source, nullptr);
    source->addModifier(new SFXFadeModifier(source, 2.0f, 0.2f, 2.0f, SFXFadeModifier::OnEndStop));
    source->play(0.0f);
    source->update();
    EXPECT_FLOAT_EQ(source->getVolume(), 1.0f);
    Platform::advanceTime(3000);
    source->update();
    EXPECT_NEAR(source->getVolume(), 0.6f, 1e-5f);
    EXPECT_TRUE(source->getCustomFlags() & SFXSource::CustomVolume);
    Platform::advanceTime(1000);
    source->update();
    EXPECT_TRUE(source->isPlaying()); // at the end, not past it
    Platform::advanceTime(10);
    source->update();
    EXPECT_TRUE(source->isStopped());
    EXPECT_FLOAT_EQ(source->getVolume(), 0.2f);

    // A fade cut short leaves the louder of its two volumes.
    SFXSource* cut = playingSource("Cut");
    ASSERT_NE(cut, nullptr);
    cut->play(0.0f);
    {
        SFXFadeModifier fade(cut, 1.0f, 0.0f, 0.0f);
        Platform::advanceTime(500);
        EXPECT_TRUE(fade.update());
        EXPECT_NEAR(cut->getVolume(), 0.5f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(cut->getVolume(), 1.0f);
}
} // namespace

namespace
{
TEST_F(SFXSoundTest, AStarvedVoiceReportsPlaying)
{
    // A device of the tests' own, whose voices keep the status a starved
    // stream gives them.
    test::TestDevice device;
    Con::evaluateText("new SFXDescription(StarveDesc) { isStreaming = true; };");
    auto* description = dynamic_cast<SFXDescription*>(Sim::lookupObject("StarveDesc"));
    ASSERT_NE(description, nullptr);
    auto* s = new SFXSound(nullptr, description);
    ASSERT_TRUE(s->addToSim());
    s->setBuffer(device.createBuffer(SFXStreamRef(new test::SilentStream(SFXFormat(1, 16, 44100), 44100)),
                                     description));
    ASSERT_NE(s->getBuffer(), nullptr);
    ASSERT_TRUE(s->allocVoice(&device));
    s->play(0.0f);
    s->getBuffer()->setStatus(SFXBuffer::Starved);
    ASSERT_EQ(s->getVoice()->getStatusWord(), SFXStatusBlocked);
    s->update();
    EXPECT_TRUE(s->isPlaying());
    // Streamed without a track: the buffer could not be made again.
    EXPECT_FALSE(s->releaseVoice());
    s->deleteObject();
}

TEST_F(SFXSoundTest, AScatteredSoundKeepsItsPlaceAcrossVoices)
{
    writeWav("scatter.wav", 44100);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(ScatterDesc) { is3D = true; scatterDistance = \"2 0 3\"; };");
    SFXSound* s = sound(profile("Scatter", "description = ScatterDesc; filename = \"sfxsounds:/scatter\";"));
    ASSERT_NE(s, nullptr);
    MatrixF at(true);
    at.setPosition(Point3F(10.0f, 20.0f, 30.0f));
    s->setTransform(at);
    s->play(0.0f);
    ASSERT_NE(s->getVoice(), nullptr);
    const Point3F scattered = s->getTransform().getPosition();
    EXPECT_GE(scattered.x, 8.0f);
    EXPECT_LE(scattered.x, 12.0f);
    EXPECT_EQ(scattered.y, 20.0f);
    EXPECT_GE(scattered.z, 27.0f);
    EXPECT_LE(scattered.z, 33.0f);
    ASSERT_TRUE(s->releaseVoice());
    ASSERT_TRUE(s->allocVoice(system().getDevice()));
    EXPECT_EQ(s->getTransform().getPosition(), scattered);
}
} // namespace
