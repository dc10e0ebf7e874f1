// Binding of the OpenAL library, the device list, the provider and the
// "OpenAL" module that makes the provider.
#include "sfx/openal/sfxALProvider.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "core/module.h"
#include "platform/platformLibrary.h"
#include "sfx/openal/sfxALDevice.h"

namespace
{
/// Swallows the sound library's error reports.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

/// The ALSA library that OpenAL Soft links reports every output it fails
/// to open on stderr: its reports go to a handler that drops them.
void quietAlsa()
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so this never
    // brings ALSA in by itself. With an OpenAL build that did not load ALSA the result is null and
    // there is nothing to quieten.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The setter is looked up by name, so this code needs no link against ALSA. If the symbol is
    // absent, the default reports stay on.
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&ignoreAlsaError);
    // The handle stays: OpenAL Soft keeps the library loaded anyway.
}

/// The system's OpenAL Soft stands in for the Windows library name.
void* bindSystemOpenAL(const char* name)
{
    // The lambda runs once, at the first entry point asked for, and its result is kept for the
    // life of the process. A null result is kept as well, so a library that could not be opened is
    // not tried again.
    static void* handle = []
    {
        // On a machine without a sound card OpenAL Soft and ALSA would print
        // a screenful into every run. OpenAL Soft reads its log level as it
        // loads; a level the user set stays.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        void* opened = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
        // This has to follow the dlopen above: quietAlsa only finds ALSA once OpenAL has pulled it
        // into the process.
        if (opened)
            quietAlsa();
        return opened;
    }();
    return handle ? dlsym(handle, name) : nullptr;
}

// The comma expression registers the binder while this file's globals are initialised and then
// yields true. From then on Platform::loadLibrary can be asked for kOpenALLibraryName, with
// bindSystemOpenAL answering the symbol lookups.
const bool gOpenALRegistered =
    (Platform::registerBuiltInLibrary(kOpenALLibraryName, &bindSystemOpenAL), true);

// The one library reference that loadOpenAL and unloadOpenAL share, kept with the name it was
// requested under.
struct OpenALLibrary
{
    // The name last asked for, stored even when loading it failed.
    String name;
    StrongRef<DLibrary> library;
};

// A function-local static is built at first use, so callers do not depend on the order in which
// globals of different files are initialised.
OpenALLibrary& openALLibrary()
{
    static OpenALLibrary library;
    return library;
}
} // namespace

bool loadOpenAL(OpenALFnTable& table, const char* libraryName)
{
    (void)gOpenALRegistered;
    OpenALLibrary& loaded = openALLibrary();
    // Loads again for a different name, and also for the same name if the last attempt left no
    // library. Otherwise the held library is reused and only the table is filled again.
    if (loaded.library.isNull() || loaded.name != libraryName)
    {
        loaded.name = libraryName;
        loaded.library = Platform::loadLibrary(libraryName);
    }
    StrongRef<DLibrary>& library = loaded.library;
    // Clears whatever an earlier call bound. After a failure the entries from the missing one
    // onward are null while those before it are set, so callers must go by the return value and
    // not by a single pointer.
    table = OpenALFnTable();
    if (library.isNull())
        return false;
// For alEnable this looks up "alEnable", casts the address to the type of table.alEnable and
// returns false from loadOpenAL if it is null. The macro uses the local names table and library,
// so it works only inside this function.
#define QUENOR_AL_BIND(name)                                                                                 \
    table.name = reinterpret_cast<decltype(table.name)>(library->bind(#name));                               \
    if (!table.name)                                                                                         \
    {                                                                                                        \
        std::fprintf(stderr, "Failed to retrieve '%s' function address\n", #name);                           \
        return false;                                                                                        \
    }
    QUENOR_AL_FUNCTIONS(QUENOR_AL_BIND)
#undef QUENOR_AL_BIND
    return true;
}

void unloadOpenAL()
{
    // Assigning an empty value drops the reference and clears the name, so the next loadOpenAL
    // loads afresh. Function tables filled earlier are not touched and must not be called through
    // once the library is gone.
    openALLibrary() = OpenALLibrary();
}

// Walks the library's device names, opens each in turn with a temporary context, and records what
// it reports. A device that fails to open or gives no context is left out. Without the enumeration
// extension the list stays empty, which init reports as no device.
OpenALDeviceList::OpenALDeviceList(const OpenALFnTable& al)
{
    if (!al.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
        return;
    const ALCchar* names = al.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName = al.alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (!names)
        return;

    std::int32_t count = 0;
    // The names form one block, each ended by a zero byte, with an empty name closing the list.
    // For "A\0BC\0\0" the pointer moves by 2, then by 3, and then stops on the final zero.
    for (const ALCchar* name = names; *name; name += std::strlen(name) + 1, ++count)
    {
        if (defaultName && std::strcmp(name, defaultName) == 0)
            defaultIndex = count;
        ALCdevice* device = al.alcOpenDevice(name);
        if (!device)
            continue;
        if (ALCcontext* context = al.alcCreateContext(device, nullptr))
        {
            // The al calls below work on the current context, so the extension and source checks
            // need this one made current first.
            al.alcMakeContextCurrent(context);
            const ALCchar* specifier = al.alcGetString(device, ALC_DEVICE_SPECIFIER);
            // A missing or empty specifier counts as known and is skipped. The loop below tests
            // known first, so strncmp never sees a null specifier.
            bool known = !specifier || !*specifier;
            // Several listed names may open the same device. Comparing 255 characters matches what
            // the copy below keeps, so a longer name still equals its shortened record.
            for (const OpenALDeviceRecord& record : records)
                known = known || std::strncmp(record.name, specifier, sizeof(record.name) - 1) == 0;
            if (!known)
            {
                OpenALDeviceRecord record;
                std::strncpy(record.name, specifier, sizeof(record.name) - 1);
                al.alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &record.major);
                al.alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &record.minor);
                if (al.alcIsExtensionPresent(device, "ALC_EXT_CAPTURE"))
                    record.caps |= ALCapCapture;
                if (al.alcIsExtensionPresent(device, "ALC_EXT_EFX"))
                    record.caps |= ALCapEFX;
                const struct
                {
                    const char* name;
                    std::uint32_t bit;
                } extensions[] = {{"AL_EXT_OFFSET", ALCapOffset},
                                  {"AL_EXT_LINEAR_DISTANCE", ALCapLinearDistance},
                                  {"AL_EXT_EXPONENT_DISTANCE", ALCapExponentDistance},
                                  {"EAX2.0", ALCapEAX2},
                                  {"EAX3.0", ALCapEAX3},
                                  {"EAX4.0", ALCapEAX4},
                                  {"EAX5.0", ALCapEAX5},
                                  {"EAX-RAM", ALCapEAXRAM}};
                for (const auto& extension : extensions)
                    if (al.alIsExtensionPresent(extension.name))
                        record.caps |= extension.bit;

                // The source limit: as many as the device gives, 256 at most.
                ALuint sources[256] = {};
                // Clears an error left by the queries above, which would otherwise be taken for a
                // failure of the first alGenSources.
                al.alGetError();
                std::int32_t made = 0;
                // Sources are made one at a time so that the first failure gives the exact count:
                // if the 65th fails, made is 64 and sources[0] to sources[63] are valid.
                while (made < 256)
                {
                    al.alGenSources(1, &sources[made]);
                    if (al.alGetError() != AL_NO_ERROR)
                        break;
                    ++made;
                }
                record.maxSources = made;
                al.alDeleteSources(made, sources);
                // OpenAL deletes nothing when a batch call fails, so the sources are then deleted
                // singly and one bad name cannot keep the others alive.
                if (al.alGetError() != AL_NO_ERROR)
                    for (std::int32_t i = 0; i < made; ++i)
                        al.alDeleteSources(1, &sources[i]);
                records.push_back(record);
            }
            // The context is released as current before it is destroyed, and the device is closed
            // only after its context is gone.
            al.alcMakeContextCurrent(nullptr);
            al.alcDestroyContext(context);
        }
        al.alcCloseDevice(device);
    }
    for (OpenALDeviceRecord& record : records)
        record.selected = true;
}

SFXALProvider::~SFXALProvider()
{
    if (mLoaded)
        unloadOpenAL();
    delete mDevices;
}

void SFXALProvider::init()
{
    if (!loadOpenAL(mTable, mLibraryName.c_str()))
    {
        Con::printLine("SFXALProvider - OpenAL not available.");
        setUnavailable(String::format("the library '%s' could not be loaded", mLibraryName.c_str()));
        return;
    }
    // Set before the devices are checked, so the destructor also unloads a library that loaded but
    // gave no device.
    mLoaded = true;
    delete mDevices;
    mDevices = new OpenALDeviceList(mTable);
    if (mDevices->records.empty())
    {
        Con::printLine("SFXALProvider - No valid devices found!");
        setUnavailable(String::format("'%s' opened no device", mLibraryName.c_str()));
        return;
    }
    setUnavailable(String());
    for (const OpenALDeviceRecord& record : mDevices->records)
    {
        int eaxCount = 0;
        for (std::uint32_t bit : {ALCapEAX2, ALCapEAX3, ALCapEAX4, ALCapEAX5})
            eaxCount += (record.caps & bit) ? 1 : 0;
        String eax;
        if (eaxCount > 0)
            eax = String::format("[EAX %d.0] %s", 2 + eaxCount, (record.caps & ALCapEAXRAM) ? "EAX-RAM" : "");
        auto* info = new ALDeviceInfo;
        info->name = record.name;
        // Version 1.1 gives "OpenAL v1.1 " followed by the EAX text, which is empty for a device
        // without EAX bits.
        info->driver = String::format("OpenAL v%d.%d %s", record.major, record.minor, eax.c_str());
        info->hasHardware = eaxCount > 0;
        info->maxBuffers = record.maxSources;
        mDeviceInfo.push_back(info);
    }
    // Reached only with a loaded library and at least one device; both early returns leave the
    // provider off the list.
    addToList(this);
}

SFXDevice* SFXALProvider::createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers)
{
    // The cast gives null for an unknown name as well as for an entry of another type, so both end
    // in the same error.
    auto* info = dynamic_cast<ALDeviceInfo*>(lookupDevice(deviceName));
    if (!info)
    {
        Con::errorLine("SFXALProvider::createDevice - '%s' has no device '%s'", mLibraryName.c_str(),
                       deviceName.c_str());
        return nullptr;
    }
    auto* device = new SFXALDevice(this, mTable, info->name, useHardware, maxBuffers);
    // A device without an opened device and context plays nothing.
    if (!device->isOpen())
    {
        Con::errorLine("SFXALProvider::createDevice - '%s' could not open device '%s'", mLibraryName.c_str(),
                       info->name.c_str());
        // Callers get either an open device or null, never a half-opened one.
        delete device;
        return nullptr;
    }
    return device;
}

namespace _SFXOpenAL
{
struct _ModuleInst final : Module
{
    // Together these two keep the provider alive around the SFX module: it is created before SFX
    // initialises and deleted after SFX has shut down.
    Dependency mBeforeSFX{this, ModeInitialize, Dependency::DependencyBefore, "SFX"};
    Dependency mAfterSFX{this, ModeShutdown, Dependency::DependencyAfter, "SFX"};

    const char* getName() const override { return "OpenAL"; }
    // Only constructs the provider; the library is not opened until init is called on it.
    void initialize() override { mProvider = new SFXALProvider; }
    void shutdown() override
    {
        delete mProvider;
        mProvider = nullptr;
    }

    SFXALProvider* mProvider = nullptr;
} gInstance;
} // namespace _SFXOpenAL
