// TSStatic: a shape placed in the level without a datablock, its mesh-type
// choices, and the collision side of static shapes: the convex pieces a
// static shape's detailed collision is made of, one per triangle of a
// collision mesh.
//
// Every TSStatic is ghosted to every client. Both sides load the shape,
// build its collision data and reload it when its file changes; clients
// apply skins, draw it and fade it with distance. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "collision/convex.h"
#include "core/resource.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"

class DelegateRenderInst;
class EngineTypeInfo;
class Material;
class PhysicsBody;
class TSMesh;
class TSShapeInstance;
class TSThread;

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
        /// Set by setTransform; every update carries the transform anyway.
        TransformMask = 1u << 4,
        /// Set by an editor change; the lighting plug-in's check mask.
        AdvancedStaticOptionsMask = 1u << 5,
        /// Set when the collision type changes; the update carries it.
        UpdateCollisionMask = 1u << 6,
        /// Set when the skin changes; the update carries it.
        SkinMask = 1u << 9,
    };
    /// Seconds one tick advances the ambient animation.
    static constexpr float kTickSeconds = 0.032f;

    TSStatic();
    ~TSStatic() override;

    /// False, with an error line, when the shape cannot be made. On the
    /// server a dynamic field "usePolysoup" that reads true turns collision
    /// to "Visible Mesh"; the field goes either way.
    bool onAdd() override;
    void onRemove() override;
    /// Server: clients hear of it and the collision data is rebuilt.
    void inspectPostApply() override;
    /// The transform, scale and name always; the collision type under
    /// UpdateCollisionMask, the skin under SkinMask.
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// A shape name outside the mounted roots or a collision type out of
    /// range is a packet error; nothing of the update is applied after it.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onScaleChanged() override;
    /// Marks TransformMask and moves the physics body.
    void setTransform(const MatrixF& transform) override;
    /// Server: the ambient animation advances one tick.
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override {}
    void advanceTime(float seconds) override;

    // ---- Collision (tsStaticCollision.cpp) ----

    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// Start and end in object space with the scale divided out.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Against the detail drawn last, whatever the collision type.
    bool intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info) override;

    // ---- Drawing (tsStaticRender.cpp) ----

    /// Distance fade, detail choice and the draw of the shape; the debug
    /// normals as an "Editor" instance.
    void prepareRender(SceneRenderState* state) override;

    // ---- Script methods ----

    /// By name, as the field reads it (case ignored; an unknown name is
    /// "None"); clients learn of it.
    void setCollisionType(const char* name);
    /// Of the client's copy on a local connection, else of this object;
    /// "" outside the list or without a shape.
    const char* getTargetName(std::int32_t index) const;
    /// -1 without a shape.
    std::int32_t getTargetCount() const;
    /// newMat takes the place of the target named mapTo in the shape's
    /// list, so every object showing the shape file changes.
    void changeMaterial(const char* mapTo, Material* oldMat, Material* newMat);
    const char* getModelFile() const { return mShapeName.c_str(); }

    // ---- State ----

    TSMeshType getCollisionType() const { return mCollisionType; }
    TSMeshType getDecalType() const { return mDecalType; }
    /// When false, a player's step-up ignores this object's polygons.
    bool allowPlayerStep() const { return mAllowPlayerStep; }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }
    TSThread* getAmbientThread() const { return mAmbientThread; }
    const std::vector<std::int32_t>& getCollisionDetails() const { return mCollisionDetails; }
    const std::vector<std::int32_t>& getLOSDetails() const { return mLOSDetails; }
    const String& getAppliedSkinName() const { return mAppliedSkinName; }
    /// The skin's text, empty for none.
    const char* getSkinName() const;
    /// The fade of the last draw while fading is on.
    float getAlphaFade() const { return mAlphaFade; }
    PhysicsBody* getPhysicsBody() const { return mPhysicsRep.get(); }
    Convex& getConvexList() { return *mConvexList; }
    InternedString getShapeName() const { return mShapeName; }

    /// A shape name a peer may send: relative to a mounted root, without
    /// ".." and not a drive or the native root.
    static bool isSafeShapeName(const char* name);

protected:
    /// Drops and remakes the shape instance, collision data and ambient
    /// thread; false, with an error line, without a name or a shape.
    bool createShape();
    void prepareCollision();
    void updatePhysicsBody();
    void applySkin();
    void updateTicking();
    void onShapeFileChanged(const Quenor::Path& path);
    /// Client: whether the materials take an accumulation texture.
    bool usesAccumulation() const;
    void renderNormalsDebug(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);
    /// The object's own list while it collects mesh convexes.
    void collectMeshConvexes(const Box3F& box, Convex* convex);

    // ---- Fields ----
    InternedString mShapeName;
    bool mPlayAmbient = true;
    bool mMeshCulling = false;
    bool mUseOriginSort = false;
    TSMeshType mCollisionType = TSMeshCollision;
    TSMeshType mDecalType = TSMeshCollision;
    bool mAllowPlayerStep = false;
    bool mUseAlphaFade = false;
    float mAlphaFadeStart = 100.0f;
    float mAlphaFadeEnd = 150.0f;
    bool mInvertAlphaFade = false;
    float mRenderNormalScalar = 0.0f;
    std::int32_t mForceDetail = -1;

    // ---- Set by code ----
    float mAlphaFade = 1.0f;
    std::unique_ptr<Convex> mConvexList;
    Resource<TSShape> mShape;
    std::vector<std::int32_t> mCollisionDetails;
    std::vector<std::int32_t> mLOSDetails;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    NetStringRef mSkinNameHandle;
    String mAppliedSkinName;
    TSThread* mAmbientThread = nullptr;
    std::unique_ptr<PhysicsBody> mPhysicsRep;
    bool mWatchingFiles = false;

private:
    static bool setSkinField(void* object, const char* index, const char* data);
    static const char* getSkinField(void* object, const char* data);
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

    /// Not asked of this convex: a misuse is asserted and answers the box,
    /// unscaled and unplaced.
    Box3F getWorldBox(const MatrixF& m, const Point3F& scale) const override;
    /// The box scaled by the owner's scale and placed by its transform.
    Box3F getOwnerWorldBox() const override;
    /// The point of the four furthest along v (the earlier on a tie).
    Point3F support(const VectorF& v) const override;
    /// The four points, six edges and four faces of the tetrahedron, moved
    /// by m; the normal is not used.
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    /// The triangle alone, in the owner's space.
    void getPolyList(AbstractPolyList* list) override;

    /// Set by the static shape before it asks a shape instance for
    /// convexes; new convexes take it as their owner.
    static SceneObject* smCurObject;

    TSMesh* mesh = nullptr;
    std::int32_t idx = 0;
    Plane3F plane;
    Point3F verts[4];
    Box3F box;
};
