// Paths the game's data scripts name relative to the module that is loading.
#pragma once

#include "core/util/str.h"

namespace Game
{
/// "<folder>/<fileName>" with the folder of the module $CurrentModuleId and
/// $CurrentModuleVersion name, found through "ModuleDatabase"; the name as
/// given when no such module is loaded.
String currentModulePath(const char* fileName);
} // namespace Game
