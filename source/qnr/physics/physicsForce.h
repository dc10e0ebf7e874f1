// PhysicsForce: a scene object that script attaches to a dynamic physics
// body found by a ray and that pulls that body to its own position every
// tick, for dragging objects about by moving or mounting the force.
//
// Contract: main thread only; never sent over the network. Without an
// active physics plug-in it finds no world and never attaches.
#pragma once

#include "core/util/refBase.h"
#include "scene/sceneObject.h"

class PhysicsBody;
class PhysicsWorld;
class ProcessList;

class PhysicsForce : public SceneObject
{
    using Parent = SceneObject;

public:
    /// The single-precision reciprocal of the 32 ms tick.
    static constexpr float kTicksPerSecond = 1.0f / 0.032f;
    static_assert(kTicksPerSecond == 31.249998f);

    static ConcreteClassRep<PhysicsForce> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    PhysicsForce() = default;

    bool onAdd() override;
    void onRemove() override;
    void onMount(SceneObject* mountParent, std::int32_t node) override;
    void onUnmount(SceneObject* mountParent, std::int32_t node) override;
    void processTick(const Move* move) override;

    /// Drops any body, then holds the first dynamic body the ray from start
    /// along direction * maxDist hits.
    void attach(const Point3F& start, const Point3F& direction, float maxDist);
    /// Gives the body a parting velocity change of force (unless it is
    /// negligible) and lets it go.
    void detach(const Point3F& force = Point3F(0.0f, 0.0f, 0.0f));
    bool isAttached() const { return !mBody.isNull(); }

    PhysicsWorld* getWorld() const { return mWorld; }

private:
    void onPhysicsTick() { mPhysicsTicked = true; }
    void followMount();

    PhysicsWorld* mWorld = nullptr;
    bool mPhysicsTicked = false;
    WeakRefPtr<PhysicsBody> mBody;
    /// The list whose pre-tick signal the force listens to.
    ProcessList* mTickList = nullptr;
};

extern std::int32_t TypePhysicsForceRef;
