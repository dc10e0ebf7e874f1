// DirectSound over the software mixer, and the "dsound.dll" library that
// exports its entry points.
#include "shim/dsound/dsound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/platformLibrary.h"
#include "shim/audiomix/audioMixer.h"
#include "shim/com/libraryExports.h"

const GUID IID_IDirectSoundBuffer8 = {
    0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
const GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundNotify = {
    0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
const GUID DS3DALG_HRTF_FULL = {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace
{
/// The largest secondary buffer accepted.
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;

class DSSecondary;

/// What the device, its listener and its buffers share.
struct DSShared
{
    // The device, the listeners and the buffers each hold the shared state, so the mixer lives
    // until the last of them is gone, whatever the order of release.
    std::shared_ptr<AudioMix::Mixer> mixer = std::make_shared<AudioMix::Mixer>();
    // Guards the listener values and buffers3D. It is not held together with a buffer's mLock
    // anywhere, so the two need no fixed order; keep it that way when adding code.
    std::mutex lock;
    AudioMix::Vector3 position;
    AudioMix::Vector3 front{0.0f, 0.0f, 1.0f};
    AudioMix::Vector3 top{0.0f, 1.0f, 0.0f};
    AudioMix::Vector3 velocity;
    float doppler = 1.0f;
    float rolloff = 1.0f;
    // Plain pointers without a reference: a 3D buffer enters itself when built and removes itself
    // when destroyed.
    std::set<DSSecondary*> buffers3D;

    void commit();
};

// Turns hundredths of a decibel into a linear factor: 0 gives 1.0 and -600 gives 10^-0.3, about
// 0.5. The lowest volume is made true silence instead of a very small factor.
float gainOf(LONG hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= DSBVOLUME_MIN)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

// The defaults let a caller test one, two or three numbers with the same function.
bool finite(float a, float b = 0.0f, float c = 0.0f)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// A secondary buffer: one mixer voice playing sample memory that duplicates may share. mLock
// guards the play state, the cursor, the notifications and both sets of 3D settings. Volume and
// frequency are atomic instead, because apply reads them without that lock. Setters store their
// value first and then call apply, which works out gain, panning and rate afresh.
class DSSecondary final : public IDirectSoundBuffer8
{
public:
    DSSecondary(std::shared_ptr<DSShared> shared, std::shared_ptr<std::vector<std::uint8_t>> data,
                const AudioMix::Format& format, DWORD flags)
        : mShared(std::move(shared)), mData(std::move(data)), mFormat(format), mFlags(flags)
    {
        // The callback holds a bare this pointer. A voice of zero afterwards means that none could
        // be created, which duplicate checks for.
        mVoice = mShared->mixer->createVoice(mFormat, [this](AudioMix::Event event, void* context)
                                             { onEvent(event, context); });
        if (is3D())
        {
            std::lock_guard<std::mutex> lock(mShared->lock);
            mShared->buffers3D.insert(this);
        }
        apply();
    }
    ~DSSecondary() override
    {
        // The voice goes first, because its callback uses members of this object.
        mShared->mixer->destroyVoice(mVoice);
        std::lock_guard<std::mutex> lock(mShared->lock);
        mShared->buffers3D.erase(this);
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override;

    HRESULT GetStatus(DWORD* status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mLock);
        *status = mPlaying ? (DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Play and write position are the same here. The mixer counts in frames and the caller in
        // bytes, so frame 100 with 4-byte frames is reported as 400.
        const DWORD position = cursorFrame() * mFormat.frameBytes();
        if (play)
            *play = position;
        if (write)
            *write = position;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (position >= bytes() && position != 0)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mLock);
        // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2.
        mCursor = position / mFormat.frameBytes();
        // Without a queued segment the mixer has no position to move; mCursor then keeps it until
        // the next Play.
        if (mShared->mixer->getState(mVoice).queued)
            mShared->mixer->setCursor(mVoice, mCursor);
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    // Hands out pointers straight into mData, the same memory that Play gives to the mixer, so
    // there is no staging copy. A range that runs past the end continues at the start and comes
    // back as two pieces.
    HRESULT Lock(DWORD offset, DWORD length, void** first, DWORD* firstBytes, void** second,
                 DWORD* secondBytes, DWORD) override
    {
        const DWORD size = bytes();
        if (!first || !firstBytes || offset >= size || length == 0 || length > size)
            return DSERR_INVALIDPARAM;
        // In a buffer of 1000 bytes, offset 900 and length 300 give a first piece of 100 bytes and
        // a second piece of 200 at the start.
        const DWORD head = std::min(length, size - offset);
        *first = mData->data() + offset;
        *firstBytes = head;
        const bool wraps = head < length;
        if (wraps && (!second || !secondBytes))
            return DSERR_INVALIDPARAM;
        if (second)
            *second = wraps ? mData->data() : nullptr;
        if (secondBytes)
            *secondBytes = wraps ? length - head : 0;
        return DS_OK;
    }
    // As Lock gave out the real memory, there is nothing to copy back; only the pointers and
    // lengths are checked against the buffer.
    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override
    {
        return inside(first, firstBytes) && (!second || inside(second, secondBytes)) ? DS_OK
                                                                                     : DSERR_INVALIDPARAM;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        const bool looping = (flags & DSBPLAY_LOOPING) != 0;
        AudioMix::Mixer& mixer = *mShared->mixer;
        // A segment is queued only when none is there or the looping mode changes. Otherwise the
        // queued one carries on, so Play after Stop resumes and Play on a playing buffer does not
        // restart it.
        if (!mixer.getState(mVoice).queued || looping != mLooping)
        {
            // Read before the flush, because the mixer's position counts only while a segment is
            // queued. Once the new segment is in, setCursor brings the position back, so a change
            // of looping mode does not jump to the start.
            mCursor = cursorFrame();
            mixer.flush(mVoice);
            AudioMix::Segment segment;
            segment.data = mData->data();
            // The segment spans the whole buffer, whatever the cursor; the start position is set
            // separately.
            segment.frames = static_cast<std::uint32_t>(mData->size() / mFormat.frameBytes());
            segment.loopCount = looping ? AudioMix::Segment::LoopForever : 0;
            mixer.submit(mVoice, segment);
            mixer.setCursor(mVoice, mCursor);
        }
        mLooping = looping;
        mPlaying = true;
        mixer.setRunning(mVoice, true);
        return DS_OK;
    }
    HRESULT Stop() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Only pauses the voice. The segment stays queued, so the position survives until the next
        // Play.
        mShared->mixer->setRunning(mVoice, false);
        mPlaying = false;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        mVolume = gainOf(volume);
        apply();
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        if (frequency != 0 && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        // Zero asks for the rate the buffer was created with.
        mFrequency = frequency ? frequency : mFormat.samplesPerSecond;
        apply();
        return DS_OK;
    }

    // The copy shares the sample memory but has a voice and a cursor of its own, so both can play
    // at once and data written through one is heard in the other.
    HRESULT duplicate(IDirectSoundBuffer** out)
    {
        auto* copy = new DSSecondary(mShared, mData, mFormat, mFlags);
        if (!copy->mVoice)
        {
            copy->Release();
            return DSERR_INVALIDCALL;
        }
        *out = copy;
        return DS_OK;
    }

    // Replaces the whole list; a count of zero clears it. All entries are checked before the old
    // list is touched, so a refused call changes nothing. It is refused while the buffer plays.
    HRESULT setNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions)
    {
        if (count && !positions)
            return DSERR_INVALIDPARAM;
        std::vector<std::uint32_t> offsets;
        std::lock_guard<std::mutex> lock(mLock);
        if (mPlaying)
            return DSERR_INVALIDCALL;
        for (DWORD i = 0; i < count; ++i)
            if (positions[i].dwOffset >= bytes() || !positions[i].hEventNotify)
                return DSERR_INVALIDPARAM;
        mNotifications.assign(positions, positions + count);
        // The offsets keep the order of mNotifications, because onEvent uses the event's context
        // as an index into that list.
        for (const DSBPOSITIONNOTIFY& position : mNotifications)
            offsets.push_back(position.dwOffset);
        mShared->mixer->setNotifications(mVoice, offsets);
        return DS_OK;
    }

    // 3D settings; applied by the listener's commit or at once.
    struct Settings3D
    {
        // Angles are in degrees and the outside gain is already linear, converted from decibels by
        // SetConeOutsideVolume.
        AudioMix::Vector3 position;
        AudioMix::Vector3 velocity;
        AudioMix::Vector3 coneAxis{0.0f, 0.0f, 1.0f};
        DWORD insideAngle = 360;
        DWORD outsideAngle = 360;
        float outsideGain = 1.0f;
        float minDistance = 1.0f;
        float maxDistance = 1e9f;
    };
    // Runs the change on the deferred settings under the lock. An immediate call then commits all
    // of them, so changes deferred earlier on this buffer take effect along with it; any other
    // call waits for a later commit.
    template <class F>
    HRESULT change3D(DWORD apply, F&& change)
    {
        {
            std::lock_guard<std::mutex> lock(mLock);
            change(mDeferred);
        }
        if (apply == DS3D_IMMEDIATE)
            commit();
        return DS_OK;
    }
    /// Takes the deferred 3D settings into the mix.
    void commit()
    {
        {
            std::lock_guard<std::mutex> lock(mLock);
            m3D = mDeferred;
        }
        // Called after the lock is released, because apply takes mLock itself and a std::mutex
        // cannot be locked twice by one thread.
        apply();
    }

    bool is3D() const { return (mFlags & DSBCAPS_CTRL3D) != 0; }
    bool hasNotify() const { return (mFlags & DSBCAPS_CTRLPOSITIONNOTIFY) != 0; }

private:
    DWORD bytes() const { return static_cast<DWORD>(mData->size()); }
    // The room left is found by subtraction, so a huge length cannot overflow a pointer. A pointer
    // just past the end passes only with length zero.
    bool inside(const void* pointer, DWORD length) const
    {
        const auto* p = static_cast<const std::uint8_t*>(pointer);
        return p >= mData->data() && p <= mData->data() + mData->size() &&
               length <= static_cast<std::size_t>(mData->data() + mData->size() - p);
    }
    /// Callers hold mLock.
    std::uint32_t cursorFrame() const
    {
        // The mixer's cursor counts while a segment is queued; otherwise mCursor holds the
        // position to start from.
        const AudioMix::Mixer::VoiceState state = mShared->mixer->getState(mVoice);
        return state.queued ? state.cursor : mCursor;
    }

    void onEvent(AudioMix::Event event, void* context)
    {
        if (event == AudioMix::Event::SegmentEnd)
        {
            std::lock_guard<std::mutex> lock(mLock);
            // A replay queued meanwhile plays on.
            if (mShared->mixer->getState(mVoice).queued)
                return;
            // The segment ran out and nothing follows it, so the buffer reads as stopped and the
            // next Play starts at the beginning.
            mPlaying = false;
            mCursor = 0;
            return;
        }
        if (event != AudioMix::Event::Notification)
            return;
        DSBPOSITIONNOTIFY notify{};
        {
            std::lock_guard<std::mutex> lock(mLock);
            const auto index = reinterpret_cast<std::size_t>(context);
            // Guards against an event whose index no longer fits the current list.
            if (index >= mNotifications.size())
                return;
            notify = mNotifications[index];
        }
        // Called on a copy and outside the lock, so the handler may call back into this buffer
        // without a deadlock.
        notify.hEventNotify(notify.context);
    }

    /// Gain, matrix and rate from the volume, the frequency and the 3D state.
    void apply()
    {
        float gain = mVolume;
        float left = 1.0f, right = 1.0f;
        float doppler = 1.0f;
        if (is3D())
        {
            Settings3D settings;
            {
                // Copies the settings and lets go of mLock before the shared lock is taken, so the
                // two are never held at once.
                std::lock_guard<std::mutex> lock(mLock);
                settings = m3D;
            }
            std::lock_guard<std::mutex> lock(mShared->lock);
            float d = AudioMix::distance(settings.position, mShared->position);
            // Keeps the division below away from zero.
            const float minDistance = std::max(settings.minDistance, 1e-6f);
            // Beyond the maximum distance the sound stops getting quieter, unless the buffer asked
            // to be muted there.
            if (d > settings.maxDistance)
            {
                if (mFlags & DSBCAPS_MUTE3DATMAXDISTANCE)
                    gain = 0.0f;
                d = settings.maxDistance;
            }
            // Inside the minimum distance the gain stays full. With minimum 1, distance 5 and
            // rolloff 1 it is 1 / (1 + 4) = 0.2; a rolloff of 0 leaves it at 1.
            if (d > minDistance)
                gain *= minDistance / (minDistance + mShared->rolloff * (d - minDistance));
            constexpr float kRadians = 3.14159265f / 180.0f;
            gain *= AudioMix::coneGain(settings.position, settings.coneAxis, mShared->position,
                                       settings.insideAngle * kRadians, settings.outsideAngle * kRadians,
                                       settings.outsideGain);
            // Fills left and right from the direction of the sound relative to the listener's
            // front and top vectors.
            AudioMix::panGains(
                AudioMix::stereoPan(mShared->position, mShared->front, mShared->top, settings.position), left,
                right);
            doppler = AudioMix::dopplerFactor(mShared->position, mShared->velocity, settings.position,
                                              settings.velocity, 343.3f, mShared->doppler);
        }
        AudioMix::Mixer& mixer = *mShared->mixer;
        mixer.setGain(mVoice, gain);
        // Only mono sound is spread over two outputs. This covers each 3D buffer, as
        // CreateSoundBuffer admits them with one channel only; a mono buffer without 3D gets 1 and
        // 1.
        if (mFormat.channels == 1)
        {
            const float matrix[2] = {left, right};
            mixer.setMatrix(mVoice, matrix);
        }
        // Playback speed relative to the stored format: 22050 on a 44100 buffer gives 0.5, then
        // the Doppler factor scales it.
        mixer.setRate(mVoice, float(mFrequency) / float(mFormat.samplesPerSecond) * doppler);
    }

    std::shared_ptr<DSShared> mShared;
    std::shared_ptr<std::vector<std::uint8_t>> mData;
    AudioMix::Format mFormat;
    DWORD mFlags;
    AudioMix::VoiceId mVoice = 0;
    std::mutex mLock;
    bool mPlaying = false;
    bool mLooping = false;
    std::uint32_t mCursor = 0;
    std::atomic<float> mVolume{1.0f};
    // Its initial value reads mFormat, so it must stay declared after that member; members are
    // initialised in the order of declaration.
    std::atomic<DWORD> mFrequency{mFormat.samplesPerSecond};
    std::vector<DSBPOSITIONNOTIFY> mNotifications;
    // The setters write here, while apply mixes from m3D; commit copies one to the other, so
    // half-made changes stay unheard.
    Settings3D mDeferred;
    Settings3D m3D;

    friend struct DSShared;
};

// Works on a snapshot, because committing a buffer takes the shared lock again through apply. The
// added references keep the buffers alive once the lock is released, and the Release stands
// outside it because a last release runs the destructor, which takes the lock too.
void DSShared::commit()
{
    std::vector<DSSecondary*> buffers;
    {
        std::lock_guard<std::mutex> guard(lock);
        buffers.assign(buffers3D.begin(), buffers3D.end());
        for (DSSecondary* buffer : buffers)
            buffer->AddRef();
    }
    for (DSSecondary* buffer : buffers)
    {
        buffer->commit();
        buffer->Release();
    }
}

/// A second face of a buffer; keeps the buffer alive.
template <class Face>
class DSFace : public Face
{
public:
    // Takes a reference of its own on the buffer, given back in the destructor, so the buffer
    // lives at least as long as this face.
    explicit DSFace(DSSecondary* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
    ~DSFace() override { mBuffer->Release(); }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        // Forwarded to the buffer, so the other interfaces can be reached from any face.
        return mBuffer->QueryInterface(iid, object);
    }

protected:
    DSSecondary* mBuffer;
};

// The 3D interface of a secondary buffer. It keeps no settings itself: each setter checks its
// arguments and passes a small change to change3D, which runs it at once under the buffer's lock.
class DS3DBuffer final : public DSFace<IDirectSound3DBuffer>
{
public:
    using DSFace::DSFace;
    using Settings = DSSecondary::Settings3D;

    HRESULT SetPosition(float x, float y, float z, DWORD apply) override
    {
        // A NaN or infinity let in here would spread through distance and panning into the gain
        // and the rate.
        if (!finite(x, y, z))
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.position = {x, y, z}; });
    }
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override
    {
        if (!finite(x, y, z))
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.velocity = {x, y, z}; });
    }
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override
    {
        if (!finite(x, y, z))
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.coneAxis = {x, y, z}; });
    }
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override
    {
        // Whole angles in degrees; the inner cone may not be wider than the outer one, and equal
        // angles are allowed.
        if (inside > 360 || outside > 360 || inside > outside)
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply,
                                 [&](Settings& s)
                                 {
                                     s.insideAngle = inside;
                                     s.outsideAngle = outside;
                                 });
    }
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.outsideGain = gainOf(volume); });
    }
    HRESULT SetMinDistance(float distance, DWORD apply) override
    {
        // Must be above zero, as the falloff formula in apply divides by a sum that starts with
        // this distance.
        if (!finite(distance) || distance <= 0.0f)
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.minDistance = distance; });
    }
    HRESULT SetMaxDistance(float distance, DWORD apply) override
    {
        if (!finite(distance) || distance <= 0.0f)
            return DSERR_INVALIDPARAM;
        return mBuffer->change3D(apply, [&](Settings& s) { s.maxDistance = distance; });
    }
};

class DSNotify final : public DSFace<IDirectSoundNotify>
{
public:
    using DSFace::DSFace;
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override
    {
        return mBuffer->setNotifications(count, positions);
    }
};

// Gives the buffer itself or a newly made face. The 3D and notification interfaces exist only if
// the buffer was created with the matching flag. The buffer adds a reference here for its own
// pointer, while a face takes its reference on the buffer when it is built.
HRESULT DSSecondary::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (iid == IID_IDirectSoundBuffer8)
    {
        AddRef();
        *object = static_cast<IDirectSoundBuffer8*>(this);
    }
    else if (iid == IID_IDirectSound3DBuffer && is3D())
        *object = static_cast<IDirectSound3DBuffer*>(new DS3DBuffer(this));
    else if (iid == IID_IDirectSoundNotify && hasNotify())
        *object = static_cast<IDirectSoundNotify*>(new DSNotify(this));
    return *object ? DS_OK : Com::NoInterface;
}

// Holds no listener values of its own. They live in the shared state, so all listeners made from
// one device act on the same position, orientation and factors.
class DSListener final : public IDirectSound3DListener
{
public:
    explicit DSListener(std::shared_ptr<DSShared> shared) : mShared(std::move(shared)) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return DSERR_INVALIDPARAM;
        *object = nullptr;
        if (!(iid == IID_IDirectSound3DListener))
            return Com::NoInterface;
        AddRef();
        *object = this;
        return DS_OK;
    }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override
    {
        return change(finite(x, y, z), apply, [&] { mShared->position = {x, y, z}; });
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) override
    {
        return change(finite(fx, fy, fz) && finite(tx, ty, tz), apply,
                      [&]
                      {
                          mShared->front = {fx, fy, fz};
                          mShared->top = {tx, ty, tz};
                      });
    }
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override
    {
        return change(finite(x, y, z), apply, [&] { mShared->velocity = {x, y, z}; });
    }
    HRESULT SetDopplerFactor(float factor, DWORD apply) override
    {
        // A factor of 0 is allowed; for the rolloff below it means no loss with distance.
        return change(finite(factor) && factor >= 0.0f && factor <= 10.0f, apply,
                      [&] { mShared->doppler = factor; });
    }
    HRESULT SetRolloffFactor(float factor, DWORD apply) override
    {
        return change(finite(factor) && factor >= 0.0f && factor <= 10.0f, apply,
                      [&] { mShared->rolloff = factor; });
    }
    HRESULT CommitDeferredSettings() override
    {
        mShared->commit();
        return DS_OK;
    }

private:
    // Stores a listener value if it is valid. Buffers pick it up when they run apply, and a commit
    // makes all 3D buffers do so, taking in their own deferred settings as well.
    template <class F>
    HRESULT change(bool valid, DWORD apply, F&& set)
    {
        if (!valid)
            return DSERR_INVALIDPARAM;
        {
            // This scope must end before the commit below, which takes the same lock.
            std::lock_guard<std::mutex> lock(mShared->lock);
            set();
        }
        if (apply == DS3D_IMMEDIATE)
            mShared->commit();
        return DS_OK;
    }

    std::shared_ptr<DSShared> mShared;
};

/// The primary buffer: the format of the output and the listener.
class DSPrimary final : public IDirectSoundBuffer8
{
public:
    // Owns no sample memory, so Lock and the position calls are refused, while Play, Stop and
    // SetVolume succeed without effect and the status always reads playing and looping.
    DSPrimary(std::shared_ptr<DSShared> shared, DWORD flags) : mShared(std::move(shared)), mFlags(flags) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return DSERR_INVALIDPARAM;
        *object = nullptr;
        // Each query makes a new listener object over the same shared state, and only if the
        // primary buffer was created with 3D control.
        if (iid == IID_IDirectSound3DListener && (mFlags & DSBCAPS_CTRL3D))
            *object = static_cast<IDirectSound3DListener*>(new DSListener(mShared));
        return *object ? DS_OK : Com::NoInterface;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        // The mixer's output is fixed; a sensible PCM format is accepted.
        if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 ||
            format->nChannels > 8 || format->nSamplesPerSec < DSBFREQUENCY_MIN ||
            format->nSamplesPerSec > DSBFREQUENCY_MAX || format->wBitsPerSample == 0 ||
            format->wBitsPerSample > 32)
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT SetVolume(LONG) override { return DS_OK; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }

private:
    std::shared_ptr<DSShared> mShared;
    DWORD mFlags;
};

class DSDevice final : public IDirectSound8
{
public:
    HRESULT QueryInterface(const GUID&, void** object) override
    {
        if (object)
            *object = nullptr;
        return Com::NoInterface;
    }
    /// Takes the output: the mixer starts playing to the sound card.
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        // Levels 1 to 3 are normal, priority and exclusive in DirectSound; all three are treated
        // alike here.
        if (level < 1 || level > 3)
            return DSERR_INVALIDPARAM;
        mShared->mixer->startOutput();
        return DS_OK;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                              IUnknown*) override
    {
        if (!description || !buffer || description->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        const DWORD flags = description->dwFlags;
        if (flags & DSBCAPS_PRIMARYBUFFER)
        {
            // A primary buffer is described without size or format, as it has no memory of its
            // own.
            if (description->dwBufferBytes != 0 || description->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            *buffer = new DSPrimary(mShared, flags);
            return DS_OK;
        }
        const WAVEFORMATEX* wave = description->lpwfxFormat;
        if (!wave || wave->wFormatTag != WAVE_FORMAT_PCM)
            return DSERR_INVALIDPARAM;
        // The wave header must agree with itself: 16-bit stereo needs a block align of 4, and the
        // buffer size must then be a multiple of 4 and not zero.
        AudioMix::Format format;
        format.channels = wave->nChannels;
        format.bitsPerSample = wave->wBitsPerSample;
        format.samplesPerSecond = wave->nSamplesPerSec;
        // 3D buffers are mono; the size holds whole frames.
        if (!format.isValid() || wave->nBlockAlign != format.frameBytes() ||
            ((flags & DSBCAPS_CTRL3D) && format.channels != 1) ||
            description->dwBufferBytes < format.frameBytes() ||
            description->dwBufferBytes > kMaxBufferBytes ||
            description->dwBufferBytes % format.frameBytes() != 0)
            return DSERR_INVALIDPARAM;
        // The buffer starts silent. 8-bit PCM is unsigned with its middle at 0x80; the wider
        // formats are signed, with silence at 0.
        auto data = std::make_shared<std::vector<std::uint8_t>>(description->dwBufferBytes,
                                                                format.bitsPerSample == 8 ? 0x80 : 0);
        auto* secondary = new DSSecondary(mShared, std::move(data), format, flags);
        *buffer = secondary;
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        // The cast gives null for a null pointer and for a primary buffer alike, so both are
        // refused by one test.
        auto* secondary = dynamic_cast<DSSecondary*>(original);
        if (!secondary || !duplicate)
            return DSERR_INVALIDPARAM;
        return secondary->duplicate(duplicate);
    }
    HRESULT GetCaps(DSCAPS* caps) override
    {
        // The caller must fill in dwSize beforehand; the structure is then cleared, so any
        // capability not set below reads as zero.
        if (!caps || caps->dwSize != sizeof(DSCAPS))
            return DSERR_INVALIDPARAM;
        *caps = DSCAPS{};
        caps->dwSize = sizeof(DSCAPS);
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

private:
    std::shared_ptr<DSShared> mShared = std::make_shared<DSShared>();
};

const char16_t kDeviceDescription[] = u"Primary Sound Driver";
const char16_t kDeviceModule[] = u"";

// Looks up an entry point by name for code that loads the library at run time. A function missing
// from this table cannot be found that way.
void* bindDirectSound(const char* name)
{
    static const LibraryExport kExports[] = {
        {"DirectSoundEnumerateA", exportAddress(&DirectSoundEnumerateA)},
        {"DirectSoundEnumerateW", exportAddress(&DirectSoundEnumerateW)},
        {"DirectSoundCreate8", exportAddress(&DirectSoundCreate8)},
    };
    return findExport(kExports, name);
}

// Registers the library while static objects are initialised, so no explicit call is needed; the
// comma expression only gives the variable a value.
const bool gDirectSoundRegistered = (Platform::registerBuiltInLibrary("dsound.dll", &bindDirectSound), true);
} // namespace

HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    // There is one device, reported with a null GUID as the default. The callback's answer is not
    // needed, as no second device would follow.
    callback(nullptr, kDeviceDescription, kDeviceModule, context);
    return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    callback(nullptr, "Primary Sound Driver", "", context);
    return DS_OK;
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** object, IUnknown* outer)
{
    // A non-null outer object asks for COM aggregation, which is refused.
    if (!object || outer)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    // Only the default device exists; it is named by a null pointer or by GUID_NULL.
    if (device && !(*device == GUID_NULL))
        return DSERR_NODRIVER;
    *object = new DSDevice;
    return DS_OK;
}
