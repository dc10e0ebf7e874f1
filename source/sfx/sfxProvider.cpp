// The provider registry and the "SFX" module that registers the sound file
// readers and initialises the providers.
#include "sfx/sfxProvider.h"

#include <strings.h>

#include "core/module.h"
#include "platform/script/platformStdout.h"
#include "sfx/media/sfxVorbisStream.h"
#include "sfx/media/sfxWavStream.h"
#include "sfx/sfxInternal.h"
#include "sfx/sfxSystem.h"

SFXProvider* SFXProvider::smProviders = nullptr;

namespace
{
Vector<SFXProvider*>& createdProviders()
{
    static Vector<SFXProvider*> sProviders;
    return sProviders;
}

/// The providers whose init waits for the first question about the list:
/// listing devices opens each one, which starts the sound libraries and
/// their threads, and a script that plays no sound never needs them.
Vector<SFXProvider*>& pendingProviders()
{
    static Vector<SFXProvider*> sPending;
    return sPending;
}

void removeFrom(Vector<SFXProvider*>& list, SFXProvider* provider)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list[i] == provider)
        {
            list.erase(i);
            return;
        }
}

bool sameName(const String& a, const char* b)
{
    return strcasecmp(a.c_str(), b ? b : "") == 0;
}
} // namespace

SFXProvider::SFXProvider(const String& name) : mName(name)
{
    createdProviders().push_back(this);
}

SFXProvider::~SFXProvider()
{
    // A deleted provider must not be found again through either list.
    removeFrom(createdProviders(), this);
    removeFrom(pendingProviders(), this);
    for (SFXProvider** link = &smProviders; *link; link = &(*link)->mNextProvider)
        if (*link == this)
        {
            *link = mNextProvider;
            break;
        }
    for (SFXDeviceInfo* info : mDeviceInfo)
        delete info;
    mDeviceInfo.clear();
}

String SFXProvider::whyUnavailable(const char* name)
{
    initPending();
    for (SFXProvider* provider : createdProviders())
        if (sameName(provider->mName, name) && !provider->mUnavailable.isEmpty())
            return provider->mUnavailable;
    for (SFXProvider* provider : createdProviders())
        if (sameName(provider->mName, name))
            return "its back-end found no usable device";
    return "no such provider";
}

void SFXProvider::initAll()
{
    Vector<SFXProvider*>& pending = pendingProviders();
    for (SFXProvider* provider : createdProviders())
    {
        removeFrom(pending, provider);
        pending.push_back(provider);
    }
}

void SFXProvider::initPending()
{
    // Taken first: an init may not create providers, but must not be able
    // to invalidate the walk, nor run again through a question it asks.
    const Vector<SFXProvider*> pending = pendingProviders();
    pendingProviders().clear();
    if (pending.empty())
        return;
    // What the back-ends report belongs to the start, which kept it off
    // standard output.
    const Platform::StartupLinesOffStandardOutput startupLines;
    for (SFXProvider* provider : pending)
        provider->init();
}

SFXProvider* SFXProvider::firstInList()
{
    initPending();
    return smProviders;
}

void SFXProvider::dropPendingInit()
{
    pendingProviders().clear();
}

void SFXProvider::addToList(SFXProvider* provider)
{
    // Listed once: a second initialisation must not link the list into a ring.
    for (SFXProvider* listed = smProviders; listed; listed = listed->mNextProvider)
        if (listed == provider)
            return;
    provider->mNextProvider = smProviders;
    smProviders = provider;
}

SFXProvider* SFXProvider::findByName(const char* name)
{
    initPending();
    for (SFXProvider* provider = smProviders; provider; provider = provider->mNextProvider)
        if (sameName(provider->mName, name))
            return provider;
    return nullptr;
}

SFXDeviceInfo* SFXProvider::lookupDevice(const String& deviceName) const
{
    for (SFXDeviceInfo* info : mDeviceInfo)
        if (sameName(info->name, deviceName.c_str()))
            return info;
    if (deviceName.isEmpty() && !mDeviceInfo.empty())
        return mDeviceInfo[0];
    return nullptr;
}

namespace _SFX
{
SFXStream* createWavStream(Stream* stream)
{
    return SFXWavStream::create(stream);
}

SFXStream* createVorbisStream(Stream* stream)
{
    return SFXVorbisStream::create(stream);
}

struct _ModuleInst final : Module
{
    Dependency mBeforeSim{this, ModeInitialize, Dependency::DependencyBefore, "Sim"};
    Dependency mBeforeSimShutdown{this, ModeShutdown, Dependency::DependencyBefore, "Sim"};

    const char* getName() const override { return "SFX"; }
    void initialize() override
    {
        SFXProvider::initAll();
        SFXFileStream::registerExtension(".wav", &createWavStream);
        SFXFileStream::registerExtension(".ogg", &createVorbisStream);
        SFXInternal::setThreadPool(new ThreadPool("SFX", 2));
        SFXSystem::init();
    }
    void shutdown() override
    {
        SFXProvider::dropPendingInit();
        SFXFileStream::unregisterExtension(".wav");
        SFXFileStream::unregisterExtension(".ogg");
        SFXSystem::destroy();
        ThreadPool* pool = SFXInternal::getThreadPool();
        SFXInternal::setThreadPool(nullptr);
        if (pool)
            pool->shutdown();
        delete pool;
    }
} gInstance;
} // namespace _SFX
