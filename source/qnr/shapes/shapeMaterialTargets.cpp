// Material targets of shapes: reading them and changing one's material.
#include "qnr/shapes/shapeMaterialTargets.h"

#include "console/console.h"
#include "core/util/str.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Finds the material list of a shape instance and points one of its entries at another material.
// The instance's own list is preferred over the one belonging to the shape, and null means neither
// exists; the other functions accept that null.
TSMaterialList* materialTargetList(const TSShapeInstance* instance)
{
    if (instance && instance->ownMaterialList())
        return instance->getMaterialList();
    if (instance && instance->getShape())
        return instance->getShape()->materialList.get();
    return nullptr;
}

// -1 marks a missing list, as distinct from 0 for an empty one.
std::int32_t materialTargetCount(const TSMaterialList* list)
{
    return list ? static_cast<std::int32_t>(list->getMaterialCount()) : -1;
}

const char* materialTargetName(const TSMaterialList* list, std::int32_t index)
{
    if (!list || index < 0 || static_cast<std::uint32_t>(index) >= list->getMaterialCount())
        return "";
    return list->getMaterialName(static_cast<std::uint32_t>(index)).c_str();
}

// Returns the index of the first entry named mapTo, or -1. Both failures return before any
// material is touched.
std::int32_t remapMaterialTarget(const char* owner, TSMaterialList* list, const char* mapTo, Material* oldMat,
                                 Material* newMat)
{
    if (!newMat)
    {
        Con::errorLine("%s::changeMaterial failed: New material does not exist!", owner);
        return -1;
    }
    const String target(mapTo ? mapTo : "");
    std::uint32_t index = 0;
    while (list && index < list->getMaterialCount() && !(list->getMaterialName(index) == target))
        ++index;
    if (!list || index >= list->getMaterialCount())
    {
        Con::errorLine("%s::changeMaterial failed: Invalid mapTo name '%s'", owner, target.c_str());
        return -1;
    }
    // The old material is released first, so passing the same material as old and new still leaves
    // it mapped to the target.
    if (oldMat)
        oldMat->mMapTo = String("unmapped_mat");
    newMat->mMapTo = target;
    if (MaterialManager* manager = MaterialManager::get())
        manager->mapMaterial(target, String(newMat->getName() ? newMat->getName() : ""));
    return static_cast<std::int32_t>(index);
}
