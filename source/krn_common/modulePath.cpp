// The current module's folder in front of a data file's name.
#include "krn_common/modulePath.h"

#include <cstdint>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "module/moduleDefinition.h"
#include "module/moduleManager.h"

// Looks up the module named by two console variables in the simulation's registry and puts its
// folder before the file name; a failed step leaves the name alone.
String Game::currentModulePath(const char* fileName)
{
    // A null name counts as empty, so with a module found the result is the folder and a slash.
    const char* name = fileName ? fileName : "";
    const char* moduleId = Con::getVariableText("$CurrentModuleId");
    const auto version = std::uint32_t(Con::getVariableInt("$CurrentModuleVersion", 0));
    if (moduleId && *moduleId)
        if (auto* modules = dynamic_cast<ModuleManager*>(Sim::lookupObject("ModuleDatabase")))
            if (ModuleDefinition* module = modules->lookupModule(moduleId, version))
            {
                const char* folder = module->getModulePath().c_str();
                return String::format("%s/%s", folder ? folder : "", name);
            }
    return String(name);
}
