// Bullet's collision world of axis-aligned boxes, as the ray benchmarks
// build it beside the engine's own scenes.
#pragma once

#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "math/mPoint3.h"

namespace bench
{
struct BulletBoxWorld
{
    BulletBoxWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    ~BulletBoxWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    BulletBoxWorld(const BulletBoxWorld&) = delete;
    BulletBoxWorld& operator=(const BulletBoxWorld&) = delete;

    /// The box between the two corners; call updateAabbs after the last.
    void addBox(const Point3F& low, const Point3F& high)
    {
        const Point3F half = (high - low) * 0.5f;
        const Point3F centre = (high + low) * 0.5f;
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
        // Bullet keeps a collision margin inside its boxes.
        shapes.back()->setMargin(0.0f);
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shapes.back().get());
        btTransform placement;
        placement.setIdentity();
        placement.setOrigin(btVector3(centre.x, centre.y, centre.z));
        objects.back()->setWorldTransform(placement);
        world.addCollisionObject(objects.back().get());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};
} // namespace bench
