// ShapeBase's material targets: the names its meshes' materials stand for,
// the change of one target's material at run time, and the model file.
#include <cstdint>

#include "console/console.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeMaterialTargets.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The instance's own list when it has one, else the shape's.
TSMaterialList* targetListOf(const ShapeBase& object)
{
    return materialTargetList(object.getShapeInstance());
}

/// On a local connection the targets are those of the client's copy.
const ShapeBase& targetObjectOf(const ShapeBase& object)
{
    // A null client object, or one that is not a ShapeBase, fails the cast, and the object itself
    // is used.
    if (const auto* client = dynamic_cast<const ShapeBase*>(object.getClientObject()))
        return *client;
    return object;
}

void replaceInstance(TSMaterialList* list, std::uint32_t index, Material* material)
{
    // A null list or an index past its end changes nothing. changeMaterial relies on this, because
    // it passes lists that may not exist and an index that was found in a different list.
    if (list && index < list->getMaterialCount())
        list->setMaterialInst(index, material->createMatInstance());
}

void initInstance(TSMaterialList* list, std::uint32_t index, const TSShape* shape)
{
    MaterialManager* manager = MaterialManager::get();
    if (!list || !manager || index >= list->getMaterialCount())
        return;
    // Without a shape the instance is set up with a null vertex layout.
    list->initMatInstance(index, manager->getDefaultFeatures(), shape ? &shape->vertexLayout : nullptr);
}
} // namespace

// Count and name go through the same object and list, so an index below this count fits
// getTargetName.
std::int32_t ShapeBase::getTargetCount() const
{
    return materialTargetCount(targetListOf(targetObjectOf(*this)));
}

const char* ShapeBase::getTargetName(std::int32_t index) const
{
    return materialTargetName(targetListOf(targetObjectOf(*this)), index);
}

// The slot is looked up once, in the list of this object's shape, and that index is then used for
// the client's lists too. In each list the new instance has to be put in before initInstance runs,
// since that call works on whatever the slot holds.
void ShapeBase::changeMaterial(const char* mapTo, Material* oldMat, Material* newMat)
{
    auto* client = dynamic_cast<ShapeBase*>(getClientObject());
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    TSMaterialList* list = shape ? shape->materialList.get() : nullptr;
    const std::int32_t found = remapMaterialTarget("ShapeBase", list, mapTo, oldMat, newMat);
    // A negative result means no target was remapped, so every list keeps its instances.
    if (found < 0)
        return;
    const auto index = static_cast<std::uint32_t>(found);

    replaceInstance(list, index, newMat);
    const TSShape* clientShape =
        client && client->mShapeInstance ? client->mShapeInstance->getShape() : nullptr;
    TSMaterialList* clientShapeList = clientShape ? clientShape->materialList.get() : nullptr;
    // When both objects use the same shape the two pointers are equal, and the slot is not filled
    // a second time.
    if (clientShapeList != list)
        replaceInstance(clientShapeList, index, newMat);

    initInstance(list, index, shape);
    if (client)
    {
        TSMaterialList* clientList = targetListOf(*client);
        // A client's own list gets its own instance; the shared list has one.
        if (clientList != list && clientList != clientShapeList)
            replaceInstance(clientList, index, newMat);
        if (clientList != list)
            initInstance(clientList, index, clientShape);
    }
}

const char* ShapeBase::getModelFile()
{
    if (!mDataBlock)
        return "";
    // The field is read by its interned name. A null result becomes an empty string below, so
    // callers can use the return value without a null check.
    const char* file = mDataBlock->getDataField(StringTable::get().insert("shapeFile"), nullptr);
    return file ? file : "";
}

void ShapeBase::setSilhouette(bool selected)
{
    // Only an instance with its own list is highlighted. A list belonging to the shape is shared,
    // so a change there would show on other objects using that shape.
    if (isServerObject() || !mShapeInstance || !mShapeInstance->ownMaterialList())
        return;
    TSMaterialList* list = mShapeInstance->getMaterialList();
    if (!list)
        return;
    for (std::uint32_t i = 0; i < list->size(); ++i)
        if (BaseMatInstance* instance = list->getMaterialInst(i))
            instance->setSelectionHighlighting(selected);
}
