// Scene objects for the scene tests: a box placed at a point whose ray test
// is its object box, and a container collector.
#pragma once

#include <vector>

#include "collision/rayHitInfo.h"
#include "scene/sceneObject.h"

namespace test
{
/// A scene object that a ray hits on its object box.
class BoxSceneObject : public SceneObject
{
public:
    BoxSceneObject() = default;
    BoxSceneObject(const Box3F& box, const Point3F& position, std::uint32_t mask)
    {
        place(box, position, mask);
    }

    void place(const Box3F& box, const Point3F& position, std::uint32_t mask)
    {
        setTypeMask(mask);
        setObjBox(box);
        MatrixF transform(true);
        transform.setPosition(position);
        setTransform(transform);
    }

    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        float t = 0.0f;
        Point3F normal;
        if (!getObjBox().collideLine(start, end, &t, &normal))
            return false;
        info->t = t;
        info->normal = normal;
        info->object = this;
        return true;
    }
};

inline void collectSceneObject(SceneObject* object, void* key)
{
    static_cast<std::vector<SceneObject*>*>(key)->push_back(object);
}
} // namespace test
