// SceneObject: the base of every object with a place in the 3D world. It is
// a NetObject, so a server object can be mirrored to client ghosts, and a
// ProcessObject, so derived classes can tick. It owns the placement (object
// and render transforms, scale), the extent (object box, world box and
// sphere), the type mask every container query filters on, three networked
// scene flags, its membership in a scene and container, mounting on another
// scene object, and the scene part of every ghost update.
//
// Contract: main thread only. worldToObject always holds the inverse of
// objectToWorld. An object leaves its container when it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "console/sim/simPersistID.h"
#include "core/processList.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/sceneContainer.h"
#include "sim/netObject.h"

class AbstractPolyList;
class Convex;
class SceneCameraView;
class SceneManager;
class SceneObjectLink;
class SFXAmbience;
class SceneRenderState;
struct ZoneRef;
struct RayHitInfo;
class SceneObjectLightingPlugin;
class GFXTextureObject;

/// The type-mask bits, published to scripts as "$TypeMasks::" constants.
enum SceneObjectTypes : std::uint32_t
{
    DefaultObjectType = 0,
    StaticObjectType = 1u << 0,
    EnvironmentObjectType = 1u << 1,
    TerrainObjectType = 1u << 2,
    WaterObjectType = 1u << 3,
    TriggerObjectType = 1u << 4,
    MarkerObjectType = 1u << 5,
    LightObjectType = 1u << 6,
    StaticShapeObjectType = 1u << 8,
    DynamicShapeObjectType = 1u << 9,
    GameBaseObjectType = 1u << 10,
    ShapeBaseObjectType = 1u << 12,
    CameraObjectType = 1u << 13,
    PlayerObjectType = 1u << 14,
    ItemObjectType = 1u << 15,
    VehicleObjectType = 1u << 16,
    VehicleBlockerObjectType = 1u << 17,
    ProjectileObjectType = 1u << 18,
    ExplosionObjectType = 1u << 19,
    CorpseObjectType = 1u << 20,
    DebrisObjectType = 1u << 21,
    PhysicalZoneObjectType = 1u << 22,
};

class SceneObject : public NetObject, public ProcessObject, public SceneContainer::Link
{
    using Parent = NetObject;

public:
    static ConcreteClassRep<SceneObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Scene flags.
    enum : std::uint32_t
    {
        RenderEnabledFlag = 1u << 0,
        RenderShadowEnabledFlag = 1u << 1,
        SelectionEnabledFlag = 1u << 2,
    };
    /// Dirty bits of the ghost update.
    enum : std::uint32_t
    {
        InitialUpdateMask = 1u << 0,
        ScaleMask = 1u << 1,
        FlagMask = 1u << 2,
        MountedMask = 1u << 3,
    };
    /// The ghost update carries the node in 5 bits.
    static constexpr std::int32_t kMaxMountNode = 31;
    static constexpr float kMinScale = 0.0001f;

    SceneObject();
    /// Leaves its container and process list.
    ~SceneObject() override;

    // ---- SimObject / NetObject ---------------------------------------------
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onDeleteNotify(SimObject* object) override;
    void setHidden(bool hidden) override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query) override;

    // ---- ProcessObject -----------------------------------------------------
    void enableTicking(bool ticking) override;
    void tickAfter(ProcessObject* object) override;
    void clearTickAfter() override;
    ProcessObject* getTickAfterObject() override;

    // ---- Virtual operations of the scene object ---------------------------
    virtual void onScaleChanged() {}
    /// Submits the object's render instances for the state; the default
    /// submits none.
    virtual void prepareRender(SceneRenderState* state) {}
    virtual bool onAddedToScene() { return true; }
    virtual void onRemovedFromScene() {}
    virtual std::uint32_t getSceneFlagsMax() const { return 63; }
    virtual void setRenderEnabled(bool enabled);
    virtual void suspendCollision() { ++mCollisionSuspendCount; }
    /// Returns the new count, which never goes below 0.
    virtual std::uint32_t resumeCollision();
    virtual void notifyCollision(SceneObject* other, const VectorF& vector) {}
    virtual bool carriesMomentum() const { return false; }
    virtual Point3F getLinearMomentum() const { return Point3F(0.0f, 0.0f, 0.0f); }
    virtual void setLinearMomentum(const Point3F& momentum) {}
    virtual float getObjectMass() const { return 1.0f; }
    virtual bool applyDisplacement(const Point3F& displacement) { return false; }
    virtual const MatrixF& getTransform() const { return mObjToWorld; }
    virtual void setTransform(const MatrixF& transform);
    virtual void setScale(const Point3F& scale);
    virtual void setRenderTransform(const MatrixF& transform);
    /// The placement part of a ghost update: the transform
    /// (BitStream::writeTransform), then the scale as three floats.
    void writePlacement(BitStream* stream) const;
    /// Reads what writePlacement wrote and applies it as a copy does, taking
    /// back the dirty bits that marks; false, with nothing applied, for a
    /// short record or a value that is not finite.
    bool readPlacement(BitStream* stream);
    /// Adds convexes for the object's geometry inside box (world space) to
    /// convex's working list; the default adds nothing.
    virtual void collectConvexes(const Box3F& box, Convex* convex) {}
    /// Sets the list's transform and current object and adds the object's
    /// polygons near box (world space); sphere bounds the box (the container
    /// and triggers pass the one around it). True when it added anything.
    /// The default adds nothing.
    virtual bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box,
                               const Sphere3F& sphere)
    {
        return false;
    }
    /// start and end are in scaled object space.
    virtual bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) { return false; }
    virtual bool intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info)
    {
        return intersectRay(start, end, info);
    }
    virtual bool isPointInside(const Point3F& point) const;
    /// Appends the object's outline as seen from the camera (used for
    /// occlusion); the default has none.
    virtual void getSilhouette(const SceneCameraView& camera, std::vector<Point3F>& points) {}
    /// Sweeps start -> end (scaled object space) against the object box.
    virtual bool collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info);
    virtual Point3F getPosition() const { return mObjToWorld.getPosition(); }
    virtual Point3F getForwardVector() const { return mObjToWorld.getColumn3F(1); }
    virtual Point3F getVelocity() const { return Point3F(0.0f, 0.0f, 0.0f); }
    virtual void setVelocity(const Point3F& velocity) {}
    virtual void applyImpulse(const Point3F& position, const VectorF& impulse) {}
    virtual void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) {}
    /// 0 inside the world box.
    virtual float distanceToPoint(const Point3F& point) const;
    /// The ambient sound space this object stands for while the listener
    /// is inside it, or null (the default); not owned.
    virtual SFXAmbience* getAmbience() const { return nullptr; }

    // ---- Mounting ------------------------------------------------------------
    /// False (with an error line) when child is null, this object, one of
    /// the objects this one hangs from, or node lies outside -1..31.
    virtual bool mountObject(SceneObject* child, std::int32_t node, const MatrixF& offset);
    virtual void unmountObject(SceneObject* child);
    virtual void unmount();
    virtual void onMount(SceneObject* mountParent, std::int32_t node);
    virtual void onUnmount(SceneObject* mountParent, std::int32_t node);
    virtual void computeMountTransform(std::int32_t node, const MatrixF& offset, MatrixF* out) const;
    virtual void computeRenderMountTransform(float delta, std::int32_t node, const MatrixF& offset,
                                             MatrixF* out) const;
    virtual SceneObject* getMountObject() const { return mMountParent; }
    virtual SceneObject* getNextMounted() const { return mNextMounted; }
    virtual SceneObject* getFirstMounted() const { return mFirstMounted; }
    virtual std::int32_t getMountNode() const { return mMountNode; }
    /// Resolves a pending mount persistent id first.
    virtual bool isMounted();
    virtual std::int32_t getMountedObjectCount() const;
    virtual SceneObject* getMountedObject(std::int32_t position) const;
    virtual std::int32_t getMountedObjectNode(std::int32_t position) const;
    virtual SceneObject* getMountNodeObject(std::int32_t node) const;
    const MatrixF& getMountTransform() const { return mMountTransform; }
    SimPersistID* getMountPersistentId() const { return mMountPersistentId.getPointer(); }
    /// Mounts on the object the persistent id names when that is loaded.
    void resolveMountPersistentId();
    /// Whether object is this one or one this object hangs from.
    bool isSelfOrMountAncestor(const SceneObject* object) const;

    // ---- Non-virtual placement and state ----------------------------------
    void setPosition(const Point3F& position);
    Point3F getRenderPosition() const { return mRenderObjToWorld.getPosition(); }
    const MatrixF& getWorldTransform() const { return mWorldToObj; }
    const MatrixF& getRenderTransform() const { return mRenderObjToWorld; }
    const Point3F& getScale() const { return mObjScale; }
    const Box3F& getObjBox() const { return mObjBox; }
    /// Sets the object box and recomputes the world and render boxes.
    void setObjBox(const Box3F& box);
    const Box3F& getWorldBox() const { return mWorldBox; }
    const Point3F& getWorldSphereCenter() const { return mWorldSphereCenter; }
    float getWorldSphereRadius() const { return mWorldSphereRadius; }
    const Box3F& getRenderWorldBox() const { return mRenderWorldBox; }
    void updateWorldBox();
    void updateObjectBoxFromWorldBox();
    /// Takes a world box as it is (the object box follows it) for the world and render bounds,
    /// and rebins the object: for objects whose parts move on their own.
    void setWorldBox(const Box3F& box);
    void updateRenderWorldBox();
    void setGlobalBounds();
    bool isGlobalBounds() const { return mGlobalBounds; }
    void addToScene();
    void removeFromScene();
    SceneManager* getSceneManager() const { return mSceneManager; }
    void setSceneManager(SceneManager* manager) { mSceneManager = manager; }
    std::uint32_t getSceneFlags() const { return mSceneFlags; }
    bool isRenderEnabled() const;
    bool isRenderShadowEnabled() const;
    bool isSelectionEnabled() const;
    void setRenderShadowEnabled(bool enabled);
    void setSelectionEnabled(bool enabled);

    std::uint32_t getTypeMask() const { return mTypeMask; }
    /// The container the object is in learns of the new types.
    void setTypeMask(std::uint32_t mask);
    std::uint32_t getCollisionSuspendCount() const { return mCollisionSuspendCount; }
    bool isCollisionEnabled() const { return mCollisionSuspendCount == 0; }

    /// The first of the zones the object is in (kept by the zone manager).
    const ZoneRef* getZoneRefHead() const { return mZoneRefHead; }
    std::uint32_t getNumCurrZones() const { return mNumCurrZones; }
    bool isZoningDirty() const { return mZoneRefDirty; }

    /// The container that holds the object, or null.
    SceneContainer* getContainer() const { return mContainer; }
    SceneObjectLink* getTrackerLinks() const { return mTrackerLinks; }
    /// Counts every change of the placement or world box of a watched scene
    /// object: a cache over many watched objects that saw no change since it
    /// was made is still current, however much else in the scene moves.
    static std::uint64_t watchedPlacementChanges()
    {
        return smWatchedPlacementChanges.load(std::memory_order_relaxed);
    }
    /// One cache more (or one fewer) over the object's placement; the object
    /// is watched while any holds it.
    void watchPlacement() { mPlacementWatchers.fetch_add(1, std::memory_order_relaxed); }
    void unwatchPlacement() { mPlacementWatchers.fetch_sub(1, std::memory_order_relaxed); }

    /// Raised by onAdd and onRemove; trackers listen.
    static Signal<void(SceneObject*)>& getSceneObjectAddedSignal();
    static Signal<void(SceneObject*)>& getSceneObjectRemovedSignal();

    /// The lighting system's record of this object, or null; not owned.
    SceneObjectLightingPlugin* getLightingPlugin() const { return mLightingPlugin; }
    void setLightingPlugin(SceneObjectLightingPlugin* plugin) { mLightingPlugin = plugin; }

    /// The accumulation texture the volumes around the object give it, or
    /// null; not owned.
    GFXTextureObject* accumulationTexture = nullptr;

protected:
    void setSceneFlag(std::uint32_t flag, bool on)
    {
        mSceneFlags = on ? (mSceneFlags | flag) : (mSceneFlags & ~flag);
    }

private:
    friend class SceneContainer;
    friend class SceneObjectLink;
    friend class SceneZoneSpaceManager;

    static bool setFieldPosition(void* object, const char* index, const char* data);
    static bool setFieldRotation(void* object, const char* index, const char* data);
    static bool setFieldScale(void* object, const char* index, const char* data);
    static bool setFieldRenderEnabled(void* object, const char* index, const char* data);
    static bool setFieldRenderShadowEnabled(void* object, const char* index, const char* data);
    static bool setFieldSelectionEnabled(void* object, const char* index, const char* data);
    static bool setFieldMountPID(void* object, const char* index, const char* data);
    static bool setFieldMountNode(void* object, const char* index, const char* data);
    static const char* getFieldRenderEnabled(void* object, const char* data);
    static const char* getFieldRenderShadowEnabled(void* object, const char* data);
    static const char* getFieldSelectionEnabled(void* object, const char* data);
    void notifyTrackers();
    static std::atomic<std::uint64_t> smWatchedPlacementChanges;
    std::atomic<std::uint32_t> mPlacementWatchers{0};

    std::uint32_t mSceneFlags = RenderEnabledFlag | RenderShadowEnabledFlag | SelectionEnabledFlag;
    SceneManager* mSceneManager = nullptr;
    SceneObjectLink* mTrackerLinks = nullptr;
    SceneObjectLightingPlugin* mLightingPlugin = nullptr;
    std::uint32_t mTypeMask = DefaultObjectType;
    SceneObject* mFirstMounted = nullptr;
    SceneObject* mMountParent = nullptr;
    SceneObject* mNextMounted = nullptr;
    std::int32_t mMountNode = -1;
    MatrixF mMountTransform{true};
    /// Holds one count on the record.
    StrongRef<SimPersistID> mMountPersistentId;
    MatrixF mObjToWorld{true};
    MatrixF mWorldToObj{true};
    Point3F mObjScale{1.0f, 1.0f, 1.0f};
    Box3F mObjBox;
    Box3F mWorldBox;
    // Beside the world box: the container's segment and box tests read
    // both, most of them nothing else of the object.
    bool mGlobalBounds = false;
    Point3F mWorldSphereCenter{0.0f, 0.0f, 0.0f};
    float mWorldSphereRadius = 0.0f;
    MatrixF mRenderObjToWorld{true};
    MatrixF mRenderWorldToObj{true};
    Box3F mRenderWorldBox;
    Point3F mRenderSphereCenter{0.0f, 0.0f, 0.0f};
    float mRenderSphereRadius = 0.0f;
    std::uint32_t mCollisionSuspendCount = 0;
    WeakRefPtr<SimObject> mTickAfterObject;
    SceneContainer* mContainer = nullptr;
    std::uint32_t mContainerSeqKey = 0;
    SceneObjectBinRef* mBinRefs = nullptr;
    std::int32_t mBinMinX = -1;
    std::int32_t mBinMaxX = -1;
    std::int32_t mBinMinY = -1;
    std::int32_t mBinMaxY = -1;
    /// The box last binned was not finite: the object sits in the overflow
    /// list and queries skip it.
    bool mBinnedNonFinite = false;
    ZoneRef* mZoneRefHead = nullptr;
    std::uint32_t mNumCurrZones = 0;
    bool mZoneRefDirty = false;
    /// Where the object waits in its zone manager's queue of changed
    /// objects; -1 while it is not queued.
    std::int32_t mDirtyQueueIndex = -1;
    bool mScopeAlwaysAtAdd = false;
    /// The flag fields keep their values in sceneFlags; their getters and
    /// setters never use this slot, which only gives the bool type a bool
    /// to point at.
    bool mSceneFlagFieldSlot = false;
};
