// PhysicalZone: a region of the level that changes the gravity of the
// objects in it and pushes them. It does nothing by itself and is not
// ticked: moving objects read it when they look for the water and zones
// around them (findWaterAndPhysicalZones), where an active zone counts when
// its world box overlaps theirs, whatever its polyhedron.
//
// Contract: main thread only. Out-of-range values are clamped when the zone
// is added, each with an error line. Only the server object switches the
// zone on and off; every update carries the active flag.
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "math/mPoint3.h"
#include "scene/polyhedron.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class SceneRenderState;
struct DelegateRenderInst;

class PhysicalZone : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<PhysicalZone> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    /// Dirty bits: the whole description, and the active flag.
    enum : std::uint32_t
    {
        ZoneMask = 1u << 0,
        ActiveMask = 1u << 4,
    };
    static constexpr float MaxMod = 40.0f;
    static constexpr float MaxForce = 40000.0f;

    PhysicalZone();
    ~PhysicalZone() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    void collectConvexes(const Box3F& box, Convex* convex) override;
    /// The editor instance, while the render switch is on or the object is
    /// selected.
    void prepareRender(SceneRenderState* state) override;
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    float getGravityMod() const { return mGravityMod; }
    const Point3F& getAppliedForce() const { return mAppliedForce; }
    /// Factor on the velocity of a body that moves into the zone.
    float getVelocityMod() const { return mVelocityMod; }
    bool isActive() const { return mActive; }
    /// On the server object: switches the effect on or off; a client copy
    /// follows the server's updates only.
    void activate() { setActive(true); }
    void deactivate() { setActive(false); }
    void applyPolyhedron(PolyhedronImpl polyhedron);
    const PolyhedronImpl& getPolyhedron() const { return mPolyhedron; }

    PolyhedronImpl mPolyhedron;

    /// "$PhysicalZone::renderZones": every zone draws in the editor.
    static bool smRenderZones;

protected:
    void setActive(bool active);

    float mVelocityMod = 1.0f;
    float mGravityMod = 1.0f;
    Point3F mAppliedForce{0.0f, 0.0f, 0.0f};
    EarlyOutPolyList mClippedList;
    bool mActive = true;
    Convex mConvexList;
};

extern std::int32_t TypePhysicalZoneRef;
