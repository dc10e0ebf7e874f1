#include <gtest/gtest.h>

#include <vector>

#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
void collect(SceneObject* object, void* key)
{
    static_cast<std::vector<SceneObject*>*>(key)->push_back(object);
}

SceneObject* placed(SceneObject& object, const Point3F& position, std::uint32_t mask)
{
    object.setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    MatrixF m(true);
    m.setPosition(position);
    object.setTransform(m);
    object.setTypeMask(mask);
    return &object;
}
} // namespace

TEST(SceneObject, WorldBoxFollowsTransformAndScale)
{
    SceneObject object;
    placed(object, Point3F(10, 0, 0), 1);
    EXPECT_EQ(object.getWorldBox(), Box3F(9, -1, -1, 11, 1, 1));
    object.setScale(Point3F(2, 1, 1));
    EXPECT_EQ(object.getWorldBox(), Box3F(8, -1, -1, 12, 1, 1));
}

TEST(SceneObject, CollisionCounterNeverGoesBelowZero)
{
    SceneObject object;
    EXPECT_TRUE(object.isCollisionEnabled());
    object.disableCollision();
    object.disableCollision();
    object.enableCollision();
    EXPECT_FALSE(object.isCollisionEnabled());
    object.enableCollision();
    object.enableCollision();
    EXPECT_EQ(object.getCollisionCount(), 0u);
}

TEST(SceneContainer, ForEachInBoxMatchesMaskOverlapAndCollision)
{
    SceneContainer container;
    SceneObject near, touching, far, otherType, suspended;
    container.addObject(placed(near, {0, 0, 0}, 1));
    container.addObject(placed(touching, {3, 0, 0}, 1)); // box starts at x = 2
    container.addObject(placed(far, {10, 0, 0}, 1));
    container.addObject(placed(otherType, {0, 0, 0}, 2));
    container.addObject(placed(suspended, {0, 0, 0}, 1));
    suspended.disableCollision();

    std::vector<SceneObject*> found;
    container.forEachInBox(Box3F(-2, -2, -2, 2, 2, 2), 1, collect, &found);
    EXPECT_EQ(found, (std::vector<SceneObject*>{&near, &touching}));
    EXPECT_EQ(near.getContainer(), &container);
}

TEST(SceneContainer, ObjectsLeaveWhenDestroyed)
{
    SceneContainer container;
    {
        SceneObject object;
        EXPECT_TRUE(container.addObject(&object));
        EXPECT_FALSE(container.addObject(&object));
        EXPECT_EQ(container.getObjectCount(), 1u);
    }
    EXPECT_EQ(container.getObjectCount(), 0u);
    SceneObject kept;
    {
        SceneContainer shortLived;
        shortLived.addObject(&kept);
    }
    EXPECT_EQ(kept.getContainer(), nullptr);
    EXPECT_FALSE(container.removeObject(&kept));
}
