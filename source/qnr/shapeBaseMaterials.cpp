// ShapeBase's material targets: the names its meshes' materials stand for,
// the change of one target's material at run time, and the model file.
#include <cstdint>

#include "console/console.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/shapeBase.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The instance's own list when it has one, else the shape's.
TSMaterialList* targetListOf(const ShapeBase& object)
{
    // An instance with its own list can differ from other objects of the same shape; without one,
    // it shares the shape's list, and a change there shows on all objects sharing it.
    TSShapeInstance* instance = object.getShapeInstance();
    if (instance && instance->ownMaterialList())
        return instance->getMaterialList();
    if (instance && instance->getShape())
        return instance->getShape()->materialList.get();
    return nullptr;
}

/// On a local connection the targets are those of the client's copy.
const ShapeBase& targetObjectOf(const ShapeBase& object)
{
    // With no client copy the cast gives null and the object itself is used, so callers need not
    // know which side they are on.
    if (const auto* client = dynamic_cast<const ShapeBase*>(object.getClientObject()))
        return *client;
    return object;
}

void replaceInstance(TSMaterialList* list, std::uint32_t index, Material* material)
{
    // An index beyond the list or a null list is ignored, which lets changeMaterial pass client
    // lists unchecked. The material itself must not be null.
    if (list && index < list->getMaterialCount())
        list->setMaterialInst(index, material->createMatInstance());
}

void initInstance(TSMaterialList* list, std::uint32_t index, const TSShape* shape)
{
    MaterialManager* manager = MaterialManager::get();
    if (!list || !manager || index >= list->getMaterialCount())
        return;
    list->initMatInstance(index, manager->getDefaultFeatures(), shape ? &shape->vertexLayout : nullptr);
}
} // namespace

std::int32_t ShapeBase::getTargetCount() const
{
    // -1 means there is no list to ask, as distinct from 0 for a list without materials.
    const TSMaterialList* list = targetListOf(targetObjectOf(*this));
    return list ? static_cast<std::int32_t>(list->getMaterialCount()) : -1;
}

const char* ShapeBase::getTargetName(std::int32_t index) const
{
    const TSMaterialList* list = targetListOf(targetObjectOf(*this));
    if (!list || index < 0 || static_cast<std::uint32_t>(index) >= list->getMaterialCount())
        return "";
    return list->getMaterialName(static_cast<std::uint32_t>(index)).c_str();
}

// Finds the target by name in the shape's shared list, points the name at the new material, then
// replaces the instance at that index in the shared list and, where they are separate, in the
// client copy's lists. Both failure checks come before the first change, so a failed call alters
// nothing.
void ShapeBase::changeMaterial(const char* mapTo, Material* oldMat, Material* newMat)
{
    if (!newMat)
    {
        Con::errorLine("ShapeBase::changeMaterial failed: New material does not exist!");
        return;
    }
    auto* client = dynamic_cast<ShapeBase*>(getClientObject());
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    TSMaterialList* list = shape ? shape->materialList.get() : nullptr;
    const String target(mapTo ? mapTo : "");
    // The first matching name wins. With targets "body" and "glass", "glass" stops at 1, while an
    // unknown name runs to 2, the count, and is reported as an error.
    std::uint32_t index = 0;
    while (list && index < list->getMaterialCount() && !(list->getMaterialName(index) == target))
        ++index;
    if (!list || index >= list->getMaterialCount())
    {
        Con::errorLine("ShapeBase::changeMaterial failed: Invalid mapTo name '%s'", target.c_str());
        return;
    }
    // The old material gives up the name before the new one takes it; if both are the same
    // material, it still ends up with the target name.
    if (oldMat)
        oldMat->mMapTo = String("unmapped_mat");
    newMat->mMapTo = target;
    if (MaterialManager* manager = MaterialManager::get())
        manager->mapMaterial(target, String(newMat->getName() ? newMat->getName() : ""));

    // The index found in this list is reused for the client's lists without comparing names, so
    // those lists must hold their materials in the same order.
    replaceInstance(list, index, newMat);
    const TSShape* clientShape =
        client && client->mShapeInstance ? client->mShapeInstance->getShape() : nullptr;
    TSMaterialList* clientShapeList = clientShape ? clientShape->materialList.get() : nullptr;
    // When both sides share one shape the lists are the same object, and a second replacement
    // would only discard the instance just made.
    if (clientShapeList != list)
        replaceInstance(clientShapeList, index, newMat);

    // Initialisation works on the instance now in the slot, so it has to follow the replacement.
    initInstance(list, index, shape);
    if (client)
    {
        TSMaterialList* clientList = targetListOf(*client);
        // A client's own list gets its own instance; the shared list has one.
        if (clientList != list && clientList != clientShapeList)
            replaceInstance(clientList, index, newMat);
        // If the client draws with its shape's list, the instance was already placed above and
        // only needs initialising here.
        if (clientList != list)
            initInstance(clientList, index, clientShape);
    }
}

const char* ShapeBase::getModelFile()
{
    if (!mDataBlock)
        return "";
    // Read by field name, so no particular datablock class is needed here; a datablock without a
    // value gives an empty string.
    const char* file = mDataBlock->getDataField(StringTable::get().insert("shapeFile"), nullptr);
    return file ? file : "";
}

void ShapeBase::setSilhouette(bool selected)
{
    // Highlighting is set on material instances, so without an own list it would show on every
    // object sharing the shape's list.
    if (isServerObject() || !mShapeInstance || !mShapeInstance->ownMaterialList())
        return;
    TSMaterialList* list = mShapeInstance->getMaterialList();
    if (!list)
        return;
    for (std::uint32_t i = 0; i < list->size(); ++i)
        if (BaseMatInstance* instance = list->getMaterialInst(i))
            instance->setSelectionHighlighting(selected);
}
