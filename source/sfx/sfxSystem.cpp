// The sound system: device creation and deletion, sources on it, the
// global 3D settings, the listener and the statistics variables.
#include "sfx/sfxSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "platform/platformTimer.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxController.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxProvider.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxTrack.h"

// Keeps one sound device and the sources that play on it behind a single global instance. Each
// update sends an event, runs the source, parameter and ambience steps when their intervals have
// passed, and then updates the device. The source step also deletes finished play-once sources
// and, on devices that do not manage voices themselves, ranks the sounds and shares the voices
// out. The 3D settings and the listener are stored here as well as on the device, so they may be
// set with no device and are passed on to a new one. Creating a source needs a device first.
SFXSystem* SFXSystem::smSingleton = nullptr;

namespace
{
// The intervals are lower bounds, not exact periods. With an update every 20 ms the source step is
// still refused at 60 ms and runs at 80 ms, and the next interval counts from there.
constexpr std::uint32_t kSourceUpdateIntervalMs = 64;
constexpr std::uint32_t kParameterUpdateIntervalMs = 96;
constexpr std::uint32_t kAmbientUpdateIntervalMs = 128;

struct StatVariable
{
    const char* name;
    // A pointer to member keeps the table free of any instance; the constructor turns it into the
    // address of the field in its own object.
    std::int32_t SFXSystem::*member;
    const char* usage;
};

// The constructor and the destructor both walk this table, so an entry added here is registered
// and removed without further code.
const StatVariable kStatVariables[] = {
    {"$SFX::numSources", &SFXSystem::statNumSources,
     "Number of SFXSource type objects that are currently instantiated.\n@ingroup SFX"},
    {"$SFX::numSounds", &SFXSystem::statNumSounds,
     "Number of SFXSound type objects (i.e. actual single-file sounds) that are currently instantiated.\n"
     "@ingroup SFX"},
    {"$SFX::numPlaying", &SFXSystem::statNumPlaying,
     "Number of SFXSources that are currently in playing state.\n@ingroup SFX"},
    {"$SFX::numCulled", &SFXSystem::statNumCulled,
     "Number of SFXSounds that are currently in virtualized playback mode.\n@ref SFXSound_virtualization\n\n"
     "@ingroup SFX"},
    {"$SFX::numVoices", &SFXSystem::statNumVoices,
     "Number of voices that are currently allocated on the sound device.\n@ingroup SFX"},
    {"$SFX::sourceUpdateTime", &SFXSystem::statSourceUpdateTime,
     "Milliseconds spent on the last SFXSource update loop.\n@ref SFX_updating\n\n@ingroup SFX"},
    {"$SFX::parameterUpdateTime", &SFXSystem::statParameterUpdateTime,
     "Milliseconds spent on the last SFXParameter update loop.\n@ref SFX_updating\n\n@ref SFX_interactive\n\n"
     "@ingroup SFX"},
    {"$SFX::ambientUpdateTime", &SFXSystem::statAmbientUpdateTime,
     "Milliseconds spent on the last ambient audio update.\n@ref SFX_updating\n\n@ref "
     "SFX_ambient\n\n@ingroup SFX"},
};

struct ScriptConstant
{
    const char* name;
    // The address of this field goes to the console. The table has static storage, so that address
    // stays valid for the whole run.
    std::int32_t value;
};

const ScriptConstant kScriptConstants[] = {
    {"$SFX::DEVICE_CAPS_REVERB", SFXDevice::CAPS_Reverb},
    {"$SFX::DEVICE_CAPS_VOICEMANAGEMENT", SFXDevice::CAPS_VoiceManagement},
    {"$SFX::DEVICE_CAPS_OCCLUSION", SFXDevice::CAPS_Occlusion},
    {"$SFX::DEVICE_CAPS_DSPEFFECTS", SFXDevice::CAPS_DSPEffects},
    {"$SFX::DEVICE_CAPS_MULTILISTENER", SFXDevice::CAPS_MultiListener},
    {"$SFX::DEVICE_CAPS_FMODDESIGNER", SFXDevice::CAPS_FMODDesigner},
    {"$SFX::DEVICE_INFO_PROVIDER", 0},
    {"$SFX::DEVICE_INFO_NAME", 1},
    {"$SFX::DEVICE_INFO_USEHARDWARE", 2},
    {"$SFX::DEVICE_INFO_MAXBUFFERS", 3},
    {"$SFX::DEVICE_INFO_CAPS", 4},
};

/// Floats differ when not equal or when either is not a number.
bool differs(float a, float b)
{
    // The comparison is exact, with no tolerance. A NaN counts as a change on each call, so it is
    // sent to the device again even when NaN was already stored.
    return a != b || std::isnan(a) || std::isnan(b);
}
} // namespace

void SFXSystem::init()
{
    // A second call keeps the existing instance with its device and sources.
    if (!smSingleton)
        smSingleton = new SFXSystem;
}

void SFXSystem::destroy()
{
    // The pointer is cleared after the delete, so code that the destructor reaches through
    // smSingleton still finds the object. With no instance this does nothing.
    delete smSingleton;
    smSingleton = nullptr;
}

SFXSystem::SFXSystem() : mAmbientManager(std::make_unique<SFXAmbientManager>(this))
{
    // Entry 0 is the one setListener writes. It exists before any device does, so a new device can
    // be given a listener at once.
    mListeners.push_back(SFXListenerRecord());
    // The console receives addresses of fields in this object, which ties the variables to its
    // lifetime; the destructor removes them before anything else.
    for (const StatVariable& variable : kStatVariables)
        Con::addVariable(variable.name, TypeS32, &(this->*variable.member), variable.usage);
    for (const ScriptConstant& constant : kScriptConstants)
        Con::addConstant(constant.name, &constant.value);
}

SFXSystem::~SFXSystem()
{
    for (const StatVariable& variable : kStatVariables)
        Con::removeVariable(variable.name);
    // Sources go while the lists and the device still exist, because unregisterSource searches
    // both lists. The loop ends only because deleteObject takes the source out of the set.
    if (auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet")))
        while (!sources->empty())
            sources->last()->deleteObject();
    mSounds.clear();
    mPlayOnceSources.clear();
    mListeners.clear();
    mAmbientManager.reset();
    // With mSounds already empty the loop in deleteDevice has nothing to visit; what remains is
    // the event and the delete of the device.
    deleteDevice();
}

bool SFXSystem::createDevice(const String& providerName, const String& deviceName, bool useHardware,
                             std::int32_t maxBuffers)
{
    // No such provider ("None", or a back-end that found no device): the
    // caller hears it from the result.
    SFXProvider* provider = SFXProvider::findByName(providerName.c_str());
    if (!provider)
        return false;

    // A request for the device already in use keeps it and returns true, with the name compared
    // without case. maxBuffers is not compared, so a different buffer count alone does not create
    // the device anew.
    if (mDevice)
    {
        if (mDevice->getProvider() == provider && mDevice->getName().equal(deviceName, String::NoCase) &&
            mDevice->getUseHardware() == useHardware)
            return true;
        // The old device is gone before the new one is tried. If creation then fails, the system
        // is left with no device and mDevice is null, which the other methods check for.
        deleteDevice();
    }

    mDevice = provider->createDevice(deviceName, useHardware, maxBuffers);
    if (!mDevice)
    {
        Con::errorLine("SFXSystem::createDevice - failed creating %s device '%s'", providerName.c_str(),
                       deviceName.c_str());
        return false;
    }

    Con::printLine("SFXSystem::createDevice - created %s device '%s'", providerName.c_str(),
                   deviceName.c_str());
    const std::uint32_t caps = mDevice->getCaps();
    if (caps & SFXDevice::CAPS_Reverb)
        Con::printLine("   CAPS_Reverb");
    if (caps & SFXDevice::CAPS_VoiceManagement)
        Con::printLine("   CAPS_VoiceManagement");
    if (caps & SFXDevice::CAPS_Occlusion)
        Con::printLine("\tCAPS_Occlusion");
    if (caps & SFXDevice::CAPS_MultiListener)
        Con::printLine("\tCAPS_MultiListener");

    // Passes on everything that was set while there was no device or another one. The setters for
    // the distance model and the two factors forward changes only, so setting the same value again
    // later would not bring it to this device.
    mDevice->setNumListeners(mListeners.size());
    mDevice->setDistanceModel(mDistanceModel);
    mDevice->setDopplerFactor(mDopplerFactor);
    mDevice->setRolloffFactor(mRolloffFactor);
    mDevice->setReverb(mReverb);
    // A device starts with a listener of its own making, which need not
    // be where the listener stands (or even a usable frame).
    for (std::uint32_t i = 0; i < mListeners.size(); ++i)
        mDevice->setListener(i, mListeners[i]);
    // Sent last, so a handler finds a device that already has its settings and listeners.
    mEventSignal.notify(SFXEventDeviceCreated);
    return true;
}

// Takes the device away from the sounds, announces the deletion, then deletes. The sounds
// themselves are not deleted here.
void SFXSystem::deleteDevice()
{
    if (!mDevice)
        return;
    // By index on the list itself: a status callback may delete sounds.
    for (std::uint32_t i = 0; i < mSounds.size(); ++i)
    {
        SFXSound* sound = mSounds[i];
        // A sound without a voice, or one that gives its voice up, is left as it is. One whose
        // voice cannot be released is stopped and cut off from the device.
        if (!sound->getVoice() || sound->releaseVoice())
            continue;
        sound->stop(-1.0f);
        // Nothing of the device may outlive it in the sound.
        sound->forgetDevice();
    }
    // Handlers run while mDevice is still valid, so they can let go of what they hold on it.
    // Without a device the early return means no event is sent.
    mEventSignal.notify(SFXEventDeviceDeleting);
    delete mDevice;
    mDevice = nullptr;
}

// The type of the track picks the source: a play list gets a controller, a profile gets a sound. A
// null track returns null without a message, while a missing device is logged. Null for transform
// or velocity leaves that setting of the new source alone.
SFXSource* SFXSystem::createSource(SFXTrack* track, const MatrixF* transform, const Point3F* velocity)
{
    if (!track)
        return nullptr;
    if (!mDevice)
    {
        Con::errorLine("SFXSystem::createSource() - no device initialized!");
        return nullptr;
    }
    SFXSource* source = nullptr;
    if (auto* playList = dynamic_cast<SFXPlayList*>(track))
    {
        auto* controller = new SFXController(playList);
        if (!controller->addToSim())
        {
            // The controller did not get into the simulation, so it is deleted directly here
            // instead of through deleteObject.
            delete controller;
            return nullptr;
        }
        source = controller;
    }
    else if (auto* profile = dynamic_cast<SFXProfile*>(track))
    {
        source = SFXSound::_create(profile);
        // A refused file has said why, once.
        if (!source && profile->isFileRefused())
            return nullptr;
        if (!source)
        {
            Con::errorLine(
                "SFXSystem::createSource() - Failed to create sound!\n  Profile: %s\n  Filename: %s",
                profile->getName().isNull() ? "" : profile->getName().c_str(),
                profile->getFilename().c_str());
            return nullptr;
        }
    }
    if (source)
    {
        if (transform)
            source->setTransform(*transform);
        if (velocity)
            source->setVelocity(*velocity);
        return source;
    }
    // Reached only for a track that is neither a play list nor a profile, since both branches
    // above return on their own failures.
    Con::errorLine("SFXSystem::createSource - cannot create source for %i (%s) of type '%s'",
                   static_cast<int>(track->getId()),
                   track->getName().isNull() ? "" : track->getName().c_str(),
                   track->getClassRep()->getClassName().c_str());
    Con::errorLine(
        "SFXSystem::createSource - maybe you are using the wrong SFX provider for this type of track");
    return nullptr;
}

SFXSound* SFXSystem::createSourceFromStream(const SFXStreamRef& stream, SFXDescription* description)
{
    if (!mDevice)
    {
        Con::errorLine("SFXSystem::createSource() - no device initialized!");
        return nullptr;
    }
    return SFXSound::_create(stream, description);
}

// The source belongs to the system: updateSources deletes it once it has stopped, so the returned
// pointer must not be kept beyond that.
SFXSource* SFXSystem::playOnce(SFXTrack* track, const MatrixF* transform, float fadeInTime)
{
    SFXSource* source = createSource(track, transform);
    if (!source)
        return nullptr;
    mPlayOnceSources.push_back(source);
    source->play(fadeInTime);
    return source;
}

// Returns a valid buffer or null. description must not be null, whereas a null stream is refused
// with a reason. With no device the method returns before writing refused, so the caller has to
// initialise that flag.
SFXBuffer* SFXSystem::_createBuffer(const SFXStreamRef& stream, SFXDescription* description,
                                    const char* fileName, bool* refused)
{
    if (!mDevice)
    {
        Con::errorLine("SFXSystem::_createBuffer - No sound device initialized!!");
        return nullptr;
    }
    // A sound shorter than three packets is loaded whole. With a packet size of 10 the limit is
    // 30000 ms: 29999 ms is loaded whole, 30000 ms is streamed. An Unknown duration is the largest
    // 32-bit value, so it is never below the limit and stays streamed.
    const bool wasStreaming = description->mIsStreaming;
    if (wasStreaming && stream &&
        stream->getDuration() < static_cast<std::uint32_t>(description->mStreamPacketSize) * 3000u)
        description->mIsStreaming = false;
    // A buffer with nothing to play would hold a voice for ever.
    const String refusal = refusalOf(stream.ptr(), description->mIsStreaming);
    // Lets the caller tell a sound that cannot be played from a device that failed to make the
    // buffer; both return null.
    if (refused)
        *refused = !refusal.isEmpty();
    SFXBuffer* buffer = refusal.isEmpty() ? mDevice->createBuffer(stream, description) : nullptr;
    // The streaming flag was changed only for refusalOf and createBuffer. The description belongs
    // to the caller and may serve other sounds, so its own setting is put back before any return
    // below.
    description->mIsStreaming = wasStreaming;
    if (!refusal.isEmpty() && fileName && *fileName)
        Con::errorLine("SFXSystem::_createBuffer - cannot play '%s': %s", fileName, refusal.c_str());
    else if (!refusal.isEmpty())
        Con::errorLine("SFXSystem::_createBuffer - cannot play the sound: %s", refusal.c_str());
    else if (buffer && !buffer->isValid())
    {
        // The buffer has said why.
        buffer->destroySelf();
        buffer = nullptr;
    }
    return buffer;
}

// Gives the reason a stream cannot be played, or an empty string when it can. The format is tested
// first because lengths and durations are worked out from it.
String SFXSystem::refusalOf(SFXStream* stream, bool streaming)
{
    if (!stream)
        return "no stream";
    const SFXFormat& format = stream->getFormat();
    // Catches formats below one byte too: 4 bits give 4 / 8 = 0 bytes per sample, although the bit
    // count is not 0.
    if (!format.isValid())
        return String::format("a format of %u bits at %u Hz", unsigned(format.getBitsPerSample()),
                              unsigned(format.getSamplesPerSecond()));
    if (stream->getSampleCount() == 0)
        return "no samples";
    const std::uint32_t bytes = stream->getDataLength();
    // Tested ahead of the size limit, where Unknown would be taken for a real size of 4294967295
    // bytes. Streamed sounds skip both tests.
    if (!streaming && bytes == SFXStream::Unknown)
        return "a length that is not known, for a sound loaded whole";
    if (!streaming && bytes > MaxWholeBufferBytes)
        return String::format("%u bytes of samples, above the %u a sound loaded whole may have",
                              unsigned(bytes), unsigned(MaxWholeBufferBytes));
    return String();
}

void SFXSystem::stopAndDelete(SFXSource* source)
{
    if (!source)
        return;
    // A source with a fade-out must live on until the fade has ended, so its deletion is left to
    // updateSources. Without one it is deleted at once and the caller's pointer is dead on return.
    if (source->getFadeOutTime() > 0.0f)
    {
        source->stop(-1.0f);
        deleteWhenStopped(source);
        return;
    }
    source->stop(-1.0f);
    source->deleteObject();
}

void SFXSystem::deleteWhenStopped(SFXSource* source)
{
    // A source may be listed only once. unregisterSource removes just the first match, so a second
    // entry would be left pointing at a deleted source.
    for (SFXSource* listed : mPlayOnceSources)
        if (listed == source)
            return;
    mPlayOnceSources.push_back(source);
}

// Call this once per source and only when it is fully constructed: during a base class constructor
// the dynamic_cast would not find SFXSound, and the sound would never be ranked for a voice.
void SFXSystem::registerSource(SFXSource* source)
{
    ++statNumSources;
    if (auto* sound = dynamic_cast<SFXSound*>(source))
    {
        mSounds.push_back(sound);
        statNumSounds = static_cast<std::int32_t>(mSounds.size());
    }
}

// Must run before a registered source is gone, or updateSources and assignVoices would follow a
// dead pointer. The source count drops even when neither list holds the source, so each call has
// to match one registerSource.
void SFXSystem::unregisterSource(SFXSource* source)
{
    for (std::uint32_t i = 0; i < mPlayOnceSources.size(); ++i)
        if (mPlayOnceSources[i] == source)
        {
            mPlayOnceSources.erase_fast(i);
            break;
        }
    for (std::uint32_t i = 0; i < mSounds.size(); ++i)
        if (mSounds[i] == source)
        {
            // The voice assignment reorders the list each update anyway.
            mSounds.erase_fast(i);
            statNumSounds = static_cast<std::int32_t>(mSounds.size());
            break;
        }
    --statNumSources;
}

void SFXSystem::countVoices()
{
    if (mDevice)
        statNumVoices = static_cast<std::int32_t>(mDevice->getVoiceCount());
}

void SFXSystem::update()
{
    // Sent on every call, ahead of the steps and whatever their intervals.
    mEventSignal.notify(SFXEventUpdate);
    // One stopwatch for the life of the process.
    static const std::unique_ptr<PlatformTimer> stopwatch = PlatformTimer::create();
    // Read once, so the three steps compare against and store the same time. How long a step takes
    // is measured with the stopwatch instead.
    const std::uint32_t now = SFXPlayClock::getTick();
    // The first update runs every step, however early the clock stands.
    const bool first = !mHasUpdated;
    mHasUpdated = true;

    // Unsigned differences: the wrap of the clock does not stall the steps.
    if (first || now - mLastSourceUpdateTime >= kSourceUpdateIntervalMs)
    {
        const std::uint32_t start = stopwatch->getElapsedMs();
        updateSources();
        // Stores now, not the last time plus 64, so a long pause is followed by one run and not a
        // burst. Across the wrap, a last time of 0xFFFFFFF0 and a now of 0x30 differ by 0x40 = 64,
        // and the step runs.
        mLastSourceUpdateTime = now;
        statSourceUpdateTime = static_cast<std::int32_t>(stopwatch->getElapsedMs() - start);
    }
    if (first || now - mLastParameterUpdateTime >= kParameterUpdateIntervalMs)
    {
        const std::uint32_t start = stopwatch->getElapsedMs();
        if (auto* parameters = dynamic_cast<SimSet*>(Sim::lookupObject("SFXParameterGroup")))
            // By index on the set itself: an update callback may delete parameters.
            for (std::uint32_t i = 0; i < parameters->size(); ++i)
                if (auto* parameter = dynamic_cast<SFXParameter*>(parameters->at(i)))
                    parameter->update();
        mLastParameterUpdateTime = now;
        statParameterUpdateTime = static_cast<std::int32_t>(stopwatch->getElapsedMs() - start);
    }
    if (mAmbientManager && (first || now - mLastAmbientUpdateTime >= kAmbientUpdateIntervalMs))
    {
        const std::uint32_t start = stopwatch->getElapsedMs();
        mAmbientManager->update();
        mLastAmbientUpdateTime = now;
        statAmbientUpdateTime = static_cast<std::int32_t>(stopwatch->getElapsedMs() - start);
    }
    // Runs on every call and after the steps, so what they changed is already in place.
    if (mDevice)
        mDevice->update();
}

void SFXSystem::updateSources()
{
    auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet"));
    if (!sources)
        return;
    statNumPlaying = 0;
    // The count is read anew each time: an update may add or delete sources.
    for (std::uint32_t i = 0; i < sources->size(); ++i)
    {
        auto* source = dynamic_cast<SFXSource*>(sources->at(i));
        if (!source)
            continue;
        // The status is refreshed after the update, so a source that has just ended is not counted
        // as playing.
        source->update();
        source->_updateStatus();
        if (source->getStatus() == SFXStatusPlaying)
            ++statNumPlaying;
    }

    for (std::uint32_t i = 0; i < mPlayOnceSources.size();)
    {
        SFXSource* source = mPlayOnceSources[i];
        // The index moves on only for an entry that stays. A stopped source whose saved status is
        // playing also stays listed.
        if (source->getStatus() != SFXStatusStopped || source->getSavedStatus() == SFXStatusPlaying)
        {
            ++i;
            continue;
        }
        // The last entry moves into this place, which is examined next.
        mPlayOnceSources.erase_fast(i);
        // Already off the list, so unregisterSource cannot move entries a second time. With A, B,
        // C listed and A finished, the list becomes C, B and C is examined next at the same index.
        source->deleteObject();
    }

    if (!mDevice)
        return;
    if (!(mDevice->getCaps() & SFXDevice::CAPS_VoiceManagement))
        assignVoices();
    countVoices();
}

// Serves one sound at once, without waiting for the source step. Where the device does not manage
// voices, the whole ranking is redone, because the sound may have to take a voice from another.
void SFXSystem::assignVoice(SFXSound* sound)
{
    if (!mDevice)
        return;
    sound->_update();
    if (mDevice->getCaps() & SFXDevice::CAPS_VoiceManagement)
        sound->allocVoice(mDevice);
    else
        assignVoices();
    countVoices();
}

void SFXSystem::assignVoices()
{
    // Cleared before the device check, so both figures read 0 when there is no device.
    statNumCulled = 0;
    statNumVoices = 0;
    if (!mDevice)
        return;

    // The keys are taken once: the device's update thread changes voice
    // statuses meanwhile, and a sort needs an order that holds still.
    struct Ranked
    {
        SFXSound::VoiceKey key;
        SFXSound* sound;
    };
    // Statuses first, by index: a status callback may delete sounds.
    for (std::uint32_t i = 0; i < mSounds.size(); ++i)
        mSounds[i]->_updateStatus();
    std::vector<Ranked> ranked;
    ranked.reserve(mSounds.size());
    for (std::uint32_t i = 0; i < mSounds.size(); ++i)
        ranked.push_back({mSounds[i]->voiceKey(), mSounds[i]});
    // A list that changed meanwhile is ranked by the next assignment.
    if (ranked.size() != mSounds.size())
    {
        countVoices();
        return;
    }
    // A negative result puts a ahead of b. The order is written back to mSounds, so from here on
    // an index is also a rank, with 0 the highest.
    std::sort(ranked.begin(), ranked.end(),
              [](const Ranked& a, const Ranked& b) { return SFXSound::compareVoiceKeys(a.key, b.key) < 0; });
    for (std::uint32_t i = 0; i < ranked.size(); ++i)
        mSounds[i] = ranked[i].sound;

    for (std::uint32_t i = 0; i < mSounds.size(); ++i)
    {
        SFXSound* sound = mSounds[i];
        sound->_updateStatus();
        // Every later sound ranks lower.
        if (sound->getStatus() != SFXStatusPlaying)
            break;
        // A silent sound is not given a voice, but one it already holds is not taken away here; a
        // higher ranked sound may claim it below. The loop goes on because a later sound can still
        // be audible.
        if (sound->getAttenuatedVolume() <= 0.0f)
        {
            ++statNumCulled;
            continue;
        }
        // A voice already held is kept, and a free one is tried before any other sound is
        // disturbed.
        if (sound->getVoice() || sound->allocVoice(mDevice))
            continue;

        // Take the voice of a lower ranked sound that loses nothing by it.
        for (std::uint32_t j = mSounds.size(); j-- > i + 1;)
        {
            // The search starts at the lowest rank: with 4 sounds and i = 1, j is 3 and then 2.
            // Refreshing a candidate's status may have shortened the list, so j is checked again
            // each time.
            if (j >= mSounds.size())
                continue;
            SFXSound* candidate = mSounds[j];
            if (!candidate->getVoice())
                continue;
            // A candidate gives way when it is nearly silent, not playing, or still at position 0.
            // The comparison is made in double: 0.1f is slightly above 0.1, so a sound at exactly
            // that volume is not counted as nearly silent.
            bool givesUp = static_cast<double>(candidate->getAttenuatedVolume()) < 0.1;
            if (!givesUp)
            {
                candidate->_updateStatus();
                givesUp = candidate->getStatus() != SFXStatusPlaying || candidate->getPositionMs() == 0;
            }
            // A candidate that cannot release its voice does not end the search; the next higher
            // one is tried.
            if (givesUp && candidate->releaseVoice())
                break;
        }
        // Tried even if no voice was freed. A sound that gets none is not stopped, only counted as
        // culled, and has another chance at the next assignment.
        if (!sound->allocVoice(mDevice))
            ++statNumCulled;
    }
    countVoices();
}

// The entry at index 0 of the stack, or null when the stack is empty or the manager is already
// gone during destruction.
SFXAmbienceStackEntry* SFXSystem::getGlobalAmbientSlot() const
{
    if (!mAmbientManager || mAmbientManager->getStack().empty())
        return nullptr;
    return mAmbientManager->getStack()[0];
}

// Writes one line per source to the console when text is null, otherwise joins the lines into text
// with no line break at the end. Without a source set, text keeps its old content; with no
// matching source it becomes empty.
void SFXSystem::dumpSources(String* text, bool includeGroups)
{
    auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet"));
    if (!sources)
        return;
    std::string joined;
    bool first = true;
    for (std::uint32_t i = 0; i < sources->size(); ++i)
    {
        auto* source = dynamic_cast<SFXSource*>(sources->at(i));
        if (!source)
            continue;
        // An exact class match, not a cast: only a source of the base class itself is a group,
        // while a cast would accept every source.
        const bool isGroup = source->getClassRep() == &SFXSource::sClassRep;
        if (isGroup && !includeGroups)
            continue;
        auto* sound = dynamic_cast<SFXSound*>(source);
        const char* type = isGroup                                ? "group"
                           : sound                                ? "sound"
                           : dynamic_cast<SFXController*>(source) ? "list"
                                                                  : "other";
        source->_updateStatus();
        const SFXStatus status = source->getStatus();
        const char* statusText = status == SFXStatusPlaying   ? "playing"
                                 : status == SFXStatusPaused  ? "paused"
                                 : status == SFXStatusStopped ? "stopped"
                                                              : "unknown";
        SFXDescription* description = source->getDescription();
        const bool blocked =
            sound && sound->getVoice() && sound->getVoice()->getStatusWord() == SFXStatusBlocked;
        SFXSource* parent = source->getParentSource();
        SFXTrack* track = source->getTrack();
        bool playOnce = false;
        for (SFXSource* listed : mPlayOnceSources)
            playOnce = playOnce || listed == source;
        const auto flag = [](bool value) { return value ? "1" : "0"; };
        const auto nameOf = [](SimObject* object)
        { return object && !object->getName().isNull() ? object->getName().c_str() : ""; };
        const String line = String::format(
            "%5i: type=%s, status=%s, blocked=%s, volume=%.2f, priority=%.2f, virtual=%s, looping=%s, 3d=%s, "
            "group=%s, playtime=%.2f, playOnce=%s, streaming=%s, hasVoice=%s, track=%s",
            static_cast<int>(source->getId()), type, statusText, flag(blocked),
            static_cast<double>(source->getAttenuatedVolume()),
            static_cast<double>(source->getEffectivePriority()), flag(sound && sound->isVirtualized()),
            flag(sound && description && description->mIsLooping), flag(description && description->mIs3D),
            nameOf(parent), static_cast<double>(source->getPosition()), flag(playOnce),
            flag(sound && description && description->mIsStreaming), flag(sound && sound->getVoice()),
            nameOf(track));
        if (!text)
        {
            // The finished line goes through "%s", so a percent sign in a track or group name is
            // not read as a format.
            Con::printLine("%s", line.c_str());
            continue;
        }
        if (!first)
            joined += '\n';
        joined += line.c_str();
        first = false;
    }
    if (text)
        *text = String(joined.c_str());
}

void SFXSystem::setDistanceModel(SFXDistanceModel model)
{
    // Compared before the old value is overwritten. The new one is stored even without a device,
    // and createDevice passes it on.
    const bool changed = model != mDistanceModel;
    mDistanceModel = model;
    if (mDevice && changed)
        mDevice->setDistanceModel(model);
}

void SFXSystem::setDopplerFactor(float factor)
{
    const bool changed = differs(factor, mDopplerFactor);
    mDopplerFactor = factor;
    if (mDevice && changed)
        mDevice->setDopplerFactor(factor);
}

void SFXSystem::setRolloffFactor(float factor)
{
    const bool changed = differs(factor, mRolloffFactor);
    mRolloffFactor = factor;
    if (mDevice && changed)
        mDevice->setRolloffFactor(factor);
}

void SFXSystem::setReverb(const SFXReverbSettings& reverb)
{
    mReverb = reverb;
    // Unlike the distance model and the factors, the reverb is sent on each call, changed or not.
    if (mDevice)
        mDevice->setReverb(mReverb);
}

void SFXSystem::setListener(const MatrixF& transform, const Point3F& velocity)
{
    // The destructor empties the list, so a call that arrives during teardown must not touch entry
    // 0.
    if (mListeners.empty())
        return;
    mListeners[0].transform = transform;
    mListeners[0].velocity = velocity;
    if (mDevice)
        mDevice->setListener(0, mListeners[0]);
}

void SFXSystem::notifyDescriptionChanged(SFXDescription* description)
{
    auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet"));
    if (!sources)
        return;
    // Matches by address, so a source whose description merely has equal values is not told. The
    // size is read on each pass, in case a notified source changes the set.
    for (std::uint32_t i = 0; i < sources->size(); ++i)
        if (auto* source = dynamic_cast<SFXSource*>(sources->at(i));
            source && source->getDescription() == description)
            source->notifyDescriptionChanged();
}

void SFXSystem::notifyTrackChanged(SFXTrack* track)
{
    auto* sources = dynamic_cast<SimSet*>(Sim::lookupObject("SFXSourceSet"));
    if (!sources)
        return;
    for (std::uint32_t i = 0; i < sources->size(); ++i)
        if (auto* source = dynamic_cast<SFXSource*>(sources->at(i)); source && source->getTrack() == track)
            source->notifyTrackChanged();
}
