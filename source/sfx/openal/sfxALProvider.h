// The OpenAL back-end's provider: binds the OpenAL library's entry points
// into one function table at run time, lists the output devices with their
// versions, extensions and source limits, and makes SFXALDevices.
//
// Contract: main thread only. The library is loaded once per process and
// unloaded with the last provider. A missing library or entry point leaves
// the provider unavailable (it never joins the usable list).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "sfx/sfxProvider.h"

/// The OpenAL entry points the back-end calls, in binding order.
struct OpenALFnTable
{
// One list serves two uses: here it declares the table's pointers, and in loadOpenAL it binds
// them, so a name added once is both declared and bound. A name must be declared in al.h or alc.h,
// because its pointer type is taken from there. Everything listed is mandatory: adding an
// extension function would make loadOpenAL fail on libraries that lack it.
#define QUENOR_AL_FUNCTIONS(X)                                                                               \
    X(alEnable)                                                                                              \
    X(alDisable)                                                                                             \
    X(alIsEnabled)                                                                                           \
    X(alGetBoolean)                                                                                          \
    X(alGetInteger)                                                                                          \
    X(alGetFloat)                                                                                            \
    X(alGetDouble)                                                                                           \
    X(alGetBooleanv)                                                                                         \
    X(alGetIntegerv)                                                                                         \
    X(alGetFloatv)                                                                                           \
    X(alGetDoublev)                                                                                          \
    X(alGetString)                                                                                           \
    X(alGetError)                                                                                            \
    X(alIsExtensionPresent)                                                                                  \
    X(alGetProcAddress)                                                                                      \
    X(alGetEnumValue)                                                                                        \
    X(alListeneri)                                                                                           \
    X(alListenerf)                                                                                           \
    X(alListener3f)                                                                                          \
    X(alListenerfv)                                                                                          \
    X(alGetListeneri)                                                                                        \
    X(alGetListenerf)                                                                                        \
    X(alGetListener3f)                                                                                       \
    X(alGetListenerfv)                                                                                       \
    X(alGenSources)                                                                                          \
    X(alDeleteSources)                                                                                       \
    X(alIsSource)                                                                                            \
    X(alSourcei)                                                                                             \
    X(alSourcef)                                                                                             \
    X(alSource3f)                                                                                            \
    X(alSourcefv)                                                                                            \
    X(alGetSourcei)                                                                                          \
    X(alGetSourcef)                                                                                          \
    X(alGetSourcefv)                                                                                         \
    X(alSourcePlayv)                                                                                         \
    X(alSourceStopv)                                                                                         \
    X(alSourcePlay)                                                                                          \
    X(alSourcePause)                                                                                         \
    X(alSourceStop)                                                                                          \
    X(alSourceRewind)                                                                                        \
    X(alGenBuffers)                                                                                          \
    X(alDeleteBuffers)                                                                                       \
    X(alIsBuffer)                                                                                            \
    X(alBufferData)                                                                                          \
    X(alGetBufferi)                                                                                          \
    X(alGetBufferf)                                                                                          \
    X(alSourceQueueBuffers)                                                                                  \
    X(alSourceUnqueueBuffers)                                                                                \
    X(alDistanceModel)                                                                                       \
    X(alDopplerFactor)                                                                                       \
    X(alDopplerVelocity)                                                                                     \
    X(alcGetString)                                                                                          \
    X(alcGetIntegerv)                                                                                        \
    X(alcOpenDevice)                                                                                         \
    X(alcCloseDevice)                                                                                        \
    X(alcCreateContext)                                                                                      \
    X(alcMakeContextCurrent)                                                                                 \
    X(alcProcessContext)                                                                                     \
    X(alcGetCurrentContext)                                                                                  \
    X(alcGetContextsDevice)                                                                                  \
    X(alcSuspendContext)                                                                                     \
    X(alcDestroyContext)                                                                                     \
    X(alcGetError)                                                                                           \
    X(alcIsExtensionPresent)                                                                                 \
    X(alcGetProcAddress)                                                                                     \
    X(alcGetEnumValue)

// For alEnable this gives a member alEnable with the type of a pointer to the header's function.
// decltype does not evaluate its operand, so no link to the OpenAL library arises. The leading ::
// is needed because the member has the same name as the function.
#define QUENOR_AL_MEMBER(name) decltype(&::name) name = nullptr;
    // The pointers start as null, which is why assigning a fresh OpenALFnTable clears a table
    // before it is bound again.
    QUENOR_AL_FUNCTIONS(QUENOR_AL_MEMBER)
#undef QUENOR_AL_MEMBER
};

/// The library the provider opens unless told otherwise; the system's
/// OpenAL Soft answers to it.
inline constexpr const char* kOpenALLibraryName = "openal32.dll";

/// Loads the library (once per name) and binds every entry point; false at
/// a missing library or entry point, whose name goes to stderr.
bool loadOpenAL(OpenALFnTable& table, const char* libraryName = kOpenALLibraryName);
/// Drops the process's reference to the library.
void unloadOpenAL();

/// Extensions a device record may have, one bit each.
enum OpenALCapability : std::uint32_t
{
    // This bit and the next come from alcIsExtensionPresent, which is asked about the opened
    // device.
    ALCapCapture = 1u << 0,
    ALCapEFX = 1u << 1,
    // From here on the bits come from alIsExtensionPresent, which answers for the current context
    // and therefore needs one.
    ALCapOffset = 1u << 2,
    ALCapLinearDistance = 1u << 3,
    ALCapExponentDistance = 1u << 4,
    // The four EAX version bits are independent: a device may set several. SFXALProvider::init
    // counts them, and one is enough for the device to be reported as having hardware.
    ALCapEAX2 = 1u << 5,
    ALCapEAX3 = 1u << 6,
    ALCapEAX4 = 1u << 7,
    ALCapEAX5 = 1u << 8,
    // Not part of that count. Set without a version bit, it changes neither the driver text nor
    // the hardware flag.
    ALCapEAXRAM = 1u << 9,
};

// What was learned about one device while it was briefly open. It holds plain values and no OpenAL
// handles, so it stays readable after the device is closed and even after the library is unloaded.
struct OpenALDeviceRecord
{
    // The specifier the opened device reported, cut to 255 characters. The zero fill matters: the
    // copy writes at most 255 characters, so the last byte stays zero and ends the string.
    char name[256] = {};
    // The ALC version the device reports, major part here and minor part below; 1 and 1 are shown
    // as v1.1.
    std::int32_t major = 0;
    std::int32_t minor = 0;
    // OpenALCapability bits joined by OR. Capture and EFX together give 1 + 2 = 3.
    std::uint32_t caps = 0;
    // The number of sources that could really be created in the probe, from 0 to 256. A device
    // that offers more is still recorded as 256.
    std::int32_t maxSources = 0;
    // False while the record is being filled; the list's constructor sets it for all records at
    // its end.
    bool selected = false;
};

/// The devices the library lists, each opened once to read its details.
struct OpenALDeviceList
{
    // Needs a table that loadOpenAL filled successfully, since the pointers are called without a
    // null check. The probe makes its own contexts current and leaves none current afterwards, so
    // a caller with a context in use must make it current again.
    explicit OpenALDeviceList(const OpenALFnTable& table);

    // One record per distinct device specifier, in the order the library lists them. It can be
    // shorter than the library's name list, because names that fail to open or lead to a device
    // already recorded add nothing.
    Vector<OpenALDeviceRecord> records;
    // Counted along the library's name list; it stays 0 when no listed name equals the default
    // one.
    std::int32_t defaultIndex = 0;
    std::int32_t filterIndex = 0;
};

// Used in a fixed order: construct it, call init, then createDevice for the names init found.
// Before init, or after a failed one, there are no device entries for createDevice to match, so it
// returns null.
class SFXALProvider : public SFXProvider
{
public:
    // Adds no data. Its own type lets createDevice check by dynamic_cast that an entry was made by
    // this provider class.
    class ALDeviceInfo : public SFXDeviceInfo
    {
    };

    /// The library is opened by init.
    explicit SFXALProvider(const char* libraryName = kOpenALLibraryName)
        : SFXProvider("OpenAL"), mLibraryName(libraryName)
    {
    }
    // Unloads the library only if init loaded it, so a provider that never got that far leaves the
    // shared reference alone.
    ~SFXALProvider() override;

    // Binds the table, probes the devices, and turns each record into an ALDeviceInfo. Failure is
    // not returned but passed to setUnavailable with a reason, and the provider then stays off the
    // list.
    void init() override;
    // Returns a new device that opened successfully, or null after logging an error. The table
    // goes to the device, so it must have been bound by init.
    SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) override;

    // Refers to the provider's own member, so it must not be used after the provider is gone. Its
    // pointers are null until init has bound them.
    const OpenALFnTable& getTable() const { return mTable; }

private:
    // Filled by init, used for the probe, and handed to the devices that createDevice makes.
    OpenALFnTable mTable;
    // Passed to loadOpenAL by init and quoted in the error texts, so a log shows which library was
    // meant.
    String mLibraryName;
    // Owned. Null until init has loaded the library; another successful load replaces it, and the
    // destructor frees it.
    OpenALDeviceList* mDevices = nullptr;
    // Records that loadOpenAL succeeded, not that a device was found. The destructor decides by it
    // whether to unload.
    bool mLoaded = false;
};
