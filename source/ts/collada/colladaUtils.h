// The COLLADA import options: the overrides a shape constructor carries for
// its document, copied into the one process-wide record before an import.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"

/// The axis that points up in a COLLADA document; DEFAULT keeps the document's own.
enum domUpAxisType : std::int32_t
{
    UPAXISTYPE_X_UP = 0,
    UPAXISTYPE_Y_UP = 1,
    UPAXISTYPE_Z_UP = 2,
    UPAXISTYPE_COUNT = 3,
};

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

    ImportOptions() = default;
    void reset() { *this = ImportOptions(); }
};

/// The process-wide options, made with their defaults on first use.
ImportOptions& importOptions();
} // namespace ColladaUtils
