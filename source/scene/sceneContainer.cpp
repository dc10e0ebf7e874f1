// A flat object list; the queries test every object's world box.
#include "scene/sceneContainer.h"

#include "scene/sceneObject.h"

SceneContainer::~SceneContainer()
{
    for (SceneObject* object : mObjects)
        object->mContainer = nullptr;
}

bool SceneContainer::addObject(SceneObject* object)
{
    if (!object || object->mContainer)
        return false;
    object->mContainer = this;
    mObjects.push_back(object);
    return true;
}

bool SceneContainer::removeObject(SceneObject* object)
{
    if (!object || object->mContainer != this)
        return false;
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i] == object)
        {
            mObjects.erase(i);
            break;
        }
    object->mContainer = nullptr;
    return true;
}

bool SceneContainer::boxesOverlap(const Box3F& a, const Box3F& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.minExtents[i] > b.maxExtents[i] || b.minExtents[i] > a.maxExtents[i])
            return false;
    return true;
}

void SceneContainer::forEachInBox(const Box3F& box, std::uint32_t mask, FindCallback callback, void* key)
{
    if (!callback)
        return;
    // A copy: a callback may add or remove objects.
    const Vector<SceneObject*> objects(mObjects);
    for (SceneObject* object : objects)
        if ((object->getTypeMask() & mask) && object->isCollisionEnabled() &&
            boxesOverlap(object->getWorldBox(), box))
            callback(object, key);
}
