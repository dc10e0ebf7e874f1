// The shape format list, its script functions, the load progress report and
// the engine module that registers the engine's own formats.
#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "core/module.h"
#include "ts/loader/tsShapeLoader.h"

std::vector<TSShapeLoader::ShapeFormat> TSShapeLoader::formats;

void TSShapeLoader::registerFormat(const String& description, const String& extension)
{
    formats.push_back(ShapeFormat{description, extension});
}

String TSShapeLoader::getFormatExtensionList()
{
    String list;
    for (const ShapeFormat& format : formats)
        list += "*." + format.extension + "\t";
    return list;
}

String TSShapeLoader::getFormatFilterList()
{
    String list;
    for (const ShapeFormat& format : formats)
        list += format.description + "|*." + format.extension + "|";
    return list;
}

void TSShapeLoader::reportProgress(std::int32_t phase, const char* message, std::int32_t minorCount,
                                   std::int32_t minorIndex)
{
    constexpr float kPhaseCount = 11.0f;
    constexpr float kPhaseWidth = 0.0909091f;
    float value = float(phase) / kPhaseCount;
    // Both texts are the caller's own: a load on another thread must not
    // touch the main thread's buffers while it waits.
    String text(message ? message : "");
    if (minorCount != 0)
    {
        value += float(minorIndex) * kPhaseWidth / float(minorCount);
        text = String::format("%s (%d of %d)", text.c_str(), minorIndex + 1, minorCount);
    }
    char valueText[32];
    std::snprintf(valueText, sizeof(valueText), "%g", double(value));

    ScriptValue cells[3];
    cells[0].setText("updateTSShapeLoadProgress");
    cells[1].setText(valueText);
    cells[2].setText(text.c_str());
    ScriptValueRef argv[3] = {&cells[0], &cells[1], &cells[2]};
    // From another thread this waits until the main thread has run it.
    (void)Con::executeFunction(3, argv);
}

namespace
{
const char* scriptGetFormatExtensions()
{
    return Con::copyStringToReturnText(TSShapeLoader::getFormatExtensionList());
}

const char* scriptGetFormatFilters()
{
    return Con::copyStringToReturnText(TSShapeLoader::getFormatFilterList());
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(
    getFormatExtensions, scriptGetFormatExtensions, "const char* getFormatExtensions()",
    "Returns a list of supported shape format extensions separated by tabs.Example output: "
    "*.dsq TAB *.dae TAB");
ENGINE_SCRIPT_FUNCTION0(getFormatFilters, scriptGetFormatFilters, "const char* getFormatFilters()",
                        "Returns a list of supported shape formats in filter form.\nExample output: DSQ "
                        "Files|*.dsq|COLLADA Files|*.dae|");

namespace _ShapeLoader
{
struct _ModuleInst final : Module
{
    Dependency mAfterGFX{this, ModeInitialize, Dependency::DependencyAfter, "GFX"};
    const char* getName() const override { return "ShapeLoader"; }
    void initialize() override
    {
        TSShapeLoader::registerFormat(String("Quenor DTS"), String("dts"));
        TSShapeLoader::registerFormat(String("Quenor DSQ"), String("dsq"));
    }
    // The modules may start again in one process (a repeated test run);
    // each registers its formats anew, so the list starts empty.
    void shutdown() override { TSShapeLoader::formats.clear(); }
} gModuleInst;
} // namespace _ShapeLoader
