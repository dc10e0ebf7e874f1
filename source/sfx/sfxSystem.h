// SFXSystem: the one owner of the process's sound output - the current
// device, the play-once sources, the listener, the global 3D settings
// (distance model, doppler and rolloff factors, reverb) and the statistics
// scripts read as $SFX:: variables. It lives from the "SFX" module's start
// to its shutdown; getSingleton is null outside that time.
//
// Contract: main thread only. Sources count themselves in and out through
// registerSource and unregisterSource. Settings made without a device reach
// the next device when it is created.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxCommon.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxStream.h"

class SFXAmbientManager;
struct SFXAmbienceStackEntry;
class SFXDescription;
class SFXSound;
class SFXSource;
class SFXTrack;

enum SFXSystemEventType : std::int32_t
{
    SFXEventUpdate = 0,
    SFXEventDeviceCreated = 1,
    SFXEventDeviceDeleting = 2,
};

using SFXListenerRecord = SFXListenerProperties;

class SFXSystem
{
public:
    static SFXSystem* getSingleton() { return smSingleton; }
    /// Creates and publishes the system (once).
    static void init();
    /// Deletes the system; the pointer names it while it goes.
    static void destroy();

    SFXSystem(const SFXSystem&) = delete;
    SFXSystem& operator=(const SFXSystem&) = delete;

    /// Makes the named device of the named provider current; a device of
    /// the same provider, name and hardware flag is kept.
    bool createDevice(const String& providerName, const String& deviceName, bool useHardware,
                      std::int32_t maxBuffers);
    /// Playing sounds go on virtually; one that cannot give its voice up
    /// stops. Then the device goes.
    void deleteDevice();
    SFXDevice* getDevice() const { return mDevice; }

    /// A stopped source for the track, or null (logged): a sound for a
    /// profile.
    SFXSource* createSource(SFXTrack* track, const MatrixF* transform = nullptr,
                            const Point3F* velocity = nullptr);
    /// A stopped sound of the stream, or null (logged).
    SFXSound* createSourceFromStream(const SFXStreamRef& stream, SFXDescription* description);
    /// createSource, then listed for deletion once stopped and played.
    SFXSource* playOnce(SFXTrack* track, const MatrixF* transform = nullptr, float fadeInTime = -1.0f);
    /// A device buffer for the stream; a streamed sound shorter than three
    /// packets is loaded whole. Null, with one error line giving the
    /// reason (and the file's name when given), for a stream that has
    /// nothing to play or that is too large to load whole.
    /// refused tells whether the stream itself was refused (said in the line).
    SFXBuffer* _createBuffer(const SFXStreamRef& stream, SFXDescription* description,
                             const char* fileName = nullptr, bool* refused = nullptr);
    /// Why a stream gets no buffer; empty when it may have one.
    static String refusalOf(SFXStream* stream, bool streaming);
    /// The most sample bytes a sound loaded whole may claim.
    static constexpr std::uint32_t MaxWholeBufferBytes = 256u << 20;

    /// Stops the source and deletes it now, or once its fade-out ends.
    void stopAndDelete(SFXSource* source);
    /// Lists the source for deletion once it has stopped (once only).
    void deleteWhenStopped(SFXSource* source);
    const Vector<SFXSource*>& getPlayOnceSources() const { return mPlayOnceSources; }

    void registerSource(SFXSource* source);
    void unregisterSource(SFXSource* source);
    /// Every registered sound, in registration order.
    const Vector<SFXSound*>& getSounds() const { return mSounds; }

    /// The per-frame step: raises SFXEventUpdate, then, each at its own
    /// interval of the play clock, the source update (64 ms), the parameter
    /// updates (96 ms) and the ambient update (128 ms); then the device's.
    void update();
    /// Updates every source, deletes stopped play-once sources and, unless
    /// the device manages voices, hands the voices out.
    void updateSources();
    /// Ranks the sounds and gives voices to the highest ranked playing ones;
    /// a silent sound or one that finds no voice to take is counted culled.
    void assignVoices();
    /// A voice for this one sound (the device's own choice, or a ranking).
    void assignVoice(SFXSound* sound);

    SFXDistanceModel getDistanceModel() const { return mDistanceModel; }
    void setDistanceModel(SFXDistanceModel model);
    float getDopplerFactor() const { return mDopplerFactor; }
    void setDopplerFactor(float factor);
    float getRolloffFactor() const { return mRolloffFactor; }
    void setRolloffFactor(float factor);
    const SFXReverbSettings& getReverb() const { return mReverb; }
    void setReverb(const SFXReverbSettings& reverb);

    const Vector<SFXListenerRecord>& getListeners() const { return mListeners; }
    const MatrixF& getListenerTransform() const { return mListeners[0].transform; }
    void setListener(const MatrixF& transform, const Point3F& velocity);

    /// Every registered source of that description re-applies it.
    void notifyDescriptionChanged(SFXDescription* description);
    /// Every registered source of that track is told of the edit.
    void notifyTrackChanged(SFXTrack* track);

    /// One line per source of "SFXSourceSet" (plain sources only with
    /// includeGroups), printed, or joined by newlines into *text.
    void dumpSources(String* text, bool includeGroups);

    Signal<void(SFXSystemEventType)>& getEventSignal() { return mEventSignal; }
    SFXAmbientManager* getAmbientManager() const { return mAmbientManager.get(); }
    /// The bottom entry of the ambience stack, which holds the global
    /// ambience; it lives as long as the system.
    SFXAmbienceStackEntry* getGlobalAmbientSlot() const;

    std::int32_t statNumSources = 0;
    std::int32_t statNumSounds = 0;
    std::int32_t statNumPlaying = 0;
    std::int32_t statNumCulled = 0;
    std::int32_t statNumVoices = 0;
    std::int32_t statSourceUpdateTime = 0;
    std::int32_t statParameterUpdateTime = 0;
    std::int32_t statAmbientUpdateTime = 0;

private:
    SFXSystem();
    ~SFXSystem();

    static SFXSystem* smSingleton;

    void countVoices();

    SFXDevice* mDevice = nullptr;
    Vector<SFXSound*> mSounds;
    Vector<SFXSource*> mPlayOnceSources;
    SFXDistanceModel mDistanceModel = SFXDistanceModelLinear;
    float mDopplerFactor = 0.5f;
    float mRolloffFactor = 1.0f;
    Vector<SFXListenerRecord> mListeners;
    SFXReverbSettings mReverb;
    Signal<void(SFXSystemEventType)> mEventSignal;
    std::unique_ptr<SFXAmbientManager> mAmbientManager;
    std::uint32_t mLastSourceUpdateTime = 0;
    std::uint32_t mLastParameterUpdateTime = 0;
    std::uint32_t mLastAmbientUpdateTime = 0;
    bool mHasUpdated = false;
};
