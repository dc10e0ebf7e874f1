// Profiles on the null device: the default description, the length of a
// file under any extension, shared and streamed buffers, reload when the
// file changes, what a client needs after a download and the network form,
// with sound files the tests write into a mounted folder.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"

namespace
{
using SFXProfileTest = test::SFXSoundFixture;
using test::FileCountingDevice;

TEST_F(SFXProfileTest, AProfileTakesADefaultDescriptionOrFails)
{
    test::LogCapture log;
    // No description exists yet at this point, so there is nothing to fall back on and
    // registration fails. The descriptions are made only after this check for that reason.
    EXPECT_EQ(profile("NoDescription", "filename = \"x\";"), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXTrack(NoDescription)::onAdd: The profile is missing a "
                             "description!"));

    Con::evaluateText("new SFXDescription(FirstDesc); new SFXDescription(SecondDesc);");
    SFXProfile* first = profile("TakesFirst", "");
    ASSERT_NE(first, nullptr);
    // Names are interned, so comparing the pointers is comparing the names.
    EXPECT_EQ(first->getDescription()->getName(), StringTable::get().insert("FirstDesc"));

    // Made last, yet it is preferred over FirstDesc: a description of this name wins over the
    // order of creation.
    Con::evaluateText("new SFXDescription(AudioEffects);");
    SFXProfile* effects = profile("TakesEffects", "");
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->getDescription()->getName(), StringTable::get().insert("AudioEffects"));
}

TEST_F(SFXProfileTest, DurationComesFromTheFileUnderAnyExtension)
{
    // 44100 frames at 22050 per second last 2 seconds. The Ogg file's 11025 frames at the same
    // rate last half a second.
    writeWav("two.wav", 44100, 22050);
    const test::Bytes ogg = test::oggVorbisFile(1, 22050, 11025);
    mFolder.write("music.ogg", std::string(ogg.begin(), ogg.end()));
    ASSERT_TRUE(system().createDevice("Counting", "", false, 8));
    // The cast holds because the device was created just above under the name "Counting". Its
    // fileBuffers counter tells whether a buffer was requested from the device by file name.
    auto* device = static_cast<FileCountingDevice*>(system().getDevice());
    Con::evaluateText("new SFXDescription(Plain);");

    SFXProfile* two = profile("Two", "description = Plain; filename = \"sfxsounds:/two.wav\";");
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->getSoundDuration(), 2.0f);
    ASSERT_NE(two->bufferForSource(), nullptr);
    EXPECT_EQ(device->fileBuffers, 1); // the name as written is a file

    // Only the Ogg file exists for the name: the device is not asked by name.
    SFXProfile* music = profile("Music", "description = Plain; filename = \"sfxsounds:/music\";");
    ASSERT_NE(music, nullptr);
    // Allows a millisecond of difference, where the WAV length above is compared as a float
    // without a margin.
    EXPECT_NEAR(music->getSoundDuration(), 0.5f, 0.001f);
    ASSERT_NE(music->bufferForSource(), nullptr);
    // Still 1 from the first profile, so the buffer for the Ogg file was made without asking the
    // device for a file.
    EXPECT_EQ(device->fileBuffers, 1);

    SFXProfile* missing = profile("Missing", "description = Plain; filename = \"sfxsounds:/nothing\";");
    ASSERT_NE(missing, nullptr);
    // A missing file does not stop the profile from registering. It shows up as a length of zero
    // and a null buffer, which callers have to check for.
    EXPECT_EQ(missing->getSoundDuration(), 0.0f);
    EXPECT_EQ(missing->bufferForSource(), nullptr);
    EXPECT_EQ(Con::evaluateText("return Two.getSoundDuration();").getFloat(), 2.0f);
}

TEST_F(SFXProfileTest, StreamedSoundsHaveABufferEachOthersShareOne)
{
    writeWav("long.wav", 44100 * 4);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    // Both profiles name the same file, so the streaming setting of the description is the
    // difference that decides how buffers are shared.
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
    // Releasing the voice also drops the buffer, so a pointer taken from getBuffer() earlier must
    // not be kept across this call.
    ASSERT_TRUE(a->releaseVoice());
    EXPECT_EQ(a->getBuffer(), nullptr);
    ASSERT_TRUE(a->allocVoice(system().getDevice()));
    EXPECT_NE(a->getBuffer(), nullptr);
    SFXSound* c = sound(whole);
    SFXSound* d = sound(whole);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c->getBuffer(), d->getBuffer());
    // The shared buffer is the one the profile caches, not a separate copy held by the sounds.
    EXPECT_EQ(c->getBuffer(), whole->getCachedBuffer());
    EXPECT_EQ(system().statNumSounds, 4);
    // The script variable shows the same count as the system's own member: a and b streamed, c and
    // d shared.
    EXPECT_EQ(Con::getVariableInt("$SFX::numSounds"), 4);
    d->deleteObject();
    EXPECT_EQ(system().statNumSounds, 3);
}

TEST_F(SFXProfileTest, AChangedFileReloadsThePlayingSound)
{
    writeWav("hit.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(Preloaded);");
    // With preload set, the buffer is already there after registration, before any sound asks for
    // it.
    SFXProfile* hit =
        profile("Hit", "description = Preloaded; filename = \"sfxsounds:/hit.wav\"; preload = true;");
    // Resolves to the same file, but under a name without extension, which matters when the change
    // is announced by path.
    SFXProfile* bare = profile("Bare", "description = Preloaded; filename = \"sfxsounds:/hit\";");
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(bare, nullptr);
    SFXBuffer* preloaded = hit->getCachedBuffer();
    ASSERT_NE(preloaded, nullptr);

    SFXSound* playing = sound(hit);
    SFXSound* other = sound(bare);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(other, nullptr);
    // The sound must be playing and hold a voice before the file changes, since the point is to
    // replace the buffer under a live voice.
    playing->play(0.0f);
    ASSERT_NE(playing->getVoice(), nullptr);
    SFXBuffer* bareBuffer = other->getBuffer();

    // 4410 frames last 100 ms and 8820 last 200 ms, so the duration checked below shows which
    // version of the file is in use.
    writeWav("hit.wav", 8820);
    // The change is announced directly, so the test does not depend on when a file watcher would
    // notice it.
    ResourceManager::get().notifiedFileChanged(Quenor::Path("sfxsounds:/hit.wav"), false);
    EXPECT_NE(hit->getCachedBuffer(), nullptr);
    // The old pointer is used only for comparing addresses. It must not be followed after the
    // reload.
    EXPECT_NE(hit->getCachedBuffer(), preloaded);
    EXPECT_EQ(playing->getBuffer(), hit->getCachedBuffer());
    EXPECT_EQ(playing->getDurationMs(), 200u);
    EXPECT_TRUE(playing->isPlaying());
    ASSERT_NE(playing->getVoice(), nullptr);
    // The voice has to move along with the sound. Checking the sound's buffer alone would miss a
    // voice still bound to the old one.
    EXPECT_EQ(playing->getVoice()->getBuffer(), hit->getCachedBuffer());
    // The name without extension is not the changed path.
    EXPECT_EQ(other->getBuffer(), bareBuffer);
    EXPECT_EQ(bare->getCachedBuffer(), bareBuffer);
}

TEST_F(SFXProfileTest, AfterADownloadAClientNeedsTheSoundFile)
{
    writeWav("got.wav", 100);
    Con::evaluateText("new SFXDescription(ClientDesc);");
    const struct
    {
        const char* filename;
        bool downloaded;
        // Result of the client-side preload. An empty name passes as long as nothing was
        // downloaded and fails afterwards. "got.ogg" passes although only got.wav exists, because
        // another extension of the same name is accepted.
        bool passes;
    } cases[] = {{"", false, true},
                 {"", true, false},
                 {"sfxsounds:/got", true, true},
                 {"sfxsounds:/got.ogg", true, true},
                 {"sfxsounds:/lost", true, false},
                 // A name from the server never reaches outside the mounted roots.
                 {"../../../../../../etc/hostname", true, false},
                 {"/etc/hostname", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.filename) + (c.downloaded ? " downloaded" : ""));
        SFXProfile client(nullptr, String(c.filename), false);
        // A static flag shared by all connections, so it is set again for each case and does not
        // carry over from the one before.
        NetConnection::setFilesWereDownloaded(c.downloaded);
        String error;
        EXPECT_EQ(client.preload(false, error), c.passes);
        // With true, the server's side, the file is not required, so even the names that fail on
        // the client pass.
        EXPECT_TRUE(client.preload(true, error));
        // Holds for the failing cases too: a missing file is reported through the return value,
        // and the error text stays empty.
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(SFXProfileTest, TheNetworkFormCarriesNameAndPreload)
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
        // At most 255 characters travel, so the 300-character name arrives cut to 255 while the
        // shorter ones arrive whole.
        EXPECT_EQ(std::string(received.getFilename().c_str()), filename.substr(0, 255));
        EXPECT_EQ(received.getPreload(), preload);
        // Every round creates a profile named Sent, so the previous one has to go first.
        sent->deleteObject();
    }
}

} // namespace
