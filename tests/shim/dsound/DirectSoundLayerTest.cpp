// The DirectSound layer on the mixer's manual clock: the device list and
// library, refused buffers and locks, volume and frequency in the mix,
// notifications, duplicates sharing their samples, and 3D placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platformLibrary.h"
#include "shim/audiomix/audioMixer.h"
#include "shim/dsound/dsound.h"

namespace
{
class DirectSoundLayerTest : public ::testing::Test
{
protected:
    // The manual clock is switched on before the device is created, and the mixer is fetched only
    // afterwards, so that latest() can find the one this device plays through. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    DirectSoundLayerTest()
    {
        AudioMix::Mixer::setManualClock(true);
        EXPECT_EQ(DirectSoundCreate8(nullptr, &mDevice, nullptr), DS_OK);
        mMixer = AudioMix::Mixer::latest();
    }
    ~DirectSoundLayerTest() override
    {
        // Each entry stands for one reference that the fixture owns, so tests must not release
        // what they push here. The objects go before the device that made them.
        for (IUnknown* object : mObjects)
            object->Release();
        mDevice->Release();
        // The clock mode is static and would otherwise carry over into later tests.
        AudioMix::Mixer::setManualClock(false);
    }

    /// A secondary buffer of 16-bit mono samples of one value.
    IDirectSoundBuffer8* buffer(DWORD flags, std::uint32_t frames, std::int16_t value,
                                std::uint32_t rate = 44100)
    {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), flags, frames * 2, 0, &format, GUID_NULL};
        IDirectSoundBuffer* created = nullptr;
        // Null tells the caller that the buffer was refused, which is why the tests assert on the
        // result before using it.
        if (mDevice->CreateSoundBuffer(&description, &created, nullptr) != DS_OK)
            return nullptr;
        mObjects.push_back(created);
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        // A lock of the whole buffer from offset 0 cannot wrap, so filling the first part covers
        // all samples.
        created->Lock(0, frames * 2, &first, &firstBytes, &second, &secondBytes, 0);
        for (DWORD i = 0; i < firstBytes; i += 2)
            std::memcpy(static_cast<std::uint8_t*>(first) + i, &value, 2);
        created->Unlock(first, firstBytes, second, secondBytes);
        return created;
    }

    std::vector<float> render(std::uint32_t frames)
    {
        // Two floats per frame, left then right: out[0] and out[1] are the first frame. With the
        // manual clock, playback moves on only by the frames rendered here.
        std::vector<float> out(std::size_t(frames) * 2);
        mMixer->render(out.data(), frames);
        return out;
    }

    IDirectSound8* mDevice = nullptr;
    AudioMix::Mixer* mMixer = nullptr;
    std::vector<IUnknown*> mObjects;
};

TEST_F(DirectSoundLayerTest, TheLibraryListsOnePrimaryDeviceWithoutHardwareBuffers)
{
    StrongRef<DLibrary> library = Platform::loadLibrary("DSOUND.DLL");
    ASSERT_FALSE(library.isNull());
    auto enumerate = reinterpret_cast<DirectSoundEnumerateWFunction>(library->bind("DirectSoundEnumerateW"));
    ASSERT_NE(enumerate, nullptr);
    EXPECT_NE(library->bind("DirectSoundCreate8"), nullptr);
    EXPECT_EQ(library->bind("DirectSoundCaptureCreate"), nullptr);
    // Starts as a non-null dummy, so a null afterwards proves that the callback ran and was given
    // a null GUID, which is how DirectSound lists the primary device. The callback returns 1 to go
    // on, so a further device with a GUID would overwrite the null.
    const GUID* seen = reinterpret_cast<const GUID*>(1);
    enumerate(
        [](GUID* guid, const WCHAR*, const WCHAR*, void* context) -> BOOL
        {
            *static_cast<const GUID**>(context) = guid;
            return 1;
        },
        &seen);
    EXPECT_EQ(seen, nullptr);
    DSCAPS caps{};
    caps.dwSize = sizeof(DSCAPS);
    ASSERT_EQ(mDevice->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxHw3DAllBuffers, 0u);
    const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    IDirectSound8* refused = nullptr;
    EXPECT_EQ(DirectSoundCreate8(&other, &refused, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(DirectSoundLayerTest, RefusesBadBuffersAndLocksOutsideTheBuffer)
{
    // Frames are 4 bytes here, two channels of 16 bits. 400 bytes are 100 whole frames, so the
    // first refusal is due to stereo with 3D alone.
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 1000, 4000, 4, 16, 0};
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 400, 0, &stereo, GUID_NULL};
    IDirectSoundBuffer* created = nullptr;
    // 3D buffers are mono; sizes hold whole frames.
    EXPECT_EQ(mDevice->CreateSoundBuffer(&description, &created, nullptr), DSERR_INVALIDPARAM);
    // Clearing the 3D flag leaves the size as the only fault: 402 is not a multiple of 4, while
    // 0xFFFFFFF0 is one but far too large.
    description.dwFlags = 0;
    description.dwBufferBytes = 402;
    EXPECT_EQ(mDevice->CreateSoundBuffer(&description, &created, nullptr), DSERR_INVALIDPARAM);
    description.dwBufferBytes = 0xFFFFFFF0u;
    EXPECT_EQ(mDevice->CreateSoundBuffer(&description, &created, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(created, nullptr);

    IDirectSoundBuffer8* ring = buffer(0, 100, 0);
    ASSERT_NE(ring, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // The ring holds 200 bytes. The offset must lie below 200 and the length between 1 and 200,
    // but their sum may pass the end, since a lock wraps. In the last case the sum overflows 32
    // bits to 84, so a check on the sum alone would let it through.
    const struct
    {
        DWORD offset, bytes;
        HRESULT result;
    } cases[] = {{0, 200, DS_OK},
                 {150, 100, DS_OK},
                 {200, 1, DSERR_INVALIDPARAM},
                 {0, 201, DSERR_INVALIDPARAM},
                 {0, 0, DSERR_INVALIDPARAM},
                 {0xFFFFFFF0u, 100, DSERR_INVALIDPARAM}};
    for (const auto& c : cases)
        EXPECT_EQ(ring->Lock(c.offset, c.bytes, &first, &firstBytes, &second, &secondBytes, 0), c.result)
            << c.offset << " " << c.bytes;
    // The last good lock wrapped: 50 bytes at the end, 50 at the start.
    ASSERT_EQ(ring->Lock(150, 100, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 50u);
    EXPECT_EQ(secondBytes, 50u);
    // The first part starts at byte 150 and the second at byte 0, so both point into the same
    // memory.
    EXPECT_EQ(static_cast<std::uint8_t*>(first) - static_cast<std::uint8_t*>(second), 150);
    std::uint8_t elsewhere[4];
    EXPECT_EQ(ring->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
    // The first part has 50 bytes, from 150 to the end at 200, so 51 would run past the buffer.
    EXPECT_EQ(ring->Unlock(first, 51, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(ring->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    // Each value is one step out of range: volume is an attenuation with 0 as its top, 100 is the
    // lowest frequency, and 199 is the last byte position.
    EXPECT_EQ(ring->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(ring->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(ring->SetCurrentPosition(200), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundLayerTest, VolumeFrequencyAndTheEndOfAOneShotBuffer)
{
    IDirectSoundBuffer8* sound = buffer(0, 100, 16384);
    ASSERT_NE(sound, nullptr);
    // Volume is in hundredths of a decibel, so the gain is 10^(-1386 / 2000), about 0.203. The
    // sample value 16384 is 0.5 of full scale, which gives about 0.101 in the mix.
    ASSERT_EQ(sound->SetVolume(-1386), DS_OK);
    ASSERT_EQ(sound->SetFrequency(88200), DS_OK);
    ASSERT_EQ(sound->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    sound->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    std::vector<float> out = render(20);
    EXPECT_NEAR(out[0], 0.5f * std::pow(10.0f, -1386.0f / 2000.0f), 1e-5f);
    EXPECT_NEAR(out[1], out[0], 1e-6f);
    DWORD play = 0;
    sound->GetCurrentPosition(&play, nullptr);
    // Positions are in bytes. At 88200 Hz the 20 rendered frames consume 40 source frames, and 40
    // * 2 bytes = 80.
    EXPECT_EQ(play, 80u);
    // Another 40 frames would take the source to frame 120 of 100, so the one-shot buffer ends and
    // its status clears without a Stop.
    render(40);
    sound->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Looping plays on past the end.
    sound->Play(0, 0, DSBPLAY_LOOPING);
    render(200);
    sound->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    sound->Stop();
    sound->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundLayerTest, NotificationsSignalTheirEventsAndDuplicatesShareSamples)
{
    IDirectSoundBuffer8* ring = buffer(DSBCAPS_CTRLPOSITIONNOTIFY, 100, 8192);
    ASSERT_NE(ring, nullptr);
    void* object = nullptr;
    ASSERT_EQ(ring->QueryInterface(IID_IDirectSoundNotify, &object), DS_OK);
    auto* notify = static_cast<IDirectSoundNotify*>(object);
    static int signals;
    signals = 0;
    const DSNotifyEvent event = [](void* context) { ++*static_cast<int*>(context); };
    // Offsets are in bytes, so 10 and 150 are reached at frames 5 and 75.
    const DSBPOSITIONNOTIFY positions[] = {{10, event, &signals}, {150, event, &signals}};
    EXPECT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
    // Offset 200 is just past the end. The refused call must leave the two earlier positions in
    // force, as the count below relies on them.
    const DSBPOSITIONNOTIFY outside[] = {{200, event, &signals}};
    EXPECT_EQ(notify->SetNotificationPositions(1, outside), DSERR_INVALIDPARAM);
    notify->Release();
    ring->Play(0, 0, DSBPLAY_LOOPING);
    render(250);
    // 250 frames are 500 bytes, or two and a half rounds of 200. Offset 10 is passed at 10, 210
    // and 410, offset 150 at 150 and 350, which makes 5.
    EXPECT_EQ(signals, 5);

    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(mDevice->DuplicateSoundBuffer(ring, &duplicate), DS_OK);
    mObjects.push_back(duplicate);
    // With the original stopped, the only sound in the mix is the duplicate, which shows that it
    // plays on its own. Its 0.25 is 8192 / 32768, samples that were written only through the
    // original.
    ring->Stop();
    duplicate->Play(0, 0, 0);
    EXPECT_NEAR(render(1)[0], 0.25f, 1e-6f);
    IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
    ASSERT_EQ(mDevice->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    mObjects.push_back(primary);
    EXPECT_EQ(mDevice->DuplicateSoundBuffer(primary, &duplicate), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundLayerTest, ThreeDimensionalBuffersFollowTheListenerAfterCommit)
{
    // The listener is obtained from a primary buffer created with 3D control, so this comes before
    // any placement.
    DSBUFFERDESC description{
        sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mDevice->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    mObjects.push_back(primary);
    void* object = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &object), DS_OK);
    auto* listener = static_cast<IDirectSound3DListener*>(object);
    mObjects.push_back(listener);

    // The second flag silences the sound beyond its maximum distance, which the last step depends
    // on. The sound is looped later so that it cannot run out between renders.
    IDirectSoundBuffer8* sound = buffer(DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE, 1000, 16384);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->QueryInterface(IID_IDirectSound3DBuffer, &object), DS_OK);
    auto* sound3D = static_cast<IDirectSound3DBuffer*>(object);
    mObjects.push_back(sound3D);
    // Invalid values are refused at once even when the change itself is deferred.
    EXPECT_EQ(sound3D->SetMinDistance(0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound3D->SetPosition(NAN, 0.0f, 0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    // Four times the minimum distance, on the right.
    sound3D->SetMinDistance(1.0f, DS3D_DEFERRED);
    sound3D->SetMaxDistance(10.0f, DS3D_DEFERRED);
    sound3D->SetPosition(4.0f, 0.0f, 0.0f, DS3D_DEFERRED);
    sound->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<float> out = render(1);
    // Deferred: still where it was created, on the listener.
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    listener->CommitDeferredSettings();
    out = render(1);
    // Gain is minimum distance over distance, 1 / 4, so 0.5 becomes 0.125. Straight to the right,
    // all of it goes to the right channel.
    EXPECT_NEAR(out[1], 0.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    // Turning the listener round puts the sound on the left.
    listener->SetOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, DS3D_IMMEDIATE);
    // Facing -z with y still up, the listener's right is now -x, so a sound at +x is on the left.
    out = render(1);
    EXPECT_GT(out[0], out[1]);
    // 20 is past the maximum distance of 10. An immediate change needs no commit.
    sound3D->SetPosition(20.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    out = render(1);
    EXPECT_FLOAT_EQ(out[0] + out[1], 0.0f);
}
} // namespace
