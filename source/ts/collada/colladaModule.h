// What the engine calls of the COLLADA import and export. The program keeps
// them in a module of their own ("libquenor_collada.so", beside the program)
// loaded the first time a run needs one: the document library the module
// links binds tens of thousands of symbols when it is loaded, which was a
// fifth of every start of a script that never reads a document. The engine
// library holds them itself.
#pragma once

class OptimizedPolyList;
class TSShape;
namespace Quenor
{
class Path;
}

/// A new shape the caller owns, or null (see colladaShapeLoader.h).
TSShape* importColladaShape(const Quenor::Path& path);

namespace ColladaUtils
{
/// Writes polyList as one COLLADA 1.4 mesh document (see colladaUtils.h).
void exportToCollada(const Quenor::Path& target, const OptimizedPolyList& polyList);
} // namespace ColladaUtils

/// The scene of the document at shapePath, into the tree view control ctrl
/// names; false when either is missing.
bool enumColladaForImport(const char* shapePath, const char* ctrl);
/// The document's lights, added to parentGroup (MissionGroup when empty)
/// relative to baseObject; false when nothing could be loaded.
bool loadColladaLights(const char* filename, const char* parentGroup, const char* baseObject);

namespace ColladaModule
{
/// The module's entry points, in the order the program reads them.
struct Entries
{
    TSShape* (*importShape)(const Quenor::Path&);
    void (*exportPolyList)(const Quenor::Path&, const OptimizedPolyList&);
    bool (*enumForImport)(const char*, const char*);
    bool (*loadLights)(const char*, const char*, const char*);
};

inline constexpr const char* kFileName = "libquenor_collada.so";
/// The module's function returning its Entries (C linkage).
inline constexpr const char* kEntriesFunction = "quenorColladaEntries";
} // namespace ColladaModule
