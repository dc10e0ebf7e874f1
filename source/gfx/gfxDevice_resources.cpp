// Bookkeeping of device resources: flags, counts by kind and descriptions,
// and the console functions that list them and report on the device.
#include <cstdint>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxEngineExport.h"
#include "gfx/gfxFence.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// The kinds in the order a resource is tested against them; the listing
// and the descriptions know these nine.
enum GFXResourceKind
{
    // The values double as indices into the counts, sinks and lists arrays below, so a new or
    // moved kind must be matched in the sinks table of collectResources, whose rows rely on this
    // order.
    KindTexture,
    KindShader,
    KindTextureTarget,
    KindWindowTarget,
    KindCubemap,
    KindVertexBuffer,
    KindPrimitiveBuffer,
    KindFence,
    KindStateBlock,
    // This is both the array size and the answer for a resource of no known kind, so it must stay
    // last and must be checked for before any indexing.
    KindCount,
};

int resourceKindOf(GFXResource* resource)
{
    // dynamic_cast also accepts derived classes, so a subclass of GFXTextureObject counts as a
    // texture. The first match wins, and a null pointer fails each test and ends as KindCount.
    if (dynamic_cast<GFXTextureObject*>(resource))
        return KindTexture;
    if (dynamic_cast<GFXShader*>(resource))
        return KindShader;
    if (dynamic_cast<GFXTextureTarget*>(resource))
        return KindTextureTarget;
    if (dynamic_cast<GFXWindowTarget*>(resource))
        return KindWindowTarget;
    if (dynamic_cast<GFXCubemap*>(resource))
        return KindCubemap;
    if (dynamic_cast<GFXVertexBuffer*>(resource))
        return KindVertexBuffer;
    if (dynamic_cast<GFXPrimitiveBuffer*>(resource))
        return KindPrimitiveBuffer;
    if (dynamic_cast<GFXFence*>(resource))
        return KindFence;
    if (dynamic_cast<GFXStateBlock*>(resource))
        return KindStateBlock;
    return KindCount;
}

bool filterNames(const char* filter, const char* className)
{
    // The filter is the text searched and the class name is what is looked for, so one string can
    // name several kinds with any separator. "GFXShader GFXFence" selects shaders and fences,
    // whereas "Shader" alone selects nothing because the full class name is not in it. A null or
    // empty filter selects every kind.
    return !filter || !*filter || std::strstr(filter, className) != nullptr;
}
} // namespace

void GFXDevice::flagCurrentResources()
{
    // Only resources linked into the list at this moment are touched. That makes the flag a
    // snapshot against which listResources and collectResources can later compare.
    for (GFXResource* walk = mResourceListHead; walk; walk = walk->getNextResource())
        walk->setFlag(true);
}

void GFXDevice::clearResourceFlags()
{
    // Undoes flagCurrentResources for everything still in the list, after which an unflagged-only
    // listing covers all of it again.
    for (GFXResource* walk = mResourceListHead; walk; walk = walk->getNextResource())
        walk->setFlag(false);
}

void GFXDevice::listResources(bool unflaggedOnly)
{
    // The empty braces zero every counter, so kinds that never occur are printed as 0.
    std::uint32_t counts[KindCount] = {};
    for (GFXResource* walk = mResourceListHead; walk; walk = walk->getNextResource())
    {
        if (unflaggedOnly && walk->isFlagged())
            continue;
        const int kind = resourceKindOf(walk);
        // An unknown kind equals KindCount, which would index one past the end of counts. It is
        // reported by address instead and enters none of the totals.
        if (kind < KindCount)
            ++counts[kind];
        else
            Con::warnLine("Unknown resource: %lx",
                          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(walk)));
    }
    // The same nine lines serve both modes; this word tells the reader whether flagged resources
    // were left out of the numbers.
    const char* word = unflaggedOnly ? "unflagged" : "allocated";
    Con::printLine("GFX currently has:");
    Con::printLine("   %u %s textures", counts[KindTexture], word);
    Con::printLine("   %u %s shaders", counts[KindShader], word);
    Con::printLine("   %u %s texture targets", counts[KindTextureTarget], word);
    Con::printLine("   %u %s window targets", counts[KindWindowTarget], word);
    Con::printLine("   %u %s cubemaps", counts[KindCubemap], word);
    Con::printLine("   %u %s vertex buffers", counts[KindVertexBuffer], word);
    Con::printLine("   %u %s primitive buffers", counts[KindPrimitiveBuffer], word);
    Con::printLine("   %u %s fences", counts[KindFence], word);
    Con::printLine("   %u %s state blocks", counts[KindStateBlock], word);
}

void GFXDevice::collectResources(const char* resourceTypes, bool unflaggedOnly,
                                 Vector<GFXResource*>& textureObjects, Vector<GFXResource*>& textureTargets,
                                 Vector<GFXResource*>& windowTargets, Vector<GFXResource*>& vertexBuffers,
                                 Vector<GFXResource*>& primitiveBuffers, Vector<GFXResource*>& fences,
                                 Vector<GFXResource*>& cubemaps, Vector<GFXResource*>& shaders,
                                 Vector<GFXResource*>& stateBlocks)
{
    // Ties a kind's filter name to the caller's list for it, along with the filter's verdict.
    struct Sink
    {
        const char* className;
        Vector<GFXResource*>* list;
        bool wanted;
    };
    // Rows must follow GFXResourceKind, since the loop below picks them with sinks[kind]. The
    // parameters come in another order: shaders is the eighth list parameter but belongs in row 1,
    // the value of KindShader.
    Sink sinks[KindCount] = {
        {"GFXTextureObject", &textureObjects, false},
        {"GFXShader", &shaders, false},
        {"GFXTextureTarget", &textureTargets, false},
        {"GFXWindowTarget", &windowTargets, false},
        {"GFXCubemap", &cubemaps, false},
        {"GFXVertexBuffer", &vertexBuffers, false},
        {"GFXPrimitiveBuffer", &primitiveBuffers, false},
        {"GFXFence", &fences, false},
        {"GFXStateBlock", &stateBlocks, false},
    };
    // The filter text is searched once per kind here, not once per resource in the walk.
    for (Sink& sink : sinks)
        sink.wanted = filterNames(resourceTypes, sink.className);

    for (GFXResource* walk = mResourceListHead; walk; walk = walk->getNextResource())
    {
        if (unflaggedOnly && walk->isFlagged())
            continue;
        const int kind = resourceKindOf(walk);
        // Resources are appended without clearing the lists first, so a caller wanting a fresh
        // result passes empty ones. The entries are plain pointers that keep nothing alive.
        // Unknown kinds are skipped without the warning that listResources gives.
        if (kind < KindCount && sinks[kind].wanted)
            sinks[kind].list->push_back(walk);
    }
}

void GFXDevice::describeResources(const char* resourceTypes, const char* filePath, bool unflaggedOnly)
{
    Vector<GFXResource*> lists[KindCount];
    // The arguments follow the parameter order of collectResources, not the enum. All nine lists
    // have the same type, so the compiler would not notice two of them swapped.
    collectResources(resourceTypes, unflaggedOnly, lists[KindTexture], lists[KindTextureTarget],
                     lists[KindWindowTarget], lists[KindVertexBuffer], lists[KindPrimitiveBuffer],
                     lists[KindFence], lists[KindCubemap], lists[KindShader], lists[KindStateBlock]);

    // Written through the mount system, so a script can only name files the
    // engine's mounted roots allow, and whole or not at all: a full disk
    // keeps the last report rather than a cut one.
    std::unique_ptr<SafeFileWrite> file;
    if (filePath && *filePath)
    {
        file = std::make_unique<SafeFileWrite>(String(filePath), SafeFileWrite::Folders::MustExist);
        // A null file is what sends output to the console, so resetting it after a failed open
        // means the report is still printed there.
        if (!file->open())
            file.reset();
    }
    // File output is gathered here in full and written in one go at the end; in console mode this
    // stays empty.
    String report;
    auto writeLine = [&](const String& line)
    {
        // File lines get an explicit CR LF. Console lines pass through "%s", so a percent sign
        // inside a description is not taken for a format specifier.
        if (file)
            report += line + "\r\n";
        else
            Con::printLine("%s", line.c_str());
    };

    // Pairs the heading text with the list to print under it.
    struct Section
    {
        const char* word;
        int kind;
    };
    // This table alone sets the order of the report. Each row names its kind, so rows can be moved
    // without touching the enum or the lists.
    static const Section kSections[] = {
        {"texture", KindTexture},
        {"texture target", KindTextureTarget},
        {"window target", KindWindowTarget},
        {"vertex buffers", KindVertexBuffer},
        {"primitive buffers", KindPrimitiveBuffer},
        {"fences", KindFence},
        {"cubemaps", KindCubemap},
        {"shaders", KindShader},
        {"stateblocks", KindStateBlock},
    };
    for (const Section& section : kSections)
    {
        // Kinds that are empty or were filtered out get no heading at all, so a filter that
        // matches nothing prints nothing to the console.
        const Vector<GFXResource*>& list = lists[section.kind];
        if (list.empty())
            continue;
        writeLine(String::format("--------Dumping GFX %s descriptions...----------", section.word));
        for (GFXResource* resource : list)
            writeLine(String::format("Addr: %lx %s",
                                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(resource)),
                                     resource->describeResource().c_str()));
        writeLine("--------------------Done---------------------");
        writeLine("");
    }
    // Reached with a file only if the open succeeded. The write and the commit happen even when
    // nothing was collected, in which case the report has zero bytes.
    if (file)
    {
        // The writer has said what failed, naming the file.
        (void)file->stream().write(std::uint32_t(report.length()), report.c_str());
        (void)file->commit();
    }
}

// ---- Console functions -----------------------------------------------------------

namespace
{
// The exported forms of the script functions below.
const ConsoleExportHeader<String()> kGetDisplayDeviceList{"String", "()", ""};
const ConsoleExportHeader<String()> kGetDisplayDeviceDriverVersion{"String", "()", ""};
const ConsoleExportHeader<const char*()> kGetDisplayDeviceInformation{"const char*", "()", ""};
const ConsoleExportHeader<void(bool)> kListGFXResources{"void", "( bool unflaggedOnly )", "( false )"};
const ConsoleExportHeader<void()> kFlagCurrentGFXResources{"void", "()", ""};
const ConsoleExportHeader<void()> kClearGFXResourceFlags{"void", "()", ""};
// The single default belongs to the last parameter, unflaggedOnly, which agrees with the script
// function accepting either two or three arguments after its name.
const ConsoleExportHeader<void(const char*, const char*, bool)> kDescribeGFXResources{
    "void", "( const char *resourceTypes, const char *filePath, bool unflaggedOnly )", "( false )"};
const ConsoleExportHeader<void(const char*)> kDescribeGFXStateBlocks{"void", "( const char *filePath )", ""};
const ConsoleExportHeader<float()> kGetPixelShaderVersion{"F32", "()", ""};
const ConsoleExportHeader<void(float)> kSetPixelShaderVersion{"void", "( F32 version )", ""};

GFXFormat bestHDRFormat()
{
    // This plain 8-bit format is the answer when there is no device to ask.
    GFXFormat format = GFXFormatR8G8B8A8;
    if (GFXDevice* device = GFXDevice::get())
    {
        Vector<GFXFormat> formats;
        // The candidates run from 32 bits per pixel (10 + 10 + 10 + 2) to two formats of 64 bits
        // (4 x 16), one floating point and one integer. The device's choice is returned as it
        // comes.
        formats.push_back(GFXFormatR10G10B10A2);
        formats.push_back(GFXFormatR16G16B16A16F);
        formats.push_back(GFXFormatR16G16B16A16);
        format = device->selectSupportedFormat(&GFXDefaultRenderTargetProfile, formats, true, true, true);
    }
    return format;
}
} // namespace

ConsoleFunction(getDisplayDeviceList, const char*, 1, 1,
                "Returns a tab-separated string of the detected devices across all adapters.\n"
                "@ingroup GFX",
                Exported, &kGetDisplayDeviceList)
{
    Vector<GFXAdapter*> adapters;
    GFXInit::getAdapters(&adapters);
    String names;
    for (std::uint32_t i = 0; i < adapters.size(); ++i)
    {
        // The tab goes before each name but the first, so two adapters A and B give "A", a tab,
        // "B" with none trailing. With no adapters the result is an empty string.
        if (i > 0)
            names += '\t';
        names += adapters[i]->getName();
    }
    // names is destroyed on return, so the text is copied into console-owned return space. The
    // extra byte holds the terminating null, which the memcpy below copies too.
    char* result = Con::reserveReturnText(names.length() + 1);
    std::memcpy(result, names.c_str(), names.length() + 1);
    return result;
}

ConsoleFunction(getDisplayDeviceDriverVersion, const char*, 1, 1,
                "Returns the driver version of the active device, or \"(no device)\".\n@ingroup GFX",
                Exported, &kGetDisplayDeviceDriverVersion)
{
    GFXDevice* device = GFXDevice::get();
    // The presence test comes first, so short-circuiting keeps device from being dereferenced when
    // there is none. A device without a card profiler gives the same "(no device)" answer.
    if (!GFXDevice::devicePresent() || !device->getCardProfiler())
        return "(no device)";
    // This reference avoids one copy; the text itself is then copied out, so the script's result
    // does not depend on the profiler's string.
    const String& version = device->getCardProfiler()->getVersionString();
    char* result = Con::reserveReturnText(version.length() + 1);
    std::memcpy(result, version.c_str(), version.length() + 1);
    return result;
}

ConsoleFunction(getDisplayDeviceInformation, const char*, 1, 1,
                "Returns the name of the active device's adapter, or \"(no device)\".\n@ingroup GFX",
                Exported, &kGetDisplayDeviceInformation)
{
    if (!GFXDevice::devicePresent())
        return "(no device)";
    // get() is dereferenced without a null test because devicePresent() has just been checked.
    const char* name = GFXDevice::get()->adapterInfo().getName();
    const std::size_t length = std::strlen(name);
    char* result = Con::reserveReturnText(static_cast<std::uint32_t>(length + 1));
    std::memcpy(result, name, length + 1);
    return result;
}

ConsoleFunction(listGFXResources, void, 1, 2,
                "( bool unflaggedOnly = false ) Prints how many resources of each kind the device holds.\n"
                "@ingroup GFX",
                Exported, &kListGFXResources)
{
    // argv[0] is the function name, so argc is 2 when the flag is given. Testing argc first keeps
    // argv[1] from being read when it is absent, and the flag then counts as false.
    if (GFXDevice* device = GFXDevice::get())
        device->listResources(argc > 1 && argv[1].getBool());
}

ConsoleFunction(flagCurrentGFXResources, void, 1, 1,
                "Flags every live resource, so later listings can show only newer ones.\n@ingroup GFX",
                Exported, &kFlagCurrentGFXResources)
{
    // Without a device the call does nothing and reports nothing, as with the other resource
    // functions here.
    if (GFXDevice* device = GFXDevice::get())
        device->flagCurrentResources();
}

ConsoleFunction(clearGFXResourceFlags, void, 1, 1, "Clears the flag of every live resource.\n@ingroup GFX",
                Exported, &kClearGFXResourceFlags)
{
    if (GFXDevice* device = GFXDevice::get())
        device->clearResourceFlags();
}

ConsoleFunction(
    describeGFXResources, void, 3, 4,
    "( string resourceTypes, string filePath, bool unflaggedOnly = false ) Dumps a description of "
    "the resources of the named kinds to the file, or to the console without one.\n@ingroup GFX",
    Exported, &kDescribeGFXResources)
{
    // The minimum count of 3 guarantees argv[1] and argv[2], so only the optional argv[3] needs a
    // check. Passing "" for both texts describes every kind on the console.
    if (GFXDevice* device = GFXDevice::get())
        device->describeResources(argv[1].getText(), argv[2].getText(), argc > 3 && argv[3].getBool());
}

ConsoleFunction(describeGFXStateBlocks, void, 2, 2,
                "( string filePath ) Accepted for compatibility; writes nothing.\n@ingroup GFX", Exported,
                &kDescribeGFXStateBlocks)
{
}

ConsoleFunction(getPixelShaderVersion, float, 1, 1, "Returns the pixel shader version in use.\n@ingroup GFX",
                Exported, &kGetPixelShaderVersion)
{
    GFXDevice* device = GFXDevice::get();
    // A result of 0 can therefore also mean that no device exists.
    return device ? device->getPixelShaderVersion() : 0.0f;
}

ConsoleFunction(setPixelShaderVersion, void, 2, 2,
                "( float version ) Sets the pixel shader version for shaders made afterwards.\n@ingroup GFX",
                Exported, &kSetPixelShaderVersion)
{
    // The version is held by the device alone: with none present the value is dropped, not kept
    // for one created later.
    if (GFXDevice* device = GFXDevice::get())
        device->setPixelShaderVersion(argv[1].getFloat());
}

// The script prints the format's name; the host gets the enumeration.
GFX_ENGINE_EXPORT0(fngetBestHDRFormat, "getBestHDRFormat", "getBestHDRFormat", EngineExportScope::root(),
                   bestHDRFormat, "GFXFormat getBestHDRFormat()",
                   "Returns the best texture format for storage of HDR data for the active device.\n"
                   "@ingroup GFX");

ConsoleFunction(getBestHDRFormat, const char*, 1, 1,
                "Returns the best supported format for high dynamic range targets.\n@ingroup GFX")
{
    const GFXFormat format = bestHDRFormat();
    // The name table is indexed by the enum value on the next line, so its setup has to run first.
    GFXStringEnumTranslate::init();
    // The table entry is returned directly, without the copy into return space that the functions
    // building text in local strings need.
    return GFXStringEnumTranslate::GFXStringTextureFormat[format];
}
