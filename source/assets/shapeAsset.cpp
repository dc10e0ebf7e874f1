/*
 * Registers an asset class that holds a file name and the shape loaded from it. The name arrives
 * through the "fileName" field, setupAsset decides whether there is anything to load, and
 * loadShapeFile asks the resource manager for the shape and keeps the handle.
 */
#include "assets/shapeAsset.h"

#include "assets/assetFieldTypes.h"
#include "console/console.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resourceManager.h"

namespace
{
constexpr const char* kShapeAssetDoc = "An asset naming one 3D shape file.";

std::int32_t gTypeShapeAssetRefId = -1;
SimObjectRefConsoleBaseType<ShapeAsset> gTypeShapeAssetRef(&gTypeShapeAssetRefId, "TypeShapeAssetRef");

std::int32_t gTypeShapeAssetPtrId = -1;
AssetPtrConsoleType<ShapeAsset> gTypeShapeAssetPtr(&gTypeShapeAssetPtrId, "TypeShapeAssetPtr",
                                                   "TestAssetPtr");
} // namespace

ConcreteClassRep<ShapeAsset> ShapeAsset::sClassRep("ShapeAsset", "TypeShapeAsset", &AssetBase::sClassRep,
                                                   "Assets", kShapeAssetDoc);

const EngineTypeInfo* ShapeAsset::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ShapeAsset, _Private::_ConcreteClassBase<ShapeAsset>>>
        sType("ShapeAsset", &EngineExportScope::root(), kShapeAssetDoc, AssetBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ShapeAsset::getType() const
{
    return staticGetType();
}

// The handle starts without a shape; the constructor loads nothing, since the name is not set yet.
ShapeAsset::ShapeAsset() : mFileName(StringTable::get().getEmptyName()) {}

void ShapeAsset::registerFields()
{
    AssetBase::registerFields();
    addTypedField("fileName", TypeFilename, fieldOffset(&ShapeAsset::mFileName), 1,
                  "Path to the script file we want to execute");
}

void ShapeAsset::setupAsset()
{
    // Without a name the handle is left as it was. The load result is dropped, so a failed load
    // does not stop the setup; callers find out by testing the handle.
    if (!mFileName.isNull() && *mFileName.c_str() != '\0')
        (void)loadShapeFile();
}

bool ShapeAsset::loadShapeFile()
{
    const Quenor::Path path(mFileName.c_str());
    // The handle is overwritten before the check, so a failed reload also gives up the shape held
    // before.
    mShapeHandle = ResourceManager::get().load(path);
    if (mShapeHandle.isNull())
    {
        Con::errorLine("StaticMesh::updateShape : failed to load shape file!");
        return false;
    }
    return true;
}

ENGINE_EXPORT_CREATE(ShapeAsset);
ENGINE_EXPORT_STATIC_GET_TYPE(ShapeAsset);
