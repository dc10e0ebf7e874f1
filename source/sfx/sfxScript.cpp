// The global "sfx" script functions: the device, sources made and played
// from script, the 3D settings and the source listing. All of them act on
// the sound system of the main thread.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "math/mMatrix.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxProvider.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace
{
/// The most a device list holds, cut lines included.
constexpr std::size_t kDeviceListChars = 2048;

// Null when no sound system exists, so the functions below test it before each use and fall back
// to an empty, zero or default result.
SFXSystem* sfx()
{
    return SFXSystem::getSingleton();
}

// Index 0 is the function's own name, so script arguments start at 1. A missing argument reads as
// empty text, which spares callers their own range checks.
const char* argText(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? argv[index].getText() : "";
}

// Empty text counts as not given, while "0" counts as given. A script can therefore pass "" to
// skip an optional argument.
bool given(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return *argText(argc, argv, index) != 0;
}

/// The standard text-to-double conversion: words that are not numbers, and
/// the empty text, give 0.
float argFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return static_cast<float>(std::strtod(argText(argc, argv, index), nullptr));
}

/// The identity rotation at the point of the three arguments from first.
MatrixF transformAt(std::int32_t argc, ScriptValueRef* argv, std::int32_t first)
{
    MatrixF transform(true);
    // Missing coordinates read as 0, so a call that gives only x = 5 yields the point (5, 0, 0).
    transform.setPosition(Point3F(argFloat(argc, argv, first), argFloat(argc, argv, first + 1),
                                  argFloat(argc, argv, first + 2)));
    return transform;
}

template <class T>
T* lookup(const char* text)
{
    // The cast gives null both for an unknown name and for an object of another class. Callers
    // rely on this to try one argument first as a track and then as a description.
    return dynamic_cast<T*>(Sim::lookupObject(text));
}

/// A temporary registered profile of the description and file; null (and
/// deleted, with "<function> - unable to create profile") when it cannot be
/// registered.
SFXProfile* temporaryProfile(SFXDescription* description, const char* fileName, const char* function)
{
    // The last argument turns preloading on, so for a description that does not stream,
    // registering the profile already tries to make its buffer.
    auto* profile = new SFXProfile(description, String(StringTable::get().insert(fileName).c_str()), true);
    if (profile->addToSim())
        return profile;
    delete profile;
    Con::errorLine("%s - unable to create profile", function);
    return nullptr;
}

/// The profile goes once no source holds it; in the root group the
/// simulation's shutdown deletes it when no source released it before.
void releaseTemporaryProfile(SFXProfile* profile)
{
    profile->setAutoDelete(true);
    Sim::getRootGroup()->addObject(profile);
}

// Scripts receive 0 when there is no source.
std::int32_t idOf(SFXSource* source)
{
    return source ? static_cast<std::int32_t>(source->getId()) : 0;
}

String getAvailableDevices()
{
    std::string list;
    // Asking for the first provider runs the initialisations still waiting, so the first call may
    // be the one that opens the sound back-ends.
    for (SFXProvider* provider = SFXProvider::firstInList(); provider; provider = provider->nextInList())
        for (SFXDeviceInfo* info : provider->getDeviceInfo())
        {
            // A line that does not fit is cut where the room ends.
            char line[kDeviceListChars];
            // The check at the end of each pass keeps the list at 2046 characters or fewer here,
            // so at least 2 bytes are left. With 2000 characters stored, left is 48 and snprintf
            // writes up to 47 more plus the terminator.
            const std::size_t left = kDeviceListChars - list.size();
            std::snprintf(line, left, "%s\t%s\t%s\t%i\n", provider->getName().c_str(), info->name.c_str(),
                          info->hasHardware ? "1" : "0", static_cast<int>(info->maxBuffers));
            list += line;
            // True at 2047 characters, when only the terminator's place remains. Returning here
            // ends both loops, so later devices are not listed.
            if (list.size() + 1 >= kDeviceListChars)
                return String(list.c_str());
        }
    return String(list.c_str());
}

bool createDevice(const char* provider, const char* device, bool useHardware, std::int32_t maxBuffers)
{
    // Without a sound system the result is false and nothing is created.
    return sfx() && sfx()->createDevice(String(provider), String(device), useHardware, maxBuffers);
}

void deleteDevice()
{
    if (sfx())
        sfx()->deleteDevice();
}

String getDeviceInfo()
{
    SFXDevice* device = sfx() ? sfx()->getDevice() : nullptr;
    // Scripts can tell the absence of a device by the empty text; with a device there are always
    // four tabs, even if the provider field is empty.
    if (!device)
        return String();
    return String::format("%s\t%s\t%s\t%d\t%d",
                          device->getProvider() ? device->getProvider()->getName().c_str() : "",
                          device->getName().c_str(), device->getUseHardware() ? "1" : "0",
                          static_cast<int>(device->getMaxBuffers()), static_cast<int>(device->getCaps()));
}

void stopSource(SFXSource* source)
{
    if (source)
        source->stop(-1.0f);
}

void stopAndDeleteSource(SFXSource* source)
{
    // Deletion goes through the sound system, so without one the source is left as it is.
    if (source && sfx())
        sfx()->stopAndDelete(source);
}

void deleteSourceWhenStopped(SFXSource* source)
{
    if (source && sfx())
        sfx()->deleteWhenStopped(source);
}

const char* getDistanceModel()
{
    // Linear is reported when there is no sound system, the same model setDistanceModel() falls
    // back to.
    const SFXDistanceModel model = sfx() ? sfx()->getDistanceModel() : SFXDistanceModelLinear;
    return Con::getTypedValueText(TypeSFXDistanceModel, &model, 0);
}

void setDistanceModel(const char* name)
{
    // Names compare without case; one not in the table gives Linear.
    SFXDistanceModel model = SFXDistanceModelLinear;
    // The console's type conversion takes an argument array, so the single name is wrapped in one;
    // null becomes empty text.
    const char* argv[1] = {name ? name : ""};
    Con::setTypedValue(TypeSFXDistanceModel, &model, 0, 1, argv);
    // Whatever the conversion left in model, only Logarithmic or Linear reaches the sound system.
    if (model != SFXDistanceModelLogarithmic)
        model = SFXDistanceModelLinear;
    if (sfx())
        sfx()->setDistanceModel(model);
}

float getDopplerFactor()
{
    return sfx() ? sfx()->getDopplerFactor() : 0.0f;
}

void setDopplerFactor(float factor)
{
    // The negated comparison also refuses NaN, for which every ordered comparison is false; a
    // plain test for factor < 0 would let it through.
    if (!(factor >= 0.0f))
    {
        Con::errorLine("sfxSetDopplerFactor - factor must be >0");
        return;
    }
    if (sfx())
        sfx()->setDopplerFactor(factor);
}

float getRolloffFactor()
{
    return sfx() ? sfx()->getRolloffFactor() : 0.0f;
}

void setRolloffFactor(float factor)
{
    // Zero is refused here, unlike for the doppler factor, and the negated form catches NaN as
    // well.
    if (!(factor > 0.0f))
    {
        Con::errorLine("sfxSetRolloffFactor - factor must be >0");
        return;
    }
    if (sfx())
        sfx()->setRolloffFactor(factor);
}

void dumpSources(bool includeGroups)
{
    if (sfx())
        sfx()->dumpSources(nullptr, includeGroups);
}

String dumpSourcesToString(bool includeGroups)
{
    String text;
    // Given a string, the listing goes into it; dumpSources() passes null to send it to the
    // console. Without a sound system the text stays empty.
    if (sfx())
        sfx()->dumpSources(&text, includeGroups);
    return text;
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(sfxGetAvailableDevices, getAvailableDevices, "String sfxGetAvailableDevices()",
                        "Get a list of all available sound devices: one line per device of provider, device "
                        "name, hardware flag and voice limit, separated by tabs.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(
    sfxCreateDevice, createDevice,
    "bool sfxCreateDevice( String provider, String device, bool useHardware, S32 maxBuffers )",
    "Try to create a new sound device using the given properties.\n@return True if the "
    "device was created.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION0(
    sfxDeleteDevice, deleteDevice, "void sfxDeleteDevice()",
    "Delete the currently active sound device and release all its resources.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION0(
    sfxGetDeviceInfo, getDeviceInfo, "String sfxGetDeviceInfo()",
    "Return information about the currently active sound device: provider, name, hardware "
    "flag, voice limit and capability bits, separated by tabs.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxStop, stopSource, "void sfxStop( SFXSource* source )",
                       "Stop playback of the given source.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxStopAndDelete, stopAndDeleteSource, "void sfxStopAndDelete( SFXSource* source )",
                       "Stop playback of the given source (fading out if it has a fade-out time) and then "
                       "delete it.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxDeleteWhenStopped, deleteSourceWhenStopped,
                       "void sfxDeleteWhenStopped( SFXSource* source )",
                       "Mark the given source for deletion as soon as it has stopped playing.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION0(sfxGetDistanceModel, getDistanceModel, "SFXDistanceModel sfxGetDistanceModel()",
                        "Get the falloff curve used for volume attenuation of 3D sounds.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxSetDistanceModel, setDistanceModel,
                       "void sfxSetDistanceModel( SFXDistanceModel model )",
                       "Set the falloff curve used for volume attenuation of 3D sounds.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION0(sfxGetDopplerFactor, getDopplerFactor, "F32 sfxGetDopplerFactor()",
                        "Get the current global doppler effect setting.\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxSetDopplerFactor, setDopplerFactor, "void sfxSetDopplerFactor( F32 value )",
                       "Set the global doppler effect scale factor (0 or more).\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION0(
    sfxGetRolloffFactor, getRolloffFactor, "F32 sfxGetRolloffFactor()",
    "Get the current global scale factor applied to volume attenuation of 3D sounds.\n@ingroup "
    "SFX");
ENGINE_SCRIPT_FUNCTION(sfxSetRolloffFactor, setRolloffFactor, "void sfxSetRolloffFactor( F32 value )",
                       "Set the global scale factor to apply to volume attenuation of 3D sounds (above "
                       "0).\n@ingroup SFX");
ENGINE_SCRIPT_FUNCTION(sfxDumpSources, dumpSources, "void sfxDumpSources( bool includeGroups = false )",
                       "Dump information about all current sources to the console.\n@ingroup SFX", false);
ENGINE_SCRIPT_FUNCTION(sfxDumpSourcesToString, dumpSourcesToString,
                       "String sfxDumpSourcesToString( bool includeGroups = false )",
                       "Dump information about all current sources to a string.\n@ingroup SFX", false);

// The argument limits count the function name. The longest form is name, description, file name,
// x, y and z, which makes 6.
ConsoleFunction(
    sfxCreateSource, std::int32_t, 2, 6,
    "( SFXTrack track | ( SFXDescription description, string filename ) [, float x, float y, float z "
    "] ) Creates a new paused sound source using a profile or a description and filename.  The "
    "return value is the source which must be released by delete().\n@hide")
{
    SFXSystem* system = sfx();
    if (!system)
        return 0;
    if (auto* track = lookup<SFXTrack>(argText(argc, argv, 1)))
    {
        // The first coordinate alone decides whether the source gets a transform; y and z may be
        // left out and then read as 0.
        if (given(argc, argv, 2))
        {
            const MatrixF transform = transformAt(argc, argv, 2);
            return idOf(system->createSource(track, &transform));
        }
        return idOf(system->createSource(track));
    }
    if (auto* description = lookup<SFXDescription>(argText(argc, argv, 1)))
    {
        // The file name takes argument 2 in this form, so the coordinates start at 3 instead of 2.
        SFXProfile* profile = temporaryProfile(description, argText(argc, argv, 2), "sfxCreateSource");
        if (!profile)
            return 0;
        SFXSource* source = nullptr;
        if (given(argc, argv, 3))
        {
            const MatrixF transform = transformAt(argc, argv, 3);
            source = system->createSource(profile, &transform);
        }
        else
            source = system->createSource(profile);
        // Handed over only after the source was made, since from then on the profile lives as long
        // as a source holds it. This also runs when no source could be made, so the root group
        // still owns the profile.
        releaseTemporaryProfile(profile);
        return idOf(source);
    }
    Con::printLine("Unable to locate sound track/description '%s'", argText(argc, argv, 1));
    return 0;
}

ConsoleFunction(
    sfxPlay, std::int32_t, 2, 5,
    "Start playing the given source or create a new source for the given track and play it.\n@hide")
{
    SFXSystem* system = sfx();
    // An existing source is looked up only when no position is given; with one, the first argument
    // must name a track.
    if (!given(argc, argv, 2))
        if (auto* source = lookup<SFXSource>(argText(argc, argv, 1)))
        {
            // A source the script already owns is only started. Unlike the new source made further
            // down, it is not marked for deletion when it stops.
            source->play(-1.0f);
            return idOf(source);
        }
    auto* track = lookup<SFXTrack>(argText(argc, argv, 1));
    if (!track)
    {
        Con::printLine("Unable to locate sfx track '%s'", argText(argc, argv, 1));
        return 0;
    }
    Point3F position(0.0f, 0.0f, 0.0f);
    // A position may be one text or three arguments. In the text form "1 2 3" sets all three,
    // while "1 2" gives (1, 2, 0), because sscanf leaves unread numbers at their initial 0. Any
    // other combination, such as x and y alone, keeps the origin.
    if (given(argc, argv, 2) && !given(argc, argv, 3) && !given(argc, argv, 4))
        (void)std::sscanf(argText(argc, argv, 2), "%g %g %g", &position.x, &position.y, &position.z);
    else if (given(argc, argv, 2) && given(argc, argv, 3) && given(argc, argv, 4))
        position.set(argFloat(argc, argv, 2), argFloat(argc, argv, 3), argFloat(argc, argv, 4));
    MatrixF transform(true);
    transform.setPosition(position);
    // The transform is passed even when no position was given, so the source is then created at
    // the origin.
    SFXSource* source = system ? system->createSource(track, &transform) : nullptr;
    if (!source)
        return 0;
    // Marked before it plays, so the deletion is already arranged however soon the source stops.
    // The script gets the id but need not delete the source.
    system->deleteWhenStopped(source);
    source->play(-1.0f);
    return idOf(source);
}

// The limits again count the function name: name, description, file name, x, y, z and fade-in time
// make 7. The track form has no file name and so ends one argument earlier.
ConsoleFunction(
    sfxPlayOnce, std::int32_t, 2, 7,
    "SFXSource sfxPlayOnce( ( SFXTrack track | SFXDescription description, string filename ) [, float "
    "x, float y, float z, float fadeInTime=-1 ] ) Create a new play-once source for the given profile "
    "or description+filename and start playback of the source.\n@hide")
{
    SFXSystem* system = sfx();
    if (!system)
        return 0;
    if (auto* track = lookup<SFXTrack>(argText(argc, argv, 1)))
    {
        // Without a position the sound system does the whole job in playOnce(), with no transform
        // and -1 as the fade-in time.
        if (!given(argc, argv, 2))
            return idOf(system->playOnce(track, nullptr, -1.0f));
        const MatrixF transform = transformAt(argc, argv, 2);
        // The positioned track form does the steps itself: create the source, mark it for
        // deletion, then play it.
        SFXSource* source = system->createSource(track, &transform);
        if (source)
        {
            system->deleteWhenStopped(source);
            source->play(argFloat(argc, argv, 5));
        }
        return idOf(source);
    }
    if (auto* description = lookup<SFXDescription>(argText(argc, argv, 1)))
    {
        SFXProfile* profile = temporaryProfile(description, argText(argc, argv, 2), "sfxPlayOnce");
        if (!profile)
            return 0;
        SFXSource* source = nullptr;
        if (given(argc, argv, 3))
        {
            const MatrixF transform = transformAt(argc, argv, 3);
            // Argument 6 is the fade-in time. The count is tested because argFloat() would turn a
            // missing argument into 0 rather than the documented default of -1.
            source = system->playOnce(profile, &transform, argc > 6 ? argFloat(argc, argv, 6) : -1.0f);
        }
        else
            source = system->playOnce(profile, nullptr, -1.0f);
        // As in sfxCreateSource, the profile is handed over after the source exists, and also when
        // playOnce() returned null.
        releaseTemporaryProfile(profile);
        return idOf(source);
    }
    Con::errorLine("sfxPlayOnce - Unable to locate sound track/description '%s'", argText(argc, argv, 1));
    return 0;
}
