// Scene objects for the scene tests: a box placed at a point whose ray test
// is its object box, and a container collector.
#pragma once

#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "scene/sceneManager.h"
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

/// A box that also hands its six faces to poly lists (for decals and
/// shadows laid onto it).
class FacedBoxSceneObject : public BoxSceneObject
{
public:
    using BoxSceneObject::BoxSceneObject;
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

/// A ghostable box that joins its side's scene when added, as shapes do.
class ScenePlacedObject : public BoxSceneObject
{
    using Parent = BoxSceneObject;

public:
    static ConcreteClassRep<ScenePlacedObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    ScenePlacedObject()
    {
        mNetFlags |= Ghostable;
        setTypeMask(StaticObjectType);
        setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    }
    bool onAdd() override
    {
        if (!Parent::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        Parent::onRemove();
    }
};

/// The scene managers of a running "Scene" module, for one test.
struct SceneManagers
{
    SceneManagers()
    {
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
    ~SceneManagers()
    {
        delete gClientSceneGraph;
        delete gServerSceneGraph;
        gClientSceneGraph = gServerSceneGraph = nullptr;
    }
    SceneManagers(const SceneManagers&) = delete;
    SceneManagers& operator=(const SceneManagers&) = delete;
};

inline void collectSceneObject(SceneObject* object, void* key)
{
    static_cast<std::vector<SceneObject*>*>(key)->push_back(object);
}
} // namespace test
