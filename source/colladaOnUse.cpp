// The program's side of the COLLADA module (ts/collada/colladaModule.h): the
// engine's calls of the import and export load the module beside the program
// the first time one is made, and run its entry points.
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "console/console.h"
#include "core/util/path.h"
#include "ts/collada/colladaModule.h"

namespace
{
/// The module's entry points, loaded once; null (with an error line, once)
/// when the module cannot be loaded: the documents are then not read.
const ColladaModule::Entries* moduleEntries()
{
    static const ColladaModule::Entries* entries = nullptr;
    static std::once_flag loaded;
    std::call_once(loaded,
                   []
                   {
                       // The program's own file, whatever folder a run names as the program's.
                       char self[4096];
                       const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
                       std::string file(self, length > 0 ? static_cast<std::size_t>(length) : 0);
                       file = file.substr(0, file.rfind('/') + 1) + ColladaModule::kFileName;
                       void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
                       using EntriesFunction = const ColladaModule::Entries* (*)();
                       auto function = handle ? reinterpret_cast<EntriesFunction>(
                                                    dlsym(handle, ColladaModule::kEntriesFunction))
                                              : nullptr;
                       if (function)
                           entries = function();
                       else
                           Con::errorLine("COLLADA documents cannot be read or written: %s", dlerror());
                   });
    return entries;
}
} // namespace

TSShape* importColladaShape(const Quenor::Path& path)
{
    const ColladaModule::Entries* entries = moduleEntries();
    return entries ? entries->importShape(path) : nullptr;
}

void ColladaUtils::exportToCollada(const Quenor::Path& target, const OptimizedPolyList& polyList)
{
    if (const ColladaModule::Entries* entries = moduleEntries())
        entries->exportPolyList(target, polyList);
}

bool enumColladaForImport(const char* shapePath, const char* ctrl)
{
    const ColladaModule::Entries* entries = moduleEntries();
    return entries && entries->enumForImport(shapePath, ctrl);
}

bool loadColladaLights(const char* filename, const char* parentGroup, const char* baseObject)
{
    const ColladaModule::Entries* entries = moduleEntries();
    return entries && entries->loadLights(filename, parentGroup, baseObject);
}
