// Card capabilities, the profile-script cascade and the script interface.
#include "gfx/gfxCardProfiler.h"

#include <cctype>
#include <cstring>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineExports.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "gfx/gfxDevice.h"

// Keeps a dictionary of named capability values, fills it at start-up and answers queries from the
// engine and from scripts. A derived profiler stores the card's names and memory, then calls
// initShared, which runs the hardware scan first and the profile scripts afterwards. Scripts can
// set and query capabilities through the exported functions at the end, which look up the current
// device's profiler on each call and so reach the same dictionary. Later settings replace earlier
// ones, so the order of these steps decides the final values.
void GFXCardProfiler::setCapability(const String& name, std::uint32_t value)
{
    // Names match without regard to case, so a second setting under different capitals lands on
    // the same entry. The node is overwritten in place, and the insertion below is reached only
    // for a name not yet stored.
    if (auto* node = mCapDictionary.find(name))
    {
        Con::warnLine("GFXCardProfiler (%s) - Setting capability '%s' multiple times.",
                      getRendererString().c_str(), name.c_str());
        node->value = value;
        return;
    }
    Con::printLine("GFXCardProfiler (%s) - Setting capability '%s' to %d.", getRendererString().c_str(),
                   name.c_str(), static_cast<int>(value));
    mCapDictionary.insertUnique(name, value);
}

// Asks the hardware first, then the dictionary, then falls back to the default. A name that
// queryCardCap answers therefore never reaches the dictionary, and a setCapability call for it
// does not change the result.
std::uint32_t GFXCardProfiler::queryProfile(const String& name, std::uint32_t defaultValue)
{
    std::uint32_t value = 0;
    if (queryCardCap(name, value))
        return value;
    // Presence decides, not the value: a capability stored as 0 returns 0 even when the caller's
    // default is 1.
    if (const auto* node = mCapDictionary.find(name))
        return node->value;
    return defaultValue;
}

// Makes a hardware string usable as one part of a profile file name: spaces, dots, slashes and
// quotes drop out, so "Card 12-B" becomes "Card12B" and "9.18.1" becomes "9181". Text without
// letters or digits gives an empty string.
String GFXCardProfiler::stripNonAlnum(const String& text)
{
    String result;
    // isalnum is undefined for negative values other than EOF, and plain char may be signed, hence
    // the cast on each byte.
    for (const char* c = text.c_str(); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            result += *c;
    return result;
}

// Needs the version, card, chipset and memory fields filled beforehand, because they are logged
// here and the three strings become parts of the script names.
void GFXCardProfiler::initShared()
{
    Con::printLine("Initializing GFXCardProfiler (%s)", getRendererString().c_str());
    Con::printLine("   o Chipset : '%s'", mChipSet.c_str());
    Con::printLine("   o Card    : '%s'", mCardDescription.c_str());
    Con::printLine("   o Version : '%s'", mVersionString.c_str());
    Con::printLine("   o VRAM    : %d MB", static_cast<int>(mVideoMemory));

    Con::printLine("   - Scanning card capabilities...");
    // Runs before the scripts, so that a script's setCapability replaces the scanned value instead
    // of being replaced by it.
    setupCardCapabilities();

    Con::printLine("   - Loading card profiles...");
    loadProfileScripts(stripNonAlnum(getRendererString()), stripNonAlnum(mChipSet),
                       stripNonAlnum(mCardDescription), stripNonAlnum(mVersionString));
}

// The order runs from general to specific, so a value set for one driver version replaces the one
// set for the whole renderer. A missing script does not stop the search for the later ones.
void GFXCardProfiler::loadProfileScripts(const String& renderer, const String& vendor, const String& card,
                                         const String& version)
{
    loadProfileScript((renderer + ".cs").c_str());
    // Exact, case-sensitive family words: "Advanced Micro Devices" has none.
    if (std::strstr(vendor.c_str(), "ATI") || std::strstr(vendor.c_str(), "AMD"))
        loadProfileScript((renderer + ".AMD.cs").c_str());
    else if (std::strstr(vendor.c_str(), "NVIDIA"))
        loadProfileScript((renderer + ".NVIDIA.cs").c_str());
    // Every name is tried, an empty part included ("D3D9..cs"): a profile
    // folder may hold a script for a card that names no vendor or driver.
    loadProfileScript((renderer + "." + vendor + ".cs").c_str());
    loadProfileScript((renderer + "." + vendor + "." + card + ".cs").c_str());
    loadProfileScript((renderer + "." + vendor + "." + card + "." + version + ".cs").c_str());
}

void GFXCardProfiler::loadProfileScript(const char* name)
{
    const char* folder = Con::getVariableText("$pref::Video::profilePath");
    const String path = String::format("%s/%s", String::isEmpty(folder) ? "profile" : folder, name);
    if (!Quenor::FS::isFileOrCompiled(Quenor::Path(path)))
    {
        // A card that needs no profile (the null device) lacks none: the
        // search is logged, but it warns of nothing.
        if (reportsWhatItLacks())
            Con::warnLine("      - No card profile %s exists", path.c_str());
        else
            Con::printLine("      - No card profile %s exists", path.c_str());
        return;
    }
    // The folder is a preference: it reaches the statement only as a quoted
    // string literal.
    Con::evaluateText(String::format("exec(%s);", Con::quoteScriptString(path.c_str()).c_str()).c_str());
}

// ---- Script interface -------------------------------------------------------------

namespace
{
// The profiler of the process-wide device; null without a device.
GFXCardProfiler* currentProfiler()
{
    // Looked up on each call rather than cached, since the device can be destroyed and replaced
    // between two script calls. The result is also null while the device has no profiler, so
    // callers test it.
    GFXDevice* device = GFXDevice::get();
    return device ? device->getCardProfiler() : nullptr;
}

String profilerGetVersion()
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? profiler->getVersionString() : String();
}

String profilerGetCard()
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? profiler->getCardString() : String();
}

String profilerGetVendor()
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? profiler->getChipString() : String();
}

String profilerGetRenderer()
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? profiler->getRendererString() : String();
}

std::int32_t profilerGetVideoMemoryMB()
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? static_cast<std::int32_t>(profiler->getVideoMemoryInMB()) : 0;
}

// Does nothing without a profiler. A negative value is stored as its unsigned 32-bit pattern, so
// -1 becomes 4294967295.
void profilerSetCapability(String name, std::int32_t value)
{
    if (GFXCardProfiler* profiler = currentProfiler())
        profiler->setCapability(name, static_cast<std::uint32_t>(value));
}

// Values cross as unsigned and are cast back, so with a profiler present a default of -1 travels
// as 4294967295 and returns as -1.
std::int32_t profilerQueryProfile(String name, std::int32_t defaultValue)
{
    GFXCardProfiler* profiler = currentProfiler();
    return profiler ? static_cast<std::int32_t>(
                          profiler->queryProfile(name, static_cast<std::uint32_t>(defaultValue)))
                    : 0;
}
} // namespace

ENGINE_SCRIPT_STATIC_FUNCTION0(GFXCardProfilerAPI, getVersion, EngineScopes::gfxCardProfiler(),
                               profilerGetVersion, "String getVersion()",
                               "Returns the driver version string.");
ENGINE_SCRIPT_STATIC_FUNCTION0(GFXCardProfilerAPI, getCard, EngineScopes::gfxCardProfiler(), profilerGetCard,
                               "String getCard()", "Returns the card name.");
ENGINE_SCRIPT_STATIC_FUNCTION0(GFXCardProfilerAPI, getVendor, EngineScopes::gfxCardProfiler(),
                               profilerGetVendor, "String getVendor()", "Returns the card vendor name.");
ENGINE_SCRIPT_STATIC_FUNCTION0(GFXCardProfilerAPI, getRenderer, EngineScopes::gfxCardProfiler(),
                               profilerGetRenderer, "String getRenderer()",
                               "Returns the renderer name.  For example D3D9 or OpenGL.");
ENGINE_SCRIPT_STATIC_FUNCTION0(GFXCardProfilerAPI, getVideoMemoryMB, EngineScopes::gfxCardProfiler(),
                               profilerGetVideoMemoryMB, "S32 getVideoMemoryMB()",
                               "Returns the amount of video memory in megabytes.");
ENGINE_SCRIPT_STATIC_FUNCTION(GFXCardProfilerAPI, setCapability, EngineScopes::gfxCardProfiler(),
                              profilerSetCapability, "void setCapability( const char *name, S32 value )",
                              "Used to set the value for a specific card capability.\n"
                              "@param name The name of the capability being set.\n"
                              "@param value The value to set for that capability.");
ENGINE_SCRIPT_STATIC_FUNCTION(GFXCardProfilerAPI, queryProfile, EngineScopes::gfxCardProfiler(),
                              profilerQueryProfile, "S32 queryProfile( const char *name, S32 defaultValue )",
                              "Used to query the value of a specific card capability.\n"
                              "@param name The name of the capability being queried.\n"
                              "@param defaultValue The value to return if the capability is not defined.");
