// Placement of scene objects and their world boxes.
#include "scene/sceneObject.h"

#include "scene/sceneContainer.h"

SceneObject::SceneObject()
{
    mObjToWorld.identity();
    resetWorldBox();
}

SceneObject::~SceneObject()
{
    if (mContainer)
        mContainer->removeObject(this);
}

void SceneObject::setTransform(const MatrixF& transform)
{
    mObjToWorld = transform;
    resetWorldBox();
}

void SceneObject::setScale(const Point3F& scale)
{
    mObjScale = scale;
    resetWorldBox();
}

void SceneObject::setObjBox(const Box3F& box)
{
    mObjBox = box;
    resetWorldBox();
}

void SceneObject::resetWorldBox()
{
    mWorldBox = Box3F(Point3F(mObjBox.minExtents.x * mObjScale.x, mObjBox.minExtents.y * mObjScale.y,
                              mObjBox.minExtents.z * mObjScale.z),
                      Point3F(mObjBox.maxExtents.x * mObjScale.x, mObjBox.maxExtents.y * mObjScale.y,
                              mObjBox.maxExtents.z * mObjScale.z));
    mObjToWorld.mul(mWorldBox);
}
