// The script functions of the resource manager.
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "core/resourceManager.h"

namespace
{
const ConsoleExportHeader<void(const char*)> sReloadResourceHeader{"void", "( const char* path )", ""};
} // namespace

ConsoleFunction(reloadResource, void, 2, 2,
                "Force the resource at specified input path to be reloaded\n"
                "@param path Path to the resource to be reloaded\n\n"
                "@tsexample\n"
                "reloadResource( \"art/shapes/box.dts\" );\n"
                "@endtsexample\n\n"
                "@note Currently used by editors only\n"
                "@ingroup Editors\n"
                "@internal",
                Exported, &sReloadResourceHeader)
{
    ResourceManager::get().notifiedFileChanged(Quenor::Path(argv[1].getText()), false);
}

// Kept for scripts that still call it; the cache has nothing to report.
ConsoleFunction(resourceDump, void, 1, 1, "") {}
