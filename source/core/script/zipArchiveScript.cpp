// The zip archives' verbosity as scripts set it in "$pref::Zip::Verbose".
#include <cstdlib>

#include <strings.h>

#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringTable.h"
#include "core/util/zip/zipArchive.h"

namespace
{
// Read as the console reads a bool: "true" in any case, or a number that is
// not 0. Absent or empty, there is no answer.
bool zipVerboseFromScript(bool& verbose)
{
    VariableEntry* entry = gEvalState.getGlobals().find(StringTable::get().insert("$pref::Zip::Verbose"));
    const char* text = entry ? entry->mValue.getText() : nullptr;
    if (String::isEmpty(text))
        return false;
    verbose = strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
    return true;
}

// Installed while the library loads, before any archive opens.
const bool gZipVerboseQueryInstalled = (Zip::ZipArchive::setVerboseQuery(zipVerboseFromScript), true);
} // namespace
