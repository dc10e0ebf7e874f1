// TSStatic: a shape placed in the level without a datablock, its mesh-type
// choices, and the collision side of static shapes: the convex pieces a
// static shape's detailed collision is made of, one per triangle of a
// collision mesh.
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class EngineTypeInfo;
class TSMesh;

/// Which of a shape's meshes a use (collision, decals) takes.
enum TSMeshType : std::int32_t
{
    TSMeshNone = 0,
    TSMeshBounds = 1,
    TSMeshCollision = 2,
    TSMeshVisible = 3,
};

const EngineTypeInfo& engineEnumType(TSMeshType);
/// Console type of a TSMeshType: its text is the value's name.
extern std::int32_t TypeTSMeshType;

class TSStatic : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<TSStatic> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        /// Set when the collision type changes; the update carries it.
        UpdateCollisionMask = 1u << 6,
    };

    TSMeshType getCollisionType() const { return mCollisionType; }
    /// By name, as the field reads it (case ignored; an unknown name is
    /// "None"); clients learn of it.
    void setCollisionType(const char* name);
    TSMeshType getDecalType() const { return mDecalType; }
    /// When false, a player's step-up ignores this object's polygons.
    bool allowPlayerStep() const { return mAllowPlayerStep; }

protected:
    TSMeshType mCollisionType = TSMeshCollision;
    TSMeshType mDecalType = TSMeshCollision;
    bool mAllowPlayerStep = false;
};

extern std::int32_t TypeTSStaticRef;

/// One triangle of a shape's collision mesh as a convex: its three corners
/// in shape space, a fourth point a little behind them, its plane and the
/// box of the four points.
class TSStaticPolysoupConvex : public Convex
{
public:
    enum : std::int32_t
    {
        TSPolysoupConvexType = 7,
    };

    TSStaticPolysoupConvex();

    /// Set by the static shape before it asks a shape instance for
    /// convexes; new convexes take it as their owner.
    static SceneObject* smCurObject;

    TSMesh* mesh = nullptr;
    std::int32_t idx = 0;
    Plane3F plane;
    Point3F verts[4];
    Box3F box;
};
