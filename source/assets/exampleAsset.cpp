/*
 * Registers an asset class that has no data or behaviour of its own. The class record and the
 * engine type both name AssetBase as parent and share one documentation text, while two further
 * console types cover references and asset pointers to the class.
 */
#include "assets/exampleAsset.h"

#include "assets/assetFieldTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kExampleAssetDoc = "An example asset that adds nothing to the asset base.";

std::int32_t gTypeExampleAssetRefId = -1;
SimObjectRefConsoleBaseType<ExampleAsset> gTypeExampleAssetRef(&gTypeExampleAssetRefId,
                                                               "TypeExampleAssetRef");

// Separate from the reference id above, because each console type object is given its own id
// variable.
std::int32_t gTypeExampleAssetPtrId = -1;
AssetPtrConsoleType<ExampleAsset> gTypeExampleAssetPtr(&gTypeExampleAssetPtrId, "TypeExampleAssetPtr",
                                                       "ExampleAssetPtr");
} // namespace

ConcreteClassRep<ExampleAsset> ExampleAsset::sClassRep("ExampleAsset", "TypeExampleAsset",
                                                       &AssetBase::sClassRep, "Assets", kExampleAssetDoc);

const EngineTypeInfo* ExampleAsset::staticGetType()
{
    // Created once, on first use, after AssetBase's type has been obtained.
    static EngineAPI::Lasting<EngineClassTypeInfo<ExampleAsset, _Private::_ConcreteClassBase<ExampleAsset>>>
        sType("ExampleAsset", &EngineExportScope::root(), kExampleAssetDoc, AssetBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ExampleAsset::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ExampleAsset);
ENGINE_EXPORT_STATIC_GET_TYPE(ExampleAsset);
