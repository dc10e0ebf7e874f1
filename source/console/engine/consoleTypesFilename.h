// Console types of file names. A name set from script is expanded against
// the running script ("~/" its mod folder, "./" its own folder, '^' the
// current directory) before it is stored; object writers shorten it again.
//
// Contract: setData never fails loudly; a name that cannot be expanded (or
// does not fit 1,024 bytes) prints a warning and leaves the stored value as
// it was. A text starting with '$' is stored as it stands, cut to 1,023
// characters. getData gives the stored text. Main thread only.
#pragma once

#include <cstdint>

class ConsoleBaseType;

extern std::int32_t TypeFilename;
extern std::int32_t TypeStringFilename;
extern std::int32_t TypePrefabFilename;
extern std::int32_t TypeImageFilename;
extern std::int32_t TypeShapeFilename;

namespace Con
{
/// Whether type is one of the file-name types, whose values are written out
/// in their short script form.
bool isFilenameType(const ConsoleBaseType* type);
} // namespace Con
