// Adapter registry, adapter choice and device creation.
#include "gfx/gfxInit.h"

#include <strings.h>

#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineExports.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxEngineExport.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "gfx/gfxTextureManager.h"
#include "math/mPoint3.h"
#include "platform/script/platformStdout.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Owns the adapters; a program that ends without the module's shutdown
// still frees them.
struct GFXAdapterList
{
    Vector<GFXAdapter*> adapters;
    // After cleanup has run the vector is empty, because cleanup pops each pointer it deletes, so
    // nothing is deleted twice here.
    ~GFXAdapterList()
    {
        for (GFXAdapter* adapter : adapters)
            delete adapter;
    }
};

// The list is built on first use and handed out by reference, so the callers below read and change
// the one shared vector. The pointers in it are owned by the list; whoever receives one must not
// delete it.
Vector<GFXAdapter*>& adapterList()
{
    static GFXAdapterList sList;
    return sList.adapters;
}

// Returns the pointer itself by reference, so that getRegisterDeviceSignal can fill the slot and
// cleanup can delete the signal and put null back. Null means that no signal has been made since
// the start or the last cleanup.
GFXInit::RegisterDeviceSignal*& registerSignalSlot()
{
    static GFXInit::RegisterDeviceSignal* sSignal = nullptr;
    return sSignal;
}

// Set by init and cleared only by cleanup. It does not tell whether the adapters were probed;
// gProbePending holds that.
bool gGFXInitDone = false;
// The adapters are probed (a device of each back-end made and asked) the
// first time one is asked for: a script that draws nothing never starts
// the video system or loads a driver.
bool gProbePending = false;

// Head of a linked list threaded through the registration objects themselves. It is a
// function-local static because registrations are made by constructors at program start, when the
// order of initialization between source files is not fixed.
GFXInit::BackendRegistration*& backendRegistrations()
{
    static GFXInit::BackendRegistration* sFirst = nullptr;
    return sFirst;
}

// Indexed by GFXAdapterType, so the order must follow the enumeration: getAdapterNameFromType
// reads entry type, and getAdapterTypeFromName turns the position of a match back into the type. A
// new adapter type needs its name at the matching place.
const char* const kRendererNames[GFXAdapterType_Count] = {"OpenGL", "D3D9", "D3D8", "NullDevice", "Xenon"};

// Copies into an array of MaxAdapterNameLen characters. Null becomes the empty string, and a
// longer name is cut to MaxAdapterNameLen - 1 characters.
void copyAdapterName(char* destination, const char* name)
{
    std::strncpy(destination, name ? name : "", GFXAdapter::MaxAdapterNameLen - 1);
    // strncpy writes no terminator when the source fills the whole length it was given, so the
    // last character is set by hand.
    destination[GFXAdapter::MaxAdapterNameLen - 1] = '\0';
}
} // namespace

void GFXAdapter::setName(const char* name)
{
    copyAdapterName(mName, name);
}

void GFXAdapter::setOutputName(const char* name)
{
    copyAdapterName(mOutputName, name);
}

// Pushes this object on the front of the list: mNext takes the old head in the initializer list,
// before the body replaces it. The list keeps the object's address, so the object must stay alive
// and in place as long as the signal can be rebuilt.
GFXInit::BackendRegistration::BackendRegistration(AdapterListener listener, float order)
    : mListener(listener), mOrder(order), mNext(backendRegistrations())
{
    backendRegistrations() = this;
}

// Makes the signal on first use and subscribes each registration in the list to it. The list runs
// from the newest registration to the oldest, so mOrder is passed along with each listener. A
// registration made once the signal exists is not subscribed until cleanup deletes the signal and
// a later call makes a new one.
GFXInit::RegisterDeviceSignal& GFXInit::getRegisterDeviceSignal()
{
    RegisterDeviceSignal*& signal = registerSignalSlot();
    if (!signal)
    {
        signal = new RegisterDeviceSignal();
        for (BackendRegistration* walk = backendRegistrations(); walk; walk = walk->mNext)
            signal->subscribe(walk->mListener, walk->mOrder);
    }
    return *signal;
}

// Only marks the probe as waiting; no back end is asked here. A second call changes nothing until
// cleanup has reset the flags.
void GFXInit::init()
{
    if (gGFXInitDone)
        return;
    gGFXInitDone = true;
    gProbePending = true;
}

void GFXInit::probeIfPending()
{
    if (!gProbePending)
        return;
    // Must be cleared before enumerateAdapters is called: that function comes back here while the
    // flag is set, and the two would call each other without end. It also means a listener that
    // asks for adapters during the probe sees the list as filled so far.
    gProbePending = false;
    // The report belongs to the start, which kept it off standard output.
    const Platform::StartupLinesOffStandardOutput startupLines;
    Con::printLine("GFX Init:");
    enumerateAdapters();
    for (GFXAdapter* adapter : adapterList())
    {
        switch (adapter->mType)
        {
        case Direct3D9:
            Con::printLine("   Direct 3D (version 9.x) device found");
            break;
        case Direct3D8:
            Con::printLine("   Direct 3D (version 8.1) device found");
            break;
        case OpenGL:
            Con::printLine("   OpenGL device found");
            break;
        case NullDevice:
            Con::printLine("   Null device found");
            break;
        default:
            Con::printLine("   Unknown device found");
            break;
        }
    }
    if (adapterList().empty())
        Con::errorLine("Could not find a display adapter");
    Con::printLine("%s", "");
}

// Returns the registry to its state before init. Adapter pointers handed out earlier dangle from
// here on. The list of back-end registrations is kept, so the next signal gets the same listeners
// again. Until init runs once more, the getters find an empty list and start no probe.
void GFXInit::cleanup()
{
    Vector<GFXAdapter*>& adapters = adapterList();
    while (!adapters.empty())
    {
        delete adapters.last();
        adapters.pop_back();
    }
    delete registerSignalSlot();
    registerSignalSlot() = nullptr;
    gGFXInitDone = false;
    gProbePending = false;
}

// With a probe waiting, goes through probeIfPending so the result is logged; that call returns
// here with the flag down and reaches the notify below. Otherwise it asks the back ends directly,
// without the log.
void GFXInit::enumerateAdapters()
{
    if (gProbePending)
    {
        probeIfPending();
        return;
    }
    // The listeners append, so a second notify on a filled list would enter the adapters twice. An
    // empty list is asked for again on each call, which the getters do not do once the first probe
    // is over.
    if (!adapterList().empty())
        return;
    getRegisterDeviceSignal().notify(adapterList());
}

// Replaces the contents of the caller's vector with the pointers. The adapters themselves stay
// with the registry.
void GFXInit::getAdapters(Vector<GFXAdapter*>* adapters)
{
    probeIfPending();
    adapters->clear();
    for (GFXAdapter* adapter : adapterList())
        adapters->push_back(adapter);
}

std::uint32_t GFXInit::getAdapterCount()
{
    probeIfPending();
    return adapterList().size();
}

GFXAdapter* GFXInit::getAdapter(std::int32_t index)
{
    probeIfPending();
    // The sign is tested first, since -1 cast to unsigned would become 4294967295. The same index
    // can name another adapter after a cleanup and a new probe.
    if (index < 0 || static_cast<std::uint32_t>(index) >= adapterList().size())
        return nullptr;
    return adapterList()[static_cast<std::uint32_t>(index)];
}

// Walks the list in order, so among several matches the one registered first wins.
GFXAdapter* GFXInit::getAdapterOfType(GFXAdapterType type, const char* outputDevice)
{
    probeIfPending();
    const bool anyOutput = !outputDevice || !*outputDevice;
    for (GFXAdapter* adapter : adapterList())
    {
        if (adapter->mType != type)
            continue;
        const std::size_t length = std::strlen(adapter->mOutputName);
        // The length compared is that of the adapter's name, so outputDevice may be longer but not
        // shorter: an adapter on "HDMI" answers a request for "HDMI-1", while one on "HDMI-1" does
        // not answer "HDMI". Testing anyOutput first keeps a null outputDevice away from strncmp.
        if (anyOutput || length == 0 || std::strncmp(outputDevice, adapter->mOutputName, length) == 0)
            return adapter;
    }
    return nullptr;
}

// Tries the requested type, then OpenGL, then the null device, and logs each step down. The
// adapter returned can therefore be of another type than the one asked for, and callers that care
// must look at its mType. Null comes back only when the last lookup fails too.
GFXAdapter* GFXInit::chooseAdapter(GFXAdapterType type, const char* outputDevice)
{
    if (GFXAdapter* adapter = getAdapterOfType(type, outputDevice))
        return adapter;
    // A request for OpenGL has just failed with the same arguments, so it is not looked up again.
    if (type != OpenGL)
    {
        Con::errorLine(
            "The requested renderer, %s, doesn't seem to be available. Trying the default, OpenGL.",
            getAdapterNameFromType(type));
        if (GFXAdapter* adapter = getAdapterOfType(OpenGL, outputDevice))
            return adapter;
    }
    Con::errorLine("The OpenGL renderer doesn't seem to be available. Trying the GFXNulDevice.");
    // The output name is dropped here: the null device is accepted whatever output was asked for.
    return getAdapterOfType(NullDevice, "");
}

const char* GFXInit::getAdapterNameFromType(GFXAdapterType type)
{
    if (type < 0 || type >= GFXAdapterType_Count)
    {
        Con::errorLine("GFXInit::getAdapterNameFromType - Invalid renderer type, defaulting to OpenGL");
        return kRendererNames[OpenGL];
    }
    return kRendererNames[type];
}

// Compares without regard to case, so "d3d9" finds entry 1 of the table. A null, empty or unknown
// name logs an error and yields Direct3D9, which chooseAdapter may then replace by OpenGL or the
// null device.
GFXAdapterType GFXInit::getAdapterTypeFromName(const char* name)
{
    for (std::int32_t i = 0; i < GFXAdapterType_Count; ++i)
        if (name && strcasecmp(name, kRendererNames[i]) == 0)
            return static_cast<GFXAdapterType>(i);
    Con::errorLine("GFXInit::getAdapterTypeFromName - Invalid renderer name, defaulting to D3D9");
    return Direct3D9;
}

GFXAdapter* GFXInit::getBestAdapterChoice()
{
    const char* renderer = Con::getVariableText("$pref::Video::displayDevice");
    Con::printLine("%s - adapter from prefs: %s", "GFXInit::getBestAdapterChoice", renderer);
    const String outputDevice = Con::getVariableText("$pref::Video::displayOutputDevice");

    const GFXAdapterType requested = getAdapterTypeFromName(renderer);
    // The null device is no choice a player makes: asking for it picks the
    // best real adapter. A run without a display makes its null device
    // first (createNullDevice), which the canvas then uses.
    GFXAdapter* adapter = chooseAdapter(requested, outputDevice.c_str());
    // The chosen adapter is taken even when chooseAdapter had to fall back to another type. The
    // automatic choice below is thus reached in two cases only: the preferences name the null
    // device, or not one of the three lookups found an adapter.
    if (adapter && requested != NullDevice)
    {
        Con::printLine("%s - adapter from preferences chosen: %s", "GFXInit::getBestAdapterChoice",
                       adapter->getName());
        return adapter;
    }

    Con::printLine("%s - adapter from preferences not chosen, auto-selecting...",
                   "GFXInit::getBestAdapterChoice");
    GFXAdapter* bestD3D9 = nullptr;
    GFXAdapter* bestOpenGL = nullptr;
    GFXAdapter* firstD3D8 = nullptr;
    // Starting at zero with a strict comparison means that an adapter reporting shader model 0
    // never becomes the best of its type, and that the first of equals stays. OpenGL adapters with
    // models 3.0, 4.0 and 4.0 give the second one.
    float bestD3D9Model = 0.0f;
    float bestOpenGLModel = 0.0f;
    GFXAdapter* firstOther = nullptr;
    for (GFXAdapter* candidate : adapterList())
    {
        if (candidate->mType == Direct3D9 && candidate->mShaderModel > bestD3D9Model)
        {
            bestD3D9 = candidate;
            bestD3D9Model = candidate->mShaderModel;
        }
        else if (candidate->mType == OpenGL && candidate->mShaderModel > bestOpenGLModel)
        {
            bestOpenGL = candidate;
            bestOpenGLModel = candidate->mShaderModel;
        }
        else if (candidate->mType == Direct3D8 && !firstD3D8)
        {
            firstD3D8 = candidate;
        }
        // Stands outside the chain above, so it sees each candidate: the first one that is not a
        // null device is kept as the last resort, including those that the shader model test
        // passed over.
        if (candidate->mType != NullDevice && !firstOther)
            firstOther = candidate;
    }
    // The type counts before the shader model: a Direct3D 9 adapter with model 2.0 is taken ahead
    // of an OpenGL one with 4.0. When the list holds nothing but null devices, or nothing at all,
    // the result is null.
    if (bestD3D9)
        return bestD3D9;
    if (bestOpenGL)
        return bestOpenGL;
    if (firstD3D8)
        return firstD3D8;
    return firstOther;
}

// A null adapter returns at once and raises no event. The new device is returned as a plain
// pointer and is not recorded here.
GFXDevice* GFXInit::createDevice(GFXAdapter* adapter)
{
    if (!adapter)
        return nullptr;
    Con::printLine("Attempting to create GFX device: %s [%s]", adapter->getName(), adapter->getOutputName());
    // An adapter without a create delegate counts as a failed creation. The delegate gets mIndex,
    // the adapter's own number, which is not its position in the registry's list.
    GFXDevice* device = adapter->mCreateDeviceInstanceDelegate
                            ? adapter->mCreateDeviceInstanceDelegate(adapter->mIndex)
                            : nullptr;
    if (device)
    {
        Con::printLine("Device created, setting adapter and enumerating modes");
        device->assignAdapter(*adapter);
        device->enumerateVideoModes();
    }
    else
    {
        Con::errorLine("Failed to create GFX device");
    }
    // Raised after the adapter is assigned and the modes are listed, so listeners find both done.
    // It is raised after a failed creation as well, so the event alone does not prove that there
    // is a device.
    GFXDevice::raiseDeviceEvent(GFXDevice::deCreate);
    return device;
}

// Keeps an existing device of whatever type and only turns its rendering off; the adapter chosen
// here is used just when there is no device yet. With neither a device nor an adapter it returns
// without doing anything.
void GFXInit::createNullDevice()
{
    enumerateAdapters();
    GFXAdapter* adapter = chooseAdapter(NullDevice, "");
    GFXDevice* device = GFXDevice::get();
    if (!device)
    {
        if (!adapter)
            return;
        device = createDevice(adapter);
        if (!device)
            return;
    }
    device->setAllowRender(false);
}

GFXVideoMode GFXInit::getInitialVideoMode()
{
    GFXVideoMode mode;
    mode.parseFromString(Con::getVariableText("$pref::Video::mode"));
    return mode;
}

// ---- Script functions and engine exports -------------------------------------

namespace
{
// Copies text into the console's return storage, because the callers pass the characters of a
// temporary String that dies at the end of their return statement. The length plus one takes the
// terminator along: "D3D9" needs 5 bytes.
const char* returnText(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* result = Con::reserveReturnText(static_cast<std::uint32_t>(length + 1));
    std::memcpy(result, text, length + 1);
    return result;
}

// The script name of an adapter type; a value without one prints as its
// number.
String adapterTypeText(GFXAdapterType type)
{
    if (type >= 0 && type < GFXAdapterType_Count)
        return kRendererNames[type];
    return String::format("%d", static_cast<int>(type));
}

// Packs width, height and bit depth into x, y and z. Without a window manager all three are zero.
Point3F scriptGetDesktopResolution()
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    if (!manager)
        return Point3F(0.0f, 0.0f, 0.0f);
    const Point2I size = manager->getDesktopResolution();
    return Point3F(static_cast<float>(size.x), static_cast<float>(size.y),
                   static_cast<float>(manager->getDesktopBitDepth()));
}

std::int32_t gfxInitGetAdapterCount()
{
    return static_cast<std::int32_t>(GFXInit::getAdapterCount());
}

String gfxInitGetAdapterName(std::int32_t index)
{
    GFXAdapter* adapter = GFXInit::getAdapter(index);
    if (!adapter)
    {
        Con::errorLine("GFXInit::getAdapterName - Out of range adapter index.");
        return String();
    }
    return adapter->getName();
}

String gfxInitGetAdapterOutputName(std::int32_t index)
{
    GFXAdapter* adapter = GFXInit::getAdapter(index);
    if (!adapter)
    {
        Con::errorLine("GFXInit::getAdapterOutputName - Out of range adapter index.");
        return String();
    }
    return adapter->getOutputName();
}

// A bad index answers GFXAdapterType_Count, which is no real type. adapterTypeText has no name for
// it, so a script sees that number as text.
GFXAdapterType gfxInitGetAdapterType(std::int32_t index)
{
    GFXAdapter* adapter = GFXInit::getAdapter(index);
    if (!adapter)
    {
        Con::errorLine("GFXInit::getAdapterType - Out of range adapter index.");
        return GFXAdapterType_Count;
    }
    return adapter->mType;
}

float gfxInitGetAdapterShaderModel(std::int32_t index)
{
    GFXAdapter* adapter = GFXInit::getAdapter(index);
    if (!adapter)
    {
        Con::errorLine("GFXInit::getAdapterShaderModel - Out of range adapter index.");
        return -1.0f;
    }
    return adapter->mShaderModel;
}

// Runs the whole choice again on each call, log lines included, so the answer follows the current
// preferences. Returns -1 when there is no choice.
std::int32_t gfxInitGetDefaultAdapterIndex()
{
    if (const GFXAdapter* best = GFXInit::getBestAdapterChoice())
        for (std::uint32_t i = 0; i < GFXInit::getAdapterCount(); ++i)
        {
            const GFXAdapter* adapter = GFXInit::getAdapter(static_cast<std::int32_t>(i));
            // Compares number and type together, as mIndex is handed to the create delegate of one
            // adapter and is not a list position. The position i is what the other script
            // functions take as their index.
            if (adapter->mIndex == best->mIndex && adapter->mType == best->mType)
                return static_cast<std::int32_t>(i);
        }
    Con::warnLine("GFXInit::getDefaultAdapterIndex - Didn't find the adapter in the list!");
    return -1;
}

std::int32_t gfxInitGetAdapterModeCount(std::int32_t index)
{
    GFXAdapter* adapter = GFXInit::getAdapter(index);
    if (!adapter)
    {
        Con::warnLine("GFXInit::getAdapterModeCount - The index was out of range.");
        return -1;
    }
    return static_cast<std::int32_t>(adapter->mAvailableModes.size());
}

void gfxInitCreateNullDevice()
{
    GFXInit::createNullDevice();
}
} // namespace

static ConsoleConstructor gGFXInitUsage("GFXInit",
                                        "Functions for tracking GFX adapters and initializing them "
                                        "into devices.");

// The script prints the resolution as "width height depth"; the host gets the
// three numbers.
GFX_ENGINE_EXPORT0(fngetDesktopResolution, "getDesktopResolution", "getDesktopResolution",
                   EngineExportScope::root(), scriptGetDesktopResolution, "Point3F getDesktopResolution()",
                   "Returns the width, height, and bitdepth of the screen/desktop.\n\n@ingroup GFX");

// Script form of the function above: %g drops needless decimals, so 1920 by 1080 at 32 bits reads
// "1920 1080 32".
static const char* scriptGetDesktopResolutionText(SimObject*, std::int32_t, ScriptValueRef*)
{
    const Point3F resolution = scriptGetDesktopResolution();
    return returnText(String::format("%g %g %g", static_cast<double>(resolution.x),
                                     static_cast<double>(resolution.y), static_cast<double>(resolution.z))
                          .c_str());
}
static ConsoleConstructor
    gGetDesktopResolution(nullptr, "getDesktopResolution", scriptGetDesktopResolutionText,
                          "Returns the width, height, and bitdepth of the screen/desktop.\n\n@ingroup GFX", 1,
                          1);

ENGINE_SCRIPT_STATIC_FUNCTION0(GFXInit, getAdapterCount, EngineScopes::gfxInit(), gfxInitGetAdapterCount,
                               "S32 getAdapterCount()",
                               "Return the number of graphics adapters available. @ingroup GFX");
ENGINE_SCRIPT_STATIC_FUNCTION(GFXInit, getAdapterName, EngineScopes::gfxInit(), gfxInitGetAdapterName,
                              "String getAdapterName( S32 index )",
                              "Returns the name of the graphics adapter.\n"
                              "@param index The index of the adapter.");
ENGINE_SCRIPT_STATIC_FUNCTION(GFXInit, getAdapterOutputName, EngineScopes::gfxInit(),
                              gfxInitGetAdapterOutputName, "String getAdapterOutputName( S32 index )",
                              "Returns the name of the graphics adapter's output display device.\n"
                              "@param index The index of the adapter.");

// The script prints the type's name; the host gets the enumeration.
GFX_ENGINE_EXPORT(fnGFXInit_getAdapterType, "GFXInit::getAdapterType", "getAdapterType",
                  EngineScopes::gfxInit(), gfxInitGetAdapterType,
                  "GFXAdapterType getAdapterType( S32 index )",
                  "Returns the type (D3D9, D3D8, GL, Null) of a graphics adapter.\n"
                  "@param index The index of the adapter.");

// argv[1] is the first argument the script wrote; the counts of 2 in the registration below
// include the entry before it.
static const char* gfxInitGetAdapterTypeText(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return returnText(adapterTypeText(gfxInitGetAdapterType(argv[1].getInt())).c_str());
}
static ConsoleConstructor gGFXInitGetAdapterType("GFXInit", "getAdapterType", gfxInitGetAdapterTypeText,
                                                 "( int index ) Returns the adapter's type.\n@ingroup GFX", 2,
                                                 2);

ENGINE_SCRIPT_STATIC_FUNCTION(GFXInit, getAdapterShaderModel, EngineScopes::gfxInit(),
                              gfxInitGetAdapterShaderModel, "F32 getAdapterShaderModel( S32 index )",
                              "Returns the supported shader model of the graphics adapter or -1 if the "
                              "index is bad.\n@param index The index of the adapter.");
ENGINE_SCRIPT_STATIC_FUNCTION0(GFXInit, getDefaultAdapterIndex, EngineScopes::gfxInit(),
                               gfxInitGetDefaultAdapterIndex, "S32 getDefaultAdapterIndex()",
                               "Returns the index of the default graphics adapter.  This is the graphics "
                               "device which will be used to initialize the engine.");
ENGINE_SCRIPT_STATIC_FUNCTION(GFXInit, getAdapterModeCount, EngineScopes::gfxInit(),
                              gfxInitGetAdapterModeCount, "S32 getAdapterModeCount( S32 index )",
                              "Gets the number of modes available on the specified adapter.\n\n"
                              "@param index Index of the adapter to get modes from.\n"
                              "@return The number of video modes supported by the adapter or -1 if the "
                              "given adapter was not found.");

// Takes an adapter index and a mode index, and answers a bad one of either with a warning and the
// empty string. Valid mode indices run from 0 to the result of getAdapterModeCount minus 1.
static const char* gfxInitGetAdapterMode(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    GFXAdapter* adapter = GFXInit::getAdapter(argv[1].getInt());
    if (!adapter)
    {
        Con::warnLine("GFXInit::getAdapterMode - The adapter index was out of range.");
        return "";
    }
    const std::int32_t modeIndex = argv[2].getInt();
    if (modeIndex < 0 || static_cast<std::uint32_t>(modeIndex) >= adapter->mAvailableModes.size())
    {
        Con::warnLine("GFXInit::getAdapterMode - The mode index was out of range.");
        return "";
    }
    return returnText(adapter->mAvailableModes[static_cast<std::uint32_t>(modeIndex)].toString().c_str());
}
static ConsoleConstructor gGFXInitGetAdapterMode(
    "GFXInit", "getAdapterMode", gfxInitGetAdapterMode,
    "( int index, int modeIndex ) Returns a video mode of the adapter as text.\n@ingroup GFX", 3, 3);

ENGINE_SCRIPT_STATIC_FUNCTION0(GFXInit, createNullDevice, EngineScopes::gfxInit(), gfxInitCreateNullDevice,
                               "void createNullDevice()",
                               "Create the NULL graphics device used for testing or headless operation.");

// ---- The "GFX" module ----------------------------------------------------------

namespace _GFX
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "GFX"; }
    void initialize() override
    {
        GFXInit::init();
        GFXStringEnumTranslate::init();
        GFXDevice::initConsole();
        GFXTextureManager::initConsole();
    }
    void shutdown() override
    {
        // The device goes before the adapters and the signal, the reverse of the order in which
        // they came to be.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
    }
} gModuleInst;
} // namespace _GFX
