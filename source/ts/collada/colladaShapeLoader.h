// The COLLADA shape import: a ".dae" document, or a ".kmz" archive holding
// one, turned into a shape, with a binary copy cached beside the document
// and the document's materials written to a "materials.cs" there.
#pragma once

#include <cstdint>

#include <dae.h>
#include <dae/daeErrorHandler.h>
#include <dom/domCOLLADA.h>

#include "core/util/path.h"
#include "core/util/str.h"
#include "ts/collada/colladaAppSequence.h"
#include "ts/loader/tsShapeLoader.h"

class TSShape;

/// A new shape the caller owns, or null: the current cache when there is
/// one, else the document imported (and the cache and materials written).
TSShape* importColladaShape(const Quenor::Path& path);

/// The shape's cache: the path with the extension "cached.dts".
Quenor::Path cachedShapePath(const Quenor::Path& path);
/// The file's last-write time in nanoseconds; false when it is missing.
bool lastWriteTime(const Quenor::Path& path, std::uint64_t& time);
/// Whether the cache may stand in for the document: it exists and is not
/// older than the document (or the document is gone), and
/// $collada::forceLoadDAE is not set.
bool isCachedShapeCurrent(const Quenor::Path& path);
/// For a ".kmz": mounts it at "sketchup_<name>" and sets documentPath to its
/// first ".dae"; true only then. Other paths become documentPath, false.
/// An archive that cannot be opened or holds no ".dae" inside its tree is
/// an error line naming it and why; documentPath stays empty.
bool mountArchiveDocument(const Quenor::Path& path, String& mountName, Quenor::Path& documentPath);
/// The document's root, parsed and repaired, or reused when the same file is
/// unchanged since it was last parsed; null with a message.
domCOLLADA* openColladaDocument(const Quenor::Path& documentPath);
/// Writes the load's new materials (and, with forceUpdateMaterials, the
/// existing ones) to "materials.cs" beside path. With copyTextures (path is
/// an archive) their stage-0 diffuse, normal and specular maps are first
/// copied out of the archive beside it.
void saveImportedMaterials(const Quenor::Path& path, bool copyTextures);
/// Copies the texture out of the archive being imported to
/// "<document>_<texture>.cached.<ext>" in path's folder and points
/// texturePath at the copy (without extension). A texture outside the
/// archive, or one that cannot be read or written, is left as it was.
void extractArchiveTexture(const Quenor::Path& path, String& texturePath);
/// The extension of the first registered image format under which path
/// names a file; empty when there is none.
String findImageFileExtension(const Quenor::Path& path);

class ColladaShapeLoader : public TSShapeLoader
{
public:
    /// Takes the document's unit and up axis where the options leave them.
    explicit ColladaShapeLoader(domCOLLADA* root);
    ~ColladaShapeLoader() override;

protected:
    void enumerateScene() override;
    bool skipsNode(const String& name) override;
    bool skipsMesh(const String& name) override;
    void computeShapeBounds(Box3F& bounds) override;

private:
    domCOLLADA* root;
    AnimCurveLists curveLists;
};

/// The COLLADA library's messages as console error lines: "Error: %s" and
/// "Warning: %s". The import installs myErrorHandler before it reads a
/// document (daeErrorHandler::setErrorHandler).
class ColladaErrorHandler final : public daeErrorHandler
{
public:
    void handleError(daeString message) override;
    void handleWarning(daeString message) override;
};

extern ColladaErrorHandler myErrorHandler;
