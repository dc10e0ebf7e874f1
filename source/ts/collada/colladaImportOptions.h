// ColladaUtils::ImportOptions: how a COLLADA document becomes a shape (up
// axis, unit, detail levels, which nodes and meshes to import). Shape
// constructors hold a copy; the loader reads the process-wide one. Kept apart
// from the readers so that holders need only collada-dom's value types.
#pragma once

#include <cstdint>

#include <dom/domTypes.h>

#include "core/util/str.h"

namespace ColladaUtils
{
struct ImportOptions
{
    /// How detail levels are read from a document.
    enum eLodType : std::int32_t
    {
        DetectDTS = 0,
        SingleSize = 1,
        TrailingNumber = 2,
        NumLodTypes
    };

    /// UPAXISTYPE_COUNT ("DEFAULT") keeps the document's own axis.
    domUpAxisType upAxis = UPAXISTYPE_COUNT;
    /// Metres per document unit; not above 0 keeps the document's own.
    float unit = -1.0f;
    eLodType lodType = DetectDTS;
    std::int32_t singleDetailSize = 2;
    String matNamePrefix;
    String alwaysImport;
    String neverImport;
    String alwaysImportMesh;
    String neverImportMesh;
    bool ignoreNodeScale = false;
    bool adjustCenter = false;
    bool adjustFloor = false;
    bool forceUpdateMaterials = false;
    /// One further 32-bit value the record carries for its holders; no
    /// import step reads it. Kept in a cache's options record.
    std::int32_t reserved = 0;

    ImportOptions() = default;
    void reset() { *this = ImportOptions(); }
};
} // namespace ColladaUtils
